/*
 * Puts interrupted work right in a fixed sequence: the update, then the temporary folders, then
 * the book installations in the library. The update and the library walk each catch and log their
 * own exceptions, so a failed update does not keep the library from being recovered. Two files
 * steer the walk: a marker that asks for it and a stamp that says a first walk was completed.
 */
#include "maintenance/Install/Core/StartupRecovery.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/Library/LibraryManagers.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "maintenance/Backups/Core/FileRestorers.h"
#include "maintenance/Backups/Core/Restores.h"
#include "maintenance/Downloads/Core/FileDownloaders.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "maintenance/Updates/Core/UpdateInstalls.h"
#include "maintenance/Updates/Core/Updates.h"
#include "platform/Files.h"

namespace orinthe {

void RecoverInterruptedWork(std::function<void()> found) {
    try {
        RecoverInterruptedUpdate(GetUserFolder() + kUpdatesFolderName);
    } catch (const std::exception& e) {
        AddAppLog(std::string("Recovering an interrupted update: ") + e.what());
    }
    platform::SweepTempEntries(BackupWorkFolder(), {kRestoreStagingPrefix, kExtractPrefix});
    platform::SweepTempEntries(GetUserFolder() + "Temp/", {kUnpackPrefix});
    if (LibraryAccess() == laReadOnly) return;
    // Without the marker no installation stopped midway since the last walk: the library is
    // not walked again.
    const std::string marker = InstallsUnderwayMarker();
    if (marker.empty()) return;
    const std::string checked = GetMorvaPath(cpLibrary) + kInstallsCheckedName;
    // Skips the walk only when the marker is absent and the stamp is present. A library with
    // neither file is walked once to earn its stamp.
    if (!platform::EntryExists(marker) && platform::EntryExists(checked)) return;
    try {
        const TInstallRecovery result =
            RecoverInterruptedInstalls(GetMorvaPath(cpLibrary), true, std::move(found));
        // With errors the marker stays and no stamp is written, so the next start tries again.
        if (!result.Errors.empty()) return;
        // A disc's library is walked at every start, as it cannot keep the stamp.
        if (LibraryAccess() == laWritable && !platform::EntryExists(checked))
            platform::WriteFileAtomic(checked, "");
        // Removed last: if writing the stamp throws, the marker survives and the walk is repeated
        // at the next start.
        platform::RemoveFile(marker);
    } catch (const std::exception& e) {
        AddAppLog(std::string("Recovering interrupted installations: ") + e.what());
    }
}

}  // namespace orinthe
