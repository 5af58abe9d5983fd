// The process's surroundings: environment variables, the running program's file and the user's
// home and documents folders. Everything that asks the system where it runs goes through
// Environment(), so tests can install a fake with TScopedEnvironment. Swapping the environment
// is not thread-safe; reading it is safe from any thread.
#pragma once

#include <map>
#include <string>

namespace orinthe::platform {

class IEnvironment {
  public:
    virtual ~IEnvironment() = default;
    // The variable's value; empty when it is not set.
    virtual std::string GetEnv(const std::string& name) = 0;
    // The full name of the running program's file.
    virtual std::string ExecutablePath() = 0;
    // The user's home folder, without a trailing "/".
    virtual std::string HomeFolder() = 0;
};

// The environment in use: the system's unless a test installed another.
IEnvironment& Environment();
// Installs an environment (nullptr restores the system's). The caller keeps ownership.
void SetEnvironment(IEnvironment* environment);

// Shorthands for Environment().GetEnv() and the rest.
std::string GetEnv(const std::string& name);
std::string ExecutablePath();
std::string HomeFolder();

// The user's documents folder, without a trailing "/": XDG_DOCUMENTS_DIR of
// "$XDG_CONFIG_HOME/user-dirs.dirs" when it names one, else the home folder (as xdg-user-dir
// answers).
std::string DocumentsFolder();
// An XDG base folder without a trailing "/": the variable's value when it is an absolute path,
// else the home folder + fallback ("/.config", "/.local/share").
std::string XdgFolder(const std::string& variable, const std::string& fallback);

// An environment made of given values, for tests.
class TFakeEnvironment : public IEnvironment {
  public:
    std::string GetEnv(const std::string& name) override {
        auto it = Variables.find(name);
        return it == Variables.end() ? std::string() : it->second;
    }
    std::string ExecutablePath() override { return Executable; }
    std::string HomeFolder() override { return Home; }

    std::map<std::string, std::string> Variables;
    std::string Executable = "/opt/orinthe/orinthe";
    std::string Home = "/home/tester";
};

// Installs an environment for the lifetime of the guard.
class TScopedEnvironment {
  public:
    explicit TScopedEnvironment(IEnvironment& environment) { SetEnvironment(&environment); }
    ~TScopedEnvironment() { SetEnvironment(nullptr); }
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;
};

}  // namespace orinthe::platform
