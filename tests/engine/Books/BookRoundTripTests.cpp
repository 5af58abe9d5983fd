// Books written by the book writer and read back table by table, for writer versions on both
// sides of every version rule, stored and compressed, 8-bit and UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "engine/BookFixtures.h"
#include "engine/Books/FileOpeners.h"
#include "foundation/Books/MorvaAnchors.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::FullBook;

const TWriterVersion kVersions[] = {
    {3, 0, 0, 0},   {3, 0, 0, 1},  {3, 0, 4, 0}, {3, 0, 4, 1}, {3, 0, 4, 2}, {3, 0, 5, 0},
    {3, 0, 6, 0},   {3, 0, 6, 1},  {3, 0, 6, 2}, {3, 0, 7, 1}, {3, 0, 7, 2}, {3, 0, 7, 3},
    {3, 4, 999, 9}, {3, 5, 0, 0},  {3, 6, 9, 0}, {3, 7, 0, 0}, {3, 7, 0, 1}, {3, 8, 4, 61},
    {3, 8, 4, 62},  {3, 8, 4, 63}, {4, 0, 0, 0},
};

// The thresholds the readers compare against.
const TWriterVersion kThresholds[] = {
    {3, 0, 0, 0}, {3, 0, 4, 1}, {3, 0, 5, 0}, {3, 0, 6, 1},
    {3, 0, 7, 2}, {3, 5, 0, 0}, {3, 7, 0, 0}, {3, 8, 4, 62},
};

std::pair<uint32_t, uint32_t> Key(TWriterVersion v) {
    return {(uint32_t{v.Major} << 16) | v.Minor, (uint32_t{v.Release} << 16) | v.Build};
}

// Pairs compare by their first word and then by the second, which orders versions by major, minor,
// release and build.
int Compare(TWriterVersion a, TWriterVersion b) {
    return Key(a) < Key(b) ? -1 : Key(a) > Key(b) ? 1 : 0;
}

bool ExpectUTF8(TWriterVersion v, bool flag) {
    return flag && Compare(v, {3, 0, 0, 0}) > 0 && Compare(v, {3, 0, 7, 2}) != 0 &&
           Compare(v, {3, 0, 6, 1}) != 0 && Compare(v, {3, 0, 4, 1}) != 0;
}

// Joined with underscores because the result goes into test names, which allow no dots, and into
// file names, where a dot would confuse the change of extension.
std::string Name(TWriterVersion v) {
    return std::to_string(v.Major) + "_" + std::to_string(v.Minor) + "_" +
           std::to_string(v.Release) + "_" + std::to_string(v.Build);
}

std::string Text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Opens one variant of the full book from disk for each test: a writer version, whether it is
// compressed and whether it is UTF-8. FBook keeps the description it was written from, so the
// tests can compare what the readers return with what went in.
class BookRoundTrip : public ::testing::TestWithParam<std::tuple<TWriterVersion, bool, bool>> {
  protected:
    void SetUp() override {
        std::tie(FVersion, FCompressed, FUtf8) = GetParam();
        FBook = FullBook(FVersion, FUtf8, FCompressed);
        // Each variant is written once and read by every test of it.
        static test::TTempDir dir;
        // Both flags are part of the name, as in 3_8_4_62zu, so no two variants share a file. The
        // folder is static and thus lasts through all the tests of the run.
        const std::string base = dir.Folder() + Name(FVersion) + (FCompressed ? "z" : "s") +
                                 (FUtf8 ? "u" : "a") + ".mbp";
        FDat = std::filesystem::path(base).replace_extension(".dat").string();
        // The .dat file alone decides whether the book is written; the .map file is taken to be
        // there with it.
        if (!std::filesystem::exists(FDat)) WriteBook(FBook, base);
        FMapName = std::filesystem::path(base).replace_extension(".map").string();
        FOpener = NewFileOpener(FManager);
        FDatView = FOpener->Open(FDat);
        FMapView = FOpener->Open(FMapName);
        // The text reader comes first, since the map reader needs its header to apply the version
        // rules.
        FText = std::make_unique<TTextFile>(FDatView->View());
        FMap = std::make_unique<TMapFile>(FMapView->View(), FText->Header());
    }
    // Both files are closed by the names they were opened with, and the manager must then count
    // none open. The readers still exist at this point but must not be used any more.
    void TearDown() override {
        FOpener->Close(FDat);
        FOpener->Close(FMapName);
        EXPECT_EQ(FManager.OpenFileCount(), 0u);
    }

