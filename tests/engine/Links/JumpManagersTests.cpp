/*
 * Tests how book links, web addresses and file names are resolved to a target and then opened.
 * Resolve turns a link and the book it stands in into a kind, parameters and a book, numbers or
 * address; JumpTo acts on that through the handler, the browser opener or, for a file outside the
 * accepted folders, a question to the user. The fixture replaces these three with recorders, so
 * nothing is really opened and the tests compare what was recorded. Opener and prompter are
 * installed globally and must not outlast the fixture.
 */
#include "engine/Links/JumpManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/LibraryFixtures.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// Keeps every call as one line of text.
class TRecordingJumpHandler : public IJumpHandler {
  public:
    TBookID GetDefaultBible() override { return DefaultBible; }
    bool CanOpenSpecial() override { return Special; }
    void OpenBook(const TLibraryBookPtr& book, const TParamLines& params) override {
        Record("book " + Id(book->GetBookID()), params);
    }
    void OpenSpecial(int32_t bookNumber, const TParamLines& params) override {
        Record("special " + std::to_string(bookNumber), params);
    }
    void OpenFile(const std::string& fileName, TBookID context,
                  const TParamLines& params) override {
        Record("file " + fileName + " in " + Id(context), params);
    }
    void PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) override {
        Record("audio " + Id(book->GetBookID()), params);
    }
    void ReportMissingBook(int32_t pub, int32_t book) override {
        Record("missing " + Id(TBookID{pub, book}), {});
    }

    // Gives "pub,book" as in "5,12"; the expected call lines depend on this form.
    static std::string Id(TBookID id) {
        return std::to_string(id.Pub) + "," + std::to_string(id.Book);
    }

    TBookID DefaultBible{3, 5};
    bool Special = true;
    std::vector<std::string> Calls;

  private:
    // The call's name comes first, then a blank before each parameter, as in "book 5,12 pub=5
    // book=12 sec=3".
    void Record(std::string call, const TParamLines& params) {
        for (const std::string& p : params) call += " " + p;
        Calls.push_back(call);
    }
};

class TRecordingBrowser : public IURLOpener {
  public:
    bool OpenInBrowser(const std::string& url, std::string&) override {
        Opened.push_back(url);
        return true;
    }
    void ShowError(const std::string&) override {}
    std::vector<std::string> Opened;
};

class JumpManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Manager = std::make_unique<TLibraryManager>(
            std::make_shared<test::TFixedPathSupplier>(F.Folders()));
        // The handler's default Bible 3,5 must be in the library, or links sent to it would
        // resolve to a missing book.
        AddBook(3, 5, TBookType::btBible, F.Lib + "kjv/kjv.mbp");
        AddBook(5, 12, TBookType::btLiterature, F.Lib + "lit/lit.mbp");
        AddBook(7, 1, TBookType::btCrossReference, F.Lib + "tsk/tsk.mxp");
        // The page is really written, since relative links in book -1,4 are resolved against the
        // folder of this file.
        DocumentFile = F.AddDocument("notes/page.html");
        AddBook(-1, 4, TBookType::btUnstructured, DocumentFile);
        Jumps = std::make_unique<TJumpManager>(*Manager, &Handler);
        // The opener is a bare pointer to a member of the fixture; TearDown clears it before the
        // member is destroyed.
        SetURLOpener(&Browser);
    }
    void TearDown() override { SetURLOpener(nullptr); }

    void AddBook(int32_t pub, int32_t book, TBookType type, const std::string& fileName) {
        auto b = std::make_shared<TLibraryBook>();
        b->PubNum = pub;
        b->BookNum = book;
        b->BookType = type;
        b->FileName = fileName;
        Manager->Books().Add(b);
    }

    static std::string BookLink(const std::string& query) { return GetBookLinkBase() + query; }
    static std::string VerseLink(const std::string& query) { return GetVerseLinkBase() + query; }

    test::TLibraryFixture F;
    std::unique_ptr<TLibraryManager> Manager;
    TRecordingJumpHandler Handler;
    TRecordingBrowser Browser;
    TRecordingPrompter Prompter;
    // Declared after Prompter, which it refers to, so it is destroyed first.
    TScopedUserPrompter ScopedPrompter{Prompter};
    std::unique_ptr<TJumpManager> Jumps;
    std::string DocumentFile;
};

