// THeaderSummary: how many messages each conversation of a group has on the server, from the
// page "dgheadersummary" ("*" comment lines at the head, then one "conversation|count" line per
// conversation). Lines that do not hold two numbers are left out.
//
// Thread-safety: a value once made; Create blocks on the network.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

struct TConversation {
    int32_t ConversationID = 0;
    int32_t Count = 0;
    int32_t LocalCount = 0;
};
using TConversations = std::vector<TConversation>;

// The texts before and after the first "|" as integers; (-1, -1) when there is no "|" or a side
// is no 32-bit decimal integer.
void ParseSummaryLine(std::string_view line, int32_t& conversationID, int32_t& count);

class THeaderSummary {
  public:
    THeaderSummary() = default;
    // From the lines of a reply.
    explicit THeaderSummary(const std::vector<std::string>& lines);
    // Fetches the group's summary; an HTTP error gives no conversations. Transport errors raise.
    static THeaderSummary Create(int32_t groupID);

    TConversations Conversations;
};

}  // namespace orinthe
