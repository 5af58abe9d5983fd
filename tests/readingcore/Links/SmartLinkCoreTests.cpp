/*
 * Tests the popup that shows the verses behind a Bible link: its text, page, address, place on the
 * screen and the moment it opens. The fixture writes a small Bible, enters it in the global
 * library manager and makes it the core's default. GetVerseHTML returns the text and also leaves
 * the heading, range, Bible name and an open reader in the core, which StylePart, BaseFolder and
 * PopupPage use afterwards. The tests of placement and hovering need no library, as they work on
 * plain rectangles and points.
 */
#include "reading/Links/Core/SmartLinkCore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MapFiles.h"
#include "engine/LibraryFixtures.h"
#include "engine/Links/SmartLinkCaches.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe::test {

namespace {

// The text of verse book:chapter:verse in the Bibles below, closed by "." so that verse 1 is
// not found inside verse 10.
std::string Mark(int book, int chapter, int verse) {
    // Mark(1, 1, 1) gives "b1c1v1.", which does not occur in "b1c1v10.". Without the dot, the
    // checks for text that must not show would match by accident.
    return "b" + std::to_string(book) + "c" + std::to_string(chapter) + "v" +
           std::to_string(verse) + ".";
}

// An 8-bit Bible, one section per chapter: Genesis 1 (31 verses) and 2 (25), Exodus 1 (22),
// Psalm 23 (6) and John 3 (36). Genesis 1:2 holds an e with an acute accent in Windows-1252.
TBookDesc PopupBible(int32_t pub, int32_t number) {
    TBookDesc book;
    book.Pub = pub;
    book.Book = number;
    book.BookType = TBookType::btBible;
    THeadBlockDesc head;
    // Holds one of each thing a head may carry: a title, a linked style sheet, a meta tag and an
    // inline style. The style sheet test expects the link and the inline style to be taken over
    // and the other two to be left out.
    head.SecondHead =
        "<title>Popup</title>\r\n<link rel=\"stylesheet\" href=\"bible.css\" "
        "type=\"text/css\">\r\n<meta name=\"x\" content=\"y\">\r\n<STYLE type=\"text/css\">"
        "p.normal{margin:0}</STYLE>\r\n";
    TTextBlockDesc title;
    // The title unit carries no verse reference, unlike the verse units below.
    title.Units.push_back({"<h1>Popup Bible</h1>", {}, {}, {}, false});
    head.Blocks.push_back(title);
    const struct {
        int Book, Chapter, Verses;
    } chapters[] = {{1, 1, 31}, {1, 2, 25}, {2, 1, 22}, {19, 23, 6}, {43, 3, 36}};
    for (const auto& c : chapters) {
        TTextBlockDesc block;
        for (int v = 1; v <= c.Verses; ++v) {
            std::string html = "<p>" + Mark(c.Book, c.Chapter, v);
            // The single byte E9 is the accented letter in Windows-1252. The popup text must hold
            // it as the two UTF-8 bytes C3 A9.
            if (c.Book == 1 && c.Chapter == 1 && v == 2) html += " caf\xE9";
            block.Units.push_back(
                {html + "</p>",
                 {MakeRef24(static_cast<uint32_t>(c.Book), static_cast<uint32_t>(c.Chapter),
                            static_cast<uint32_t>(v))},
                 {},
                 {},
                 false});
        }
        head.Blocks.push_back(block);
    }
    book.HeadBlocks = {head};
    return book;
}

std::string VerseLink(const std::string& ref) {
    return "http://library.orinthe.invalid/verse.asp?ref=" + ref;
}

class SmartLinkCoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The file manager is made once and stays for later tests, while the library manager is
        // made anew for each test and freed in TearDown.
        if (!FileManager()) CreateFileManager();
        CreateLibraryManager(std::make_shared<TFixedPathSupplier>(Library.Folders()));
        AddBible("popup", PopupBible(7, 1), "Popup Version");
        Core.DefaultBible = TBookID{7, 1};
    }
    void TearDown() override {
        // The reader goes first, while the library that its Bible belongs to still exists.
        Core.DropReader();
        FreeLibraryManager();
    }

    // Writes the Bible to its own folder and enters it in the library, which must already have
    // been created. It does not change the default Bible, so a test that wants the new one has to
    // set DefaultBible itself.
    TLibraryBookPtr AddBible(const std::string& folder, const TBookDesc& desc,
                             const std::string& title) {
        std::filesystem::create_directories(Library.Lib + folder);
        const std::string dat = WriteBook(desc, Library.Lib + folder + "/" + folder + ".dat");
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = desc.Pub;
        book->BookNum = desc.Book;
        book->BookType = TBookType::btBible;
        book->Title = title;
        // The library entry has the extension ".mbp" although the file written is the ".dat"
        // beside it: "popup.dat" loses its last four characters and becomes "popup.mbp".
        book->FileName = dat.substr(0, dat.size() - 4) + ".mbp";
        LibraryManager()->Books().Add(book);
        return book;
    }

    TLibraryFixture Library;
    TSmartLinkCore Core;
};

}  // namespace

