/*
 * Installs books into the library from a downloaded package or a disc folder, in a way that an
 * interrupted installation can be finished or rolled back later. Both installers first check what
 * the source holds and where it would go, back up an installed copy that has user files, and then
 * fill a staging folder through TStagedInstall. Its Commit moves the files into place and notes
 * each batch in a journal before acting on it. RecoverStaging reads that journal, either when the
 * next staging folder is made in the same place or when RecoverInterruptedInstalls walks the
 * library. A marker file in the library tells that installations are under way.
 */
#include "maintenance/Install/Core/BookInstallUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibrarySets.h"
#include "engine/Library/MXPPropertiesIntf.h"
#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Install/Core/FileLists.h"
#include "maintenance/Install/Core/SetArrivals.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {
namespace {

// Property members are small; a larger one is no property file.
constexpr uint64_t kPropertyMemberLimit = 4 << 20;

void Tell(const std::string& text) {
    UserPrompter().ShowMessage(TPromptKind::pkInformation, text);
}

// The format takes the package's file name; a reason, if there is one, follows after an empty
// line.
void TellWithReason(const char* format, const std::string& zipFile, const std::string& reason) {
    Tell(FormatText(format, zipFile) + (reason.empty() ? "" : "\r\n\r\n" + reason));
}

std::string SystemText(int code) {
    return std::strerror(code);
}

// Makes the folders of path (a file's path below root) that are missing; records them.
void MakeParents(const std::string& root, const std::string& relative,
                 std::vector<std::string>& made) {
    // For "a/b/c.txt" this looks at "a" and "a/b"; the last part is the file and is never made.
    // The root must end with a slash. Folders are recorded from the outside in, so a caller that
    // undoes the work removes them in reverse.
    size_t at = 0;
    while ((at = relative.find('/', at)) != std::string::npos) {
        std::string folder = root + relative.substr(0, at);
        // lstat does not follow links, so a link in the place of a folder is refused, even one
        // that leads to a folder. Files are therefore not moved through it to somewhere else.
        struct stat st {};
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

constexpr const char* kJournalHeader = "Orinthe install journal 1";
constexpr const char* kJournalEnd = "End";

// A relative path as a journal line may hold it; empty when it is none.
std::string CheckedRelative(std::string_view path) {
    // A line break inside a name would split the journal entry in two.
    if (path.empty() || path.find_first_of("\r\n") != std::string_view::npos) return "";
    platform::TZipNameCheck check = platform::CheckZipMemberName(path);
    // A name that the check would alter is turned down instead of corrected, so the journal and
    // the disk use the same spelling.
    return check.Refused || check.Path != path ? std::string() : check.Path;
}

// What the journal of a staging folder says. Lines: the header, "Target=" (the book's folder
// relative to the folder that holds the staging folder), "Staging=" (the staging folder's name),
// "NewTarget" when the book's folder was made, then "File=" for every file to place, "Made=" for
// every folder made below the target, "Aside=" before an old file moves to "old/", "Moved=" before
// a new file moves in, and "Complete" once all are in place. The lines are appended and made
// durable a batch at a time, before the steps they name; a last line without its line break was
// cut by a kill and is not read. Journals of earlier versions, written whole, end with "End".
struct TInstallJournal {
    std::string Target;
    std::string Staging;
    // Lets the rollback remove the book's folder itself, which the "Made=" lines do not cover.
    bool NewTarget = false;
    bool Complete = false;
    std::vector<std::string> Files, Made, Aside;
    // Written before the move, so an entry tells that the move was due, not that it happened.
    // RecoverStaging looks into "new/" to find out.
    std::unordered_set<std::string> Moved;

    // Raises EFileError naming what is wrong.
    static TInstallJournal Parse(const std::string& text, const std::string& fileName) {
        auto damaged = [&](const std::string& why) {
            return platform::EFileError(
                "The install journal \"" + fileName + "\" is damaged: " + why + ".", fileName,
                EINVAL);
        };
        // Whole lines only: a line cut by a kill was written before the step it names.
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            // For the text "File=a\nFile=b" only the first entry is read, since the second has no
            // line break yet.
            if (end == std::string::npos) break;
            std::string line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(std::move(line));
            at = end + 1;
        }
        if (lines.empty() || lines.front() != kJournalHeader) throw damaged("no header");
        TInstallJournal journal;
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            // The end mark of journals written whole.
            if (line == kJournalEnd || line.empty()) continue;
            if (line == "NewTarget") {
                journal.NewTarget = true;
                continue;
            }
            if (line == "Complete") {
                journal.Complete = true;
                continue;
            }
            const size_t eq = line.find('=');
            const std::string key = line.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : line.substr(eq + 1);
            // The staging name is a single folder name and is checked apart from the paths. A
            // second "Staging=" or "Target=" line does not replace the first: it falls through the
            // tests below and makes the journal count as damaged.
            if (key == "Staging" && journal.Staging.empty() && !value.empty() &&
                value.find('/') == std::string::npos) {
                journal.Staging = value;
                continue;
            }
            const std::string path = CheckedRelative(value);
            if (path.empty()) throw damaged("line " + std::to_string(i + 1) + " is no valid entry");
            if (key == "Target" && journal.Target.empty())
                journal.Target = path;
            else if (key == "File")
                journal.Files.push_back(path);
            else if (key == "Made")
                journal.Made.push_back(path);
            else if (key == "Aside")
                journal.Aside.push_back(path);
            else if (key == "Moved")
                journal.Moved.insert(path);
            else
                throw damaged("line " + std::to_string(i + 1) + " is no valid entry");
        }
        // Recovery deletes and moves files below these two folders, so a journal that lacks either
        // is not acted on.
        if (journal.Target.empty()) throw damaged("it names no book folder");
        if (journal.Staging.empty()) throw damaged("it names no staging folder");
        return journal;
    }
};

bool HoldsFiles(const std::string& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return false;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::end(it); it.increment(ec))
        if (!it->is_directory()) return true;
    // A walk that failed counts as having found files. The callers delete a staging folder on a
    // false answer, and must not do so when they could not look inside.
    return ec.operator bool();
}

