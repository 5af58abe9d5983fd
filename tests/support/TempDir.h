// A fresh folder under the system's temporary folder, removed with the object.
#pragma once

#include <filesystem>
#include <string>

namespace orinthe::test {

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    // The folder as text, ending with "/".
    std::string Folder() const { return FPath.string() + "/"; }
    // Writes a file below the folder (creating sub-folders) and returns its full name.
    std::string Write(const std::string& relative, const std::string& content) const;
    // Reads a whole file below the folder.
    std::string Read(const std::string& relative) const;

private:
    std::filesystem::path FPath;
};

}  // namespace orinthe::test
