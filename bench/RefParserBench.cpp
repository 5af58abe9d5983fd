// Speed of the scripture reference parser over running text, as the word scanner meets it while
// indexing a book: a long text of prose with a few thousand references and reference lists.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"

namespace {

using namespace orinthe;

// About 3,000 references in some 230 KB of prose and markup.
std::string RunningText() {
    // Two of the openings carry numbers that are no references, a time and a thousand with its
    // comma, so the parser also has to turn down near misses.
    static const char* const kProse[] = {
        "And the word came again, as it is written in ",
        "The <i>elders</i> of the city read from ",
        "Compare what the prophet said (see ",
        "In the morning, at 5:30 p.m. or later, they turned to ",
        "It is the first of 1,000 lessons; ",
    };
    std::string Text;
    for (int32_t I = 0; I < 600; ++I) {
        const int32_t Book = 1 + I % 66;
        // The remainders keep chapter and verse within the book. For index 70 that gives book 5,
        // chapter 3, verse 13, and the list below continues it as "3:13-14, 16; 3:2 and vv. 4, 6".
        const int32_t Chapter = 1 + I % ChapterCount(Book);
        const int32_t Verse = 1 + I % VerseCount(Book, Chapter);
        const std::string Ref = GetBibleName(Book, I % 3) + " " + std::to_string(Chapter);
        Text += "<p>";
        Text += kProse[I % 5];
        Text += Ref + ":" + std::to_string(Verse);
        Text += "-" + std::to_string(Verse + 1) + ", " + std::to_string(Verse + 3);
        Text += "; " + std::to_string(Chapter) + ":2 and vv. 4, 6), where the people ";
        Text += "gathered and spoke of John the Baptist and of the Exodus; <b>";
        // 7 shares no factor with 66, so this second name also goes through all the books, but in
        // another order than the first.
        Text += GetBibleName(1 + (I * 7) % 66, 0) + "</b> " + std::to_string(1 + I % 3);
        Text += " says more. ";
        Text += "Then they went out from the city and came to the river, and there they ";
        Text += "stayed for many days, reading and praying together until the evening.</p>\n";
    }
    return Text;
}

// Walks the text from reference to reference with one record, resuming where a failed call
// says to.
int64_t WalkText(std::string_view Text, TRefParseOptions Options) {
    TBibleRef Ref;
    int64_t Found = 0;
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        // At least one character is passed in each round. Both branches take the larger of this
        // and the parser's position, so the walk ends even if a call reports a place at or before
        // Pos.
        std::size_t Next = Pos + 1;
        if (ParseScriptureRef(Text, Pos, Ref, Options)) {
            ++Found;
            Next = std::max(Next, Ref.MatchEnd());
        } else {
            Next = std::max(Next, Ref.MatchStart);
        }
        Pos = Next;
    }
    return Found;
}

void BM_ParseRunningText(benchmark::State& State) {
    const std::string Text = RunningText();
    int64_t Found = 0;
    for (auto _ : State) {
        // The benchmark's argument is used directly as the parser's option bits.
        Found = WalkText(Text, static_cast<TRefParseOptions>(State.range(0)));
        benchmark::DoNotOptimize(Found);
    }
    State.counters["references"] = static_cast<double>(Found);
    // Found is the count of a single walk, so it is multiplied by the iterations before the
    // library divides by the elapsed time.
    State.counters["refs/s"] = benchmark::Counter(static_cast<double>(Found) * State.iterations(),
                                                  benchmark::Counter::kIsRate);
    State.SetBytesProcessed(static_cast<int64_t>(Text.size()) * State.iterations());
}
// Runs the same text twice, first with no option bit set and then with one, so the two times show
// what that option costs.
BENCHMARK(BM_ParseRunningText)->Arg(0x0000)->Arg(0x0100)->Unit(benchmark::kMillisecond);

void BM_ParseTypedReference(benchmark::State& State) {
    static const char* const kTyped[] = {"John 3:16", "1 Cor. 13",     "Ps 119:105-7",
                                         "gen 1",     "II Kings 2:11", "Jude 5"};
    std::size_t I = 0;
    // Takes the strings in turn, so the reported time is an average over the six forms. The 6 must
    // equal the length of the table, or entries are left out or read past its end.
    for (auto _ : State) benchmark::DoNotOptimize(ParseVerseRef(kTyped[I++ % 6]));
}
BENCHMARK(BM_ParseTypedReference);

void BM_LookupBookName(benchmark::State& State) {
    // The names mix an abbreviation, a full name, forms without spaces and "Paul", which is no
    // book of the Bible, so the average is not one of exact names alone.
    static const char* const kNames[] = {"Gen.", "Revelation", "Paul", "1Cor", "songofsongs"};
    std::size_t I = 0;
    int32_t Book = 0;
    // The 5 must follow the length of kNames in the same way.
    for (auto _ : State) benchmark::DoNotOptimize(LookupBookName(kNames[I++ % 5], Book, true));
}
BENCHMARK(BM_LookupBookName);

}  // namespace
