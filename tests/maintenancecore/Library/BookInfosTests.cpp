#include "maintenance/Library/Core/BookInfos.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>

#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/LibraryFixtures.h"
#include "platform/Files.h"
#include "support/TempDir.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

using test::TLibraryFixture;

// The shipped templates and language list in the user's Data folder of a library fixture, and
// a library manager over its folders.
class BookInfos : public ::testing::Test {
  protected:
    // The file names are joined straight onto both folder strings, so each must end in a slash.
    // copy_file throws when a source is absent or the target exists, so a missing template stops
    // the test here rather than in a later page check.
    void SetUp() override {
        DataFolder = F.User + "Data/";
        std::filesystem::create_directories(DataFolder);
        for (const char* name :
             {kMBPInfoTemplate, kUWInfoTemplate, kSetInfoTemplate, kLanguagesFileName})
            std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + name,
                                       DataFolder + name);
    }

    // Each call replaces Library, so a library or book reference from an earlier call is no longer
    // valid. Books and sets added to F after this call are not in the library it returns.
    TLibraryManager& Rebuild() {
        Library = std::make_unique<TLibraryManager>(
            std::make_shared<test::TFixedPathSupplier>(F.Folders()));
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        options.CacheFileName = F.Dir.Folder() + "cache.dat";
        TLibraryBuilder builder(options);
        Library->Rebuild(&builder, true);
        return *Library;
    }

    // Throws instead of returning null because gtest's ASSERT macros cannot be used in a function
    // that returns a value. The local pointer ends on return, so the reference relies on the
    // library's own list still holding the book.
    const TLibraryBook& Book(int32_t pub, int32_t book) {
        const TLibraryBookPtr found = Library->Books().FindBook(pub, book);
        if (!found) throw std::runtime_error("no book " + std::to_string(book));
        return *found;
    }

    // A set "Volumes" (index 0) of 9:1 and 9:2, installed, and 9:3, listed only.
    void AddVolumes(const std::string& secondTitle = "Volume Two") {
        F.AddBook("vol1", 9, 1, "Volume One");
        F.AddBook("vol2", 9, 2, secondTitle);
        // The set name carries <, > and & so that a page which failed to escape it would be
        // noticed.
        F.AddSet("vols.set", {{9, 1}, {9, 2}, {9, 3}}, "V", "Collected <Volumes> & Notes");
    }

    TLibraryFixture F;
    std::string DataFolder;
    // Declared after F and so destroyed before it, while the folders it was built over still
    // exist.
    std::unique_ptr<TLibraryManager> Library;
};

// A plain, case-sensitive search, so the text must be given exactly as it stands in the HTML,
// entities included.
bool Holds(const std::string& page, const std::string& text) {
    return page.find(text) != std::string::npos;
}

// Goes full circle: book 9:1 opens the set page, a title there opens 9:2, and the link back gives
// the set page again.
TEST_F(BookInfos, AVolumeShowsItsSetWhoseTitlesLeadToTheVolumesAndBack) {
    AddVolumes();
    const TLibraryManager& library = Rebuild();
    const TLibraryBook& one = Book(9, 1);
    // The links below are written with s=0, so the set has to be at index 0 for the rest to make
    // sense.
    ASSERT_EQ(one.SetIndex, 0);

    // A volume opens on the set's list of installed volumes.
    const std::string setPage = MakeBookInfoPage(one, library);
    EXPECT_TRUE(Holds(setPage, "Collected &lt;Volumes&gt; &amp; Notes"));
    // In the page the & between the parameters stands as &amp;. FollowBookInfoLink below gets the
    // decoded form, b=2&p=9, with b as the book number and p as the publisher number.
    EXPECT_TRUE(Holds(setPage, "<li><a href=\"lb://book/?b=1&amp;p=9\">Volume One</a><br /></li>"));
    EXPECT_TRUE(Holds(setPage, "<li><a href=\"lb://book/?b=2&amp;p=9\">Volume Two</a><br /></li>"));
    // 9:3 belongs to the set but is not installed, so no link to it may appear.
    EXPECT_FALSE(Holds(setPage, "b=3"));

    // A title there shows that volume's own page, with the way back.
    const auto volumePage = FollowBookInfoLink("lb://book/?b=2&p=9", library);
    ASSERT_TRUE(volumePage);
    EXPECT_TRUE(Holds(*volumePage, "<h1>Volume Two</h1>"));
    EXPECT_TRUE(Holds(*volumePage,
                      "<div class=\"linkback\"><a href=\"lb://set/?s=0\">&lt;&lt;&nbsp;"
                      "Return to book list</a></div>"));
    const auto back = FollowBookInfoLink("lb://set/?s=0", library);
    ASSERT_TRUE(back);
    // Compares the entire text, so following the set link and opening a volume must build exactly
    // the same page.
    EXPECT_EQ(*back, setPage);
}

