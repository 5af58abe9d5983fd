/*
 * Drives the message editor window through opening, posting, closing and discarding, against a
 * test server with canned replies and a prompter that records what the user would be told. A test
 * builds a compose request, opens an editor and waits for its page, then types, clicks or posts.
 * Pages, posts and questions finish later in the event loop, so results are waited for, and
 * editors are held through QPointer so that their deletion shows as null. A second fixture reaches
 * the editor through a group window's reply, and further tests check stacking and placement over
 * the main window.
 */
#include "community/Discussion/MessageEditors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeView>
#include <QWindow>

#include "community/CommunityWindowFixture.h"
#include "community/Discussion/Core/HeaderNodes.h"
#include "community/Discussion/Core/MessageTexts.h"
#include "community/Discussion/DiscardMsgDlgs.h"
#include "community/Discussion/GroupWindows.h"
#include "community/Discussion/HeaderTreeFrames.h"
#include "community/Discussion/NewsgroupContentFrames.h"
#include "community/GroupViewSlots.h"
#include "foundation/Settings/DataPaths.h"
#include "reading/Editing/EditorFrames.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Windowing/WindowRects.h"
#include "support/RegisteredInstances.h"
#include "ui/BrowserView.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using test::TReply;

// Opens editors directly, with user 42 logged in and the write template in place. The helpers turn
// the editor's callbacks into plain return values. Server and Prompter come from the base fixture.
class MessageEditorTest : public test::CommunityWindowFixture {
  protected:
    // As a member it is registered before SetUp runs and outlives TearDown, so the manager is
    // there for as long as an editor with a toolbar exists.
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
    void SetUp() override {
        CommunityWindowFixture::SetUp();
        const std::string written = GetUserDataFile(dfData, MsgWriteTemplateFileName);
        // copy_file creates no folders and throws when the target exists, so the parent is made
        // first and the user's data folder must not hold the template yet.
        std::filesystem::create_directories(std::filesystem::path(written).parent_path());
        std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + MsgWriteTemplateFileName,
                                   written);
        // The writer of the test's messages.
        CurrentUser()->SetUser(42, "Ann");
    }
    void TearDown() override {
        // Deleting an editor deletes its dialogs too.
        std::vector<QPointer<QWidget>> left;
        // Collect first, delete afterwards. A dialog that went with its editor has a null QPointer
        // by the time its turn comes, and deleting null does nothing; plain pointers would be
        // deleted twice.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMessageEditor*>(w) || qobject_cast<TReminderDlg*>(w) ||
                qobject_cast<TDiscardMsgDlg*>(w))
                left.emplace_back(w);
        for (const QPointer<QWidget>& w : left) delete w.data();
        CommunityWindowFixture::TearDown();
    }
    // Answers message 5 of conversation 300 in group 20, written by the user that SetUp logs in;
    // posting is refused when the two users differ. The default quote holds a bare < and a whole
    // tag, so that missing escaping would show in the body.
    static TComposeRequest Reply(const std::string& quote = "a < b\r\n<img onerror=x>") {
        TComposeRequest request;
        request.GroupID = 20;
        request.GroupPath = "Bibles\\King James Version";
        request.ScreenName = "Ann";
        request.UserID = 42;
        request.IsReply = true;
        request.Quote = quote;
        request.Subject = "God's word";
        request.ParentID = 5;
        request.ConversationID = 300;
        return request;
    }
    // Opens an editor without an owner window and returns once its page reports ready. Reading the
    // body or typing before that would race with the loading of the page.
    QPointer<TMessageEditor> Open(const TComposeRequest& request) {
        QPointer<TMessageEditor> editor = OpenMessageEditor(nullptr, request);
        bool ready = false;
        editor->Editor().WhenReady([&](bool) { ready = true; });
        EXPECT_TRUE(WaitFor([&] { return ready; }));
        return editor;
    }
    // The page hands over its HTML through a callback, so this waits for the answer. The result is
    // a snapshot, and it is empty if no answer came in time.
    static std::string Body(TMessageEditor& editor) {
        std::string body;
        bool done = false;
        editor.Editor().GetBodyHTML([&](const std::string& html) {
            body = html;
            done = true;
        });
        WaitFor([&] { return done; });
        return body;
    }
    // Under a real X server ORINTHE_SHOT_DIR keeps a picture of the window.
    static void Shot(QWidget* widget, const char* name) {
        // Without the variable nothing is waited for or saved, so ordinary runs lose no time here.
        // The folder must exist already, as saving a picture creates none.
        const QByteArray folder = qgetenv("ORINTHE_SHOT_DIR");
        if (folder.isEmpty() || !widget) return;
        QTest::qWait(500);
        widget->grab().save(QString::fromUtf8(folder) + "/" + name);
    }
    // Finds the reminder among the application's top-level windows, because no editor is left to
    // ask once a message is posted. Hidden dialogs are passed over.
    static TReminderDlg* Reminder() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TReminderDlg*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Posts and waits for the editor to go: the one body sent, or nothing.
    std::string PostAndSent(QPointer<TMessageEditor>& editor) {
        // Goes through the toolbar's command rather than PostClick, so the way from the command to
        // the post is covered too.
        editor->Editor().ExecuteCommand(PostCommand);
        EXPECT_TRUE(WaitFor([&] { return editor.isNull(); }))
            << (Prompter.Prompts.empty() ? std::string("no prompt") : Prompter.Prompts[0].Text);
        // Counts what the server has received so far in the whole test, so it holds only when
        // nothing was sent to this address earlier. On another count the empty string makes the
        // caller's own checks fail as well.
        const auto requests = Server.RequestsTo("/dgcreatereplymsg.asp");
        EXPECT_EQ(requests.size(), 1u);
        return requests.size() == 1u ? requests[0].Body : std::string();
    }
    // Gives the first visible discard question, or null. Callers use it both to wait for a
    // question and to show that none was asked, so a dismissed box that is merely hidden must not
    // count.
    static TDiscardMsgDlg* DiscardBox() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TDiscardMsgDlg*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
};

