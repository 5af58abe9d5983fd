#include "bookwriter/IndexBuilder.h"

#include <filesystem>
#include <limits>
#include <stdexcept>

#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/StrongsTypes.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// A word number no unit reaches: the scan never stops early.
constexpr int32_t kNoStop = std::numeric_limits<int32_t>::max();

std::span<const uint8_t> HeaderOf(const TBookFiles& files) {
    if (files.Dat.size() < kBookFileHeaderSize)
        throw std::invalid_argument("book writer: the text file has no header");
    return {reinterpret_cast<const uint8_t*>(files.Dat.data()), kBookFileHeaderSize};
}

}  // namespace

TWordScanOptions BookScanOptions(std::span<const uint8_t> header, uint8_t firstByte) {
    const uint8_t utf8 = IsUTF8BookHeader(header) ? 1 : 0;
    const uint8_t newer = CompareBookFileVersion(header, 3, 8, 4, 62) > 0 ? 1 : 0;
    return MakeScanOptions(firstByte, 0, utf8, newer);
}

std::unique_ptr<TTextIndexCollection> BuildIndexCollection(const TBookDesc& book,
                                                           const TBookFiles& files) {
    const std::span<const uint8_t> header = HeaderOf(files);
    const bool searchForm =
        CompareBookFileVersion(header, kSearchFormIndexVersion[0], kSearchFormIndexVersion[1],
                               kSearchFormIndexVersion[2], kSearchFormIndexVersion[3]) >= 0;
    auto collection = std::make_unique<TTextIndexCollection>(
        header, searchForm ? TIndexWordOrder::iwoSearchForm : TIndexWordOrder::iwoBytes);

    // Bibles are scanned as the book reader scans them: a Strong's tag is indexed as "<G123>"
    // under the number of the word it follows and takes no number of its own, so phrases and
    // NEAR span tagged words and hits land on the words the reader counts.
    const bool bible = book.BookType == TBookType::btBible;
    TWordScanner scanner(BookScanOptions(header, bible ? 1 : 0));
    TStrongsRef strongs;
    if (bible) scanner.StrongsRef = &strongs;
    scanner.OnWord = [&collection](const std::string& word, int32_t index) {
        collection->AddWord(word, index);
    };
    int32_t position = 0;
    for (const auto& head : book.HeadBlocks) {
        for (const auto& block : head.Blocks) {
            for (const auto& unit : block.Units) {
                collection->SetPosition(position);
                collection->SetTitleText(unit.Title);
                scanner.WordIndex = 0;
                scanner.NewText();
                const std::string_view html = unit.Html;
                std::size_t pos = 0;
                // Each call ends at the text's end or a zero byte, which ends the unit too.
                while (pos < html.size() && html[pos] != 0) {
                    const std::size_t before = pos;
                    scanner.ScanWords(html, pos, kNoStop);
                    if (pos == before) break;
                }
                ++position;
            }
        }
    }
    return collection;
}

std::string BuildIndexFileBytes(const TBookDesc& book, const TBookFiles& files) {
    return BuildIndexFile(*BuildIndexCollection(book, files), HeaderOf(files));
}

std::string WriteBookIndex(const TBookDesc& book, const TBookFiles& files,
                           const std::string& fileName) {
    const std::string idx = std::filesystem::path(fileName).replace_extension(".idx").string();
    platform::WriteFileAtomic(idx, BuildIndexFileBytes(book, files));
    return idx;
}

}  // namespace orinthe
