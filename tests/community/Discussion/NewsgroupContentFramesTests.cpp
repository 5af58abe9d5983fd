/*
 * Runs a newsgroup's content frame against a test server: opening a group, reading messages,
 * following links, refreshing, stopping and asking for a reply. The fixture serves a small group
 * and keeps one frame; a test opens the group, selects headers in the tree and waits, since
 * downloads and page loads finish later. Headers and messages are also kept in a folder on disk,
 * and several tests look at what ends up there or is read back from it. The later tests break the
 * server, the replies or the timing, and check that the frame still ends in a usable state.
 */
#include "community/Discussion/NewsgroupContentFrames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "community/CommunityWindowFixture.h"
#include "community/Discussion/Core/HeaderTrees.h"
#include "community/Discussion/Core/MessageStores.h"
#include "community/Discussion/HeaderTreeFrames.h"
#include "foundation/Settings/CommandLines.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/UserPrompters.h"
#include "ui/BrowserView.h"

namespace orinthe {
namespace {

using test::TReply;

// Serves group 20 with two conversations, the first of two messages and the second of one. User 42
// is logged in, and followed links are collected in Followed instead of being opened.
class NewsgroupContentFrameTest : public test::CommunityWindowFixture {
  protected:
    void SetUp() override {
        CommunityWindowFixture::SetUp();
        Groups = std::make_shared<TNewsgroupNode>();
        Group = Groups->AddGroup(20, "Bibles\\King James Version");
        Group->GroupID = 20;
        Group->Access = 2;
        Server.Serve("/or3/dgheadersummary.asp", TReply::Text("1|2\r\n2|1\r\n"));
        // One address answers for every conversation, and the query tells which is wanted. In a
        // line the first number is the message and the second the one it answers, so 2|1 is Bob's
        // reply to Ann.
        Server.Serve("/or3/dgthreads.asp", [](const test::TRecordedRequest& r) {
            if (r.Query.find("c=1") != std::string::npos)
                return TReply::Text("1|0|Ann|12/1/2026 9:30|In the beginning|101\r\n"
                                    "2|1|Bob|12/2/2026 10:15|Re: In the beginning|103\r\n");
            return TReply::Text("1|0|Cy|12/3/2026 20:00|Psalm 23|102\r\n");
        });
        Server.Serve("/or3/deletedmessages.asp", TReply::Text(""));
        // The script would turn "first" into "ran", so the text shows whether scripts of a message
        // get to run. The two links are there to be followed or refused.
        Server.Serve("/messages/00000014/00000001-00000001.msg",
                     TReply::Text("<p id=m>first</p><a id=web href=\"https://example.org/x\">w</a>"
                                  "<a id=file href=\"file:///etc/passwd\">f</a>"
                                  "<script>document.getElementById('m').textContent='ran'</script>"));
        // A message that is listed but cannot be fetched.
        Server.Serve("/messages/00000014/00000002-00000001.msg", TReply::Text("<b>not</b>", 404));
        Folder = Dir.Folder() + "user/";
        std::filesystem::create_directories(Folder);
        Frame = std::make_unique<TNewsgroupContentFrame>(42, "Ann", &ServerState);
        Frame->resize(700, 500);
        Frame->show();
        Frame->OnFollowLink = [this](TContentFrame*, const std::string& link) {
            Followed.push_back(link);
        };
    }
    void TearDown() override {
        // The frame was given the address of ServerState and may have work under way, so it goes
        // before the base takes its parts down.
        Frame.reset();
        CommunityWindowFixture::TearDown();
    }
    // OpenGroup only starts the download. The tree can be used when the frame is idle and has a
    // root; waiting for idle alone could accept an open that brought nothing.
    void Open() {
        Frame->OpenGroup(Folder, Dir.Folder(), Group, Groups);
        ASSERT_TRUE(WaitFor([&] { return !Frame->Busy() && Frame->Session().Root(); }));
    }
    // Changing the current row starts the reading just as a click would, and the text comes later.
    // The header returned belongs to the session's tree.
    THeaderNode* Select(int32_t conversation, int32_t message) {
        THeaderNode* header = Frame->Session().Root()->FindInConversation(conversation, message);
        QTreeView* tree = Frame->HeaderTree()->Tree();
        tree->setCurrentIndex(Frame->HeaderTree()->Model()->IndexOf(header));
        return header;
    }
    std::string BodyText() {
        std::string text;
        bool done = false;
        Frame->Browser()->GetBodyHtml([&](const std::string& html) {
            text = html;
            done = true;
        });
        WaitFor([&] { return done; });
        return text;
    }

