// The navigator's group tree: LoadGroups builds it for the current user from the group list of
// every brand of the program, and once more from the default group set 100 when some brand
// shows the default groups. It runs as a task on copies - the brands and the library's book
// numbers are taken on the GUI thread before it starts - so the task reads nothing the GUI
// thread changes. The tree it answers is shared (std::shared_ptr): the navigator and the group
// windows opened from it keep it alive as long as one of them holds it.
//
// Thread-safety: LoadGroups runs on any one thread; the request is its own.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "community/Discussion/Core/NewsgroupNodes.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class ICommunityHost;
class TBrandList;
class TLibraryManager;

inline constexpr const char* WorkingOfflineText = "No connection to server. Working offline.";
inline constexpr const char* NoGroupsText = "This edition does not contain any discussion groups.";
inline constexpr const char* GuestFolderName = "Guest";
inline constexpr int32_t DefaultGroupSet = 100;

struct TGroupBrand {
    int32_t ID = 0;
    bool DefaultGroups = false;
};

struct TLoadGroupsRequest {
    std::vector<TGroupBrand> Brands;
    std::set<TBookID> Books;
    // 0 for the guest.
    int32_t UserID = 0;
    // The Discussion data folder, with its trailing "/".
    std::string DiscussionFolder;
    ICommunityHost* Host = nullptr;
};

struct TLoadedGroups {
    std::shared_ptr<TNewsgroupNode> Root;
    // The online flag of the last list asked for.
    bool Online = false;
    int32_t UserID = 0;
    // DiscussionFolder + UserSubFolder.
    std::string UserFolder;
};

// "Guest/" for the guest, "<id>/" for a registered user.
std::string UserSubFolder(int32_t userID);
std::vector<TGroupBrand> GroupBrands(const TBrandList& brands);
std::set<TBookID> LibraryBookNumbers(const TLibraryManager& library);

// Creates the user's folder, asks for every brand's list (then set 100), and shows the offline
// message when the last list could not be had.
TLoadedGroups LoadGroups(const TLoadGroupsRequest& request);

}  // namespace orinthe
