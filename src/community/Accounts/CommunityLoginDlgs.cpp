/*
 * Lets the user pick a known screen name or the guest, and log in, log off, register a name or
 * change an e-mail address from one window. The handlers gather their input on the GUI thread and
 * hand server work to RunTask, which runs one job at a time on a worker; a job leaves its results
 * in shared objects that its end callback reads back on the GUI thread. FBusy and FLookUp decide
 * which controls respond and whether Cancel can break in. FList backs the list box row for row, so
 * the two must be refilled together, as FillUserList does.
 */
#include "community/Accounts/CommunityLoginDlgs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "community/Tasks/Core/CommunityTasks.h"
#include "community/Accounts/Core/DGServerStatus.h"
#include "community/Accounts/Core/UserManagers.h"
#include "community/Tasks/QtCommunityHosts.h"
#include "community/Accounts/RegistrationWizardForms.h"
#include "community/Accounts/UpdateUserInfoDlgs.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "platform/HttpTransfers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/CurrentUsers.h"

namespace orinthe {

namespace {

constexpr int kUserIDRole = Qt::UserRole + 1;

// Gives -1 both when there is no user object and after a log-off, which sets -1. The guest is 0,
// so a test for "nobody" must not compare with 0.
int32_t CurrentUserID() {
    const TCurrentUser* user = CurrentUser();
    return user ? user->UserID() : -1;
}

// The "#" target leads nowhere: it only makes QLabel emit linkActivated, which the constructor
// connects. The text is escaped so that "<" or "&" in it is not taken as markup.
QLabel* LinkLabel(const char* text, QWidget* parent) {
    auto* label =
        new QLabel(QString("<a href=\"#\">%1</a>").arg(QString(text).toHtmlEscaped()), parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A name with its picture, "  (logged in)" after the current user's.
class TLoginItemDelegate : public QStyledItemDelegate {
  public:
    // Keeps a reference to the dialog's list rather than a copy, so paint sees each refill without
    // being told.
    TLoginItemDelegate(const TCommunityLoginList& list, QObject* parent)
        : QStyledItemDelegate(parent), FList(list) {}

    // The base hint supplies the width; the fixed height of 25 keeps the rows alike, which
    // setUniformItemSizes in the dialog depends on.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(LoginItemHeight);
        return size;
    }

    // Draws the whole row, background included, because the base paint is not called. The caption
    // is worked out at paint time from the current user, so a change of log-in needs only a
    // repaint.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect,
                          option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
        const QStyle* style = QApplication::style();
        static const QStyle::StandardPixmap pictures[] = {QStyle::SP_DirHomeIcon,
                                                          QStyle::SP_ComputerIcon};
        const int image = 16;
        // Pictures alternate by position, not by account: rows 0 and 2 get the home icon, row 1
        // the computer.
        const QIcon icon = style->standardIcon(pictures[index.row() % 2]);
        const QRect rect = option.rect;
        // In a row 25 high the picture starts (25 - 16) / 2 = 4 pixels down and 4 pixels in; the
        // text starts at 16 + 8 = 24, which leaves 4 pixels after the picture.
        painter->drawPixmap(rect.left() + 4, rect.top() + (rect.height() - image) / 2,
                            icon.pixmap(image, image));
        const size_t row = static_cast<size_t>(index.row());
        // Caption throws for an index past the end, so a row that the list does not have is drawn
        // without text.
        const std::string text =
            row < FList.Items().size() ? FList.Caption(row, CurrentUserID()) : std::string();
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(rect.adjusted(image + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          QString::fromStdString(text));
    }

  private:
    const TCommunityLoginList& FList;
};

}  // namespace

// Creates the widgets first, as the connections, FillUserList and UpdateButtons at the end all use
// them. They are children of the dialog, which deletes them.
TCommunityLoginDlg::TCommunityLoginDlg(bool allowGuest, QWidget* parent,
                                       TDiscussionServerState* state)
    : QDialog(parent),
      FAllowGuest(allowGuest),
      FState(state),
      FRunner(std::make_unique<TCommunityTaskRunner>(GuiPoster(this))) {
    setProperty(kHelpContextProperty, kAccountHelpContext);
    setObjectName("CommunityLoginDlg");
    setWindowTitle("Community Login");
    resize(298, 229);
    auto* layout = new QVBoxLayout(this);
    FWhatAre = LinkLabel("What are screen names?", this);
    FWhatAre->setObjectName("WhatAreLabel");
    FNewUser = LinkLabel("Apply for a screen name now.", this);
    FNewUser->setObjectName("NewUserLabel");
    layout->addWidget(FWhatAre);
    layout->addWidget(FNewUser);
    layout->addWidget(new QLabel("Select a screen name:", this));
    FUserList = new QListWidget(this);
    FUserList->setObjectName("UserListBox");
    FUserList->setItemDelegate(new TLoginItemDelegate(FList, FUserList));
    FUserList->setUniformItemSizes(true);
    FUserList->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FUserList, 1);
    FMenu = new QMenu(this);
    FUpdateEmail = FMenu->addAction("&Update Email Info...");
    auto* buttons = new QHBoxLayout;
    FLogin = new QPushButton("Log In", this);
    FLogin->setObjectName("LoginButton");
    FLogin->setDefault(true);
    FLogOff = new QPushButton("Log Off", this);
    FLogOff->setObjectName("LogOffButton");
    FCancel = new QPushButton("Cancel", this);
    FCancel->setObjectName("CancelButton");
    buttons->addWidget(FLogin);
    buttons->addWidget(FLogOff);
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);

