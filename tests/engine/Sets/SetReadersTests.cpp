// The set volume manager, its cache file and the set reader, on a three-volume set written with
// the book writer (SetFixtures.h has its numbers) and on small sets made for one case.
#include "engine/Sets/SetReaders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/BookFixtures.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MapFiles.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Readers/Readers.h"
#include "engine/SetFixtures.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr TVerseRef V(uint32_t book, uint32_t chapter, uint32_t verse) {
    return MakeRef24(book, chapter, verse);
}

// Returns the message of an internal exception. The fixed text for no exception lets a test
// compare strings in either case; an exception of another type passes through and fails the test.
std::string ThrowMessage(const std::function<void()>& f) {
    try {
        f();
    } catch (const EInternalException& e) {
        return e.what();
    }
    return "(no exception)";
}

// ---- The cache record and its file

TEST(SetVolumeRecordTest, RoundTripsThroughItsFiftyNineBytes) {
    TSetVolumeRecord r;
    // Negative numbers and a position count above 65535 show that the fields keep their sign and
    // their full width.
    r.BookID = {12, -7};
    r.FileAge = -1;
    r.SectionCount = 10;
    r.PositionCount = 70000;
    r.DateCount = 3;
    // A date packs the year from bit 16 up, the month from bit 8 and the day below, so dates
    // compare in order as plain integers: 2024-02-29 is 132645405.
    r.FirstDate = (2024 << 16) | (2 << 8) | 29;
    r.EntryCount = 5;
    r.TopLevelCount = 2;
    r.FirstVerse = static_cast<int32_t>(V(40, 1, 1));
    r.TourCount = 1;
    r.AddBibleBook(0);
    r.AddBibleBook(40);
    r.AddBibleBook(87);
    r.AddBibleBook(88);  // outside the bit set: ignored
    r.StrongsCount = 9;
    const std::string bytes = EncodeSetVolumeRecord(r);
    ASSERT_EQ(bytes.size(), kSetVolumeRecordSize);
    EXPECT_EQ(static_cast<uint8_t>(bytes[44 + 5]), 1u);  // book 40: byte 5, bit 0
    // The bit set for Bible books takes 11 bytes from offset 44, one bit a book from 0 to 87: book
    // 87 is byte 10, bit 7, which gives 0x80.
    EXPECT_EQ(static_cast<uint8_t>(bytes[44 + 10]), 0x80u);
    EXPECT_EQ(DecodeSetVolumeRecord(bytes), r);
    EXPECT_TRUE(r.HoldsBibleBook(87));
    EXPECT_FALSE(r.HoldsBibleBook(88));
}

TEST(SetCacheFileNameTest, ShortNamesThatCouldLeaveTheCacheFolderAreMadeSafe) {
    struct Case {
        std::string ShortName, FileName, Expected;
    };
    // Each slash, backslash or line break becomes one underscore, so the name cannot hold a folder
    // part: "../../evil" gives ".._.._evil". A short name of ".." is not used at all, and the set
    // file's own name, "dots", takes its place.
    const std::vector<Case> cases = {
        {"MHC", "mhc.set", "MHC.svd"},
        {"../../evil", "e.set", ".._.._evil.svd"},
        {"..\\..\\x", "x.set", ".._.._x.svd"},
        {"/etc/passwd", "p.set", "_etc_passwd.svd"},
        {"..", "dots.set", "dots.svd"},
        {"", "nameless.set", "nameless.svd"},
        {"", "", "set.svd"},
        {"a\nb", "x.set", "a_b.svd"},
    };
    for (const Case& c : cases) {
        TLibrarySet set;
        set.ShortName = c.ShortName;
        set.FileName = c.FileName;
        EXPECT_EQ(SetCacheFileName(set), c.Expected) << c.ShortName;
        // The displayed name stays as it is.
        EXPECT_EQ(set.ShortName, c.ShortName);
    }
}

// ---- The volume manager on the three-volume set

class SetVolumeMgrTest : public ::testing::Test {
  protected:
    test::TSetFixture F;
};

