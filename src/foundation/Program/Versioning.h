// The version of the program file. Linux programs carry no version resource, so only the
// program's own file has a version: the compiled-in one of ProgramVersion.h. The fixed file
// version is two 32-bit halves: major and minor in the high one (high and low word), release
// and build in the low one. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

// False when the file has no version information; otherwise its two halves. An empty name means
// the program file.
bool GetFileVersion(const std::string& fileName, uint32_t& high, uint32_t& low);
// "major.minor.release.build" of the file, or an empty text when it has no version.
std::string GetFileVersionText(const std::string& fileName);

// "%d.%d.%d.%d" of the two halves of a fixed file version.
std::string FileVersionText(uint32_t high, uint32_t low);
// The program's version, "4.0.0.0".
std::string ProgramVersionText();
// The full name of the running program file (empty when it cannot be found).
std::string ProgramFileName();

}  // namespace orinthe
