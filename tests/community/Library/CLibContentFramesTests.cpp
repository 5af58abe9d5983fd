#include "community/Library/CLibContentFrames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "community/CommunityWindowFixture.h"
#include "community/Library/CLOverwriteDlgs.h"
#include "community/Library/DocDownloaders.h"
#include "foundation/Settings/MorvaPaths.h"

namespace orinthe {
namespace {

using test::TReply;

// Searches the application's top-level widgets, because the frame opens its dialogs itself and the
// tests get no pointer to them. A closed dialog still waiting for deletion is hidden and does not
// count; null means none is showing.
template <class T>
T* Visible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    return nullptr;
}

class NoInfo : public IDocumentInfoFiles {
  public:
    void StripBOMFromWindows1252File(const std::string&) override {}
    void UpdateDocumentCategory(const std::string& fileName, int32_t setID,
                                int32_t categoryID) override {
        // Drops the folder, which differs with the test directory: a1.html in set 7, category 4 is
        // recorded as "a1.html 7/4".
        Written.push_back(std::filesystem::path(fileName).filename().string() + " " +
                          std::to_string(setID) + "/" + std::to_string(categoryID));
    }
    std::vector<std::string> Written;
};

// Every file of the folder is a book; indexing records the file.
class FolderLibrary : public IDownloadLibrary {
  public:
    void SyncDownloads(const std::string&) override {}
    std::optional<TBookID> FindByFileName(const std::string& fileName) override {
        if (!std::filesystem::exists(fileName)) return std::nullopt;
        // One id serves for every file, so only found or not found has a meaning here.
        return TBookID{-1, 1};
    }
    bool IndexDocument(const std::string& fileName, TBookID) override {
        Indexed.push_back(std::filesystem::path(fileName).filename().string());
        return true;
    }
    std::vector<std::string> Indexed;
};

class CLibContentFrameTest : public test::CommunityWindowFixture {
  protected:
    void SetUp() override {
        CommunityWindowFixture::SetUp();
        Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
        // The reset comes before the download folder is set, so the folder given here is the one
        // in force during the test.
        ResetMorvaPaths();
        SetMorvaPath(cpMyDownloads, Dir.Folder() + "My Downloads/");
        // Brand 100 belongs to set 7, which holds category 4. Frame() uses the same three numbers,
        // so they must change together.
        Dir.Write("Data/clcache.dat",
                  "[Brands]\r\n100=7\r\n[Sets]\r\n7=Fennick\r\n[SetContents]\r\n7=4\r\n"
                  "[Categories]\r\n4=Studies\r\n");
        Server.Serve("/or3/clibsrch3.asp", TReply::Text("<html><body>Studies</body></html>"));
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave a dialog open. Deletion is deferred, so
        // the list is not changed while it is walked, and the wait carries it out before the base
        // fixture goes.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) w->deleteLater();
        QTest::qWait(0);
        ResetMorvaPaths();
        CommunityWindowFixture::TearDown();
    }
    // Category -1 asks for all categories. The frame shares Info and Library with the fixture, so
    // a test can read what was recorded.
    std::unique_ptr<TCLibContentFrame> Frame(int32_t category = 4) {
        auto frame = std::make_unique<TCLibContentFrame>(7, category, "Studies");
        frame->SetDownloadServices(Info, Library,
                                   std::make_shared<TCommunityLibrarySources>(
                                       TCommunityLibrarySources{{100}, {}}));
        frame->resize(600, 400);
        frame->show();
        return frame;
    }
    // Dereferences the parsed link unchecked, so the name must parse. ".." does, and is refused
    // only by StartDownload.
    static TDocumentLink Link(const std::string& name) {
        return *ParseDocumentLink("or3://docs/" + name + "?fname=" + name, {}).Link;
    }
    std::shared_ptr<NoInfo> Info = std::make_shared<NoInfo>();
    std::shared_ptr<FolderLibrary> Library = std::make_shared<FolderLibrary>();
};

TEST_F(CLibContentFrameTest, TheCaptionNamesTheCategoryAndThePageIsTheServers) {
    // The frame is given the name "Studies" here too, yet -1 decides the caption.
    EXPECT_EQ(Frame(-1)->GetCaption(), "Community Library - Category: All Categories");
    auto frame = Frame(4);
    EXPECT_EQ(frame->GetCaption(), "Community Library - Category: Studies");
    EXPECT_TRUE(WaitFor([&] { return !Server.RequestsTo("/or3/clibsrch3.asp").empty(); }));
    EXPECT_EQ(Server.RequestsTo("/or3/clibsrch3.asp").back().Query, "searchtype=c&category=4");
}

TEST_F(CLibContentFrameTest, ALinkGoesThroughTheClashAndTheDownloadDialogs) {
    Server.Serve("/docs/a.html", TReply::Text("<html><body>new</body></html>"));
    Dir.Write("My Downloads/a.html", "old");
    auto frame = Frame();
    TLinkRequest click;
    click.Url = "or3://docs/a.html?fname=a.html";
    EXPECT_EQ(frame->PageLink(click), TLinkAction::laHandled);
    ASSERT_TRUE(WaitFor([] { return Visible<TCLOverwriteDlg>() != nullptr; }));
    TCLOverwriteDlg* question = Visible<TCLOverwriteDlg>();
    EXPECT_EQ(question->windowTitle(), "File already exists");
    EXPECT_TRUE(question->KeepButton()->isDefault());
    question->KeepButton()->click();
    // Looked up without waiting: the transfer's dialog must be up as soon as the question is
    // answered.
    TDocDownloader* downloader = Visible<TDocDownloader>();
    ASSERT_NE(downloader, nullptr) << "the transfer runs under its dialog";
    EXPECT_EQ(downloader->windowTitle(), "Downloading Document");
    ASSERT_TRUE(WaitFor([&] { return !Library->Indexed.empty(); }));
    // Keeping both files gives the new one a number: a.html is taken, so the download becomes
    // a1.html, and that name must reach the index and the category entry.
    EXPECT_EQ(Library->Indexed, std::vector<std::string>{"a1.html"});
    EXPECT_EQ(Info->Written, std::vector<std::string>{"a1.html 7/4"});
    EXPECT_EQ(Dir.Read("My Downloads/a.html"), "old");
    EXPECT_EQ(Dir.Read("My Downloads/a1.html"), "<html><body>new</body></html>");
    ASSERT_FALSE(Prompter.Prompts.empty());
    EXPECT_EQ(Prompter.Prompts.back().Text,
              "The document has been downloaded, and will appear in your library under My "
              "Downloads, in the Studies category.");
    EXPECT_EQ(Visible<TDocDownloader>(), nullptr);

    // Cancel at the question writes nothing; Cancel during the transfer keeps the old file.
    frame->StartDownload(Link("a.html"));
    // StartDownload asks before it returns, so no wait is needed here, unlike after PageLink.
    ASSERT_NE(Visible<TCLOverwriteDlg>(), nullptr);
    Visible<TCLOverwriteDlg>()->CancelButton()->click();
    EXPECT_EQ(Visible<TDocDownloader>(), nullptr);
    // 256 KiB in blocks of 4096 bytes is 64 blocks; at 20 ms each the transfer lasts over a
    // second, long enough to cancel it midway.
    TReply slow = TReply::Text(std::string(256 * 1024, 's'));
    slow.BlockSize = 4096;
    slow.BlockDelay = std::chrono::milliseconds(20);
    Server.Serve("/docs/a.html", slow);
    const size_t prompts = Prompter.Prompts.size();
    frame->StartDownload(Link("a.html"));
    Visible<TCLOverwriteDlg>()->ReplaceButton()->click();
    downloader = Visible<TDocDownloader>();
    ASSERT_NE(downloader, nullptr);
    // The dialog may be deleted while the waits below run, so they look at it through a guarded
    // pointer.
    QPointer<TDocDownloader> open(downloader);
    // Some progress must show first, so that Escape interrupts a running transfer and not one that
    // has yet to start.
    ASSERT_TRUE(WaitFor([&] {
        const TDocDownloader* dialog = open.data();
        return dialog && dialog->ProgressBar()->value() > 0;
    }));
    QTest::keyClick(downloader, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return !open || !open->isVisible(); }));
    // Leaves time for a late completion to show itself before the files and records are checked.
    QTest::qWait(50);
    EXPECT_EQ(Dir.Read("My Downloads/a.html"), "old");
    // The one entry is a1.html from the first download.
    EXPECT_EQ(Library->Indexed.size(), 1u);
    EXPECT_EQ(Prompter.Prompts.size(), prompts) << "the cancel is the user's own";
}

TEST_F(CLibContentFrameTest, AFailedOrHostileDownloadTellsAndWritesNothing) {
    Server.Serve("/docs/gone.html", TReply::Text("no", 404));
    auto frame = Frame();
    // No file of this name exists, so no question comes up and the server's 404 leads straight to
    // the prompt.
    frame->StartDownload(Link("gone.html"));
    ASSERT_TRUE(WaitFor([&] { return !Prompter.Prompts.empty(); }));
    EXPECT_EQ(Prompter.Prompts.back().Text,
              "Orinthe was unable to obtain the requested document. (404 Not Found)");
    frame->StartDownload(Link(".."));
    // The refusal says why, and waits for nobody.
    EXPECT_EQ(Prompter.Prompts.back().Text,
              "Orinthe was unable to obtain the requested document. (the link names no file "
              "that can be saved: \"..\")");
    EXPECT_TRUE(Prompter.Prompts.back().Later);
    QTest::qWait(50);
    EXPECT_FALSE(std::filesystem::exists(Dir.Folder() + "My Downloads/gone.html"));
    EXPECT_TRUE(Library->Indexed.empty());
}

}  // namespace
}  // namespace orinthe