TEST_F(SetVolumeMgrTest, CountsTheVolumesAndNumbersThroughThem) {
    auto mgr = F.NewMgr();
    EXPECT_FALSE(mgr->CacheWasValid());
    EXPECT_EQ(mgr->CachePath(), SharedFilePath("Cache", "TVS.svd"));
    ASSERT_EQ(mgr->VolumeCount(), 3);
    // Sections are 4 + 4 + 4 and positions 5 + 4 + 3, so both totals are 12; the bases checked
    // below tell the two counts apart.
    EXPECT_EQ(mgr->SectionCount(), 12);
    EXPECT_EQ(mgr->PositionCount(), 12);
    EXPECT_EQ(mgr->EntryCount(), 8);
    EXPECT_EQ(mgr->TopLevelCount(), 5);
    EXPECT_EQ(mgr->DateCount(), 5);
    EXPECT_EQ(mgr->StrongsCount(), 3);
    EXPECT_TRUE(mgr->HasTours());
    EXPECT_EQ(mgr->GetVolumeData(1).PositionBase, 5);
    EXPECT_EQ(mgr->GetVolumeData(2).SectionBase, 8);
    EXPECT_EQ(mgr->GetVolumeData(1).Stored.FirstDate, (7 << 8) | 1);
    EXPECT_EQ(mgr->GetFirstVerse(0), V(1, 1, 1));
    EXPECT_EQ(mgr->GetFirstVerse(1), V(2, 2, 1));
    EXPECT_EQ(mgr->GetFirstVerse(2), V(40, 1, 1));
    EXPECT_THAT(mgr->BookVolumes(2), ElementsAre(0, 1));
    EXPECT_THAT(mgr->BookVolumes(3), ElementsAre(1));
    EXPECT_THAT(mgr->BookVolumes(40), ElementsAre(2));
    EXPECT_TRUE(mgr->BookVolumes(66).empty());
    EXPECT_EQ(mgr->IndexOfVolume({50, 3}), 2);
    EXPECT_EQ(mgr->IndexOfVolume({50, 9}), -1);
    EXPECT_EQ(ThrowMessage([&] { mgr->GetVolumeData(3); }), "Volumes Index out of range 3");

    // These calls change their argument from a number in the set to one in the volume found: entry
    // 7 less volume 2's base of 6 is 1. A second call must therefore start from a fresh copy.
    int32_t position = 5;
    EXPECT_EQ(mgr->PositionToVolume(position), 1);
    EXPECT_EQ(position, 0);
    int32_t entry = 7;
    EXPECT_EQ(mgr->EntryToVolume(entry), 2);
    EXPECT_EQ(entry, 1);
    int32_t date = 4;
    EXPECT_EQ(mgr->DateToVolume(date), 2);
    EXPECT_EQ(date, 0);
    int32_t top = 3;
    EXPECT_EQ(mgr->TopLevelToVolume(top), 1);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(mgr->VolumePositionToSet(3, 1), 8);
    // -1 means no position and passes unchanged, as adding the base would make it 4, a real
    // position of volume 0.
    EXPECT_EQ(mgr->VolumePositionToSet(-1, 1), -1);
    // Volume 1 has positions 0 to 3. Unchecked, 4 would become 9, the first position of volume 2.
    EXPECT_EQ(ThrowMessage([&] { mgr->VolumePositionToSet(4, 1); }), "Assertion failure");
    EXPECT_TRUE(mgr->IsPositionInVolume(3, 1));
    EXPECT_FALSE(mgr->IsPositionInVolume(4, 1));
}

TEST_F(SetVolumeMgrTest, AValidCacheIsReadWithoutOpeningAVolume) {
    F.NewMgr();
    const std::string bytes = platform::ReadWholeFile(SharedFilePath("Cache", "TVS.svd"));
    EXPECT_EQ(bytes.size(), 3 * kSetVolumeRecordSize);

    auto mgr = F.NewMgr();
    EXPECT_TRUE(mgr->CacheWasValid());
    EXPECT_EQ(F.Files.OpenFileCount(), 0u);
    for (int32_t v = 0; v < 3; ++v) EXPECT_FALSE(mgr->IsVolumeOpen(v));
    EXPECT_EQ(mgr->PositionCount(), 12);

    // Volumes open one by one, and close together.
    mgr->OpenVolume(1);
    EXPECT_TRUE(mgr->IsVolumeOpen(1));
    EXPECT_FALSE(mgr->IsVolumeOpen(0));
    EXPECT_EQ(F.Files.OpenFileCount(), 2u);
    mgr->CloseVolumes();
    EXPECT_EQ(F.Files.OpenFileCount(), 0u);
}

