// The index reader: lookups with and without a wildcard in both word orders, the decoder's
// filter and cursor operations, write-then-read round trips, and damaged index files.
#include "engine/Index/ReadIdx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/IndexFixtures.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

using test::BuildIndexBytes;
using test::DrainStream;
using test::TIndexedWord;
using test::TIndexFiles;

using TPair = std::pair<int32_t, int32_t>;  // text position, word number

std::vector<TPair> Pairs(const std::vector<TOccurrence>& occurrences) {
    std::vector<TPair> out;
    for (const TOccurrence& o : occurrences) out.emplace_back(o.Position, o.Word);
    return out;
}

// Each word at its own text position (10 apart), so a stream tells which entry it decodes.
class ReadIdxLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<TIndexedWord> words;
        for (size_t i = 0; i < kWords.size(); ++i)
            words.push_back({kWords[i], static_cast<int32_t>(10 * i), 0});
        FReader = FFiles.Open(BuildIndexBytes(words));
    }

    // The words of the entries a lookup returned, in order; {"<none>"} for the empty element.
    std::vector<std::string> Found(const std::string& word) {
        const auto streams = FReader->Lookup(word, kDefaultSearchFlags, 0);
        if (streams.size() == 1 && !streams[0]) return {"<none>"};
        std::vector<std::string> out;
        for (const auto& s : streams) {
            EXPECT_NE(s, nullptr);
            const auto occurrences = DrainStream(*s);
            EXPECT_EQ(occurrences.size(), 1u);
            out.push_back(kWords.at(occurrences.at(0).Position / 10));
        }
        return out;
    }

    const std::vector<std::string> kWords = {"ab", "abc", "abcd", "abdc", "abxcd", "b", "zz"};
    TIndexFiles FFiles;
    std::unique_ptr<TIDXReader> FReader;
};

TEST_F(ReadIdxLookup, ExactAndWildcardMatches) {
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
        {"abc", {"abc"}},
        {"zz", {"zz"}},
        {"absent", {"<none>"}},
        {"a", {"<none>"}},
        {"ac*", {"<none>"}},
        {"ab*", {"ab", "abc", "abcd", "abdc", "abxcd"}},
        {"z*", {"zz"}},  // the last entry of the table
        {"zz*", {"zz"}},
        {"ab*cd", {"abcd", "abxcd"}},  // abc is too short for both parts, abdc ends otherwise
        {"ab*c", {"abc", "abdc"}},
        {"abc*", {"abc", "abcd"}},
        {"abc*d", {"abcd"}},
        {"ab*zz", {"<none>"}},  // prefix matches that all fail the suffix: the same empty result
        {"b*", {"b"}},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(Found(word), expected) << word;
}

TEST_F(ReadIdxLookup, LeadingWildcardIsRefused) {
    for (const char* word : {"*", "*ing", "**", "'*", "-*b"}) {
        try {
            FReader->Lookup(word, kDefaultSearchFlags, 0);
            ADD_FAILURE() << word << " was accepted";
        } catch (const EInvalidSearchWord& e) {
            EXPECT_STREQ(e.what(), "Wildcards at the start of a word are not permitted");
        }
    }
}

TEST_F(ReadIdxLookup, DecoderRecords) {
    const auto streams = FReader->Lookup("abc", kDefaultSearchFlags, 3);
    ASSERT_EQ(streams.size(), 1u);
    TOccurrence o;
    ASSERT_TRUE(streams[0]->Next(o));
    EXPECT_EQ(o.Position, 10);
    EXPECT_EQ(o.Word, 0);
    EXPECT_EQ(o.Kind, kOccHit);
    EXPECT_EQ(o.Index, 3);
    EXPECT_EQ(o.Context, (std::array<uint8_t, 9>{}));
    EXPECT_EQ(streams[0]->GetSize(), 2);
    TBookID id;
    streams[0]->GetBookID(id);
    EXPECT_EQ(id, (TBookID{7, 9}));
    EXPECT_EQ(FReader->GetBookID(), (TBookID{7, 9}));
    EXPECT_EQ(FReader->GetBookType(), 4);
    EXPECT_TRUE(FReader->UTF8Words());
}