TEST_F(SmartLinkCoreTest, AVerseLinkShowsItsVersesCutToTenWithTheFooter) {
    struct TCase {
        std::string Address;
        std::string Heading;
        TVerseRange Range;  // as asked of the Bible
        std::vector<std::string> Shown;
        std::vector<std::string> NotShown;
        bool Footer;
    };
    // The range ends at most nine verses after its start. Genesis 1:1-20 becomes 1:1 to 1:10 and
    // gets the footer, while 1:3-12 is exactly ten verses and stays whole without one. The end is
    // counted without regard to the chapter's length, so 1:30-2:5 asks for 1:30 to 1:39 although
    // the chapter stops at 31. A single verse has 0 as its end.
    const TCase cases[] = {
        {VerseLink("John+3:16"),
         "John 3:16",
         {MakeVerseRef(43, 3, 16), 0},
         {Mark(43, 3, 16)},
         {Mark(43, 3, 15), Mark(43, 3, 17)},
         false},
        // A whole chapter shows its first nine verses.
        {VerseLink("Gen+2"),
         "Genesis 2",
         {MakeVerseRef(1, 2, 1), MakeVerseRef(1, 2, 9)},
         {Mark(1, 2, 1), Mark(1, 2, 9)},
         {Mark(1, 2, 10)},
         false},
        {VerseLink("Gen+1:1-20"),
         "Genesis 1:1-20",
         {MakeVerseRef(1, 1, 1), MakeVerseRef(1, 1, 10)},
         {Mark(1, 1, 1), Mark(1, 1, 10)},
         {Mark(1, 1, 11)},
         true},
        {VerseLink("Gen+1:3-12"),
         "Genesis 1:3-12",
         {MakeVerseRef(1, 1, 3), MakeVerseRef(1, 1, 12)},
         {Mark(1, 1, 3), Mark(1, 1, 12)},
         {Mark(1, 1, 13)},
         false},
        // Into the next chapter: cut inside the first, which holds what it has.
        {VerseLink("Gen+1:30-2:5"),
         "Genesis 1:30-2:5",
         {MakeVerseRef(1, 1, 30), MakeVerseRef(1, 1, 39)},
         {Mark(1, 1, 30), Mark(1, 1, 31)},
         {Mark(1, 2, 1)},
         true},
        // Into the next book: cut the same way, ending in the start's book.
        {VerseLink("Gen+1:3-Exod+1:2"),
         "Genesis 1:3-Exodus 1:2",
         {MakeVerseRef(1, 1, 3), MakeVerseRef(1, 1, 12)},
         {Mark(1, 1, 3), Mark(1, 1, 12)},
         {Mark(1, 1, 13), Mark(2, 1, 1)},
         true},
        {VerseLink("Ps+23:1"),
         "Psalm 23:1",
         {MakeVerseRef(19, 23, 1), 0},
         {Mark(19, 23, 1)},
         {Mark(19, 23, 2)},
         false},
        // The href is read in lower case; the name "Ref" of a built address is found too.
        {"http://library.orinthe.invalid/verse.asp?ref=john+3:16",
         "John 3:16",
         {MakeVerseRef(43, 3, 16), 0},
         {Mark(43, 3, 16)},
         {},
         false},
        {"http://library.orinthe.invalid/verse.asp?Ref=John+3%3a16",
         "John 3:16",
         {MakeVerseRef(43, 3, 16), 0},
         {Mark(43, 3, 16)},
         {},
         false},
        // A book link with a reference.
        {"http://library.orinthe.invalid/book.asp?pub=7&book=1&ref=Exod+1:4",
         "Exodus 1:4",
         {MakeVerseRef(2, 1, 4), 0},
         {Mark(2, 1, 4)},
         {Mark(2, 1, 5)},
         false},
    };
    for (const TCase& c : cases) {
        // One core serves all the cases, so each call must replace the heading and range of the
        // one before. The checks below read what this call has left behind.
        const std::string html = Core.GetVerseHTML(c.Address);
        EXPECT_EQ(Core.ReferenceText(), c.Heading) << c.Address;
        EXPECT_EQ(Core.Range(), c.Range) << c.Address;
        for (const std::string& shown : c.Shown)
            EXPECT_NE(html.find(shown), std::string::npos) << c.Address << " " << shown;
        for (const std::string& hidden : c.NotShown)
            EXPECT_EQ(html.find(hidden), std::string::npos) << c.Address << " " << hidden;
        // Compares in both directions: a cut passage must end with the footer, and an uncut one
        // must not.
        EXPECT_EQ(html.ends_with(kPopupCutFooter), c.Footer) << c.Address;
        EXPECT_EQ(Core.BibleName(), "Popup Version");
    }
}