    std::shared_ptr<TNewsgroupNode> Groups;
    TNewsgroupNode* Group = nullptr;
    std::string Folder;
    std::unique_ptr<TNewsgroupContentFrame> Frame;
    std::vector<std::string> Followed;
};

// Reads a good message, a missing one and the good one again, watching the read marks and the
// requests.
TEST_F(NewsgroupContentFrameTest, OpenReadAndMarkRead) {
    Open();
    EXPECT_TRUE(Frame->LastError().empty()) << Frame->LastError();
    EXPECT_EQ(HelpContextOf(Frame->HeaderTree()), kNewsgroupHelpContext);
    EXPECT_EQ(Frame->HeaderTree()->Model()->rowCount(), 2);
    EXPECT_EQ(Group->MessageCount(), 3);
    EXPECT_EQ(Frame->GetCaption(), "Bibles\\King James Version");
    THeaderNode* first = Select(1, 1);
    ASSERT_TRUE(WaitFor([&] { return Frame->MessageText().find("first") != std::string::npos; }));
    // The mark comes after the text, so it has a wait of its own. One of the group's three
    // messages is then read.
    ASSERT_TRUE(WaitFor([&] { return first->Read(); }));
    EXPECT_EQ(Group->ReadCount(), 1);
    // The page ran no script; its links go to the program, "file:" nowhere.
    ASSERT_TRUE(WaitFor([&] { return Frame->Browser()->IsReady(); }));
    const std::string body = BodyText();
    // With both angle brackets this matches the paragraph's content exactly, and it is still the
    // text from before the script.
    EXPECT_NE(body.find(">first<"), std::string::npos) << body;
    EXPECT_EQ(Server.RequestsTo("/messages/00000014/00000001-00000001.msg").size(), 1u);
    // A second read comes from the store.
    Select(2, 1);
    ASSERT_TRUE(WaitFor([&] { return Frame->MessageText().find("Unable to display") != std::string::npos; }));
    EXPECT_NE(Frame->MessageText().find("Status code: 404"), std::string::npos);
    // The error page shown in the pane is not taken for the message, so a later try can ask the
    // server again.
    EXPECT_EQ(Frame->Session().StoredMessage(2, 1), std::nullopt);  // nothing stored
    Select(1, 1);
    ASSERT_TRUE(WaitFor([&] { return Frame->MessageText().find("first") != std::string::npos; }));
    // Still one request, so the text came from the store this time.
    EXPECT_EQ(Server.RequestsTo("/messages/00000014/00000001-00000001.msg").size(), 1u);
}

TEST_F(NewsgroupContentFrameTest, LinksAndRefresh) {
    Open();
    Select(1, 1);
    ASSERT_TRUE(WaitFor([&] { return Frame->MessageText().find("first") != std::string::npos; }));
    ASSERT_TRUE(WaitFor([&] { return Frame->Browser()->IsReady(); }));
    TLinkRequest web;
    web.Url = "https://example.org/x";
    // The view's own policy refuses "file:" before any handler: the schemes it hands over.
    EXPECT_TRUE(Frame->Browser()->HandlesScheme("https"));
    EXPECT_TRUE(Frame->Browser()->HandlesScheme("mailto"));
    EXPECT_FALSE(Frame->Browser()->HandlesScheme("file"));
    EXPECT_FALSE(Frame->Browser()->HandlesScheme("javascript"));
    // Script run by the program works although the message's own did not. It serves here as the
    // user's click on the link.
    Frame->Browser()->RunScript("document.getElementById('web').click()");
    ASSERT_TRUE(WaitFor([&] { return !Followed.empty(); }));
    EXPECT_EQ(Followed[0], "https://example.org/x");
    // Refresh keeps the expansion and empties the pane.
    const QModelIndex c1 = Frame->HeaderTree()->Model()->IndexOf(
        Frame->Session().Root()->FindConversation(1));
    Frame->HeaderTree()->Tree()->expand(c1);
    Frame->RefreshClick();
    ASSERT_TRUE(WaitFor([&] { return !Frame->Busy(); }));
    ASSERT_TRUE(Frame->Session().Root());
    // The index is looked up again from the new root, because the refresh may have replaced the
    // nodes and the old index with them.
    EXPECT_TRUE(Frame->HeaderTree()->Tree()->isExpanded(Frame->HeaderTree()->Model()->IndexOf(
        Frame->Session().Root()->FindConversation(1))));
    EXPECT_TRUE(Frame->MessageText().empty());
    // Zero stands for no message being read.
    EXPECT_EQ(Frame->Session().CurrentMessage(), 0);
}

// Looks for the object name and not the caption, and finds hidden items too, which is what the
// test of the hidden source item needs.
QAction* MenuItem(QMenu* menu, const char* name) {
    for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

// The source opens as a window of its own, so it is searched among the top-level ones. One that
// was closed before does not count.
QPlainTextEdit* SourceWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "MessageSourceView" && w->isVisible())
            return qobject_cast<QPlainTextEdit*>(w);
    return nullptr;
}

// The fixture's frame was built without the flag and must hide the item; a frame built under
// either spelling of the flag shows it.
TEST_F(NewsgroupContentFrameTest, ShowSourceOnlyWithDevShowsThePageAsText) {
    QAction* hidden = MenuItem(Frame->MessageMenu(), "ShowSourceItem");
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible());
    for (const char* flag : {"-dev", "-dev+"}) {
        SCOPED_TRACE(flag);
        // Stands before the frame, so the flag is set when the frame is built and is taken back
        // only after the frame has gone.
        TScopedCommandLine line({flag});
        TNewsgroupContentFrame dev(42, "Ann", &ServerState);
        dev.show();
        QAction* item = MenuItem(dev.MessageMenu(), "ShowSourceItem");
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isVisible());
        dev.ShowMessageText("<p>a &lt; b</p><script>document.title='ran'</script>");
        ASSERT_TRUE(WaitFor([&] { return dev.Browser()->IsReady(); }));
        item->trigger();
        ASSERT_TRUE(WaitFor([&] { return SourceWindow() != nullptr; }));
        QPlainTextEdit* source = SourceWindow();
        EXPECT_TRUE(source->isReadOnly());
        // The markup as written, the script as text.
        const QString text = source->toPlainText();
        EXPECT_TRUE(text.contains("<p>a &lt; b</p>")) << text.toStdString();
        EXPECT_TRUE(text.contains("document.title='ran'"));
        source->close();
        // Lets the closing finish, so that the next round cannot pick up this window.
        QApplication::processEvents();
    }
}

