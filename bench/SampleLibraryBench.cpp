// The engine on the bundled sample library (tools/samplelib, made by the build): queries over the
// King James Version, rendering John 3, and opening the library. Every benchmark is skipped when
// the library has not been made.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Books/FileOpeners.h"
#include "engine/Readers/Readers.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"
#include "samplesearch/SampleSearch.h"

#ifndef ORINTHE_SAMPLELIB_DIR
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace orinthe {
namespace {

std::string SampleRoot() {
    const char* env = std::getenv("ORINTHE_SAMPLELIB_DIR");
    std::string root = env && *env ? env : ORINTHE_SAMPLELIB_DIR;
    return !root.empty() && platform::FileExists(root + "/registry.ini") ? root : std::string();
}

TSampleLibrary* Library() {
    static std::unique_ptr<TSampleLibrary> library =
        SampleRoot().empty() ? nullptr : std::make_unique<TSampleLibrary>(SampleRoot());
    return library.get();
}

void BM_Query(benchmark::State& state, const char* query) {
    TSampleLibrary* library = Library();
    if (!library) {
        state.SkipWithError("no sample library");
        return;
    }
    const auto kjv = library->Book("KJV");
    TSampleSearch result;
    for (auto _ : state) result = library->Search(*kjv, query);
    state.counters["hits"] = result.Hits;
    state.counters["verses"] = result.Verses;
}
BENCHMARK_CAPTURE(BM_Query, frequent_word, "lord")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Query, rare_word, "begotten")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, and, "faith AND hope")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, phrase, "\"in the beginning\"")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, near, "love NEAR neighbour")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Query, wildcard, "lov*")->Unit(benchmark::kMicrosecond);

void BM_RenderJohn3(benchmark::State& state) {
    TSampleLibrary* library = Library();
    if (!library) {
        state.SkipWithError("no sample library");
        return;
    }
    const auto kjv = library->Book("KJV");
    TBookReader reader;
    reader.Open(kjv->FileName, library->NewOpener(), kjv->GetBookID());
    const int32_t section =
        reader.SectionFromPosition(reader.FindVersePosition(MakeVerseRef(43, 3, 1)));
    std::string page;
    for (auto _ : state) {
        reader.GetPage(section, page, {}, {});
        benchmark::DoNotOptimize(page.data());
    }
    state.counters["bytes"] = static_cast<double>(page.size());
}
BENCHMARK(BM_RenderJohn3)->Unit(benchmark::kMicrosecond);

void BM_OpenLibrary(benchmark::State& state) {
    const std::string root = SampleRoot();
    if (root.empty()) {
        state.SkipWithError("no sample library");
        return;
    }
    for (auto _ : state) {
        TSampleLibrary library(root);
        benchmark::DoNotOptimize(library.Manager().Books().Count());
    }
}
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orinthe
