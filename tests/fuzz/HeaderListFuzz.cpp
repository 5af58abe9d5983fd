// libFuzzer target for the header lists of a discussion group: arbitrary bytes as the replies
// of "dgheadersummary" and "dgthreads" placed into a header tree, and as a header cache file.
// A summary line that reads writes back the same; a tree written as cache records reads back to
// a tree that writes the very same records, whether it came from the server's lines or from a
// cache; a damaged cache may only raise EDiscussionFileError.
// Run: fuzz_HeaderListFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "community/Discussion/Core/DiscussionFiles.h"
#include "community/Discussion/Core/HeaderDownloaders.h"
#include "community/Discussion/Core/HeaderNodes.h"
#include "community/Discussion/Core/HeaderSummaries.h"
#include "community/Discussion/Core/HeaderTrees.h"
#include "foundation/GlobalUtils.h"

namespace {

using namespace orinthe;
using fuzz::Check;

// The records of the tree read back from its own records write the same records.
void CheckRecords(const THeaderNode& root) {
    std::string records;
    int32_t count = 0;
    root.WriteToStream(records, count);
    Check(count == root.DescendantCount() + 1);
    TFieldReader reader(records, "fuzz.headers");
    THeaderNode again;
    again.ReadFromStream(reader, HeaderCacheVersion);
    Check(reader.AtEnd());
    std::string rewritten;
    int32_t recount = 0;
    again.WriteToStream(rewritten, recount);
    Check(rewritten == records && recount == count);
    Check(again.MessageCount() == root.MessageCount() &&
          again.HighestMessageID() == root.HighestMessageID());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = TextToLines(input);

    const THeaderSummary summary(lines);
    for (const TConversation& conversation : summary.Conversations) {
        int32_t id = 0;
        int32_t count = 0;
        ParseSummaryLine(
            std::to_string(conversation.ConversationID) + "|" + std::to_string(conversation.Count),
            id, count);
        Check(id == conversation.ConversationID && count == conversation.Count);
    }

    THeaderNode root;
    THeaderDownloader downloader(1, root);
    downloader.Summary = summary;
    downloader.AddHeaders(lines, static_cast<int32_t>(size % 3) + 1);
    downloader.CountNew();
    CheckRecords(root);

    TFieldReader reader(input, "fuzz.headers");
    const THeaderCacheHead head = ReadHeaderCacheHead(reader);
    if (head.Magic == HeaderCacheMagic) {
        THeaderNode cached;
        try {
            cached.ReadFromStream(reader, head.Version);
        } catch (const EDiscussionFileError&) {
            return 0;
        }
        CheckRecords(cached);
    }
    return 0;
}
