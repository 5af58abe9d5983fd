// The "Install Missing Books" prompt: says which books the library lacks and offers the library
// disc installer or the download queue, for the clicked book alone or for every missing book.
// It is the shell's missing-books offer.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>

#include "engine/Library/LibraryBooks.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace orinthe {

class IInstallHost;
class TDownloadManager;

class TBookInstallPromptDlg : public QDialog {
    Q_OBJECT
  public:
    // The answers: Install From CD and Install from Internet.
    enum TAnswer { aCancel = 0, aFromDisc = 1, aFromInternet = 2 };

    TBookInstallPromptDlg(const TLibraryBookPtr& clicked, const TLibraryBookList& missing,
                          QWidget* parent = nullptr);

    QLabel* MsgLabel() const { return FMsgLabel; }
    QRadioButton* OnlyPrimary() const { return FOnlyPrimary; }
    QRadioButton* AllMissing() const { return FAllMissing; }
    QPushButton* CDButton() const { return FCDButton; }
    QPushButton* DownloadButton() const { return FDownloadButton; }
    // The books the answer is for: the clicked one alone when so chosen.
    TLibraryBookList ChosenBooks() const;

  private:
    TLibraryBookPtr FClicked;
    TLibraryBookList FMissing;
    QLabel* FMsgLabel;
    QRadioButton* FOnlyPrimary;
    QRadioButton* FAllMissing;
    QPushButton* FCDButton;
    QPushButton* FDownloadButton;
};

// Opens the prompt; the disc installer or the download queue (null: none) takes the chosen
// books. The queue outlives the prompt.
void PromptInstallMissingBooks(const TLibraryBookPtr& clicked, const TLibraryBookList& missing,
                               IInstallHost& host, QWidget* parent,
                               TDownloadManager* downloads = nullptr);

}  // namespace orinthe