// Goes through the awkward moments: no server at all, a frame deleted during a refresh, and a
// group closed before its open came back.
TEST_F(NewsgroupContentFrameTest, AFailedOpenKeepsATreeAndClosingMidTaskIsSafe) {
    {
        // The server is down for as long as this object lives, which is until the end of the
        // block. The open still has to end with a root, if an empty one.
        auto down = ServerDown();
        Open();
    }
    ASSERT_TRUE(Frame->Session().Root());
    EXPECT_TRUE(Frame->Session().Store());
    Frame->MarkAllRead();
    Frame->RefreshClick();
    Frame.reset();  // closed while the refresh runs
    // Time for the running refresh to finish with its frame gone; a result delivered to the
    // deleted frame would show up here.
    QTest::qWait(300);
    Frame = std::make_unique<TNewsgroupContentFrame>(0, "Guest", &ServerState);
    Frame->OpenGroup(Folder, Dir.Folder(), Group, Groups);
    Frame->CloseGroup();  // closed before the open returned: its result is dropped
    ASSERT_TRUE(WaitFor([&] { return !Frame->Busy(); }));
    EXPECT_FALSE(Frame->Session().Root());
}

TEST_F(NewsgroupContentFrameTest, StopKeepsWhatCame) {
    Server.Serve("/or3/dgheadersummary.asp", TReply::Text("1|2\r\n2|1\r\n3|1\r\n"));
    Server.Serve("/or3/dgthreads.asp", [](const test::TRecordedRequest&) {
        // Holds each reply back, so that Stop is pressed while the first of the three
        // conversations is still on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return TReply::Text("1|0|Ann|12/1/2026 9:30|Slow|101\r\n");
    });
    Frame->OpenGroup(Folder, Dir.Folder(), Group, Groups);
    ASSERT_TRUE(Frame->ProgressDialog());
    EXPECT_EQ(Frame->ProgressDialog()->windowTitle().toStdString(), DownloadingMessagesCaption);
    EXPECT_TRUE(Frame->ProgressDialog()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return !Server.RequestsTo("/or3/dgthreads.asp").empty(); }));
    Frame->ProgressDialog()->StopButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !Frame->Busy() && Frame->Session().Root(); }));
    // The reply under way is still taken in, but the other two conversations are never asked for.
    // That leaves one conversation in the tree.
    EXPECT_EQ(Server.RequestsTo("/or3/dgthreads.asp").size(), 1u);
    EXPECT_EQ(Frame->Session().Root()->ChildCount(), 1u);
    EXPECT_EQ(ReadHeaderCacheInfo(Folder, 20).NodeCount, 2);  // saved: the root and one header
}

