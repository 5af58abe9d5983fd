/*
 * Lets a user write a discussion message, sends it through a task runner and closes the window
 * once it is posted. Compose comes first, since it fills the post's group, user and reply numbers.
 * The Post command then goes through PostClick, which asks the editor for its text, to StartPost,
 * which checks and sends it, and PostDone handles the outcome. Closing with changed text asks
 * first, and a program quit under way waits for that answer. FPosted and FMayClose are the flags
 * that let the window go without the question.
 */
#include "community/Discussion/MessageEditors.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

#include "community/Tasks/Core/CommunityTasks.h"
#include "community/Discussion/Core/MessageTexts.h"
#include "community/Discussion/DiscardMsgDlgs.h"
#include "community/Discussion/NewsgroupContentFrames.h"
#include "community/Tasks/QtCommunityHosts.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Program/AppInfo.h"
#include "reading/Editing/EditorFrames.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/Windowing/WindowRects.h"

namespace orinthe {

namespace {

QString Q(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool SameCommand(const std::string& a, const char* b) {
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

// A window of its own that stays above the program: the window manager keeps a dialog-type
// window above its owner (the main window), and it keeps its size buttons.
TMessageEditor::TMessageEditor(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      FEditor(new TEditorFrame(this)),
      FGroupName(new QLineEdit(this)),
      FUserName(new QLineEdit(this)),
      FSubject(new QLineEdit(this)),
      FRunner(std::make_unique<TCommunityTaskRunner>(GuiPoster(this))) {
    setProperty(kHelpContextProperty, kMessagesHelpContext);
    setObjectName("MessageEditor");
    setWindowTitle(MessageEditorCaption);
    // The window deletes itself after closing, so a pointer to it must not be used beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panel = new QWidget(this);
    panel->setObjectName("ToolPanel");
    auto* fields = new QFormLayout(panel);
    FGroupName->setObjectName("GroupName");
    FGroupName->setReadOnly(true);
    FGroupName->setBackgroundRole(QPalette::Button);
    FUserName->setObjectName("UserName");
    FUserName->setReadOnly(true);
    FSubject->setObjectName("Subject");
    FSubject->installEventFilter(this);
    fields->addRow("Group:", FGroupName);
    fields->addRow("From:", FUserName);
    fields->addRow("Subject:", FSubject);
    layout->addWidget(panel);
    FEditor->setObjectName("Editor");
    FEditor->SetToolbar(MessageToolbarName);
    FEditor->OnCommand = [this](const std::string& command, bool& handled) {
        // Other commands leave with handled untouched, which tells the editor frame that nobody
        // took them here.
        if (!SameCommand(command, PostCommand)) return;
        handled = true;
        RunGuarded("MessagePostClick", [this] { PostClick(); });
    };
    FEditor->OnReady = [this] { FEditor->FocusEditor(); };
    layout->addWidget(FEditor, 1);
    resize(573, 554);
}

TMessageEditor::~TMessageEditor() = default;

bool TMessageEditor::Posting() const {
    return FRunner->Busy();
}

void TMessageEditor::Compose(const TComposeRequest& request) {
    // A missing template fails the opening before anything is shown.
    const std::string templateText = ReadMessageTemplate();
    // Starts from a blank post, so a new topic keeps the default conversation and parent numbers;
    // only a reply sets them.
    FPost = TMessagePost{};
    FPost.GroupID = request.GroupID;
    FPost.UserID = request.UserID;
    FIsReply = request.IsReply;
    FModerated = request.Moderated;
    if (FIsReply) {
        FPost.ConversationID = request.ConversationID;
        FPost.ParentID = request.ParentID;
    }
    FGroupName->setText(Q(request.GroupPath));
    FUserName->setText(Q(request.ScreenName));
    // The empty message also serves a reply that has nothing to quote.
    std::string html = EmptyMessage(templateText);
    if (FIsReply) {
        FSubject->setText(Q(ReplySubject(request.Subject)));
        if (!request.Quote.empty()) html = QuoteMessage(templateText, request.Quote);
    }
    FEditor->LoadHTML(html);
    if (const TDesktop* desktop = CurrentDesktop()) {
        const TRect& pos = desktop->Options().MessageEditorPos;
        // A stored rectangle without width or height, such as 0, 0, 0, 0, is passed over, and the
        // size set in the constructor stands.
        if (pos.Right > pos.Left && pos.Bottom > pos.Top) setGeometry(ToQRect(pos));
    }
    show();
    raise();
    activateWindow();
    // The focus waits until the editor is ready. A reply has its subject already and starts in the
    // text; a new message starts at the subject.
    FEditor->WhenReady([this](bool) {
        if (FIsReply)
            FEditor->FocusEditor();
        else
            FSubject->setFocus();
    });
}

// The text comes back through a callback, so a second click can get past this test before the
// first has started sending. StartPost therefore tests again.
void TMessageEditor::PostClick() {
    if (Posting() || FPosted) return;
    FEditor->GetBodyHTML([this](const std::string& html) {
        RunGuarded("PostMessage", [this, &html] { StartPost(html); });
    });
}

void TMessageEditor::StartPost(const std::string& bodyHTML) {
    if (Posting() || FPosted) return;
    // Kept through a log-off or a change of user: it never posts as someone else.
    const TCurrentUser* user = CurrentUser();
    if (!user || !user->LoggedIn() || user->UserID() != FPost.UserID) {
        UserPrompter().OpenMessage(TPromptKind::pkInformation,
                                   NoLongerLoggedInMessage(FUserName->text().toStdString()));
        return;
    }
    const std::string subject = FSubject->text().toStdString();
    // Its message reaches the user through the guard; nothing is sent.
    ValidateMessage(subject, bodyHTML);
    // The task gets its own copy, so nothing done in the window while it runs can change what is
    // sent.
    TMessagePost post = FPost;
    // Sent with the apostrophes doubled (by the form's fields).
    post.Subject = subject;
    post.Body = bodyHTML;
    post.InstallID = InstallID();
    // A Send function set on the editor takes the place of PostMessage.
    auto send = Send ? Send : [](const TMessagePost& p) { return PostMessage(p); };
    // Shared by both functions below: the task fills it and PostDone reads it, after StartPost has
    // returned.
    auto result = std::make_shared<TPostResult>();
    setCursor(Qt::BusyCursor);
    const bool started =
        FRunner->Run([send, post, result] { *result = send(post); },
                     [this, result](const std::string& error) { PostDone(*result, error); });
    // When the runner does not take the task, PostDone will not come to put the cursor back.
    if (!started) unsetCursor();
}

// Distinguishes three outcomes. An error text means the sending itself failed, and Posted being
// false means the message was refused with a reason; both leave the window open with its text, so
// the user can try again. Only a posted message closes it.
void TMessageEditor::PostDone(const TPostResult& result, const std::string& error) {
    unsetCursor();
    if (!error.empty()) {
        AddAppLog("Message post failed: " + error);
        UserPrompter().OpenMessage(TPromptKind::pkError, error);
        return;
    }
    if (!result.Posted) {
        AddAppLog("Message post refused for group " + std::to_string(FPost.GroupID));
        UserPrompter().OpenMessage(TPromptKind::pkInformation, result.Error);
        return;
    }
    // Must precede close: the text still counts as modified, and closeEvent would ask whether to
    // discard a message already sent.
    FPosted = true;
    ShowPostedReminder();
    close();
}

void TMessageEditor::ShowPostedReminder() {
    // The editor closes now: the box belongs to its parent.
    OpenReminder(FModerated ? TReminderMessage::rmModeratedPost : TReminderMessage::rmActivePost,
                 parentWidget(), "PostReminder");
}

std::string NoLongerLoggedInMessage(const std::string& screenName) {
    return "You are no longer logged in as " + screenName + ".";
}

// Tells a quitting program whether this window can go now. False means the question has been put;
// its answer comes later through closeEvent, which then resumes or drops the quit.
bool TMessageEditor::CloseQuery() {
    if (FMayClose || FPosted || !FEditor->GetModified()) return true;
    // Asks as the close box does; the program stays until the text is discarded.
    close();
    return false;
}

void TMessageEditor::closeEvent(QCloseEvent* event) {
    if (!FMayClose && !FPosted && FEditor->GetModified()) {
        // The close is refused for now, because the answer arrives in a callback after this event
        // is over. FAsking keeps further close attempts from opening a second question.
        event->ignore();
        if (FAsking) return;
        FAsking = true;
        DiscardMessageText(this, [this](bool discard) {
            FAsking = false;
            if (!discard) return DropQuit();
            // Set before close is called again, so that the second closeEvent goes straight to
            // storing the bounds. The quit resumes only after that.
            FMayClose = true;
            close();
            GoOnWithQuit();
        });
        return;
    }
    StoreBounds();
    event->accept();
}

void TMessageEditor::StoreBounds() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    // The position is kept in the desktop's options even if saving fails. A failed save is only
    // logged, as an exception here would interrupt the closing.
    desktop->Options().MessageEditorPos = ToTRect(geometry());
    try {
        desktop->SaveSettings();
    } catch (const std::exception& e) {
        AddAppLog(std::string("The message editor's position was not saved: ") + e.what());
    }
}

void TMessageEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    // Native windows may not exist before the first show, so the link to the owner is made here
    // and only when both handles are there.
    if (owner && owner->windowHandle() && windowHandle())
        windowHandle()->setTransientParent(owner->windowHandle());
}

bool TMessageEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FSubject && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
            FEditor->FocusEditor();
            // The key is consumed, otherwise Tab would go on to move the focus to the next widget
            // in the tab order.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The caller gets a borrowed pointer, as the editor deletes itself on closing. If Compose throws,
// for instance over a missing template, no close will ever come, so the editor is deleted here and
// the error passed on.
TMessageEditor* OpenMessageEditor(QWidget* parent, const TComposeRequest& request) {
    auto* editor = new TMessageEditor(parent);
    try {
        editor->Compose(request);
    } catch (...) {
        delete editor;
        throw;
    }
    return editor;
}

}  // namespace orinthe
