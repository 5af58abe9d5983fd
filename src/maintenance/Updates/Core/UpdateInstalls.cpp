/*
 * Puts downloaded update files in place from a process of its own and can take the whole change
 * back. RunUpdateInstaller waits for the instance lock, undoes an earlier run that was cut short,
 * checks all new files, and only then starts to touch the installed ones. From there the order
 * carries the recovery: keep hard links to the old files, write the journal, replace the files and
 * the versions file, mark the journal done. An exception on the way is undone by the destructor of
 * TPlacedFiles; a killed process is undone by RecoverInterruptedUpdate, which works from the
 * journal alone.
 */
#include "maintenance/Updates/Core/UpdateInstalls.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Updates/Core/UpdateDownloaders.h"
#include "maintenance/Updates/Core/Updates.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "platform/Digests.h"
#include "platform/FileLocks.h"
#include "platform/Files.h"

extern char** environ;

namespace orinthe {

namespace fs = std::filesystem;

namespace {

const char* const kJournalName = "install.journal";
const char* const kJournalPlacing = "orinthe update: placing";
const char* const kJournalDone = "orinthe update: done";

struct TPlacedFile {
    std::string Source;
    std::string Target;
    bool Program = false;
};

// Replaces the target through a rename, so its name moves to a new file and the kept hard link
// goes on holding the old content; writing into the target itself would change both. The temporary
// file lies in the target's own folder because a rename cannot cross file systems.
void InstallFile(const TPlacedFile& file) {
    const fs::path target(file.Target);
    fs::create_directories(target.parent_path());
    mode_t mode = file.Program ? 0755 : 0644;
    struct stat st {};
    // An existing target hands on its permission bits, including set-user-ID and sticky, over the
    // 0755 or 0644 chosen for a new file.
    if (::stat(file.Target.c_str(), &st) == 0) mode = st.st_mode & 07777;
    const std::string temp =
        platform::CreateTempFile(target.parent_path().string() + "/", ".install-");
    try {
        platform::WriteFileAtomic(temp, platform::ReadWholeFile(file.Source));
        ::chmod(temp.c_str(), mode);
        fs::rename(temp, target);
    } catch (...) {
        platform::RemoveFile(temp);
        throw;
    }
}

// Undoes the files placed so far unless Done is called: a replaced file comes back from a hard
// link kept beside it (same file, same permissions), a new file goes.
class TPlacedFiles {
  public:
    TPlacedFiles() = default;
    TPlacedFiles(const TPlacedFiles&) = delete;
    TPlacedFiles& operator=(const TPlacedFiles&) = delete;
    ~TPlacedFiles() {
        // Runs backwards over the targets announced through Placing, so files that were never
        // reached stay untouched.
        for (auto it = FPlaced.rbegin(); it != FPlaced.rend() && !FDone; ++it) {
            const std::string* old = OldOf(*it);
            if (!old) {
                platform::RemoveFile(*it);
            } else if (::rename(old->c_str(), it->c_str()) != 0) {
                WriteUpdrellLog("Installer: cannot put back " + *it + "; the old file is " + *old);
            } else {
                WriteUpdrellLog("Installer: put back " + *it);
            }
        }
        // A target announced but not yet replaced is still the same file as its link, and rename
        // between two links of one file does nothing, so the link is left for this loop. After
        // Done it drops the links of all replaced files.
        for (const auto& [target, old] : FOld) platform::RemoveFile(old);
    }

    // Keeps a link to the installed file before anything is placed. Raises on failure.
    void KeepOld(const std::string& target) {
        if (!platform::FileExists(target)) return;
        const std::string old = target + ".old-install";
        // link() fails when the name exists, so a leftover from an earlier run has to go first.
        platform::RemoveFile(old);
        if (::link(target.c_str(), old.c_str()) != 0)
            throw std::runtime_error("Cannot keep the old " + target + ": " + std::strerror(errno));
        FOld.emplace_back(target, old);
    }
    // Called before the file is touched, so that a failure halfway through it is undone too.
    void Placing(const std::string& target) { FPlaced.push_back(target); }
    void Done() { FDone = true; }

    // The journal: its state, then each target with its kept link (empty: a new file).
    std::string Journal(const std::vector<std::string>& targets, const char* state) const {
        std::string text = std::string(state) + "\n";
        for (const std::string& target : targets) {
            const std::string* old = OldOf(target);
            text += target + "\t" + (old ? *old : std::string()) + "\n";
        }
        return text;
    }

  private:
    const std::string* OldOf(const std::string& target) const {
        for (const auto& [t, old] : FOld)
            if (t == target) return &old;
        return nullptr;
    }

