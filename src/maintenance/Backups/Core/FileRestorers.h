// The work of the "Restoring Data" window at the start after a restore: unpacks every group zip
// that "restore.dat" lists into its group folder, asking before an older backup copy replaces a
// newer note or document.
//
// Every group zip goes through the safe extraction helper into a private staging folder first,
// all of them before anything is put in place; every file they wrote is then copied into the
// group folder (temporary file and rename, with the member's date) unless the user keeps the
// newer file on disk. Nothing is written through a link below the group folder. A member whose
// name is absolute or holds ".." is never extracted. A listed file that is no group zip is
// skipped; listed group zips that are gone are named in an EInternalException after the others
// were restored. Dates compare at DOS granularity.
//
// OverwriteMode: 0 ask, 2 yes to all, 4 no to all, 5 cancelled (no further member is restored).
// Only the groups with a prompt definition ask: "desktops" (notes, "*.html", named by book),
// "mydocs" and "mydownloads" ("*.html"); other files are replaced without a question.
//
// Thread-safety: one object on one thread; the prompter is called on it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maintenance/Backups/Core/NotePrompters.h"
#include "maintenance/Backups/Core/OverwritePrompters.h"

namespace orinthe {

// The staging folders of a restore in the backup work folder: ".restore-XXXXXX".
inline constexpr const char* kRestoreStagingPrefix = ".restore-";
inline constexpr const char* kRestoreZipsMissingText =
    "These backup files of the restore are missing, so their data was not restored:";

enum class TPrompterKind : uint8_t { None, Overwrite, Note };

struct TPromptDefinition {
    const char* Mask;
    TPrompterKind Kind;
};

// The prompt definition of a group (Kind None for the groups without one).
TPromptDefinition GroupPromptDefinition(int32_t group);

class TFileRestorer {
  public:
    TFileRestorer(TOverwriteBox box, TBookNameLookup lookup);

    // Restores every listed group zip. Progress counts the files of the listed group zips, each
    // twice (unpacked, then put in place): (steps done, steps), from (0, steps) to (steps, steps),
    // told as the bar would move (at most a few hundred times). Every listed group is unpacked
    // before the first file is put in place: a group that cannot be unpacked (a damaged zip)
    // raises naming it, and nothing is restored. A failure while files are put in place raises
    // naming the groups restored, restored in part and not restored.
    void RestoreFiles(const std::vector<std::string>& lines,
                      const std::function<void(int64_t, int64_t)>& progress = {});
    uint8_t OverwriteMode() const { return FOverwriteMode; }

    // Makes the group's prompter (by default from the box and the lookup); tests replace it.
    std::function<std::unique_ptr<IOverwritePrompter>(TPrompterKind kind)> MakePrompter;

  private:
    struct TRestoredGroup {
        std::string Zip;
        int32_t Group = -1;
        int64_t Files = 0;
        std::string Staged;  // its staging folder, ending with "/"; empty: not unpacked
        std::vector<std::string> Written;
    };
    void UnpackGroup(TRestoredGroup& group, const std::string& staging);
    void PlaceGroup(const TRestoredGroup& group);
    bool ShouldReplace(int32_t group, const std::string& target, const std::string& extracted);
    void Step(int64_t step);

    uint8_t FOverwriteMode = 0;
    std::function<void(int64_t, int64_t)> FProgress;
    int64_t FStep = 0;
    int64_t FSteps = 0;
    int64_t FToldStep = -1;
    int64_t FPlaced = 0;  // files the group being placed has put in place
};

}  // namespace orinthe