TEST(ReadIdx, DocumentNumberGivesTheDocumentsIdentifier) {
    TIndexFiles files;
    const auto reader =
        files.Open(BuildIndexBytes({{"w", 0, 0}}, {4, 0, 0, 0}, 0, 0, 7), "d.idx", 12);
    EXPECT_EQ(reader->GetBookID(), (TBookID{-1, 12}));
    const auto streams = reader->Lookup("w", kDefaultSearchFlags, 0);
    TBookID id;
    streams.at(0)->GetBookID(id);
    EXPECT_EQ(id, (TBookID{-1, 12}));
}

TEST(ReadIdx, ByteOrderBelow35AndSearchFormsFrom35) {
    const std::vector<TIndexedWord> words = {{"don", 1, 0}, {"don't", 2, 0}, {"dont", 3, 0}};
    TIndexFiles files;
    const auto old = files.Open(BuildIndexBytes(words, {3, 4, 9, 9}), "old.idx");
    const auto current = files.Open(BuildIndexBytes(words, {3, 5, 0, 0}), "new.idx");
    EXPECT_FALSE(old->UTF8Words());
    EXPECT_TRUE(current->UTF8Words());

    auto positions = [](TIDXReader& reader, const char* word) {
        std::vector<int32_t> out;
        for (const auto& s : reader.Lookup(word, kDefaultSearchFlags, 0))
            if (s)
                for (const TOccurrence& o : DrainStream(*s)) out.push_back(o.Position);
        return out;
    };
    using V = std::vector<int32_t>;
    EXPECT_EQ(positions(*old, "Don"), V{});
    EXPECT_EQ(positions(*old, "don"), V{1});
    EXPECT_EQ(positions(*old, "dont"), V{3});
    EXPECT_EQ(positions(*old, "don*"), (V{1, 2, 3}));
    EXPECT_EQ(positions(*old, "don'*"), V{2});
    EXPECT_EQ(positions(*current, "dont"), (V{2, 3}));
    EXPECT_EQ(positions(*current, "don't"), (V{2, 3}));
    EXPECT_EQ(positions(*current, "don"), V{1});
    EXPECT_EQ(positions(*current, "do*t"), (V{2, 3}));
}

TEST(ReadIdx, SearchFormsMatchAccentsAndFinalSigma) {
    // Words as the scanner reports them from UTF-8 text: lower-cased, NFKD.
    const std::vector<TIndexedWord> words = {
        {"cafe\xCC\x81", 1, 0},                                      // café
        {"\xCE\xBB\xCE\xBF\xCC\x81\xCE\xB3\xCE\xBF\xCF\x82", 2, 0},  // λόγος
    };
    TIndexFiles files;
    const auto reader = files.Open(BuildIndexBytes(words));
    for (const char* word : {"cafe\xCC\x81", "cafe", "caf*",
                             "\xCE\xBB\xCE\xBF\xCE\xB3\xCE\xBF\xCF\x83", "\xCE\xBB*\xCF\x82"}) {
        const auto streams = reader->Lookup(word, kDefaultSearchFlags, 0);
        ASSERT_EQ(streams.size(), 1u) << word;
        EXPECT_NE(streams[0], nullptr) << word;
    }
}

// Entries that share an ASCII start and differ after it, by accents or length (capitals are
// indexed small): each search form finds the entries of that form and no other.
TEST(ReadIdx, SearchFormsApartAfterACommonASCIIStart) {
    const std::vector<TIndexedWord> words = {
        {"caf", 1, 0},          {"cafe", 2, 0},          {"cafe\xCC\x81", 3, 0},
        {"cafes", 4, 0},        {"cafe\xCC\x81s", 5, 0}, {"cafeteria", 6, 0},
        {"Cafe", 7, 0},         {"ca\xC3\xA9", 8, 0},    {"cb", 9, 0},
        {"ca\xC3\xA9z", 10, 0},
    };
    TIndexFiles files;
    const auto reader = files.Open(BuildIndexBytes(words));
    const std::pair<const char*, std::set<int32_t>> cases[] = {
        {"caf", {1}}, {"cafe", {2, 3, 7}}, {"cafes", {4, 5}},           {"cafeteria", {6}},
        {"cb", {9}},  {"ca\xC3\xA9", {8}}, {"ca\xC3\xA9z", {10}},       {"cae", {}},
        {"ca", {}},   {"cafet", {}},       {"cafe\xCC\x81", {2, 3, 7}},
    };
    for (const auto& [word, expected] : cases) {
        std::set<int32_t> found;
        for (const auto& s : reader->Lookup(word, kDefaultSearchFlags, 0))
            if (s)
                for (const TOccurrence& o : DrainStream(*s)) found.insert(o.Position);
        EXPECT_EQ(found, expected) << word;
    }
}

