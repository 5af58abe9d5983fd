// The discussion group usage agreement: "discussionagreement.html" of the Data folder in a
// "Please Read" dialog with "I Agree" and "I Do Not Agree". The page is shown as content (no
// page scripts, no bridge).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

class QPushButton;

namespace orinthe {

class TBrowserView;

class TAgreementDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TAgreementDlg(const std::string& fileName, QWidget* parent = nullptr);
    TBrowserView* Browser() const { return FBrowser; }
    QPushButton* AgreeBtn() const { return FAgree; }
    QPushButton* NotAgreeBtn() const { return FNotAgree; }

  private:
    TBrowserView* FBrowser;
    QPushButton* FAgree;
    QPushButton* FNotAgree;
};

// True when the user agreed; a missing file gives the Internet error box and false.
bool ShowUsageAgreement(QWidget* parent);

}  // namespace orinthe
