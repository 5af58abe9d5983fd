/*
 * Puts the files of group zips back into the program's data folders. RestoreFiles first counts the
 * files of each zip, then unpacks all zips into a staging folder, and only then copies file by
 * file to the targets, so a damaged zip is found before user files change. The phases share FStep
 * and FSteps for the progress, and FOverwriteMode, which carries an answer such as "replace all"
 * or "cancel" over to later files and groups. FPlaced counts the files copied for the current
 * group and shapes the error text.
 */
#include "maintenance/Backups/Core/FileRestorers.h"

#include <algorithm>
#include <filesystem>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Backups/Core/BackupTypes.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace orinthe {

namespace fs = std::filesystem;

namespace {

// 8 shifted left by 30 bits is 8 GiB, or 8,589,934,592 bytes. UnpackGroup sets it for each archive
// separately, not for the restore as a whole.
constexpr uint64_t kRestoreByteLimit = uint64_t{8} << 30;

// True when no part of the path below the folder is a link.
bool NoLinkBelow(const std::string& folder, const std::string& relative) {
    // Tests each prefix in turn: for "a/b.html" first folder + "a", then folder + "a/b.html". The
    // folder itself is not tested, so a data folder that is a link is accepted.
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

// A missing date becomes 0 and so ranks as oldest. DOS times have a resolution of two seconds, so
// files a second apart can compare as equal.
uint32_t DosStamp(const std::optional<platform::TFileTime>& time) {
    return time ? static_cast<uint32_t>(platform::DateTimeToDosDateTime(*time)) : 0;
}

// Owns the folder for the unpacked files and removes it when RestoreFiles ends, whether normally
// or by exception.
class TStagingFolder {
  public:
    explicit TStagingFolder(const std::string& parent) {
        fs::create_directories(parent);
        FPath = platform::CreateTempFolder(parent, kRestoreStagingPrefix);
    }
    ~TStagingFolder() {
        // With an error code remove_all does not throw for file system errors, which matters in a
        // destructor that may run while another exception is under way.
        std::error_code error;
        fs::remove_all(FPath, error);
    }
    // A copy would delete the same folder a second time, possibly while the other object still
    // uses it.
    TStagingFolder(const TStagingFolder&) = delete;
    TStagingFolder& operator=(const TStagingFolder&) = delete;
    const std::string& Path() const { return FPath; }

  private:
    std::string FPath;
};

// "Desktops", "My Documents" and so on, quoted.
std::string CaptionList(const std::vector<int32_t>& groups) {
    std::string text;
    for (int32_t group : groups) {
        if (!text.empty()) text += ", ";
        text += std::string("\"") + kBackupGroupStrs[group].Caption + "\"";
    }
    return text;
}

std::string MissingZipsText(const std::vector<std::string>& missing) {
    std::string text = kRestoreZipsMissingText;
    for (const auto& file : missing) text += "\r\n" + file;
    return text;
}

// A group that cannot be unpacked ends the restore before anything was put in place. A zip's
// own failure stays one (the archive is damaged); any other says why all the same.
[[noreturn]] void RaiseUnpackFailure(int32_t group, const std::exception& cause) {
    const std::string caption = CaptionList({group});
    const std::string text =
        "the group " + caption + " of the backup cannot be unpacked. " + cause.what() +
        "\r\n\r\nNothing was restored: your files are as they were before the restore. To "
        "restore the other groups, restore the backup again without " +
        caption + ".";
    // Keeps the exception type and the archive's name, so a caller can still tell a zip failure
    // from other errors.
    if (const auto* zip = dynamic_cast<const platform::EZipError*>(&cause))
        throw platform::EZipError(text, zip->Archive());
    throw EInternalException(text);
}

}  // namespace

// Decides which files may lead to a question when the one on disk is newer. In groups 2, 4 and 5
// these are the "*.html" files; elsewhere the backup's file replaces the existing one without
// asking.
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
    // Captures copies, because the function is called long after the constructor's parameters are
    // gone. ShouldReplace does not ask for the None kind, so anything but Note gets the overwrite
    // prompter.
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
    // Step computes no value below 0, so -1 makes sure that the first Step(0) is reported.
    FToldStep = -1;
    std::vector<TRestoredGroup> groups;
    std::vector<std::string> missing;
    for (const auto& line : lines) {
        int32_t group = -1;
        // Empty lines and those that match no group are passed over silently.
        if (line.empty() || !FindBackupGroup(line, group)) continue;
        if (!platform::FileExists(line)) {
            // A missing zip does not stop the others; its name is kept for the message at the end.
            missing.push_back(line);
            continue;
        }
        groups.push_back({line, group, 0, {}, {}});
    }
    for (auto& group : groups) {
        try {
            group.Files = GroupFileCount(group.Zip);
        } catch (const std::exception& e) {
            RaiseUnpackFailure(group.Group, e);
        }
        // Each file counts twice, once for unpacking and once for placing: groups of 3 and 5 files
        // give 16 steps.
        FSteps += 2 * group.Files;
    }
    Step(0);
    // Every group is unpacked, and so read whole, before the first file is put in place: a
    // damaged group restores nothing at all.
    TStagingFolder staging(BackupWorkFolder());
    for (auto& group : groups) {
        // The end is fixed before the work, and Step(end) afterwards makes up for files that were
        // not reported. With groups of 3 and 5 files, unpacking ends at 3 and 8, placing at 11 and
        // 16.
        const int64_t end = FStep + group.Files;
        UnpackGroup(group, staging.Path());
        Step(end);
    }
    // Declared outside the try so that the handler knows which group was being placed.
    size_t placing = 0;
    try {
        for (; placing < groups.size(); ++placing) {
            const int64_t end = FStep + groups[placing].Files;
            // Counted per group: the handler uses it to tell a group that was begun from one left
            // untouched.
            FPlaced = 0;
            PlaceGroup(groups[placing]);
            Step(end);
        }
    } catch (const std::exception& e) {
        std::vector<int32_t> restored, rest;
        // If group 1 of 0 to 2 fails after two files, 0 is restored, 1 is restored in part and 2
        // is not restored. If it fails before its first file, 1 joins 2 in the list of those not
        // restored.
        for (size_t i = 0; i < groups.size(); ++i)
            if (i != placing || FPlaced == 0)
                (i < placing ? restored : rest).push_back(groups[i].Group);
        std::string text = "putting the backed-up files in place stopped: " + std::string(e.what());
        text += "\r\n";
        if (!restored.empty()) text += "\r\nRestored: " + CaptionList(restored) + ".";
        if (FPlaced > 0)
            text += "\r\nRestored in part: " + CaptionList({groups[placing].Group}) + ".";
        if (!rest.empty()) text += "\r\nNot restored: " + CaptionList(rest) + ".";
        if (!missing.empty()) text += "\r\n\r\n" + MissingZipsText(missing);
        throw EInternalException(text);
    }
    // Brings the bar to its end after a Cancel too, when the remaining files were not counted.
    Step(FSteps);
    // After a Cancel the user knows that the rest was not restored.
    if (!missing.empty() && FOverwriteMode != oaCancel)
        throw EInternalException(MissingZipsText(missing));
}

