/*
 * Packs a book's folder and the user's desktop files for that book into one archive beside the
 * book. BackupBook leads through the steps: ZipFolder builds the two inner archives in a hidden
 * working folder, the file lists it returns go into the ini member, and the outer archive takes up
 * all three. Cancel is polled while folders are scanned and files are packed. The working folder
 * and the progress bracket are closed by destructors, so they are cleaned up on a cancel or a
 * raise too.
 */
#include "maintenance/Install/Core/BookBackups.h"

#include <cstdio>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Install/Core/FileLists.h"
#include "platform/Clock.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {
namespace {

// Keeps the final slash so that a name can be appended directly: "a/b/c.mxp" gives "a/b/", and a
// name without a slash gives "".
std::string FolderOfFile(const std::string& fileName) {
    size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? "" : fileName.substr(0, slash + 1);
}

// A Cancel pressed and confirmed. A Cancel the user takes back is forgotten.
bool CancelConfirmed(IBackupProgress& progress) {
    if (!progress.CancelRequested()) return false;
    if (UserPrompter().Ask(TPromptKind::pkConfirmation, kCancelInstallQuestion,
                           TPromptButtons::pbYesNo, TPromptAnswer::paNo) == TPromptAnswer::paYes)
        return true;
    progress.ClearCancel();
    return false;
}

// A hidden working folder, removed with the object.
class TWorkFolder {
  public:
    explicit TWorkFolder(const std::string& parent)
        : FPath(platform::CreateTempFolder(parent, ".backup-")) {}
    ~TWorkFolder() { DeleteFolderTree(FPath); }
    TWorkFolder(const TWorkFolder&) = delete;
    TWorkFolder& operator=(const TWorkFolder&) = delete;
    const std::string& Path() const { return FPath; }

  private:
    std::string FPath;
};

// Packs the files of the folder tree that match the mask into zipName, by their relative paths,
// leaving out leaveOut among the root's own files. The relative paths go to listed. False when
// the user cancelled.
bool ZipFolder(const std::string& zipName, const std::string& rootFolder, const std::string& mask,
               const std::string& leaveOut, IBackupProgress& progress,
               std::vector<std::string>& listed) {
    bool cancelled = false;
    TFileListFolder root(nullptr, rootFolder);
    // Setting abort ends the scan, while cancelled carries the answer out of the callback to the
    // test after it.
    root.OnProgress = [&](TFileListFolder&, bool& abort) {
        if (CancelConfirmed(progress)) abort = cancelled = true;
    };
    // Without the folder the list stays empty, but an empty archive is still committed, because
    // BackupBook adds all three members in any case.
    if (platform::FolderExists(rootFolder)) root.Scan(mask, true);
    if (cancelled) return false;
    int32_t i = root.IndexOfFile(leaveOut);
    // Without this, each backup would contain the one before it and keep growing.
    if (!leaveOut.empty() && i >= 0) root.DeleteFile(i);

    listed.clear();
    root.AddPathsTo(listed, false);
    // Created after the listing is complete. The archive of the book's files lies in a working
    // folder below rootFolder, and must not turn up in its own list.
    platform::TZipWriter writer(zipName);
    progress.SetRange(static_cast<int32_t>(listed.size()));
    int32_t step = 0;
    for (const auto& path : listed) {
        if (CancelConfirmed(progress)) return false;
        progress.SetPosition(++step);
        writer.AddFile(path, root.FolderPath() + path);
    }
    writer.Commit();
    return true;
}

}  // namespace

std::string BookBackupFileName(const TLibraryBook& book) {
    char name[64];
    // Publication 12, book 3 gives "12-3_backup.zip".
    std::snprintf(name, sizeof name, "%d-%d_backup%s", book.PubNum, book.BookNum, ".zip");
    return FolderOfFile(book.FileName) + name;
}

bool BackupBook(const TLibraryBook& book, IBackupProgress& progress) {
    // Declared before the working folder and so destroyed after it: End comes when the temporary
    // files are already gone.
    struct TBracket {
        explicit TBracket(IBackupProgress& p) : Progress(p) { Progress.Begin(); }
        ~TBracket() { Progress.End(); }
        IBackupProgress& Progress;
    } bracket(progress);
    const std::string bookFolder = FolderOfFile(book.FileName);
    const std::string backupFile = BookBackupFileName(book);
    const std::string backupName = ExtractFileNamePart(backupFile);

    int32_t position = 0;
    // ZipFolder sets the range to its own file count, so the range of the whole backup is put back
    // before each position.
    auto step = [&] {
        progress.SetRange(kBackupSteps);
        progress.SetPosition(++position);
    };
    progress.SetRange(kBackupSteps);
    progress.SetPosition(0);
    // Member files that an older, interrupted backup may have left beside the book.
    for (const char* member : {kBackupIniMember, kBookFilesMember, kDesktopFilesMember})
        ForceDeleteFile(bookFolder + member);
    step();

    TWorkFolder work(bookFolder);
    std::vector<std::string> bookFiles;
    if (!ZipFolder(work.Path() + kBookFilesMember, bookFolder, "*.*", backupName, progress,
                   bookFiles))
        return false;
    step();
    char mask[48];
    // For publication 12, book 3 the mask is "12-3.*". It is applied to the whole desktops tree,
    // so each desktop's files are found.
    std::snprintf(mask, sizeof mask, "%d-%d.*", book.PubNum, book.BookNum);
    std::vector<std::string> desktopFiles;
    if (!ZipFolder(work.Path() + kDesktopFilesMember, GetDataFolder(dfDesktops), mask, "", progress,
                   desktopFiles))
        return false;
    step();

    TIniFile ini;
    ini.WriteValue("General", "Date",
                   std::to_string(platform::DateTimeToDosDateTime(platform::Clock().Now())));
    // Entries are numbered from 0 in packing order: File0, File1 and so on.
    for (size_t i = 0; i < bookFiles.size(); ++i)
        ini.WriteValue("BookFiles", "File" + std::to_string(i), bookFiles[i]);
    for (size_t i = 0; i < desktopFiles.size(); ++i)
        ini.WriteValue("DesktopFiles", "File" + std::to_string(i), desktopFiles[i]);
    platform::WriteFileAtomic(work.Path() + kBackupIniMember, ini.Text());
    step();

    // The user is last asked about a cancel in the second ZipFolder call. From there the backup
    // runs to its end or raises.
    platform::TZipWriter writer(backupFile);
    for (const char* member : {kBackupIniMember, kBookFilesMember, kDesktopFilesMember})
        writer.AddFile(member, work.Path() + member);
    step();
    writer.Commit();
    step();
    return true;
}

}  // namespace orinthe
