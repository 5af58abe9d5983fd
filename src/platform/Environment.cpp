/*
 * Answers where the program runs and where the user's folders are. The basic questions go through
 * a replaceable environment object, and the XDG and documents folders are worked out on top of
 * them, so a replaced environment steers those too. Only the user-dirs.dirs file is read directly
 * from disk.
 */
#include "platform/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace orinthe::platform {
namespace {

class TSystemEnvironment : public IEnvironment {
  public:
    std::string GetEnv(const std::string& name) override {
        const char* value = std::getenv(name.c_str());
        return value ? std::string(value) : std::string();
    }

    std::string ExecutablePath() override {
        std::error_code ec;
        // The kernel keeps this link pointing at the running program's file; if it cannot be read,
        // the result is empty.
        std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : p.string();
    }

    std::string HomeFolder() override {
        std::string home = GetEnv("HOME");
        if (home.empty()) {
            // Holds the strings that entry points to, so the folder is copied out while it still
            // exists.
            std::vector<char> buffer(16384);
            passwd entry{};
            passwd* found = nullptr;
            // A user without an entry also returns 0, with found left null, so both are checked.
            if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
                found->pw_dir)
                home = found->pw_dir;
        }
        while (home.size() > 1 && home.back() == '/') home.pop_back();
        return home;
    }
};

TSystemEnvironment gSystemEnvironment;
std::atomic<IEnvironment*> gEnvironment{&gSystemEnvironment};

// One line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents". Only "$HOME" is expanded, as
// the file's own format allows.
std::string ParseUserDir(const std::string& line, const std::string& home) {
    // The caller has already matched the text up to "=", so it is found.
    size_t eq = line.find('=');
    std::string value = line.substr(eq + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    // With home "/home/tester", "$HOME/Documents" becomes "/home/tester/Documents", and a bare
    // "$HOME/" ends as "/home/tester" once the slash is cut below.
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // A relative path is refused, as is "$HOME" when the home folder is unknown.
    if (value.empty() || value.front() != '/') return {};
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
}

}  // namespace

IEnvironment& Environment() {
    return *gEnvironment.load(std::memory_order_acquire);
}

void SetEnvironment(IEnvironment* environment) {
    gEnvironment.store(environment ? environment : &gSystemEnvironment, std::memory_order_release);
}

std::string GetEnv(const std::string& name) {
    return Environment().GetEnv(name);
}
std::string ExecutablePath() {
    return Environment().ExecutablePath();
}
std::string HomeFolder() {
    return Environment().HomeFolder();
}

std::string XdgFolder(const std::string& variable, const std::string& fallback) {
    std::string value = GetEnv(variable);
    // A relative value is ignored, as if the variable were not set.
    if (!value.empty() && value.front() == '/') {
        while (value.size() > 1 && value.back() == '/') value.pop_back();
        return value;
    }
    // Joined as it stands, so fallback must bring its own leading slash.
    return HomeFolder() + fallback;
}

std::string DocumentsFolder() {
    std::string home = HomeFolder();
    std::ifstream in(XdgFolder("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        line.erase(0, start);
        if (line.rfind("XDG_DOCUMENTS_DIR=", 0) != 0) continue;
        std::string folder = ParseUserDir(line, home);
        // The first usable line wins; a malformed one is passed over and the search goes on.
        if (!folder.empty()) return folder;
    }
    return home;
}

}  // namespace orinthe::platform
