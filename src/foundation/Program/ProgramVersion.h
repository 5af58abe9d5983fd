// The program's own version, 4.0.0.0. The build passes it as ORINTHE_VERSION_MAJOR, _MINOR,
// _RELEASE and _BUILD (from the project version); without them the values below stand.
// Constants only.
#pragma once

#include <cstdint>

#if defined(ORINTHE_VERSION_MAJOR) && defined(ORINTHE_VERSION_MINOR) && \
    defined(ORINTHE_VERSION_RELEASE) && defined(ORINTHE_VERSION_BUILD)
#define ORINTHE_VERSION_FROM_BUILD 1
#endif

namespace orinthe {

#ifdef ORINTHE_VERSION_FROM_BUILD
inline constexpr uint16_t ProgramVersionMajor = ORINTHE_VERSION_MAJOR;
inline constexpr uint16_t ProgramVersionMinor = ORINTHE_VERSION_MINOR;
inline constexpr uint16_t ProgramVersionRelease = ORINTHE_VERSION_RELEASE;
inline constexpr uint16_t ProgramVersionBuild = ORINTHE_VERSION_BUILD;
#else
inline constexpr uint16_t ProgramVersionMajor = 4;
inline constexpr uint16_t ProgramVersionMinor = 0;
inline constexpr uint16_t ProgramVersionRelease = 0;
inline constexpr uint16_t ProgramVersionBuild = 0;
#endif

}  // namespace orinthe