// Covers what a fresh reply shows: caption, subject, group, writer, post button and quoted text.
TEST_F(MessageEditorTest, ReplyStartsWithReAndTheEscapedQuote) {
    QPointer<TMessageEditor> editor = Open(Reply());
    EXPECT_EQ(editor->windowTitle().toStdString(), MessageEditorCaption);
    EXPECT_EQ(editor->Subject()->text().toStdString(), "Re: God's word");
    EXPECT_EQ(editor->GroupName()->text().toStdString(), "Bibles\\King James Version");
    EXPECT_EQ(editor->UserName()->text().toStdString(), "Ann");
    ASSERT_NE(editor->Editor().Toolbar(), nullptr);
    EXPECT_NE(editor->Editor().Toolbar()->findChild<QWidget*>(PostCommand), nullptr);
    const std::string body = Body(*editor);
    // Each quoted line gets a > and a space in front, written as entities: "a < b" becomes
    // "&gt;&nbsp;a &lt; b".
    EXPECT_NE(body.find("&gt;&nbsp;a &lt; b"), std::string::npos) << body;
    // Text that showed as markup stays text.
    EXPECT_EQ(body.find("<img"), std::string::npos) << body;
    EXPECT_NE(body.find("&lt;img onerror=x&gt;"), std::string::npos) << body;
    Shot(editor, "g2e-quote.png");
    // Nothing typed yet: closing asks nothing.
    EXPECT_FALSE(editor->Editor().GetModified());
    editor->close();
    EXPECT_TRUE(WaitFor([&] { return editor.isNull(); }));
    EXPECT_EQ(DiscardBox(), nullptr);

    // A subject that already starts with the reply mark gets no second one, and capitals make no
    // difference: "RE: Hello" stays as it is, while "God's word" above became "Re: God's word".
    TComposeRequest again = Reply("");
    again.Subject = "RE: Hello";
    editor = Open(again);
    EXPECT_EQ(editor->Subject()->text().toStdString(), "RE: Hello");
}

