/*
 * Shows a discussion group as a header tree above a message browser. Two background runners feed
 * it: one loads or refreshes a group's headers behind a progress box, the other fetches single
 * messages. Work gets copied values, leaves its result in a shared object, and a callback on the
 * GUI thread hands it to the session and then to the widgets. FGeneration guards that return path:
 * closing a group raises it, and a callback started under an older number drops its result. The
 * view points into the session's tree, so it must be detached before the session closes or gives
 * the tree away.
 */
#include "community/Discussion/NewsgroupContentFrames.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "community/Accounts/Core/CommunityLogins.h"
#include "community/Tasks/Core/CommunityTasks.h"
#include "community/Discussion/Core/HeaderDownloaders.h"
#include "community/Discussion/Core/NewsgroupPages.h"
#include "community/Discussion/HeaderTreeFrames.h"
#include "community/Tasks/QtCommunityHosts.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "reading/Links/SmartLinks.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "ui/BrowserPrinting.h"
#include "shell/Content/Core/ContentLinks.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

QString Q(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

constexpr const char* kToolbarName = "DiscussionToolbar";
constexpr const char* kBlankPage = "about:blank";
// The browser's text sizes, smallest to largest (the content frames' zoom levels 0 to 4).
constexpr int32_t kTextSizePercents[] = {70, 85, 100, 115, 130};

// The download's calls, passed to the box on the GUI thread (dropped once it is gone).
class TPostedProgress : public IHeaderDownloadProgress {
  public:
    // Made on the GUI thread while the dialog still exists; afterwards the worker uses it without
    // touching the dialog itself.
    TPostedProgress(TDownloadProgressDlg* dialog, std::shared_ptr<std::atomic<bool>> stopped,
                    std::shared_ptr<std::string> report)
        : FPost(GuiPoster(dialog)), FDialog(dialog), FStopped(std::move(stopped)),
          FReport(std::move(report)) {}
    void SetMessageText(const std::string& text) override {
        // The text is captured by value, since the worker's string may be gone when the posted
        // call runs.
        Post([text](TDownloadProgressDlg& d) { d.MessageLabel()->setText(Q(text)); });
    }
    void SetProgressText(const std::string& text) override {
        Post([text](TDownloadProgressDlg& d) { d.ProgressLabel()->setText(Q(text)); });
    }
    void SetProgressRange(int32_t maximum) override {
        // A maximum of 0 puts the bar back into its busy state without a percentage.
        Post([maximum](TDownloadProgressDlg& d) { d.Bar()->setRange(0, maximum); });
    }
    void SetProgressPosition(int32_t position) override {
        Post([position](TDownloadProgressDlg& d) { d.Bar()->setValue(position); });
    }
    // Read directly by the worker, without a post, so a click on Stop is seen at the next poll
    // even if the GUI thread has calls queued.
    bool Stopped() override { return *FStopped; }
    // Collects errors instead of showing them, because the worker may not open a window. Reports
    // "A" and "B" end up as "A", a blank line, "B". The string has no lock: StartTask's callback
    // reads it after the work has ended.
    void ShowError(const std::string& text) override {
        *FReport += (FReport->empty() ? "" : "\r\n\r\n") + text;
    }

  private:
    void Post(std::function<void(TDownloadProgressDlg&)> call) {
        // The dialog is tested inside the posted call, not before posting, because it can be
        // deleted between the two.
        FPost([dialog = FDialog, call = std::move(call)] {
            if (dialog) call(*dialog);
        });
    }
    TCommunityTaskRunner::TPoster FPost;
    // Read only on the GUI thread, in the posted calls.
    QPointer<TDownloadProgressDlg> FDialog;
    // Shared with the dialog, as is the report below: the box deletes itself on closing while the
    // worker may still be polling the flag.
    std::shared_ptr<std::atomic<bool>> FStopped;
    std::shared_ptr<std::string> FReport;
};

}  // namespace

