/*
 * Installs a book from a downloaded package or from a folder, replacing an installed copy as a
 * whole or not at all. Both ways first call PrepareBookReplacement, which backs up the user's
 * files for the book and closes its tabs, then collect the new files in a TStagedInstall and let
 * Commit move them into place. The target is not touched before Commit, so an unreadable package
 * or a failed copy leaves the installed book as it was. A package must also name its library path
 * and its book before any of this starts.
 */
#include "maintenance/Install/BookInstallUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/MXPPropertiesIntf.h"
#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Install/FileLists.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {
namespace {

// Property members are small; a larger one is no property file.
constexpr uint64_t kPropertyMemberLimit = 4 << 20;

void Tell(const std::string& text) {
    UserPrompter().ShowMessage(TPromptKind::pkInformation, text);
}

void TellWithReason(const char* format, const std::string& zipFile, const std::string& reason) {
    Tell(FormatText(format, zipFile) + (reason.empty() ? "" : "\r\n\r\n" + reason));
}

std::string SystemText(int code) {
    return std::strerror(code);
}

// Makes the folders of path (a file's path below root) that are missing; records them.
void MakeParents(const std::string& root, const std::string& relative,
                 std::vector<std::string>& made) {
    // Goes through the path slash by slash, so each parent is made before its child. For
    // "a/b/c.txt" it handles root + "a" and root + "a/b"; the part after the last slash is the
    // file and is never made.
    size_t at = 0;
    while ((at = relative.find('/', at)) != std::string::npos) {
        std::string folder = root + relative.substr(0, at);
        struct stat st {};
        // lstat does not follow links, so a symbolic link in the place of a folder is refused,
        // even one that points to a folder.
        if (::lstat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                throw platform::EFileError("\"" + folder + "\" is no folder.", folder, ENOTDIR);
        } else if (::mkdir(folder.c_str(), 0755) == 0) {
            made.push_back(folder);
        } else {
            throw platform::EFileError(
                "Cannot create the folder \"" + folder + "\". " + SystemText(errno), folder, errno);
        }
        ++at;
    }
}

// A staging folder on the library's file system: the new files wait in "new/", the files they
// replace move to "old/" until the installation is complete.
class TStagedInstall {
  public:
    explicit TStagedInstall(const std::string& besideFolder) {
        std::string base = WithTrailingSlash(besideFolder);
        std::error_code ec;
        std::filesystem::create_directories(base, ec);
        // Made inside the given folder because Commit moves files with rename, which works only
        // within one file system.
        FRoot = platform::CreateTempFolder(base, ".install-");
        ::mkdir((FRoot + "new").c_str(), 0755);
        ::mkdir((FRoot + "old").c_str(), 0755);
    }
    // After a successful Commit the replaced files are still in "old/", and they are deleted here
    // with the rest.
    ~TStagedInstall() { DeleteFolderTree(FRoot); }
    TStagedInstall(const TStagedInstall&) = delete;
    TStagedInstall& operator=(const TStagedInstall&) = delete;

    std::string NewFolder() const { return FRoot + "new/"; }

    // Moves the staged files (paths relative to NewFolder) into target. On a failure everything
    // moved so far goes back and the error reaches the caller.
    void Commit(const std::string& targetFolder, const std::vector<std::string>& paths,
                bool replaceReadOnly) {
        const std::string target = WithTrailingSlash(targetFolder);
        // A path is added to placed or aside only after its move succeeded, and a folder to made
        // only after it was created. The rollback therefore undoes just what really happened, also
        // when a file was moved aside but its successor could not be placed.
        std::vector<std::string> placed, aside, made;
        try {
            // The error code is not looked at, since the folder check that follows decides.
            std::error_code ec;
            std::filesystem::create_directories(target, ec);
            if (!platform::FolderExists(target))
                throw platform::EFileError("Cannot create the folder \"" + target + "\".", target,
                                           ENOENT);
            for (const auto& path : paths) {
                const std::string dest = target + path;
                MakeParents(target, path, made);
                struct stat st {};
                if (::lstat(dest.c_str(), &st) == 0) {
                    if (S_ISDIR(st.st_mode))
                        throw platform::EFileError("\"" + dest + "\" is a folder.", dest, EISDIR);
                    // Asked for explicitly because rename goes by the rights of the folder and
                    // would replace a read-only file without complaint.
                    if (S_ISREG(st.st_mode) && platform::IsReadOnly(dest) && !replaceReadOnly)
                        throw platform::EFileError(
                            "The file \"" + dest + "\" is read-only and cannot be replaced.", dest,
                            EACCES);
                    // Folders made under "old/" need no record: they disappear with the staging
                    // folder.
                    std::vector<std::string> unused;
                    MakeParents(FRoot + "old/", path, unused);
                    Move(dest, FRoot + "old/" + path);
                    aside.push_back(path);
                }
                Move(NewFolder() + path, dest);
                placed.push_back(path);
            }
        } catch (...) {
            // The order matters. New files go first to free their names, then the old ones return,
            // and the made folders come last, when they can be empty. Reverse order removes "a/b"
            // before "a", as rmdir takes only empty folders.
            for (auto it = placed.rbegin(); it != placed.rend(); ++it)
                ::unlink((target + *it).c_str());
            for (auto it = aside.rbegin(); it != aside.rend(); ++it)
                ::rename((FRoot + "old/" + *it).c_str(), (target + *it).c_str());
            for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
            throw;
        }
    }