    std::vector<std::pair<std::string, std::string>> FOld;
    std::vector<std::string> FPlaced;
    bool FDone = false;
};

void StartProgram(const std::string& run, const std::string& params) {
    std::vector<std::string> words{run};
    std::vector<std::string> split;
    ExtractTokens(" ", " ", params, split);
    for (auto& word : split) words.push_back(word);
    std::vector<char*> argv;
    // The pointers are taken after the last push_back, since growing the vector would move the
    // strings.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, run.c_str(), nullptr, nullptr, argv.data(), environ);
    if (result != 0) throw std::runtime_error("Cannot start " + run + ": " + std::strerror(result));
}

}  // namespace

bool InstanceLockHeld(const std::string& lockFile) {
    return platform::FileLockHeld(lockFile);
}

bool RecoverInterruptedUpdate(const std::string& updatesFolder) {
    const std::string journal = platform::WithTrailingSlash(updatesFolder) + kJournalName;
    if (!platform::FileExists(journal)) return false;
    const std::vector<std::string> lines = TextToLines(platform::ReadWholeFile(journal));
    const bool done = !lines.empty() && lines[0] == kJournalDone;
    if (lines.empty() || (!done && lines[0] != kJournalPlacing))
        throw std::runtime_error("The update journal " + journal + " is damaged.");
    for (size_t i = lines.size(); i-- > 1;) {
        const size_t tab = lines[i].find('\t');
        if (tab == std::string::npos || tab == 0) continue;
        const std::string target = lines[i].substr(0, tab);
        const std::string old = lines[i].substr(tab + 1);
        if (done) {
            if (!old.empty()) platform::RemoveFile(old);
        } else if (old.empty()) {
            platform::RemoveFile(target);
        } else if (platform::FileExists(old) && ::rename(old.c_str(), target.c_str()) != 0) {
            throw std::runtime_error("Cannot put back " + target + ": " + std::strerror(errno));
        }
    }
    // Goes last: if a step above raises or the process dies, the next call finds the journal and
    // repeats the work.
    platform::RemoveFile(journal);
    WriteUpdrellLog(done ? "Installer: removed what a finished update kept"
                         : "Installer: undid an update that was interrupted");
    return true;
}

int RunUpdateInstaller(const std::string& iniFile, std::chrono::milliseconds lockWait) {
    try {
        const TIniFile ini(platform::ReadWholeFile(iniFile));
        auto value = [&](const char* key) {
            return ini.ReadValue(kInstallerSection, key).value_or("");
        };
        const auto end = std::chrono::steady_clock::now() + lockWait;
        while (InstanceLockHeld(value("Mutex"))) {
            // The lock is tested before the time, so a wait of zero still makes one attempt.
            if (std::chrono::steady_clock::now() >= end) {
                WriteUpdrellLog("Installer: the program is still running; nothing was installed.");
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        const std::string updates = platform::WithTrailingSlash(value("UpdatePath"));
        // Must come before KeepOld, which deletes existing ".old-install" links; after an
        // interrupted run those are the only copies of the files already replaced.
        RecoverInterruptedUpdate(updates);
        const std::string folders[] = {platform::WithTrailingSlash(value("ProgramPath")),
                                       platform::WithTrailingSlash(value("LibraryPath")),
                                       platform::WithTrailingSlash(value("SharedPath"))};
        std::vector<TPlacedFile> placed;
        for (const auto& file :
             ParseRequiredFiles(platform::ReadWholeFile(updates + kRequiredFilesName))) {
            const std::string source =
                updates + "NewFiles/" + RequiredFileKindName(file.Kind) + "/" + file.Path;
            // A key missing from the ini file reads as empty text; refusing "/" as well keeps
            // files from landing at the root of the file system.
            if (folders[file.Kind] == "/" || folders[file.Kind].empty())
                throw std::runtime_error("no folder for " + file.Path);
            if (!platform::FileExists(source) || platform::FileMD5Hex(source) != file.MD5)
                throw std::runtime_error("the new file " + source + " fails its check");
            placed.push_back({source, folders[file.Kind] + file.Path, file.Kind == 0});
        }
        const std::string versions = value("VersionFileName");
        const std::string key = value("VersionFileKey");
        std::vector<std::string> targets;
        for (const auto& file : placed) targets.push_back(file.Target);
        if (!versions.empty() && !key.empty()) targets.push_back(versions);
        // The journal goes once the files are final either way (declared first, it ends last).
        struct TJournalEnd {
            std::string File;
            ~TJournalEnd() {
                if (!File.empty()) platform::RemoveFile(File);
            }
        } journalEnd;
        TPlacedFiles undo;
        for (const std::string& target : targets) undo.KeepOld(target);
        const std::string journal = updates + kJournalName;
        // Written after all links exist and before the first file moves, so each link it names is
        // there when a recovery needs it.
        platform::WriteFileAtomic(journal, undo.Journal(targets, kJournalPlacing));
        journalEnd.File = journal;
        for (const auto& file : placed) {
            undo.Placing(file.Target);
            InstallFile(file);
            WriteUpdrellLog("Installer: installed " + file.Target);
        }
        // WrittenVersion is filled when the update comes from the test build's folder: Version
        // then names that folder, not the number to record.
        std::string version = value("WrittenVersion");
        if (version.empty()) version = value("Version");
        if (!versions.empty() && !key.empty()) {
            std::string text;
            bool found = false;
            if (platform::FileExists(versions))
                for (const auto& line : TextToLines(platform::ReadWholeFile(versions))) {
                    const size_t eq = line.find('=');
                    if (eq != std::string::npos && SameTextNoCase(line.substr(0, eq), key)) {
                        text += key + "=" + version + "\n";
                        found = true;
                    } else if (!line.empty()) {
                        text += line + "\n";
                    }
                }
            if (!found) text += key + "=" + version + "\n";
            undo.Placing(versions);
            platform::WriteFileAtomic(versions, text);
        }
        // The point of no return: killed before this write, the update is undone; after it, only
        // the kept links are removed.
        platform::WriteFileAtomic(journal, undo.Journal(targets, kJournalDone));
        undo.Done();
        if (!value("Run").empty()) StartProgram(value("Run"), value("Params"));
        return 0;
    } catch (const std::exception& e) {
        WriteUpdrellLog(std::string("Installer: ") + e.what());
        return 1;
    }
}

}  // namespace orinthe
