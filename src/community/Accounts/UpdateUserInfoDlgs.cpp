/*
 * Builds the dialog from an account's data and lets OK end it only when the address has a valid
 * form. The caller reads EmailText() and SendEmailChecked() afterwards; nothing is sent or stored
 * here.
 */
#include "community/Accounts/UpdateUserInfoDlgs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "community/Accounts/Core/CommunityLogins.h"
#include "community/Accounts/Core/UserManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/DialogButtons.h"

namespace orinthe {

TUpdateUserInfoDlg::TUpdateUserInfoDlg(const TCommunityUserInfo& info, QWidget* parent)
    : QDialog(parent) {
    setProperty(kHelpContextProperty, kAccountHelpContext);
    setObjectName("UpdateUserInfoDlg");
    setWindowTitle("Update Screen Name");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* name = new QLabel(QString::fromStdString(info.ScreenName), this);
    name->setObjectName("ScreenName");
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    form->addRow("Updating:", name);
    FEmail = new QLineEdit(QString::fromStdString(info.Email), this);
    FEmail->setObjectName("Email");
    auto* emailLabel = new QLabel("&Email address:", this);
    // The form sets a buddy only for labels it creates from text, so this ready-made one needs it
    // for Alt+E to work.
    emailLabel->setBuddy(FEmail);
    form->addRow(emailLabel, FEmail);
    layout->addLayout(form);
    FSendEmail = new QCheckBox("&Send another confirmation email to this address", this);
    FSendEmail->setObjectName("SendEmail");
    // Status 0 is the pending account, the only one for which the mail can be requested.
    FSendEmail->setEnabled(info.Status == 0);
    layout->addWidget(FSendEmail);
    const TOKCancelButtons buttons = MakeOKCancelButtons(*this);
    FOK = buttons.OK;
    layout->addWidget(buttons.Box);
    connect(buttons.Box, &QDialogButtonBox::accepted, this, &TUpdateUserInfoDlg::OKButtonClick);
}

std::string TUpdateUserInfoDlg::EmailText() const {
    return FEmail->text().toStdString();
}

bool TUpdateUserInfoDlg::SendEmailChecked() const {
    // A disabled box counts as unchecked, even if code has ticked it.
    return FSendEmail->isEnabled() && FSendEmail->isChecked();
}

// Stands between the OK button and accept(): a malformed address brings up a message and keeps the
// dialog open, with the text selected so that typing replaces it.
void TUpdateUserInfoDlg::OKButtonClick() {
    if (IsValidEmailAddress(EmailText())) {
        accept();
        return;
    }
    UserPrompter().ShowMessage(TPromptKind::pkInformation, InvalidEmailText);
    FEmail->setFocus();
    FEmail->selectAll();
}

}  // namespace orinthe
