// The engine on the bundled sample library (tools/samplelib, made by the build), each cost on its
// own: opening the King James Version for searching, each query on the already open book,
// counting the verses of a query's hits, rendering John 3 (by the reader, and as a book frame's
// page with and without hits), and opening the library from its cache and by a forced rebuild.
// Every benchmark is skipped when the library has not been made.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Index/IDXUtils.h"
#include "engine/Readers/Readers.h"
#include "engine/UserPrompts.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"
#include "reading/Frames/Core/BookFrameCore.h"
#include "reading/Pages/Core/PageRendering.h"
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

// The KJV opened once, as a running program keeps the book it searches.
TSearchableBook* OpenKjv() {
    static std::unique_ptr<TSearchableBook> kjv =
        Library() ? Library()->OpenForSearch(Library()->Book("KJV")) : nullptr;
    return kjv.get();
}

void BM_OpenForSearch(benchmark::State& state) {
    TSampleLibrary* library = Library();
    if (!library) {
        state.SkipWithError("no sample library");
        return;
    }
    const auto kjv = library->Book("KJV");
    // Another holder keeps the files mapped (a reading view has the book open), so the opens
    // share the mappings.
    const bool shared = state.range(0) != 0;
    std::unique_ptr<TSearchableBook> holder = shared ? library->OpenForSearch(kjv) : nullptr;
    for (auto _ : state) {
        auto open = library->OpenForSearch(kjv);
        benchmark::DoNotOptimize(open.get());
    }
}
BENCHMARK(BM_OpenForSearch)->ArgName("shared")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_QueryOnOpenBook(benchmark::State& state, const char* query) {
    TSearchableBook* kjv = OpenKjv();
    if (!kjv) {
        state.SkipWithError("no sample library");
        return;
    }
    int32_t hits = 0;
    for (auto _ : state) hits = Library()->Query(*kjv, query)->GetHitCount();
    TSampleSearch counted;
    TSampleLibrary::CountVerses(*kjv, *Library()->Query(*kjv, query), counted);
    state.counters["hits"] = hits;
    state.counters["verses"] = counted.Verses;
}
BENCHMARK_CAPTURE(BM_QueryOnOpenBook, frequent_word, "lord")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QueryOnOpenBook, rare_word, "begotten")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QueryOnOpenBook, and, "faith AND hope")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QueryOnOpenBook, phrase, "\"in the beginning\"")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QueryOnOpenBook, near, "love NEAR neighbour")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QueryOnOpenBook, wildcard, "lov*")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_QueryOnOpenBook, strongs, "G3439")->Unit(benchmark::kMicrosecond);

// A query on a book just opened: the first seek through a long stream makes its skip points,
// which later queries on the open book reuse. Opening alone is BM_OpenForSearch.
void BM_FirstQueryAfterOpen(benchmark::State& state, const char* query) {
    TSampleLibrary* library = Library();
    if (!library) {
        state.SkipWithError("no sample library");
        return;
    }
    const auto kjv = library->Book("KJV");
    const auto holder = library->OpenForSearch(kjv);
    int32_t hits = 0;
    for (auto _ : state) {
        const auto open = library->OpenForSearch(kjv);
        hits = library->Query(*open, query)->GetHitCount();
    }
    state.counters["hits"] = hits;
}
BENCHMARK_CAPTURE(BM_FirstQueryAfterOpen, phrase, "\"in the beginning\"")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FirstQueryAfterOpen, rare_word, "begotten")->Unit(benchmark::kMicrosecond);

