// Two small services of the program body. The path supplier answers the library manager's
// question for the folder of each book origin from the program's library folders
// (foundation/Settings/MorvaPaths.h), so that the library model does not depend on them. The
// restart file tells the outside updater, when it asks the running program to end, which program
// file to start again and with which parameters.
//
// Thread-safety: GUI thread only (the library folders are).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryManagers.h"

namespace orinthe {

// The restart file's name: the program's instance name and this extension.
inline constexpr const char* kRestartFileName = "ORINTHE.restart";
inline constexpr const char* kRestartProgramKey = "Program";
inline constexpr const char* kRestartParamsKey = "Params";

class TPathSupplier final : public IPathSupplier {
  public:
    // 0 the library folder, 1 and 3 the documents folder, 2 the downloads folder; empty for any
    // other index.
    std::string GetPath(int32_t index) override;
};

std::shared_ptr<IPathSupplier> CreatePathSupplier();

// The text of the restart file: "Program=<program file>", then "Params=<parameters joined by
// blanks>" unless there are none. A line break inside a parameter becomes a blank, so no
// parameter can add a line.
std::string RestartFileText(const std::string& programFile, const std::vector<std::string>& params);

// Writes the restart file of the running program into the folder the updater named; nothing
// when the folder is empty. Returns the file's name (empty when nothing was written). Raises
// platform::EFileError when it cannot be written; an older file is then left as it was.
std::string WriteRestartFile(const std::string& folder);

}  // namespace orinthe