// The Stop button merely sets the shared flag. The box stays up until the work has noticed the
// flag and returned, and StartTask's callback then closes it.
TDownloadProgressDlg::TDownloadProgressDlg(QWidget* parent)
    : QDialog(parent), FMessage(new QLabel(Q(OneMomentText), this)), FProgress(new QLabel(this)),
      FBar(new QProgressBar(this)), FStop(new QPushButton("Stop", this)),
      FStopped(std::make_shared<std::atomic<bool>>(false)),
      FReport(std::make_shared<std::string>()) {
    setProperty(kHelpContextProperty, kMessagesHelpContext);
    setObjectName("DownloadProgressDlg");
    setWindowTitle(DownloadingMessagesCaption);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FMessage);
    layout->addWidget(FProgress);
    layout->addWidget(FBar);
    layout->addWidget(FStop, 0, Qt::AlignRight);
    // A range of 0 to 0 makes the bar show activity until the download posts a real maximum.
    FBar->setRange(0, 0);
    FStop->setObjectName("StopButton");
    connect(FStop, &QPushButton::clicked, this, [this] {
        *FStopped = true;
        // One click is enough; the greyed button shows that the request was taken while the worker
        // winds down.
        FStop->setEnabled(false);
    });
    resize(360, 130);
}

// Objects from repeated calls share the same flag and report, so the dialog's Stop reaches them
// all.
std::shared_ptr<IHeaderDownloadProgress> TDownloadProgressDlg::Progress() {
    return std::make_shared<TPostedProgress>(this, FStopped, FReport);
}

// The frame ------------------------------------------------------------------------------------

