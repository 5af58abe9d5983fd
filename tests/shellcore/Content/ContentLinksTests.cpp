/*
 * Checks the text links that say what a content pane shows: a prefix picks the kind, and the rest
 * is a body whose form depends on that kind. Many cases go both ways, building a link from ids,
 * paths or parameters and reading it back. Parameters travel as ordered "name=value" lines, and
 * some calls edit the list they are given, so both the returned link and the list afterwards
 * matter. Book links carry a server host that is global state, which the fixtures set before each
 * case; the library cases add a written three-volume set so that links can be resolved to real
 * books.
 */
#include "shell/Content/Core/ContentLinks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/SetFixtures.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// The prefix must stand at the very start with its colon, so "FILE" and " FILE:/a" are both
// ckNone. An unrecognised link gives an empty body rather than its own text, while a bare "BOOK:"
// is still a book link whose body happens to be empty.
TEST(ParseContentURLTest, RecognisesThePrefixesInAnyCase) {
    const struct {
        const char* Link;
        TContentKind Kind;
        const char* Body;
    } cases[] = {
        {"FILE:/home/u/a.htm", ckFile, "/home/u/a.htm"},
        {"file:/home/u/a.htm", ckFile, "/home/u/a.htm"},
        {"Book:http://h/book.asp?pub=1&book=2", ckBook, "http://h/book.asp?pub=1&book=2"},
        {"tSk:ref=Jn 3:16", ckTSK, "ref=Jn 3:16"},
        {"edit:/d/notes.html", ckEdit, "/d/notes.html"},
        {"VList:/d/list.vl", ckVList, "/d/list.vl"},
        {"compare:x", ckCompare, "x"},
        {"dgroup:20", ckGroup, "20"},
        {"BOOK:", ckBook, ""},
        {"EDIT:", ckEdit, ""},
        {"http://h/book.asp?pub=1&book=2", ckNone, ""},
        {"FILE", ckNone, ""},
        {" FILE:/a", ckNone, ""},
        {"", ckNone, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Link);
        EXPECT_EQ(ParseContentURL(c.Link), (TURLInfo{c.Kind, c.Body}));
    }
    // The prefix is handed out in capitals with its colon, although reading accepts any case.
    EXPECT_EQ(ContentPrefix(ckCompare), "COMPARE:");
    EXPECT_EQ(ContentPrefix(ckNone), "");
}

