// The book reader on a Bible-sized book made with the book writer (66 books, 1,200 chapters of
// one section each, 31,000 verses): opening the book, rendering every chapter page (stored and
// compressed), verse-to-position lookups and position-to-verse lookups, each per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MapFiles.h"
#include "engine/Readers/Readers.h"

namespace orinthe {
namespace {

// Builds one synthetic Bible, writes it to a temporary folder as a stored and a compressed file,
// and times TBookReader on them. BigBible makes the book at its first call and gives the same
// object to every benchmark, so the writing stays outside the timed loops. It also keeps the verse
// references and the unit count, from which the two lookup benchmarks take their questions. Except
// for the opening benchmark, the reader is opened before the loop starts.
constexpr int kBooks = 66;
constexpr int kChapters = 1200;
// 31,000 / 1,200 is 25.83, so a chapter gets 25 or 26 verses. MakeBible takes differences of
// rounded-down running totals, 25 - 0, then 51 - 25, which add up to exactly 31,000.
constexpr int kVerses = 31000;

struct TBigBible {
    std::filesystem::path Folder;
    std::string Stored;
    std::string Compressed;
    std::vector<uint32_t> Refs;
    int32_t Units = 0;
};

TBookDesc MakeBible(std::vector<uint32_t>& refs) {
    TBookDesc book;
    book.BookType = TBookType::btBible;
    THeadBlockDesc head;
    head.FirstHead = "<html><head><meta charset=\"windows-1252\">\r\n";
    head.SecondHead = "<title>Bible</title>\r\n<link rel=\"stylesheet\" href=\"bible.css\">\r\n";
    head.BodyTag = "<body class=\"bible\"";
    // The title has a block to itself ahead of the chapters; RenderChapters relies on this when it
    // starts at section 2.
    head.Blocks.push_back({{TUnitDesc{"<h1>The Holy Bible</h1>", {}, {}, {}}}});
    uint32_t chapter = 0;
    uint32_t lastBook = 0;
    for (int c = 0; c < kChapters; ++c) {
        // Integer division spreads the chapters over the books: c = 18 gives 1188 / 1200 = 0, so
        // book 1, and c = 19 gives 1254 / 1200 = 1, so book 2.
        const uint32_t bookNumber = 1 + static_cast<uint32_t>(c * kBooks / kChapters);
        // lastBook starts at 0, a number no book has, so the first chapter is numbered 1 as well.
        chapter = bookNumber == lastBook ? chapter + 1 : 1;
        lastBook = bookNumber;
        // Spread the verses evenly over the chapters.
        const int verses = (c + 1) * kVerses / kChapters - c * kVerses / kChapters;
        TTextBlockDesc block;
        for (int v = 1; v <= verses; ++v) {
            const uint32_t ref = MakeRef24(bookNumber, chapter, static_cast<uint32_t>(v));
            // The unit below carries the same reference, so a lookup of refs[i] has a verse to
            // find.
            refs.push_back(ref);
            block.Units.push_back(
                {"<p><b>" + std::to_string(v) +
                     "</b> In the beginning&lt;H7225&gt; God&lt;H430&gt; created the heaven and "
                     "the earth. And the earth was without form, and void; and darkness was upon "
                     "the face of the deep.</p>\r\n",
                 {ref},
                 {},
                 {}});
        }
        head.Blocks.push_back(std::move(block));
    }
    book.HeadBlocks = {std::move(head)};
    book.Contents.Entries = {{0, 1, false, "Bible", "", {}}};
    return book;
}

const TBigBible& BigBible() {
    static const TBigBible bible = [] {
        TBigBible b;
        b.Folder = std::filesystem::temp_directory_path() /
                   ("orinthe-bench-" +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(b.Folder);
        TBookDesc book = MakeBible(b.Refs);
        b.Units = UnitCount(book);
        b.Stored = WriteBookFiles(BuildBookFiles(book), (b.Folder / "stored.dat").string());
        // Set only after the stored file is written; both files come from one description and hold
        // the same text.
        book.Compressed = true;
        b.Compressed = WriteBookFiles(BuildBookFiles(book), (b.Folder / "packed.dat").string());
        return b;
    }();
    return bible;
}

// Removes the book's folder when the program ends.
struct TCleanup {
    ~TCleanup() {
        std::error_code ignored;
        if (!BigBible().Folder.empty()) std::filesystem::remove_all(BigBible().Folder, ignored);
    }
};

std::shared_ptr<TBookReader> OpenBible(TFileManager& manager, const std::string& name) {
    auto reader = std::make_shared<TBookReader>();
    reader->Open(name, NewFileOpener(manager), {});
    return reader;
}

void BM_OpenBook(benchmark::State& state) {
    static TCleanup cleanup;
    TFileManager manager;
    const std::string& name = BigBible().Stored;
    for (auto _ : state) {
        // Local to the round, so the reader's destruction is timed along with the opening.
        TBookReader reader;
        reader.Open(name, NewFileOpener(manager), {});
        benchmark::DoNotOptimize(reader.GetSectionCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenBook);

// One round renders the whole book, so the time shown is for a pass over all chapters, while the
// rates use totals summed over all rounds.
void RenderChapters(benchmark::State& state, const std::string& name) {
    static TCleanup cleanup;
    TFileManager manager;
    auto reader = OpenBible(manager, name);
    const int32_t sections = reader->GetSectionCount();
    std::string page;
    int64_t bytes = 0;
    int64_t pages = 0;
    for (auto _ : state) {
        // Block 0 is the head block, block 1 the title; every later block is one chapter.
        for (int32_t s = 2; s < sections; ++s) {
            bytes += reader->GetPage(s, page, "", "");
            ++pages;
        }
        benchmark::DoNotOptimize(page.data());
    }
    state.SetItemsProcessed(pages);
    state.SetBytesProcessed(bytes);
    state.counters["pages"] = static_cast<double>(sections - 2);
}

void BM_RenderChapterPages(benchmark::State& state) {
    RenderChapters(state, BigBible().Stored);
}
BENCHMARK(BM_RenderChapterPages)->Unit(benchmark::kMillisecond);

void BM_RenderChapterPagesCompressed(benchmark::State& state) {
    RenderChapters(state, BigBible().Compressed);
}
BENCHMARK(BM_RenderChapterPagesCompressed)->Unit(benchmark::kMillisecond);

void BM_VerseToPosition(benchmark::State& state) {
    static TCleanup cleanup;
    TFileManager manager;
    auto reader = OpenBible(manager, BigBible().Stored);
    const std::vector<uint32_t>& refs = BigBible().Refs;
    size_t i = 0;
    for (auto _ : state) {
        int32_t position = 0;
        benchmark::DoNotOptimize(reader->LocationToPosition(refs[i], position));
        benchmark::DoNotOptimize(position);
        // Starts over after the last verse. Successive rounds ask for neighbouring verses, so the
        // figure does not describe random access.
        if (++i == refs.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["verses"] = static_cast<double>(refs.size());
}
BENCHMARK(BM_VerseToPosition);

void BM_PositionToVerse(benchmark::State& state) {
    static TCleanup cleanup;
    TFileManager manager;
    auto reader = OpenBible(manager, BigBible().Stored);
    const int32_t units = BigBible().Units;
    int32_t p = 1;
    for (auto _ : state) {
        int32_t position = p;
        benchmark::DoNotOptimize(reader->PositionToLocation(position, false));
        // p runs from 1 to units - 1 and starts over, which needs units to be above 1.
        if (++p == units) p = 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PositionToVerse);

}  // namespace
}  // namespace orinthe
