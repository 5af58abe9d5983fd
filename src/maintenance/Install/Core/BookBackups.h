// The backup of an installed book before a new copy replaces it: one archive beside the book
// file, "<pub>-<book>_backup.zip", holding "bookfiles.zip" (every file below the book's folder
// but the backup itself), "desktopfiles.zip" (the book's notes, bookmarks, highlights and form
// fields of every desktop: "<pub>-<book>.*" below the desktops folder) and "backup.ini" (the
// date and both file lists). Entries keep their paths relative to the book's folder and to the
// desktops folder, so that two desktops' notes of one book are both kept.
//
// The program never reads the backup again; it is there for the user or support to restore by
// hand. The old backup is replaced only once the new one is complete.
//
// The work reports to an IBackupProgress (the "Book Backup" window); a Cancel there is confirmed
// through the engine's prompter with "Are you sure you want to cancel installing this book?".
//
// Thread-safety: BackupBook blocks; run it off the GUI thread, with a progress sink and a
// prompter that may be called from that thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Library/LibraryBooks.h"

namespace orinthe {

inline constexpr const char* kBackupFileFormat = "%s%d-%d_backup%s";
inline constexpr const char* kBookFilesMember = "bookfiles.zip";
inline constexpr const char* kDesktopFilesMember = "desktopfiles.zip";
inline constexpr const char* kBackupIniMember = "backup.ini";
inline constexpr const char* kCancelInstallQuestion =
    "Are you sure you want to cancel installing this book?";
inline constexpr int32_t kBackupSteps = 6;

// What the "Book Backup" window shows and where its Cancel button lands.
class IBackupProgress {
  public:
    virtual ~IBackupProgress() = default;
    // One backup's bracket: the window opens at Begin and closes at End, which comes on every
    // path out of BackupBook, a raise included.
    virtual void Begin() {}
    virtual void End() {}
    virtual void SetRange(int32_t maximum) = 0;
    virtual void SetPosition(int32_t position) = 0;
    // True once Cancel was pressed (until ClearCancel).
    virtual bool CancelRequested() = 0;
    virtual void ClearCancel() = 0;
};

// A sink that shows nothing and is never cancelled.
class TSilentBackupProgress : public IBackupProgress {
  public:
    void SetRange(int32_t) override {}
    void SetPosition(int32_t) override {}
    bool CancelRequested() override { return false; }
    void ClearCancel() override {}
};

// The backup file of the book: its file's folder + "<pub>-<book>_backup.zip".
std::string BookBackupFileName(const TLibraryBook& book);

// Writes the backup. True when it was written, false when the user cancelled (nothing of it is
// left then, and an older backup stays). Raises platform::EZipError or platform::EFileError when
// it cannot be written.
bool BackupBook(const TLibraryBook& book, IBackupProgress& progress);

}  // namespace orinthe