    TWriterVersion FVersion;
    bool FCompressed = false;
    bool FUtf8 = false;
    TBookDesc FBook;
    std::string FDat, FMapName;
    // Members are destroyed in reverse order, so the readers go before the views, and the views
    // before the opener and the manager they came from. Keep this order when adding members.
    TFileManager FManager;
    std::shared_ptr<IFileOpener> FOpener;
    std::unique_ptr<TMemoryMappedObject> FDatView, FMapView;
    std::unique_ptr<TTextFile> FText;
    std::unique_ptr<TMapFile> FMap;
};

TEST_P(BookRoundTrip, HeaderAndVersionRules) {
    const TBookFileHeader& h = FText->Header();
    EXPECT_EQ(h.Pub, 12);
    EXPECT_EQ(h.Book, 345);
    EXPECT_EQ(h.Kind, 0);
    EXPECT_EQ(h.VersionHigh, Key(FVersion).first);
    EXPECT_EQ(h.VersionLow, Key(FVersion).second);
    EXPECT_EQ(h.Level, 5);
    EXPECT_EQ(h.Reserved, 0);
    // The header keeps the flag as it was written, even for versions where IsUTF8 then answers
    // false.
    EXPECT_EQ(h.UTF8Flag, FUtf8 ? 1 : 0);
    EXPECT_EQ(FText->IsUTF8(), ExpectUTF8(FVersion, FUtf8));
    // The reader's answer must be exactly -1, 0 or 1, not just of the right sign.
    for (const TWriterVersion& t : kThresholds)
        EXPECT_EQ(FText->CompareVersion(uint8_t(t.Major), uint8_t(t.Minor), uint8_t(t.Release),
                                        uint8_t(t.Build)),
                  Compare(FVersion, t))
            << "against " << Name(t);
    EXPECT_EQ(FMap->HasYearTable(), Compare(FVersion, {3, 7, 0, 0}) >= 0);
}

TEST_P(BookRoundTrip, BookRecordAndBlocks) {
    EXPECT_EQ(FText->FilePubNum(), 12);
    EXPECT_EQ(FText->FileBookNum(), 345);
    EXPECT_EQ(FText->Compressed(), FCompressed);
    EXPECT_EQ(FText->BookType(), 0);

    ASSERT_EQ(FText->HeadBlockListCount(), 2);
    EXPECT_EQ(FText->HeadBlockListEntry(0), 0u);
    EXPECT_EQ(FText->HeadBlockListEntry(1), 3u);
    ASSERT_EQ(FText->BlockCount(), 5);
    // A head block belongs to itself, so blocks 0 and 3 give their own numbers.
    const int32_t heads[] = {0, 0, 0, 3, 3};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(FText->HeadBlockOf(i), heads[i]) << i;

    TBlockCache cache;
    // Both counters run on across the head blocks. Head blocks use up a block number but no
    // position, so the first unit under the second head block is block 4, position 5.
    int32_t block = 0;
    int32_t position = 0;
    for (const THeadBlockDesc& head : FBook.HeadBlocks) {
        const THeadBlockParts parts = FText->HeadBlockParts(FText->GetBlock(block, cache), block);
        EXPECT_EQ(parts.FirstHead, head.FirstHead);
        EXPECT_EQ(parts.SecondHead, head.SecondHead);
        EXPECT_EQ(parts.BodyTag, head.BodyTag);
        std::string copy;
        EXPECT_EQ(FText->HeadPartCopy(block, cache, copy), head.FirstHead.size());
        EXPECT_EQ(FText->BodyTagCopy(block, cache, copy), head.BodyTag.size());
        // The copies append to the string and return the length of what they added. For the first
        // head block that is 30 and then 19 characters, with the second head left out.
        EXPECT_EQ(copy, head.FirstHead + head.BodyTag);
        ++block;
        for (const TTextBlockDesc& text : head.Blocks) {
            std::string expected;
            // The writer puts an anchor with the unit's position before its HTML, so the expected
            // block is each anchor and unit in turn.
            for (const TUnitDesc& unit : text.Units)
                expected += MatchAnchorTag(position++) + unit.Html;
            EXPECT_EQ(Text(FText->GetBlock(block, cache)), expected) << "block " << block;
            EXPECT_EQ(FText->BlockSize(block), expected.size());
            // BlockSize gives the inflated size in both cases, but the stored length matches it
            // only when the block isn't compressed.
            if (!FCompressed) {
                EXPECT_EQ(FText->StoredLength(block), expected.size());
            }
            ++block;
        }
    }
}

