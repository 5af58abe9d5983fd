// The "Community Login" dialog: the guest (when allowed) and the screen names known on this
// computer, with Log In, Log Off, "Apply for a screen name now." (the registration wizard) and
// "Update Email Info..." (the "Update Screen Name" dialog). Its rules are Qt-free
// (community/Accounts/Core/CommunityLogins); every server request runs as a task, during which the
// dialog starts nothing else and cannot be closed. ExecuteCommunityLoginDialog opens it without
// a loop of its own and tells Done whether it ended with OK.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "community/Accounts/Core/CommunityLogins.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

namespace orinthe {

class ICommunityHost;
class TCommunityTaskRunner;
class TDiscussionServerState;
struct TCommunityUserInfo;

inline constexpr int32_t LoginItemHeight = 25;

class TCommunityLoginDlg : public QDialog {
    Q_OBJECT
  public:
    // The run's server state (null: none) outlives the dialog.
    TCommunityLoginDlg(bool allowGuest, QWidget* parent = nullptr,
                       TDiscussionServerState* state = nullptr);
    ~TCommunityLoginDlg() override;

    QListWidget* UserListBox() const { return FUserList; }
    QPushButton* LoginButton() const { return FLogin; }
    QPushButton* LogOffButton() const { return FLogOff; }
    QPushButton* CancelButton() const { return FCancel; }
    QLabel* NewUserLabel() const { return FNewUser; }
    QMenu* UserListMenu() const { return FMenu; }
    QAction* UpdateEmailItem() const { return FUpdateEmail; }
    const TCommunityLoginList& List() const { return FList; }
    // A server request runs.
    bool Busy() const;

    // The list again, with the item of that account selected (the first when none has it).
    void FillUserList(int32_t selectUserID);
    void LoginButtonClick();
    void LogOffButtonClick();
    void NewUserClick();
    void UpdateEmailItemClick();
    void UserListMenuPopup();

    void reject() override;

  private:
    // Runs Work on a worker with a host of this dialog; Done on the GUI thread with the error of
    // Work (shown as the application's error when Done leaves it). A look-up may be stopped:
    // Cancel stays on, ends its transfers and the dialog, and its Done does not run.
    void RunTask(std::function<void(ICommunityHost& host)> work,
                 std::function<void(const std::string& error)> done, bool lookUp = false);
    void SetBusy(bool busy);
    void UpdateButtons();
    int32_t Selected() const;
    void RegistrationDone(uint8_t outcome, int32_t userID, const std::string& screenName,
                          bool newName);

    bool FAllowGuest;
    TCommunityLoginList FList;
    TDiscussionServerState* FState;
    std::unique_ptr<TCommunityTaskRunner> FRunner;
    bool FBusy = false;
    bool FLookUp = false;
    // The running task's stop.
    std::shared_ptr<std::atomic<bool>> FStop;
    QListWidget* FUserList;
    QPushButton* FLogin;
    QPushButton* FLogOff;
    QPushButton* FCancel;
    QLabel* FWhatAre;
    QLabel* FNewUser;
    QMenu* FMenu;
    QAction* FUpdateEmail;
};

// Opens the dialog (a guest entry when allowed); Done gets whether it ended with OK.
TCommunityLoginDlg* ExecuteCommunityLoginDialog(bool allowGuest, std::function<void(bool ok)> done,
                                                QWidget* parent,
                                                TDiscussionServerState* state = nullptr);

}  // namespace orinthe