void TFileRestorer::Step(int64_t step) {
    // The limit keeps the bar from running past its end if more steps are reported than were
    // counted.
    FStep = std::min(step, FSteps);
    if (!FProgress) return;
    // A few hundred moves of the bar, not one event per file.
    const int64_t told = FSteps > 0 ? FStep * 500 / FSteps : 0;
    if (told == FToldStep) return;
    FToldStep = told;
    FProgress(FStep, FSteps);
}

// Called for targets that exist. Standing answers come first; then a file is replaced without a
// question unless the one on disk is newer and the group's mask covers its name.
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
    // These three answers are kept and apply to all files that follow; any other answer holds for
    // this file alone.
    if (answer == oaReplaceAll || answer == oaKeepAll || answer == oaCancel)
        FOverwriteMode = answer;
    // Cancel answers false, so the current file is kept, and PlaceGroup stops at its next check of
    // the mode.
    return answer == oaReplace || answer == oaReplaceAll;
}

void TFileRestorer::UnpackGroup(TRestoredGroup& group, const std::string& staging) {
    // Staged stays empty for a group without a folder, and PlaceGroup takes that as the sign to
    // skip it.
    if (GetBackupGroupFolder(group.Group).empty()) return;
    group.Staged = staging + kBackupDefinitions[group.Group].Name + "/";
    platform::TZipExtractOptions options;
    options.Limit = kRestoreByteLimit;
    // Step changes FStep, while done counts from the beginning of this archive, so the start must
    // be remembered: start 3 and done 2 give step 5.
    const int64_t start = FStep;
    options.Progress = [this, start](uint64_t done, uint64_t) {
        Step(start + static_cast<int64_t>(done));
    };
    try {
        // Placing goes by this list of what was written, not by a new listing of the staging
        // folder.
        group.Written = platform::ExtractArchive(group.Zip, group.Staged, options).Written;
    } catch (const std::exception& e) {
        RaiseUnpackFailure(group.Group, e);
    }
}

void TFileRestorer::PlaceGroup(const TRestoredGroup& group) {
    if (FOverwriteMode == oaCancel || group.Staged.empty()) return;
    const std::string folder = GetBackupGroupFolder(group.Group);
    fs::create_directories(folder);
    for (const auto& relative : group.Written) {
        // Counted before the checks, so skipped and kept files move the bar as well.
        Step(FStep + 1);
        if (FOverwriteMode == oaCancel) return;
        // A crafted zip may hold what the group never backs up (program files, other folders).
        if (!BackupGroupHolds(group.Group, relative) || !NoLinkBelow(folder, relative)) continue;
        const std::string target = folder + relative;
        const std::string extracted = group.Staged + relative;
        if (platform::EntryExists(target) && !ShouldReplace(group.Group, target, extracted))
            continue;
        // The path may lie in subfolders that do not exist yet.
        fs::create_directories(fs::path(target).parent_path());
        platform::CopyFileAtomic(extracted, target, true);
        // Raised after the copy, so a file whose copy failed does not make its group count as
        // restored in part.
        ++FPlaced;
    }
}

}  // namespace orinthe
