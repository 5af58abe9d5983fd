// Scanning speed of the word scanner over a large book-like HTML text, in bytes per second: an
// 8-bit text, a UTF-8 text with Greek and Hebrew, and the 8-bit text with scripture references
// and Strong's tags spotted as the document compiler does.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdint>
#include <string>

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/StrongsTypes.h"
#include "foundation/Text/ParseUtils.h"

namespace orinthe {
namespace {

constexpr std::size_t kTextSize = 4 << 20;

// Appends a numbered anchor and the unit until the text holds at least kTextSize bytes (4 << 20 =
// 4,194,304), so it ends on a whole unit and runs over by less than one anchor and unit. The
// anchors count up as fs1, fs2, fs3, so no name occurs twice.
std::string Repeat(const std::string& unit) {
    std::string text;
    text.reserve(kTextSize + unit.size());
    for (int n = 1; text.size() < kTextSize; ++n) {
        text += "<p><a name=\"fssm\" id=\"fs" + std::to_string(n) + "\"></a>";
        text += unit;
    }
    return text;
}

// Built once, on the first call, and kept for later ones. The callers fetch it as an argument of
// ScanAll, ahead of the timed loop, so building it is not measured. The lone bytes E9, EF, 93 and
// 94 make it invalid as UTF-8.
const std::string& EightBitText() {
    static const std::string text = Repeat(
        "<b>1</b> In the beginning&lt;H7225&gt; God&lt;H430&gt; created the heaven and the "
        "earth. And the earth was without form, and void; and darkness was upon the face of the "
        "deep (see John 1:1-3; Heb. 11:3). Caf\xE9 na\xEFve don't 1,000 \x93words\x94.</p>\r\n");
    return text;
}

const std::string& Utf8Text() {
    static const std::string text = Repeat(
        "\xE1\xBC\x98\xCE\xBD \xE1\xBC\x80\xCF\x81\xCF\x87\xE1\xBF\x87 \xE1\xBC\xA6\xCE\xBD "
        "\xE1\xBD\x81 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82&lt;G3056&gt;, "
        "\xCE\xBA\xCE\xB1\xE1\xBD\xB6 \xE1\xBD\x81 \xCE\xBB\xCF\x8C\xCE\xB3\xCE\xBF\xCF\x82 "
        "\xD7\x91\xD6\xB0\xD6\xBC\xD7\xA8\xD6\xB5\xD7\x90\xD7\xA9\xD7\x81\xD6\xB4\xD7\x99\xD7\xAA "
        "\xD7\x91\xD6\xB8\xD6\xBC\xD7\xA8\xD6\xB8\xD7\x90 In the beginning was the Word, and "
        "the Word was with God. caf&eacute; &amp; more.</p>\n");
    return text;
}

void ScanAll(benchmark::State& state, const std::string& text, TWordScanOptions options,
             bool spot) {
    int64_t words = 0;
    for (auto _ : state) {
        // Scanner and match objects are new for each iteration, so no state carries over from the
        // previous pass; setting them up is part of the measured time.
        TWordScanner scanner(options);
        TBibleRef ref;
        TStrongsRef tag;
        scanner.RefOptions = rpoSkipDecimals | rpoLowerCaseBook;
        scanner.OnWord = [&words](const std::string&, int32_t) { ++words; };
        if (spot) {
            scanner.BibleRef = &ref;
            scanner.StrongsRef = &tag;
        }
        std::size_t pos = 0;
        while (pos < text.size()) {
            const std::size_t before = pos;
            scanner.ScanWords(text, pos, INT32_MAX);
            if (scanner.RefFound) {
                // With both pointers null, the text up to ref.MatchEnd() is scanned for words
                // alone, so the same reference is not spotted again. The pointers must be put back
                // afterwards, or the rest of the text would be scanned without spotting.
                scanner.BibleRef = nullptr;
                scanner.StrongsRef = nullptr;
                scanner.ScanWords(text, pos, INT32_MAX, ref.MatchEnd());
                scanner.BibleRef = &ref;
                scanner.StrongsRef = &tag;
            } else if (pos == before) {
                // Without a reference or any advance of pos, the next call would repeat this one
                // forever.
                break;
            }
        }
        benchmark::DoNotOptimize(pos);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
    // The count runs over all iterations, and kIsRate divides it by the elapsed time, giving words
    // per second.
    state.counters["words"] =
        benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}

void BM_ScanEightBit(benchmark::State& state) {
    ScanAll(state, EightBitText(), MakeScanOptions(0, 0, 0, 0), false);
}

void BM_ScanUtf8(benchmark::State& state) {
    ScanAll(state, Utf8Text(), MakeScanOptions(0, 0, 1, 0), false);
}

void BM_ScanEightBitSpotting(benchmark::State& state) {
    ScanAll(state, EightBitText(), MakeScanOptions(1, 0, 0, 0), true);
}

BENCHMARK(BM_ScanEightBit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanEightBitSpotting)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orinthe
