// The four notices of the connection policy: "Servers Offline" (with a link to the connection
// settings), the Internet "Error" box (with a link to the help page on the website), "No
// Connection Available" (Close or "Configure...") and "Internet Connection Required" (try again
// next time, or in a number of days). Each is a plain dialog; ConnectionUIs opens them with
// open() and hands the answer to the waiting worker when the dialog finishes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "maintenance/Connections/Core/GeneralConnections.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orinthe {

class TServersOfflineDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TServersOfflineDlg(const std::string& message, QWidget* parent = nullptr);
    // The user clicked "Click here to configure your connection now." (the dialog closed).
    bool OptionsClicked() const { return FOptionsClicked; }
    QLabel* MessageLabel() const { return FMessage; }
    QLabel* OptionsLabel() const { return FOptions; }
    QPushButton* OKButton() const { return FOK; }

  private:
    bool FOptionsClicked = false;
    QLabel* FMessage;
    QLabel* FOptions;
    QPushButton* FOK;
};

class TInternetErrorDlg : public QDialog {
    Q_OBJECT
  public:
    // OpenPage opens the help page on the website; the box stays open.
    TInternetErrorDlg(const std::string& message, std::string helpPage,
                      std::function<void(const std::string& page)> openPage,
                      QWidget* parent = nullptr);
    const std::string& HelpPage() const { return FHelpPage; }
    QPlainTextEdit* ErrorMemo() const { return FMemo; }
    QLabel* WebLink() const { return FLink; }
    QPushButton* OKButton() const { return FOK; }

  private:
    std::string FHelpPage;
    QPlainTextEdit* FMemo;
    QLabel* FLink;
    QPushButton* FOK;
};

class TInternetDeniedDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TInternetDeniedDlg(const std::string& featureText, QWidget* parent = nullptr);
    // The user chose "Configure...".
    bool Configure() const { return FConfigure; }
    QLabel* FeatureLabel() const { return FFeature; }
    QPushButton* CloseButton() const { return FClose; }
    QPushButton* ConfigureButton() const { return FConfigureButton; }

  private:
    bool FConfigure = false;
    QLabel* FFeature;
    QPushButton* FClose;
    QPushButton* FConfigureButton;
};

class TConnectionDlg : public QDialog {
    Q_OBJECT
  public:
    TConnectionDlg(const std::string& reason, int32_t intervalDays, QWidget* parent = nullptr);
    // The choice checked when the dialog closed ("Try again next time" unless the other was).
    TConnectionChoice Choice() const;
    QLabel* InfoLabel() const { return FInfo; }
    QRadioButton* TryNextRun() const { return FTryNextRun; }
    QRadioButton* TryNextInterval() const { return FTryNextInterval; }
    QPushButton* ContinueButton() const { return FContinue; }

  private:
    QLabel* FInfo;
    QRadioButton* FTryNextRun;
    QRadioButton* FTryNextInterval;
    QPushButton* FContinue;
};

}  // namespace orinthe