TEST_F(SmartLinkCoreTest, WhatShowsNothingOrTheMissingVerseMessage) {
    struct TCase {
        std::string Address;
        TBookID Bible;
        std::string Result;  // "?" or a part of the message
    };
    // Two outcomes are kept apart. "?" means that there is nothing to show, because the address
    // has no usable reference or the Bible cannot be opened. The message is for a Bible that was
    // opened but lacks the verse, such as Genesis 1:40 in a chapter of 31 verses.
    const TCase cases[] = {
        {"http://library.orinthe.invalid/book.asp?pub=1&book=2", {7, 1}, "?"},
        {VerseLink("John"), {7, 1}, "?"},
        {VerseLink("nothing+here"), {7, 1}, "?"},
        {"file:///tmp/verse.asp?ref=John+3:16", {7, 1}, "?"},
        {"#fs12", {7, 1}, "?"},
        // No such Bible in the library, and one without a file.
        {VerseLink("John+3:16"), {9, 9}, "?"},
        {VerseLink("John+3:16"), {7, 2}, "?"},
        // The Bible lacks the verse.
        {VerseLink("Rev+1:1"),
         {7, 1},
         "Sorry, this scripture could not be found in your default Bible translation (Popup "
         "Version)."},
        {VerseLink("Gen+1:40"), {7, 1}, "<img src=\"orres:selectbible\""},
    };
    // Entered in the library as 7-2 but with no file name, so the lookup finds a Bible and there
    // is still nothing to read.
    auto noFile = std::make_shared<TLibraryBook>();
    noFile->PubNum = 7;
    noFile->BookNum = 2;
    noFile->BookType = TBookType::btBible;
    LibraryManager()->Books().Add(noFile);
    for (const TCase& c : cases) {
        Core.DefaultBible = c.Bible;
        const std::string html = Core.GetVerseHTML(c.Address);
        // "?" has to be the whole answer, whereas the message is searched for a part, since it
        // also holds the Bible's name and an image.
        if (c.Result == "?")
            EXPECT_EQ(html, "?") << c.Address;
        else
            EXPECT_NE(html.find(c.Result), std::string::npos) << c.Address << "\n" << html;
    }
}

TEST_F(SmartLinkCoreTest, EightBitTextComesAsUtf8AndAnotherBibleReplacesTheReader) {
    EXPECT_NE(Core.GetVerseHTML(VerseLink("Gen+1:2")).find("caf\xC3\xA9"), std::string::npos);
    EXPECT_TRUE(Core.HasReader());

    // The same content under another ID and marked as UTF-8. The reader for 7-1 is still open at
    // this point, so the next GetVerseHTML has to notice the changed default and open this Bible
    // instead.
    TBookDesc other = PopupBible(8, 1);
    other.UTF8 = true;
    AddBible("other", other, "Other Version");
    Core.DefaultBible = TBookID{8, 1};
    EXPECT_NE(Core.GetVerseHTML(VerseLink("John+3:16")).find(Mark(43, 3, 16)), std::string::npos);
    EXPECT_EQ(Core.BibleName(), "Other Version");
    Core.DropReader();
    EXPECT_FALSE(Core.HasReader());
}

