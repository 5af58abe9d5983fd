/*
 * Owns one folder for the life of the object: the constructor makes it, Write and Read work on
 * files below it, and the destructor removes the whole tree.
 */
#include "support/TempDir.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/Files.h"

namespace orinthe::test {

TTempDir::TTempDir() {
    std::string folder = platform::CreateTempFolder(std::filesystem::temp_directory_path().string(),
                                                    "orinthe-test-");
    // The last character goes unchecked, so this relies on CreateTempFolder returning a name that
    // ends with the separator.
    folder.pop_back();  // Path() has no trailing "/"
    FPath = folder;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    // With an error code the call reports failure instead of throwing, since an exception leaving
    // a destructor ends the program.
    std::filesystem::remove_all(FPath, ec);
}

std::string TTempDir::Write(const std::string& relative, const std::string& content) const {
    // An absolute name would replace FPath in this join, so callers must pass a relative one.
    std::filesystem::path p = FPath / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + p.string());
    return p.string();
}

std::string TTempDir::Read(const std::string& relative) const {
    std::ifstream in(FPath / relative, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + (FPath / relative).string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace orinthe::test
