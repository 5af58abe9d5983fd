// The word index: building an index of 1.2 million words with the index writer (words per
// second, the file's bytes written to memory), and looking up and decoding a frequent word, a
// rare word and a wildcard in it through the index reader (occurrences per second). Word
// frequencies fall off roughly as 1/rank over a vocabulary of 30,000 words, as in book text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Index/ReadIdx.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

constexpr int kVocabulary = 30000;
constexpr int kWords = 1200000;
constexpr int kWordsPerUnit = 25;

std::array<uint8_t, kBookFileHeaderSize> Header() {
    std::array<uint8_t, kBookFileHeaderSize> h{};
    h[0] = 1;   // publisher 1
    h[4] = 2;   // book 2
    h[8] = 4;   // literature
    h[11] = 4;  // version 4.0.0.0
    h[17] = 5;  // level
    h[21] = 1;  // UTF-8
    return h;
}

// Rank 0 is "the"; the others are letter strings in rank order ("b", ..., "ba", ...).
std::string WordOfRank(int rank) {
    if (rank == 0) return "the";
    std::string word;
    for (int r = rank; r > 0; r /= 26) word.insert(word.begin(), static_cast<char>('a' + r % 26));
    return word;
}

struct TText {
    std::vector<std::string> Vocabulary;
    std::vector<int32_t> Ranks;  // the words in text order
};

const TText& Text() {
    static const TText text = [] {
        TText t;
        for (int r = 0; r < kVocabulary; ++r) t.Vocabulary.push_back(WordOfRank(r));
        std::mt19937 random(1);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        t.Ranks.reserve(kWords);
        for (int i = 0; i < kWords; ++i) {
            // Log-uniform ranks: frequency about 1/rank.
            const int rank =
                static_cast<int>(std::exp(uniform(random) * std::log(kVocabulary))) - 1;
            t.Ranks.push_back(std::min(std::max(rank, 0), kVocabulary - 1));
        }
        return t;
    }();
    return text;
}

std::unique_ptr<TTextIndexCollection> BuildCollection() {
    const TText& text = Text();
    const auto header = Header();
    auto collection = std::make_unique<TTextIndexCollection>(header);
    for (int i = 0; i < kWords; ++i) {
        if (i % kWordsPerUnit == 0) collection->SetPosition(i / kWordsPerUnit);
        collection->AddWord(text.Vocabulary[text.Ranks[i]], i % kWordsPerUnit);
    }
    return collection;
}

void BM_IndexWriting(benchmark::State& state) {
    Text();
    const auto header = Header();
    size_t bytes = 0;
    for (auto _ : state) {
        const auto collection = BuildCollection();
        const std::string file = BuildIndexFile(*collection, header);
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["words/s"] = benchmark::Counter(static_cast<double>(kWords),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["file bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_IndexWriting)->Unit(benchmark::kMillisecond);

// The index, written once to a temporary file and opened through the file manager.
class TOpenIndex {
  public:
    TOpenIndex() : FFileName(platform::TempFolder() + "orinthe-index-bench.idx") {
        const auto header = Header();
        platform::WriteFileAtomic(FFileName, BuildIndexFile(*BuildCollection(), header));
        FReader.Open(FFileName, NewFileOpener(FManager));
    }
    ~TOpenIndex() {
        FReader.Close(true);
        platform::RemoveFile(FFileName);
    }
    TIDXReader& Reader() { return FReader; }

  private:
    std::string FFileName;
    TFileManager FManager;
    TIDXReader FReader;
};

TOpenIndex& Index() {
    static TOpenIndex index;
    return index;
}

void Lookup(benchmark::State& state, const std::string& word) {
    TIDXReader& reader = Index().Reader();
    int64_t occurrences = 0;
    size_t entries = 0;
    for (auto _ : state) {
        const TIStaticOccurrencesArray streams = reader.Lookup(word, kDefaultSearchFlags, 0);
        entries = 0;
        TOccurrence o;
        for (const auto& s : streams) {
            if (!s) continue;
            ++entries;
            while (s->Next(o)) ++occurrences;
        }
        benchmark::DoNotOptimize(o);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["occurrences/s"] =
        benchmark::Counter(static_cast<double>(occurrences), benchmark::Counter::kIsRate);
    state.counters["occurrences"] =
        static_cast<double>(occurrences) / static_cast<double>(state.iterations());
}

void BM_LookupFrequentWord(benchmark::State& state) {
    Lookup(state, "the");
}
BENCHMARK(BM_LookupFrequentWord)->Unit(benchmark::kMicrosecond);

void BM_LookupRareWord(benchmark::State& state) {
    Lookup(state, WordOfRank(kVocabulary - 7));
}
BENCHMARK(BM_LookupRareWord)->Unit(benchmark::kMicrosecond);

// The words that begin with "bc": about 700 entries.
void BM_LookupWildcard(benchmark::State& state) {
    Lookup(state, "bc*");
}
BENCHMARK(BM_LookupWildcard)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orinthe
