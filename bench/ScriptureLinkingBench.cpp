// Speed of finding the scripture references of a long document as the editor's reparse does,
// without the page: 1 MB of text holding 5,000 references, each found with its link's address.
#include <benchmark/benchmark.h>

#include <string>

#include "reading/Editing/Core/ScriptureLinking.h"

namespace {

using namespace orinthe;

void BM_FindRefsIn1MBWith5000(benchmark::State& state) {
    const std::string filler = "and the words of the letter went on for a while before the next ";
    std::string text;
    int32_t refs = 0;
    while (text.size() < 1000000) {
        text += filler;
        if (refs < 5000 && text.size() >= static_cast<size_t>(refs) * 200) {
            text +=
                "John " + std::to_string(1 + refs % 21) + ":" + std::to_string(1 + refs % 25) + " ";
            ++refs;
        }
    }
    size_t found = 0;
    for (auto _ : state) found = FindScriptureRefs(text, 0).size();
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["refs"] = static_cast<double>(found);
}
BENCHMARK(BM_FindRefsIn1MBWith5000)->Unit(benchmark::kMillisecond);

}  // namespace