TEST_F(SetVolumeMgrTest, ADamagedOrStaleCacheIsRebuilt) {
    const std::string cache = SharedFilePath("Cache", "TVS.svd");
    F.NewMgr();
    const std::string good = platform::ReadWholeFile(cache);

    struct Case {
        const char* What;
        std::function<void()> Damage;
    };
    // Each case breaks something else: 100 bytes are not a whole number of 59-byte records, 236
    // bytes are four records, and a repeated record leaves the right size but the wrong books. The
    // cases run in order, each on the good cache that the rebuild before it left.
    const std::vector<Case> cases = {
        {"cut short", [&] { platform::WriteFileAtomic(cache, good.substr(0, 100)); }},
        {"one record too many",
         [&] { platform::WriteFileAtomic(cache, good + good.substr(0, kSetVolumeRecordSize)); }},
        {"a record twice",
         [&] {
             platform::WriteFileAtomic(cache, good.substr(0, kSetVolumeRecordSize) +
                                                  good.substr(0, 2 * kSetVolumeRecordSize));
         }},
        {"a negative count",
         [&] {
             std::string bad = good;
             // Byte 15 of a record is the high byte of its section count, stored low byte first,
             // so 4 becomes 0xFF000004, which is negative.
             bad[kSetVolumeRecordSize + 15] = '\xFF';  // volume 1's section count
             platform::WriteFileAtomic(cache, bad);
         }},
        {"a volume file touched",
         [&] {
             // The cache itself stays intact here. The new file date reaches the library through
             // Rebuild and no longer agrees with the date in the record.
             platform::SetFileDate(F.VolumeFiles[1], test::LocalTime(2001, 3, 4));
             F.Rebuild();
         }},
    };
    for (const Case& c : cases) {
        c.Damage();
        auto mgr = F.NewMgr();
        EXPECT_FALSE(mgr->CacheWasValid()) << c.What;
        EXPECT_EQ(mgr->PositionCount(), 12) << c.What;
        EXPECT_EQ(mgr->GetVolumeData(1).Stored.SectionCount, 4) << c.What;
        EXPECT_EQ(platform::ReadWholeFile(cache).size(), 3 * kSetVolumeRecordSize) << c.What;
        EXPECT_TRUE(F.NewMgr()->CacheWasValid()) << c.What;
    }
}

TEST_F(SetVolumeMgrTest, RemovingAVolumeRenumbersTheSetAndRebuildsTheCache) {
    F.NewMgr();
    std::filesystem::remove_all(F.Library.Lib + "vol1");
    F.Rebuild();
    auto mgr = F.NewMgr();
    EXPECT_FALSE(mgr->CacheWasValid());
    ASSERT_EQ(mgr->VolumeCount(), 2);
    EXPECT_EQ(mgr->GetVolumeID(1), (TBookID{50, 3}));
    // Book 50-3 moves from index 2 to 1, and its base drops from 9 to 5, as only volume 0 lies
    // before it.
    EXPECT_EQ(mgr->GetVolumeData(1).PositionBase, 5);
    EXPECT_EQ(mgr->PositionCount(), 8);
}

TEST_F(SetVolumeMgrTest, ACacheThatCannotBeWrittenKeepsTheCountsInMemory) {
    // A file where the cache folder should be.
    std::filesystem::remove_all(SharedFolderPath("Cache"));
    const std::string folder = SharedFolderPath("Cache");
    // The path ends in a separator. Without its last character it names a plain file, under which
    // no cache file can be made.
    platform::WriteFileAtomic(folder.substr(0, folder.size() - 1), "not a folder");
    auto mgr = F.NewMgr();
    EXPECT_FALSE(mgr->CacheWasValid());
    EXPECT_EQ(mgr->SectionCount(), 12);
}

TEST_F(SetVolumeMgrTest, VerseLookupsPickTheVolumeThatHoldsTheVerse) {
    auto mgr = F.NewMgr();
    struct Case {
        TVerseRef Ref;
        int32_t Volume;
    };
    // A lookup that fits nothing answers 0 and not -1, so a caller has to look in that volume to
    // learn whether the verse exists. Book 86 lies within the bit set of 0 to 87, but no volume
    // sets it.
    const std::vector<Case> cases = {
        {V(1, 1, 1), 0},   // one volume holds Genesis
        {V(2, 1, 1), 0},   // Exodus is split: the verse is in volume 0 itself
        {V(2, 2, 2), 1},   // ... and in volume 1
        {V(2, 7, 1), 1},   // in neither: the later volume that keeps the book
        {V(40, 1, 2), 2},  //
        {V(66, 1, 1), 0},  // no volume holds Revelation
        {0, 0},            // no book
        {V(86, 1, 1), 0},  // beyond the Bible books
    };
    for (const Case& c : cases) EXPECT_EQ(mgr->VolumeOfVerse(c.Ref), c.Volume) << std::hex << c.Ref;
}