  private:
    static void Move(const std::string& from, const std::string& to) {
        if (::rename(from.c_str(), to.c_str()) != 0)
            throw platform::EFileError(
                "Cannot move \"" + from + "\" to \"" + to + "\". " + SystemText(errno), to, errno);
    }

    // Names are appended without a separator, so this has to end with a slash.
    std::string FRoot;
};

// The identifier of the package's book: from its first property member, in archive order.
TBookID ReadPackageBookID(const platform::TZipReader& reader) {
    // The first property member decides. If it cannot be read, the search ends with an empty
    // identifier and no later member is tried; InstallDownloadedBook then checks the result with
    // IsValidBookID.
    for (const auto& member : reader.Members()) {
        bool mbp = HasFileExt(member.Name, ".mbp");
        if (!mbp && !HasFileExt(member.Name, kXRefPropertiesExt)) continue;
        try {
            std::string bytes = reader.ReadMember(member.Index, kPropertyMemberLimit);
            if (!mbp) return LoadMXPText(bytes)->GetBookID();
            auto info = LoadBookpropertiesFromBytes(bytes, reader.FileName() + ":" + member.Name)
                            .Bookinfo();
            return TBookID{info.Pubnum(), info.Booknum()};
        } catch (const std::exception& e) {
            AddAppLog("No book identifier in " + member.Name + ": " + e.what());
            return TBookID{};
        }
    }
    return TBookID{};
}

// A book counts as installed only if the library lists it and its file still exists. For anything
// else, or without a library manager, the result is null, and no backup is made.
TLibraryBookPtr InstalledBook(TBookID id) {
    TLibraryManager* library = LibraryManager();
    if (!library) return nullptr;
    TLibraryBookPtr book = library->Books().FindByID(id);
    if (!book || book->FileName.empty() || !platform::FileExists(book->FileName)) return nullptr;
    return book;
}

}  // namespace

std::string ReadLibraryPath(std::string_view installIni) {
    // Lines without "=" are skipped, section headings among them, and sections are not told apart.
    // The split is at the first "=", so a value may hold more of them: "Key = books/a " gives the
    // name "Key" and the value "books/a".
    for (const auto& line : TextToLines(installIni)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        while (!name.empty() && IsBlankChar(name.back())) name.pop_back();
        size_t first = 0;
        while (first < name.size() && IsBlankChar(name[first])) ++first;
        if (!SameTextNoCase(name.substr(first), kLibraryPathKey)) continue;
        std::string value = line.substr(eq + 1);
        while (!value.empty() && IsBlankChar(value.back())) value.pop_back();
        first = 0;
        while (first < value.size() && IsBlankChar(value[first])) ++first;
        // The path comes from the package, so it has to pass the same check as a member name. The
        // first line with the key is final: a refused value gives an empty path, and later lines
        // are not read.
        platform::TZipNameCheck check = platform::CheckZipMemberName(value.substr(first));
        return check.Refused ? std::string() : check.Path;
    }
    return "";
}

TBookBackupCheck CheckBookBackup(TBookID id, IInstallHost& host) {
    TBookBackupCheck check;
    TLibraryBookPtr book = InstalledBook(id);
    if (!book) return check;
    check.Installed = true;
    // The user's files are found by name: publication 5, book 12 gives "5-12.bkm", "5-12.hlt" and
    // "5-12.html".
    const std::string name = std::to_string(id.Pub) + "-" + std::to_string(id.Book);
    TFileListFolder desktops(nullptr, GetDataFolder(dfDesktops));
    desktops.Scan(name + ".bkm;" + name + ".hlt;" + name + ".html", true);
    check.HasUserFiles = desktops.TotalFileCount() > 0;
    if (!check.HasUserFiles) return check;
    // BackupBook has three outcomes: true is a written backup, false a cancelled one, and an
    // exception leaves its text in BackupError for the caller to show.
    try {
        check.BackupWritten = BackupBook(*book, host.BackupProgress());
        check.BackupCancelled = !check.BackupWritten;
    } catch (const std::exception& e) {
        check.BackupError = e.what();
    }
    return check;
}

