/*
 * Shows an agreement file in a modal dialog and reports whether the user accepted it.
 * ShowUsageAgreement looks the file up and stops with an error message if it does not exist;
 * otherwise it runs the dialog, whose two buttons end exec() with the result that becomes the
 * return value. False therefore means either a refusal or a missing file.
 */
#include "community/Accounts/AgreementDlgs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "community/Accounts/Core/RegistrationWizards.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "platform/Files.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/BorderIcons.h"
#include "ui/BrowserView.h"

namespace orinthe {

TAgreementDlg::TAgreementDlg(const std::string& fileName, QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kAccountHelpContext);
    setObjectName("AgreementDlg");
    setWindowTitle("Please Read");
    SetNoBorderIcons(*this);
    resize(560, 440);
    auto* layout = new QVBoxLayout(this);
    FBrowser = new TBrowserView(this);
    FBrowser->setObjectName("Browser");
    layout->addWidget(FBrowser, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FAgree = new QPushButton("I Agree", this);
    FAgree->setObjectName("AgreeBtn");
    FNotAgree = new QPushButton("I Do Not Agree", this);
    FNotAgree->setObjectName("NotAgreeBtn");
    buttons->addWidget(FAgree);
    buttons->addWidget(FNotAgree);
    layout->addLayout(buttons);
    connect(FAgree, &QPushButton::clicked, this, &QDialog::accept);
    // Escape also ends a QDialog through reject, so leaving without choosing a button counts as
    // not agreeing.
    connect(FNotAgree, &QPushButton::clicked, this, &QDialog::reject);
    FBrowser->LoadFile(fileName, TPageTrust::ptContent);
}

bool ShowUsageAgreement(QWidget* parent) {
    const std::string fileName = GetDataFile(dfData, AgreementFileName);
    if (!platform::FileExists(fileName)) {
        ShowInternetError(AgreementMissingText);
        return false;
    }
    TAgreementDlg dialog(fileName, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orinthe