// Deletes a staging folder: the files first, the journal last, so a kill in between leaves a
// journal that still tells what to do.
void DeleteStaging(const std::string& root) {
    DeleteFolderTree(root + "new");
    DeleteFolderTree(root + "old");
    // If the journal went before "old/", a kill in between would leave old files without a
    // journal, a state RecoverStaging refuses to touch.
    platform::RemoveFile(root + kInstallJournalName);
    DeleteFolderTree(root);
}

// Finishes or rolls back the installation of one staging folder (ending with "/").
void RecoverStaging(const std::string& root, TInstallRecovery& result) {
    // The outcome depends on the journal: without one the staging folder is just deleted, unless
    // old files are in it; with all files in place the installation counts as finished; otherwise
    // it is rolled back. If a rollback is itself interrupted, the next run takes it up again,
    // since each step looks at what is still on the disk.
    const std::string journalFile = root + kInstallJournalName;
    if (!platform::EntryExists(journalFile)) {
        // Killed before any file moved: only the unpacked package is there.
        if (HoldsFiles(root + "old"))
            throw platform::EFileError(
                "The staging folder \"" + root + "\" holds old files but no install journal.", root,
                ENOENT);
        DeleteStaging(root);
        ++result.Removed;
        return;
    }
    const std::string text = platform::ReadWholeFile(journalFile);
    TInstallJournal journal;
    try {
        journal = TInstallJournal::Parse(text, journalFile);
    } catch (const platform::EFileError&) {
        // Killed while the journal's head was written: every step is noted, and made durable,
        // before it is taken, so nothing was set aside or moved in yet.
        if (!HoldsFiles(root + "old") && text.find("\nMoved=") == std::string::npos &&
            text.find("\nAside=") == std::string::npos) {
            DeleteStaging(root);
            ++result.Removed;
            return;
        }
        throw;
    }
    const std::string name = std::filesystem::path(root).parent_path().filename().string();
    // A journal found in a folder of another name does not describe this folder's files, so
    // nothing is moved by it.
    if (journal.Staging != name)
        throw platform::EFileError("The install journal \"" + journalFile +
                                       "\" is damaged: it names another staging folder.",
                                   journalFile, EINVAL);
    // The root ends with a slash, so the first parent_path only drops that slash. "/lib/stage/"
    // gives "/lib/" as the base, and with the target "12/3" the book's folder is "/lib/12/3/".
    const std::string base = std::filesystem::path(root).parent_path().parent_path().string() + "/";
    const std::string target = base + journal.Target + "/";
    // Covers a kill after the last move but before "Complete" was written. Every file must be
    // noted as moved, gone from "new/" and present in the target; one file still waiting in "new/"
    // means a rollback. A journal without files proves nothing, so it starts as false.
    bool allInPlace = !journal.Files.empty();
    for (const auto& path : journal.Files)
        allInPlace = allInPlace && journal.Moved.count(path) > 0 &&
                     !platform::EntryExists(root + "new/" + path) &&
                     platform::EntryExists(target + path);
    if (journal.Complete || allInPlace) {
        AddAppLog("An interrupted installation into " + target + " was finished.");
        DeleteStaging(root);
        ++result.Finished;
        return;
    }
    // New files that replaced nothing go; a file still in "new/" never moved.
    const std::unordered_set<std::string> aside(journal.Aside.begin(), journal.Aside.end());
    // Files that replaced an old one are left out here, because moving the old file back
    // overwrites them.
    for (const auto& path : journal.Moved)
        if (!aside.count(path) && !platform::EntryExists(root + "new/" + path))
            platform::RemoveFile(target + path);
    for (const auto& path : journal.Aside) {
        const std::string from = root + "old/" + path;
        // An old file that is not in "old/" either never left the target or has already gone back,
        // so the one in the target stays.
        if (!platform::EntryExists(from)) continue;
        // rename replaces the new file in one step, so the path is not without a file in between.
        if (::rename(from.c_str(), (target + path).c_str()) != 0)
            throw platform::EFileError("Cannot move \"" + from + "\" back to \"" + target + path +
                                           "\". " + SystemText(errno),
                                       from, errno);
    }
    // Inner folders go first: with "a" and "a/b" made, "a/b" is removed and then "a". rmdir fails
    // on a folder that still holds something, which keeps folders that others have filled
    // meanwhile; its result is ignored for that reason.
    for (auto it = journal.Made.rbegin(); it != journal.Made.rend(); ++it)
        ::rmdir((target + *it).c_str());
    if (journal.NewTarget) ::rmdir(target.c_str());
    AddAppLog("An interrupted installation into " + target + " was rolled back.");
    DeleteStaging(root);
    ++result.RolledBack;
}