// Zero and negative groups get no link at all. That leaves 0 free to mean "not a valid group" when
// a body is read back.
TEST(GroupContentURLTest, TheNumberGoesOutAndComesBackOnlyWhenValid) {
    EXPECT_EQ(GetGroupContentURL(20), "DGROUP:20");
    EXPECT_EQ(GetGroupContentURL(0), "");
    EXPECT_EQ(GetGroupContentURL(-3), "");
    // The body must be digits only and fit a signed 32-bit number. 2147483647 is kept, but one
    // more gives 0 instead of wrapping to a negative group. Leading zeros are accepted, while
    // signs and trailing spaces are not.
    const struct {
        const char* Body;
        int32_t Group;
    } cases[] = {
        {"20", 20},         {"0020", 20}, {"2147483647", INT32_MAX}, {"2147483648", 0},
        {"99999999999", 0}, {"", 0},      {"-5", 0},                 {"+5", 0},
        {"5 ", 0},          {"0", 0},     {"1e3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Body);
        EXPECT_EQ(ReadGroupContentBody(c.Body), c.Group);
    }
}

// The old place goes first, names matched in any case, and only toc=1 survives. Then the new lines
// apply in order: sec=9 is appended, toc=0 replaces toc where it stands, and "caption=x=y" splits
// at its first equals sign. A line with no equals sign, no name or no value adds nothing.
TEST(LinkParamsTest, ApplyClearsThePlaceBeforeSettingTheNewOnes) {
    TParamLines params{"pub=2",    "REF=Ge 1:1",  "sec=4", "Key=abba",
                       "linked=1", "strongs=G25", "toc=1"};
    ApplyLinkParams(params, {"sec=9", "toc=0", "caption=x=y", "novalue", "=orphan", "pub="});
    EXPECT_EQ(params, (TParamLines{"toc=0", "sec=9", "caption=x=y"}));
}

// A null list means "leave the parameters alone", which differs from clearing them. A given list
// replaces the old one completely, so ref= is gone afterwards.
TEST(LinkParamsTest, AssignWithoutAListKeepsTheParams) {
    TParamLines params{"ref=Ge 1:1"};
    AssignParams(params, nullptr);
    EXPECT_EQ(params, TParamLines{"ref=Ge 1:1"});
    const TParamLines list{"key=x"};
    AssignParams(params, &list);
    EXPECT_EQ(params, list);
}

// Setting a value rewrites the first match in place, takes over the new spelling of the name and
// leaves a later duplicate alone. An empty value removes every match, here both "KEY=c" and
// "key=b". A name not yet present is appended.
TEST(LinkParamsTest, SetParamReplacesOrRemoves) {
    TParamLines params{"Key=a", "toc=1", "key=b"};
    SetParam(params, "KEY", "c");
    EXPECT_EQ(params, (TParamLines{"KEY=c", "toc=1", "key=b"}));
    SetParam(params, "key", "");
    EXPECT_EQ(params, TParamLines{"toc=1"});
    SetParam(params, "sec", "5");
    EXPECT_EQ(params, (TParamLines{"toc=1", "sec=5"}));
}

// The host is set again after each case so that links.test does not leak into other tests of the
// same process.
class ContentBodiesTest : public ::testing::Test {
  protected:
    void SetUp() override { SetLinkServerHost("links.test"); }
    void TearDown() override { SetLinkServerHost(""); }
};

// The frame, not the incoming list, decides the place: pub, book and sec are written from the
// frame, and old copies in the list are dropped together with defbible and hl. The remaining
// parameters follow in list order, escaped, so "Ge 1:1" becomes "Ge+1%3a1".
TEST_F(ContentBodiesTest, BookFramesDropTheirOwnPlaceAndSayTheirPanes) {
    const struct {
        const char* Name;
        TParamLines Params;
        // After the book id, section and set reader come three flags. The first chooses toc=1 or
        // toc=0, the second adds linked=1 and is silent when false, and the third drops key=.
        TBookFrameLink Frame;
        const char* Link;
        TParamLines ParamsAfter;
    } cases[] = {
        {"a Bible with its contents pane",
         {"pub=3", "book=4", "sec=1", "defbible=1", "hl=5", "ref=Ge 1:1"},
         {{3, 4}, 17, nullptr, true, false, false},
         "BOOK:http://links.test/book.asp?pub=3&book=4&sec=17&ref=Ge+1%3a1&toc=1",
         {"ref=Ge 1:1", "toc=1"}},
        {"a linked commentary",
         {"toc=1"},
         {{3, 5}, 2, nullptr, false, true, false},
         "BOOK:http://links.test/book.asp?pub=3&book=5&sec=2&toc=0&linked=1",
         {"toc=0", "linked=1"}},
        {"a word book drops its headword",
         {"key=agape", "strongs=G25"},
         {{9, 1}, 40, nullptr, false, false, true},
         "BOOK:http://links.test/book.asp?pub=9&book=1&sec=40&strongs=G25&toc=0",
         {"strongs=G25", "toc=0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The call edits its list in place, so it works on a copy of the const case and the result
        // is compared as well.
        TParamLines params = c.Params;
        EXPECT_EQ(GetBookFrameContentURL(params, c.Frame), c.Link);
        EXPECT_EQ(params, c.ParamsAfter);
    }
}

TEST_F(ContentBodiesTest, TheOtherFramesWriteTheirOwnBodies) {
    EXPECT_EQ(GetTopicFrameContentURL({4, 2}, 7),
              "BOOK:http://links.test/book.asp?pub=4&book=2&sec=7");
    EXPECT_EQ(GetPlannerContentURL(), "BOOK:http://links.test/book.asp?pub=0&book=-100");
    EXPECT_EQ(GetXRefFrameContentURL({8, 1}, {"ref=Jn 3:16"}),
              "BOOK:http://links.test/book.asp?pub=8&book=1&ref=Jn+3%3a16");
    // With no parameters the separator after the book id still stays at the end, so an exact
    // comparison of such links must expect it.
    EXPECT_EQ(GetXRefFrameContentURL({8, 1}, {}), "BOOK:http://links.test/book.asp?pub=8&book=1&");
    // This body keeps its space and colon as they are, unlike the escaped ref= of the
    // cross-reference link above.
    EXPECT_EQ(GetTSKContentURL(MakeVerseRef(43, 3, 16)), "TSK:ref=Jn 3:16");
    EXPECT_EQ(ReadTSKContentBody(ParseContentURL(GetTSKContentURL(MakeVerseRef(43, 3, 16))).Text),
              TParamLines{"ref=Jn 3:16"});
    EXPECT_EQ(GetFileContentURL("/pics/map.png", ""), "FILE:/pics/map.png");
    EXPECT_EQ(GetFileContentURL("/pics/map.png", "Holy Land"),
              "FILE:/pics/map.png?caption=Holy+Land");
    EXPECT_EQ(GetEditContentURL("/docs/Sermon.html"), "EDIT:/docs/Sermon.html");
    // A document still called untitled gets no edit link, whether the name stands alone or has a
    // folder, an extension and a capital letter.
    EXPECT_EQ(GetEditContentURL("untitled"), "");
    EXPECT_EQ(GetEditContentURL("/docs/Untitled.html"), "");
    EXPECT_EQ(GetEditContentURL(""), "");
}

// None of these paths needs to exist, so the match works on spelling: "/docs/./old/../Sermon.html"
// folds to "/docs/Sermon.html". Letter case still counts, only the EDIT kind qualifies, and an
// empty body does not match an empty file name.
TEST_F(ContentBodiesTest, AnEditLinkNamesItsFileHoweverThePathIsSpelled) {
    struct TCase {
        const char* Link;
        const char* File;
        bool Same;
    };
    const TCase cases[] = {
        {"EDIT:/docs/Sermon.html", "/docs/Sermon.html", true},
        {"edit:/docs/Sermon.html", "/docs/./old/../Sermon.html", true},
        {"EDIT:/docs//Sermon.html", "/docs/Sermon.html", true},
        {"EDIT:/docs/Sermon.html", "/docs/sermon.html", false},
        {"EDIT:/docs/Sermon.html", "/other/Sermon.html", false},
        {"FILE:/docs/Sermon.html", "/docs/Sermon.html", false},
        {"EDIT:", "", false},
        {"", "/docs/Sermon.html", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Link) + " / " + c.File);
        EXPECT_EQ(IsEditContentOf(c.Link, c.File), c.Same);
    }
}

// The same file on disk by another name is the same document: a save through either name
// writes the one file.
TEST_F(ContentBodiesTest, AnEditLinkNamesItsFileByWhatTheWriteReplaces) {
    namespace fs = std::filesystem;
    test::TTempDir dir;
    const std::string top = dir.Folder();
    fs::create_directories(top + "docs");
    fs::create_directories(top + "other");
    const std::string file = top + "docs/Sermon.html";
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // link to the file is made.
    std::ofstream(file) << "<p>sermon</p>";
    std::ofstream(top + "other/Sermon.html") << "<p>another</p>";
    fs::create_symlink(file, top + "link.html");
    fs::create_directory_symlink(top + "docs", top + "linked");
    // A hard link has its own path and nothing to follow, so resolving paths cannot reveal the
    // match; the identity of the file on disk has to be compared.
    fs::create_hard_link(file, top + "hard.html");
    // The target is never created, which leaves a dangling link that must not count as the sermon.
    fs::create_symlink(top + "docs/Later.html", top + "later-link.html");
    struct TCase {
        std::string Name;
        bool Same;
    };
    const TCase cases[] = {
        {file, true},
        {top + "link.html", true},
        {top + "linked/Sermon.html", true},
        {top + "hard.html", true},
        {top + "other/Sermon.html", false},
        {top + "docs/Missing.html", false},
        {top + "later-link.html", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(IsEditContentOf("EDIT:" + file, c.Name), c.Same);
        // The match has to hold with the two names swapped, since either one may be in the link.
        EXPECT_EQ(IsEditContentOf("EDIT:" + c.Name, file), c.Same);
    }
    // A name not on disk yet is its own document, spelled either way.
    EXPECT_TRUE(IsEditContentOf("EDIT:" + top + "docs/Missing.html",
                                top + "docs/../docs/Missing.html"));
}

// Values that a raw join would split or cut, and text beyond ASCII.
const char* const kAwkwardValues[] = {
    "A&B", "x=y", "part#2", "1+1", "100%", "why?", "a&defbible=1", "Ἀγάπη — love", " padded ",
};

TEST_F(ContentBodiesTest, FileLinksKeepPathAndCaption) {
    for (const char* value : kAwkwardValues) {
        SCOPED_TRACE(value);
        // The path holds a question mark, which normally starts the parameters, and "%41", which
        // must come back as typed and not as "A".
        const std::string path = std::string("/home/u/") + value + "/a?b%41.png";
        // Sorting rewrites the query, so it must keep the escapes that the builder put in.
        const std::string link = SortURLParams(GetFileContentURL(path, value));
        TURLInfo info = ParseContentURL(link);
        ASSERT_EQ(info.Kind, ckFile);
        TFileContent content = ReadFileContentBody(info.Text);
        EXPECT_EQ(content.FileName, path);
        EXPECT_EQ(content.Params, TParamLines{std::string("caption=") + value});
    }
}

// Links without escapes stay readable: "%20" in this file name is not decoded, and plain spaces in
// values are kept. For a book only the text between the question mark and the hash counts, so sec
// is "3" and not "3#x"; a body without a question mark gives an empty list.
TEST_F(ContentBodiesTest, OldRawBodiesReadAsBefore) {
    TFileContent file = ReadFileContentBody("/home/u/a%20b.png?caption=Holy Land");
    EXPECT_EQ(file.FileName, "/home/u/a%20b.png");
    EXPECT_EQ(file.Params, TParamLines{"caption=Holy Land"});
    EXPECT_EQ(ReadBookContentBody("http://h/book.asp?pub=1&book=2&key=a b&sec=3#x"),
              (TParamLines{"pub=1", "book=2", "key=a b", "sec=3"}));
    EXPECT_EQ(ReadBookContentBody("no query"), TParamLines{});
}

// A library of one set of three Bible volumes, written with the book writer.
class LibraryLinksTest : public ContentBodiesTest {
  protected:
    test::TSetFixture Set;
};

TEST_F(LibraryLinksTest, ASetFrameWritesTheVolumesOwnSection) {
    std::shared_ptr<TSetReader> reader = Set.NewReader();
    // Volume 1 holds the set's positions 5 to 8.
    TParamLines params;
    TBookFrameLink frame;
    frame.BookID = {50, 2};
    frame.Section = 6;
    // The frame only borrows the reader, so the shared pointer above must outlive the call.
    frame.SetReader = reader.get();
    // Position 6 of the set is turned into the volume's own section: the volume starts at 5, so 6
    // - 5 gives sec=1. Without the reader the number would be taken as it is, as in the cases
    // without a set.
    const std::string link = GetBookFrameContentURL(params, frame);
    EXPECT_EQ(link, "BOOK:http://links.test/book.asp?pub=50&book=2&sec=1&toc=0");

    TJumpManager dispatcher(*Set.Manager);
    TLibraryBookPtr book;
    TParamLines resolved;
    // The dispatcher takes the body without its "BOOK:" prefix. The check is fatal because the
    // book is used right after it.
    ASSERT_TRUE(dispatcher.ResolveLink(ParseContentURL(link).Text, book, resolved));
    EXPECT_EQ(book, Set.VolumeBook(1));
    EXPECT_EQ(GetParamValue(resolved, "sec"), "1");
}

TEST_F(LibraryLinksTest, AwkwardValuesRoundTripThroughTheDispatcher) {
    TJumpManager dispatcher(*Set.Manager);
    for (const char* value : kAwkwardValues) {
        SCOPED_TRACE(value);
        TParamLines params{std::string("key=") + value, std::string("caption=") + value,
                           std::string("TocPath=") + value + "/x"};
        TBookFrameLink frame;
        frame.BookID = {50, 1};
        frame.Section = 3;
        const std::string saved = SortURLParams(GetBookFrameContentURL(params, frame));
        TURLInfo info = ParseContentURL(saved);
        ASSERT_EQ(info.Kind, ckBook);

        TLibraryBookPtr book;
        TParamLines resolved;
        ASSERT_TRUE(dispatcher.ResolveLink(info.Text, book, resolved));
        EXPECT_EQ(book->GetBookID(), (TBookID{50, 1}));
        EXPECT_EQ(GetParamValue(resolved, "key"), value);
        EXPECT_EQ(GetParamValue(resolved, "caption"), value);
        EXPECT_EQ(GetParamValue(resolved, "TocPath"), std::string(value) + "/x");
        EXPECT_EQ(GetParamValue(resolved, "sec"), "3");
        // For "a&defbible=1" a raw ampersand would start a parameter of its own, so the absence of
        // defbible proves that the value stayed whole.
        EXPECT_EQ(GetParamValue(resolved, "defbible"), "");
        // The plain reader and the dispatcher must give the same lines in the same order.
        EXPECT_EQ(ReadBookContentBody(info.Text), resolved);
    }
}

}  // namespace
}  // namespace orinthe