TEST_F(SetVolumeMgrTest, DatesWithoutYearsCompareMonthAndDayOnly) {
    auto mgr = F.NewMgr();
    EXPECT_EQ(mgr->VolumeOfDate(2026, 1, 5), 0);
    // The answer is the last volume whose first date is not later: June 30 stays in volume 0,
    // though that volume's last date is February 1. If the year counted, 2026 would lie after each
    // yearless date and give volume 2.
    EXPECT_EQ(mgr->VolumeOfDate(2026, 6, 30), 0);
    EXPECT_EQ(mgr->VolumeOfDate(2026, 7, 1), 1);
    EXPECT_EQ(mgr->VolumeOfDate(2026, 12, 25), 2);
    EXPECT_EQ(mgr->VolumeOfDate(0, 8, 15), 1);
}

TEST_F(SetVolumeMgrTest, AddBookMustBeCalledBeforeTheCacheIsMade) {
    auto empty = std::make_shared<TLibrarySet>();
    empty->ShortName = "none";
    // No library book has the id 77-1, so no volume is added and the count has nothing to work on.
    empty->Books = {{77, 1}};
    EXPECT_EQ(ThrowMessage([&] { TSetVolumeMgr(empty, nullptr, F.Manager->Books()); }),
              "Addbook must be called before CreateCacheFile");
}

// ---- Small sets made for one case

class SmallSetTest : public ::testing::Test {
  protected:
    // Volumes (51, 1..n) with the given descriptions, all in one set.
    std::unique_ptr<TSetVolumeMgr> MakeSet(const std::vector<TBookDesc>& volumes) {
        // Writes each description under its own folder and replaces its id with 51 and its place,
        // counted from 1. Call this once in a test: a second call would use the same folders and
        // ids again.
        auto set = std::make_shared<TLibrarySet>();
        set->ShortName = "small";
        for (size_t i = 0; i < volumes.size(); ++i) {
            TBookDesc d = volumes[i];
            d.Pub = 51;
            d.Book = static_cast<int32_t>(i + 1);
            const std::string base = F.Dir.Folder() + "v" + std::to_string(i) + "/v";
            std::filesystem::create_directories(F.Dir.Folder() + "v" + std::to_string(i));
            WriteBook(d, base + ".dat");
            auto book = std::make_shared<TLibraryBook>();
            book->PubNum = d.Pub;
            book->BookNum = d.Book;
            book->FileName = base + ".mbp";
            Books.Add(book);
            set->Books.push_back(book->GetBookID());
        }
        return std::make_unique<TSetVolumeMgr>(set, nullptr, Books,
                                               [this] { return NewFileOpener(Files); });
    }

    test::TLibraryFixture F;
    TLibraryBookList Books;
    TFileManager Files;
};

TEST_F(SmallSetTest, SectionsOfTenTwentyAndFive) {
    // PlainBook(n) has a head block and n text blocks.
    auto mgr = MakeSet({test::PlainBook(9), test::PlainBook(19), test::PlainBook(4)});
    // The head block makes each count one more than its argument: 10 + 20 + 5 = 35, with bases 0,
    // 10 and 30. The cases take the first and last section of each volume, where a base wrong by
    // one would show.
    EXPECT_EQ(mgr->SectionCount(), 35);
    struct Case {
        int32_t Section, Volume, Local;
    };
    for (const Case& c :
         std::vector<Case>{{0, 0, 0}, {9, 0, 9}, {10, 1, 0}, {29, 1, 19}, {30, 2, 0}, {34, 2, 4}}) {
        int32_t s = c.Section;
        EXPECT_EQ(mgr->SectionToVolume(s), c.Volume) << c.Section;
        EXPECT_EQ(s, c.Local) << c.Section;
    }
    int32_t beyond = 35;
    EXPECT_EQ(ThrowMessage([&] { mgr->SectionToVolume(beyond); }), "Assertion failure");
    EXPECT_EQ(mgr->VolumeSectionToSet(4, 2), 34);
    EXPECT_EQ(ThrowMessage([&] { mgr->VolumeSectionToSet(5, 2); }), "Assertion failure");
    // A volume without verse tables holds only book 0 and serves no verse.
    EXPECT_TRUE(mgr->GetVolumeData(1).Stored.HoldsBibleBook(0));
    EXPECT_TRUE(mgr->BookVolumes(1).empty());
}

TEST_F(SmallSetTest, DatesWithYearsCompareTheWholeDate) {
    TBookDesc first = test::PlainBook(1);
    first.Dates = {{3, 1, 2024, {{0, "a"}}}, {9, 1, 2024, {{1, "b"}}}};
    first.YearTable = true;
    TBookDesc second = test::PlainBook(1);
    second.Dates = {{1, 1, 2025, {{0, "c"}}}};
    second.YearTable = true;
    auto mgr = MakeSet({first, second});
    EXPECT_EQ(mgr->GetVolumeData(1).FirstDate, (2025 << 16) | (1 << 8) | 1);
    // By month and day alone, December 31 would fall in volume 1, whose first date is January 1.
    // With years, 2024-12-31 comes before 2025-01-01 and stays in volume 0.
    EXPECT_EQ(mgr->VolumeOfDate(2024, 12, 31), 0);
    EXPECT_EQ(mgr->VolumeOfDate(2025, 2, 1), 1);
    EXPECT_EQ(mgr->VolumeOfDate(2023, 6, 1), 0);
}

