// Zip archives for tests, written with libzip itself so that a test can store any name (hostile
// ones included), link entries and members that are not compressed, and then damage the bytes.
#pragma once

#include <string>
#include <vector>

namespace orinthe::test {

struct TZipFixtureEntry {
    enum TKind { File, Folder, Link };
    std::string Name;
    // The content; for a link, the link's target.
    std::string Data;
    TKind Kind = File;
    // Stored without compression, so that the content can be found in the archive's bytes.
    bool Stored = false;
};

// Writes the archive with the entries in order, names exactly as given. Raises
// std::runtime_error when libzip refuses.
void WriteZipFixture(const std::string& fileName, const std::vector<TZipFixtureEntry>& entries);

// Changes one byte of the first place where needle occurs in the file.
void FlipByteOf(const std::string& fileName, const std::string& needle);
// Cuts the file to its first size bytes.
void CutFile(const std::string& fileName, size_t size);

}  // namespace orinthe::test