// One row of the table below; Context is the book that holds the link, and the null identifier
// means none.
struct TResolveCase {
    const char* Name;
    TBookID Context;
    std::string Link;
    TJumpKind Kind;
    TBookID Target;  // the book (kinds 0 and 4) or the numbers (kinds 1 and 5)
    TParamLines Params;
};

// Parameters are decoded and kept in order: ref=John+3%3a16 becomes ref=John 3:16. Some links go
// to the default Bible instead, marked by an added defbible=1: a link with a ref but no numbers,
// links inside a cross-reference book, and the targets 0,-101 and 0,0. Except for the first of
// these, sec is negated as well, and added when it is absent.
TEST_F(JumpManagerTest, BookAndVerseLinksResolveAsTabled) {
    const TBookID none{};
    const TBookID tsk{7, 1};
    // In the negating rows sec=40 becomes -40, and a missing or unreadable sec becomes -1.
    // Negating -2147483648 gives 2147483648, one above the largest int32_t, so the negation needs
    // a wider type.
    const std::vector<TResolveCase> cases = {
        {"installed book",
         none,
         BookLink("pub=5&book=12&sec=3"),
         TJumpKind::jkBook,
         {5, 12},
         {"pub=5", "book=12", "sec=3"}},
        {"missing book",
         none,
         BookLink("pub=5&book=13"),
         TJumpKind::jkMissingBook,
         {5, 13},
         {"pub=5", "book=13"}},
        {"names and path in any case",
         none,
         "http://x/BOOK.ASP?PUB=5&Book=12",
         TJumpKind::jkBook,
         {5, 12},
         {"PUB=5", "Book=12"}},
        {"ref only goes to the default Bible",
         none,
         VerseLink("ref=John+3%3a16"),
         TJumpKind::jkBook,
         {3, 5},
         {"ref=John 3:16", "defbible=1"}},
        {"inside a cross-reference book, sec negated",
         tsk,
         BookLink("pub=5&book=12&sec=40"),
         TJumpKind::jkBook,
         {3, 5},
         {"pub=5", "book=12", "sec=-40", "defbible=1"}},
        {"inside a cross-reference book, no sec",
         tsk,
         BookLink("pub=5&book=12"),
         TJumpKind::jkBook,
         {3, 5},
         {"pub=5", "book=12", "sec=-1", "defbible=1"}},
        {"sec that is no number counts as 1",
         tsk,
         BookLink("pub=5&book=12&sec=x"),
         TJumpKind::jkBook,
         {3, 5},
         {"pub=5", "book=12", "sec=-1", "defbible=1"}},
        {"the lowest sec negates without overflow",
         tsk,
         BookLink("sec=-2147483648&ref=Gen+1"),
         TJumpKind::jkBook,
         {3, 5},
         {"sec=2147483648", "ref=Gen 1", "defbible=1"}},
        {"target 0,-101",
         none,
         BookLink("pub=0&book=-101&sec=7"),
         TJumpKind::jkBook,
         {3, 5},
         {"pub=0", "book=-101", "sec=-7", "defbible=1"}},
        {"target 0,0",
         none,
         BookLink("pub=0&book=0"),
         TJumpKind::jkBook,
         {3, 5},
         {"pub=0", "book=0", "sec=-1", "defbible=1"}},
        {"special target",
         none,
         BookLink("pub=0&book=-102&ref=Gen+1"),
         TJumpKind::jkSpecial,
         {0, -102},
         {"pub=0", "book=-102", "ref=Gen 1"}},
        {"audio of an installed book",
         none,
         BookLink("pub=5&book=12&wave=a.mp3%2312"),
         TJumpKind::jkAudio,
         {5, 12},
         {"pub=5", "book=12", "wave=a.mp3#12"}},
        {"audio of a missing book",
         none,
         BookLink("pub=5&book=13&wave=a"),
         TJumpKind::jkMissingBook,
         {5, 13},
         {"pub=5", "book=13", "wave=a"}},
        {"a user document",
         none,
         BookLink("pub=-1&book=4"),
         TJumpKind::jkBook,
         {-1, 4},
         {"pub=-1", "book=4"}},
        {"numbers that are no numbers",
         none,
         BookLink("pub=5x&book=12"),
         TJumpKind::jkNothing,
         {-1, -1},
         {"pub=5x", "book=12"}},
        {"no query", none, GetLinkServerURL() + "/book.asp", TJumpKind::jkNothing, {-1, -1}, {}},
        {"only a fragment", none, BookLink("#top"), TJumpKind::jkNothing, {-1, -1}, {}},
    };
    for (const TResolveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TJumpTarget t = Jumps->Resolve(c.Context, c.Link);
        EXPECT_EQ(t.Kind, c.Kind);
        EXPECT_EQ(t.Params, c.Params);
        // A link of the program's own that leads nowhere is no refusal; the reason text is left
        // for links turned away, such as those with other schemes.
        EXPECT_TRUE(t.Refusal.empty());
        if (c.Kind == TJumpKind::jkBook || c.Kind == TJumpKind::jkAudio) {
            ASSERT_TRUE(t.Book);
            EXPECT_EQ(t.Book->GetBookID(), c.Target);
        } else if (c.Kind != TJumpKind::jkNothing) {
            // Rows of kind jkNothing carry -1,-1, but their numbers aren't compared.
            EXPECT_EQ((TBookID{t.Pub, t.BookNum}), c.Target);
        }
    }
}