TEST(ReadIdx, SearchFlagsSelectNormalOrTitleText) {
    const std::vector<TIndexedWord> words = {
        {"w", 1, 0, false}, {"w", 2, 0, true}, {"w", 2, 4, false}, {"w", 3, 1, true}};
    TIndexFiles files;
    const auto reader = files.Open(BuildIndexBytes(words));
    auto drain = [&](TSearchFlags flags) {
        return Pairs(DrainStream(*reader->Lookup("w", flags, 0).at(0)));
    };
    using V = std::vector<TPair>;
    EXPECT_EQ(drain({TSearchFlag::sfNormalText}), (V{{1, 0}, {2, 4}}));
    EXPECT_EQ(drain({TSearchFlag::sfTitleText}), (V{{2, 0}, {3, 1}}));
    EXPECT_EQ(drain(kDefaultSearchFlags), (V{{1, 0}, {2, 0}, {2, 4}, {3, 1}}));
    EXPECT_EQ(drain({}), V{});
}

TEST(ReadIdx, PositionRangeFiltersInsideTheDecoder) {
    std::vector<TIndexedWord> words;
    for (int32_t p = 0; p <= 30; ++p) words.push_back({"w", p, p % 3});
    TIndexFiles files;
    const auto reader = files.Open(BuildIndexBytes(words));
    reader->SetFirstPosition(10);
    reader->SetLastPosition(20);
    const auto in = DrainStream(*reader->Lookup("w", kDefaultSearchFlags, 0).at(0));
    ASSERT_EQ(in.size(), 11u);
    EXPECT_EQ(in.front().Position, 10);
    EXPECT_EQ(in.back().Position, 20);

    reader->SetFirstPosition(100);
    reader->SetLastPosition(200);
    const auto none = reader->Lookup("w", kDefaultSearchFlags, 0).at(0);
    EXPECT_TRUE(none->Rejected());
    TOccurrence o;
    EXPECT_FALSE(none->Next(o));
    EXPECT_TRUE(none->AtEnd());
    EXPECT_TRUE(none->GetCurrent(o));
}

// A seek lands on the first occurrence inside the position range at or after the place sought;
// past the range's end there is none, also for a stream long enough to have skip points.
TEST(ReadIdx, SeeksStayInsideThePositionRange) {
    for (const int32_t last : {30, 3000}) {
        std::vector<TIndexedWord> words;
        for (int32_t p = 0; p <= last; ++p) words.push_back({"w", p, p % 3});
        TIndexFiles files;
        const auto reader = files.Open(BuildIndexBytes(words));
        reader->SetFirstPosition(10);
        reader->SetLastPosition(20);
        const struct {
            int32_t Position;
            int32_t Word;
            bool Found;
            int32_t Landed;  // -1: at the end
        } cases[] = {{5, -1, false, 10}, {15, -1, true, 15}, {20, 2, true, 20},
                     {20, 1, false, 20}, {20, 3, false, -1}, {21, -1, false, -1}};
        for (const auto& c : cases) {
            const auto s = reader->Lookup("w", kDefaultSearchFlags, 0).at(0);
            TOccurrence o;
            EXPECT_EQ(s->Seek(o, c.Position, c.Word), c.Found) << last << ": " << c.Position;
            if (c.Landed < 0) {
                EXPECT_TRUE(s->AtEnd()) << last << ": " << c.Position;
            } else {
                EXPECT_FALSE(s->Rejected()) << last << ": " << c.Position;
                EXPECT_EQ(o.Position, c.Landed) << last << ": " << c.Position;
            }
        }
    }
}