void RecoverFolder(const std::string& folder, bool recursive, int32_t depth,
                   TInstallRecovery& result, std::function<void()>& found) {
    // A folder that cannot be listed is passed over without an error, so one unreadable folder
    // does not stop the walk.
    std::vector<platform::TFolderEntry> entries;
    try {
        entries = platform::ListFolder(folder);
    } catch (const platform::EFileError&) {
        return;
    }
    for (const auto& entry : entries) {
        if (entry.Kind != platform::TEntryKind::Folder) continue;
        const std::string path = folder + entry.Name + "/";
        // Tested before the rule that skips names starting with a dot, so the staging prefix is
        // matched whatever it starts with.
        if (entry.Name.rfind(kInstallStagingPrefix, 0) == 0) {
            // The callback is shared by the whole recursion. Exchanging it for an empty one before
            // the call makes it run at most once, ahead of the first recovery.
            if (found) std::exchange(found, nullptr)();
            try {
                RecoverStaging(path, result);
            } catch (const std::exception& e) {
                // One staging folder that cannot be recovered stays untouched by the rest of the
                // walk; its error is collected and the others still get their turn.
                AddAppLog(std::string("An interrupted installation was left as it is: ") +
                          e.what());
                result.Errors.push_back(e.what());
            }
        } else if (recursive && depth < 8 && entry.Name[0] != '.') {
            // The starting folder has depth 0, so the walk reaches folders up to eight levels
            // below it.
            RecoverFolder(path, recursive, depth + 1, result, found);
        }
    }
}

// Writes the marker of installations under way, durable before the staging folder is made; true
// when this call made it. One that cannot be written is logged: the installation goes on.
bool MarkInstallUnderway(const std::string& marker) {
    // An empty name means that the library folder is not known. An existing marker belongs to
    // another installation or an interrupted one, and the caller must not remove it later.
    if (marker.empty() || platform::EntryExists(marker)) return false;
    // O_EXCL lets just one of two simultaneous callers create the file, so one alone counts as its
    // owner.
    const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno != EEXIST) AddAppLog("Cannot write \"" + marker + "\". " + SystemText(errno));
        return false;
    }
    ::fsync(fd);
    ::close(fd);
    // Syncing the file does not make its name durable; that takes a sync of the folder that holds
    // it.
    const std::string folder = std::filesystem::path(marker).parent_path().string();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A staging folder on the library's file system: the new files wait in "new/", the files they
// replace move to "old/" until the installation is complete. Interrupted installations beside it
// are recovered first.
class TStagedInstall {
  public:
    explicit TStagedInstall(const std::string& besideFolder) {
        FBase = platform::WithTrailingSlash(besideFolder);
        std::error_code ec;
        std::filesystem::create_directories(FBase, ec);
        FMarker = InstallsUnderwayMarker();
        // Comes before the staging folder is made, so a kill right after that still leaves a sign
        // that recovery may be needed.
        FOwnMarker = MarkInstallUnderway(FMarker);
        // Must run before the own staging folder exists, or the recovery would take it for an
        // interrupted one and delete it. Only the folders directly in FBase are looked at.
        RecoverInterruptedInstalls(FBase, false, {});
        FRoot = platform::CreateTempFolder(FBase, kInstallStagingPrefix);
        ::mkdir((FRoot + "new").c_str(), 0755);
        ::mkdir((FRoot + "old").c_str(), 0755);
    }
    // A staging folder whose old files could not all go back stays for the recovery.
    ~TStagedInstall() {
        if (FJournalFd >= 0) ::close(FJournalFd);
        // Both the staging folder and the marker stay in this case, so that a later recovery finds
        // the old files and the journal.
        if (FKeep) return;
        // Reached after a success as well as after a failure. After a success this is what finally
        // deletes the replaced files in "old/".
        DeleteStaging(FRoot);
        // An older marker stays for the start-up's walk.
        if (FOwnMarker) platform::RemoveFile(FMarker);
    }
    TStagedInstall(const TStagedInstall&) = delete;
    TStagedInstall& operator=(const TStagedInstall&) = delete;

    std::string NewFolder() const { return FRoot + "new/"; }

