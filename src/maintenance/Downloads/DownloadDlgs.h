// The "Downloads" window over a run of the download queue (DownloadQueueRuns): the books with
// size and status, the status line, and Start/Pause, Skip, Remove and Close. The run works on its
// own thread and reports here through queued calls; the window only shows what the run holds
// and hands the buttons to it. The row of the book in progress is money green with a bold status.
//
// Close (also Escape and the close box, never while running) asks whether to keep the unfinished
// books (TCancelDownloadsDlg). Once every book is fetched the window closes by itself. A transfer
// error's box holds the run until the user presses OK. When the window is done the run's
// cancelled entries and their part files leave the queue.
//
// Thread-safety: GUI thread; the run's listener calls come from its worker.
#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>
#include <string>

#include "maintenance/Downloads/Core/DownloadQueueRuns.h"
#include "ui/GuiWaits.h"

class QLabel;
class QMessageBox;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace orinthe {

class TFileDownloadWatch;

// clMoneyGreen.
inline constexpr unsigned kMoneyGreen = 0xC0DCC0;

class TCancelDownloadsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TCancelDownloadsDlg(QWidget* parent = nullptr);
    bool Discard() const;
    QRadioButton* KeepList() const { return FKeepList; }
    QRadioButton* DiscardList() const { return FDiscardList; }
    QPushButton* OKButton() const { return FOK; }

  private:
    QRadioButton* FKeepList;
    QRadioButton* FDiscardList;
    QPushButton* FOK;
};

class TDownloadDlg : public QDialog, private IDownloadRunListener {
    Q_OBJECT
  public:
    // The queue must outlive the window.
    explicit TDownloadDlg(TDownloadManager& manager, QWidget* parent = nullptr);
    ~TDownloadDlg() override;

    QTreeWidget* ListView() const { return FList; }
    QLabel* StatusLabel() const { return FStatusLabel; }
    QPushButton* SkipButton() const { return FSkip; }
    QPushButton* RemoveButton() const { return FRemove; }
    QPushButton* ControlButton() const { return FControl; }
    QPushButton* CloseButton() const { return FClose; }
    // The box of a transfer error while it is open, and the keep-or-discard question.
    QMessageBox* ErrorBox() const;
    TCancelDownloadsDlg* CancelDialog() const { return FCancelDlg; }
    TFileDownloadWatch* CatalogWatch() const { return FWatch; }
    bool Running() const { return FRunning; }

    void done(int result) override;

  protected:
    // Escape and the close box act as Close.
    void reject() override;

  private:
    void StatusLineChanged(const std::string& text) override;
    void ItemChanged(int32_t index) override;
    void RunningChanged(bool running) override;
    void ShowError(const std::string& message) override;
    void AllCompleted() override;
    IFileDownloadProgress* CatalogFilesProgress() override;

    // Runs the call on the GUI thread later, unless the window is gone.
    void Later(std::function<void(TDownloadDlg&)> call);
    void ShowRow(int32_t index);
    void UpdateButtons();
    void ControlClicked();
    void SkipClicked();
    void RemoveClicked();
    void CloseClicked();
    int32_t SelectedIndex() const;

    std::unique_ptr<TDownloadQueueRun> FRun;
    bool FRunning = false;
    bool FFinished = false;
    QTreeWidget* FList;
    QLabel* FStatusLabel;
    QPushButton* FSkip;
    QPushButton* FRemove;
    QPushButton* FControl;
    QPushButton* FClose;
    QPointer<QMessageBox> FErrorBox;
    QPointer<TCancelDownloadsDlg> FCancelDlg;
    TFileDownloadWatch* FWatch;
    // The run's worker waits here for the error box.
    TGuiWaits FWaits{this};
};

}  // namespace orinthe
