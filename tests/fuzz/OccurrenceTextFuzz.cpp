// libFuzzer target for occurrence texts: arbitrary bytes as the text of a link parameter "hl".
// A text is either refused with EInternalException, leaving the list as it was, or read; what
// was read writes back to a text that reads as the same records.
// Run: fuzz_OccurrenceTextFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Index/IDXUtils.h"
#include "foundation/Containers/GlobalTypes.h"

namespace {

using namespace orinthe;

void Check(bool Condition) {
    if (!Condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    std::string_view input(reinterpret_cast<const char*>(Data), Size);
    TOccurrenceList list({1, 2});
    try {
        TextToOccurrenceList(input, list);
    } catch (const EInternalException&) {
        Check(list.GetCount() == 0);
        return 0;
    }
    if (list.GetCount() == 0) return 0;

    THitOccurrences hit{{1, 2}, 1, &list};
    int32_t index = 0;
    std::string text = OccurrenceListsToText({&hit, 1}, index);
    Check(index == 1);
    TOccurrenceList reread({1, 2});
    TextToOccurrenceList(text, reread);
    Check(reread.GetCount() == list.GetCount());
    for (int32_t i = 0; i < list.GetCount(); ++i)
        Check(reread[i].Position == list[i].Position && reread[i].Word == list[i].Word);
    return 0;
}
