// What the installation of books needs from the program around it: the main window closes the
// tabs of a book about to be replaced, shows reminders and the busy box, runs the Downloads and
// "Book Backup" windows, and refreshes the library after books were installed. The shell
// implements it over its windows; tests implement it with a recorder.
//
// Thread-safety: called from the thread that runs the installation; an implementation that
// touches windows marshals to the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/Books/MorvaTypes.h"
#include "maintenance/Install/Core/BookBackups.h"

namespace orinthe {

class TDownloadManager;

enum class TInstallReminder : uint8_t { rmPendingBookInstalls, rmReplaceBook };

class IInstallHost {
  public:
    virtual ~IInstallHost() = default;
    // Closes every content tab that shows the book, and returns once they are closed.
    virtual void CloseBookTabs(TBookID id) = 0;
    // Shows the reminder (the shell's, rmPendingBookInstalls or rmReplaceBook) unless the user
    // turned it off.
    virtual void ShowReminder(TInstallReminder reminder) = 0;
    virtual void ShowBusyBox(const std::string& text) = 0;
    virtual void HideBusyBox() = 0;
    // The box of a package being unpacked: it shows how far the unpacking is and has a Cancel
    // that stops the installation as a quit does (Stopping answers true until the work ends).
    // By default the busy box, without a count.
    virtual void ShowInstallBox(const std::string& text) { ShowBusyBox(text); }
    virtual void InstallProgress(uint64_t /*filesDone*/, uint64_t /*files*/) {}
    virtual void HideInstallBox() { HideBusyBox(); }
    // The progress and Cancel button of the "Book Backup" window.
    virtual IBackupProgress& BackupProgress() = 0;
    // Runs the Downloads window over the queue and returns when it closed.
    virtual void ShowDownloadsWindow(TDownloadManager& manager) = 0;
    // Rescans the library and tells the other running instances.
    virtual void RefreshLibrary() = 0;
    // Runs the downloaded-books prompt later (IShell::PostPromptDownloadedBooks).
    virtual void PostInstallDownloads() = 0;
    // The program is quitting: an installation of several books stops before the next one.
    virtual bool Stopping() { return false; }
    // Runs Work off the GUI thread, then Done on the GUI thread. By default both run here, one
    // after the other.
    virtual void RunInBackground(std::function<void()> work, std::function<void()> done) {
        work();
        if (done) done();
    }
};

// Shows the busy box (counted: the install box) for the lifetime of the guard.
class TInstallBusyBox {
  public:
    TInstallBusyBox(IInstallHost& host, const std::string& text, bool counted = false)
        : FHost(host), FCounted(counted) {
        if (FCounted)
            FHost.ShowInstallBox(text);
        else
            FHost.ShowBusyBox(text);
    }
    ~TInstallBusyBox() {
        if (FCounted)
            FHost.HideInstallBox();
        else
            FHost.HideBusyBox();
    }
    TInstallBusyBox(const TInstallBusyBox&) = delete;
    TInstallBusyBox& operator=(const TInstallBusyBox&) = delete;

  private:
    IInstallHost& FHost;
    bool FCounted;
};

}  // namespace orinthe