TEST_F(JumpManagerTest, SpecialTargetNeedsTheHandlerUnlessTheLibraryHasTheBook) {
    const std::string link = BookLink("pub=0&book=-102");
    // With a handler that can't open special targets and no such book in the library, 0,-102 leads
    // nowhere and JumpTo returns false.
    Handler.Special = false;
    EXPECT_EQ(Jumps->Resolve({}, link).Kind, TJumpKind::jkNothing);
    EXPECT_FALSE(Jumps->JumpTo({}, link));

    AddBook(0, -102, TBookType::btCrossReference, F.Lib + "x/x.mxp");
    // Once the library has the book, it wins over the special target, whatever the handler can
    // open.
    for (bool special : {false, true}) {
        Handler.Special = special;
        TJumpTarget t = Jumps->Resolve({}, link);
        ASSERT_EQ(t.Kind, TJumpKind::jkBook);
        EXPECT_EQ(t.Book->GetBookID(), (TBookID{0, -102}));
    }
    EXPECT_TRUE(Handler.Calls.empty());
}

TEST_F(JumpManagerTest, JumpToCallsTheHandlerOfTheKind) {
    EXPECT_TRUE(Jumps->JumpTo({}, BookLink("pub=5&book=12&sec=3")));
    // 7,1 is a cross-reference book, so the link goes to the default Bible 3,5 and not to 5,12.
    EXPECT_TRUE(Jumps->JumpTo({7, 1}, BookLink("pub=5&book=12")));
    EXPECT_TRUE(Jumps->JumpTo({}, BookLink("pub=0&book=-102&ref=Gen+1")));
    EXPECT_TRUE(Jumps->JumpTo({}, BookLink("pub=5&book=12&wave=w")));
    // A missing book still counts as handled: the handler is told of it and JumpTo returns true.
    // An empty query or an empty link gives false and no call.
    EXPECT_TRUE(Jumps->JumpTo({}, BookLink("pub=9&book=1")));
    EXPECT_FALSE(Jumps->JumpTo({}, BookLink("")));
    EXPECT_FALSE(Jumps->JumpTo({}, ""));
    EXPECT_EQ(Handler.Calls, (std::vector<std::string>{
                                 "book 5,12 pub=5 book=12 sec=3",
                                 "book 3,5 pub=5 book=12 sec=-1 defbible=1",
                                 "special -102 pub=0 book=-102 ref=Gen 1",
                                 "audio 5,12 pub=5 book=12 wave=w",
                                 "missing 9,1",
                             }));
    EXPECT_TRUE(Browser.Opened.empty());
}

