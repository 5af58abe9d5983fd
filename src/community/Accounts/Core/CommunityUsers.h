// The screen names registered or activated on this computer, in "CommunityUsers.ini" of the
// Discussion data folder: one section per name, named by the name in EncodePassword's form, with
// the key "UserID". The file holds no secret (a log-in looks a screen name up on the server); it
// is written whole through a temporary file. Also the check of "sysconfig.dat", which restricts
// the community to the guest.
//
// Thread-safety: one operation on one thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orinthe {

inline constexpr const char* CommunityUsersFileName = "CommunityUsers.ini";

struct TCommunityUser {
    int32_t UserID = -1;
    std::string EncodedName;

    std::string GetScreenName() const;
    void SetScreenName(const std::string& name);
};

class TCommunityUsers {
  public:
    explicit TCommunityUsers(const std::string& folder);

    const std::string& Folder() const { return FFolder; }
    size_t Count() const { return FUsers.size(); }
    const TCommunityUser& GetUser(size_t index) const { return FUsers.at(index); }

    void Load();
    // Raises EIniFileError when the file cannot be written.
    void Save();
    void Add(int32_t userID, const std::string& screenName);

  private:
    std::string FFolder;
    std::vector<TCommunityUser> FUsers;
};

// True when "sysconfig.dat" exists in the Data folder.
bool IsCommunityRestricted();

}  // namespace orinthe
