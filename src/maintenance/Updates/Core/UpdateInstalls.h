// The work of "orinthe-updateinstaller", the program's own installer: started by the update
// check with the path of "updateinstaller.ini", it waits (bounded) until the instance lock of
// the program is free, checks every file of "requiredfiles.txt" in the update area once more
// against its digest, puts exactly those files in place (each through a temporary file and a
// rename), writes the new version under "VersionFileKey" into "VersionFileName", and starts
// "Run" with "Params" split at blanks as its arguments (no shell).
//
// Nothing is installed when a file fails its check or the lock stays taken; when a file cannot
// be put in place, or the version cannot be written, the files placed before it are put back
// (each replaced file is kept as a hard link "<file>.old-install" until the end). While files
// move, "install.journal" in the update area names each target and its kept link; an installer
// that was killed is undone from it by the next installer run or the next program start, the
// versions file included, so the program is either all old or all new. A replaced file
// keeps the permissions of the file it replaces; a new program file (kind 0) is made
// executable, a new file of another kind gets rw-r--r--.
//
// Thread-safety: meant for its own process.
#pragma once

#include <chrono>
#include <string>

namespace orinthe {

// 0 after success; otherwise a non-zero code with the reason in the update log.
int RunUpdateInstaller(const std::string& iniFile, std::chrono::milliseconds lockWait);
// Undoes an installation the journal in the update area shows unfinished, or removes the kept
// links of one that had finished; true when there was a journal. Raises when it cannot be read.
bool RecoverInterruptedUpdate(const std::string& updatesFolder);
// True while a running instance holds the lock file (see platform/FileLocks).
bool InstanceLockHeld(const std::string& lockFile);

}  // namespace orinthe