    connect(FWhatAre, &QLabel::linkActivated, this, [] { OpenProductPage(WhyScreenNamesPage); });
    connect(FNewUser, &QLabel::linkActivated, this,
            [this] { RunGuarded("NewUserClick", [this] { NewUserClick(); }); });
    connect(FLogin, &QPushButton::clicked, this,
            [this] { RunGuarded("LoginButtonClick", [this] { LoginButtonClick(); }); });
    connect(FLogOff, &QPushButton::clicked, this,
            [this] { RunGuarded("LogOffButtonClick", [this] { LogOffButtonClick(); }); });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the button, so a double click does nothing while Log In is disabled.
    connect(FUserList, &QListWidget::itemDoubleClicked, FLogin, &QPushButton::click);
    // The item's state depends on the selected row, so it is worked out before each popup.
    connect(FUserList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UserListMenuPopup();
        FMenu->popup(FUserList->viewport()->mapToGlobal(at));
    });
    connect(FUpdateEmail, &QAction::triggered, this,
            [this] { RunGuarded("UpdateEmailItemClick", [this] { UpdateEmailItemClick(); }); });

    const TDesktop* desktop = CurrentDesktop();
    const std::string lastUser = desktop ? desktop->Options().LastUser : std::string();
    // With -1 the first row is normally selected; the desktop's last user then moves the
    // selection. PreselectIndex gives -1 only for an empty list, which has no row to select.
    FillUserList(-1);
    const int32_t preselect = FList.PreselectIndex(lastUser);
    if (preselect >= 0) FUserList->setCurrentRow(preselect);
    UpdateButtons();
}

// Defined here because the header only forward-declares TCommunityTaskRunner, and unique_ptr needs
// the full type to delete it.
TCommunityLoginDlg::~TCommunityLoginDlg() = default;

bool TCommunityLoginDlg::Busy() const {
    return FBusy;
}

// Rows are added in the order of FList, so a row number of the box is also an index into
// FList.Items(); the handlers depend on that.
void TCommunityLoginDlg::FillUserList(int32_t selectUserID) {
    FList.Fill(FAllowGuest, TCommunityUsers(GetDataFolder(dfDiscussion)));
    FUserList->clear();
    for (const TLoginListItem& item : FList.Items()) {
        auto* row = new QListWidgetItem(QString::fromStdString(item.Text), FUserList);
        row->setData(kUserIDRole, item.UserID);
    }
    // With accounts 0, 7 and 9 in the list, 9 selects row 2, while an unknown 5 gives -1 and falls
    // back to row 0.
    const int32_t index = FList.IndexOfUser(selectUserID);
    if (!FList.Items().empty()) FUserList->setCurrentRow(index >= 0 ? index : 0);
}