TEST_P(BookRoundTrip, PositionsAndContents) {
    EXPECT_EQ(FMap->SectionCount(), 12);
    EXPECT_EQ(FMap->TotalPositions(), 7);
    // Block 0 has no unit at or before it and gives -1. Head block 3 adds no unit, so it repeats
    // the 4 of block 2.
    const int32_t last[] = {-1, 2, 4, 4, 6};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(FMap->LastPositionOfBlock(i), last[i]) << i;

    const TContentsBlock contents = FMap->Contents();
    const auto& entries = FBook.Contents.Entries;
    ASSERT_EQ(contents.Count(), 4);
    // The two level 2 entries have entry 0, the level 1 entry before them, as parent. Level 1
    // entries have none and carry the top level mark.
    const uint32_t parents[] = {MapFormat::TopLevelParent, 0, 0, MapFormat::TopLevelParent};
    for (int32_t n = 0; n < 4; ++n) {
        const TContentsEntry e = contents.Entry(n);
        EXPECT_EQ(e.Position, entries[n].Position);
        EXPECT_EQ(e.Parent, parents[n]);
        EXPECT_EQ(e.Level, entries[n].Level);
        EXPECT_EQ(e.IsTopic(), entries[n].Topic);
        EXPECT_EQ(contents.EntryName(n), entries[n].Name);
        EXPECT_EQ(contents.EntrySecondText(n), entries[n].SecondText);
    }
    // Sorted by name without regard to ASCII case; the non-ASCII first letter sorts last.
    const uint32_t byName[] = {1, 2, 0, 3};
    // The indexes stand for Chapter 1, Chapter 2, Genesis and the accented name, in that order.
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(contents.NameIndex(k), byName[k]);
    ASSERT_EQ(contents.GroupCount(), 2);
    EXPECT_EQ(contents.Group(0).Name, "Law");
    EXPECT_EQ(contents.Group(0).First, 0u);
    EXPECT_EQ(contents.Group(0).Last, 3u);
    EXPECT_EQ(contents.Group(1).Name, "Chapters");
    EXPECT_EQ(contents.Group(1).Last, 2u);
}

