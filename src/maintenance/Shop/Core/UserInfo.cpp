/*
 * Loads and saves the customer's contact details as keys of one ini section. Both directions walk
 * the same table of key names and member pointers from Fields, so reading and writing cannot drift
 * apart. Saving starts from the text already on disk, sets the keys in it and replaces the file as
 * a whole.
 */
#include "maintenance/Shop/Core/UserInfo.h"

#include <array>
#include <filesystem>
#include <utility>

#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// Pairs each ini key with the address of its member, so a new detail needs a row here to be read
// and written at all. The pointers refer into info and are valid only while that object lives.
template <class TInfo>
auto Fields(TInfo& info) {
    return std::to_array<std::pair<const char*, decltype(&info.First)>>({{"First", &info.First},
                                                                         {"Middle", &info.Middle},
                                                                         {"Last", &info.Last},
                                                                         {"Addr1", &info.Addr1},
                                                                         {"Addr2", &info.Addr2},
                                                                         {"City", &info.City},
                                                                         {"State", &info.State},
                                                                         {"Zip", &info.Zip},
                                                                         {"Country", &info.Country},
                                                                         {"Phone", &info.Phone},
                                                                         {"Email", &info.Email}});
}

// The file's text, or an empty file when it is missing or unreadable: details not worth stopping
// an order for.
TIniFile ReadDetailsFile(const std::string& fileName) {
    if (!platform::FileExists(fileName)) return {};
    try {
        return TIniFile(platform::ReadWholeFile(fileName));
    } catch (const platform::EFileError&) {
        return {};
    }
}

}  // namespace

void ReadUserInfo(TUserInfo& info) {
    const TIniFile file = ReadDetailsFile(GetDataFile(dfData, UserInfoFileName));
    for (auto [key, field] : Fields(info))
        *field = file.ReadValue(UserInfoSection, key)
                     .value_or(std::string(key) == "Country" ? "USA" : "");
}

void WriteUserInfo(const TUserInfo& info) {
    const std::string fileName = GetUserDataFile(dfData, UserInfoFileName);
    // Starting from the present text, not an empty file, carries the rest of the file over into
    // the rewrite.
    TIniFile file = ReadDetailsFile(fileName);
    TUserInfo copy = info;
    for (auto [key, field] : Fields(copy)) file.WriteValue(UserInfoSection, key, *field);
    std::error_code ignored;
    // An error here is dropped because the write that follows meets the same missing folder and
    // reports it.
    std::filesystem::create_directories(std::filesystem::path(fileName).parent_path(), ignored);
    platform::WritePrivateFileAtomic(fileName, file.Text());
}

}  // namespace orinthe
