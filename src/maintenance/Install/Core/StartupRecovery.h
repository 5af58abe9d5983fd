// What a killed or crashed run left behind, put right at start-up before the first library scan:
// an update installation stopped midway, the staging folders of data restores and the unpacking
// folders of downloads (under the user folder's "Backups/" and "Temp/"), and book installations
// stopped midway in the library.
//
// Thread-safety: GUI thread, once, while this process holds the instance lock: no other run of
// the same user folder can be using those folders then.
#pragma once

namespace orinthe {

// Each step that fails is logged and the next one runs.
void RecoverInterruptedWork();

}  // namespace orinthe
