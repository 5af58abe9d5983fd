#include "maintenance/Backups/Core/FileRestorers.h"

#include <algorithm>
#include <filesystem>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kRestoreByteLimit = uint64_t{8} << 30;

// True when no part of the path below the folder is a link.
bool NoLinkBelow(const std::string& folder, const std::string& relative) {
    std::string path = folder;
    size_t start = 0;
    for (;;) {
        const size_t slash = relative.find('/', start);
        path += relative.substr(start, slash == std::string::npos ? slash : slash - start);
        if (platform::EntryKind(path) == platform::TEntryKind::SymLink) return false;
        if (slash == std::string::npos) return true;
        path += "/";
        start = slash + 1;
    }
}

// The files of a group zip (what its restore counts).
int64_t GroupFileCount(const std::string& zipFile) {
    int64_t count = 0;
    const platform::TZipReader reader(zipFile);
    for (const auto& member : reader.Members())
        count += member.Kind == platform::TZipEntryKind::File;
    return count;
}

uint32_t DosStamp(const std::optional<platform::TFileTime>& time) {
    return time ? static_cast<uint32_t>(platform::DateTimeToDosDateTime(*time)) : 0;
}

class TStagingFolder {
  public:
    explicit TStagingFolder(const std::string& parent) {
        fs::create_directories(parent);
        FPath = platform::CreateTempFolder(parent, kRestoreStagingPrefix);
    }
    ~TStagingFolder() {
        std::error_code error;
        fs::remove_all(FPath, error);
    }
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;
    const std::string& Path() const { return FPath; }

  private:
    std::string FPath;
};

}  // namespace

TPromptDefinition GroupPromptDefinition(int32_t group) {
    switch (group) {
        case 2:
            return {"*.html", TPrompterKind::Note};
        case 4:
        case 5:
            return {"*.html", TPrompterKind::Overwrite};
        default:
            return {"", TPrompterKind::None};
    }
}

TFileRestorer::TFileRestorer(TOverwriteBox box, TBookNameLookup lookup) {
    MakePrompter = [box, lookup](TPrompterKind kind) -> std::unique_ptr<IOverwritePrompter> {
        if (kind == TPrompterKind::Note) return std::make_unique<TNotePrompter>(box, lookup);
        return std::make_unique<TOverwritePrompter>(box);
    };
}

void TFileRestorer::RestoreFiles(const std::vector<std::string>& lines,
                                 const std::function<void(int64_t, int64_t)>& progress) {
    FProgress = progress;
    FStep = 0;
    FSteps = 0;
    FToldStep = -1;
    for (const auto& line : lines) {
        int32_t group = -1;
        if (line.empty() || !FindBackupGroup(line, group) || !platform::FileExists(line)) continue;
        try {
            FSteps += 2 * GroupFileCount(line);
        } catch (const platform::EZipError&) {
            // Its restore below says why.
        }
    }
    Step(0);
    std::vector<std::string> missing;
    for (const auto& line : lines) {
        if (line.empty()) continue;
        int32_t group = -1;
        if (!FindBackupGroup(line, group) || FOverwriteMode == oaCancel) continue;
        if (!platform::FileExists(line)) {
            missing.push_back(line);
            continue;
        }
        const int64_t end = FStep + 2 * GroupFileCount(line);
        RestoreGroup(line, group);
        Step(end);
    }
    Step(FSteps);
    if (!missing.empty()) {
        std::string text = kRestoreZipsMissingText;
        for (const auto& file : missing) text += "\r\n" + file;
        throw EInternalException(text);
    }
}

void TFileRestorer::Step(int64_t step) {
    FStep = std::min(step, FSteps);
    if (!FProgress) return;
    // A few hundred moves of the bar, not one event per file.
    const int64_t told = FSteps > 0 ? FStep * 500 / FSteps : 0;
    if (told == FToldStep) return;
    FToldStep = told;
    FProgress(FStep, FSteps);
}

bool TFileRestorer::ShouldReplace(int32_t group, const std::string& target,
                                  const std::string& extracted) {
    if (FOverwriteMode == oaReplaceAll) return true;
    if (FOverwriteMode == oaKeepAll) return false;
    const TPromptDefinition definition = GroupPromptDefinition(group);
    const bool newerOnDisk =
        DosStamp(platform::FileDate(target)) > DosStamp(platform::FileDate(extracted));
    if (!newerOnDisk || definition.Kind == TPrompterKind::None ||
        !FileMatchesMask(ExtractFileNamePart(target), definition.Mask))
        return true;
    const uint8_t answer = MakePrompter(definition.Kind)->Ask(target);
    if (answer == oaReplaceAll || answer == oaKeepAll || answer == oaCancel)
        FOverwriteMode = answer;
    return answer == oaReplace || answer == oaReplaceAll;
}

void TFileRestorer::RestoreGroup(const std::string& zipFile, int32_t group) {
    if (FOverwriteMode == oaCancel) return;
    const std::string folder = GetBackupGroupFolder(group);
    if (folder.empty()) return;
    fs::create_directories(folder);
    TStagingFolder staging(BackupWorkFolder());
    platform::TZipExtractOptions options;
    options.Limit = kRestoreByteLimit;
    const int64_t start = FStep;
    options.Progress = [this, start](uint64_t done, uint64_t) {
        Step(start + static_cast<int64_t>(done));
    };
    const auto extraction = platform::ExtractArchive(zipFile, staging.Path(), options);
    for (const auto& relative : extraction.Written) {
        Step(FStep + 1);
        if (FOverwriteMode == oaCancel) return;
        // A crafted zip may hold what the group never backs up (program files, other folders).
        if (!BackupGroupHolds(group, relative) || !NoLinkBelow(folder, relative)) continue;
        const std::string target = folder + relative;
        const std::string extracted = staging.Path() + relative;
        if (platform::EntryExists(target) && !ShouldReplace(group, target, extracted)) continue;
        fs::create_directories(fs::path(target).parent_path());
        platform::CopyFileAtomic(extracted, target, true);
    }
}

}  // namespace orinthe