TNewsgroupContentFrame::TNewsgroupContentFrame(int32_t userID, std::string screenName,
                                               const TDiscussionServerState* state, QWidget* parent)
    : TContentFrame(parent), FState(state), FSession(userID, std::move(screenName)),
      FRunner(std::make_unique<TCommunityTaskRunner>(GuiPoster(this))),
      FFetcher(std::make_unique<TCommunityTaskRunner>(GuiPoster(this))),
      FHeaderTree(new THeaderTreeFrame(this)), FSplitter(new QSplitter(Qt::Vertical, this)),
      FBrowser(new TBrowserView(FSplitter)), FReadTimer(new QTimer(this)),
      FHeaderMenu(new QMenu(this)) {
    setObjectName("NewsgroupContentFrame");
    setProperty(kHelpContextProperty, kNewsgroupHelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The manager or the toolbar may be missing; the frame is then laid out without one.
    if (TToolbarManager* manager = ToolbarManager()) FToolbar = manager->CreateToolbar(kToolbarName, this);
    if (FToolbar) {
        layout->addWidget(FToolbar);
        FToolbar->OnButtonClick = [this](TImageButton* button) {
            const std::string name = button->objectName().toStdString();
            RunGuarded("DiscussionToolbarClick", [this, name] { ToolbarClick(name); });
        };
    }
    // The browser was created as a child of the splitter and is already in it, so index 0 is what
    // puts the tree on top.
    FSplitter->insertWidget(0, FHeaderTree);
    FSplitter->setHandleWidth(6);
    FSplitter->setChildrenCollapsible(false);
    // The heights act as weights: with 938 pixels to share, the tree gets 258 and the message 680.
    FSplitter->setSizes({129, 340});
    layout->addWidget(FSplitter);

    FBrowser->setObjectName("MessageBrowser");
    FBrowser->SetLinkSchemes({"http", "https", "mailto"});
    FBrowser->SetLinkHandler([this](const TLinkRequest& request) {
        // While a group's About page loads, its requests are left to the browser. Once the flag is
        // cleared, a link goes to FollowLink and the message stays on screen.
        if (FLoadingAboutPage) return TLinkAction::laFollow;
        // Falls back to the link as written when the request carries no resolved address.
        const std::string link = request.Url.empty() ? request.Href : request.Url;
        RunGuarded("MessageLinkClick", [this, link] { FollowLink(link); });
        return TLinkAction::laHandled;
    });
    // Cleared whatever the argument says; a flag left standing would let later link clicks replace
    // the message in the browser.
    connect(FBrowser, &TBrowserView::PageReady, this, [this](bool) { FLoadingAboutPage = false; });
    // The message's own menu: Copy (with a selection) and Print.
    connect(FBrowser, &TBrowserView::ContextMenuRequested, this,
            [this](const TContextMenuRequest& request) {
                FCopyItem->setEnabled(!request.SelectionText.empty());
                FMessageMenu->popup(request.ScreenPos);
            });
    FMessageMenu = new QMenu(this);
    FCopyItem = FMessageMenu->addAction("Copy");
    FCopyItem->setObjectName("CopyMenu");
    connect(FCopyItem, &QAction::triggered, this, [this] { FBrowser->CopySelection(); });
    FMessageMenu->addSeparator();
    QAction* print = FMessageMenu->addAction("Print");
    print->setObjectName("PrintMenu");
    connect(print, &QAction::triggered, this,
            [this] { RunGuarded("PrintMenuClick", [this] { Print(false); }); });
    FShowSourceItem = FMessageMenu->addAction("Show Source");
    FShowSourceItem->setObjectName("ShowSourceItem");
    // The item exists in any case, so the rest of the code needs no test for it; the "dev" switch
    // just decides whether it is seen.
    FShowSourceItem->setVisible(HasSwitch("dev") || GetSwitchFlag("dev", false));
    connect(FShowSourceItem, &QAction::triggered, this, [this] { ShowSource(); });
    // Verse pop-ups over scripture links.
    connect(FBrowser, &TBrowserView::LinkHovered, this,
            [](const TLinkHover& hover) { ReportLinkHover(hover, TBookID{}); });
    // Keys of the message go to the main window's menu shortcuts.
    FBrowser->SetKeyHandler([this](const QKeyEvent& event) {
        // Shift and Ctrl arrive as key presses of their own before the key they modify; they are
        // passed over so that the whole combination is looked up.
        if (event.key() == Qt::Key_Shift || event.key() == Qt::Key_Control) return false;
        TKeyShift key;
        key.Key = event.key();
        // Ctrl+Shift+P, for example, becomes the key P with ssCtrl and ssShift both set.
        key.Shift = static_cast<uint8_t>(((event.modifiers() & Qt::ControlModifier) ? ssCtrl : 0) |
                                         ((event.modifiers() & Qt::ShiftModifier) ? ssShift : 0));
        // HasShell is asked first, so without a main window the key counts as not handled and
        // Shell() is not called.
        return HasShell() && Shell().MenuShortcut(key);
    });

    // Selecting a header starts the message path: ShowMessage finds the text, ShowMessageText
    // displays it and starts the read timer, and MessageStayed follows if the user stays.
    FHeaderTree->OnSelect = [this](THeaderTreeFrame&, THeaderNode& header) { ShowMessage(header); };
    FReadTimer->setInterval(MsgReadDelayMs);
    // One shot per displayed page: moving to another header stops the timer, so a message merely
    // passed by does not reach MessageStayed.
    FReadTimer->setSingleShot(true);
    connect(FReadTimer, &QTimer::timeout, this,
            [this] { RunGuarded("MsgReadTimer", [this] { MessageStayed(); }); });

    QAction* unread = FHeaderMenu->addAction("Mark as Unread");
    unread->setObjectName("MarkUnreadItem");
    connect(unread, &QAction::triggered, this,
            [this] { RunGuarded("MarkUnreadItemClick", [this] { MarkUnreadClick(); }); });
    // Asked as the menu opens, because the answer changes with the selected message and with the
    // read timer.
    connect(FHeaderMenu, &QMenu::aboutToShow, this,
            [this, unread] { unread->setEnabled(FSession.CanMarkUnread()); });
    FHeaderTree->Tree()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FHeaderTree->Tree(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) {
                const QModelIndex index = FHeaderTree->Tree()->indexAt(at);
                // MarkUnread takes no header and works on the session's current message, so the
                // row under the pointer is made current before the menu opens. A click below the
                // last row leaves the selection alone.
                if (index.isValid()) FHeaderTree->Tree()->setCurrentIndex(index);
                // The tree is a scroll area and reports the point in its viewport's coordinates,
                // so the viewport has to do the mapping.
                FHeaderMenu->popup(FHeaderTree->Tree()->viewport()->mapToGlobal(at));
            });
    ShowMessageText({});
}

