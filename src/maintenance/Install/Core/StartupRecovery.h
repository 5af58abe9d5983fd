// What a killed or crashed run left behind, put right at start-up before the first library scan:
// an update installation stopped midway, the staging folders of data restores and the unpacking
// folders of downloads (under the user folder's "Backups/" and "Temp/"), and book installations
// stopped midway in the library (walked only while kInstallsUnderwayName says one may have, or
// until a first walk left kInstallsCheckedName; a walk that left no staging folder as it was
// removes the marker).
//
// Thread-safety: GUI thread, once, while this process holds the instance lock: no other run of
// the same user folder can be using those folders then.
#pragma once

#include <functional>

namespace orinthe {

// Each step that fails is logged and the next one runs. Found runs once, when an interrupted
// book installation is found, before it is put right (a busy box: it may take a while).
void RecoverInterruptedWork(std::function<void()> found = {});

}  // namespace orinthe
