// A user folder for the shell-core tests: a fresh temporary folder that the program's user
// folder and registry file point into, with the ini-file property streams registered and their
// error reports collected. Used by one test thread at a time.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe::test {

class TUserFolderFixture {
  public:
    TUserFolderFixture();
    ~TUserFolderFixture();

    // "<user>/Desktops/<name>/"
    std::string DesktopFolder(const std::string& name) const;
    // Writes a file below the user folder, creating its folders; its full name.
    std::string Write(const std::string& relative, const std::string& content) const;
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;

    TTempDir Dir;
    std::string User;
    platform::TFakeEnvironment Env;
    std::vector<std::string> Errors;

  private:
    platform::TScopedEnvironment FScoped{Env};
};

// Every entry below a folder with its kind, content and date: equal snapshots mean nothing was
// created, changed or removed.
struct TEntrySnapshot {
    bool Folder = false;
    std::string Content;
    platform::TFileTime Date;
    bool operator==(const TEntrySnapshot&) const = default;
};
using TFolderSnapshot = std::map<std::string, TEntrySnapshot>;
TFolderSnapshot SnapshotFolder(const std::filesystem::path& folder);

}  // namespace orinthe::test
