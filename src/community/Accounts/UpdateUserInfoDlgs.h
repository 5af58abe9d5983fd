// The "Update Screen Name" dialog: a new e-mail address for an account, and whether the
// activation mail is to be sent again (only for an account pending activation). OK checks the
// address's form before the dialog ends.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orinthe {

struct TCommunityUserInfo;

class TUpdateUserInfoDlg : public QDialog {
    Q_OBJECT
  public:
    TUpdateUserInfoDlg(const TCommunityUserInfo& info, QWidget* parent = nullptr);

    QLineEdit* Email() const { return FEmail; }
    QCheckBox* SendEmail() const { return FSendEmail; }
    QPushButton* OKButton() const { return FOK; }
    std::string EmailText() const;
    bool SendEmailChecked() const;
    void OKButtonClick();

  private:
    QLineEdit* FEmail;
    QCheckBox* FSendEmail;
    QPushButton* FOK;
};

}  // namespace orinthe