// Tab has to lead from the subject straight into the text, past any other field, and must not end
// up as a character in the subject.
TEST_F(MessageEditorTest, TabInTheSubjectPutsTheCaretInTheBody) {
    TComposeRequest request = Reply("");
    // Not a reply, so the subject starts empty and holds exactly what is typed.
    request.IsReply = false;
    request.Subject = "";
    QPointer<TMessageEditor> editor = Open(request);
    editor->show();
    editor->activateWindow();
    editor->Subject()->setFocus();
    QTest::keyClicks(editor->Subject(), "Hi");
    QTest::keyClick(editor->Subject(), Qt::Key_Tab);
    EXPECT_EQ(editor->Subject()->text().toStdString(), "Hi");
    // The view passes its focus on to a proxy widget, and that is the one that takes key events.
    // Keys sent to the view itself could miss the page.
    QWidget* input = editor->Editor().Editor().focusProxy();
    ASSERT_NE(input, nullptr);
    // The caret is placed once the page answered.
    QTest::qWait(300);
    QTest::keyClicks(input, "typed");
    // The page handles keys in its own time, so the body is fetched anew on each try until the
    // text shows.
    EXPECT_TRUE(WaitFor([&] { return Body(*editor).find("typed") != std::string::npos; }))
        << Body(*editor);
    EXPECT_EQ(editor->Subject()->text().toStdString(), "Hi");
}

// The normal course of a post: one request goes out, the editor deletes itself, and only the
// reminder is left.
TEST_F(MessageEditorTest, PostSendsTheFieldsClosesAndReminds) {
    Server.Serve("/dgcreatereplymsg.asp", TReply::Text("MI=7\r\n"));
    QPointer<TMessageEditor> editor = Open(Reply("In the beginning"));
    // Marked as changed, so that closing would ask about discarding if the editor did not know the
    // message was posted.
    editor->Editor().SetModified(true);
    const std::string sent = PostAndSent(editor);
    // The first 51 characters hold the four ids and the start of the subject. In "Re: God's word"
    // the colon becomes %3A, a space becomes + and the apostrophe is doubled, so the piece ends in
    // "Re%3A+God''s+wo".
    EXPECT_EQ(sent.substr(0, 51), "gid=20&cid=300&pid=5&uid=42&subject=Re%3A+God''s+wo") << sent;
    EXPECT_NE(sent.find("&msgtext="), std::string::npos);
    EXPECT_NE(sent.find("In+the+beginning"), std::string::npos) << sent;
    EXPECT_TRUE(Prompter.Prompts.empty());
    // No discard question for a posted message; the reminder opens on its own.
    EXPECT_EQ(DiscardBox(), nullptr);
    TReminderDlg* reminder = Reminder();
    ASSERT_NE(reminder, nullptr);
    Shot(reminder, "g2e-posted.png");
    reminder->OKButton()->click();
}