TEST(ReadIdx, SeekNextAndAdvance) {
    const std::vector<TIndexedWord> words = {{"w", 3, 1}, {"w", 5, 6}, {"w", 5, 9}, {"w", 7, 0}};
    TIndexFiles files;
    const auto reader = files.Open(BuildIndexBytes(words));
    const auto s = reader->Lookup("w", kDefaultSearchFlags, 0).at(0);
    TOccurrence o;
    EXPECT_FALSE(s->Rejected());
    EXPECT_TRUE(s->Seek(o, 5, -1));
    EXPECT_EQ(TPair(o.Position, o.Word), TPair(5, 6));
    EXPECT_FALSE(s->Seek(o, 5, 7));
    EXPECT_EQ(TPair(o.Position, o.Word), TPair(5, 9));
    EXPECT_TRUE(s->Seek(o, 5, 9));  // already there
    EXPECT_TRUE(s->Advance());
    EXPECT_FALSE(s->GetCurrent(o));
    EXPECT_EQ(TPair(o.Position, o.Word), TPair(7, 0));
    EXPECT_FALSE(s->Seek(o, 8, -1));  // past the end: the last record stays
    EXPECT_TRUE(s->AtEnd());
    EXPECT_EQ(TPair(o.Position, o.Word), TPair(7, 0));
    EXPECT_FALSE(s->Advance());
    EXPECT_FALSE(s->Next(o));

    // Reset: the first occurrence is pending and handed out once.
    s->Reset();
    EXPECT_FALSE(s->AtEnd());
    ASSERT_TRUE(s->Next(o));
    EXPECT_EQ(TPair(o.Position, o.Word), TPair(3, 1));
    ASSERT_TRUE(s->Next(o));
    EXPECT_EQ(TPair(o.Position, o.Word), TPair(5, 6));
    // After Advance nothing is pending any more.
    s->Reset();
    EXPECT_TRUE(s->Advance());
    ASSERT_TRUE(s->Next(o));
    EXPECT_EQ(TPair(o.Position, o.Word), TPair(5, 9));
}

TEST(ReadIdx, DecodersOutliveTheirReader) {
    TIndexFiles files;
    auto reader = files.Open(BuildIndexBytes({{"w", 4, 2}}), "w.idx");
    EXPECT_EQ(files.Manager().UseCount("w.idx"), 1);
    const auto streams = reader->Lookup("w", kDefaultSearchFlags, 0);
    reader.reset();
    EXPECT_EQ(files.Manager().UseCount("w.idx"), 0);
    EXPECT_EQ(Pairs(DrainStream(*streams.at(0))), (std::vector<TPair>{{4, 2}}));
}

// Random occurrences of random words, written and read back: every word's stream gives exactly
// what was added. Covers long deltas, escaped word numbers, groups and title markers together.
TEST(ReadIdxRoundTrip, RandomOccurrences) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        const int wordCount = 1 + static_cast<int>(random() % 60);
        std::map<std::string, std::vector<std::tuple<int32_t, int32_t, bool>>> expected;
        std::vector<TIndexedWord> words;
        int32_t position = 0;
        for (int unit = 0; unit < 400; ++unit) {
            const uint32_t step = random() % 10;
            position += step < 6   ? static_cast<int32_t>(random() % 3)
                        : step < 9 ? static_cast<int32_t>(random() % 70000)
                                   : static_cast<int32_t>(random() % (1 << 22));
            const bool title = random() % 5 == 0;
            std::vector<int32_t> numbers;
            for (int k = static_cast<int>(random() % 6); k >= 0; --k)
                numbers.push_back(random() % 4 == 0 ? static_cast<int32_t>(random() % 64768)
                                                    : static_cast<int32_t>(random() % 300));
            std::sort(numbers.begin(), numbers.end());
            for (int32_t n : numbers) {
                const std::string word = "w" + std::to_string(random() % wordCount);
                auto& list = expected[word];
                // Word numbers of one word rise within a text position, and its steps stay
                // codable.
                const int32_t last = list.empty() ? 0 : std::get<0>(list.back());
                if (position - last >= (1 << 24)) continue;
                if (!list.empty() && last == position && std::get<1>(list.back()) > n) continue;
                list.emplace_back(position, n, title);
                words.push_back({word, position, n, title});
            }
        }
        TIndexFiles files;
        const auto reader = files.Open(BuildIndexBytes(words));
        ASSERT_EQ(reader->EntryCount(), static_cast<int32_t>(expected.size()));
        for (const auto& [word, list] : expected) {
            std::vector<TPair> all;
            std::vector<TPair> titles;
            for (const auto& [p, n, t] : list) {
                all.emplace_back(p, n);
                if (t) titles.emplace_back(p, n);
            }
            const auto streams = reader->Lookup(word, kDefaultSearchFlags, 0);
            ASSERT_EQ(streams.size(), 1u);
            ASSERT_NE(streams[0], nullptr) << word;
            ASSERT_EQ(Pairs(DrainStream(*streams[0])), all) << "seed " << seed << ", " << word;
            const auto titleStream = reader->Lookup(word, {TSearchFlag::sfTitleText}, 0).at(0);
            ASSERT_EQ(Pairs(DrainStream(*titleStream)), titles) << "seed " << seed << ", " << word;
        }
    }
}

