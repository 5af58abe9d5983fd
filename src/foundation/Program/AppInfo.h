// The install identifier: a GUID naming this installation in update and error reports, kept in
// the program's ini file (section "GeneralSettings", key "InstallID") by the main window. Its
// text form has no braces: 36 characters of upper-case hexadecimal digits and hyphens.
// Safe from any thread.
#pragma once

#include <string>

namespace orinthe {

inline constexpr const char* InstallIDSection = "GeneralSettings";
inline constexpr const char* InstallIDKey = "InstallID";

// The install identifier of this process (empty until set).
std::string InstallID();
void SetInstallID(const std::string& id);
// A new random identifier (a version-4 GUID) in the text form above.
std::string NewInstallID();

}  // namespace orinthe
