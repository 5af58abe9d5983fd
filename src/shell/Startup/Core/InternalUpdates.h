// The settings migrations run at every start, before the program's own settings are opened.
// They turn what the previous version left into the present forms, and do nothing when there is
// nothing to turn:
//
//   1  XML property streams to ini text, in place: "orinthe.psm" beside the program's ini file
//      and the ".set" files of every desktop folder (a desktop's oldest "settings.xml" first
//      becomes its "options.set"). A damaged XML file is renamed aside (".damaged") and reported;
//      the start goes on.
//   2  the connection options of the last desktop's "options.set" into "orinthe.psm", while the
//      desktop says "InetConfig2=1"; the file is written only when a value changes, so the move
//      takes effect once.
//   3  every ".psm" and ".set" file copied to the ".ini" of the same name when that is missing
//      or older, keeping the date ("orinthe.psm" becomes "orinthe.ini", "options.set" a
//      desktop's "options.ini").
//   4  empty library folders filled from the previous version's installation, kept in the
//      section kOldInstallSection of the registry file (Linux installations have none).
//
// No migration deletes or rewrites a live ".ini" file other than by migration 3's copy of a
// newer source.
//
// Thread-safety: GUI thread only (start-up).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orinthe {

// The previous version's settings, beside the program's ini file.
inline constexpr const char* kOldProgramSettingsFile = "orinthe.psm";
// The registry file's section that stands for the previous version's key
// "\SOFTWARE\Fennick Software\Orinthe\3.0", and its two values.
inline constexpr const char* kOldInstallSection = "Fennick Software\\Orinthe\\3.0";
inline constexpr const char* kOldInstallRootValue = "$InstallRoot$";
inline constexpr const char* kOldLibraryValue = "$Library$";
// What a damaged XML settings file is renamed to (its name followed by this).
inline constexpr const char* kDamagedSuffix = ".damaged";

inline constexpr const char* kRegistryRightsError =
    "There was an error writing the registry data for this product, due to insufficient user "
    "rights. Please contact your System Administrator, or Technical Support.";

using TInternalUpdateLog = std::function<void(const std::string& Line)>;

// Runs the four migrations in order, logging "Internal Updates - <n>" before each when Log is
// set. Returns what the user should be told (damaged files set aside, files that could not be
// read or written); those migrations go on with the next file. Raises EInternalException with
// kRegistryRightsError when migration 4 cannot write the registry file.
std::vector<std::string> RunInternalUpdates(const TInternalUpdateLog& Log);

// True when the file's first line holds "?xml version=".
bool IsXMLSettingsFile(const std::string& FileName);
// Turns an XML property stream into ini text in the same file, which keeps its date; false when
// the file is missing or already ini text. Raises EPropertyStreamModelError for a damaged XML
// file (left as it is) and platform::EFileError.
bool ConvertXMLFileToINI(const std::string& FileName);

}  // namespace orinthe
