/*
 * Follows a document link from its text to a file in the reader's library. ParseDocumentLink
 * splits the link, DownloadTargetName turns its name into one that can be saved, and the download
 * then runs in steps: prepare a plan, settle a name clash, transfer, finish. The fixture chains
 * these steps with scripted answers and recording fakes, so a test can see which steps ran and in
 * what order. The last two tests replace the fake library with the program's own, and the very
 * last also uses the real meta tag writer.
 */
#include "community/Library/Core/DocDownloaders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "community/Library/Core/CLCategories.h"
#include "communitycore/CommunityFakes.h"
#include "engine/Library/FileNotifiers.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/PathSuppliers.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Downloads/Core/DownloadCategoryPaths.h"
#include "maintenance/Library/Core/DownloadScanners.h"
#include "maintenancecore/Downloads/OnlineFixture.h"
#include "reading/Pages/Core/MetaTags.h"
#include "support/CancelCases.h"

namespace orinthe {
namespace {

using namespace std::chrono;
using test::TReply;

// A fixed "now", because date parts that a link leaves out are filled from it.
const platform::TFileTime kNow = sys_days(2026y / 12 / 15) + hours(19) + minutes(30) + seconds(5);

platform::TFileTime At(int y, unsigned m, unsigned d, int h, int mi, int s) {
    return sys_days(year(y) / month(m) / day(d)) + hours(h) + minutes(mi) + seconds(s);
}

TEST(DocumentLinks, SplitsTheProgramsOwnLinks) {
    struct Case {
        const char* URL;
        bool Cancel;
        const char* ServerPath;  // nullptr: no file named
        const char* FileName;
        platform::TFileTime Date;
    };
    // A missing date part comes from kNow: "fdy=2001" alone gives 2001-12-15 19:30:05. A part that
    // is no number, or a date that doesn't exist, such as month 13 or 30 February, discards the
    // whole date in favour of kNow.
    const Case cases[] = {
        {"or3://docs/x/report.old.final.html?fname=report.old.final.html&fdy=2008&fdm=3&fdd=9"
         "&fth=13&ftm=4&fts=59&fsize=99&category=4",
         true, "docs/x/report.old.final.html", "report.old.final.html", At(2008, 3, 9, 13, 4, 59)},
        {"or3://docs/a.html?fname=my+doc%26.html?fdy=2001", true, "docs/a.html", "my doc&.html",
         At(2001, 12, 15, 19, 30, 5)},  // "?" separates too
        {"OR3X://docs/a.html?fname=a.html&fdm=13", true, "docs/a.html", "a.html",
         kNow},  // bad month
        {"or3://docs/a.html?fname=a.html&fdm=2&fdd=30", true, "docs/a.html", "a.html", kNow},
        {"or3://docs/a.html?fdy=x&fname=", true, "docs/a.html", "", kNow},
        {"or3://docs/a.html?", true, "docs/a.html", "", kNow},
        {"or3://user@docs/a.html#top", true, "docs/a.html", "", kNow},
        {"or3://docs", true, nullptr, "", kNow},  // no path
        {"or3:docs/a.html", true, nullptr, "", kNow},
        {"http://example.com/or3/a.html?fname=a.html", false, nullptr, "", kNow},
        {"or:x", false, nullptr, "", kNow},
        {"about:blank", false, nullptr, "", kNow},
    };
    for (const Case& c : cases) {
        TNavigationDecision d = ParseDocumentLink(c.URL, kNow);
        // Cancel and Link are separate answers: a link with the program's own scheme stops the
        // navigation even when it names no file, while other addresses go on to the browser.
        EXPECT_EQ(d.Cancel, c.Cancel) << c.URL;
        ASSERT_EQ(d.Link.has_value(), c.ServerPath != nullptr) << c.URL;
        if (!d.Link) continue;
        EXPECT_EQ(d.Link->ServerPath, c.ServerPath) << c.URL;
        EXPECT_EQ(d.Link->FileName, c.FileName) << c.URL;
        EXPECT_EQ(d.Link->FileDate, c.Date) << c.URL;
    }
    EXPECT_EQ(ParseDocumentLink(cases[0].URL, kNow).Link->Category, 4);
    EXPECT_EQ(ParseDocumentLink(cases[0].URL, kNow).Link->FileSize, 99);
}

TEST(DocumentLinks, TargetNames) {
    // The name is decoded, cut to what follows the last slash, backslash or colon, and the dots
    // before the extension become underscores: "..\..\win\a.b.htm" gives "a_b.htm". Decoding comes
    // before cutting, so that an encoded slash can't survive as part of the name. Names with
    // control characters are refused, as are those with nothing left but dots.
    const struct {
        const char* LinkName;
        const char* Saved;  // "" refused
    } cases[] = {
        {"report.old.final.html", "report_old_final.html"},
        {"folder/sub/a.html", "a.html"},
        {"..\\..\\win\\a.b.htm", "a_b.htm"},
        {"C:evil.html", "evil.html"},
        {"%2E%2E%2Fescape.html", "escape.html"},  // decoded once more, then cut
        {"50%25+off.html", "50% off.html"},
        {"noext", "noext"},
        {"", ""},
        {".", ""},
        {"a/..", ""},
        {"x/", ""},
        {"bad%0Aname.html", ""},
        {"tab%09.html", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadTargetName(c.LinkName), c.Saved) << c.LinkName;
}

TEST(DocumentLinks, PagesAndCaptions) {
    // Category -1 stands for all categories, and the name passed with it is ignored.
    EXPECT_EQ(CommunityLibraryCaptionText(-1, "Sermons"), "Category: All Categories");
    EXPECT_EQ(CommunityLibraryFrameCaption(CommunityLibraryCaptionText(5, "Sermons")),
              "Community Library - Category: Sermons");
    EXPECT_NE(CommunityLibraryPageURL(12).find("/or3/clibsrch3.asp?searchtype=c&category=12"),
              std::string::npos);
}

// The clash and transfer dialogs' answers.
class FakeDownloadHost {
  public:
    TClashChoice AskClash(const std::string& fileName) {
        Clashes.push_back(fileName);
        return Choice;
    }
    void Progress(int64_t, int64_t current) { Received = current; }
    // Turns true once the bytes reported through Progress reach CancelAt, so a test cancels at a
    // byte position instead of at a time. The default limit is out of reach.
    bool CancelRequested() const { return Received >= CancelAt; }

    TClashChoice Choice = TClashChoice::Keep;
    std::vector<std::string> Clashes;
    // -1 means that no progress was reported, which differs from a report of 0 bytes.
    int64_t Received = -1;
    int64_t CancelAt = INT64_MAX;
};

// Records the calls in one list, so the order between stripping and writing the category can be
// checked too.
class FakeInfoFiles : public IDocumentInfoFiles {
  public:
    void StripBOMFromWindows1252File(const std::string& fileName) override {
        Calls.push_back("strip " + fileName);
    }
    void UpdateDocumentCategory(const std::string& fileName, int32_t setID,
                                int32_t categoryID) override {
        Calls.push_back("meta " + fileName + " " + std::to_string(setID) + "/" +
                        std::to_string(categoryID));
    }
    std::vector<std::string> Calls;
};

// Lists the files the folder held at the last sync.
class FakeLibrary : public IDownloadLibrary {
  public:
    void SyncDownloads(const std::string& folder) override {
        Synced = folder;
        // The list is rebuilt on each sync. A file saved after the last sync isn't found, so the
        // code under test has to sync before it looks up the document.
        Files.clear();
        for (const auto& e : std::filesystem::directory_iterator(folder))
            Files.push_back(e.path().string());
    }
    std::optional<TBookID> FindByFileName(const std::string& fileName) override {
        // Compares whole path strings. They match because the folder is passed with its trailing
        // slash, which directory_iterator keeps when it appends the file name.
        for (size_t i = 0; i < Files.size(); ++i)
            if (Files[i] == fileName && Lists) return TBookID{-1, int32_t(i) + 1};
        return std::nullopt;
    }
    bool IndexDocument(const std::string& fileName, TBookID) override {
        Indexed.push_back(fileName);
        return Indexes;
    }
    std::string Synced;
    std::vector<std::string> Files, Indexed;
    bool Lists = true, Indexes = true;
};

class DocumentDownload : public test::OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The registry file lies in the test's own folder and is named before the paths are reset
        // and set.
        Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
        ResetMorvaPaths();
        SetMorvaPath(cpMyDownloads, Downloads());
        // Gives set 7, category 3 the path Sermons\Advent, which the closing message is expected
        // to show.
        Dir.Write("Data/clcache.dat",
                  "[Brands]\r\n100=7\r\n[Sets]\r\n7=Fennick\r\n[SetContents]\r\n7=3\r\n"
                  "[Categories]\r\n3=Sermons\\Advent\r\n");
        Server.Serve("/docs/x/report.html", TReply::Text(kDocument));
    }
    void TearDown() override {
        // Clears the download path, which points into this test's folder, so that the next test
        // doesn't start with it.
        ResetMorvaPaths();
        OnlineFixture::TearDown();
    }
    // Ends in a slash because file names are appended to it directly.
    std::string Downloads() const { return Dir.Folder() + "My Downloads/"; }
    // The name goes into the link as it stands, so it is decoded once here and again when the
    // target name is made. The path must yield a link, since the result is dereferenced unchecked.
    TDocumentLink Link(const std::string& path, const std::string& name) {
        return *ParseDocumentLink("or3://" + path + "?fname=" + name +
                                      "&fdy=2008&fdm=3&fdd=9&fth=13&ftm=4&fts=58",
                                  kNow)
                    .Link;
    }
    TDocDownloadOutcome Download(const std::string& path, const std::string& name) {
        return DownloadDocument(Link(path, name), Context);
    }
    // The steps as the frame runs them, the dialogs answered by the host.
    TDocDownloadOutcome DownloadDocument(const TDocumentLink& link,
                                         const TDocDownloadContext& context) {
        TDocDownloadPlan plan = PrepareDocumentDownload(link);
        // Done from the preparation means "go on"; any other outcome is final, and nothing is
        // transferred.
        if (plan.Outcome != TDocDownloadOutcome::Done) return plan.Outcome;
        // The host is asked only when the target exists. When the clash isn't resolved, the plan
        // carries the outcome to return.
        if (plan.Clash && !ResolveDownloadClash(plan, Host.AskClash(plan.FileName)))
            return plan.Outcome;
        const TDocTransfer transfer = TransferDocument(
            plan, [this](int64_t total, int64_t current) { Host.Progress(total, current); },
            [this] { return Host.CancelRequested(); });
        return FinishDocumentDownload(plan, transfer, context);
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& p : Prompter.Prompts) texts.push_back(p.Text);
        return texts;
    }
    std::vector<std::string> DownloadFiles() const {
        std::vector<std::string> names;
        // The folder may not exist, for example when every download was refused, and
        // directory_iterator would throw then.
        if (std::filesystem::exists(Downloads()))
            for (const auto& e : std::filesystem::directory_iterator(Downloads()))
                names.push_back(e.path().filename().string());
        // Directory order is unspecified, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    static constexpr const char* kDocument = "<html><body>Advent sermon</body></html>";
    FakeDownloadHost Host;
    FakeInfoFiles Info;
    FakeLibrary Library;
    TCommunityLibrarySources Sources{{100}, {}};
    // Set 7 and category 3, as the "7/3" in the recorded calls shows. Declared after Info, Library
    // and Sources because it is built from them.
    TDocDownloadContext Context{7, 3, Info, Library, &Sources};
    TRecordingPrompter Prompter;
    // Declared after Prompter, so it is destroyed first and the prompter outlives its scope.
    TScopedUserPrompter Scope{Prompter};
};

TEST_F(DocumentDownload, EndToEndIntoTheLibrary) {
    EXPECT_EQ(Download("docs/x/report.html", "report.html"), TDocDownloadOutcome::Done);
    std::string target = Downloads() + "report.html";
    EXPECT_EQ(Dir.Read("My Downloads/report.html"), kDocument);
    // The file gets the date from the link, not the time of the download.
    EXPECT_EQ(platform::FileDate(target), At(2008, 3, 9, 13, 4, 58));
    // The byte order mark is stripped before the category is written, both on the file under its
    // final name.
    EXPECT_EQ(Info.Calls, (std::vector<std::string>{"strip " + target, "meta " + target + " 7/3"}));
    EXPECT_EQ(Library.Synced, Downloads());
    EXPECT_EQ(Library.Indexed, std::vector<std::string>{target});
    EXPECT_EQ(Messages(), std::vector<std::string>{
                              "The document has been downloaded, and will appear in your library "
                              "under My Downloads, in the Sermons\\Advent category."});
    EXPECT_EQ(Server.RequestsTo("/docs/x/report.html").size(), 1u);
    // The last progress report must equal the full length of the document.
    EXPECT_EQ(Host.Received, static_cast<int64_t>(std::string(kDocument).size()));
}

TEST_F(DocumentDownload, ClashesKeepReplaceOrCancel) {
    Dir.Write("My Downloads/a.html", "old");
    Server.Serve("/docs/a.html", TReply::Text("new"));
    // Keep saves under the next free number: with a.html present the first download becomes
    // a1.html, the second a2.html.
    EXPECT_EQ(Download("docs/a.html", "a.html"), TDocDownloadOutcome::Done);
    EXPECT_EQ(Download("docs/a.html", "a.html"), TDocDownloadOutcome::Done);
    EXPECT_EQ(DownloadFiles(), (std::vector<std::string>{"a.html", "a1.html", "a2.html"}));
    EXPECT_EQ(Dir.Read("My Downloads/a.html"), "old");
    Host.Choice = TClashChoice::Cancel;
    EXPECT_EQ(Download("docs/a.html", "a.html"), TDocDownloadOutcome::Cancelled);
    Host.Choice = TClashChoice::Replace;
    EXPECT_EQ(Download("docs/a.html", "a.html"), TDocDownloadOutcome::Done);
    EXPECT_EQ(Dir.Read("My Downloads/a.html"), "new");
    // Replace adds no file, so the count stays at three. All four downloads met the existing
    // a.html and asked about it.
    EXPECT_EQ(DownloadFiles().size(), 3u);
    EXPECT_EQ(Host.Clashes.size(), 4u);
}

TEST_F(DocumentDownload, ReplaceWithAFailingTransferKeepsTheOldFile) {
    // The length is given because the text holds a zero byte, at which a plain C string would end:
    // 3 + 1 + 5 + 2 = 11 bytes.
    const std::string old = std::string("old\0bytes\r\n", 11);
    Dir.Write("My Downloads/a.html", old);
    Host.Choice = TClashChoice::Replace;
    TReply cut = TReply::Text(std::string(100000, 'n'));
    cut.CutAfter = 5000;
    // Eight blocks of 8192 bytes with a pause between them. The cancel at 8192 thus falls after
    // the first block, while most of the reply is still to come.
    TReply slow = TReply::Text(std::string(64 * 1024, 's'));
    slow.BlockSize = 8192;
    slow.BlockDelay = milliseconds(20);
    const struct {
        const char* Name;
        TReply Reply;
        int64_t CancelAt;
        TDocDownloadOutcome Outcome;
    } cases[] = {
        {"404", TReply::Text("no", 404), INT64_MAX, TDocDownloadOutcome::Failed},
        {"500", TReply::Text("boom", 500), INT64_MAX, TDocDownloadOutcome::Failed},
        {"cut short", cut, INT64_MAX, TDocDownloadOutcome::Failed},
        {"cancelled", slow, 8192, TDocDownloadOutcome::Cancelled},
    };
    for (const auto& c : cases) {
        Server.Serve("/docs/a.html", c.Reply);
        Host.CancelAt = c.CancelAt;
        // Reset for each case, or a count left by the one before could already satisfy the new
        // CancelAt.
        Host.Received = -1;
        EXPECT_EQ(Download("docs/a.html", "a.html"), c.Outcome) << c.Name;
        EXPECT_EQ(Dir.Read("My Downloads/a.html"), old) << c.Name;
        // A single name also proves that no partial or temporary file stays behind in the folder.
        EXPECT_EQ(DownloadFiles(), std::vector<std::string>{"a.html"}) << c.Name;
    }
    // A transfer that didn't complete must reach neither the meta writer nor the library.
    EXPECT_TRUE(Info.Calls.empty());
    EXPECT_TRUE(Library.Synced.empty());
    ASSERT_EQ(Prompter.Prompts.size(), 3u);  // the cancel is the user's own
    EXPECT_EQ(Messages()[0],
              "Orinthe was unable to obtain the requested document. (404 Not Found)");
}

TEST_F(DocumentDownload, CancelAtAnyMomentKeepsTheUsersEditAndFilesNothing) {
    const std::string edited = "<html><body>grace, edited by its reader</body></html>";
    const std::string served(8 * test::kDripBlock, 's');
    for (const auto& c : test::kCancelCases) {
        // Written anew for each case, because the case without a cancel replaces it.
        Dir.Write("My Downloads/grace.html", edited);
        Server.Serve("/docs/grace.html", test::CancelCaseReply(c.At, served));
        TDocDownloadPlan plan = PrepareDocumentDownload(Link("docs/grace.html", "grace.html"));
        ASSERT_TRUE(plan.Clash) << c.Name;
        ASSERT_TRUE(ResolveDownloadClash(plan, TClashChoice::Replace));
        test::TCancelTrigger trigger(c.At);
        // The transfer reports total before current, while the trigger takes current first, so the
        // two are swapped here.
        const TDocTransfer transfer = TransferDocument(
            plan, [&](int64_t total, int64_t current) { trigger.Progress(current, total); },
            [&] { return trigger.Cancelled(); });
        // Taken before finishing, since the case without a cancel adds calls of its own; a
        // cancelled case must leave the number as it was.
        const size_t infoCalls = Info.Calls.size();
        const TDocDownloadOutcome outcome = FinishDocumentDownload(plan, transfer, Context);
        EXPECT_EQ(DownloadFiles(), std::vector<std::string>{"grace.html"}) << c.Name;
        if (c.At == test::TCancelAt::None) {
            EXPECT_EQ(outcome, TDocDownloadOutcome::Done);
            EXPECT_EQ(Dir.Read("My Downloads/grace.html"), served);
            EXPECT_GE(trigger.MovedBetweenBlocks.load(), 3) << "the bar follows the bytes";
            continue;
        }
        EXPECT_EQ(outcome, TDocDownloadOutcome::Cancelled) << c.Name;
        // The cancel must take effect promptly, not only when the slow reply has run out.
        EXPECT_LT(trigger.SinceSet(), milliseconds(1500)) << c.Name;
        EXPECT_EQ(Dir.Read("My Downloads/grace.html"), edited) << c.Name;
        EXPECT_EQ(Info.Calls.size(), infoCalls) << c.Name;
    }
}

TEST_F(DocumentDownload, HostileLinksStayInsideMyDownloads) {
    Server.Serve("/docs/a%20b%3F.html", TReply::Text("odd"));
    // The link decodes each name once and the target name a second time: "%252E%252E" becomes
    // "%2E%2E" and then "..", which is refused. "x%2F" ends in a slash and leaves no name.
    for (const char* name : {"", ".", "..", "x%2F", "a%0D.html", "%252E%252E"})
        EXPECT_EQ(Download("docs/x/report.html", name), TDocDownloadOutcome::Refused) << name;
    EXPECT_TRUE(DownloadFiles().empty());
    // Refusal comes before the transfer: the server never sees a request for the document.
    EXPECT_TRUE(Server.RequestsTo("/docs/x/report.html").empty());
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[2],
              "Orinthe was unable to obtain the requested document. (the link names no file "
              "that can be saved: \"..\")");
    // rfind with position 0 can match only at the start, so this checks that each message begins
    // with the common text.
    for (const auto& text : messages)
        EXPECT_EQ(text.rfind(DocumentNotObtainedText, 0), 0u) << text;
    // A file where the folder should be.
    SetMorvaPath(cpMyDownloads, Dir.Write("blocked", "x") + "/sub");
    EXPECT_EQ(Download("docs/x/report.html", "report.html"), TDocDownloadOutcome::Failed);
    EXPECT_EQ(Dir.Read("blocked"), "x");
    SetMorvaPath(cpMyDownloads, Downloads());
    // The server path is encoded, so the request reaches the web server with its odd characters.
    TDocumentLink link = Link("docs/a b%3F.html", "..%252F..%252Fa.html");
    EXPECT_EQ(DownloadDocument(link, Context), TDocDownloadOutcome::Done);
    EXPECT_EQ(DownloadFiles(), std::vector<std::string>{"a.html"});
    EXPECT_EQ(Dir.Read("My Downloads/a.html"), "odd");
    // The whole text is treated as a path on the server, even where it looks like another host;
    // only the space is encoded.
    EXPECT_EQ(DocumentURL("evil.com@x/../y z"), ServerURL("evil.com@x/../y%20z"));
}