TEST_F(JumpManagerTest, WebAddressesOpenWholeInTheBrowser) {
    // Longer than any fixed buffer: the whole link must arrive.
    const std::string longLink = "https://www.example.com/search?q=" + std::string(600, 'a');
    // The capitals, the port and the fragment must come through unchanged, while the scheme is
    // recognised in upper case too.
    for (const std::string& link : {std::string("http://www.example.com/a?b=c#d"), longLink,
                                    std::string("HTTPS://Example.com:8443/x")}) {
        TJumpTarget t = Jumps->Resolve({}, link);
        EXPECT_EQ(t.Kind, TJumpKind::jkWeb) << link;
        EXPECT_EQ(t.Address, link);
        EXPECT_TRUE(Jumps->JumpTo({}, link));
    }
    // Three jumps and three addresses: Resolve, called before each jump, opens nothing itself.
    ASSERT_EQ(Browser.Opened.size(), 3u);
    EXPECT_EQ(Browser.Opened[1], longLink);
    EXPECT_TRUE(Handler.Calls.empty());
}

TEST_F(JumpManagerTest, LongBookLinkKeepsItsWholeParameters) {
    const std::string key(400, 'k');
    TJumpTarget t = Jumps->Resolve({}, BookLink("pub=5&book=12&key=" + key));
    ASSERT_EQ(t.Kind, TJumpKind::jkBook);
    // Compared in full, so a value cut at some shorter length would fail.
    EXPECT_EQ(GetParamValue(t.Params, "key"), key);
}

TEST_F(JumpManagerTest, OtherSchemesAreRefusedAndNothingIsOpened) {
    const std::string existing = F.Lib + "kjv/readme.html";
    // The file exists, so the two links built from it are turned away for their host or scheme and
    // not for want of a file.
    F.Dir.Write("lib/kjv/readme.html", "<p>x</p>");
    const std::vector<std::string> links = {
        "javascript:alert(1)",
        "vbscript:msgbox(1)",
        "mailto:someone@example.com",
        "ftp://ftp.example.com/file.zip",
        "smb://server/share/setup.exe",
        "data:text/html,<script>alert(1)</script>",
        "myapp://open?x=1",
        "http:/no-host",
        "https:",
        "file://server/share/setup.exe",
        "file://server" + existing,  // a file of another machine, though the path exists here
        "myapp:" + existing,         // an unknown scheme is no local file
    };
    for (const std::string& link : links) {
        TJumpTarget t = Jumps->Resolve({}, link);
        EXPECT_EQ(t.Kind, TJumpKind::jkNothing) << link;
        EXPECT_FALSE(t.Refusal.empty()) << link;
        EXPECT_FALSE(Jumps->JumpTo({}, link)) << link;
    }
    EXPECT_TRUE(Browser.Opened.empty());
    EXPECT_TRUE(Handler.Calls.empty());
    // Refusal comes before the question about files outside the accepted folders, so the user
    // isn't asked.
    EXPECT_TRUE(Prompter.Prompts.empty());
}

TEST_F(JumpManagerTest, RefusedLinkIsLogged) {
    InitAppLog();
    EXPECT_FALSE(Jumps->JumpTo({}, "javascript:alert(1)"));
    bool logged = false;
    // Searches the log for the link text itself; other lines and the wording around it don't
    // matter.
    for (const std::string& line : GetAppLog())
        logged = logged || line.find("javascript:alert(1)") != std::string::npos;
    EXPECT_TRUE(logged);
    FreeAppLog();
}

