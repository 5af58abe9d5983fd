// The community flows' host on Qt. GuiPoster hands a worker's call to the GUI thread's event
// loop, dropped when its window is gone; TQtCommunityHost passes the flows' calls to the GUI
// thread the same way - the busy box, the user change, the HTML message (opened without a loop
// of its own) - so a worker never waits for the GUI thread and the GUI thread never waits for a
// worker. The state of Ctrl is the one read when the user clicked.
//
// Thread-safety: the host's calls come from the flow's worker; its posted calls and GuiPoster's
// run on the GUI thread.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "community/Tasks/Core/CommunityHosts.h"
#include "community/Tasks/Core/CommunityTasks.h"
#include "shell/Dialogs/ProgressDialogs.h"

namespace orinthe {

// Posts to the GUI thread; a call whose context went away is dropped. Through the command guard.
TCommunityTaskRunner::TPoster GuiPoster(QObject* context);
// Ctrl held now (read at the user's click).
bool CtrlHeldNow();

class TQtCommunityHost : public ICommunityHost {
  public:
    // The state (null: none) outlives the host.
    TQtCommunityHost(QWidget* window, bool ctrlDown, TDiscussionServerState* state);

    void ShowBusyBox(const std::string& text) override;
    void HideBusyBox() override;
    bool IsCtrlDown() override { return FCtrlDown; }
    TDiscussionServerState* ServerState() override { return FState; }
    void ShowHTMLMessage(const std::string& url) override;
    // Opens the log-in dialog on the GUI thread; the flow does not wait for it (false).
    bool ExecuteCommunityLoginDialog() override;
    void SetUser(int32_t userID, const std::string& screenName, const std::string& firstName,
                 const std::string& lastName) override;

  private:
    void Post(std::function<void()> call);

    QPointer<QWidget> FWindow;
    TCommunityTaskRunner::TPoster FPost;
    bool FCtrlDown;
    TDiscussionServerState* FState;
    // The busy boxes this host showed and has not hidden yet (GUI thread): the box stays up
    // until the last of them is hidden.
    std::shared_ptr<TBusyTokens> FBusy;
};

}  // namespace orinthe