// Long streams are sought through their skip points: every seek lands where a walk through
// the accepted occurrences lands, with groups, title text, long deltas and a position range;
// groups of a few words far apart (escaped word numbers), and long groups of near words.
TEST(ReadIdxSkips, SeeksLandWhereAWalkLands) {
    const struct {
        int Words;     // at most this many words in a text position
        int32_t Step;  // at most this far apart
    } shapes[] = {{4, 300}, {14, 20}};
    std::mt19937 random(7);
    for (const auto& shape : shapes) {
        std::vector<TIndexedWord> words;
        int32_t position = 0;
        for (int unit = 0; unit < 3000; ++unit) {
            const uint32_t step = random() % 20;
            position += step < 12 ? 1 + static_cast<int32_t>(random() % 4)
                                  : 1 + static_cast<int32_t>(random() % (step < 19 ? 400 : 70000));
            const bool title = random() % 7 == 0;
            // Several words in a text position make a group.
            int32_t number = static_cast<int32_t>(random() % 3);
            for (int k = static_cast<int>(random() % shape.Words); k >= 0; --k) {
                words.push_back({"w", position, number, title});
                number += 1 + static_cast<int32_t>(random() % shape.Step);
            }
        }
        const struct {
            const char* Name;
            TSearchFlags Flags;
            int32_t First;
            int32_t Last;
        } filters[] = {
            {"all", kDefaultSearchFlags, 0, std::numeric_limits<int32_t>::max()},
            {"titles", TSearchFlags{TSearchFlag::sfTitleText}, 0,
             std::numeric_limits<int32_t>::max()},
            {"range", kDefaultSearchFlags, position / 3, 2 * (position / 3)},
        };
        TIndexFiles files;
        const auto reader = files.Open(BuildIndexBytes(words));
        for (const auto& filter : filters) {
            reader->SetFirstPosition(filter.First);
            reader->SetLastPosition(filter.Last);
            const auto walked = DrainStream(*reader->Lookup("w", filter.Flags, 0).at(0));
            ASSERT_GT(walked.size(), 100u) << filter.Name;
            // Twice: the second decoder reuses the first one's points.
            for (int pass = 0; pass < 2; ++pass) {
                const auto s = reader->Lookup("w", filter.Flags, 0).at(0);
                int32_t target = 0;
                while (true) {
                    target += static_cast<int32_t>(random() % (random() % 4 == 0 ? 20000 : 60));
                    const int32_t word =
                        random() % 3 == 0 ? -1 : static_cast<int32_t>(random() % 500);
                    const auto expected = std::find_if(walked.begin(), walked.end(), [&](auto& o) {
                        return o.Position > target ||
                               (o.Position == target && (word < 0 || o.Word >= word));
                    });
                    TOccurrence got;
                    const bool found = s->Seek(got, target, word);
                    if (expected == walked.end()) {
                        EXPECT_FALSE(found) << filter.Name << " past the end at " << target;
                        break;
                    }
                    const bool equal =
                        expected->Position == target && (word < 0 || expected->Word == word);
                    ASSERT_EQ(found, equal) << filter.Name << " at " << target << ", " << word;
                    ASSERT_EQ(TPair(got.Position, got.Word),
                              TPair(expected->Position, expected->Word))
                        << filter.Name << " at " << target << ", " << word;
                }
            }
        }
    }
}