TNewsgroupContentFrame::~TNewsgroupContentFrame() {
    ResetSmartLinks();
    // A task callback that still arrives during destruction finds a different generation and
    // leaves the session and the widgets alone.
    ++FGeneration;
    // Asks a running download to end early, so that nothing waits on it longer than needed.
    if (FProgressDlg) *FProgressDlg->StopFlag() = true;
    // Child widgets are destroyed after the members, so the tree view would outlive the session's
    // headers; it lets go of them here.
    FHeaderTree->SetHeaders(0, nullptr);
}

// Speaks for the header tasks alone. A message being fetched on FFetcher does not count, so it
// does not hold up opening or refreshing a group.
bool TNewsgroupContentFrame::Busy() const { return FRunner->Busy(); }

// Runs the work on FRunner behind a progress box and passes its result to done on the GUI thread.
// The result given to done has a Root, if need be an empty one. After a change of generation, or
// when the runner refuses the task, done is not called; callers therefore test Busy first.
void TNewsgroupContentFrame::StartTask(
    const std::string& caption,
    std::function<TGroupLoad(std::shared_ptr<IHeaderDownloadProgress>)> work,
    std::function<void(TGroupLoad)> done) {
    auto* dialog = new TDownloadProgressDlg(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(Q(caption));
    FProgressDlg = dialog;
    auto progress = dialog->Progress();
    auto report = dialog->Report();
    auto result = std::make_shared<TGroupLoad>();
    // Taken now, so a caller that closes the old group must do so before StartTask, or its own
    // result would be dropped.
    const int32_t generation = FGeneration;
    const bool started = FRunner->Run(
        [work = std::move(work), progress, result] { *result = work(progress); },
        [this, dialog = QPointer<TDownloadProgressDlg>(dialog), result, report, generation,
         done = std::move(done)](const std::string& error) {
            // Comes before the generation test, so the box of an abandoned task goes away too.
            if (dialog) dialog->close();
            if (generation != FGeneration) return;
            // An error set by the work itself takes precedence over the runner's text. Collected
            // reports are then added below it: error "A" and report "B" give "A", a blank line,
            // "B".
            if (!error.empty() && result->Error.empty()) result->Error = error;
            if (!report->empty())
                result->Error += (result->Error.empty() ? "" : "\r\n\r\n") + *report;
            // Work that threw has assigned no result and so no tree; an empty root spares the
            // callers a null test.
            if (!result->Root) result->Root = std::make_unique<THeaderNode>();
            done(std::move(*result));
        });
    // No callback will come for a refused task, so the box, not yet shown, is removed here.
    if (!started) {
        dialog->deleteLater();
        return;
    }
    // Returns at once, unlike exec, so the GUI thread goes on to handle the worker's progress
    // calls.
    dialog->open();
}

// The group must not be null. It is set in the session before the load starts, so the caption
// shows its path at once, while the tree follows when the task is done. A call during another
// header task is ignored.
void TNewsgroupContentFrame::OpenGroup(const std::string& userFolder,
                                       const std::string& discussionFolder, TNewsgroupNode* group,
                                       std::shared_ptr<TNewsgroupNode> keep) {
    if (Busy()) return;
    // Raises the generation, so it has to run before StartTask records the number.
    CloseGroup();
    FSavedGroupID = 0;
    FDiscussionFolder = discussionFolder;
    FSession.SetGroup(group, std::move(keep), userFolder);
    CaptionChanged();
    // The worker gets copies of the ID and the offline state; the node and the session stay with
    // the GUI thread.
    const int32_t groupID = group->GroupID;
    const bool offline = OfflineMode(FState);
    StartTask(
        DownloadingMessagesCaption,
        [userFolder, discussionFolder, groupID, offline](auto progress) {
            // Offline, the function stays empty and LoadGroup is given no means of fetching new
            // headers.
            TNewHeaderSource download;
            if (!offline)
                download = [progress](int32_t id, THeaderNode& root) {
                    DownloadNewHeaders(id, root, *progress, false);
                };
            return TGroupSession::LoadGroup(userFolder, discussionFolder, groupID, download);
        },
        [this](TGroupLoad load) {
            // Both copies are taken before load is moved into the session.
            FLastError = load.Error;
            const std::string error = load.Error;
            // The session takes the tree first; the view is then given the pointer the session
            // holds.
            FSession.Opened(std::move(load), NowAsDateTime());
            FHeaderTree->SetHeaders(FSession.GroupID(), FSession.Root());
            CaptionChanged();
            ShowAboutOrEmpty();
            // Reported last, so that whatever did load is already on screen behind the message.
            if (!error.empty()) UserPrompter().OpenMessage(TPromptKind::pkError, error);
        });
}

void TNewsgroupContentFrame::ShowAboutOrEmpty() {
    const TNewsgroupNode* group = FSession.Group();
    if (group && !group->AboutPage.empty()) {
        // Set before LoadUrl, because the link handler consults it for the requests this load
        // causes.
        FLoadingAboutPage = true;
        FBrowser->LoadUrl(QUrl(Q(AboutPageURL(group->AboutPage))), TPageTrust::ptContent);
        return;
    }
    ShowMessageText({});
}

// Does not cancel running work: a load or fetch finishes in the background, and the raised
// generation makes its callback discard the result.
void TNewsgroupContentFrame::CloseGroup() {
    ++FGeneration;
    FReadTimer->stop();
    FHeaderTree->DropTreeState();
    // Must precede FSession.Close, which ends the life of the headers the view points to.
    FHeaderTree->SetHeaders(0, nullptr);
    FSession.Close();
}

// Swaps in a new node for the group already open, keeping its loaded tree. Null or a node of
// another group is ignored.
void TNewsgroupContentFrame::TakeGroupNode(TNewsgroupNode* group,
                                           std::shared_ptr<TNewsgroupNode> keep) {
    if (!group || group->GroupID != FSession.GroupID()) return;
    FSession.SetGroup(group, std::move(keep), FSession.UserFolder());
    if (FSession.Root()) {
        // The counts come from the loaded tree: with 40 messages of which 12 are read, the new
        // node shows 40 and 12 whatever it held before.
        group->SetMessageCount(FSession.Root()->MessageCount());
        group->SetReadCount(FSession.Root()->ReadCount());
    }
}

void TNewsgroupContentFrame::ShowMessage(THeaderNode& header) {
    FReadTimer->stop();
    FSession.ShowMessage(header.ConversationID, header.MessageID, header.Subject);
    // Copied, because the header may be deleted by a refresh or a close before the fetch returns.
    const int32_t conversation = header.ConversationID;
    const int32_t message = header.MessageID;
    // A text already in the store is shown at once, without the fetcher.
    if (auto stored = FSession.StoredMessage(conversation, message)) {
        ShowMessageText(*stored);
        return;
    }
    const int32_t groupID = FSession.GroupID();
    auto fetched = std::make_shared<TFetchedMessage>();
    const int32_t generation = FGeneration;
    const auto run = [this, groupID, conversation, message, fetched, generation] {
        FFetcher->Run([=] { *fetched = FetchMessage(groupID, conversation, message); },
                      [this, conversation, message, fetched, generation](const std::string& error) {
                          if (generation != FGeneration) return;
                          if (!error.empty()) {
                              UserPrompter().OpenMessage(TPromptKind::pkError, error);
                              return;
                          }
                          // A message that was not found stays out of the store, though the text
                          // that came with it is still shown below.
                          if (fetched->Found)
                              FSession.StoreMessage(conversation, message, fetched->Text);
                          // A header no longer selected keeps its text in the store only.
                          if (FSession.CurrentConversation() == conversation &&
                              FSession.CurrentMessage() == message)
                              ShowMessageText(fetched->Text);
                      });
    };
    if (!FFetcher->Busy()) {
        run();
        return;
    }
    // One fetch at a time: the newest waits for the running one.
    auto retry = std::make_shared<std::function<void()>>();
    // A strong pointer here would make the function own itself and never be freed. The pending
    // timer call holds the strong one, so the function goes when no further call is scheduled.
    std::weak_ptr<std::function<void()>> self = retry;
    *retry = [this, run, self, conversation, message, generation] {
        // Select A, B and C quickly: A is being fetched while B and C wait. At its next turn B
        // sees that C is current and gives up; C runs once A is done.
        if (generation != FGeneration || FSession.CurrentMessage() != message ||
            FSession.CurrentConversation() != conversation)
            return;
        if (FFetcher->Busy()) {
            // The lock succeeds during a timer call, as that call still holds the function; the
            // new timer then keeps it for the next 50 ms.
            if (auto again = self.lock()) QTimer::singleShot(50, this, [again] { (*again)(); });
            return;
        }
        run();
    };
    QTimer::singleShot(50, this, [retry] { (*retry)(); });
}

// The session must already hold the message's IDs, since the abuse link is built from its current
// conversation and message. Empty text gives an empty page without that link.
void TNewsgroupContentFrame::ShowMessageText(const std::string& text) {
    FReadTimer->stop();
    // Keeps the text as received, without the link added below.
    FMessageText = text;
    std::string html = text;
    if (!text.empty())
        html += AbuseLinkHTML(FSession.GroupID(), FSession.CurrentConversation(),
                              FSession.CurrentMessage(), FSession.UserID(), AbuseCheckFactor());
    // Showing a message may interrupt an About page still loading; without this, the message's
    // links would be followed inside the browser.
    FLoadingAboutPage = false;
    FBrowser->LoadHtml(ProduceMessagePage(ReadMsgReadTemplate(), html), QUrl(kBlankPage),
                       TPageTrust::ptContent);
    // The full delay counts from here, the earlier run having been stopped above.
    FReadTimer->start();
}

void TNewsgroupContentFrame::ShowSource() {
    FBrowser->ShowSourceWindow(GetCaption(), "MessageSourceView");
}

void TNewsgroupContentFrame::MessageStayed() {
    FReadTimer->stop();
    FSession.MessageStayed();
}

void TNewsgroupContentFrame::MarkUnreadClick() {
    // A delay still running would otherwise hand the message to MessageStayed right after it was
    // marked unread.
    FReadTimer->stop();
    FSession.MarkUnread();
}

void TNewsgroupContentFrame::MarkAllRead() {
    // There is no tree while a load or refresh is under way.
    if (!FSession.Root()) return;
    FSession.MarkAllRead();
    // The session changes the headers behind the view's back, so the rows have to be redrawn.
    FHeaderTree->RefreshAll();
}

// Nothing changes unless the answer is Yes; No is the answer passed to the prompt as its last
// argument.
void TNewsgroupContentFrame::MarkAllReadClick() {
    if (!FSession.Group() || !FSession.Root()) return;
    if (UserPrompter().Ask(TPromptKind::pkConfirmation, ConfirmMarkAllReadText,
                           TPromptButtons::pbYesNo, TPromptAnswer::paNo) == TPromptAnswer::paYes)
        MarkAllRead();
}

// Lends the session's tree to the worker, which adds the new headers to it, and takes it back in
// the callback. The checks matter: starting while busy would take the tree away with no task to
// return it.
void TNewsgroupContentFrame::RefreshClick() {
    if (!FSession.Group() || !FSession.Root() || Busy()) return;
    // Saved while the view still has its rows; the next step empties it.
    FHeaderTree->SaveTreeState();
    // The task has the tree until it returns: the view lets go of it first.
    FHeaderTree->SetHeaders(0, nullptr);
    FReadTimer->stop();
    // A std::function must be copyable and a unique_ptr is not, hence the shared holder. The
    // worker moves the tree out of it once.
    auto holder = std::make_shared<std::unique_ptr<THeaderNode>>(FSession.TakeTree());
    const std::string userFolder = FSession.UserFolder();
    const std::string discussionFolder = FDiscussionFolder;
    const int32_t groupID = FSession.GroupID();
    const bool offline = OfflineMode(FState);
    StartTask(
        DownloadingMessagesCaption,
        [holder, userFolder, discussionFolder, groupID, offline](auto progress) {
            TNewHeaderSource download;
            if (!offline)
                download = [progress](int32_t id, THeaderNode& root) {
                    DownloadNewHeaders(id, root, *progress, false);
                };
            return TGroupSession::RefreshGroup(userFolder, discussionFolder, groupID,
                                               std::move(*holder), download);
        },
        [this, groupID](TGroupLoad load) {
            FLastError = load.Error;
            const std::string error = load.Error;
            // Runs after a failed refresh as well, so the session has a tree again in either case.
            FSession.Refreshed(std::move(load), NowAsDateTime());
            FHeaderTree->SetHeaders(groupID, FSession.Root());
            // Needs the rows to exist, so it follows SetHeaders.
            FHeaderTree->RestoreTreeState();
            ShowMessageText({});
            // ShowMessageText has just started the timer; on an empty page there is nothing the
            // user could have stayed on.
            FReadTimer->stop();
            if (!error.empty()) UserPrompter().OpenMessage(TPromptKind::pkError, error);
        });
}

// Dereferences the group without a test, so callers check it first. The reply fields keep their
// defaults and ReplyClick fills them in.
TComposeRequest TNewsgroupContentFrame::ComposeRequest() const {
    TComposeRequest request;
    request.GroupID = FSession.GroupID();
    request.GroupPath = FSession.Group()->GetPath();
    request.Moderated = FSession.Group()->Moderated;
    request.ScreenName = FSession.ScreenName();
    request.UserID = FSession.UserID();
    return request;
}

void TNewsgroupContentFrame::NewMessageClick() {
    if (!FSession.Group()) return;
    // Comes before OnCompose so that no editor opens for a user who may not post; no result is
    // tested, so a refusal has to arrive as an exception.
    FSession.CheckCanPost();
    if (OnCompose) OnCompose(*this, ComposeRequest());
}

void TNewsgroupContentFrame::ReplyClick() {
    // An ID of 0 means that no message is selected. This is tested before the group, so the user
    // gets the hint even when no group is open.
    if (FSession.CurrentConversation() == 0 || FSession.CurrentMessage() == 0) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, SelectMessageFirstText);
        return;
    }
    if (!FSession.Group()) return;
    FSession.CheckCanPost();
    TComposeRequest request = ComposeRequest();
    request.IsReply = true;
    // Quotes just what is selected in the browser; without a selection the quotation is empty.
    request.Quote = FBrowser->selectedText().toStdString();
    request.Subject = FSession.CurrentSubject();
    request.ParentID = FSession.CurrentMessage();
    request.ConversationID = FSession.CurrentConversation();
    if (OnCompose) OnCompose(*this, request);
}

