// What the program answers on its command line without starting: "--version" prints the version
// and "--help" (or "-h") the switches it accepts, as a desktop and a packager expect; both end
// the program before any window or setting exists. The switch list is the one place that names
// every switch the program reads.
//
// Thread-safety: pure functions and constants.
#pragma once

#include <string>
#include <vector>

namespace orinthe {

enum class TInfoRequest { irNone, irVersion, irHelp };

// The first of "--version", "--help" and "-h" among the parameters (after the program name).
TInfoRequest FindInfoRequest(const std::vector<std::string>& Params);

// "major.minor.release.build" of this build.
std::string ProgramVersionNumber();
// "orinthe <version>", the line of "--version".
std::string VersionLine();

struct TSwitchHelp {
    const char* Form;  // as typed, "-brand=<id>"
    const char* Meaning;
};
// Every switch the program reads, in the order of the help text.
const std::vector<TSwitchHelp>& ProgramSwitches();
// The text of "--help": usage line, the switches, the environment variables.
std::string UsageText();

}  // namespace orinthe
