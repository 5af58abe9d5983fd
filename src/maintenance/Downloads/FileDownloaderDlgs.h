// The "Downloading" dialog: runs a list of file downloads (FileDownloaders) on a worker once it is
// shown, with the file count, the wait text and a progress bar, and a Cancel button that stops
// the transfer at its next block. It closes by itself when the work ended: accepted when every
// item ran (cancelled items carry rfCancelled), rejected after a transfer error or a damaged
// archive, whose message is shown once the dialog is gone.
//
// In watch mode the dialog runs no work of its own: a TFileDownloadWatch is the progress of a
// work that some other worker runs (the catalogue files of the Downloads window, the update
// description, the news), opens the dialog when that work starts and closes it when it ends.
//
// Thread-safety: GUI thread only; the worker reaches the dialog through queued calls.
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "maintenance/Downloads/Core/FileDownloaders.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace orinthe {

class TFileDownloaderDlg : public QDialog {
    Q_OBJECT
  public:
    // The work must outlive the dialog.
    TFileDownloaderDlg(TFileDownloadWork& work, QWidget* parent = nullptr);
    // Watch mode: Cancel calls Cancel; the watcher closes the dialog.
    TFileDownloaderDlg(std::function<void()> cancel, QWidget* parent = nullptr);
    ~TFileDownloaderDlg() override;

    QLabel* WaitLabel() const { return FWaitLabel; }
    QLabel* CountLabel() const { return FCountLabel; }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QPushButton* CancelButton() const { return FCancelButton; }
    // Why the run failed; empty when it did not.
    const std::string& Error() const { return FError; }

  protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

  private:
    class TProgress;
    void Build();
    void Start();
    void Ended(bool ran);

    TFileDownloadWork* FWork = nullptr;
    std::function<void()> FCancel;
    std::unique_ptr<TProgress> FProgress;
    std::thread FWorker;
    bool FStarted = false;
    bool FEnded = false;
    std::string FError;
    QLabel* FWaitLabel;
    QLabel* FCountLabel;
    QProgressBar* FProgressBar;
    QPushButton* FCancelButton;
};

// The "Downloading" dialog of a work run elsewhere; see the top of the file.
class TFileDownloadWatch : public QObject, public IFileDownloadProgress {
    Q_OBJECT
  public:
    explicit TFileDownloadWatch(QWidget* owner = nullptr);
    ~TFileDownloadWatch() override;

    void SetWaitText(const std::string& text) override;
    void SetCountText(const std::string& text) override;
    void SetProgress(int64_t position, int64_t maximum) override;
    // The work's own progress reports its errors.
    void ShowError(const std::string&) override {}
    bool CancelRequested() override { return FCancelled.load(); }
    void WorkStarted(int32_t itemCount) override;
    void WorkEnded() override;

    // The dialog while it is open (GUI thread).
    TFileDownloaderDlg* Dialog() const { return FDialog; }

  private:
    void OnDialog(std::function<void(TFileDownloaderDlg&)> call);

    QWidget* FOwner;
    std::atomic<bool> FCancelled{false};
    QPointer<TFileDownloaderDlg> FDialog;
};

// Opens the dialog over the work; done gets true when every item ran (then the items' result
// codes tell what was copied). A failure's message goes to the user prompter first.
TFileDownloaderDlg* RunFileDownloader(TFileDownloadWork& work, QWidget* parent,
                                      std::function<void(bool ran)> done);

}  // namespace orinthe