int32_t TCommunityLoginDlg::Selected() const {
    return FUserList->currentRow();
}

// Cancel stays enabled during a look-up because reject can stop that kind of task. Log Off also
// needs somebody logged in, the guest included.
void TCommunityLoginDlg::UpdateButtons() {
    FLogin->setEnabled(!FBusy);
    FLogOff->setEnabled(!FBusy && CanLogOff(CurrentUserID()));
    FCancel->setEnabled(!FBusy || FLookUp);
    FNewUser->setEnabled(!FBusy);
    FUserList->setEnabled(!FBusy);
}

// FLookUp must have its new value before this call, since UpdateButtons reads it for Cancel.
void TCommunityLoginDlg::SetBusy(bool busy) {
    FBusy = busy;
    UpdateButtons();
}

// Escape and the window's close button end up here too, so this is what keeps the dialog open
// during a log-in or an e-mail update.
void TCommunityLoginDlg::reject() {
    // A look-up stops and the dialog ends; other work runs to its end.
    if (FBusy && FLookUp) {
        // The raised flag makes the task's end callback return at once. Clearing busy then lets
        // the test below pass, so the dialog closes.
        FStop->store(true);
        FLookUp = false;
        SetBusy(false);
    }
    if (FBusy) return;
    QDialog::reject();
}

// A call while another task runs is dropped without a message. Work runs off the GUI thread and
// must not touch widgets.
void TCommunityLoginDlg::RunTask(std::function<void(ICommunityHost& host)> work,
                                 std::function<void(const std::string& error)> done, bool lookUp) {
    if (FBusy) return;
    // Created on the GUI thread so that Ctrl is read as the task is requested, not when the worker
    // gets going. The work lambda shares ownership and keeps the host alive.
    auto host = std::make_shared<TQtCommunityHost>(this, CtrlHeldNow(), FState);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const bool started = FRunner->Run(
        [host, stop, work = std::move(work)] {
            const platform::TThreadCancel scope(stop.get());
            work(*host);
        },
        [this, stop, done = std::move(done)](const std::string& error) {
            // reject has already reset the state of a stopped look-up, so the rest must not run
            // for it.
            if (stop->load()) return;
            // Busy is cleared before done runs, because done may start the next task and RunTask
            // refuses one while busy.
            FLookUp = false;
            SetBusy(false);
            if (done) done(error);
            // Reached from the task's end: the box opens without a loop of its own.
            if (!error.empty()) UserPrompter().OpenMessage(TPromptKind::pkError, error);
        });
    // Without a started task nothing would clear busy again, and the dialog would stay locked.
    if (!started) return;
    FStop = std::move(stop);
    FLookUp = lookUp;
    SetBusy(true);
}

void TCommunityLoginDlg::LoginButtonClick() {
    const int32_t row = Selected();
    if (row < 0 || static_cast<size_t>(row) >= FList.Items().size()) return;
    // A copy, so that the worker does not read FList, which belongs to the GUI thread.
    const TLoginListItem item = FList.Items()[static_cast<size_t>(row)];
    auto loggedIn = std::make_shared<bool>(false);
    RunTask(
        [item, loggedIn](ICommunityHost& host) {
            *loggedIn = LoginCommunityUser(item.UserID, item.Text, host);
        },
        [this, loggedIn](const std::string& error) {
            // An error keeps the dialog open for another try, and RunTask shows it. Without one
            // the dialog closes either way, as Rejected when the log-in was refused; the done
            // called here is QDialog's.
            if (!error.empty()) return;
            done(*loggedIn ? QDialog::Accepted : QDialog::Rejected);
        });
}