// Names are compared without regard to case, and an unknown one does nothing.
void TNewsgroupContentFrame::ToolbarClick(const std::string& name) {
    if (SameTextNoCase(name, "newbtn")) NewMessageClick();
    else if (SameTextNoCase(name, "replybtn")) ReplyClick();
    else if (SameTextNoCase(name, "refreshbtn")) RefreshClick();
    else if (SameTextNoCase(name, "markallbtn")) MarkAllReadClick();
}

std::string TNewsgroupContentFrame::GetCaption() {
    if (FSession.Group()) return FSession.Group()->GetPath();
    return Waiting() ? "Discussion Group" : std::string();
}

// While no group is set, the ID given to WaitForGroup stands in, so the address still names the
// group being waited for.
std::string TNewsgroupContentFrame::GetContentURL() {
    return GetGroupContentURL(FSession.Group() ? FSession.GroupID() : FSavedGroupID);
}

// Shows a reason in place of a group that cannot be opened yet. Ignored once a group is set or
// while one is loading.
void TNewsgroupContentFrame::WaitForGroup(int32_t groupID, const std::string& reason) {
    if (Busy() || FSession.Group()) return;
    FSavedGroupID = groupID;
    FWaitReason = reason;
    FReadTimer->stop();
    FMessageText.clear();
    FLoadingAboutPage = false;
    // The reason is plain text and is escaped, so an ampersand in it shows as itself. The page is
    // loaded directly, not through ShowMessageText, which would start the read timer.
    FBrowser->LoadHtml(ProduceMessagePage(ReadMsgReadTemplate(), "<p>" + EscapeHTML(reason) + "</p>"),
                       QUrl(kBlankPage), TPageTrust::ptContent);
    CaptionChanged();
}