TEST_F(JumpManagerTest, LocalFilesResolveToExistingFilesOnly) {
    const std::string plain = F.Dir.Write("lib/kjv/intro.html", "<p>x</p>");
    const std::string blank = F.Dir.Write("docs/notes/a b.html", "<p>x</p>");
    const std::string sibling = F.Dir.Write("docs/notes/other.html", "<p>x</p>");
    struct TCase {
        TBookID Context;
        std::string Link;
        std::string File;  // empty: refused
        TParamLines Params;
    };
    // In the first row the query is split off and the fragment dropped, so ?sec=3#x leaves sec=3,
    // and %20 becomes a space before the file is looked up. A relative name needs a context:
    // other.html leads to the sibling from book -1,4 and is refused without a book.
    const std::vector<TCase> cases = {
        {{}, "file://" + plain + "?sec=3#x", plain, {"sec=3"}},
        {{}, "FILE://localhost" + plain, plain, {}},
        {{}, plain, plain, {}},
        {{}, "file://" + F.Docs + "notes/a%20b.html", blank, {}},
        // Relative names are relative to the page that holds the link.
        {{-1, 4}, "other.html?ref=x", sibling, {"ref=x"}},
        {{-1, 4}, "../notes/./other.html", sibling, {}},
        {{}, "other.html", "", {}},
        {{-1, 4}, "missing.html", "", {}},
        {{}, "file://" + F.Lib + "kjv/missing.html", "", {}},
        {{}, "file://" + F.Lib + "kjv", "", {}},  // a folder is no file
        // A name with a NUL or a control byte: the name checked would not be the name opened.
        {{}, "file://" + sibling + "%00.exe", "", {}},
        {{}, "file:///etc/passwd%00/../.." + sibling, "", {}},
        {{}, "file://" + F.Docs + "notes/other.html%0A", "", {}},
        {{}, "file://" + F.Docs + "notes/other%7F.html", "", {}},
        // Only web addresses are the program's own links.
        {{}, "file://" + F.Docs + "notes/book.asp?pub=1&book=1", "", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Link);
        TJumpTarget t = Jumps->Resolve(c.Context, c.Link);
        if (c.File.empty()) {
            EXPECT_EQ(t.Kind, TJumpKind::jkNothing);
            EXPECT_FALSE(t.Refusal.empty());
        } else {
            EXPECT_EQ(t.Kind, TJumpKind::jkFile);
            EXPECT_EQ(fs::path(t.Address), fs::path(c.File));
            EXPECT_EQ(t.Params, c.Params);
        }
    }
}

TEST_F(JumpManagerTest, FilesInTrustedFoldersOpenWithoutAsking) {
    // The library, documents and downloads folders and two of the program's data folders count.
    // The last two files are first written in the loop; the others are written twice with the same
    // content.
    const std::vector<std::string> files = {
        F.Dir.Write("lib/kjv/intro.html", "x"),   F.Dir.Write("docs/a/b.html", "x"),
        F.Dir.Write("downloads/page.html", "x"),  GetDataFolder(dfDesktops) + "Default/page.html",
        GetDataFolder(dfDownloads) + "page.html",
    };
    for (const std::string& file : files) {
        fs::create_directories(fs::path(file).parent_path());
        // fs::relative gives Dir.Write a name below the temporary folder; this relies on the data
        // folders lying there too.
        F.Dir.Write(fs::relative(file, F.Dir.Path()).string(), "x");
        EXPECT_TRUE(Jumps->IsTrustedFile(file)) << file;
        EXPECT_TRUE(Jumps->JumpTo({5, 12}, "file://" + file + "?sec=2"));
    }
    EXPECT_TRUE(Prompter.Prompts.empty());
    ASSERT_EQ(Handler.Calls.size(), files.size());
    // The context book and the query are passed on separately; the query isn't part of the file
    // name.
    EXPECT_EQ(Handler.Calls[0], "file " + files[0] + " in 5,12 sec=2");
}

TEST_F(JumpManagerTest, FileOutsideTheTrustedFoldersOpensOnlyWhenTheUserAgrees) {
    const std::string outside = F.Dir.Write("elsewhere/page.html", "x");
    // A look-alike folder name and a link out of the library are no way in.
    const std::string lookAlike = F.Dir.Write("lib-other/page.html", "x");
    // lib-other starts with the same letters as lib, and lib/linked lies below it by name alone,
    // as its target is the elsewhere folder. So the check must follow links and compare whole
    // folder names.
    fs::create_symlink(fs::path(outside).parent_path(), F.Lib + "linked");
    const std::string throughLink = F.Lib + "linked/page.html";
    for (const std::string& file : {outside, lookAlike, throughLink})
        EXPECT_FALSE(Jumps->IsTrustedFile(file)) << file;

    // Answers are used in order: No for the first jump, Yes for the second.
    Prompter.Answers = {TPromptAnswer::paNo, TPromptAnswer::paYes};
    // JumpTo returns true though the user said No: the link was understood and dealt with, only
    // not opened.
    EXPECT_TRUE(Jumps->JumpTo({}, outside));
    EXPECT_TRUE(Handler.Calls.empty());
    EXPECT_TRUE(Jumps->JumpTo({}, "file://" + throughLink));
    ASSERT_EQ(Prompter.Prompts.size(), 2u);
    EXPECT_TRUE(Prompter.Prompts[0].Question);
    EXPECT_EQ(Prompter.Prompts[0].Text, UntrustedFileQuestion(outside));
    // A link through the library is asked about, and opened, as the place it leads to.
    EXPECT_EQ(Prompter.Prompts[1].Text, UntrustedFileQuestion(outside));
    EXPECT_EQ(Prompter.Prompts[1].Text.find("linked"), std::string::npos);
    EXPECT_EQ(Handler.Calls, (std::vector<std::string>{"file " + outside + " in 0,0"}));

    // Closing the question, or a program without a prompter, opens nothing.
    Handler.Calls.clear();
    // Both answers are used up by now, so this question gets none and is taken as closed.
    EXPECT_TRUE(Jumps->JumpTo({}, outside));
    SetUserPrompter(nullptr);
    EXPECT_TRUE(Jumps->JumpTo({}, outside));
    EXPECT_TRUE(Handler.Calls.empty());
}