// One editor goes through all the failures in turn. That also shows that a failed post leaves it
// fit for the next one.
TEST_F(MessageEditorTest, EveryFailedPostIsReportedAndKeepsTheText) {
    struct TCase {
        TReply reply;
        const char* shown;
    };
    // Three ways to fail: an error code with its text, an HTTP error whose page is shown without
    // its tags, and a reply with message id 0, which is no success and is shown as it came.
    const TCase cases[] = {
        {TReply::Text("EC=5\r\nET=Message deleted"), "Error: Message deleted (5)"},
        {TReply::Text("<html><body>Internal error</body></html>", 500), "Internal error"},
        {TReply::Text("MI=0"), "MI=0"},
    };
    QPointer<TMessageEditor> editor = Open(Reply("kept text"));
    editor->Editor().SetModified(true);
    for (const TCase& c : cases) {
        // Emptied before each try, so that the wait below ends on this case's prompt and not on
        // the one before.
        Prompter.Prompts.clear();
        Server.Serve("/dgcreatereplymsg.asp", c.reply);
        editor->PostClick();
        ASSERT_TRUE(WaitFor([&] { return !Prompter.Prompts.empty(); })) << c.shown;
        EXPECT_NE(Prompter.Prompts[0].Text.find(c.shown), std::string::npos)
            << Prompter.Prompts[0].Text;
        ASSERT_FALSE(editor.isNull());
        // Neither flag may stay set: Posted would let the editor close without asking, and Posting
        // would stand for a send that is already over.
        EXPECT_FALSE(editor->Posted());
        EXPECT_FALSE(editor->Posting());
        EXPECT_NE(Body(*editor).find("kept text"), std::string::npos);
    }
    // No server at all: the transfer's error is shown, the editor stays.
    Prompter.Prompts.clear();
    // Takes the place of the real transfer for the rest of this test. What it throws has to come
    // out as a prompt and not leave PostClick.
    editor->Send = [](const TMessagePost&) -> TPostResult {
        throw std::runtime_error("Could not connect to the server");
    };
    editor->PostClick();
    ASSERT_TRUE(WaitFor([&] { return !Prompter.Prompts.empty(); }));
    EXPECT_NE(Prompter.Prompts[0].Text.find("Could not connect"), std::string::npos);
    EXPECT_EQ(Reminder(), nullptr);
    // An empty subject is refused before anything is sent.
    Prompter.Prompts.clear();
    editor->Subject()->clear();
    const size_t sent = Server.RequestsTo("/dgcreatereplymsg.asp").size();
    editor->PostClick();
    ASSERT_TRUE(WaitFor([&] { return !Prompter.Prompts.empty(); }));
    // Send still throws here, so getting this text instead of the connection error shows that the
    // subject is checked before the transfer starts.
    EXPECT_EQ(Prompter.Prompts[0].Text, NoSubjectText);
    EXPECT_EQ(Server.RequestsTo("/dgcreatereplymsg.asp").size(), sent);
}

// Follows the window's position from the closing editor through the saved desktop to the next
// editor.
TEST_F(MessageEditorTest, ClosingWithTextAsksAndTheNextOpensWhereItClosed) {
    QPointer<TMessageEditor> editor = Open(Reply());
    editor->Editor().SetModified(true);
    editor->setGeometry(120, 140, 500, 420);
    editor->close();
    TDiscardMsgDlg* box = nullptr;
    // close() returns before the question is up, so the box is waited for. The predicate stores
    // the pointer it found, which is then set when the wait succeeds.
    ASSERT_TRUE(WaitFor([&] { return (box = DiscardBox()) != nullptr; }));
    box->CancelButton()->click();
    // Runs the pending events once, so that a deletion wrongly queued by Cancel would have
    // happened before the check.
    QTest::qWait(0);
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    // Read back from the window instead of reusing the numbers above, since a window manager may
    // have moved or resized it.
    const QRect bounds = editor->geometry();
    editor->close();
    // The cancelled box is no longer visible, so this finds the second question.
    ASSERT_TRUE(WaitFor([&] { return (box = DiscardBox()) != nullptr; }));
    box->OKButton()->click();
    ASSERT_TRUE(WaitFor([&] { return editor.isNull(); }));
    EXPECT_EQ(ToQRect(CurrentDesktop()->Options().MessageEditorPos), bounds);
    // Saved with the desktop.
    TDesktop reread(CurrentDesktop()->Name());
    reread.LoadSettings();
    EXPECT_EQ(ToQRect(reread.Options().MessageEditorPos), bounds);
    editor = Open(Reply());
    EXPECT_EQ(editor->geometry(), bounds);
}

