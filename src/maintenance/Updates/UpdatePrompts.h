// What the program update shows, on Qt: the "What's New" dialog, the "Downloading Update Files"
// window and the IUpdatePrompts the update's worker thread calls. Each call from the worker is posted to the GUI thread, where the
// dialog or box opens without a nested event loop (open(), not exec()); the worker waits for the
// answer. The busy box and the Internet error box are the connection UI's, which marshals itself.
//
// Thread-safety: TWhatsNewDialog on the GUI thread; TQtUpdatePrompts is made on the GUI thread
// and its IUpdatePrompts calls come from any other thread (a call from the GUI thread itself
// raises EInternalException, since it would wait for itself).
#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "maintenance/Downloads/FileDownloaderDlgs.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "ui/GuiWaits.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace orinthe {

class TBrowserView;

inline constexpr const char* kWhatsNewCaption = "Orinthe Update Available";
inline constexpr const char* kWhatsNewProductText =
    "There is an updated version of Orinthe available for download. Below is a list of the new "
    "features which are available with this update.";
inline constexpr const char* kWhatsNewQuestion = "Would you like to download this version now?";
inline constexpr const char* kWhatsNewYes = "Yes, begin downloading";
inline constexpr const char* kWhatsNewNo = "No, skip it.";

class TWhatsNewDialog : public QDialog {
    Q_OBJECT
  public:
    // Shows the page file as content (no scripts, no bridge).
    explicit TWhatsNewDialog(const std::string& pageFile, QWidget* parent = nullptr);
    TBrowserView* Browser() const { return FBrowser; }
    QPushButton* YesButton() const { return FYes; }
    QPushButton* NoButton() const { return FNo; }

  private:
    TBrowserView* FBrowser = nullptr;
    QPushButton* FYes = nullptr;
    QPushButton* FNo = nullptr;
};

inline constexpr const char* kUpdateDownloadCaption = "Downloading Update Files";
inline constexpr const char* kUpdateDownloadWaitText =
    "Please wait while the new files are downloaded ...";

// A progress bar's range and value for a count that may exceed an int (bytes) or be empty.
struct TProgressSteps {
    int Maximum = 0;
    int Value = 0;
};
TProgressSteps ScaleProgress(int64_t position, int64_t maximum);

// The current file's bytes and the files done; Cancel asks the run to stop (the transfer stops
// at its next block).
class TUpdateDownloadDlg : public QDialog {
    Q_OBJECT
  public:
    TUpdateDownloadDlg(int64_t fileCount, std::function<void()> cancel, QWidget* parent = nullptr);
    void SetFileProgress(int64_t position, int64_t maximum);
    void SetFilesDone(int64_t done);
    QProgressBar* FileProgress() const { return FFile; }
    QProgressBar* TotalProgress() const { return FTotal; }
    QPushButton* CancelButton() const { return FCancel; }

  protected:
    // Closing the window is Cancel; it closes when the run ends.
    void reject() override;

  private:
    int64_t FFileCount;
    std::function<void()> FCancelRun;
    QProgressBar* FFile = nullptr;
    QProgressBar* FTotal = nullptr;
    QPushButton* FCancel = nullptr;
};

class TQtUpdatePrompts : public QObject, public IUpdatePrompts {
    Q_OBJECT
  public:
    explicit TQtUpdatePrompts(QWidget* owner = nullptr);

    void BeginBusy(const std::string& text) override;
    void EndBusy() override;
    bool ShowWhatsNew(const std::string& pageFile) override;
    void ShowMessage(const std::string& text) override;
    void ShowInternetError(const std::string& text) override;
    void BeginFileDownloads(int64_t fileCount) override;
    void EndFileDownloads() override;
    void SetFileProgress(int64_t position, int64_t maximum) override;
    void SetTotalProgress(int64_t position, int64_t maximum) override;
    bool CancelRequested() override { return FCancel.load(); }
    IFileDownloadProgress* DownloadingWindow() override { return &FDownloading; }

    // The Cancel of the download window (any thread).
    void Cancel() { FCancel.store(true); }
    // Set by Cancel: the worker's transfers take it as their thread's stop.
    const std::atomic<bool>* CancelToken() const { return &FCancel; }
    // The run's end (any thread): it is cancelled and every wait for the user answers cancel.
    void Stop() {
        Cancel();
        FWaits.Stop();
    }
    int64_t FilePosition() const { return FFilePosition.load(); }
    int64_t FilesDone() const { return FFilesDone.load(); }
    // The download window while it is open (GUI thread).
    TUpdateDownloadDlg* DownloadWindow() const { return FWindow; }

  private:
    // Shows the counters in the window; at most one refresh waits in the queue.
    void PostProgress();

    // Runs Open on the GUI thread; it calls Done once with the answer; waits for it.
    int WaitOnGui(const std::function<void(std::function<void(int)> done)>& open);

    QWidget* FOwner;
    std::atomic<bool> FCancel{false};
    std::atomic<int64_t> FFilePosition{0};
    std::atomic<int64_t> FFilesDone{0};
    std::atomic<int64_t> FFileMaximum{0};
    std::atomic<bool> FRefreshPosted{false};
    QPointer<TUpdateDownloadDlg> FWindow;
    TFileDownloadWatch FDownloading;
    TGuiWaits FWaits{this};
};

}  // namespace orinthe
