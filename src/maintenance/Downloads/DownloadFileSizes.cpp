/*
 * Fetches the server's list of downloadable books once, at construction, and answers a book's size
 * from the table it built. Both constructors end in Parse, one with the downloaded lines and the
 * other with lines the caller supplies. A size of -1 stands both for a book that is not listed and
 * for one listed without a usable size.
 */
#include "maintenance/Downloads/DownloadFileSizes.h"

#include <charconv>

#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "maintenance/Downloads/GeneralConnections.h"
#include "maintenance/Downloads/HTTPUtils.h"

namespace orinthe {
namespace {

std::string Trimmed(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && IsBlankChar(text[first])) ++first;
    while (last > first && IsBlankChar(text[last - 1])) --last;
    return std::string(text.substr(first, last - first));
}

}  // namespace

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
        // An exception is caught here so that EndBusy still runs and pairs with BeginBusy.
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
        TNumberPair pair = ParseNumberPair(Trimmed(line.substr(0, eq)));
        TBookID id{pair.First, pair.Second};
        if (!IsValidBookID(id)) continue;
        std::string value = Trimmed(line.substr(eq + 1));
        int64_t size = -1;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size);
        // The whole value must be a number: "5000" gives 5000, while "5000 KB" stops at the space
        // and gives -1. The book is kept in the table either way.
        if (error != std::errc() || end != value.data() + value.size() || value.empty() ||
            size < 0)
            size = -1;
        FBooks.push_back({id, size});
    }
}

int64_t TDownloadBookSizes::GetSize(TBookID id) const {
    // The first entry wins when a book is listed twice.
    for (const auto& b : FBooks)
        if (b.BookID == id) return b.Size;
    return -1;
}

}  // namespace orinthe
