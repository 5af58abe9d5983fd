// libFuzzer target for the scripture reference parser: arbitrary bytes as page text, parsed from
// a position inside it with arbitrary options, walked reference by reference as the word scanner
// walks a page. The text sits in a buffer of its exact size, so AddressSanitizer reports any
// read outside it. Run: fuzz_RefParserFuzz -max_total_time=60
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"

namespace {

using namespace orinthe;

void Check(bool Condition) {
    if (!Condition) __builtin_trap();
}

void CheckReported(const TVerseRange& Range) {
    Check(!IsInvalidVerseRef(Range.Start));
    if (Range.Stop != 0) {
        Check(!IsInvalidVerseRef(Range.Stop));
        Check(CompareVerses(Range.Stop, Range.Start) >= 0);
    }
    // Whatever the parser reports can be printed and stepped through.
    for (int32_t Form = 0; Form <= 2; ++Form) RangeToText(Range, Form, Form == 1);
    TVerseCursor Cursor{Range.Start, Range.Stop, 0};
    for (int I = 0; I < 3 && NextVerseInRange(Cursor) != 0; ++I) {
    }
    PrevVerseInRange(Cursor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    if (Size < 3) return 0;
    const auto Options = static_cast<TRefParseOptions>(Data[0] | (Data[1] & 0x03) << 8);
    const std::size_t StartAt = Data[2];
    Data += 3;
    Size -= 3;

    const auto Buffer = std::make_unique<char[]>(Size);
    if (Size != 0) std::memcpy(Buffer.get(), Data, Size);
    const std::string_view Text(Buffer.get(), Size);

    TBibleRef Ref;
    Ref.Start = MakeVerseRef(43, 3, 16);
    std::size_t Pos = StartAt % (Size + 1);
    for (int Calls = 0; Pos <= Size && Calls < 4096; ++Calls) {
        const bool Found = ParseScriptureRef(Text, Pos, Ref, Options);
        Check(Ref.HasMatchIn(Text));
        Check(Ref.MatchStart <= Size);
        std::size_t Next = Pos + 1;
        if (Found) {
            Check(Ref.MatchLength > 0 && Ref.MatchEnd() <= Size);
            CheckReported({Ref.Start, Ref.Stop});
            Next = std::max(Next, Ref.MatchEnd());
        } else {
            Check(Ref.MatchLength == 0);
            Next = std::max(Next, Ref.MatchStart);
        }
        Pos = Next;
        if ((Options & 0x0008) != 0) {
            PushRange(Ref);
            PopRange(Ref, true);
        }
    }

    const TVerseRef Single = ParseVerseRefIn(Text, MakeVerseRef(43, 3, 0));
    if (Single != 0) CheckReported({Single, 0});
    TVerseRange Range;
    if (FindRefRange(Text, 0, (Options & 1) != 0, Range)) CheckReported(Range);
    int32_t Book = 0;
    LookupBookName(Text, Book, (Options & 2) != 0);
    TokenNumber(Text);
    OrdinalValue(Text.substr(0, 64));
    return 0;
}