// The box opens after "Downloading Messages" closed, through the program's own prompter: a box
// of the task's dialog would be freed with it.
TEST_F(NewsgroupContentFrameTest, AFailedOrJunkHeaderDownloadSaysSoOnceAfterItsDialog) {
    TMessageBoxPrompter boxes;
    // Puts real message boxes in the place of the fixture's recording prompter until the test
    // ends, as only a real box can be lost together with its parent.
    TScopedUserPrompter real(boxes);
    const std::string good1 = "1|0|Ann|12/1/2026 9:30|One|101\r\n";
    const std::string good2 = "2|1|Bob|12/2/2026 10:15|Re: One|103\r\n";
    auto cut = TReply::Text("1|0|Cy|12/3/2026 20:00|Psalm 23|102\r\n");
    // The first twelve characters are "1|0|Cy|12/3/", so the line breaks off inside its date.
    cut.CutAfter = 12;
    auto stopped = TReply::Text("1|0|Cy|12/3/2026 20:00|Psalm 23|102\r\n");
    stopped.CutAfter = 0;
    struct {
        const char* Name;
        TReply First, Second;
        const char* Message;
        size_t Kept;  // headers in the tree
    } cases[] = {
        {"junk lines",
         TReply::Text(good1 + std::string("\0\0|x\r\n", 6) +
                      "3|1|Eve|13/45/2026 9:30|Bad|1\r\nx|1|Eve|12/1/2026 9:30|Bad|1\r\n" + good2),
         TReply::Text("1|0|Cy|12/3/2026 20:00|Psalm 23|102\r\n"), "left out: 3.", 3},
        {"a cut reply", TReply::Text(good1 + good2), cut, "dgthreads", 2},
        {"a stopped server", TReply::Text(good1 + good2), stopped, "dgthreads", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Headers saved by the case before would add to the count, so each case starts with an
        // empty folder.
        std::filesystem::remove_all(Folder);
        std::filesystem::create_directories(Folder);
        Server.Serve("/or3/dgthreads.asp", [&c](const test::TRecordedRequest& r) {
            return r.Query.find("c=1") != std::string::npos ? c.First : c.Second;
        });
        Frame->OpenGroup(Folder, Dir.Folder(), Group, Groups);
        QMessageBox* box = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (box = boxes.OpenBox()) != nullptr; }));
        const TDownloadProgressDlg* progress = Frame->ProgressDialog();
        EXPECT_TRUE(!progress || !progress->isVisible());
        EXPECT_NE(box->text().toStdString().find(c.Message), std::string::npos)
            << box->text().toStdString();
        box->button(QMessageBox::Ok)->click();
        // Time for a second box to appear, were the same failure reported twice.
        QTest::qWait(200);
        EXPECT_EQ(boxes.OpenBox(), nullptr) << "one message";
        ASSERT_TRUE(Frame->Session().Root());
        // A failure in the second conversation costs only that one: both messages of the first
        // stay.
        EXPECT_EQ(static_cast<size_t>(Frame->Session().Root()->MessageCount()), c.Kept);
        Frame->CloseGroup();
    }
}

// Reply needs a message being read, and writing needs the right access to the group.
TEST_F(NewsgroupContentFrameTest, WhoMayPost) {
    Open();
    std::vector<TComposeRequest> asked;
    Frame->OnCompose = [&](TNewsgroupContentFrame&, const TComposeRequest& r) { asked.push_back(r); };
    Frame->ReplyClick();
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, SelectMessageFirstText);
    Select(2, 1);
    // This is the number within its conversation, so it is 1 here as well; the conversation
    // follows separately in the request.
    ASSERT_TRUE(WaitFor([&] { return Frame->Session().CurrentMessage() == 1; }));
    Frame->ReplyClick();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].IsReply);
    // The subject is handed over as it is. Putting "Re:" in front is left to the editor.
    EXPECT_EQ(asked[0].Subject, "Psalm 23");
    EXPECT_EQ(asked[0].ConversationID, 2);
    // Changed after the group was opened, so the access is looked at when the button is pressed
    // and not just once at the start.
    Group->Access = 1;
    EXPECT_THROW(Frame->NewMessageClick(), EInternalException);
}

}  // namespace
}  // namespace orinthe
