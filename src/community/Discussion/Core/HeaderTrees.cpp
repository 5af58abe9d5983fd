/*
 * Keeps a group's tree of headers in a binary file. A refresh lets the caller's download add to
 * the tree, then removes the messages named by the deletion list, then saves; in this order the
 * deletions also reach headers that have just arrived. Reading checks the head before it touches
 * the records. Writing goes the other way round and fills the head in last, because its record
 * count comes from writing the records.
 */
#include "community/Discussion/Core/HeaderTrees.h"

#include <chrono>

#include "community/Discussion/Core/KillFiles.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// 1 January 1980, 12:00 as days since 30 December 1899.
constexpr double EmptyHeadSaveTime = 29221.5;

}  // namespace

double NowAsDateTime() {
    using namespace std::chrono;
    // Both ends of the subtraction are local times, so the result is the wall clock without a
    // zone. The fraction is the time of day: noon gives .5.
    const auto local = UTCToLocalTime(platform::Clock().Now());
    const auto epoch = local_days(year(1899) / December / 30);
    return duration<double, days::period>(local - epoch).count();
}

std::string HeaderCacheFileName(const std::string& userFolder, int32_t groupID) {
    return platform::WithTrailingSlash(userFolder) + GroupFileBase(groupID) + ".headers";
}

THeaderCacheHead ReadHeaderCacheHead(TFieldReader& reader) {
    THeaderCacheHead head;
    // Set before the checks, so a refused head still carries a usable date while its Magic stays
    // 0.
    head.SaveTime = EmptyHeadSaveTime;
    if (reader.Remaining() < 8) return head;
    const int32_t magic = reader.Int32();
    const int32_t version = reader.Int32();
    if (magic != HeaderCacheMagic || version < 2) return head;
    // The version 2 head is 4 + 4 + 4 + 8 + 4 = 24 bytes; later ones add 4 for the highest post
    // number. The test below adds 8 because Remaining no longer counts the two numbers already
    // read.
    const size_t size = version == 2 ? 24 : HeaderCacheHeadSize;
    if (reader.Remaining() + 8 < size) return head;
    // Filled in only once the whole head is known to be there, since ReadHeaderCache takes Magic 0
    // as the sign of an unusable head.
    head.Magic = magic;
    head.Version = version;
    head.NodeCount = reader.Int32();
    head.SaveTime = reader.Double();
    head.ReadCount = reader.Int32();
    if (version > 2) head.HighestPostID = reader.Int32();
    // The field is read in older versions too, so that the reader ends up at the first record, but
    // its value is then discarded.
    if (version < 4) head.ReadCount = 0;
    return head;
}

THeaderCacheHead ReadHeaderCacheInfo(const std::string& userFolder, int32_t groupID) {
    const std::string fileName = HeaderCacheFileName(userFolder, groupID);
    try {
        std::string bytes;
        // A missing file leaves bytes empty, which ReadHeaderCacheHead answers with the empty
        // head, so this case needs no branch and logs nothing.
        if (platform::FileExists(fileName)) bytes = platform::ReadWholeFile(fileName);
        TFieldReader reader(bytes, fileName);
        return ReadHeaderCacheHead(reader);
    } catch (const std::exception& e) {
        AddAppLog(std::string("Header cache head not read: ") + e.what());
        TFieldReader empty("", fileName);
        return ReadHeaderCacheHead(empty);
    }
}