TEST_F(SmartLinkCoreTest, ThePageTakesTheBiblesStyleSheetsUnderTheLayoutOption) {
    // Called for its effect alone: it opens the reader, whose Bible supplies the styles and folder
    // below, and it sets the heading that PopupPage prints.
    Core.GetVerseHTML(VerseLink("Ps+23:1"));
    for (const bool paragraphs : {false, true}) {
        // Changed while the same reader stays open, so the option must be read anew at each
        // StylePart call: false gives verse.css and true gives paragraph.css.
        Core.ParagraphLayout = paragraphs;
        const std::string styles = Core.StylePart();
        const std::string folder = Core.BaseFolder();
        ASSERT_FALSE(folder.empty());
        // Links are absolute, so that the page needs no base address.
        EXPECT_NE(styles.find("href=\"file://" + folder + "bible.css\""), std::string::npos)
            << styles;
        EXPECT_NE(styles.find(paragraphs ? "paragraph.css" : "verse.css"), std::string::npos);
        EXPECT_EQ(styles.find(paragraphs ? "verse.css" : "paragraph.css"), std::string::npos);
        EXPECT_NE(styles.find("<STYLE type=\"text/css\">p.normal{margin:0}</STYLE>"),
                  std::string::npos);
        EXPECT_EQ(styles.find("<title>"), std::string::npos);
        EXPECT_EQ(styles.find("<meta"), std::string::npos);
        EXPECT_EQ(styles.find("<base"), std::string::npos);
    }

    // The first colour belongs to the outer box and the second to the heading bar. The heading
    // itself is not passed in; it comes from the Psalm 23:1 lookup at the start of the test.
    const std::string page = Core.PopupPage("<p>v</p>", "#ffffe1", "#efefef");
    EXPECT_NE(page.find("<div id=\"fsPopup\" style=\"background-color:#ffffe1;"),
              std::string::npos);
    EXPECT_NE(page.find("background-color:#efefef;padding:4px;"), std::string::npos);
    EXPECT_NE(page.find(">Psalm 23:1 <font color=black>(Popup Version)</font></div>"),
              std::string::npos);
    EXPECT_NE(page.find("<p class=\"normal\"><p>v</p></div>"), std::string::npos);
}

TEST_F(SmartLinkCoreTest, TheSmartLinkCacheTakesItsTextsFromTheVerseSource) {
    // The cache gets the core's lookup as its source and asks it for texts it does not hold yet.
    TSmartLinkCache cache(kXRefViewCacheSize, Core.VerseHTMLSource());
    const std::string text = cache.Lookup(TBookID{7, 1}, VerseLink("John+3:16"));
    EXPECT_NE(text.find(Mark(43, 3, 16)), std::string::npos);
    // A link without a reference gives an empty text through the cache, not the "?" of
    // GetVerseHTML. It is stored all the same, so two lookups leave two entries.
    EXPECT_EQ(cache.Lookup(TBookID{7, 1}, "http://library.orinthe.invalid/book.asp?pub=1"), "");
    EXPECT_EQ(cache.Entries().size(), 2u);
}

