/*
 * Keeps the registered users in memory and mirrors them to an ini file, with the encoded name as
 * the section name. Construction loads the list, and Add appends to it and rewrites the whole file
 * through Save. Names stay encoded in memory and on disk and are decoded only when GetScreenName
 * is called.
 */
#include "community/Accounts/Core/CommunityUsers.h"

#include <filesystem>

#include "community/Discussion/Core/DiscussionFiles.h"
#include "foundation/Links/ServerInfo.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"

namespace orinthe {

// A name that fails to decode reads as empty, so one damaged section does not stop a caller that
// lists the users.
std::string TCommunityUser::GetScreenName() const {
    try {
        return DecodePassword(EncodedName);
    } catch (const std::exception&) {
        return {};
    }
}

void TCommunityUser::SetScreenName(const std::string& name) {
    EncodedName = EncodePassword(name);
}

TCommunityUsers::TCommunityUsers(const std::string& folder)
    : FFolder(platform::WithTrailingSlash(folder)) {
    Load();
}

void TCommunityUsers::Load() {
    FUsers.clear();
    auto document = TIniDocument::Open(FFolder + CommunityUsersFileName);
    if (document->Failed()) {
        AddAppLog("The community users could not be read: " + document->Error());
        return;
    }
    for (const std::string& section : document->Content().SectionNames()) {
        TCommunityUser user;
        user.EncodedName = section;
        // A missing or malformed UserID becomes -1. The entry is still kept, so a later Save does
        // not drop its section.
        user.UserID = ParseInt32(document->ReadValue(section, "UserID").value_or("")).value_or(-1);
        FUsers.push_back(std::move(user));
    }
}

void TCommunityUsers::Save() {
    std::filesystem::create_directories(FFolder);
    auto document = TIniDocument::Open(FFolder + CommunityUsersFileName);
    // Erasing the old sections first leaves just the entries of FUsers in the file.
    for (const std::string& section : document->Content().SectionNames())
        document->EraseSection(section);
    for (const auto& user : FUsers)
        document->WriteValue(user.EncodedName, "UserID", std::to_string(user.UserID));
    document->Save(true);
}

void TCommunityUsers::Add(int32_t userID, const std::string& screenName) {
    TCommunityUser user;
    user.UserID = userID;
    user.SetScreenName(screenName);
    FUsers.push_back(std::move(user));
    Save();
}

bool IsCommunityRestricted() {
    return platform::FileExists(GetDataFile(dfData, "sysconfig.dat"));
}

}  // namespace orinthe