TEST_P(BookRoundTrip, VersesRangesAndPositionIndex) {
    // The unit's position goes with each of its verses. Positions 0 and 4 are absent because the
    // heading has no verse and the rest of the chapter has only a range.
    const std::pair<uint32_t, uint32_t> verses[] = {{MakeRef24(1, 1, 1), 1},
                                                    {MakeRef24(1, 1, 2), 2},
                                                    {MakeRef24(1, 1, 3), 3},
                                                    {MakeRef24(1, 2, 1), 5},
                                                    {MakeRef24(2, 1, 1), 6}};
    ASSERT_EQ(FMap->VerseCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(FMap->VerseEntry(i).Ref, verses[i].first);
        EXPECT_EQ(FMap->VerseEntry(i).Position, verses[i].second);
    }
    ASSERT_EQ(FMap->RangeCount(), 2);
    const TRangeEntry chapterEnd = FMap->RangeEntry(0);
    EXPECT_EQ(chapterEnd.First, MakeRef24(1, 1, 4));
    EXPECT_EQ(chapterEnd.Last, MakeRef24(1, 1, 0));
    EXPECT_EQ(chapterEnd.Position, 4u);
    // A last verse of 0 reaches to the end of the chapter.
    EXPECT_TRUE(chapterEnd.Contains(MakeRef24(1, 1, 200)));
    EXPECT_FALSE(chapterEnd.Contains(MakeRef24(1, 2, 1)));
    EXPECT_EQ(FMap->RangeEntry(1).Last, MakeRef24(1, 2, 3));

    // One row of the position index, which merges single verses and ranges. Last is 0 for a single
    // verse.
    struct TExpect {
        uint32_t Position;
        bool IsRange;
        uint32_t First, Last;
    };
    // Five verses and two ranges make seven rows in order of position. Position 5 has both kinds,
    // and there the single verse comes before the range.
    const TExpect index[] = {
        {1, false, MakeRef24(1, 1, 1), 0}, {2, false, MakeRef24(1, 1, 2), 0},
        {3, false, MakeRef24(1, 1, 3), 0}, {4, true, MakeRef24(1, 1, 4), MakeRef24(1, 1, 0)},
        {5, false, MakeRef24(1, 2, 1), 0}, {5, true, MakeRef24(1, 2, 1), MakeRef24(1, 2, 3)},
        {6, false, MakeRef24(2, 1, 1), 0},
    };
    ASSERT_EQ(FMap->PositionIndexCount(), 7);
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(FMap->PositionIndexEntry(i).Position, index[i].Position) << i;
        // PositionIndexEntry gives the bare row, while IndexedVerse also fetches the verse or
        // range it refers to, so both are checked against the same position.
        const TIndexedVerse v = FMap->IndexedVerse(i);
        EXPECT_EQ(v.IsRange, index[i].IsRange) << i;
        EXPECT_EQ(v.First, index[i].First) << i;
        EXPECT_EQ(v.Last, index[i].Last) << i;
        EXPECT_EQ(v.Position, index[i].Position) << i;
    }

    EXPECT_EQ(FMap->ParagraphWidth(), 1);
    // The unit at position p has paragraph entry p here, and the numbers up to 6 fit the one-byte
    // width.
    for (int32_t p = 0; p < 7; ++p) EXPECT_EQ(FMap->ParagraphEntry(p), p);
}

TEST_P(BookRoundTrip, DatesAndTours) {
    ASSERT_EQ(FMap->DateCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const TDateDesc& d = FBook.Dates[i];
        const TDateEntry e = FMap->DateEntry(i);
        EXPECT_EQ(e.Month, d.Month);
        EXPECT_EQ(e.Day, d.Day);
        EXPECT_EQ(e.ItemCount, d.Items.size());
        // A date's position is that of its first item, so the third date gives 5 although its
        // second item is at 6.
        EXPECT_EQ(FMap->DatePosition(i), d.Items[0].Position);
        const auto items = FMap->DateItems(i);
        ASSERT_EQ(items.size(), d.Items.size());
        for (size_t k = 0; k < items.size(); ++k) {
            EXPECT_EQ(items[k].Position, d.Items[k].Position);
            EXPECT_EQ(items[k].Caption, d.Items[k].Caption);
        }
        // Versions without a year table give 0 in place of the described year.
        EXPECT_EQ(FMap->DateYear(i), FMap->HasYearTable() ? d.Year : 0);
    }

    ASSERT_EQ(FMap->TourCount(), 2);
    for (int32_t t = 0; t < 2; ++t) {
        const TTourDesc& d = FBook.Tours[t];
        const TTourEntry tour = FMap->Tour(t);
        EXPECT_EQ(tour.Kind, d.Kind);
        EXPECT_EQ(tour.GroupingLevel, d.GroupingLevel);
        // The kind is the low byte and the grouping level the next one, so the second tour, with 2
        // and 2, gives 514.
        EXPECT_EQ(tour.Head, uint32_t{d.Kind} | (uint32_t{d.GroupingLevel} << 8));
        EXPECT_EQ(tour.Title, d.Title);
        EXPECT_EQ(tour.Image, d.Image);
        ASSERT_EQ(tour.Contents.Count(), int32_t(d.Contents.Entries.size()));
        for (int32_t k = 0; k < tour.Contents.Count(); ++k) {
            EXPECT_EQ(tour.Contents.EntryPosition(k), d.Contents.Entries[k].Position);
            EXPECT_EQ(tour.Contents.EntryName(k), d.Contents.Entries[k].Name);
            EXPECT_EQ(tour.Contents.Entry(k).IsTopic(), d.Contents.Entries[k].Topic);
        }
        ASSERT_EQ(tour.Contents.GroupCount(), int32_t(d.Contents.Groups.size()));
    }
    EXPECT_EQ(FMap->Tour(1).Contents.Group(0).Name, "All");
}

