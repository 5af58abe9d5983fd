// The update log "Updrell.log" in the user folder, and what the program update shows the user
// (IUpdatePrompts). Every line of the log is "<date> <time>: <text>" in local time.
//
// Thread-safety: the log may be written from any thread (appends are serialised); the prompts
// are called from the thread that runs the update, and the shell's implementation marshals to
// the GUI thread.
#pragma once

#include <cstdint>
#include <string>

#include "maintenance/Downloads/Core/FileDownloaders.h"

namespace orinthe {

inline constexpr const char* kUpdrellLogName = "Updrell.log";

// The log's full name (user folder + "Updrell.log", unless set).
std::string UpdrellLogFileName();
// Another place for the log (the installer's process); empty restores the user folder's.
void SetUpdrellLogFileName(const std::string& fileName);
// Appends one line with the current local date and time.
void WriteUpdrellLog(const std::string& text);
// Deletes the log.
void ResetUpdrellLog();

class IUpdatePrompts {
  public:
    virtual ~IUpdatePrompts() = default;
    virtual void BeginBusy(const std::string& text) = 0;
    virtual void EndBusy() = 0;
    // The "What's New" dialog over the page file; true for "Yes, begin downloading".
    virtual bool ShowWhatsNew(const std::string& pageFile) = 0;
    // An information box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // The Internet "Error" box.
    virtual void ShowInternetError(const std::string& text) = 0;
    // The "Downloading Update Files" window: open while the files are fetched (at most one
    // bracket at a time), the current file's bytes and the files done.
    virtual void BeginFileDownloads(int64_t /*fileCount*/) {}
    virtual void EndFileDownloads() {}
    virtual void SetFileProgress(int64_t position, int64_t maximum) = 0;
    virtual void SetTotalProgress(int64_t position, int64_t maximum) = 0;
    // The window's Cancel button; read by the transfer at least once a second, on its thread.
    virtual bool CancelRequested() { return false; }
    // The "Downloading" window that shows a single download (the update description, the news,
    // the start page) while it runs; none shows nothing.
    virtual IFileDownloadProgress* DownloadingWindow() { return nullptr; }
};

// The progress of the downloader's work, shown in the update prompts and in their "Downloading"
// window.
class TUpdateDownloadProgress : public IFileDownloadProgress {
  public:
    explicit TUpdateDownloadProgress(IUpdatePrompts& prompts)
        : FPrompts(prompts), FWindow(prompts.DownloadingWindow()) {}
    void SetWaitText(const std::string& text) override {
        if (FWindow) FWindow->SetWaitText(text);
    }
    void SetCountText(const std::string& text) override {
        if (FWindow) FWindow->SetCountText(text);
    }
    void SetProgress(int64_t position, int64_t maximum) override {
        FPrompts.SetFileProgress(position, maximum);
        if (FWindow) FWindow->SetProgress(position, maximum);
    }
    void ShowError(const std::string& message) override { FPrompts.ShowInternetError(message); }
    bool CancelRequested() override {
        return FPrompts.CancelRequested() || (FWindow && FWindow->CancelRequested());
    }
    void WorkStarted(int32_t itemCount) override {
        if (FWindow) FWindow->WorkStarted(itemCount);
    }
    void WorkEnded() override {
        if (FWindow) FWindow->WorkEnded();
    }

  private:
    IUpdatePrompts& FPrompts;
    IFileDownloadProgress* FWindow;
};

}  // namespace orinthe