std::unique_ptr<THeaderNode> ReadHeaderCache(const std::string& userFolder, int32_t groupID) {
    const std::string fileName = HeaderCacheFileName(userFolder, groupID);
    auto root = std::make_unique<THeaderNode>();
    if (!platform::FileExists(fileName)) return root;
    try {
        const std::string bytes = platform::ReadWholeFile(fileName);
        TFieldReader reader(bytes, fileName);
        const THeaderCacheHead head = ReadHeaderCacheHead(reader);
        if (head.Magic == 0) {
            AddAppLog("The header cache " + fileName + " has another format; it is rebuilt.");
            return root;
        }
        root->ReadFromStream(reader, head.Version);
        // The root has a record of its own in the file but is not its own descendant, hence the
        // one added.
        const int32_t records = root->DescendantCount() + 1;
        if (records != head.NodeCount)
            AddAppLog("The header cache " + fileName + " holds " + std::to_string(records) +
                      " records; its head counts " + std::to_string(head.NodeCount));
    } catch (const std::exception& e) {
        AddAppLog(std::string(e.what()) + " It is read as empty and rebuilt.");
        // The exception may have come halfway through the records, so the partly filled tree is
        // replaced by a fresh root.
        root = std::make_unique<THeaderNode>();
    }
    return root;
}

std::unique_ptr<THeaderNode> LoadHeaderCache(const std::string& userFolder,
                                             const std::string& discussionFolder, int32_t groupID,
                                             const TNewHeaderSource& download, int32_t& deleted) {
    auto root = ReadHeaderCache(userFolder, groupID);
    RefreshHeaderCache(userFolder, discussionFolder, groupID, *root, download, deleted);
    return root;
}

void RefreshHeaderCache(const std::string& userFolder, const std::string& discussionFolder,
                        int32_t groupID, THeaderNode& root, const TNewHeaderSource& download,
                        int32_t& deleted) {
    // Without a download (offline) the deletions are not fetched either.
    const bool offline = !download;
    // Stands outside the try block: if the download throws, the function ends before the save and
    // the file on disk stays as it was.
    if (download) download(groupID, root);
    try {
        deleted = RemoveDeletedMessages(discussionFolder, groupID, root, offline);
    } catch (const std::exception&) {
        // The headers already brought in are kept; the deletions come with the next refresh.
        // The transport's text names the address with its query, so it stays out of the log.
        AddAppLog("The page \"deletedmessages\" could not be fetched; the known deletions apply.");
        // Passing true uses only the list on disk, so this second attempt does not go to the
        // network.
        deleted = RemoveDeletedMessages(discussionFolder, groupID, root, true);
    }
    SaveHeaderCache(userFolder, groupID, root);
}

std::string HeaderCacheBytes(const THeaderNode& root, double saveTime) {
    // Holds the place of the head with 28 zero bytes. The real head is also 4 + 4 + 4 + 8 + 4 + 4
    // = 28 bytes, so putting it in later does not move the records. A change to the head's fields
    // must change HeaderCacheHeadSize too.
    std::string out(HeaderCacheHeadSize, '\0');
    int32_t count = 0;
    root.WriteToStream(out, count);
    std::string head;
    AppendInt32LE(head, HeaderCacheMagic);
    AppendInt32LE(head, HeaderCacheVersion);
    AppendInt32LE(head, count);
    AppendDoubleLE(head, saveTime);
    AppendInt32LE(head, root.ReadCount());
    AppendInt32LE(head, root.HighestPostID());
    out.replace(0, HeaderCacheHeadSize, head);
    return out;
}

void SaveHeaderCache(const std::string& userFolder, int32_t groupID, const THeaderNode& root) {
    platform::WriteFileAtomic(HeaderCacheFileName(userFolder, groupID),
                              HeaderCacheBytes(root, NowAsDateTime()));
}

int32_t RemoveDeletedMessages(const std::string& discussionFolder, int32_t groupID,
                              THeaderNode& root, bool noRefresh) {
    TKillFile killFile(discussionFolder, noRefresh);
    int32_t deleted = 0;
    for (const auto& entry : killFile.Entries()) {
        // Relies on TKillFile sorting its entries by group. For group 5 among groups 3, 5, 5, 9,
        // the 3 is skipped, both 5s are applied and the 9 ends the loop.
        if (entry.GroupID < groupID) continue;
        if (entry.GroupID > groupID) break;
        deleted += root.DeleteMessage(entry.ConversationID, entry.MessageID);
    }
    return deleted;
}

}  // namespace orinthe
