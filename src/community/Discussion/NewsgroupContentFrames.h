// The content window of one discussion group: the header tree on top, the selected message below
// in a browser view that runs no page script and follows no link itself, and the toolbar
// "DiscussionToolbar" (New, Reply, Refresh, Mark all read). Opening and Refresh load the header
// cache as a task under the window-modal "Downloading Messages" box (Stop ends the download
// between requests); the tree belongs to the task until it returns, so the view shows nothing of
// it meanwhile. A message shown for a second is marked read.
//
// Links in a message reach the program's link handling (OnFollowLink) for http, https and mailto;
// every other scheme, "file:" among them, is refused. Only the group's about page and its
// redirects load into the pane itself.
//
// Thread-safety: GUI thread only; the tasks touch only what they were given.
#pragma once

#include <QDialog>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "community/Discussion/Core/GroupSessions.h"
#include "community/Discussion/Core/HeaderDownloaders.h"
#include "shell/Content/ContentFrames.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTimer;

namespace orinthe {

class TDiscussionServerState;

class TBrowserView;
class TCommunityTaskRunner;
class THeaderTreeFrame;
class TUIToolbar;

inline constexpr int MsgReadDelayMs = 1000;
inline constexpr int32_t kNewsgroupHelpContext = 1070;

// "Downloading Messages": the texts and the bar of a header download, and Stop.
class TDownloadProgressDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TDownloadProgressDlg(QWidget* parent);
    QLabel* MessageLabel() const { return FMessage; }
    QLabel* ProgressLabel() const { return FProgress; }
    QProgressBar* Bar() const { return FBar; }
    QPushButton* StopButton() const { return FStop; }
    // Read by the task; set by Stop (and by the frame's closing).
    const std::shared_ptr<std::atomic<bool>>& StopFlag() const { return FStopped; }
    // The download's view of the box, for the worker.
    std::shared_ptr<IHeaderDownloadProgress> Progress();
    // What the download had to tell the user: written by the worker, read once it has ended and
    // the box is closed (a box of its own would be freed with this one).
    const std::shared_ptr<std::string>& Report() const { return FReport; }

  private:
    QLabel* FMessage;
    QLabel* FProgress;
    QProgressBar* FBar;
    QPushButton* FStop;
    std::shared_ptr<std::atomic<bool>> FStopped;
    std::shared_ptr<std::string> FReport;
};

// What New and Reply hand to the message editor.
struct TComposeRequest {
    int32_t GroupID = 0;
    std::string GroupPath;
    bool Moderated = false;
    std::string ScreenName;
    int32_t UserID = 0;
    bool IsReply = false;
    std::string Quote;
    std::string Subject;
    int32_t ParentID = 0;
    int32_t ConversationID = 0;
};

class TNewsgroupContentFrame : public TContentFrame {
    Q_OBJECT
  public:
    // The run's server state (null: none) outlives the frame.
    TNewsgroupContentFrame(int32_t userID, std::string screenName,
                           const TDiscussionServerState* state, QWidget* parent = nullptr);
    ~TNewsgroupContentFrame() override;

    // Loads the group as a task (the node is not owned; keep holds its tree).
    void OpenGroup(const std::string& userFolder, const std::string& discussionFolder,
                   TNewsgroupNode* group, std::shared_ptr<TNewsgroupNode> keep);
    void CloseGroup();
    // The clicked node of the group shown (a group list loaded again gives new nodes).
    void TakeGroupNode(TNewsgroupNode* group, std::shared_ptr<TNewsgroupNode> keep);
    void ShowMessageText(const std::string& text);
    // A group window of a desktop that cannot open its group yet: the page says why, and the
    // window keeps the group's content link until OpenGroup.
    void WaitForGroup(int32_t groupID, const std::string& reason);
    bool Waiting() const { return FSavedGroupID > 0; }
    int32_t SavedGroupID() const { return FSavedGroupID; }
    const std::string& WaitReason() const { return FWaitReason; }
    void SetUser(int32_t userID, std::string screenName);
    void MarkAllRead();
    void ToolbarClick(const std::string& name);

    std::string GetCaption() override;
    // "DGROUP:" and the group number; empty without a group.
    std::string GetContentURL() override;
    int32_t GetZoom() override;
    void SetZoom(int32_t level) override;
    void Copy() override;
    void Print(bool preview) override;
    uint32_t GetCapabilities() override;

    TGroupSession& Session() { return FSession; }
    THeaderTreeFrame* HeaderTree() const { return FHeaderTree; }
    TBrowserView* Browser() const { return FBrowser; }
    TUIToolbar* Toolbar() const { return FToolbar; }
    QTimer* ReadTimer() const { return FReadTimer; }
    QMenu* HeaderMenu() const { return FHeaderMenu; }
    QMenu* MessageMenu() const { return FMessageMenu; }
    TDownloadProgressDlg* ProgressDialog() const { return FProgressDlg; }
    bool Busy() const;
    int32_t GroupID() const { return FSession.GroupID(); }
    const std::string& MessageText() const { return FMessageText; }
    // The error of the last open or refresh (empty when it went well).
    const std::string& LastError() const { return FLastError; }

    // New and Reply, once the group allows posting (the message editor).
    std::function<void(TNewsgroupContentFrame& sender, const TComposeRequest& request)> OnCompose;

    void NewMessageClick();
    void ReplyClick();
    void RefreshClick();
    void MarkAllReadClick();
    void MarkUnreadClick();
    // "Show Source" (with "dev"): the message page's HTML in a read-only text window.
    void ShowSource();

  private:
    const TDiscussionServerState* FState;
    void ShowMessage(THeaderNode& header);
    TComposeRequest ComposeRequest() const;
    void MessageStayed();
    void StartTask(const std::string& caption, std::function<TGroupLoad(
                                                   std::shared_ptr<IHeaderDownloadProgress>)> work,
                   std::function<void(TGroupLoad)> done);
    void ShowAboutOrEmpty();

    TGroupSession FSession;
    std::string FDiscussionFolder;
    std::unique_ptr<TCommunityTaskRunner> FRunner;
    std::unique_ptr<TCommunityTaskRunner> FFetcher;
    TUIToolbar* FToolbar = nullptr;
    THeaderTreeFrame* FHeaderTree;
    QSplitter* FSplitter;
    TBrowserView* FBrowser;
    QTimer* FReadTimer;
    QMenu* FHeaderMenu;
    QMenu* FMessageMenu = nullptr;
    QAction* FCopyItem = nullptr;
    QAction* FShowSourceItem = nullptr;
    QPointer<TDownloadProgressDlg> FProgressDlg;
    std::string FMessageText;
    std::string FLastError;
    bool FLoadingAboutPage = false;
    int32_t FSavedGroupID = 0;
    std::string FWaitReason;
    // Counts the opens: a task's result for an earlier one is dropped.
    int32_t FGeneration = 0;
};

}  // namespace orinthe