// An editor belongs to the user who opened it. Both nobody (-1) and another user (43) must be
// turned away, or the text would go out under the wrong name.
TEST_F(MessageEditorTest, AfterALogOffPostSendsNothingAndKeepsTheText) {
    Server.Serve("/dgcreatereplymsg.asp", TReply::Text("MI=7\r\n"));
    QPointer<TMessageEditor> editor = Open(Reply("kept text"));
    editor->Editor().SetModified(true);
    for (int32_t user : {-1, 43}) {
        Prompter.Prompts.clear();
        CurrentUser()->SetUser(user, user == -1 ? "" : "Bob");
        editor->PostClick();
        ASSERT_TRUE(WaitFor([&] { return !Prompter.Prompts.empty(); })) << user;
        EXPECT_EQ(Prompter.Prompts[0].Text, "You are no longer logged in as Ann.");
        // Still empty in the second round too, as neither try may reach the server even though a
        // good reply is waiting there.
        EXPECT_TRUE(Server.RequestsTo("/dgcreatereplymsg.asp").empty());
        ASSERT_FALSE(editor.isNull());
        EXPECT_NE(Body(*editor).find("kept text"), std::string::npos);
    }
}

// CloseQuery answers at once and cannot wait for the user. With unsaved text it says no and opens
// the question, and the answer to that decides what happens next.
TEST_F(MessageEditorTest, AtExitUnsentTextAsksAndCancelKeepsTheProgram) {
    QPointer<TMessageEditor> editor = Open(Reply());
    ICloseQuery& query = *editor;
    // Nothing has been typed, so there is nothing to ask and the program may go.
    EXPECT_TRUE(query.CloseQuery());
    editor->Editor().SetModified(true);
    EXPECT_FALSE(query.CloseQuery());
    TDiscardMsgDlg* box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = DiscardBox()) != nullptr; }));
    box->CancelButton()->click();
    QTest::qWait(0);
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    // Cancel settles only that one attempt; the next one asks again.
    EXPECT_FALSE(query.CloseQuery());
    ASSERT_TRUE(WaitFor([&] { return (box = DiscardBox()) != nullptr; }));
    box->OKButton()->click();
    ASSERT_TRUE(WaitFor([&] { return editor.isNull(); }));
}

// The main window's close is refused while the question is open, and OK has to take it up again
// without a second close() from the user.
TEST_F(MessageEditorTest, AtExitDiscardedTextLetsTheQuitGoOn) {
    TMainForm form{nullptr};
    form.show();
    QPointer<TMessageEditor> editor = Open(Reply());
    editor->Editor().SetModified(true);
    EXPECT_FALSE(form.close());
    TDiscardMsgDlg* box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = DiscardBox()) != nullptr; }));
    box->OKButton()->click();
    EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); }));
    // Either outcome will do: the editor may be deleted or just hidden once the program is on its
    // way out.
    EXPECT_TRUE(WaitFor([&] { return editor.isNull() || !editor->isVisible(); }));
}

