// libFuzzer target for a book's highlight file ("<pub>-<book>.hlt", 31-byte records): arbitrary
// bytes may only raise the reader's error; the records read write back as bytes that read as the
// same records, and those bytes write again unchanged.
// Run: fuzz_HighlightFilesFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "reading/Highlighting/Core/Highlighting.h"

namespace {

using namespace orinthe;
using fuzz::Check;

std::string Encode(const std::vector<THighlightRecord>& records) {
    std::string bytes;
    for (const THighlightRecord& rec : records) {
        const std::string one = EncodeHighlightRec(rec);
        Check(one.size() == kHighlightRecSize);
        bytes += one;
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<THighlightRecord> records;
    try {
        records = DecodeHighlightRecs(input, "fuzz.hlt");
    } catch (const EHighlightFileError&) {
        return 0;
    }
    for (const THighlightRecord& rec : records)
        Check(rec.FirstChars.size() <= kHighlightChars && rec.LastChars.size() <= kHighlightChars);
    const std::string written = Encode(records);
    const std::vector<THighlightRecord> again = DecodeHighlightRecs(written, "fuzz.hlt");
    Check(again == records);
    Check(Encode(again) == written);
    return 0;
}