// Needs no server, hence no task. It ends with accept, so the opener's callback gets true after a
// log-off as well and must look at the current user to tell the two apart.
void TCommunityLoginDlg::LogOffButtonClick() {
    if (UserPrompter().Ask(TPromptKind::pkConfirmation, LogOffQuestion, TPromptButtons::pbYesNo,
                           TPromptAnswer::paNo) != TPromptAnswer::paYes)
        return;
    if (TCurrentUser* user = CurrentUser()) user->SetUser(-1, "");
    FUserList->viewport()->update();
    accept();
}

void TCommunityLoginDlg::NewUserClick() {
    if (IsCommunityRestricted()) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, CreatingRestrictedText);
        return;
    }
    auto questions = std::make_shared<TQuestions>();
    // Tells fetched questions from a missing connection, which ends the work with an empty error
    // too.
    auto ready = std::make_shared<bool>(false);
    RunTask(
        [questions, ready](ICommunityHost& host) {
            if (!EnsureInternetConnection(NewUserReason, false)) return;
            CheckDiscussionServerStatus(host.ServerState());
            TUserManager manager;
            *questions = manager.GetQuestions();
            *ready = true;
        },
        [this, questions, ready](const std::string& error) {
            if (!error.empty() || !*ready) return;
            // The wizard may report after this dialog has been deleted; the guarded pointer is
            // then null and the result is dropped.
            QPointer<TCommunityLoginDlg> self(this);
            RunRegistrationWizard(*questions, this,
                                  [self](uint8_t outcome, int32_t userID,
                                         const std::string& screenName, bool newName) {
                                      if (self)
                                          self->RegistrationDone(outcome, userID, screenName,
                                                                 newName);
                                  });
        },
        true);
}

// Outcomes 0 and 1 store the name; a higher one changes nothing. The name is added before
// FillUserList, which builds its own user list from the same folder.
void TCommunityLoginDlg::RegistrationDone(uint8_t outcome, int32_t userID,
                                          const std::string& screenName, bool newName) {
    if (outcome > 1) return;
    TCommunityUsers users(GetDataFolder(dfDiscussion));
    users.Add(userID, screenName);
    FillUserList(userID);
    if (newName)
        UserPrompter().OpenMessage(TPromptKind::pkInformation, NewScreenNameMessage(outcome));
}

void TCommunityLoginDlg::UserListMenuPopup() {
    FUpdateEmail->setEnabled(!FBusy && FList.CanUpdateEmail(Selected()));
}

void TCommunityLoginDlg::UpdateEmailItemClick() {
    if (!FList.CanUpdateEmail(Selected())) return;
    const std::string name = FList.Items()[static_cast<size_t>(Selected())].Text;
    // One account record serves the whole update: the first task fills it, the dialog shows it and
    // the second task sends it.
    auto info = std::make_shared<TCommunityUserInfo>();
    auto found = std::make_shared<bool>(false);
    RunTask(
        [name, info, found](ICommunityHost& host) {
            *found = FetchAccountForEmailUpdate(name, *info, host);
        },
        [this, info, found](const std::string& error) {
            if (!error.empty() || !*found) return;
            auto* dialog = new TUpdateUserInfoDlg(*info, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // The fields are read here, on the GUI thread, and passed by value, because the second
            // task must not reach into the dialog.
            connect(dialog, &QDialog::accepted, this, [this, dialog, info] {
                const std::string email = dialog->EmailText();
                const bool send = dialog->SendEmailChecked();
                RunTask([info, email,
                         send](ICommunityHost& host) { SendEmailUpdate(*info, email, send, host); },
                        {});
            });
            dialog->open();
        });
}

// Returns at once with the dialog open. The dialog deletes itself when closed, so the caller must
// not keep the pointer beyond the done callback, which may be empty.
TCommunityLoginDlg* ExecuteCommunityLoginDialog(bool allowGuest, std::function<void(bool ok)> done,
                                                QWidget* parent, TDiscussionServerState* state) {
    auto* dialog = new TCommunityLoginDlg(allowGuest, parent, state);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [done](int result) {
        if (done) RunGuarded("CommunityLoginDone", [&] { done(result == QDialog::Accepted); });
    });
    dialog->open();
    return dialog;
}

}  // namespace orinthe
