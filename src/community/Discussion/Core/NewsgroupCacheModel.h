// The offline group list "newsgroupcache_%d.xml" (the brand number) of a user's discussion
// folder: a root "newsgroupcache" holding "group" elements with the attributes "id" and "name"
// (the group's path). The program reads it when the server cannot be reached; it never writes
// it. Thread-safety: a pure function of the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orinthe {

struct TXMLGroupType {
    int32_t Id = 0;
    std::string Name;
};

std::string NewsgroupCacheFileName(const std::string& userFolder, int32_t brandID);
// The groups of the file in document order; a group whose "id" is no number is left out. An
// unreadable or malformed file gives an error message in error and no groups.
std::vector<TXMLGroupType> LoadNewsgroupcache(const std::string& fileName, std::string& error);

}  // namespace orinthe