    // Moves the staged files (paths relative to NewFolder) into target. On a failure, or when
    // stopping answers true (checked before each batch of moves), everything moved so far goes
    // back and the error reaches the caller.
    void Commit(const std::string& targetFolder, const std::vector<std::string>& paths,
                bool replaceReadOnly, const std::function<bool()>& stopping = {}) {
        const std::string target = platform::WithTrailingSlash(targetFolder);
        // With the base "/lib/" and the target "/lib/12/3/" this gives "12/3". The journal stores
        // the relative form, and RecoverStaging joins it again to the folder that holds the
        // staging folder.
        const std::string relativeTarget =
            CheckedRelative(std::filesystem::path(target)
                                .parent_path()
                                .lexically_relative(std::filesystem::path(FBase).parent_path())
                                .string());
        if (relativeTarget.empty())
            throw platform::EFileError(
                "The folder \"" + target + "\" is not below \"" + FBase + "\".", target, EINVAL);
        OpenJournal();
        std::string head =
            std::string(kJournalHeader) + "\nTarget=" + relativeTarget +
            "\nStaging=" + std::filesystem::path(FRoot).parent_path().filename().string() + "\n";
        // Has to be found out before the folder is created below; afterwards nobody could tell
        // whether it was there before.
        if (!platform::EntryExists(target)) head += "NewTarget\n";
        for (const auto& path : paths) {
            if (CheckedRelative(path) != path)
                throw platform::EFileError("The file name \"" + path + "\" cannot be installed.",
                                           path, EINVAL);
            head += "File=" + path + "\n";
        }
        Append(head);
        // From here a kill leaves a journal that names the target and the files but no moves, so
        // the recovery has nothing to take back except a newly made folder.
        Sync();
        std::vector<std::string> placed, aside, made;
        try {
            std::error_code ec;
            std::filesystem::create_directories(target, ec);
            if (!platform::FolderExists(target))
                throw platform::EFileError("Cannot create the folder \"" + target + "\".", target,
                                           ENOENT);
            // Folders planned for making, so that each is noted once, before it is made.
            std::unordered_set<std::string> planned;
            // With 1200 files and batches of 512 there are three batches, 0 to 511, 512 to 1023
            // and 1024 to 1199. Together with the head and the end that makes five syncs instead
            // of one or more per file.
            for (size_t first = 0; first < paths.size(); first += kJournalBatch) {
                if (stopping && stopping())
                    throw platform::EFileError("The installation was stopped.", target, EINTR);
                const size_t last = std::min(paths.size(), first + kJournalBatch);
                // What the batch will do, noted and made durable before any of it happens.
                struct TStep {
                    // Points into the caller's list, which is not changed while Commit runs.
                    const std::string* Path;
                    bool Aside;
                };
                std::vector<TStep> steps;
                std::string lines;
                for (size_t i = first; i < last; ++i) {
                    const std::string& path = paths[i];
                    // For "a/b/c.txt" this yields "a" and then "a/b". The folders are made only
                    // after the lines are written, so the disk alone would report them missing
                    // again for the next file; the planned set prevents a second entry.
                    for (size_t at = path.find('/'); at != std::string::npos;
                         at = path.find('/', at + 1)) {
                        const std::string folder = path.substr(0, at);
                        if (planned.count(folder)) continue;
                        struct stat st {};
                        if (::lstat((target + folder).c_str(), &st) != 0) {
                            planned.insert(folder);
                            lines += "Made=" + folder + "\n";
                        }
                    }
                    const std::string dest = target + path;
                    struct stat st {};
                    bool replaces = false;
                    // These refusals are raised while the batch is being planned, before any of
                    // its files has moved. Batches already done are taken back by the catch block.
                    if (::lstat(dest.c_str(), &st) == 0) {
                        if (S_ISDIR(st.st_mode))
                            throw platform::EFileError("\"" + dest + "\" is a folder.", dest,
                                                       EISDIR);
                        if (S_ISREG(st.st_mode) && platform::IsReadOnly(dest) && !replaceReadOnly)
                            throw platform::EFileError(
                                "The file \"" + dest + "\" is read-only and cannot be replaced.",
                                dest, EACCES);
                        replaces = true;
                        // Written ahead of the "Moved=" line for the same path. Without it the
                        // recovery would take the file for one that replaced nothing, and delete
                        // it from the target instead of restoring the old one.
                        lines += "Aside=" + path + "\n";
                    }
                    lines += "Moved=" + path + "\n";
                    steps.push_back({&path, replaces});
                }
                Append(lines);
                // The moves below rely on this: a step must not happen before its note is on the
                // disk.
                Sync();
                for (const TStep& step : steps) {
                    const std::string& path = *step.Path;
                    const std::string dest = target + path;
                    MakeParents(target, path, made);
                    if (step.Aside) {
                        // Folders made under "old/" need no record, since they go with the staging
                        // folder.
                        std::vector<std::string> unused;
                        MakeParents(FRoot + "old/", path, unused);
                        Move(dest, FRoot + "old/" + path);
                        // Recorded only after the move succeeded, as with placed below. If the new
                        // file then fails to move, the path is in aside but not in placed, and the
                        // catch block puts the old file back.
                        aside.push_back(path);
                    }
                    Move(NewFolder() + path, dest);
                    placed.push_back(path);
                }
            }
            // From this line on a recovery leaves the new files in place and merely clears the
            // staging folder.
            Append("Complete\n");
            Sync();
        } catch (...) {
            // The reverse of the commit: new files go, old files return to the freed places, then
            // the folders that were made are removed from the inside out. If an old file cannot
            // return, FKeep saves the staging folder from the destructor, so that the file is not
            // deleted with it.
            for (auto it = placed.rbegin(); it != placed.rend(); ++it)
                ::unlink((target + *it).c_str());
            for (auto it = aside.rbegin(); it != aside.rend(); ++it)
                if (::rename((FRoot + "old/" + *it).c_str(), (target + *it).c_str()) != 0)
                    FKeep = true;
            for (auto it = made.rbegin(); it != made.rend(); ++it) ::rmdir(it->c_str());
            throw;
        }
    }

  private:
    // Moves noted, and made durable, at a time.
    static constexpr size_t kJournalBatch = 512;

    static void Move(const std::string& from, const std::string& to) {
        // rename works only within one file system, which is why the staging folder is made inside
        // the library and not in a system temp folder.
        if (::rename(from.c_str(), to.c_str()) != 0)
            throw platform::EFileError(
                "Cannot move \"" + from + "\" to \"" + to + "\". " + SystemText(errno), to, errno);
    }

    void OpenJournal() {
        const std::string name = FRoot + kInstallJournalName;
        FJournalFd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (FJournalFd < 0)
            throw platform::EFileError(
                "Cannot write the install journal \"" + name + "\". " + SystemText(errno), name,
                errno);
    }
    void Append(const std::string& lines) {
        if (!platform::WriteAll(FJournalFd, lines.data(), lines.size()))
            throw platform::EFileError(
                "Cannot write the install journal in \"" + FRoot + "\". " + SystemText(errno),
                FRoot, errno);
    }
    // A failed sync raises, so that Commit does not go on with moves whose notes may not have
    // reached the disk.
    void Sync() {
        if (::fsync(FJournalFd) != 0)
            throw platform::EFileError(
                "Cannot write the install journal in \"" + FRoot + "\". " + SystemText(errno),
                FRoot, errno);
    }

    std::string FBase;
    std::string FRoot;
    std::string FMarker;
    // -1 until Commit opens the journal; the destructor closes it only if that happened.
    int FJournalFd = -1;
    bool FKeep = false;
    bool FOwnMarker = false;
};

