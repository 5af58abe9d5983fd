/*
 * Maps the number of a book origin to a folder, and writes the key=value file from which the
 * program can be started again. WriteRestartFile takes the running program's path and parameters
 * and passes them to RestartFileText. That function works on its arguments alone, so the text can
 * be had without writing a file.
 */
#include "engine/Library/PathSuppliers.h"

#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/Environment.h"
#include "platform/Files.h"

namespace orinthe {

std::string TPathSupplier::GetPath(int32_t index) {
    switch (index) {
        case static_cast<int32_t>(TBookOrigin::boLibrary):
            return GetMorvaPath(cpLibrary);
        case static_cast<int32_t>(TBookOrigin::boVerseList):
        case static_cast<int32_t>(TBookOrigin::boMyDocument):
            return GetMorvaPath(cpMyDocuments);
        case static_cast<int32_t>(TBookOrigin::boDownload):
            return GetMorvaPath(cpMyDownloads);
        default:
            return {};
    }
}

std::shared_ptr<IPathSupplier> CreatePathSupplier() {
    return std::make_shared<TPathSupplier>();
}

std::string RestartFileText(const std::string& programFile,
                            const std::vector<std::string>& params) {
    // Works on a copy, so the caller's strings stay as they are. A CR LF pair becomes two blanks.
    auto oneLine = [](std::string s) {
        for (char& c : s)
            if (c == '\r' || c == '\n') c = ' ';
        return s;
    };
    std::string joined;
    for (const std::string& p : params) {
        // The address test makes an empty first parameter count: an empty parameter followed by x
        // gives a blank and x, not x alone.
        if (!joined.empty() || &p != &params.front()) joined += ' ';
        joined += oneLine(p);
    }
    std::string text = std::string(kRestartProgramKey) + "=" + oneLine(programFile) + "\n";
    // A single empty parameter also leaves joined empty, so it writes no Params line.
    if (!joined.empty()) text += std::string(kRestartParamsKey) + "=" + joined + "\n";
    return text;
}

std::string WriteRestartFile(const std::string& folder) {
    if (folder.empty()) return {};
    const std::string fileName = platform::WithTrailingSlash(folder) + kRestartFileName;
    platform::WriteFileAtomic(fileName,
                              RestartFileText(platform::ExecutablePath(), GetCommandLineParams()));
    return fileName;
}

}  // namespace orinthe