TEST_F(SmallSetTest, HeadwordGroupsMergeByNameWithoutRegardToCase) {
    TBookDesc greek = test::PlainBook(3);
    greek.Headwords = {{"alpha", 1}, {"beta", 2}};
    greek.HeadwordGroups = {{"Greek", 0, 1}};
    greek.MinMapSections = 11;
    TBookDesc mixed = test::PlainBook(3);
    mixed.Headwords = {{"aleph", 1}, {"gamma", 2}};
    mixed.HeadwordGroups = {{"Hebrew", 0, 0}, {"greek", 1, 1}};
    mixed.MinMapSections = 11;
    auto mgr = MakeSet({greek, mixed});
    auto set = std::make_shared<TLibrarySet>(mgr->Set());
    mgr.reset();
    TSetReader reader(set, Books[0], Books, [this] { return NewFileOpener(Files); });
    const std::shared_ptr<IMainTopics> topics = reader.GetMainTopics();
    EXPECT_FALSE(topics->IsFromContents());
    EXPECT_EQ(topics->GetCount(), 4);
    ASSERT_EQ(topics->GetGroupCount(), 2);
    EXPECT_EQ(topics->GetGroupName(0), "Greek");
    EXPECT_EQ(topics->GetGroupName(1), "Hebrew");
    // The first spelling found, "Greek", names the merged group. Selecting it leaves out aleph,
    // which belongs to "Hebrew".
    topics->SetGroup(0);
    std::vector<std::pair<std::string, int32_t>> rows;
    for (int32_t i = 0; i < topics->GetCount(); ++i)
        rows.emplace_back(topics->GetCaption(i, false), topics->GetPosition(i));
    // Volume 1's "greek" is its second group; its positions follow volume 0's three.
    EXPECT_THAT(rows, ElementsAre(std::pair<std::string, int32_t>{"alpha", 1},
                                  std::pair<std::string, int32_t>{"beta", 2},
                                  std::pair<std::string, int32_t>{"gamma", 5}));
    int32_t group = 0;
    EXPECT_EQ(topics->FindByPosition(5, group), 2);
    EXPECT_EQ(group, 0);
}

// ---- The set reader

class SetReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { R = F.NewReader(); }

    test::TSetFixture F;
    // Declared after F so that it is destroyed first: its opener factory uses the file manager in
    // F.
    std::shared_ptr<TSetReader> R;
};

TEST_F(SetReaderTest, OpeningTheSetOpensNoVolume) {
    EXPECT_EQ(F.Files.OpenFileCount(), 0u);
    // The counts come from the volume manager's records, so no volume has to be open. Asking about
    // a pointer that lies in no volume must not open one either.
    EXPECT_EQ(R->GetSectionCount(), 12);
    EXPECT_EQ(R->GetFileName(), F.VolumeBook(0)->FileName);
    EXPECT_FALSE(R->ContainsPointer(R.get()));
    EXPECT_EQ(F.Files.OpenFileCount(), 0u);
    R->Close();
}

TEST_F(SetReaderTest, PagesAnswerForTheVolumeLastShown) {
    std::string page;
    R->GetPage(9, page, "", "");
    EXPECT_THAT(page, HasSubstr("Volume Three"));
    EXPECT_EQ(R->CurrentVolume(), 2);
    EXPECT_EQ(R->GetBookID(), (TBookID{50, 3}));
    EXPECT_EQ(R->GetBaseFolder(), F.Library.Lib + "vol2/");
    EXPECT_EQ(R->GetBookType(), static_cast<uint8_t>(TBookType::btBible));
    R->GetPage(6, page, "", "");
    EXPECT_THAT(page, HasSubstr("Now there arose"));
    EXPECT_EQ(R->GetBookID(), (TBookID{50, 2}));
    // Only GetPage moves the current volume.
    R->GetSectionStart(2);
    EXPECT_EQ(R->GetBookID(), (TBookID{50, 2}));
}