// AppendRest hands out what a walk with GetCurrent and Advance does from the same place: from
// the start or after a seek, in either kind of text and inside a position range, over groups,
// title markers, escaped word numbers and long deltas; on a damaged stream both raise the same
// error. The stream is then at its end.
TEST(ReadIdx, AppendRestGivesWhatAWalkGives) {
    // What was handed out, or the error met on the way.
    using TResult = std::pair<std::vector<TPair>, std::string>;
    // The walk MergeStreams makes.
    const auto walk = [](IStaticOccurrences& s) {
        TResult out;
        TOccurrence o;
        try {
            if (!s.GetCurrent(o)) {
                do {
                    s.GetCurrent(o);
                    out.first.emplace_back(o.Position, o.Word);
                } while (s.Advance());
            }
        } catch (const EBookReadError& e) {
            return TResult{{}, e.what()};
        }
        return out;
    };
    const auto appended = [](IStaticOccurrences& s) {
        std::vector<TOccurrence> all(1);  // what the list held before stays
        try {
            const size_t added = s.AppendRest(all);
            EXPECT_EQ(added, all.size() - 1);
            EXPECT_TRUE(s.AtEnd());
            EXPECT_FALSE(s.Advance());
        } catch (const EBookReadError& e) {
            return TResult{{}, e.what()};
        }
        all.erase(all.begin());
        return TResult{Pairs(all), ""};
    };
    const TSearchFlags kinds[] = {
        kDefaultSearchFlags, {TSearchFlag::sfNormalText}, {TSearchFlag::sfTitleText}};
    const std::pair<int32_t, int32_t> ranges[] = {
        {0, std::numeric_limits<int32_t>::max()}, {-5, 40}, {300, 90000}, {200000, 300000}};
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        std::vector<TIndexedWord> words;
        int32_t position = 0;
        int32_t number = 0;  // word numbers rise within a text position
        for (int unit = 0; unit < 300; ++unit) {
            const uint32_t step = random() % 10;
            const int32_t delta = step < 7 ? static_cast<int32_t>(random() % 4)
                                           : static_cast<int32_t>(random() % 70000);
            position += delta;
            if (delta > 0) number = 0;
            const bool title = random() % 4 == 0;
            for (int k = static_cast<int>(random() % 4); k >= 0; --k) {
                number += random() % 5 == 0 ? static_cast<int32_t>(random() % 2000) : 1;
                words.push_back({"w", position, number, title});
            }
        }
        std::string bytes = BuildIndexBytes(words);
        // The later seeds damage the stream, which ends the file: mostly escape bytes.
        if (seed > 6) {
            for (size_t at = bytes.size() - 2 * words.size(); at < bytes.size(); ++at)
                if (random() % 40 == 0) bytes[at] = static_cast<char>(kOccEscape + random() % 3);
        }
        TIndexFiles files;
        const auto reader = files.Open(bytes);
        for (const TSearchFlags flags : kinds) {
            for (const auto& [first, last] : ranges) {
                reader->SetFirstPosition(first);
                reader->SetLastPosition(last);
                for (const int32_t seek : {-1, 3000}) {
                    // A damage before the place to start from is not what this compares.
                    std::shared_ptr<IStaticOccurrences> a;
                    std::shared_ptr<IStaticOccurrences> b;
                    try {
                        a = reader->Lookup("w", flags, 0).at(0);
                        b = reader->Lookup("w", flags, 0).at(0);
                        TOccurrence o;
                        if (seek >= 0) a->Seek(o, seek, -1), b->Seek(o, seek, -1);
                    } catch (const EBookReadError&) {
                        continue;
                    }
                    EXPECT_EQ(appended(*b), walk(*a)) << "seed " << seed << ", range " << first
                                                      << ".." << last << ", seek " << seek;
                }
            }
        }
    }
}

// ---- Damaged files

void ReadEverything(TIDXReader& reader) {
    for (int32_t i = 0; i < reader.EntryCount(); ++i) {
        const std::string word(reader.EntryText(i));
        for (const auto& s : reader.Lookup(word + "*", kDefaultSearchFlags, 0))
            if (s) DrainStream(*s);
    }
}