TEST_F(DocumentDownload, LibraryFailuresAreTold) {
    Library.Lists = false;
    EXPECT_EQ(Download("docs/x/report.html", "report.html"), TDocDownloadOutcome::NotInLibrary);
    EXPECT_EQ(Messages().back(), DocumentNotInLibraryText);
    // The file of the first download stays on disk although the library didn't list it. The next
    // download therefore clashes, is kept beside it and is named report1.html in the message
    // below.
    Library.Lists = true;
    Library.Indexes = false;
    EXPECT_EQ(Download("docs/x/report.html", "report.html"), TDocDownloadOutcome::NotIndexed);
    ASSERT_FALSE(UI.Calls.empty());
    // Comparing the position with 0 checks the start of the message only; more text may follow.
    EXPECT_EQ(UI.Calls.back().find("error: Orinthe was unable to hyperlink scripture references or "
                                   "create a searchable index for this file (report1.html)"),
              0u);
}

TEST_F(DocumentDownload, IntoTheProgramsLibrary) {
    CreateFileNotifier();
    TLibraryManager& manager = CreateLibraryManager(CreatePathSupplier());
    // Set before the download, because the manager reads downloaded documents through this
    // callback. It captures the fixture, so the manager is freed before the test ends.
    manager.OnReadDownloadBook = [this](const std::string& file) {
        return CreateDocumentBook(file, 0, TBookOrigin::boDownload, Downloads());
    };
    std::filesystem::create_directories(Downloads());
    TProgramDownloadLibrary library;
    TDocDownloadContext context{7, 3, Info, library, &Sources};
    EXPECT_EQ(DownloadDocument(Link("docs/x/report.html", "report.html"), context),
              TDocDownloadOutcome::Done);
    TLibraryBookPtr book = manager.Books().FindByFileName(Downloads() + "report.html");
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Origin, TBookOrigin::boDownload);
    // The index file next to the document shows that the real indexing ran.
    EXPECT_TRUE(std::filesystem::exists(Downloads() + "report.html.idx"));
    EXPECT_EQ(Messages().back().find("The document has been downloaded"), 0u);
    FreeLibraryManager();
    FreeFileNotifier();
}

