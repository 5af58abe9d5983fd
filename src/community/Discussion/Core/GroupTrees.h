// LoadGroupTree: adds the discussion groups of one brand to the group tree, from the server page
// "dggroups2" (an ini text: the groups by number with their path, access and about page, their
// message counts and deletion markers, and the groups that belong to books). A book group whose
// book the library lacks is left out. Each group gets the read count of the user's header cache
// and the highest deletion of the group that the local deleted-message list knows. When the
// page cannot be had (no connection, an HTTP error), Online stays false and the tree comes from
// the offline list of the user's folder, when there is one.
//
// Thread-safety: runs on the thread of the flow; blocks on the network.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "community/Discussion/Core/NewsgroupNodes.h"
#include "foundation/Settings/IniFiles.h"

namespace orinthe {

class ICommunityHost;

inline constexpr const char* GettingGroupListText = "Getting group list...";

struct TGroupTreeContext {
    int32_t BrandID = 0;
    // The user's discussion folder and the Discussion data folder above it.
    std::string UserFolder;
    std::string DiscussionFolder;
    // Whether the library holds the book (publisher, book).
    std::function<bool(int32_t pub, int32_t book)> HasBook;
    ICommunityHost* Host = nullptr;
};

// Online: whether the server's list was used.
void LoadGroupTree(TNewsgroupNode& root, const TGroupTreeContext& context, bool& online);
// The groups of a "dggroups2" reply under root (the online steps without the request).
void AddGroupsFromIni(TNewsgroupNode& root, const TIniFile& groups,
                      const TGroupTreeContext& context);
// The offline list's groups under root.
void AddOfflineGroups(TNewsgroupNode& root, const TGroupTreeContext& context);
// The read count of the group's header cache (0 without one).
void LoadGroupReadCount(const std::string& userFolder, TNewsgroupNode& node);

}  // namespace orinthe