class ReadIdxDamaged : public ::testing::Test {
  protected:
    void SetUp() override {
        FBytes = BuildIndexBytes({{"alpha", 0, 0},
                                  {"beta", 0, 1},
                                  {"alpha", 0, 300},
                                  {"gamma", 400, 2, true},
                                  {"beta", 70000, 5}});
    }
    // Opens and reads the bytes whole; returns the message of the EBookReadError raised, or
    // "" when none was.
    std::string Damage(const std::string& bytes) {
        TIndexFiles files;
        try {
            const auto reader = files.Open(bytes, "damaged.idx");
            ReadEverything(*reader);
        } catch (const EBookReadError& e) {
            EXPECT_EQ(files.Manager().UseCount("damaged.idx"), 0) << "the file stays open";
            return e.what();
        }
        return "";
    }
    void PutU32(std::string& bytes, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }

    std::string FBytes;
};

TEST_F(ReadIdxDamaged, TheIntactFileReadsWhole) {
    EXPECT_EQ(Damage(FBytes), "");
}

TEST_F(ReadIdxDamaged, CutAtAnyLength) {
    // n = 3: the streams begin behind the table and the texts.
    const size_t streams = 26 + 20 + 8 * 3 + 14;
    for (size_t length = 0; length < FBytes.size(); ++length) {
        const std::string message = Damage(FBytes.substr(0, length));
        // A cut between two entries of the last stream leaves a valid, shorter file.
        if (length < streams) {
            EXPECT_NE(message, "") << "cut at " << length;
        }
        if (!message.empty()) {
            EXPECT_NE(message.find("damaged.idx"), std::string::npos);
        }
    }
}

TEST_F(ReadIdxDamaged, FieldsPointingOutside) {
    struct TField {
        const char* Name;
        size_t At;
        uint32_t Value;
    };
    const TField fields[] = {
        {"section offset", 22, 0xFFFFFFF0u},   {"table gap", 26, 0xFFFFFFF0u},
        {"word count", 38, 0x7FFFFFFFu},       {"word count above 2^31", 38, 0x80000001u},
        {"text offset", 42, 0x00FFFFFFu},      {"texts out of order", 50, 0},
        {"stream offset", 46, 0x00FFFFFFu},    {"streams out of order", 54, 0},
        {"end of the texts", 66, 0xFFFFFFFFu},
    };
    for (const auto& f : fields) {
        std::string bytes = FBytes;
        PutU32(bytes, f.At, f.Value);
        const std::string message = Damage(bytes);
        EXPECT_NE(message, "") << f.Name;
        EXPECT_NE(message.find("is damaged"), std::string::npos) << message;
    }
}

TEST_F(ReadIdxDamaged, RandomBytesNeverReadOutsideTheFile) {
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = FBytes;
        for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k)
            bytes[22 + random() % (bytes.size() - 22)] = static_cast<char>(random());
        try {
            Damage(bytes);
        } catch (const EInvalidSearchWord&) {
            // An entry text that begins with "*".
        }
    }
}

// Regression: three damages gave an internal error, 432,433 garbage hits and unsorted hits; each
// is the damaged-book error naming the file now.
TEST_F(ReadIdxDamaged, DamagedStreamsAreTheDamagedBookError) {
    // The last word's stream ends the file: replace it.
    auto withLastStream = [](const std::string& stream) {
        std::string bytes = BuildIndexBytes({{"a", 0, 0}, {"b", 5, 1}});
        return bytes.substr(0, bytes.size() - 2) + stream;
    };
    std::string past2g;
    for (int i = 0; i < 130; ++i) past2g += std::string("\xFE\xFF\xFF\xFF\x00", 5);
    std::string intoTable = FBytes;
    PutU32(intoTable, 46, 0);  // the first word's stream begins at the section start
    const std::pair<const char*, std::string> cases[] = {
        {"a group opened inside a group", withLastStream(std::string("\x05\xFE\xFE\x01", 4))},
        {"positions past 2^31", withLastStream(past2g)},
        {"a stream offset into the word table", intoTable},
    };
    for (const auto& [name, bytes] : cases) {
        const std::string message = Damage(bytes);
        EXPECT_NE(message.find("damaged.idx"), std::string::npos) << name << ": " << message;
        EXPECT_NE(message.find("is damaged"), std::string::npos) << name << ": " << message;
    }
}