// The book a property member names; (0,0) when it names none. mbp: a ".mbp", else a ".mxp".
TBookID PropertyBookID(const std::string& bytes, bool mbp, const std::string& name) {
    // A member that cannot be read is logged and yields an empty ID, so the caller judges it like
    // any other ID and needs no error path of its own.
    try {
        if (!mbp) return LoadMXPText(bytes)->GetBookID();
        auto info = LoadBookpropertiesFromBytes(bytes, name).Bookinfo();
        return TBookID{info.Pubnum(), info.Booknum()};
    } catch (const std::exception& e) {
        AddAppLog("No book identifier in " + name + ": " + e.what());
        return TBookID{};
    }
}

std::string IDText(TBookID id) {
    return std::to_string(id.Pub) + "-" + std::to_string(id.Book);
}

// What one book's files may hold: property files of that book alone, and set files that list
// it and take no book the library holds otherwise. Empty when the member is fine; the reason
// otherwise. bytes is read only for the kinds checked.
class TOneBookCheck {
  public:
    explicit TOneBookCheck(TSetArrivalCheck sets) : FArrivals(std::move(sets)) {}

    // Takes the next member; the first property member names the book.
    template <typename Read>
    std::string Member(const std::string& name, Read&& read) {
        // One file of another kind is enough to clear the flag for good. "install.ini" is excused
        // by its full name, so one in a subfolder counts as another kind.
        if (!HasFileExt(name, kSetFileExt) && !SameTextNoCase(name, kInstallIniMember))
            FOnlySets = false;
        const bool mbp = HasFileExt(name, ".mbp");
        if (mbp || HasFileExt(name, kXRefPropertiesExt)) {
            const TBookID id = PropertyBookID(read(), mbp, name);
            // A separate flag is needed because Book may be (0,0) after a property member that
            // named no book. A later member with a real ID then differs from it, and the package
            // is refused.
            if (!FSeen) {
                FSeen = true;
                Book = id;
                return "";
            }
            if (id == Book) return "";
            return "The package is one book (" + IDText(Book) + "), but \"" + name +
                   "\" names another (" + IDText(id) + ").";
        }
        // The text is only kept here. A set file may come before the property member that names
        // the book, so it can be judged only after the last member.
        if (HasFileExt(name, kSetFileExt)) FSets.emplace_back(name, read());
        return "";
    }
    // After the last member: the set files read.
    std::string Sets() const {
        // Call this after all members were taken, because Book and FSeen must be final. The first
        // set that is refused ends the check.
        for (const auto& [name, text] : FSets) {
            TLibrarySetPtr set;
            try {
                set = LoadLibrarySetFromText(text, name);
            } catch (const std::exception& e) {
                return e.what();
            }
            if (!set) continue;
            // A package of sets alone names no book.
            if (FSeen && !set->ContainsID(Book))
                return "The set file \"" + name + "\" does not list the package's book (" +
                       IDText(Book) + ").";
            if (std::string why = FArrivals.Refusal(*set, Book); !why.empty()) return why;
        }
        return "";
    }
    // Every file was a set file (and "install.ini"), at least one of them.
    bool OnlySets() const { return FOnlySets && !FSets.empty(); }

    TBookID Book;

  private:
    TSetArrivalCheck FArrivals;
    bool FOnlySets = true;
    bool FSeen = false;
    std::vector<std::pair<std::string, std::string>> FSets;
};

// The package's book, from its first property member in archive order; Refusal tells why the
// package is not one book.
struct TPackageBook {
    TBookID ID;
    std::string Refusal;
    // The package holds set files and nothing else.
    bool OnlySets = false;
};

// Stops at the first refusal and leaves the ID empty then, so look at Refusal before using it.
// Errors from reading the archive are not caught here; they reach the caller.
TPackageBook ReadPackageBook(const platform::TZipReader& reader) {
    TOneBookCheck check(TSetArrivalCheck::OfLibrary());
    TPackageBook result;
    for (const auto& member : reader.Members()) {
        if (member.Kind == platform::TZipEntryKind::Folder) continue;
        // Reading is passed as a function, so Member unpacks property and set files but not the
        // book's other content. The limit handed to the reader is 4 << 20, that is 4,194,304
        // bytes.
        result.Refusal = check.Member(
            member.Name, [&] { return reader.ReadMember(member.Index, kPropertyMemberLimit); });
        if (!result.Refusal.empty()) return result;
    }
    result.ID = check.Book;
    result.Refusal = check.Sets();
    result.OnlySets = check.OnlySets();
    return result;
}

// The same for the files below a book folder on a disc.
TPackageBook ReadFolderBook(const std::string& folder) {
    TOneBookCheck check(TSetArrivalCheck::OfLibrary());
    TPackageBook result;
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::end(it); it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path().string());
    // A directory walk has no fixed order. Sorting makes the same file the first property file
    // each time, and with it the messages the same.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        // The folder must end with a slash. For "/disc/12/" the first 9 characters are cut, so
        // "/disc/12/a.mbp" becomes "a.mbp".
        const std::string name = file.substr(std::min(file.size(), folder.size()));
        result.Refusal = check.Member(name, [&] {
            try {
                // A file that cannot be read is checked as if it were empty.
                return platform::ReadWholeFile(file);
            } catch (const std::exception&) {
                return std::string();
            }
        });
        if (!result.Refusal.empty()) return result;
    }
    result.ID = check.Book;
    result.Refusal = check.Sets();
    return result;
}