void BM_CountVerses(benchmark::State& state) {
    TSearchableBook* kjv = OpenKjv();
    if (!kjv) {
        state.SkipWithError("no sample library");
        return;
    }
    const auto results = Library()->Query(*kjv, "lord");
    TSampleSearch counted;
    for (auto _ : state) TSampleLibrary::CountVerses(*kjv, *results, counted);
    state.counters["verses"] = counted.Verses;
    // The time of one hit, in seconds (printed with its "n").
    state.counters["per_hit"] = benchmark::Counter(
        counted.Hits, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CountVerses)->Unit(benchmark::kMicrosecond);

// A whole search as the sample library's test runs it: open, query, count, close.
void BM_OpenQueryAndCount(benchmark::State& state) {
    TSampleLibrary* library = Library();
    if (!library) {
        state.SkipWithError("no sample library");
        return;
    }
    const auto kjv = library->Book("KJV");
    TSampleSearch result;
    for (auto _ : state) result = library->Search(*kjv, "begotten");
    state.counters["verses"] = result.Verses;
}
BENCHMARK(BM_OpenQueryAndCount)->Unit(benchmark::kMicrosecond);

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

// The KJV in a book frame's core; null (the benchmark skipped) without the sample library.
std::shared_ptr<TBookReader> OpenKjvFrameCore(benchmark::State& state, TBookFrameCore& core) {
    TSampleLibrary* library = Library();
    if (!library) {
        state.SkipWithError("no sample library");
        return nullptr;
    }
    const auto kjv = library->Book("KJV");
    auto reader = std::make_shared<TBookReader>();
    reader->Open(kjv->FileName, library->NewOpener(), kjv->GetBookID());
    core.SetBook(kjv, reader);
    return reader;
}

// John 3 as a book frame's core renders it, with that many search hits in 3:16 marked, made
// ready for the view.
void BM_FramePageJohn3(benchmark::State& state) {
    TBookFrameCore core;
    const auto reader = OpenKjvFrameCore(state, core);
    if (!reader) return;
    const auto kjv = core.Book();
    const int32_t position = reader->FindVersePosition(MakeVerseRef(43, 3, 16));
    const int32_t section = reader->SectionFromPosition(position);
    if (state.range(0) > 0) {
        TOccurrenceList hits(kjv->GetBookID());
        for (int64_t word = 0; word < state.range(0); ++word)
            hits.AddOccurrence(position, static_cast<uint16_t>(word), kOccHit);
        const THitOccurrences one{kjv->GetBookID(), section, &hits};
        int32_t index = 0;
        core.HitText = OccurrenceListsToText(std::span<const THitOccurrences>(&one, 1), index);
    }
    TRecordingPrompter prompter;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string html = RenderSectionPage(core, section, nullptr, prompter).ViewHtml();
        bytes = html.size();
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FramePageJohn3)->ArgName("hits")->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond);

// The user's highlights of a book, in memory, sorted as a highlight list keeps them.
class TBenchHighlights : public IHighlightSource, public IHighlightList {
  public:
    std::vector<THighlightRecord> Records;
    std::shared_ptr<IHighlightList> GetList(TBookID) override {
        return std::shared_ptr<IHighlightList>(std::shared_ptr<void>(), this);
    }
    void Retire(TBookID) override {}
    int32_t Count() override { return static_cast<int32_t>(Records.size()); }
    THighlightRecord Get(int32_t i) override { return Records[static_cast<size_t>(i)]; }
    void Set(int32_t i, const THighlightRecord& r) override { Records[static_cast<size_t>(i)] = r; }
    void Delete(int32_t i) override { Records.erase(Records.begin() + i); }
    void Save() override {}
};