TEST_F(SetReaderTest, SectionsAndPositionsCountThroughTheVolumes) {
    EXPECT_EQ(R->SectionFromPosition(5), 5);  // volume 1's position 0 lies in its section 1
    EXPECT_EQ(R->SectionFromPosition(8), 7);
    EXPECT_EQ(R->SectionFromPosition(11), 11);
    EXPECT_EQ(R->GetSectionStart(6), 6);
    // The end is the last position in the section and not one past it: section 6 holds Exodus 2:1
    // and 2:2, positions 6 and 7.
    EXPECT_EQ(R->GetSectionEnd(6), 7);
    EXPECT_EQ(R->GetSectionStart(11), 10);
    // Volume 2 has a second head block, so its section 3 belongs to local head 2, section 10 of
    // the set, and not to 8.
    EXPECT_EQ(R->GetHeadSection(11), 10);
    EXPECT_EQ(R->GetHeadSection(7), 4);
    EXPECT_EQ(R->GetAnchorName(7), "fs2");  // pages keep the volume's own anchors
    EXPECT_EQ(ThrowMessage([&] { R->SectionFromPosition(12); }), "Assertion failure");
}

TEST_F(SetReaderTest, StepSectionsCrossesVolumeBoundariesBothWays) {
    struct Case {
        int32_t From, Count;
        bool Result;
        int32_t To;
    };
    // Head blocks are passed over and do not count as steps: from 3, section 4 is volume 1's head,
    // so one step ends at 5. From 2 by 2, volume 0 has just one text section left, so the count
    // starts afresh in volume 1 and ends at 6.
    const std::vector<Case> cases = {
        {3, 1, true, 5},     // last text section of volume 0 to the first of volume 1
        {5, -1, true, 3},    // and back
        {2, 2, true, 6},     // the step made in volume 0 is not carried over
        {9, 1, true, 11},    // over volume 2's second head block
        {11, 1, false, 11},  // from the last section of the last volume
        {1, -1, false, 0},   // before the first text section
    };
    for (const Case& c : cases) {
        int32_t section = c.From;
        EXPECT_EQ(R->StepSections(section, c.Count), c.Result) << c.From << " by " << c.Count;
        // The section can change even on failure: the last case returns false and still moves from
        // 1 to 0.
        EXPECT_EQ(section, c.To) << c.From << " by " << c.Count;
    }
}

TEST_F(SetReaderTest, VersesFindTheirVolumeAndComeBackInSetPositions) {
    int32_t position = 0;
    EXPECT_TRUE(R->LocationToPosition(V(2, 2, 2), position));
    EXPECT_EQ(position, 7);
    EXPECT_TRUE(R->LocationToPosition(V(40, 1, 1), position));
    EXPECT_EQ(position, 10);
    // A verse the volume lacks is -1, not the last position of the volume before.
    EXPECT_FALSE(R->LocationToPosition(V(3, 2, 1), position));
    EXPECT_EQ(position, -1);
    EXPECT_EQ(R->FindVersePosition(V(3, 1, 1)), 8);
    EXPECT_EQ(R->FindVersePosition(V(66, 1, 1)), -1);

    TVerseRef ref = V(2, 2, 1);
    EXPECT_FALSE(R->NormalizeLocation(ref));

    int32_t at = 6;
    const TVerseRange range = R->PositionToLocation(at, false);
    EXPECT_EQ(range.Start, V(2, 2, 1));
    EXPECT_EQ(at, 6);
    // Advancing from a volume's last verse reaches the next volume's first.
    at = 4;
    // The range is that of the starting position, while the argument moves on. Position 5 is
    // volume 1's title page and has no verse, so the step from 4 ends at 6.
    EXPECT_EQ(R->PositionToLocation(at, true).Start, V(2, 1, 1));
    EXPECT_EQ(at, 6);
    at = 11;
    R->PositionToLocation(at, true);
    EXPECT_EQ(at, -1);
    EXPECT_EQ(R->GetVerseEnd(10), 10);
    EXPECT_EQ(R->GetScrollRange(10, 1).Position, 11);

    // Verse-table entries stay the volume's own, both ways.
    const int32_t entry = R->GetVerseEntryIndex(7);
    EXPECT_EQ(entry, 1);
    // An entry number does not tell its volume, so the caller passes a place in the same volume
    // with it, here 6.
    EXPECT_EQ(R->GetVerseEntryLocation(6, entry), V(2, 2, 2));

    std::vector<int32_t> positions;
    EXPECT_TRUE(R->GetRangePositions({{V(2, 1, 1), V(2, 2, 2)}}, positions, false));
    // The range crosses from volume 0 to volume 1 and leaves out the title page at 5.
    EXPECT_THAT(positions, ElementsAre(4, 6, 7));
    EXPECT_TRUE(R->ContainsRanges({{V(3, 1, 1), 0}}));
    EXPECT_FALSE(R->ContainsRanges({{V(5, 1, 1), 0}}));
}