// A long stream damaged (cut short, or a group opened inside a group halfway): seeks before the
// damage find their occurrences through the skip points made up to it, and the seek that
// reaches it is the damaged-book error.
TEST(ReadIdxSkips, ASeekReachingTheDamageRaises) {
    std::vector<TIndexedWord> words;
    for (int32_t p = 0; p < 2000; ++p) words.push_back({"w", 3 * p, p % 5});
    const std::string intact = BuildIndexBytes(words);
    // The stream ends the file; each entry is two bytes, a delta and a word number.
    const size_t entry1000 = intact.size() - 2 * (2000 - 1000);
    std::string cut = intact;
    cut.pop_back();  // the last word number
    cut.push_back(static_cast<char>(kOccEscape));
    std::string nested = intact;
    nested[entry1000 + 1] = static_cast<char>(kOccGroup);
    nested[entry1000 + 2] = static_cast<char>(kOccGroup);
    const struct {
        const char* Name;
        std::string Bytes;
        int32_t Good;     // an entry before the damage
        int32_t Damaged;  // the damaged entry
    } cases[] = {{"cut", cut, 1998, 1999}, {"nested group", nested, 998, 1000}};
    for (const auto& c : cases) {
        TIndexFiles files;
        const auto reader = files.Open(c.Bytes, "damaged.idx");
        const auto s = reader->Lookup("w", kDefaultSearchFlags, 0).at(0);
        TOccurrence o;
        EXPECT_TRUE(s->Seek(o, 3 * (c.Good / 2), (c.Good / 2) % 5)) << c.Name;
        EXPECT_TRUE(s->Seek(o, 3 * c.Good, c.Good % 5)) << c.Name;
        EXPECT_THROW(s->Seek(o, 3 * c.Damaged, -1), EBookReadError) << c.Name;
    }
}

// A long stream of random bytes: the skip points and the seeks over them stay inside the stream
// and either find occurrences in order or raise the damaged-book error.
TEST(ReadIdxSkips, RandomStreamsAreReadOrRefused) {
    std::vector<TIndexedWord> words;
    for (int32_t p = 0; p < 3000; ++p) words.push_back({"w", 2 * p, p % 7});
    const std::string intact = BuildIndexBytes(words);
    const size_t stream = intact.size() - 2 * 3000;
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        std::string bytes = intact;
        // Mostly escape bytes, which open groups, mark titles and lengthen entries.
        for (size_t at = stream; at < bytes.size(); ++at)
            if (random() % 8 == 0) bytes[at] = static_cast<char>(kOccEscape + random() % 3);
        TIndexFiles files;
        const auto reader = files.Open(bytes, "random.idx");
        try {
            const auto s = reader->Lookup("w", kDefaultSearchFlags, 0).at(0);
            TOccurrence o;
            int32_t last = -1;
            for (int32_t target = 0; target < 7000;
                 target += 1 + static_cast<int32_t>(random() % 300)) {
                if (!s->Seek(o, target, -1) && s->AtEnd()) break;
                EXPECT_GE(o.Position, last);
                last = o.Position;
            }
        } catch (const EBookReadError&) {
        }
    }
}

TEST(ReadIdx, StreamEndingInsideAnEntryIsAnError) {
    TIndexFiles files;
    std::string bytes = BuildIndexBytes({{"a", 300, 0}});
    bytes.pop_back();  // the word number: only the delta 253, 0x2C, 0x01 is left
    const auto reader = files.Open(bytes);
    EXPECT_THROW(reader->Lookup("a", kDefaultSearchFlags, 0), EBookReadError);
}

TEST(ReadIdx, MissingFileRaisesTheOpenersError) {
    TIDXReader reader;
    test::TMemoryFileMapper mapper;
    TFileManager manager(mapper);
    EXPECT_THROW(reader.Open("missing.idx", NewFileOpener(manager)), EFileAccessError);
    EXPECT_FALSE(reader.IsOpen());
}

}  // namespace
}  // namespace orinthe