TLibraryBookPtr InstalledBook(TBookID id) {
    TLibraryManager* library = LibraryManager();
    if (!library) return nullptr;
    TLibraryBookPtr book = library->Books().FindByID(id);
    // An entry whose file has vanished from the disk counts as not installed, so it causes no
    // backup and no closing of tabs.
    if (!book || book->FileName.empty() || !platform::FileExists(book->FileName)) return nullptr;
    return book;
}

// The folder of a book's file, every link resolved; empty when it has none.
std::string RealBookFolder(const TLibraryBook& book) {
    if (book.FileName.empty()) return "";
    const std::string folder = std::filesystem::path(book.FileName).parent_path().string();
    return platform::RealPath(folder).value_or("");
}

// The package's folder is the library's "sets" folder or lies in it (the builder reads set files
// from there), spelled in any case or reached through a link.
bool TargetsSetsFolder(const std::string& library, const std::string& libraryPath) {
    // For "Sets/extra" the first part is "Sets", which matches in any case. A path without a slash
    // is compared as a whole.
    const std::string first = libraryPath.substr(0, libraryPath.find('/'));
    if (SameTextNoCase(first, kSetsFolderName)) return true;
    // Finds what the name alone cannot show, such as a link into the sets folder. A target that
    // contains the sets folder counts as well, because its files could land there.
    const std::optional<std::string> sets = platform::RealPath(library + kSetsFolderName);
    const std::optional<std::string> target = platform::RealPath(library + libraryPath);
    return sets && target &&
           (*sets == *target || platform::ResolveInFolder(*sets, *target) ||
            platform::ResolveInFolder(*target, *sets));
}

}  // namespace

// Keeps a second copy of a book out of the library. An empty result means the installation may go
// on.
std::string CheckInstalledElsewhere(const std::string& targetFolder, TBookID id) {
    TLibraryManager* library = LibraryManager();
    if (!library) return "";
    const std::optional<std::string> target = platform::RealPath(targetFolder);
    std::vector<std::string> elsewhere;
    for (const TLibraryBookPtr& book : library->Books()) {
        if (book->GetBookID() != id) continue;
        const std::string folder = RealBookFolder(*book);
        if (folder.empty() || !platform::FileExists(book->FileName)) continue;
        // One copy in the target is enough to make this a replacement, even if others exist. With
        // copies in "/lib/a" and "/lib/b" and the target "/lib/b", the first is noted as
        // elsewhere, but the second ends the check with no objection.
        if (target && folder == *target) return "";
        elsewhere.push_back(folder);
    }
    if (elsewhere.empty()) return "";
    return "The library holds the book " + IDText(id) + " in \"" + elsewhere.front() +
           "\" already; it is not installed a second time in \"" + targetFolder + "\".";
}

std::string CheckInstallTarget(const std::string& targetFolder, TBookID id) {
    TLibraryManager* library = LibraryManager();
    const std::optional<std::string> target = platform::RealPath(targetFolder);
    // Tested before the library is looked at, so a target that cannot be resolved is refused even
    // when no library is loaded.
    if (!target) return "The folder \"" + targetFolder + "\" cannot be resolved.";
    if (!library) return "";
    // The folders of the book itself are collected first. If it already shares a folder with
    // another book, that other book is no obstacle to replacing it there.
    std::vector<std::string> own;
    for (const TLibraryBookPtr& book : library->Books())
        if (book->GetBookID() == id)
            if (std::string folder = RealBookFolder(*book); !folder.empty()) own.push_back(folder);
    for (const TLibraryBookPtr& book : library->Books()) {
        if (book->GetBookID() == id) continue;
        const std::string folder = RealBookFolder(*book);
        if (folder.empty() || std::find(own.begin(), own.end(), folder) != own.end()) continue;
        const char* how = nullptr;
        // With another book in "/lib/a", the target "/lib/a" is its folder, "/lib/a/b" lies in it
        // and "/lib" holds it. In all three cases the files of the two books could mix.
        if (folder == *target)
            how = "is the folder";
        else if (platform::ResolveInFolder(folder, *target))
            how = "lies in the folder";
        else if (platform::ResolveInFolder(*target, folder))
            how = "holds the folder";
        if (how)
            return "Its target \"" + targetFolder + "\" " + how + " of the book \"" +
                   book->Title + "\" (" + folder + ").";
    }
    return "";
}

// The first line with the right key decides, whatever section it is in. Blanks around key and
// value are dropped, so a value written as " Books/12 " gives "Books/12".
std::string ReadLibraryPath(std::string_view installIni) {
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
        platform::TZipNameCheck check = platform::CheckZipMemberName(value.substr(first));
        // A path the archive name check refuses is returned as empty, so callers treat it like a
        // missing entry.
        return check.Refused ? std::string() : check.Path;
    }
    return "";
}

// Without an installed copy all answers stay false. With one but without user files, only
// Installed is set and no backup is made. Otherwise exactly one of three things is reported:
// written, cancelled or an error text.
TBookBackupCheck CheckBookBackup(TBookID id, IInstallHost& host) {
    TBookBackupCheck check;
    TLibraryBookPtr book = InstalledBook(id);
    if (!book) return check;
    check.Installed = true;
    const std::string name = std::to_string(id.Pub) + "-" + std::to_string(id.Book);
    TFileListFolder desktops(nullptr, GetDataFolder(dfDesktops));
    // These kinds decide whether a backup is needed at all. Once it is, BackupBook packs all
    // desktop files of the book, whatever their extension.
    desktops.Scan(name + ".bkm;" + name + ".hlt;" + name + ".html", true);
    check.HasUserFiles = desktops.TotalFileCount() > 0;
    if (!check.HasUserFiles) return check;
    try {
        check.BackupWritten = BackupBook(*book, host.BackupProgress());
        check.BackupCancelled = !check.BackupWritten;
    } catch (const std::exception& e) {
        check.BackupError = e.what();
    }
    return check;
}