TEST_F(SetReaderTest, DatesOfAYearlessDevotionalOpenAtTodaysReading) {
    EXPECT_EQ(R->Dates().GetDateCount(), 5);
    const TDateEntryRef july = R->Dates().GetDateEntry(2);
    EXPECT_EQ(july.Month, 7);
    EXPECT_EQ(R->Dates().GetDatePosition(july), 6);
    EXPECT_EQ(R->Dates().GetDateItems(july).at(0).Caption, "July");
    EXPECT_EQ(R->Dates().GetDateYear(july), 0);

    struct Case {
        int32_t Month, Day;
        uint8_t FoundMonth;
    };
    // An exact date finds itself. Between two dates the later one is taken, so July 15 gives
    // August 1 and not July 1.
    for (const Case& c : std::vector<Case>{{1, 1, 1}, {7, 15, 8}, {12, 1, 12}, {2, 1, 2}}) {
        const TDateEntryRef found = R->Dates().FindDate(c.Month, c.Day, 2026);
        EXPECT_EQ(found.Month, c.FoundMonth) << c.Month << "/" << c.Day;
    }
    TDateItemComplete date;
    EXPECT_TRUE(R->Dates().GetDateOfPosition(8, date));
    EXPECT_EQ(date.Entry.Month, 8);

    TDateEntryRef foreign;
    // The reader finds an entry's volume by the address it carries. This one points into the
    // test's own stack, which lies in no volume, so entries have to come from the reader itself.
    foreign.Address = reinterpret_cast<const uint8_t*>(&foreign);
    EXPECT_EQ(ThrowMessage([&] { R->Dates().GetDatePosition(foreign); }),
              "VolIndexFromPointer matched no volume!");
}

TEST_F(SetReaderTest, StrongsPositionsOfLaterVolumesAreConvertedAtPositionZeroToo) {
    EXPECT_EQ(R->Strongs().GetStrongsCount(), 3);
    std::vector<int32_t> positions;
    EXPECT_TRUE(R->Strongs().FindStrongsPositions("G25", positions));
    // G25 is at position 0 of volume 1, so 0 has to be treated as a position and get its base: 0 +
    // 5 = 5.
    EXPECT_THAT(positions, ElementsAre(2, 5));
    positions.clear();
    EXPECT_TRUE(R->Strongs().FindStrongsPositions("H7225", positions));
    EXPECT_THAT(positions, ElementsAre(10));
    // The section's numbers keep the volume's positions, as its page does.
    const TStrongsSectionArray strongs = R->Strongs().GetSectionStrongs(10);
    ASSERT_EQ(strongs.size(), 1u);
    EXPECT_EQ(strongs[0].Position, 1u);
}

// The list holds the set's positions only, whatever it held before: a number in no volume
// leaves it empty.
TEST_F(SetReaderTest, StrongsPositionsReplaceWhatTheListHeld) {
    const struct {
        const char* Number;
        bool Found;
        std::vector<int32_t> Positions;
    } cases[] = {
        {"G25", true, {2, 5}},
        {"H7225", true, {10}},
        {"G9999", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Number);
        // No case expects any of these numbers, so one left over would show.
        std::vector<int32_t> positions = {7, 0, 3};
        EXPECT_EQ(R->Strongs().FindStrongsPositions(c.Number, positions), c.Found);
        EXPECT_EQ(positions, c.Positions);
    }
}

TEST_F(SetReaderTest, HitsAcrossAVolumeBoundaryAreMarkedByEachVolume) {
    R->SetSearchTermHiLiteOn("<hit>");
    R->SetSearchTermHiLiteOff("</hit>");
    TOccurrenceList hits;
    hits.AddOccurrence(1, 0, 1);  // volume 0: "In the beginning"
    hits.AddOccurrence(6, 0, 1);  // volume 1: "Now there arose"
    // The word number counts from 0 within the position, so word 2 of "And a man of Levi" is
    // "man".
    hits.AddOccurrence(7, 2, 1);  // volume 1: "And a man"
    const std::string text = R->GetHitsText(hits, false, false);
    EXPECT_THAT(text, HasSubstr("<hit>In</hit> the beginning"));
    EXPECT_THAT(text, HasSubstr("<hit>Now</hit> there arose"));
    EXPECT_THAT(text, HasSubstr("And a <hit>man</hit>"));
    EXPECT_EQ(R->GetHitsText(TOccurrenceList(), false, false), "");

    // A list in volume positions goes to that volume as it is.
    TOccurrenceList local;
    local.AddOccurrence(1, 0, 1);
    // Position 1 means volume 1's first verse here. As a set position it would lie in volume 0 and
    // mark "In".
    EXPECT_THAT(R->GetVolumeHitsText(1, local), HasSubstr("<hit>Now</hit>"));

    // The hit list and the display options are the volumes' shared state.
    R->SetHitList(&hits);
    ASSERT_NE(R->GetHitList(), nullptr);
    EXPECT_EQ(R->GetHitList()->Count(), 3);
    R->State().SetShowStrongs(true);
    EXPECT_TRUE(F.Manager && R->VolumeMgr().GetVolumeBookReader(2)->State().GetShowStrongs());
}