// The group window's Reply opens an editor over the main window.
class GroupReplyTest : public MessageEditorTest {
  protected:
    // Builds one group with one conversation of one message, then opens it by a click in the main
    // window. The replies have to be in place before ClickGroup, which starts the download.
    void SetUp() override {
        MessageEditorTest::SetUp();
        Server.Serve("/or3/dgheadersummary.asp", TReply::Text("1|1\r\n"));
        Server.Serve("/or3/dgthreads.asp", TReply::Text("1|0|Cy|12/1/2026 9:30|Psalm 23|101\r\n"));
        Server.Serve("/or3/deletedmessages.asp", TReply::Text(""));
        // The folder is the group number in eight hex digits, so group 20 is 00000014. The file
        // name is the conversation and then the message.
        Server.Serve("/messages/00000014/00000001-00000001.msg", TReply::Text("<p>The Lord</p>"));
        TNewsgroupNode* group = Groups->AddGroup(20, "Bibles\\KJV");
        group->GroupID = 20;
        // This level lets the user write in the group; with 1 the frame refuses a new message.
        group->Access = 2;
        Form = std::make_unique<TMainForm>(nullptr);
        // Creates the native window although the form is never shown. Without it the form has no
        // window handle that the editor's could be tied to.
        Form->winId();
        Windows = InstallGroupWindows(*Form, &ServerState);
        Views = std::make_unique<test::TGroupViewSlots>(*Form, Windows);
        ClickGroup(Windows, *group);
    }
    // Walks the user's way: wait for the headers, select message 1, wait until it is read, press
    // Reply. Failures are noted with EXPECT and a null return, because the ASSERT macros work only
    // in functions that return nothing.
    QPointer<TMessageEditor> ReplyFromTheWindow() {
        EXPECT_EQ(GroupFrames(*Form).size(), 1u);
        if (GroupFrames(*Form).size() != 1u) return nullptr;
        TNewsgroupContentFrame* frame = GroupFrames(*Form).front();
        EXPECT_TRUE(WaitFor([&] { return !frame->Busy() && frame->Session().Root(); }));
        THeaderNode* header = frame->Session().Root()->FindInConversation(1, 1);
        EXPECT_NE(header, nullptr);
        if (!header) return nullptr;
        frame->HeaderTree()->Tree()->setCurrentIndex(frame->HeaderTree()->Model()->IndexOf(header));
        // Reply works on the message being read, not on the selected row, and without one it only
        // prompts. So the message has to arrive first.
        EXPECT_TRUE(WaitFor([&] { return frame->Session().CurrentMessage() == 1; }));
        frame->ReplyClick();
        // The search goes through the form's children, so it also shows that the main window owns
        // the editor.
        QList<TMessageEditor*> editors = Form->findChildren<TMessageEditor*>();
        EXPECT_EQ(editors.size(), 1);
        if (editors.size() != 1) return nullptr;
        QPointer<TMessageEditor> editor = editors.front();
        bool ready = false;
        editor->Editor().WhenReady([&](bool) { ready = true; });
        EXPECT_TRUE(WaitFor([&] { return ready; }));
        return editor;
    }
    void TearDown() override {
        // Views was built on the form, so it goes first. The form then takes its own editors
        // along, and the base deletes what is left.
        Views.reset();
        Form.reset();
        MessageEditorTest::TearDown();
    }
    std::shared_ptr<TNewsgroupNode> Groups = std::make_shared<TNewsgroupNode>();
    std::unique_ptr<TMainForm> Form;
    TGroupWindows* Windows = nullptr;
    std::unique_ptr<test::TGroupViewSlots> Views;
};

// An untouched editor has nothing to lose, so a log-off closes it without a question.
TEST_F(GroupReplyTest, LogOffClosesTheEditor) {
    QPointer<TMessageEditor> editor = ReplyFromTheWindow();
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(editor->Subject()->text().toStdString(), "Re: Psalm 23");
    EXPECT_EQ(editor->GroupName()->text().toStdString(), "Bibles\\KJV");
    EXPECT_TRUE(editor->isVisible());
    // Stays above the main window: a transient dialog window of it.
    EXPECT_EQ(editor->windowType(), Qt::Dialog);
    ASSERT_NE(editor->windowHandle(), nullptr);
    EXPECT_EQ(editor->windowHandle()->transientParent(), Form->windowHandle());
    EXPECT_FALSE(editor->isModal());
    Shot(editor, "g2e-reply.png");
    CurrentUser()->SetUser(-1, "");
    EXPECT_TRUE(WaitFor([&] { return editor.isNull(); }));
}