// Used for downloaded packages. False means that the installed copy must stay as it is.
bool PrepareBookReplacement(TBookID id, IInstallHost& host) {
    TBookBackupCheck check = CheckBookBackup(id, host);
    if (!check.Installed) return true;
    if (check.HasUserFiles) {
        if (!check.BackupError.empty()) {
            Tell(std::string(kBackupFailedText) + "\r\n\r\n" + check.BackupError);
            return false;
        }
        // The user has cancelled the backup and confirmed it, so no further message is shown.
        if (!check.BackupWritten) return false;
        host.ShowReminder(TInstallReminder::rmReplaceBook);
    }
    // Comes last, so that a failed or cancelled backup leaves the book open. It is done for an
    // installed book without user files too.
    host.CloseBookTabs(id);
    return true;
}

// All checks of the package and its target come first, then the backup, and only then is anything
// written into the library. True means that the files are in place and the package was handed to
// deletion; on false the package is left where it is.
bool InstallDownloadedBook(const std::string& zipFile, IInstallHost& host, uint64_t byteLimit) {
    std::string libraryPath;
    TBookID id;
    bool onlySets = false;
    try {
        platform::TZipReader reader(zipFile);
        // A negative index means that the member is missing; the message below tells this apart
        // from an entry that is there but unusable.
        int64_t ini = reader.IndexOf(kInstallIniMember, true);
        if (ini >= 0) libraryPath = ReadLibraryPath(reader.ReadMember(ini, kPropertyMemberLimit));
        if (libraryPath.empty()) {
            TellWithReason(kPackageUnusableText, zipFile,
                           ini < 0 ? "The package holds no \"install.ini\"."
                                   : "Its \"install.ini\" names no usable \"LibraryPath\".");
            return false;
        }
        TPackageBook book = ReadPackageBook(reader);
        if (!book.Refusal.empty()) {
            TellWithReason(kPackageUnusableText, zipFile, book.Refusal);
            return false;
        }
        id = book.ID;
        onlySets = book.OnlySets;
    } catch (const platform::EZipError& e) {
        TellWithReason(kPackageFailedText, zipFile, e.what());
        return false;
    }
    const std::string library = GetMorvaPath(cpLibrary);
    // Packages for the sets folder name no book, so the ID check, the conflict checks and the
    // backup are all skipped for them. That is allowed only if they hold nothing but set files.
    const bool toSets = !library.empty() && TargetsSetsFolder(library, libraryPath);
    if (toSets && !onlySets) {
        TellWithReason(kPackageUnusableText, zipFile,
                       "Its \"install.ini\" names the library's \"sets\" folder, which only a "
                       "package of set files may fill.");
        return false;
    }
    if (!toSets && !IsValidBookID(id)) {
        TellWithReason(kPackageUnusableText, zipFile, "The package names no valid book.");
        return false;
    }
    if (!toSets && !library.empty()) {
        std::string conflict = CheckInstallTarget(library + libraryPath, id);
        if (conflict.empty()) conflict = CheckInstalledElsewhere(library + libraryPath, id);
        if (!conflict.empty()) {
            TellWithReason(kPackageUnusableText, zipFile, conflict);
            return false;
        }
    }
    if (!toSets && !PrepareBookReplacement(id, host)) return false;

    // Optional so that the catch block can close it before the function returns.
    std::optional<TInstallBusyBox> busy;
    busy.emplace(host, kInstallingBookText, true);
    try {
        // Raised inside the try block so that it is reported like any other failed installation.
        if (library.empty())
            throw platform::EFileError("The library folder is not known.", "", ENOENT);
        // Lives inside the try block, so its destructor has cleaned up before the catch block
        // shows a message.
        TStagedInstall staged(library);
        platform::TZipExtractOptions options;
        options.Limit = byteLimit;
        options.Stopping = [&host] { return host.Stopping(); };
        // The "install.ini" of a set package is not put into the shared sets folder. For a book it
        // is extracted like the other files.
        if (toSets)
            options.Accept = [](const platform::TZipMember& m) {
                return !SameTextNoCase(m.Name, kInstallIniMember);
            };
        options.Progress = [&host](uint64_t done, uint64_t files) {
            host.InstallProgress(done, files);
        };
        platform::TZipExtraction extraction =
            platform::ExtractArchive(zipFile, staged.NewFolder(), options);
        for (const auto& skipped : extraction.Skipped)
            AddAppLog("Not installed from " + zipFile + ": " + skipped.Name);
        // A read-only file in the target makes the commit fail here, while an installation from a
        // disc replaces it.
        staged.Commit(library + libraryPath, extraction.Written, false, options.Stopping);
    } catch (const std::exception& e) {
        // A program that quits asks the user nothing more: the package waits for the next start.
        if (host.Stopping()) {
            AddAppLog("The installation of " + zipFile + " was stopped: " + e.what());
            return false;
        }
        // The busy box stays on top: it goes before the message it would cover.
        busy.reset();
        TellWithReason(kPackageFailedText, zipFile, e.what());
        return false;
    }
    // Reached only after the commit, so a failed or stopped installation can be tried again with
    // the same package.
    ForceDeleteFile(zipFile);
    return true;
}

std::string InstallsUnderwayMarker() {
    const std::string library = GetMorvaPath(cpLibrary);
    return library.empty() ? std::string()
                           : platform::WithTrailingSlash(library) + kInstallsUnderwayName;
}

