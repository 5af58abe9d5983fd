/*
 * Turns the lines of a downloaded page into a list of conversation numbers with their message
 * counts. Create fetches the lines and hands them to the constructor, which skips the star lines
 * at the head and passes each later line through ParseSummaryLine.
 */
#include "community/Discussion/Core/HeaderSummaries.h"

#include "community/Discussion/Core/DiscussionFiles.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"

namespace orinthe {

void ParseSummaryLine(std::string_view line, int32_t& conversationID, int32_t& count) {
    const size_t bar = line.find('|');
    const auto first =
        bar == std::string_view::npos ? std::nullopt : ParseInt32(line.substr(0, bar));
    // Without a bar, first is empty, so bar + 1 is never computed from npos. One bad side voids
    // both: "12|5" gives 12 and 5, "12|x" gives -1 and -1.
    const auto second = first ? ParseInt32(line.substr(bar + 1)) : std::nullopt;
    conversationID = second ? *first : -1;
    count = second ? *second : -1;
}

THeaderSummary::THeaderSummary(const std::vector<std::string>& lines) {
    size_t k = 0;
    while (k < lines.size() && lines[k].size() >= 2 && lines[k][0] == '*') ++k;
    for (; k < lines.size(); ++k) {
        TConversation entry;
        ParseSummaryLine(lines[k], entry.ConversationID, entry.Count);
        if (entry.ConversationID == -1 && entry.Count == -1) continue;
        Conversations.push_back(entry);
    }
}

THeaderSummary THeaderSummary::Create(int32_t groupID) {
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    HTTPGetStrings(ProductPageURL("dgheadersummary", "?g=" + std::to_string(groupID)), lines,
                   result);
    if (!result.Success)
        AddAppLog("The header summary of a group could not be fetched: status " +
                  std::to_string(result.StatusCode));
    return THeaderSummary(lines);
}

}  // namespace orinthe
