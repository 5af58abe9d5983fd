// Feeds arbitrary bytes to the word scanner in every mode, with reference and tag spotting, and
// to its helpers; each position they return must lie inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/StrongsTypes.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "foundation/Text/ParseUtils.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace orinthe;
    // The first three bytes are the flags and the reference options, and the rest is the text. An
    // input of exactly three bytes gives an empty text, so both loops are skipped and only
    // ParseStrongsNumber runs.
    if (size < 3) return 0;
    // Bits 0 to 2 choose the scan options, bits 3 and 4 attach the reference and tag results, and
    // bit 5 picks the stop value. For example, 0x29 sets the first scan option, attaches ref and
    // passes -1 as stop.
    const uint8_t flags = data[0];
    const auto refOptions = static_cast<uint16_t>(data[1] | (data[2] << 8));
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);

    TWordScanner scanner(MakeScanOptions(flags & 1, (flags >> 1) & 1, (flags >> 2) & 1, 0));
    TBibleRef ref;
    TStrongsRef tag;
    scanner.BibleRef = (flags & 8) != 0 ? &ref : nullptr;
    scanner.StrongsRef = (flags & 16) != 0 ? &tag : nullptr;
    scanner.RefOptions = refOptions;
    const int32_t stop = (flags & 32) != 0 ? -1 : INT32_MAX;
    std::size_t pos = 0;
    for (int guard = 0; pos < text.size() && guard < 100000; ++guard) {
        const std::size_t before = pos;
        const std::size_t anchor = scanner.ScanWords(text, pos, stop);
        Check(pos <= text.size());
        Check(anchor == kNoPos || anchor < text.size());
        if (scanner.RefFound || scanner.MarkedRefFound) Check(ref.MatchEnd() <= text.size());
        // A call may leave pos where it was; without this step the loop would repeat the same scan
        // until guard runs out.
        if (pos == before) ++pos;
    }

    const bool utf8 = (flags & 4) != 0;
    // The helpers start at every byte, so also inside a multi-byte character or a tag. Each moves
    // p, which is why p goes back to at before the next one.
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::size_t p = at;
        SkipWordChars(text, p, (flags & 2) != 0, utf8);
        Check(p <= text.size());
        p = at;
        SkipToWordStart(text, p, utf8);
        Check(p <= text.size());
        IsSentenceBreak(text, at, utf8);
        if (text[at] == '&') {
            p = at;
            DecodeHTMLEntity(text, p);
            // Unlike the other helpers, this one must move past at least the ampersand.
            Check(p > at && p <= text.size());
        }
        p = at;
        std::string word;
        ReadDecodedWord(text, p, word);
        Check(p <= text.size());
        TStrongsRef scratch;
        p = at;
        MatchStrongsTag(text, p, scratch);
        Check(p <= text.size());
    }
    TStrongsNumber num;
    ParseStrongsNumber(text, num);
    return 0;
}
