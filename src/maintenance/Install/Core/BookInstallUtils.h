// Installing a book: from a downloaded package (a zip with an "install.ini" member naming the
// book's folder below the library folder, and a ".mbp" or ".mxp" member naming the book), or
// from a book folder on a library disc.
//
// Both installs are staged. The new files first go to a staging folder on the library's file
// system and are all checked (an archive with a CRC error, a truncated or damaged archive, or
// one that unpacks past the byte limit fails here); then they move into the book's folder. A
// file they replace is moved aside first and put back when a later step fails, so a failed
// installation leaves the installed copy as it was and the package where it was; the package is
// deleted only after success. An installed file that is read-only is not replaced: the package
// fails with its message. While files move, a journal in the staging folder names the book's
// folder, the files to place, the old files set aside and the files moved so far; an installation
// that was killed midway is finished or rolled back by the next installation beside it, or by
// RecoverInterruptedInstalls.
//
// Before a book that is already installed is replaced, the main window closes its tabs, and when
// any desktop holds notes, bookmarks or highlights of the book, the old copy is backed up first.
// A backup that is cancelled or fails stops the installation.
//
// What the user sees goes through the engine's prompter (messages) and the IInstallHost (busy
// box, reminders, the backup window). Names from a package ("LibraryPath", member names) are
// checked as the safe extraction checks them: nothing is written outside the library folder.
//
// Thread-safety: blocking calls; one installation at a time (the library manager is read).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Books/MorvaTypes.h"
#include "maintenance/Install/Core/InstallHosts.h"

namespace orinthe {

inline constexpr const char* kInstallIniMember = "install.ini";
inline constexpr const char* kLibraryPathKey = "LibraryPath";
inline constexpr const char* kInstallingBookText = "Installing book...";
inline constexpr const char* kFinishingInstallText = "Finishing an interrupted installation...";
inline constexpr const char* kPackageUnusableText =
    "Orinthe was unable to install the downloaded file named %s. Please contact tech support for "
    "assistance.";
inline constexpr const char* kPackageFailedText =
    "Orinthe was unable to install the downloaded file named %s. Please try downloading the file "
    "again. If the problem persists, please contact tech support for assistance.";
inline constexpr const char* kBackupFailedText =
    "The installed copy of this book could not be backed up, so it was not replaced.";

// Staging folders are "<folder>.install-XXXXXX"; the journal lies in them.
inline constexpr const char* kInstallStagingPrefix = ".install-";
// In the library folder while an installation may have stopped midway: an installation writes it,
// durably, before its staging folder and removes it once that folder is gone; the start-up's
// recovery walks the library only while it is there.
inline constexpr const char* kInstallsUnderwayName = ".orinthe-installing";
// Beside it once a start-up has walked the library and left nothing to put right: a library of
// earlier versions, whose installations wrote no marker, is walked once.
inline constexpr const char* kInstallsCheckedName = ".orinthe-installs-checked";
inline constexpr const char* kInstallJournalName = "install.journal";

// The most bytes a package may unpack to.
inline constexpr uint64_t kPackageByteLimit = uint64_t{8} << 30;

// The value of "LibraryPath" in the text of "install.ini" (names without regard to case), as a
// relative path with "/" between folders; empty when it is missing, empty, absolute, carries a
// drive letter or a ".." component.
std::string ReadLibraryPath(std::string_view installIni);

// Why a book may not be installed into the folder: the folder is, holds or lies in the folder of
// another book of the library (links resolved); empty when it may. The book's own folder may be
// shared with others.
std::string CheckInstallTarget(const std::string& targetFolder, TBookID id);

// Why the book may not go into the folder because the library holds it (a file that exists) in
// another folder: an install makes no second copy. Empty when it may.
std::string CheckInstalledElsewhere(const std::string& targetFolder, TBookID id);

// Installs one package. A package is one book: a property member (".mbp", ".mxp") naming
// another book than the first, or a set file (".set") that does not list it, makes it unusable,
// as does a set file that TSetArrivalCheck refuses. Only a package of set files alone may name
// the library's "sets" folder (it then installs them there, and names no book); any other package
// naming that folder is unusable.
// True when it was installed; the zip is then deleted. False after a message when the package
// cannot be used or installed (the zip and the installed copy stay as they were), and false without
// one when the user stopped it at the backup.
bool InstallDownloadedBook(const std::string& zipFile, IInstallHost& host,
                           uint64_t byteLimit = kPackageByteLimit);

// Makes way for a new copy of the book: backs up the installed copy when the user has files for
// it (then the reminder rmReplaceBook), and closes its tabs. False when the installation must
// not go on (the backup was cancelled, or failed after a message).
bool PrepareBookReplacement(TBookID id, IInstallHost& host);

struct TBookBackupCheck {
    // The book is in the library with an existing file.
    bool Installed = false;
    // A desktop holds its notes, bookmarks or highlights.
    bool HasUserFiles = false;
    bool BackupWritten = false;
    bool BackupCancelled = false;
    // Why the backup could not be written; empty otherwise.
    std::string BackupError;
};
// Finds the user files of an installed book and backs the book up when there are any.
TBookBackupCheck CheckBookBackup(TBookID id, IInstallHost& host);

enum class TFolderInstallResult : uint8_t { firCopied, firUpToDate, firFailed };
struct TFolderInstall {
    TFolderInstallResult Result = TFolderInstallResult::firFailed;
    // Why it failed (also a cancelled or failed backup); empty otherwise.
    std::string Error;
};
// Copies every file below sourceFolder whose copy below targetFolder is missing or older into
// it (a folder of one book, id, as a package is), staged as above (keeping sub-folders and dates).
// Copied when at least one file was copied and none failed; up to date when no file was newer;
// failed (nothing replaced) otherwise. The host's install box counts the files copied; when the
// host is stopping, or cancelled answers true, the copy ends and the installation fails, nothing
// replaced and nothing staged.
TFolderInstall InstallBookFromFolder(const std::string& sourceFolder,
                                     const std::string& targetFolder, TBookID id,
                                     IInstallHost& host,
                                     const std::function<bool()>& cancelled = {});

struct TInstallRecovery {
    // Installations whose new files were all in place: the old files are dropped.
    int32_t Finished = 0;
    // Installations put back to the old files.
    int32_t RolledBack = 0;
    // Staging folders that held no moved files.
    int32_t Removed = 0;
    // One line per staging folder that was left as it is (a damaged journal, a failed move).
    std::vector<std::string> Errors;
};
// Recovers the installations that stopped midway in the staging folders directly in folder: when
// every new file was in place the installation is finished, otherwise the old files go back and
// the new ones are removed; then the staging folder is deleted. A staging folder whose journal is
// missing or damaged while old files are set aside is left untouched, with an application log
// line. With Recursive, the folders below are searched too (not entering hidden folders or
// links). Found runs once, when the first staging folder is found, before its recovery starts.
TInstallRecovery RecoverInterruptedInstalls(const std::string& folder, bool recursive = false,
                                            std::function<void()> found = {});
// The library folder's kInstallsUnderwayName; empty when the library folder is not known.
std::string InstallsUnderwayMarker();

}  // namespace orinthe