// Under a window manager (openbox on Xvfb, the *UnderWindowManager test): what X says of the
// stacking and what a real click does. Elsewhere these tests are skipped.
bool UnderWindowManager() {
    // The property sits on the root window only while a window manager runs. Other platforms are
    // ruled out first, so xprop is not even started there.
    if (QGuiApplication::platformName() != "xcb") return false;
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

// The program's windows bottom to top, as the window manager stacks them.
std::vector<WId> Stacking() {
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    xprop.waitForFinished(5000);
    const QString out = QString::fromLatin1(xprop.readAllStandardOutput());
    std::vector<WId> ids;
    // The output looks like "... window id # 0x1a, 0x2b". Everything after the first # is split at
    // the commas and read as hex, which gives 26 and 43. Base 16 accepts the 0x prefix.
    for (const QString& part : out.section('#', 1).split(',', Qt::SkipEmptyParts))
        ids.push_back(static_cast<WId>(part.trimmed().toULongLong(nullptr, 16)));
    return ids;
}

// A window the window manager does not list yet gives false, whichever way round they are asked.
// Callers therefore wait for the first true.
bool Above(const QWidget& upper, const QWidget& lower) {
    const std::vector<WId> ids = Stacking();
    const auto up = std::find(ids.begin(), ids.end(), upper.winId());
    const auto low = std::find(ids.begin(), ids.end(), lower.winId());
    return up != ids.end() && low != ids.end() && up > low;
}

// A click of the X server's pointer, as the user's.
void ClickAt(const QPoint& global) {
    // Returns when xdotool has finished. The click still has to travel through the X server, so
    // its effect must be waited for.
    QProcess::execute("xdotool", {"mousemove", QString::number(global.x()),
                                  QString::number(global.y()), "click", "1"});
}

// The editor is the main window's: a click on the main window, or a box of the program that
// closes, leaves it above the main window.
TEST_F(MessageEditorTest, StaysAboveTheMainWindowUnderAWindowManager) {
    if (!UnderWindowManager()) GTEST_SKIP() << "no window manager on an X server";
    TMainForm form{nullptr};
    form.setGeometry(40, 40, 1000, 700);
    form.ShowMainWindow();
    ASSERT_TRUE(orinthe::test::WaitExposed(&form));
    TComposeRequest request = Reply();
    // Opened directly and not through Open, since it has to belong to this form and its text plays
    // no part.
    QPointer<TMessageEditor> editor = OpenMessageEditor(&form, request);
    editor->setGeometry(500, 300, 480, 380);
    ASSERT_TRUE(orinthe::test::WaitExposed(editor));
    ASSERT_TRUE(WaitFor([&] { return Above(*editor, form); }));
    // The point lies 60 pixels into the main window, near x 100 on the screen, while the editor
    // starts at 500. So the click cannot land on the editor.
    ClickAt(form.mapToGlobal(QPoint(60, form.height() / 2)));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == &form; }))
        << "the click did not reach the main window";
    // A restacking may come after the activation; checking at once could miss the editor being
    // covered.
    QTest::qWait(300);
    EXPECT_TRUE(Above(*editor, form)) << "a click on the main window hid the editor";
    auto* box = new QMessageBox(QMessageBox::Information, "Orinthe",
                                "Your message must have a subject", QMessageBox::Ok, &form);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    ASSERT_TRUE(orinthe::test::WaitExposed(box));
    // Taken before accept(), because the box deletes itself on closing and the plain pointer is
    // then no good.
    QPointer<QMessageBox> open = box;
    box->accept();
    ASSERT_TRUE(WaitFor([&] { return open.isNull(); }));
    QTest::qWait(300);
    EXPECT_TRUE(Above(*editor, form)) << "the closing box took the editor down";
    delete editor.data();
}

