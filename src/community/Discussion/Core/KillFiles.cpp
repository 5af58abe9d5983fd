/*
 * Keeps a local list of message deletions and extends it from the server. The constructor runs the
 * whole sequence: Load reads the file, then asks for the deletions after the highest number stored
 * there and parses the reply; the entries are sorted, and Save rewrites the file if any were
 * added. The file has to be read before the request, which is built from its head. With FNoRefresh
 * set, the work ends after reading and sorting.
 */
#include "community/Discussion/Core/KillFiles.h"

#include <algorithm>
#include <tuple>

#include "community/Discussion/Core/DiscussionFiles.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "platform/Files.h"

namespace orinthe {

TKillFile::TKillFile(const std::string& discussionFolder, bool noRefresh)
    : FFileName(platform::WithTrailingSlash(discussionFolder) + KillFileName),
      FNoRefresh(noRefresh) {
    Load();
    std::stable_sort(FEntries.begin(), FEntries.end(), [](const auto& a, const auto& b) {
        return std::tie(a.GroupID, a.ConversationID, a.MessageID) <
               std::tie(b.GroupID, b.ConversationID, b.MessageID);
    });
    // Saving after the sort puts the entries into the file in sorted order. If Load throws, this
    // line is not reached and the file keeps its old contents.
    if (FChanged && !FNoRefresh) Save();
}

std::optional<TKillEntry> TKillFile::ParseLine(std::string_view line) {
    int32_t values[4];
    size_t pos = 0;
    for (int32_t& value : values) {
        const size_t start = pos;
        int64_t n = 0;
        while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') {
            n = n * 10 + (line[pos] - '0');
            // n has 64 bits and is tested after each digit, so it is refused long before it could
            // overflow.
            if (n > INT32_MAX) return std::nullopt;
            ++pos;
        }
        // An empty run refuses the line, so "90||12|3" fails, and so does a minus sign.
        if (pos == start) return std::nullopt;
        value = static_cast<int32_t>(n);
        // Only the first three numbers need a character after them, and it is skipped unseen.
        // "90|5|12|3" gives deletion 90, group 5, conversation 12, message 3.
        if (&value != &values[3]) {
            if (pos >= line.size()) return std::nullopt;
            ++pos;
        }
    }
    return TKillEntry{values[0], values[1], values[2], values[3]};
}

void TKillFile::Load() {
    if (platform::FileExists(FFileName)) {
        const std::string bytes = platform::ReadWholeFile(FFileName);
        TFieldReader reader(bytes, FFileName);
        if (reader.Remaining() >= 8) {
            FCount = reader.Int32();
            FHighestID = reader.Int32();
            const size_t stored = reader.Remaining() / 16;
            size_t count = FCount < 0 ? 0 : static_cast<size_t>(FCount);
            if (count != stored) {
                AddAppLog("The deleted-message list " + FFileName + " announces " +
                          std::to_string(FCount) + " entries and holds " + std::to_string(stored));
                // Takes the smaller count, so the loop cannot read past the end: 10 announced and
                // 7 stored reads 7, 5 announced and 7 stored reads 5. A negative count has already
                // become 0.
                count = std::min(count, stored);
            }
            for (size_t k = 0; k < count; ++k) {
                TKillEntry entry;
                entry.DeletionID = reader.Int32();
                entry.GroupID = reader.Int32();
                entry.ConversationID = reader.Int32();
                entry.MessageID = reader.Int32();
                FEntries.push_back(entry);
            }
        }
    }
    if (FNoRefresh) return;
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    // Without a file FHighestID is still 0, so the request asks from the beginning.
    HTTPGetStrings(ProductPageURL("deletedmessages", "?n=" + std::to_string(FHighestID)), lines,
                   result);
    if (!result.Success) {
        AddAppLog("The deleted-message list could not be refreshed: status " +
                  std::to_string(result.StatusCode));
        return;
    }
    for (const auto& line : lines)
        if (auto entry = ParseLine(line)) {
            FEntries.push_back(*entry);
            FChanged = true;
        }
}

void TKillFile::Save() {
    // Worked out over all entries, because they are sorted by group and the last one need not have
    // the highest number. The next refresh starts from this value.
    FHighestID = 0;
    for (const auto& entry : FEntries) FHighestID = std::max(FHighestID, entry.DeletionID);
    FCount = static_cast<int32_t>(FEntries.size());
    std::string out;
    out.reserve(8 + 16 * FEntries.size());
    AppendInt32LE(out, FCount);
    AppendInt32LE(out, FHighestID);
    for (const auto& entry : FEntries) {
        AppendInt32LE(out, entry.DeletionID);
        AppendInt32LE(out, entry.GroupID);
        AppendInt32LE(out, entry.ConversationID);
        AppendInt32LE(out, entry.MessageID);
    }
    platform::WriteFileAtomic(FFileName, out);
}

}  // namespace orinthe