TEST_P(BookRoundTrip, StrongsHeadwordsGroupsAndBookmarks) {
    ASSERT_TRUE(FMap->HasStrongs());
    ASSERT_EQ(FMap->StrongsCount(), 6);
    // Table A by number (Hebrew negative), then suffix byte.
    const std::tuple<int16_t, uint8_t, uint32_t> a[] = {
        {int16_t(~7225), ' ', 1},
        {int16_t(~430), ' ', 1},
        {25, ' ', 3},
        {25, 'a', 3},
        {26, ' ', 5},
        {216, ' ', 3},
    };
    // Signed order puts ~7225, which is -7226, before ~430, which is -431. The space suffix sorts
    // before 'a', so plain 25 moves ahead of 25a although the description has them the other way
    // round.
    for (int32_t i = 0; i < 6; ++i) {
        const TStrongsEntry e = FMap->StrongsEntry(i);
        EXPECT_EQ(std::make_tuple(e.Number, e.Suffix, e.Position), a[i]) << i;
    }
    // Table B by key position, each pointing at its own table A entry.
    const std::pair<uint32_t, int16_t> b[] = {
        {1, int16_t(~7225)}, {1, int16_t(~430)}, {3, 216}, {3, 25}, {3, 25}, {4, 26}};
    // The key position is the entry's position unless the description names another: 26 has
    // position 5 but key 4. Entries with equal keys stay in the order of the description, so 216
    // precedes both 25s.
    for (int32_t i = 0; i < 6; ++i) {
        const TStrongsKey key = FMap->StrongsKey(i);
        EXPECT_EQ(key.KeyPosition, b[i].first) << i;
        EXPECT_EQ(FMap->StrongsEntryAt(key.EntryOffset).Number, b[i].second) << i;
    }
    // Both 25s share a number and a key, so only the suffix shows that key 3 leads to the 'a'
    // entry and not to the plain one.
    EXPECT_EQ(FMap->StrongsEntryAt(FMap->StrongsKey(3).EntryOffset).Suffix, 'a');

    ASSERT_TRUE(FMap->HasHeadwords());
    ASSERT_EQ(FMap->HeadwordCount(), 3);
    // Headwords come back in the order of the description, unsorted, which the groups rely on as
    // they name headwords by index.
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(FMap->Headword(i).Text, FBook.Headwords[i].Text);
        EXPECT_EQ(FMap->Headword(i).Position, FBook.Headwords[i].Position);
    }
    ASSERT_EQ(FMap->SyncGroupCount(), 2);
    EXPECT_EQ(FMap->SyncGroup(1).Name, "Hebrew");
    EXPECT_EQ(FMap->SyncGroup(1).First, 2u);
    EXPECT_EQ(FMap->SyncGroup(0).Last, 1u);

    ASSERT_TRUE(FMap->HasBookmarks());
    const std::pair<std::string, uint32_t> marks[] = {
        {"Alpha", 0}, {"ALPHA", 1}, {"beta", 3}, {"zeta", 6}};
    ASSERT_EQ(FMap->BookmarkCount(), 4);
    // Sorted without regard to case. Alpha and ALPHA tie and stay in the order they were described
    // in.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(FMap->Bookmark(i).Name, marks[i].first);
        EXPECT_EQ(FMap->Bookmark(i).Position, marks[i].second);
    }
}

// Crosses 21 versions with both values of each flag, which makes 84 variants of every test above.
INSTANTIATE_TEST_SUITE_P(Versions, BookRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(kVersions), ::testing::Bool(),
                                            ::testing::Bool()),
                         [](const auto& p) {
                             // Gives names such as 3_8_4_62_zlib_utf8. They must differ between
                             // variants, so all three parameters are included.
                             return Name(std::get<0>(p.param)) +
                                    (std::get<1>(p.param) ? "_zlib" : "_stored") +
                                    (std::get<2>(p.param) ? "_utf8" : "_8bit");
                         });

}  // namespace
}  // namespace orinthe