// With recursive set, staging folders deeper in the library are found too. InstallBookFromFolder
// makes its own beside the book's folder, which need not be the library's top level. Errors are
// returned in the result, not raised.
TInstallRecovery RecoverInterruptedInstalls(const std::string& folder, bool recursive,
                                            std::function<void()> found) {
    TInstallRecovery result;
    RecoverFolder(platform::WithTrailingSlash(folder), recursive, 0, result, found);
    return result;
}

// Unlike the package installation, this shows no error messages but returns them in Error, and it
// copies only files newer than the installed ones. The caller names the book, and the folder is
// checked against that ID.
TFolderInstall InstallBookFromFolder(const std::string& sourceFolder,
                                     const std::string& targetFolder, TBookID id,
                                     IInstallHost& host, const std::function<bool()>& cancelled) {
    TFolderInstall result;
    const auto stopping = [&host, &cancelled] {
        return host.Stopping() || (cancelled && cancelled());
    };
    const TPackageBook book = ReadFolderBook(platform::WithTrailingSlash(sourceFolder));
    if (!book.Refusal.empty()) {
        result.Error = book.Refusal;
        return result;
    }
    // Only a valid ID that differs stops the installation. A folder whose files name no valid book
    // is accepted under the caller's ID.
    if (IsValidBookID(book.ID) && book.ID != id) {
        result.Error = "The folder \"" + sourceFolder + "\" holds the book " + IDText(book.ID) +
                       ", not " + IDText(id) + ".";
        return result;
    }
    result.Error = CheckInstallTarget(targetFolder, id);
    if (result.Error.empty()) result.Error = CheckInstalledElsewhere(targetFolder, id);
    if (!result.Error.empty()) return result;
    TBookBackupCheck check = CheckBookBackup(id, host);
    // User files without a finished backup end the installation before anything is copied.
    if (check.HasUserFiles && !check.BackupWritten) {
        result.Error = check.BackupError.empty() ? "The backup of the installed copy was cancelled."
                                                 : kBackupFailedText + (" " + check.BackupError);
        return result;
    }
    TInstallBusyBox busy(host, kInstallingBookText, true);
    const std::string target = platform::WithTrailingSlash(targetFolder);
    try {
        // The slash is cut first, because parent_path of "/lib/12/3/" would be "/lib/12/3" itself.
        // Without it the result is "/lib/12", and the staging folder comes to lie beside the
        // book's folder.
        std::string parent =
            std::filesystem::path(target.substr(0, target.size() - 1)).parent_path().string();
        TStagedInstall staged(parent);
        TFileListFolder source(nullptr, sourceFolder);
        source.Scan("*.*", true);
        // Newer than the installed copy, not than the (empty) staging folder.
        const auto isNewer = [&target](const std::string& from, const std::string& relative) {
            auto time = FileDosTime(from);
            // A source file whose own time cannot be read is not copied.
            return time && DosTimeIsNewer(*time, FileDosTime(target + relative));
        };
        std::vector<std::string> sources;
        source.AddPathsTo(sources, false);
        // Counted ahead only to give the progress display its total.
        uint64_t toCopy = 0;
        for (const std::string& relative : sources)
            if (isNewer(source.FolderPath() + relative, relative)) ++toCopy;
        const std::string newFolder = staged.NewFolder();
        int32_t count = 0;
        uint64_t copiedCount = 0;
        std::vector<std::string> copied;
        source.OnConfirmCopy = [&](TFileListFolder&, const std::string& from, bool& copy,
                                   const std::string& to) {
            // Cutting the staging folder off the destination leaves the path within the book:
            // "img/a.png" for a file going to "new/img/a.png". That form serves for the comparison
            // with the installed copy and for the list given to Commit.
            std::string relative = to.substr(newFolder.size());
            copy = isNewer(from, relative);
            if (copy) copied.push_back(relative);
        };
        source.OnCopy = [&](TFileListFolder&, TFileListFile& file, bool& continueCopy, bool& done,
                            const std::string& to) {
            if (stopping()) {
                // Set before the copy is broken off, so that the general text after CopyNewer does
                // not take its place.
                result.Error = "The installation was stopped.";
                continueCopy = done = false;
                return;
            }
            try {
                platform::CopyFileAtomic(TFileListFolder::FullPath(file), to + file.Name, true);
            } catch (const platform::EFileError& e) {
                result.Error = e.what();
                continueCopy = done = false;
                return;
            }
            // A file that became newer since the count still counts.
            ++copiedCount;
            // The total is raised along with the count, so the display does not run past its end.
            host.InstallProgress(copiedCount, std::max(toCopy, copiedCount));
        };
        if (!source.CopyNewer(newFolder, count)) {
            if (result.Error.empty()) result.Error = "The files could not be copied.";
            return result;
        }
        // Leaving here commits nothing: the staging folder is deleted by its destructor, and the
        // book's tabs stay open.
        if (count == 0) {
            result.Result = TFolderInstallResult::firUpToDate;
            return result;
        }
        // The reminder and the closing of tabs wait until the copying has succeeded, so a bad disc
        // does not disturb an open book.
        if (check.BackupWritten) host.ShowReminder(TInstallReminder::rmReplaceBook);
        if (check.Installed) host.CloseBookTabs(id);
        // Only files listed in copied are moved, so installed files that the disc does not renew
        // keep their place. The same stop test as during copying can still roll everything back.
        staged.Commit(target, copied, true, stopping);
        result.Result = TFolderInstallResult::firCopied;
    } catch (const std::exception& e) {
        AddAppLog("The book could not be installed from " + sourceFolder + ": " + e.what());
        result.Error = e.what();
    }
    return result;
}

}  // namespace orinthe
