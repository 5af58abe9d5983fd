/*
 * Carries a flow's calls from its worker to the GUI thread and returns without waiting. Calls tied
 * to the window go through FPost, which checks that the window still exists; the busy box goes
 * through the shared tokens instead.
 */
#include "community/Tasks/QtCommunityHosts.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include "community/Accounts/CommunityLoginDlgs.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/GuardedPosts.h"

namespace orinthe {

TCommunityTaskRunner::TPoster GuiPoster(QObject* context) {
    return [guarded = QPointer<QObject>(context)](std::function<void()> call) {
        // Posted to the application object because the context may be gone by then; the QPointer
        // is tested when the call runs, not when it is posted.
        PostGuarded(QCoreApplication::instance(), "CommunityTaskDone",
                    [guarded, call = std::move(call)] {
                        if (guarded) call();
                    });
    };
}

bool CtrlHeldNow() {
    // Asks the platform for the keys' present state, not the state at the last event received.
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

TQtCommunityHost::TQtCommunityHost(QWidget* window, bool ctrlDown, TDiscussionServerState* state)
    : FWindow(window),
      FPost(GuiPoster(window)),
      FCtrlDown(ctrlDown),
      FState(state),
      FBusy(std::make_shared<TBusyTokens>()) {}

void TQtCommunityHost::Post(std::function<void()> call) {
    FPost(std::move(call));
}

// The busy box is the program's, not the window's: its calls arrive even when the window went.
void TQtCommunityHost::ShowBusyBox(const std::string& text) {
    FBusy->Push(text);
}

void TQtCommunityHost::HideBusyBox() {
    FBusy->Pop();
}

void TQtCommunityHost::ShowHTMLMessage(const std::string& url) {
    // The dialog is made inside the posted call because widgets may only be created on the GUI
    // thread.
    Post([window = FWindow, url] {
        auto* dialog = new THTMLMessageDlg("", url, window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}

bool TQtCommunityHost::ExecuteCommunityLoginDialog() {
    Post([window = FWindow, state = FState] {
        // The qualification is needed: the bare name would find this member function.
        orinthe::ExecuteCommunityLoginDialog(true, {}, window, state);
    });
    return false;
}

void TQtCommunityHost::SetUser(int32_t userID, const std::string& screenName,
                               const std::string& firstName, const std::string& lastName) {
    Post([userID, screenName, firstName, lastName] {
        // Looked up when the call runs; without a current user the change is dropped.
        if (TCurrentUser* user = CurrentUser())
            user->SetUser(userID, screenName, firstName, lastName);
    });
}

}  // namespace orinthe
