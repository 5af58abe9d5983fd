/*
 * Fetches the list of downloadable books and answers size queries from memory. Load always ends in
 * Parse, which replaces the previous list, so a failed fetch empties it instead of keeping old
 * sizes.
 */
#include "maintenance/Downloads/Core/DownloadFileSizes.h"

#include <optional>

#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"

namespace orinthe {

TDownloadBookSizes::TDownloadBookSizes() {
    Load();
}

TDownloadBookSizes::TDownloadBookSizes(const std::vector<std::string>& lines) {
    Parse(lines);
}

void TDownloadBookSizes::Load() {
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    ConnectionUI().BeginBusy(kDownloadingBookListText);
    try {
        HTTPGetStrings(ServerURL(kDownloadableBooksPage), lines, result);
    } catch (const std::exception&) {
        lines.clear();  // no list: every book shows as not yet available
    }
    ConnectionUI().EndBusy();
    Parse(lines);
}

void TDownloadBookSizes::Parse(const std::vector<std::string>& lines) {
    FBooks.clear();
    for (const auto& line : lines) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // For "7-12=2048" the text before the first '=' becomes the book's number pair, and the
        // rest its size.
        TNumberPair pair = ParseNumberPair(Trimmed(line.substr(0, eq)));
        TBookID id{pair.First, pair.Second};
        if (!IsValidBookID(id)) continue;
        const std::optional<int64_t> size = ParseDecimal<int64_t>(Trimmed(line.substr(eq + 1)));
        // A negative or unreadable size keeps the book listed with -1, which GetSize cannot tell
        // from a missing book; Books() can.
        FBooks.push_back({id, size && *size >= 0 ? *size : -1});
    }
}

int64_t TDownloadBookSizes::GetSize(TBookID id) const {
    for (const auto& b : FBooks)
        if (b.BookID == id) return b.Size;
    return -1;
}

}  // namespace orinthe