// "Downloading Messages" of a group frame that is not in a window yet opens over the main
// window, owned by it, not at the screen's corner.
TEST_F(MessageEditorTest, DialogOfADetachedFrameOpensOverTheMainWindow) {
    TMainForm form{nullptr};
    form.setGeometry(200, 150, 800, 600);
    form.ShowMainWindow();
    ASSERT_TRUE(orinthe::test::WaitExposed(&form));
    QWidget detached;
    // Its parent is never shown, so that window cannot serve as the owner and the main window has
    // to be found instead.
    auto* dialog = new TDownloadProgressDlg(&detached);
    dialog->open();
    ASSERT_TRUE(orinthe::test::WaitExposed(dialog));
    ASSERT_NE(dialog->windowHandle(), nullptr);
    EXPECT_EQ(dialog->windowHandle()->transientParent(), form.windowHandle());
    // Centred over the main window's frame, give or take the dialog's own frame.
    const QPoint apart = dialog->frameGeometry().center() - form.frameGeometry().center();
    // The sum of the distances across and down: 10 and 25 make 35 and pass. The window's middle is
    // near (600, 450), well away from the screen's corner.
    EXPECT_LE(apart.manhattanLength(), 40)
        << "the dialog's middle is " << apart.x() << "," << apart.y() << " off the window's";
    delete dialog;
}

// Before the main window shows (the first start's questions), a dialog of a hidden window opens
// in the middle of the screen, not at the hidden window's corner.
TEST_F(MessageEditorTest, DialogBeforeTheMainWindowShowsOpensInTheScreensMiddle) {
    TMainForm form{nullptr};
    form.setGeometry(0, 0, 640, 480);
    // Declared after the form, so it is destroyed first and leaves the form's children. The other
    // way round the form would try to delete an object on the stack.
    QDialog dialog(&form);
    dialog.resize(300, 200);
    dialog.open();
    ASSERT_TRUE(orinthe::test::WaitExposed(&dialog));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint apart = dialog.frameGeometry().center() - area.center();
    EXPECT_LE(apart.manhattanLength(), 40)
        << "the dialog's middle is " << apart.x() << "," << apart.y() << " off the screen's";
}

// Cancel in the log-off's question keeps the editor; logging in again asks nothing more and the
// kept text posts as its writer.
TEST_F(GroupReplyTest, AnEditorKeptAtLogOffPostsAfterTheLogIn) {
    Server.Serve("/dgcreatereplymsg.asp", TReply::Text("MI=7\r\n"));
    QPointer<TMessageEditor> editor = ReplyFromTheWindow();
    ASSERT_FALSE(editor.isNull());
    editor->activateWindow();
    editor->Editor().FocusEditor();
    QWidget* input = editor->Editor().Editor().focusProxy();
    ASSERT_NE(input, nullptr);
    QTest::qWait(300);
    QTest::keyClicks(input, "kept text");
    ASSERT_TRUE(WaitFor([&] { return Body(*editor).find("kept text") != std::string::npos; }));
    // Set by hand, so the question at log-off does not depend on the page having reported the
    // typing yet.
    editor->Editor().SetModified(true);
    CurrentUser()->SetUser(-1, "");
    TDiscardMsgDlg* box = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (box = DiscardBox()) != nullptr; }));
    box->CancelButton()->click();
    ASSERT_TRUE(WaitFor([&] { return DiscardBox() == nullptr; }));
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());

    CurrentUser()->SetUser(42, "Ann");
    // Leaves time for a late question or prompt, which the checks below would otherwise miss.
    QTest::qWait(300);
    EXPECT_EQ(DiscardBox(), nullptr);
    ASSERT_FALSE(editor.isNull());
    EXPECT_TRUE(editor->isVisible());
    // The streamed text is evaluated only when the check fails, and then there is a first prompt
    // to show.
    EXPECT_TRUE(Prompter.Prompts.empty()) << Prompter.Prompts[0].Text;

    const std::string sent = PostAndSent(editor);
    // The & on both sides pins the whole value, so 421 would not pass for 42.
    EXPECT_NE(sent.find("&uid=42&"), std::string::npos) << sent;
    EXPECT_NE(sent.find("kept+text"), std::string::npos) << sent;
    EXPECT_TRUE(Prompter.Prompts.empty()) << Prompter.Prompts[0].Text;
    EXPECT_EQ(DiscardBox(), nullptr);
    TReminderDlg* reminder = Reminder();
    ASSERT_NE(reminder, nullptr);
    reminder->OKButton()->click();
}

}  // namespace
}  // namespace orinthe