TEST(SmartLinkAddressTest, APlainLinkAsksForTheVersesOfItsTextEncoded) {
    struct TCase {
        std::string Href, Name, Text, Address;
    };
    const std::string verses = GetLinkServerURL() + "/verse.asp?Ref=";
    // A link that already holds a reference is returned in lower case and its text is ignored.
    // Otherwise the text becomes the reference, with a blank as "+", ":" as "%3a", "#" as "%23"
    // and "&" as "%26". Left as they are, "&" would end the parameter and "#" would end the query.
    const TCase cases[] = {
        {"http://Library.Orinthe.Invalid/Verse.asp?Ref=John+3:16", "", "x",
         "http://library.orinthe.invalid/verse.asp?ref=john+3:16"},
        {"http://library.orinthe.invalid/book.asp?pub=1&book=2", "", "John 3:16",
         verses + "John+3%3a16"},
        // "&" and "#" in the text stay inside the reference.
        {"", "", "See #3 & John 3:16", verses + "See+%233+%26+John+3%3a16"},
        // A named anchor keeps its own address.
        {"#top", "fssm", "John 3:16", "#top"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(VersePopupAddress(c.Href, c.Name, c.Text), c.Address) << c.Text;

    // No default Bible is set here. The heading is filled in even so, which shows that the
    // reference is read before the Bible is looked up, and that "John 3:16" is found among the
    // other words.
    TSmartLinkCore core;
    EXPECT_EQ(core.GetVerseHTML(verses + "See+%233+%26+John+3%3a16"), "?");  // no Bible
    EXPECT_EQ(core.ReferenceText(), "John 3:16");
}

TEST(SmartLinkPlacementTest, BesideTheLinkInsideTheWorkArea) {
    struct TCase {
        const char* Name;
        TRect Link;
        TRect Work;
        int32_t Height;
        TRect Popup;
    };
    const TRect screen{0, 0, 1280, 900};
    // The popup is 360 wide and starts 5 right of the link and 1 below it: 200 + 5 = 205 and 120 +
    // 1 = 121. At the right edge 1100 + 5 + 360 passes 1280, so it moves to the left side, from
    // 1000 - 5 - 360 = 635. At the bottom edge it goes above the link, ending at 800 - 1 = 799. A
    // height of 600 fits on neither side and is pushed up to end at 900. A height of 1000 is
    // reduced to the work area less 2 and starts at its top.
    const TCase cases[] = {
        {"below and right", {100, 100, 200, 120}, screen, 200, {205, 121, 565, 321}},
        {"right edge", {1000, 100, 1100, 120}, screen, 200, {635, 121, 995, 321}},
        {"bottom edge", {100, 800, 200, 820}, screen, 200, {205, 599, 565, 799}},
        {"taller than the work area", {100, 400, 200, 420}, screen, 1000, {205, 0, 565, 898}},
        {"room on neither side", {100, 400, 200, 420}, screen, 600, {205, 300, 565, 900}},
        {"work area below a panel",
         {100, 400, 200, 420},
         {0, 30, 1280, 900},
         1000,
         {205, 30, 565, 898}},
        {"second screen",
         {2400, 100, 2500, 120},
         {1280, 0, 2560, 900},
         100,
         {2035, 121, 2395, 221}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlaceVersePopup(c.Link, c.Work, c.Height), c.Popup) << c.Name;
}

TEST(SmartLinkHoverTest, OnlyATickAtTheSamePlaceOpensThePopup) {
    using P = THoverWatch::TPoint;
    struct TCase {
        const char* Name;
        std::vector<P> Ticks;
        std::vector<bool> Fires;
    };
    // Each tick is compared with the one before, not with the place where the watch was armed. In
    // the last case the return to 5,5 therefore does not fire, but the next tick there does. After
    // firing, the watch stays quiet: the fourth tick at 7,5 gives false.
    const TCase cases[] = {
        {"at rest", {{5, 5}}, {true}},
        {"moved, then at rest", {{6, 5}, {7, 5}, {7, 5}, {7, 5}}, {false, false, true, false}},
        {"moving all the time",
         {{6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}},
         {false, false, false, false, false}},
        {"back where it was", {{6, 5}, {5, 5}, {5, 5}}, {false, false, true}},
    };
    for (const TCase& c : cases) {
        // A fresh watch for each case, as one that has fired gives nothing more until it is armed
        // again.
        THoverWatch watch;
        watch.Arm(P{5, 5});
        for (size_t i = 0; i < c.Ticks.size(); ++i)
            EXPECT_EQ(watch.Tick(c.Ticks[i]), c.Fires[i]) << c.Name << " tick " << i;
    }
    THoverWatch disarmed;
    // A tick at the armed place would fire, as the "at rest" case shows, so the false below comes
    // from Disarm.
    disarmed.Arm(P{1, 1});
    disarmed.Disarm();
    EXPECT_FALSE(disarmed.Tick(P{1, 1}));
}

}  // namespace orinthe::test
