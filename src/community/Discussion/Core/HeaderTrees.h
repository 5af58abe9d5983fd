// The header cache: the header tree of one group for one user, in "%08x.headers" (the group
// number) of the user's discussion folder. Loading or refreshing a group reads the cache,
// brings in the headers of new messages, removes the messages deleted on the server and writes
// the cache back at once.
//
// Format (little-endian): a head of 28 bytes (24 in version 2) - magic 0x0CABFACE, version,
// record count, save time (double, local), read count (version 4), highest post number - then
// the records depth first, the root first: post number (versions above 2), conversation,
// message, parent, subject and author (32-bit length and bytes), date (double), read flag
// (byte), child count. Versions 2 to 4 are read; 4 is written, the texts as UTF-8.
//
// A cache that does not read cleanly (a length or count past the end, a negative length, a
// record count that differs from the records) is logged, read as empty and rewritten, so a
// damaged file never blocks its group. The file is written to a temporary file and renamed.
//
// Thread-safety: the thread that owns the tree; the download and the deletion refresh block on
// the network.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "community/Discussion/Core/HeaderNodes.h"

namespace orinthe {

inline constexpr int32_t HeaderCacheMagic = 0x0CABFACE;
inline constexpr int32_t HeaderCacheVersion = 4;
inline constexpr size_t HeaderCacheHeadSize = 28;

struct THeaderCacheHead {
    int32_t Magic = 0;
    int32_t Version = 0;
    int32_t NodeCount = 0;
    double SaveTime = 0;
    int32_t ReadCount = 0;
    int32_t HighestPostID = 0;
};

// What brings the headers of new messages into a tree (the header download; none offline).
using TNewHeaderSource = std::function<void(int32_t groupID, THeaderNode& root)>;

std::string HeaderCacheFileName(const std::string& userFolder, int32_t groupID);

// The head at the start of the bytes; Magic 0 for another magic number, a version below 2 or a
// head cut short. The reader stands behind the head read.
THeaderCacheHead ReadHeaderCacheHead(TFieldReader& reader);
// The head of the group's cache, or the empty head when there is none (or it is unreadable).
THeaderCacheHead ReadHeaderCacheInfo(const std::string& userFolder, int32_t groupID);

// The tree the file holds (an empty root when there is none or it is damaged; damage is logged).
std::unique_ptr<THeaderNode> ReadHeaderCache(const std::string& userFolder, int32_t groupID);
// ReadHeaderCache, then RefreshHeaderCache.
std::unique_ptr<THeaderNode> LoadHeaderCache(const std::string& userFolder,
                                             const std::string& discussionFolder, int32_t groupID,
                                             const TNewHeaderSource& download, int32_t& deleted);
// Downloads into the tree, applies the deletions (refreshed from the server) and saves.
void RefreshHeaderCache(const std::string& userFolder, const std::string& discussionFolder,
                        int32_t groupID, THeaderNode& root, const TNewHeaderSource& download,
                        int32_t& deleted);
// The cache's bytes for the tree, with the given save time.
std::string HeaderCacheBytes(const THeaderNode& root, double saveTime);
void SaveHeaderCache(const std::string& userFolder, int32_t groupID, const THeaderNode& root);
// Removes the messages of the group that the deleted-message list names; answers how many
// replies went with them. Refreshes the list from the server unless noRefresh.
int32_t RemoveDeletedMessages(const std::string& discussionFolder, int32_t groupID,
                              THeaderNode& root, bool noRefresh = false);

// The local date-time now, as days since 30 December 1899.
double NowAsDateTime();

}  // namespace orinthe
