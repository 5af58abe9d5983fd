// Command-line switches. A parameter beginning with "-" is a switch ("/" begins a path on
// Linux, never a switch):
//   flag switch   -name+ (on), -name followed by any other text (off), -name alone (the default)
//   value switch  -name=value, or name=value without the "-"
//   plain switch  -name, or name without the "-"
// Names compare without regard to case. A flag switch matches any parameter that begins with
// its name, so -restartnow reads as the flag restart, off.
//
// Thread-safety: the parameters are set once by the program body before anything reads them.
#pragma once

#include <string>
#include <vector>

namespace orinthe {

// The parameters after the program name.
void SetCommandLine(int argc, const char* const* argv);
void SetCommandLineParams(std::vector<std::string> Params);
const std::vector<std::string>& GetCommandLineParams();

// The flag's value: true for "+", false for any other suffix, Default with no suffix or no
// matching parameter.
bool GetSwitchFlag(const std::string& Name, bool Default);
// The value of the first parameter Name=value; Default when there is none or its value is
// empty.
std::string GetSwitchValue(const std::string& Name, const std::string& Default);
// True when a parameter equals Name.
bool HasSwitch(const std::string& Name);

// Puts parameters in place for the lifetime of the guard, for tests.
class TScopedCommandLine {
  public:
    explicit TScopedCommandLine(std::vector<std::string> Params);
    ~TScopedCommandLine();
    TScopedCommandLine(const TScopedCommandLine&) = delete;
    TScopedCommandLine& operator=(const TScopedCommandLine&) = delete;

  private:
    std::vector<std::string> FSaved;
};

}  // namespace orinthe
