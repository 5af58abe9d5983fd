// The work of the "Create Backup" wizard: zips each chosen group into a build folder of its own
// below the backup work folder (never the zips a pending restore lists),
// packs the group zips into one outer zip in the temporary folder, and copies that under a
// dated, numbered name ("or3b_MMDDYYYY-n.zip") with "or3b_README.txt" to the target folder.
// The wizard's pages stay thin over this class.
//
// A group whose folder is missing is left out. Group zips hold paths relative to the group
// folder; only files are stored (links are never followed), non-recursive groups take the first
// level only. The copy to the target is written under a temporary name and renamed, so a failed
// copy leaves no partial backup file.
//
// Thread-safety: one object on one thread; BuildZips and CopyToTarget block.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orinthe {

inline constexpr const char* kBackupReadmeName = "or3b_README.txt";
inline constexpr const char* kBackupReadmeText =
    "This folder contains Orinthe backup files.\r\nThey can be restored from within Orinthe.\r\n";
inline constexpr const char* kCreatePathText =
    "The specified path does not exist. Would you like Orinthe to create the path for you?";
inline constexpr const char* kUnusablePathText =
    "Orinthe was unable to use the specified path/disk for storing the backup. Please select "
    "another.";
inline constexpr const char* kBackupWriteErrorText =
    "There was an error writing the file to the specified path. The disk may be write "
    "protected, or full.\r\nThe error returned was:\r\n%s";

// "or3b_" + month, day (two digits each), year (four) + "-" + n + ".zip" for the first n from 1
// up that does not exist in the folder.
std::string NumberedBackupName(const std::string& folder,
                               std::chrono::system_clock::time_point date);

class TBackupWork {
  public:
    TBackupWork() = default;
    // Deletes the zips it built, their folder and the outer zip.
    ~TBackupWork();
    TBackupWork(const TBackupWork&) = delete;
    TBackupWork& operator=(const TBackupWork&) = delete;

    // Builds the group zips of the chosen groups and the outer zip. Raises on a failure.
    void BuildZips(const std::vector<int32_t>& groups);
    // The groups the outer zip holds, in table order.
    const std::vector<int32_t>& Included() const { return FIncluded; }
    const std::string& OuterZip() const { return FOuterZip; }

    // Copies the backup into the folder. ConfirmCreate is asked when the folder is missing. An
    // empty answer after success, with the backup's full name in WrittenFile; otherwise the
    // message to show (nothing is left at the target).
    std::string CopyToTarget(const std::string& folder, const std::function<bool()>& confirmCreate,
                             std::chrono::system_clock::time_point now, std::string& writtenFile);

  private:
    std::vector<int32_t> FIncluded;
    std::string FOuterZip;
};

}  // namespace orinthe