// Returns true if the installation may go on. A book that is not installed needs nothing, and one
// without user files only has its tabs closed. With user files a finished backup is required: a
// failed one is reported, a cancelled one ends quietly.
bool PrepareBookReplacement(TBookID id, IInstallHost& host) {
    TBookBackupCheck check = CheckBookBackup(id, host);
    if (!check.Installed) return true;
    if (check.HasUserFiles) {
        if (!check.BackupError.empty()) {
            Tell(std::string(kBackupFailedText) + "\r\n\r\n" + check.BackupError);
            return false;
        }
        if (!check.BackupWritten) return false;
        host.ShowReminder(TInstallReminder::rmReplaceBook);
    }
    // Comes after every way out, so a refused or cancelled replacement leaves the tabs open.
    host.CloseBookTabs(id);
    return true;
}

// True only when the book is in place. The package file is deleted only then, so it is still there
// after any failure.
bool InstallDownloadedBook(const std::string& zipFile, IInstallHost& host, uint64_t byteLimit) {
    std::string libraryPath;
    TBookID id;
    try {
        platform::TZipReader reader(zipFile);
        int64_t ini = reader.IndexOf(kInstallIniMember, true);
        if (ini >= 0) libraryPath = ReadLibraryPath(reader.ReadMember(ini, kPropertyMemberLimit));
        if (libraryPath.empty()) {
            TellWithReason(kPackageUnusableText, zipFile,
                           ini < 0 ? "The package holds no \"install.ini\"."
                                   : "Its \"install.ini\" names no usable \"LibraryPath\".");
            return false;
        }
        id = ReadPackageBookID(reader);
    } catch (const platform::EZipError& e) {
        TellWithReason(kPackageFailedText, zipFile, e.what());
        return false;
    }
    if (!IsValidBookID(id)) {
        TellWithReason(kPackageUnusableText, zipFile, "The package names no valid book.");
        return false;
    }
    // Nothing is told here, because PrepareBookReplacement has already shown a failure and a
    // cancel was the user's own choice.
    if (!PrepareBookReplacement(id, host)) return false;

    TInstallBusyBox busy(host, kInstallingBookText);
    const std::string library = GetMorvaPath(cpLibrary);
    try {
        if (library.empty())
            throw platform::EFileError("The library folder is not known.", "", ENOENT);
        // Lives inside the try block, so the staging folder is gone before a failure is shown or
        // the package deleted.
        TStagedInstall staged(library);
        platform::TZipExtraction extraction =
            platform::ExtractArchive(zipFile, staged.NewFolder(), byteLimit);
        // Skipped members are only logged; the rest of the package is still installed.
        for (const auto& skipped : extraction.Skipped)
            AddAppLog("Not installed from " + zipFile + ": " + skipped.Name);
        // The two parts are joined as they are, so the library path must end with a slash. The
        // false makes a read-only file in the target stop the installation, unlike
        // InstallBookFromFolder, which replaces it.
        staged.Commit(library + libraryPath, extraction.Written, false);
    } catch (const std::exception& e) {
        TellWithReason(kPackageFailedText, zipFile, e.what());
        return false;
    }
    ForceDeleteFile(zipFile);
    return true;
}

bool InstallBookFromFolder(const std::string& sourceFolder, const std::string& targetFolder,
                           TBookID id, IInstallHost& host) {
    if (!PrepareBookReplacement(id, host)) return false;
    TInstallBusyBox busy(host, kInstallingBookText);
    const std::string target = WithTrailingSlash(targetFolder);
    try {
        // The last slash is cut off first: the parent of "/lib/books" is "/lib", but parent_path
        // of "/lib/books/" would give "/lib/books", the target itself.
        std::string parent =
            std::filesystem::path(target.substr(0, target.size() - 1)).parent_path().string();
        TStagedInstall staged(parent);
        TFileListFolder source(nullptr, sourceFolder);
        source.Scan("*.*", true);
        // Newer than the installed copy, not than the (empty) staging folder.
        const std::string newFolder = staged.NewFolder();
        int32_t count = 0;
        std::vector<std::string> copied;
        // Called with source and staging paths. Cutting newFolder off the second gives the
        // relative path, under which the installed file is looked up for its time. A source file
        // whose time cannot be read is not copied. Accepted paths are collected because Commit
        // needs exactly this list.
        source.OnConfirmCopy = [&](TFileListFolder&, const std::string& from, bool& copy,
                                   const std::string& to) {
            std::string relative = to.substr(newFolder.size());
            auto time = FileDosTime(from);
            copy = time && DosTimeIsNewer(*time, FileDosTime(target + relative));
            if (copy) copied.push_back(relative);
        };
        // Also false when no file was newer, so the result does not tell an up-to-date book from a
        // failed copy. Either way Commit is not reached and the target keeps its files.
        if (!source.CopyNewer(newFolder, count) || count == 0) return false;
        staged.Commit(target, copied, true);
        return true;
    } catch (const std::exception& e) {
        AddAppLog("The book could not be installed from " + sourceFolder + ": " + e.what());
        return false;
    }
}

}  // namespace orinthe