void TNewsgroupContentFrame::SetUser(int32_t userID, std::string screenName) {
    // With a group open the session keeps its user, so the posts and read marks of that group stay
    // with one account.
    if (!FSession.Group()) FSession.SetUser(userID, std::move(screenName));
}

// Returns the level nearest to the browser's percentage, starting from level 2 (100). At 110 the
// distance is 10 to level 2 and 5 to level 3 (115), so the result is 3.
int32_t TNewsgroupContentFrame::GetZoom() {
    const int32_t percent = FBrowser->ZoomPercent();
    int32_t best = 2;
    for (int32_t i = 0; i < 5; ++i)
        if (std::abs(kTextSizePercents[i] - percent) < std::abs(kTextSizePercents[best] - percent))
            best = i;
    return best;
}

void TNewsgroupContentFrame::SetZoom(int32_t level) {
    TContentFrame::SetZoom(level);
    // Levels outside the table are brought to its ends: 7 becomes 4, or 130 percent.
    FBrowser->SetZoomPercent(kTextSizePercents[std::clamp(level, 0, 4)]);
}

void TNewsgroupContentFrame::Copy() {
    TContentFrame::Copy();
    FBrowser->CopySelection();
}

void TNewsgroupContentFrame::Print(bool preview) {
    TContentFrame::Print(preview);
    if (preview) {
        FBrowser->ShowPrintPreview(Q(GetCaption()));
        return;
    }
    // Shared, because the dialog has just a raw pointer: the connection below keeps the printer
    // alive as long as the dialog.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(Q(GetCaption()));
    TBrowserPrinting::SetPageMargins(*printer);
    auto* dialog = new QPrintDialog(printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Printing may go on after the dialog is deleted; the otherwise empty callback holds the
    // printer until PrintTo is finished with it.
    connect(dialog, &QDialog::accepted, this,
            [this, printer] { FBrowser->PrintTo(printer.get(), [printer](bool) {}); });
    dialog->open();
}

uint32_t TNewsgroupContentFrame::GetCapabilities() {
    return TContentFrame::GetCapabilities() | kCapabilityPrint;
}

}  // namespace orinthe
