// The update component: decides from an update description which files this installation
// needs and writes them to "requiredfiles.txt". It is part of the program and runs in-process.
//
// "update.xml": <update version="N"> with one <file kind="0|1|2" path="rel/path" size="n"
// md5="32 lower-case hex digits"/> per file. Kind 0 lives in the program folder, 1 in the
// library folder, 2 in the shared folder. A file is needed when Force is set, when it is missing
// there, or when its digest differs; kind 1 is never needed while the library is read only.
//
// Thread-safety: keeps no state; the log is shared (UpdrellGlobals).
#pragma once

#include <string>

namespace orinthe {

// True for an error (a damaged or unreadable description, a list that cannot be written), with
// the reason in the update log. Without needed files no list is left behind. Folders end with
// "/".
bool ProcessUpdateInfo(const std::string& updateXml, const std::string& programFolder,
                       const std::string& libraryFolder, const std::string& sharedFolder,
                       const std::string& requiredFiles, bool force, bool libraryReadOnly);

}  // namespace orinthe