// John 3 with 2,000 highlights in the book: its first three words of every verse of John 3, the
// rest one word of each verse from Matthew on.
void BM_FramePageJohn3With2000Highlights(benchmark::State& state) {
    TBookFrameCore core;
    const auto reader = OpenKjvFrameCore(state, core);
    if (!reader) return;
    const auto kjv = core.Book();
    TBenchHighlights highlights;
    // The record's context is the word itself, as the reader finds it.
    reader->SetSearchTermHiLiteOn("\x01");
    reader->SetSearchTermHiLiteOff("\x02");
    auto add = [&](int32_t position, uint16_t word) {
        TOccurrenceList one(kjv->GetBookID());
        one.AddOccurrence(position, word, kOccHit);
        const std::string text = reader->GetHitsText(one, false, false);
        const size_t on = text.find('\x01'), off = text.find('\x02');
        if (on == std::string::npos || off == std::string::npos || off <= on + 1) return;
        const std::string chars = text.substr(on + 1, off - on - 1);
        THighlightRecord r;
        r.StartPosition = r.EndPosition = position;
        r.StartOffset = r.EndOffset = word;
        r.FirstChars = chars.substr(0, 8);
        r.LastChars = chars.substr(chars.size() - std::min<size_t>(chars.size(), 8));
        r.Pen = static_cast<uint8_t>(highlights.Records.size() % 12);
        highlights.Records.push_back(r);
    };
    std::vector<int32_t> john3;
    for (int32_t v = 1; v <= 36; ++v)
        john3.push_back(reader->FindVersePosition(MakeVerseRef(43, 3, v)));
    for (int32_t position : john3)
        for (uint16_t w = 0; w < 3; ++w) add(position, w);
    for (int32_t b = 40; b <= 66 && highlights.Records.size() < 2000; ++b)
        for (int32_t c = 1; c <= 150 && highlights.Records.size() < 2000; ++c)
            for (int32_t v = 1; v <= 5 && highlights.Records.size() < 2000; ++v) {
                const int32_t position = reader->FindVersePosition(MakeVerseRef(b, c, v));
                if (position > 0 && std::find(john3.begin(), john3.end(), position) == john3.end())
                    add(position, 0);
            }
    std::sort(highlights.Records.begin(), highlights.Records.end(),
              [](const THighlightRecord& a, const THighlightRecord& b) {
                  return std::tie(a.EndPosition, a.EndOffset, a.StartPosition, a.StartOffset) <
                         std::tie(b.EndPosition, b.EndOffset, b.StartPosition, b.StartOffset);
              });
    highlights.Records.erase(std::unique(highlights.Records.begin(), highlights.Records.end()),
                             highlights.Records.end());
    const int32_t section = reader->SectionFromPosition(john3.front());
    TRecordingPrompter prompter;
    size_t bytes = 0, coloured = 0;
    for (auto _ : state) {
        const std::string html = RenderSectionPage(core, section, &highlights, prompter).ViewHtml();
        bytes = html.size();
        coloured = 0;
        for (size_t at = html.find("BACKGROUND-COLOR"); at != std::string::npos;
             at = html.find("BACKGROUND-COLOR", at + 1))
            ++coloured;
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["highlights"] = static_cast<double>(highlights.Records.size());
    state.counters["coloured"] = static_cast<double>(coloured);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["prompts"] = static_cast<double>(prompter.Prompts.size());
}
BENCHMARK(BM_FramePageJohn3With2000Highlights)->Unit(benchmark::kMicrosecond);

// The library opened from a valid cache (range 1) or rebuilt by force (range 0).
void BM_OpenLibrary(benchmark::State& state) {
    const std::string root = SampleRoot();
    if (root.empty()) {
        state.SkipWithError("no sample library");
        return;
    }
    const bool cached = state.range(0) != 0;
    // A user folder of the benchmark's own, so that the cache is the benchmark's.
    const auto home = std::filesystem::temp_directory_path() / "orinthe-bench-user";
    setenv("ORINTHE_USER_HOME", home.c_str(), 1);
    if (cached) TSampleLibrary warm(root, TSampleCache::scUserData);
    for (auto _ : state) {
        if (cached) {
            TSampleLibrary library(root, TSampleCache::scUserData);
            if (!library.CacheUsed()) state.SkipWithError("the cache was not used");
            benchmark::DoNotOptimize(library.Manager().Books().Count());
        } else {
            TSampleLibrary library(root);
            benchmark::DoNotOptimize(library.Manager().Books().Count());
        }
    }
}
BENCHMARK(BM_OpenLibrary)->ArgName("cached")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orinthe