TEST_F(JumpManagerTest, ResolveLinkGivesTheBookOfBookLinksOnly) {
    TLibraryBookPtr book;
    TParamLines params;
    // In a book link the plain # stays part of the parameter: A%23B#C becomes A#B#C. In a file
    // link the fragment is cut off.
    EXPECT_TRUE(Jumps->ResolveLink(BookLink("pub=5&book=12&TocPath=A%23B#C"), book, params));
    ASSERT_TRUE(book);
    EXPECT_EQ(book->GetBookID(), (TBookID{5, 12}));
    EXPECT_EQ(params, (TParamLines{"pub=5", "book=12", "TocPath=A#B#C"}));

    EXPECT_FALSE(Jumps->ResolveLink(BookLink("pub=5&book=13"), book, params));
    // The book set by the call before must be cleared, or a caller could go on with the wrong one;
    // the parameters are filled in even so.
    EXPECT_FALSE(book);
    EXPECT_EQ(params, (TParamLines{"pub=5", "book=13"}));
    EXPECT_FALSE(Jumps->ResolveLink("http://www.example.com/", book, params));
    EXPECT_TRUE(Browser.Opened.empty());
    EXPECT_TRUE(Handler.Calls.empty());
}

TEST_F(JumpManagerTest, WithoutAHandlerNothingOpensButLinksStillResolve) {
    TJumpManager bare(*Manager);
    // True without a handler too: the link resolves, only nothing opens it.
    EXPECT_TRUE(bare.JumpTo({}, BookLink("pub=5&book=12")));
    // No desktop: the default Bible is the null identifier, which no library book has.
    TJumpTarget t = bare.Resolve({}, VerseLink("ref=Gen+1"));
    EXPECT_EQ(t.Kind, TJumpKind::jkMissingBook);
    EXPECT_EQ(bare.Resolve({}, BookLink("pub=0&book=-102")).Kind, TJumpKind::jkNothing);
    EXPECT_TRUE(Handler.Calls.empty());
}

TEST(JumpParamsTest, ValuesByNameWithoutRegardToCase) {
    TParamLines params = {"Pub=5", "book=", "ref=a=b", "pub=6"};
    // Pub=5 and pub=6 name the same parameter, and the first one counts. A name ends at the first
    // =, so ref=a=b gives a=b. An empty and an absent value both read as empty text.
    EXPECT_EQ(GetParamValue(params, "PUB"), "5");
    EXPECT_EQ(GetParamValue(params, "book"), "");
    EXPECT_EQ(GetParamValue(params, "ref"), "a=b");
    EXPECT_EQ(GetParamValue(params, "sec"), "");
    SetParamValue(params, "pub", "7");
    SetParamValue(params, "defbible", "1");
    // Setting replaces the first match whole, name included (Pub=5 becomes pub=7), and leaves the
    // later pub=6; a new name goes to the end.
    EXPECT_EQ(params, (TParamLines{"pub=7", "book=", "ref=a=b", "pub=6", "defbible=1"}));
}

}  // namespace
}  // namespace orinthe
