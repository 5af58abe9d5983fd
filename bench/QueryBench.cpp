// The query language over a Bible-sized book: 31,000 verses of generated text (about 25 words
// each, word frequencies falling off as 1/rank over 20,000 words, "in the beginning" in every
// 40th verse) written once per run with the book writer into a temporary folder. Each query
// runs the whole search as the program does: open the index and the book, evaluate, collect.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Books/MapFiles.h"
#include "engine/Search/Queries.h"

namespace orinthe {
namespace {

constexpr int kVerses = 31000;
constexpr int kVocabulary = 20000;
constexpr int kWordsPerVerse = 25;
constexpr int kVersesPerChapter = 25;

// Rank 0 is "the", 1 "lord"; the others are letter strings in rank order.
std::string WordOfRank(int rank) {
    if (rank == 0) return "the";
    if (rank == 1) return "lord";
    // Writes the rank in base 26 with a to z as digits, the highest first: 2 is "c", 25 is "z", 26
    // is "ba" and 1500 is "cfs". The queries below depend on this spelling.
    std::string word;
    for (int r = rank; r > 0; r /= 26) word.insert(word.begin(), static_cast<char>('a' + r % 26));
    return word;
}

TBookDesc GeneratedBible() {
    TBookDesc book;
    book.Pub = 1;
    book.Book = 1;
    book.BookType = TBookType::btBible;
    THeadBlockDesc head;
    TUnitDesc title;
    title.Html = "<h1>Generated Bible</h1>";
    head.Blocks.push_back({{title}});

    // The fixed seed repeats the same draws in each run of the program, so hit counts and times
    // can be compared from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // Rounded up to 470, so that 66 books hold all the verses and the book number never passes 66.
    // The last book gets the remaining 450.
    const int versesPerBook = (kVerses + 65) / 66;
    TTextBlockDesc block;
    for (int v = 0; v < kVerses; ++v) {
        const uint32_t bookNumber = 1 + static_cast<uint32_t>(v / versesPerBook);
        const int inBook = v % versesPerBook;
        // Chapters have 25 verses, the last of a book fewer. Verse index 496 is number 26 of the
        // second book, which gives 2:2 there; a full book ends at 19:20.
        const auto chapter = static_cast<uint32_t>(1 + inBook / kVersesPerChapter);
        const auto verse = static_cast<uint32_t>(1 + inBook % kVersesPerChapter);
        std::string text = "<p>";
        if (v % 40 == 0) text += "in the beginning ";
        for (int w = 0; w < kWordsPerVerse; ++w) {
            // The exponential of a uniform draw makes low ranks frequent: a draw of 0 gives rank
            // 0, a draw of 0.5 gives rank 140, and about 7 percent of the draws give "the". The
            // clamp below guards against rounding at the ends.
            const int rank =
                static_cast<int>(std::exp(uniform(random) * std::log(kVocabulary))) - 1;
            text += WordOfRank(std::clamp(rank, 0, kVocabulary - 1));
            text += w + 1 < kWordsPerVerse ? " " : ".</p>";
        }
        TUnitDesc unit;
        unit.Html = std::move(text);
        unit.Verses = {MakeRef24(bookNumber, chapter, verse)};
        block.Units.push_back(std::move(unit));
        // A block is closed at the end of a chapter, of a book and of the whole text, so no block
        // mixes chapters. The second and third tests catch the short last chapters, which never
        // reach verse 25.
        if (verse == kVersesPerChapter || v + 1 == kVerses || (v + 1) % versesPerBook == 0) {
            head.Blocks.push_back(std::move(block));
            // The block was moved from, so it is given a fresh value before more units are added.
            block = {};
        }
    }
    book.HeadBlocks = {head};
    book.Contents.Entries = {{0, 1, false, "Generated Bible", "", {}}};
    return book;
}

// The book, written once; the folder goes with the process.
struct TBenchBook {
    TBenchBook() {
        // The process number keeps two runs at the same time out of each other's folder.
        Folder = std::filesystem::temp_directory_path() /
                 ("orinthe-querybench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder);
        FileName = WriteBook(GeneratedBible(), (Folder / "bible.dat").string());
    }
    ~TBenchBook() {
        // With an error code remove_all reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }
    std::filesystem::path Folder;
    std::string FileName;
    TFileManager Manager;
};

TBenchBook& Book() {
    // Built on the first call and shared by all the query benchmarks. RunQuery calls this before
    // its loop, so writing the book is not timed.
    static TBenchBook book;
    return book;
}

void RunQuery(benchmark::State& state, const std::string& text) {
    TBenchBook& book = Book();
    auto opener = NewFileOpener(book.Manager);
    int64_t hits = 0;
    for (auto _ : state) {
        // A new query for each iteration, so no results carry over from the last one; the opener
        // and the book's file manager are shared by the iterations.
        TQuery query(opener);
        query.SetText(text);
        query.AddBook(book.FileName, 0, {1, 1}, true);
        query.Search();
        hits = query.HitCount();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = static_cast<double>(hits);
    // Book and query stay the same, so each iteration finds the same number of hits and the last
    // count can stand for all. The rate shown is hits per second.
    state.SetItemsProcessed(state.iterations() * hits);
}

void BM_FrequentWord(benchmark::State& state) {
    RunQuery(state, "the");
}
void BM_RareWord(benchmark::State& state) {
    // About 20 occurrences.
    RunQuery(state, WordOfRank(1500));
}
void BM_TwoWordAnd(benchmark::State& state) {
    // "c" is the word of rank 2, next in frequency after "lord", so both sides of the AND have
    // long lists of occurrences.
    RunQuery(state, "lord AND c");
}
void BM_Phrase(benchmark::State& state) {
    // GeneratedBible puts the phrase into 775 verses, one in 40 of the 31,000.
    RunQuery(state, "\"in the beginning\"");
}
void BM_Near(benchmark::State& state) {
    RunQuery(state, "lord NEAR d");
}
void BM_Wildcard(benchmark::State& state) {
    // Matches 703 of the possible words: "ba" (rank 26), "baa" to "baz" (676 to 701) and "baaa" to
    // "bazz" (17576 to 18251).
    RunQuery(state, "ba*");
}

BENCHMARK(BM_FrequentWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RareWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoWordAnd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Phrase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Near)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Wildcard)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orinthe