// Fills in the book's properties and checks what each tag is replaced with, then checks that the
// finished page has no tag left.
TEST_F(BookInfos, PropertyPageTags) {
    // Fixes the date format to German for the whole test, so the expected dates do not depend on
    // the machine's settings.
    test::TScopedDateLocale dates("de_DE");
    TBookPropertiesDesc p;
    p.Pub = 7;
    p.Book = 4;
    p.Title = "Institutes";
    p.Authors = {{"Calvin", "John"}, {"Beveridge", ""}};
    p.Preparer = "Prepared";
    p.Copyright = "Public Domain";
    p.Permissions = "Free to copy";
    p.Summary = "A summary";
    p.SoftwareIsbn = "S-1";
    p.PrintedIsbn = "P-2";
    p.Version = 3;
    p.Language = "DE";
    p.Category = "Theology\\Classics";
    p.Attributes = {{"Pages", "900"}, {"Vol<1>", "\"one\""}};
    const std::string mbp = F.AddBook("inst", p);
    // The text file lies beside the .mbp file under the same name with the extension .dat.
    const std::string dat = std::filesystem::path(mbp).replace_extension(".dat").string();
    // The two files get different dates so that datdate and mbpdate cannot be mixed up unnoticed.
    // The second is at midnight, which is shown as a date without a time.
    platform::SetFileDate(dat, test::LocalTime(2024, 3, 5, 14));
    platform::SetFileDate(mbp, test::LocalTime(2023, 11, 20, 0));
    const TLibraryManager& library = Rebuild();
    TMBPInfo info(Book(7, 4), library);
    info.Prepare();

    // Tag names match in any letter case, as title and TITLE show. Authors are joined with "; ",
    // and one without a first name gets no comma: "Calvin, John; Beveridge". The book ID is
    // publisher, colon, book, so 7 and 4 give 7:4. Attribute names and values are escaped inside
    // their table, and an unknown tag gives an empty text.
    struct TCase {
        const char* tag;
        std::string replacement;
    } cases[] = {
        {"linkback", ""},
        {"title", "Institutes"},
        {"TITLE", "Institutes"},
        {"copyright", "Public Domain"},
        {"authors", "Calvin, John; Beveridge"},
        {"preparer", "Prepared"},
        {"version", "3"},
        {"language", "German"},
        {"PrintISBN", "P-2"},
        {"softwareisbn", "S-1"},
        {"Category", "Theology\\Classics"},
        {"summary", "A summary"},
        {"datdate", "05.03.2024 14:00:00"},
        {"mbpdate", "20.11.2023"},
        {"permission", "Free to copy"},
        {"attributes",
         "<table border=\"0\"><tr><td class=\"dataname\">Pages</td><td class=\"datavalue\">900"
         "</td></tr><tr><td class=\"dataname\">Vol&lt;1&gt;</td><td class=\"datavalue\">"
         "&quot;one&quot;</td></tr></table>"},
        {"bookid", "7:4"},
        {"path", F.Lib + "inst/"},
        {"nosuchtag", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(info.HandleTag(c.tag, {}), c.replacement) << c.tag;

    info.MakePage();
    EXPECT_TRUE(Holds(info.Page(), "<h1>Institutes</h1>"));
    // A "<#" in the result would be a template tag that was never replaced.
    EXPECT_FALSE(Holds(info.Page(), "<#"));
}

// Three books share publisher 3: number 1 has little more than a title, 2 has an unreadable
// version and 3 has lost its text file.
TEST_F(BookInfos, AbsentOrUnconvertibleElementsGiveEmptyTags) {
    TBookPropertiesDesc bare;
    bare.Pub = 3;
    bare.Book = 1;
    bare.Title = "Bare";
    F.AddBook("bare", bare);
    // A version that is no number.
    TBookPropertiesDesc odd = bare;
    odd.Book = 2;
    odd.Version = 12345;
    const std::string oddFile = F.AddBook("odd", odd);
    std::string text = platform::ReadWholeFile(oddFile);
    // The file is written with 12345 first, then those five characters are exchanged for v1.2. If
    // the digits were not in the file, find would give npos and replace would throw.
    text.replace(text.find("12345"), 5, "v1.2");
    platform::WriteFileAtomic(oddFile, text);
    // A book without its text file.
    TBookPropertiesDesc lone = bare;
    lone.Book = 3;
    const std::string loneFile = F.AddBook("lone", lone);
    // Removed before the rebuild, and the book must still be listed, or Book(3, 3) below would
    // throw.
    platform::RemoveFile(std::filesystem::path(loneFile).replace_extension(".dat").string());
    const TLibraryManager& library = Rebuild();

    // Missing values give an empty text, except for the date of an absent text file, which reads
    // "Unknown".
    struct TCase {
        int32_t book;
        const char* tag;
        const char* replacement;
    } cases[] = {
        {1, "attributes", ""}, {1, "version", ""}, {1, "language", ""},  {1, "authors", ""},
        {1, "linkback", ""},   {2, "version", ""}, {1, "PrintISBN", ""}, {3, "datdate", "Unknown"},
    };
    for (const auto& c : cases) {
        // A new info object for each case, so nothing prepared for one book can reach the next.
        TMBPInfo info(Book(3, c.book), library);
        info.Prepare();
        EXPECT_EQ(info.HandleTag(c.tag, {}), c.replacement) << c.book << " " << c.tag;
    }
}

// Markup in titles, authors and summaries must come out as visible text, both on a book's own page
// and in the volume list of a set.
TEST_F(BookInfos, BookAndDocumentTextArrivesEscaped) {
    TBookPropertiesDesc p;
    p.Pub = 4;
    p.Book = 1;
    p.Title = "<script>alert(1)</script>";
    p.Authors = {{"<b>Bold</b>", "A & B"}};
    p.Summary = "<img src=x onerror=alert(2)>";
    F.AddBook("hostile", p);
    AddVolumes("<script>v</script>");
    const TLibraryManager& library = Rebuild();

    const std::string page = MakeBookInfoPage(Book(4, 1), library);
    EXPECT_TRUE(Holds(page, "&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(Holds(page, "&lt;b&gt;Bold&lt;/b&gt;, A &amp; B"));
    EXPECT_TRUE(Holds(page, "&lt;img src=x onerror=alert(2)&gt;"));
    // These checks search the whole page, so they also rely on the shipped template having no
    // plain <script> or <b> tag. The same goes for the set template below.
    EXPECT_FALSE(Holds(page, "<script>"));
    EXPECT_FALSE(Holds(page, "<b>"));
    const std::string setPage = MakeBookInfoPage(Book(9, 2), library);
    EXPECT_TRUE(Holds(setPage, ">&lt;script&gt;v&lt;/script&gt;</a>"));
    EXPECT_FALSE(Holds(setPage, "<script>"));
}

// Documents take their title and author from META elements, with fixed texts in brackets when
// there is none. The other facts come from the file itself.
TEST_F(BookInfos, DocumentPageTags) {
    test::TScopedDateLocale dates("de_DE");
    test::TTempDir dir;
    // Values are decoded from the HTML and escaped again, so &amp; comes out as &amp; and not as
    // &amp;amp;. The byte E9 in the windows-1252 file becomes the UTF-8 pair C3 A9. The last file
    // breaks off inside a META tag after 1 MB, and that title does not count.
    struct TCase {
        const char* name;
        std::string bytes;
        std::string title, author;
    } cases[] = {
        {"meta.html",
         "<html><head><meta name=\"Title\" content=\"Sermons &amp; Notes\">"
         "<meta name=\"author\" content=\"Spurgeon\"></head><body>x</body></html>",
         "Sermons &amp; Notes", "Spurgeon"},
        {"none.html", "<html><body>no meta</body></html>", "(No title)", "(Unknown)"},
        {"hostile.html",
         "<html><head><meta name=\"title\" content=\"&lt;script&gt;x&lt;/script&gt;\">"
         "<meta name=\"author\" content=\"&quot;&gt;&lt;b&gt;\"></head></html>",
         "&lt;script&gt;x&lt;/script&gt;", "&quot;&gt;&lt;b&gt;"},
        {"latin.html",
         "<html><head><meta charset=\"windows-1252\"><meta name=\"title\" content=\"Caf\xE9\">"
         "</head></html>",
         "Caf\xC3\xA9", "(Unknown)"},
        {"long.html", "<html><head><meta name=\"title\" content=\"" + std::string(1 << 20, 'a'),
         "(No title)", "(Unknown)"},
    };
    TLibraryManager& library = Rebuild();
    for (const auto& c : cases) {
        // Made by hand with just an origin, a file name and no entry in the library, which is
        // enough for a document page.
        TLibraryBook book;
        book.Origin = TBookOrigin::boMyDocument;
        // The folder a&b puts a character that needs escaping into the path, which the filename
        // tag must show as a&amp;b.
        book.FileName = dir.Write(std::string("a&b/") + c.name, c.bytes);
        // Set after the file is written, since writing would change the date again.
        platform::SetFileDate(book.FileName, test::LocalTime(2022, 1, 2, 9));
        const std::unique_ptr<TBookInfo> info = CreateBookInfo(book, library);
        info->Prepare();
        EXPECT_EQ(info->HandleTag("title", {}), c.title) << c.name;
        EXPECT_EQ(info->HandleTag("Author", {}), c.author) << c.name;
        EXPECT_EQ(info->HandleTag("filesize", {}), std::to_string(c.bytes.size()) + " bytes");
        EXPECT_EQ(info->HandleTag("moddate", {}), "02.01.2022 09:00:00");
        EXPECT_EQ(info->HandleTag("filename", {}), dir.Folder() + "a&amp;b/" + c.name);
    }
    // A document gone since the library was read: its page still opens, its facts empty.
    TLibraryBook gone;
    gone.Origin = TBookOrigin::boDownload;
    gone.FileName = dir.Folder() + "gone.html";
    TUWInfo info(gone, library);
    // MakePage is called here without a Prepare before it, and it must not throw although there is
    // no file at this path.
    info.MakePage();
    EXPECT_EQ(info.HandleTag("filesize", {}), "");
    EXPECT_EQ(info.HandleTag("title", {}), "(No title)");
}

// Both failures must arrive as EBookInfoError with a text that names the culprit: title and path
// for a damaged book, the file name for a missing template.
TEST_F(BookInfos, BadInputGivesAClearError) {
    const std::string mbp = F.AddBook("damaged", 5, 1, "Damaged Book");
    F.AddBook("fine", 5, 2, "Fine Book");
    const TLibraryManager& library = Rebuild();
    // Damaged after the library read it.
    platform::WriteFileAtomic(mbp, "<bookproperties><title>cut sh");
    try {
        MakeBookInfoPage(Book(5, 1), library);
        // Reached only when nothing was thrown; without it a page made from the damaged file would
        // pass the test.
        ADD_FAILURE() << "no error";
    } catch (const EBookInfoError& e) {
        EXPECT_TRUE(Holds(e.what(), "Damaged Book")) << e.what();
        EXPECT_TRUE(Holds(e.what(), mbp)) << e.what();
    }
    // Removed after the damaged book was tried, so that the first error can only come from the
    // book. Book 5:2 is intact, so the second can only come from the template.
    platform::RemoveFile(DataFolder + kMBPInfoTemplate);
    try {
        MakeBookInfoPage(Book(5, 2), library);
        ADD_FAILURE() << "no error";
    } catch (const EBookInfoError& e) {
        EXPECT_TRUE(Holds(e.what(), kMBPInfoTemplate)) << e.what();
    }
    // Nothing was written over.
    EXPECT_EQ(platform::ReadWholeFile(mbp), "<bookproperties><title>cut sh");
}

// First checks how a link is taken apart, then which well-formed links still lead nowhere.
TEST_F(BookInfos, Links) {
    // A book ID is publisher first, so b=5&p=3 gives {3, 5}. Letter case and a #fragment do not
    // matter, and a second ? separates parameters as & does. An unreadable set number gives -1,
    // while an unreadable book number gives 0.
    struct TCase {
        const char* url;
        TBookInfoLink::TKind kind;
        int32_t set;
        TBookID book;
    } cases[] = {
        {"lb://set/?s=2", TBookInfoLink::TKind::lkSet, 2, {}},
        {"LB://SET/?S=1#top", TBookInfoLink::TKind::lkSet, 1, {}},
        {"lb://set/?s=x", TBookInfoLink::TKind::lkSet, -1, {}},
        {"lb://set/", TBookInfoLink::TKind::lkSet, -1, {}},
        {"lb://book/?b=5&p=3", TBookInfoLink::TKind::lkBook, -1, {3, 5}},
        {"lb://book/?p=3?b=5", TBookInfoLink::TKind::lkBook, -1, {3, 5}},
        {"lb://book/?b=x&p=1", TBookInfoLink::TKind::lkBook, -1, {1, 0}},
        {"lb://other/?s=1", TBookInfoLink::TKind::lkNone, -1, {}},
        {"http://set/?s=1", TBookInfoLink::TKind::lkNone, -1, {}},
        {"lb", TBookInfoLink::TKind::lkNone, -1, {}},
    };
    for (const auto& c : cases) {
        const TBookInfoLink link = ParseBookInfoLink(c.url);
        EXPECT_EQ(link.Kind, c.kind) << c.url;
        EXPECT_EQ(link.SetIndex, c.set) << c.url;
        EXPECT_EQ(link.Book, c.book) << c.url;
    }

    AddVolumes();
    // Its one book, 8:1, is never added, so the set is known but has nothing to show.
    F.AddSet("empty.set", {{8, 1}}, "E", "Nothing installed");
    const TLibraryManager& library = Rebuild();
    ASSERT_EQ(library.Sets().Count(), 2);
    // The order of the two sets is not assumed. If the empty one is at 0, the link that must work
    // is s=1, and the other way round.
    const int32_t empty = library.Sets().GetSet(0)->LongName == "Nothing installed" ? 0 : 1;
    EXPECT_TRUE(FollowBookInfoLink("lb://set/?s=" + std::to_string(1 - empty), library));
    // Kept in a named string because the list below holds its c_str pointer for the whole loop.
    const std::string emptyLink = "lb://set/?s=" + std::to_string(empty);
    // Covers numbers outside both ends (with two sets, 2 is the first beyond), the empty set, the
    // uninstalled volume 9:3, a foreign scheme and an unreadable number.
    for (const char* nothing :
         {"lb://set/?s=-1", "lb://set/?s=2", emptyLink.c_str(), "lb://book/?b=0&p=9",
          "lb://book/?b=3&p=9", "lb://book/?b=1&p=-1", "http://example.com/", "lb://set/?s=x"})
        EXPECT_FALSE(FollowBookInfoLink(nothing, library)) << nothing;
}

// Codes match in any letter case and a region is added in brackets. Anything not found, including
// text that is already a name, comes back unchanged.
TEST_F(BookInfos, LanguageDisplayName) {
    struct TCase {
        const char* code;
        const char* name;
    } cases[] = {
        {"el", "Greek"},
        {"EN-us", "English (United States)"},
        {"grc", "Ancient Greek"},
        {"he", "Hebrew"},
        {"xx", "xx"},
        {"English", "English"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(LanguageDisplayName(c.code), c.name) << c.code;

    test::TTempDir dir;
    const std::string damaged = dir.Write("languages.xml", "<Languages><Language name=\"G");
    // Well formed and with an entry for de, so only its root element can be the reason for not
    // using it.
    const std::string other = dir.Write("other.xml", "<Other><Language name=\"G\" value=\"de\"/>");
    for (const std::string& file : {damaged, other, dir.Folder() + "missing.xml"})
        EXPECT_EQ(LanguageDisplayName("de", file), "de") << file;
}

TEST(BookInfoDates, TheUsersShortDateAndLongTime) {
    // 429 seconds are 7 minutes and 9 seconds, yet the expected time is 14:07:08. The odd second
    // is rounded down to an even one, as in DOS file times, which count in steps of two.
    const auto afternoon = test::LocalTime(2024, 3, 5, 14) + std::chrono::seconds(429);
    const auto midnight = test::LocalTime(1999, 12, 31, 0);
    // Two seconds past midnight must already bring the time back into the text; only midnight
    // itself leaves it out.
    const auto afterMidnight = test::LocalTime(2010, 7, 1, 0) + std::chrono::seconds(2);
    const std::tuple<const char*, platform::TFileTime, const char*> cases[] = {
        {"en_US", afternoon, "3/5/2024 2:07:08 PM"},
        {"en_US", midnight, "12/31/1999"},
        {"de_DE", afternoon, "05.03.2024 14:07:08"},
        {"de_DE", afterMidnight, "01.07.2010 00:00:02"},
        {"en_GB", midnight, "31/12/1999"},
        {"C", afternoon, "2024-03-05 14:07:08"},
    };
    for (auto [locale, time, text] : cases) {
        test::TScopedDateLocale dates(locale);
        EXPECT_EQ(FormatBookInfoDate(time), text) << locale;
    }
}

}  // namespace
}  // namespace orinthe
