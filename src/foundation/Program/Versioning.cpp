/*
 * Reports the version of the running program only: a file name is matched against the program's
 * own file, the compiled-in numbers are packed into two 32-bit halves, and the text functions
 * unpack them again.
 */
#include "foundation/Program/Versioning.h"

#include <filesystem>
#include <system_error>

#include "foundation/Program/ProgramVersion.h"
#include "platform/Environment.h"

namespace orinthe {

bool GetFileVersion(const std::string& fileName, uint32_t& high, uint32_t& low) {
    if (!fileName.empty()) {
        std::error_code ec;
        std::string program = ProgramFileName();
        // The files are compared, not the names, so a link to the program matches too; a file that
        // cannot be examined has no version.
        if (program.empty() || !std::filesystem::equivalent(fileName, program, ec) || ec)
            return false;
    }
    high = uint32_t{ProgramVersionMajor} << 16 | ProgramVersionMinor;
    low = uint32_t{ProgramVersionRelease} << 16 | ProgramVersionBuild;
    return true;
}

std::string GetFileVersionText(const std::string& fileName) {
    uint32_t high = 0, low = 0;
    return GetFileVersion(fileName, high, low) ? FileVersionText(high, low) : std::string();
}

std::string FileVersionText(uint32_t high, uint32_t low) {
    return std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) + "." +
           std::to_string(low >> 16) + "." + std::to_string(low & 0xFFFF);
}

std::string ProgramVersionText() {
    return GetFileVersionText("");
}

std::string ProgramFileName() {
    return platform::ExecutablePath();
}

}  // namespace orinthe