TEST_F(DocumentDownload, TheProgramsMetaWriterAndScannerFileTheDocument) {
    // The page already carries a title, an author and a set of 1, but no category. The writer must
    // change the set to 7, add category 3 and leave the rest as it is.
    const std::string page =
        "<HTML><Head><meta name=\"Title\" content=\"Advent &amp; Hope\">"
        "<meta name=\"author\" content=\"Fennick, Ann\"><meta name=\"set\" content=\"1\">"
        "</head><body>Advent sermon</body></html>";
    Server.Serve("/docs/x/titled.html", TReply::Text(page));
    // The cached tree with this test's brands (the program's come from its brand list).
    test::TTreePathsSource source(Sources);
    CreateFileNotifier();
    TLibraryManager& manager = CreateLibraryManager(CreatePathSupplier());
    manager.OnReadDownloadBook = [&source](const std::string& fileName) {
        return ReadDownloadedDocument(fileName, &source);
    };
    std::filesystem::create_directories(Downloads());
    TMetaTagsInfoFiles info;
    TProgramDownloadLibrary library;
    TDocDownloadContext context{7, 3, info, library, &Sources};
    EXPECT_EQ(DownloadDocument(Link("docs/x/titled.html", "titled.html"), context),
              TDocDownloadOutcome::Done);
    const std::string file = Downloads() + "titled.html";
    // Only the set and category were written.
    const TDocumentInfo written = ReadDocumentInfoFile(file);
    // The category comes before the set in this structure: 3, then 7. The entity in the title is
    // read back as a plain ampersand.
    EXPECT_EQ(written, (TDocumentInfo{"Advent & Hope", 3, 7, "Fennick, Ann"}));
    TLibraryBookPtr book = manager.Books().FindByFileName(file);
    ASSERT_TRUE(book);
    EXPECT_EQ(book->Title, "Advent & Hope");
    // The number 3 written into the file turns into this path through the cached tree, so writer,
    // scanner and cache must agree on set and category.
    EXPECT_EQ(book->Category, "Sermons\\Advent");
    EXPECT_EQ(book->Authors, (std::vector<TAuthor>{{"Fennick", "Ann"}}));
    EXPECT_EQ(Messages().back().find("The document has been downloaded"), 0u);
    // Freed in the reverse order of creation, the manager before the notifier.
    FreeLibraryManager();
    FreeFileNotifier();
}

}  // namespace
}  // namespace orinthe