TEST_F(SetReaderTest, AbsoluteStylesheetsReachVolumesOpenedLater) {
    // No volume is open yet at this point, so the setting has to be kept and handed to volume 2
    // when its reader is made.
    R->SetAbsoluteStylesheets(true);
    EXPECT_TRUE(R->GetAbsoluteStylesheets());
    EXPECT_TRUE(R->VolumeMgr().GetVolumeReader(2)->GetAbsoluteStylesheets());
}

TEST_F(SetReaderTest, BookmarksAnswerInTheirVolumesOwnPositions) {
    // The bookmark is in volume 1, where it is set position 7; the answer stays 2, so it has to be
    // read together with that volume.
    EXPECT_EQ(R->GetBookmarkPosition("mark"), 2);
    EXPECT_EQ(R->GetBookmarkPosition("none"), -1);
}

TEST_F(SetReaderTest, SetReaderConversions) {
    ISetReader& set = GetSetReader(*R);
    EXPECT_EQ(set.VolumeIndexOf({50, 2}), 1);
    EXPECT_EQ(set.VolumeIndexOf({50, 7}), -1);
    EXPECT_EQ(set.GetVolumeIDAt(9), (TBookID{50, 3}));
    // The volume comes first in these calls and the position second, the other way round from
    // VolumePositionToSet and IsPositionInVolume of the volume manager: volume 2, position 1 gives
    // 9 + 1 = 10.
    EXPECT_EQ(set.VolumeToSetPosition(2, 1), 10);
    EXPECT_EQ(set.SetToVolumePosition(10), 1);
    EXPECT_TRUE(set.IsPositionInVolume(2, 2));
    EXPECT_FALSE(set.IsPositionInVolume(2, 3));
    EXPECT_EQ(set.GetVolumeFirstVerse(1), V(2, 2, 1));
    int32_t entry = 4;
    EXPECT_EQ(set.VolumeOfTOCEntry(entry), 1);
    EXPECT_EQ(entry, 1);
    EXPECT_EQ(ThrowMessage([&] { set.GetVolumeIDAt(12); }), "Assertion failure");

    TBookReader single;
    EXPECT_THAT(ThrowMessage([&] { GetSetReader(single); }), HasSubstr("not a set reader"));
}

TEST_F(SetReaderTest, MainTopicsComeFromTheSetsContentsInSetPositions) {
    const std::shared_ptr<IMainTopics> topics = R->GetMainTopics();
    EXPECT_EQ(R->GetMainTopics(), topics);
    EXPECT_TRUE(topics->IsFromContents());
    ASSERT_EQ(topics->GetCount(), 3);
    std::vector<std::pair<std::string, int32_t>> rows;
    for (int32_t i = 0; i < topics->GetCount(); ++i)
        rows.emplace_back(topics->GetCaption(i, false), topics->GetPosition(i));
    EXPECT_THAT(rows, ElementsAre(std::pair<std::string, int32_t>{"Creation", 1},
                                  std::pair<std::string, int32_t>{"Bondage", 6},
                                  std::pair<std::string, int32_t>{"Genealogy", 10}));
    // The filter ignores case and finds Genealogy; Genesis is a contents entry but no main topic.
    topics->SetFilter("gen", nullptr);
    ASSERT_EQ(topics->GetCount(), 1);
    EXPECT_EQ(topics->GetPosition(0), 10);
    int32_t group = -1;
    // Row 1 is Bondage's place in the full list; the filter left only one row, which would be row
    // 0.
    EXPECT_EQ(topics->FindByPosition(6, group), 1);
    // From contents the groups are the set contents' groups, named by their first entries.
    ASSERT_EQ(topics->GetGroupCount(), 3);
    // Group 1 is "History", whose first entry is entry 3 of the set. "Law" keeps the place it got
    // from volume 0, and "law" is the third group.
    EXPECT_EQ(topics->GetGroupName(1), "Exodus continued");
    topics->SetGroup(0);  // "Law": volume 0's entries 0-2 to volume 1's 1-2
    // The filter "gen" would still hide both topics of this group, Creation and Bondage.
    topics->SetFilter("*", nullptr);
    EXPECT_EQ(topics->GetCount(), 2);
}

}  // namespace
}  // namespace orinthe
