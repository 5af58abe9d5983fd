// Highlight lists on real files in a temporary desktop folder: the merge, split and eraser rules
// as a table, the record layout, the file's life (round trip, empty list, retiring, a failed
// write), damaged files, the walk and the manager's cache.
#include "reading/Highlighting/Core/Highlighting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

constexpr TBookID kBook{7, 42};

THighlightRecord R(int32_t sp, uint16_t sw, int32_t ep, uint16_t ew, uint8_t pen) {
    THighlightRecord r;
    r.StartPosition = sp;
    r.StartOffset = sw;
    r.EndPosition = ep;
    r.EndOffset = ew;
    r.Pen = pen;
    r.FirstChars = "first";
    r.LastChars = "last";
    return r;
}

// Words of the unit at position 100.
THighlightRecord W(uint16_t first, uint16_t last, uint8_t pen) {
    return R(100, first, 100, last, pen);
}

// Leaves out the stored text ends, so comparisons through this form cover range and pen alone.
// Words 2 to 8 at position 100 with pen 3 read "100:2-100:8/3".
std::string Show(const THighlightRecord& r) {
    return std::to_string(r.StartPosition) + ":" + std::to_string(r.StartOffset) + "-" +
           std::to_string(r.EndPosition) + ":" + std::to_string(r.EndOffset) + "/" +
           std::to_string(r.Pen);
}

std::vector<std::string> Shown(const THighlightList& list) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < list.GetCount(); ++i) out.push_back(Show(list.GetItem(i)));
    return out;
}

class HighlightListTest : public ::testing::Test {
  protected:
    // Builds the same name as the lists do, which lets a test remove, replace or damage the file
    // behind them.
    std::string FileName() const { return HighlightFileName(FDir.Folder(), kBook); }
    test::TTempDir FDir;
};

struct TAddCase {
    const char* Name;
    // These are put in through Add one after another, so the rules under test apply to them as
    // well and they must not disturb one another.
    std::vector<THighlightRecord> Before;
    THighlightRecord Rec;
    bool Result;
    std::vector<std::string> After;
};

TEST_F(HighlightListTest, AddMergesSplitsReplacesAndErases) {
    // b starts before a but ends after it, so it stands behind a in the list: the order follows
    // the ends of the highlights. That is why the piece 13-30 comes after 20-25 in the expected
    // lists.
    const THighlightRecord x = W(1, 2, 3), a = W(20, 25, 5), b = W(5, 30, 3);
    // A split leaves the words on both sides: 4-5 taken out of 2-8 gives 2-3 and 6-8. The left
    // piece ends one word before the cut, but a cut starting at word 0 has no earlier word, so
    // that piece ends at 200:0. An eraser removes whole highlights instead of splitting them. Its
    // result is false inside a single highlight and true across two, so it does not tell whether
    // something was erased.
    const std::vector<TAddCase> cases = {
        {"same pen overlapping merges", {W(2, 5, 3)}, W(4, 8, 3), true, {"100:2-100:8/3"}},
        {"same pen inside splits",
         {W(2, 8, 3)},
         W(4, 5, 3),
         false,
         {"100:2-100:3/3", "100:6-100:8/3"}},
        {"other pen on the same words replaces", {W(2, 8, 3)}, W(2, 8, 5), true, {"100:2-100:8/5"}},
        {"same pen on the same words removes", {W(2, 8, 3)}, W(2, 8, 3), false, {}},
        {"other pens overlapping are both kept",
         {W(2, 5, 3)},
         W(4, 8, 5),
         true,
         {"100:2-100:5/3", "100:4-100:8/5"}},
        {"eraser inside takes the whole highlight", {W(2, 8, 3)}, W(4, 4, kEraserPen), false, {}},
        {"eraser over two takes both", {W(2, 4, 3), W(6, 8, 5)}, W(3, 7, kEraserPen), true, {}},
        {"left part of a range from word 0 ends at word 0",
         {R(100, 3, 200, 5, 3)},
         R(200, 0, 200, 2, 3),
         false,
         {"100:3-200:0/3", "200:3-200:5/3"}},
        {"same pen inside a long highlight behind a shorter one",
         {x, a, b},
         W(10, 12, 3),
         false,
         {"100:1-100:2/3", "100:5-100:9/3", "100:20-100:25/5", "100:13-100:30/3"}},
        {"eraser inside a long highlight behind a shorter one",
         {x, a, b},
         W(10, 12, kEraserPen),
         false,
         {"100:1-100:2/3", "100:20-100:25/5"}},
    };
    for (const TAddCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one folder and a new list reads the file it finds, so the last case's
        // highlights must go first.
        std::filesystem::remove(FileName());
        THighlightList list(FDir.Folder(), kBook);
        for (const THighlightRecord& r : c.Before) list.Add(r);
        EXPECT_EQ(list.Add(c.Rec), c.Result);
        EXPECT_THAT(Shown(list), ElementsAreArray(c.After));
        // Every change is on disk at once.
        EXPECT_THAT(Shown(THighlightList(FDir.Folder(), kBook)), ElementsAreArray(c.After));
    }
}

TEST_F(HighlightListTest, RecordsKeepTheirLayoutAndRoundTrip) {
    // The values show byte order and sign: -2 is FE FF FF FF, and 0x0102 is written low byte first
    // as 02 01.
    THighlightRecord r = R(-2, 0x0102, 0x01020304, 0xFFFE, 11);
    r.FirstChars = "caf\xC3\xA9 au";
    r.LastChars = "x";
    const std::string bytes = EncodeHighlightRec(r);
    // The record has 13 bytes of numbers (4 + 2 + 4 + 2 + 1), then two texts of a length byte and
    // 8 bytes each: 13 + 9 + 9 = 31. The limit of 8 counts bytes, so the accented letter uses two.
    // The explicit length is needed because the string would otherwise end at the first zero byte.
    const std::string expected(
        "\xFE\xFF\xFF\xFF\x02\x01\x04\x03\x02\x01\xFE\xFF\x0B"
        "\x08"
        "caf\xC3\xA9 au"
        "\x01x\0\0\0\0\0\0\0",
        31);
    EXPECT_EQ(bytes, expected);

    {
        THighlightList list(FDir.Folder(), kBook);
        list.Add(r);
        list.Add(W(1, 2, 0));
    }
    // Two records of 31 bytes make the whole file; there is no header.
    EXPECT_EQ(FDir.Read(std::filesystem::path(FileName()).filename()).size(), 62u);
    THighlightList again(FDir.Folder(), kBook);
    ASSERT_EQ(again.GetCount(), 2);
    // Added second but listed first, because it ends at position 100 and r ends far behind it.
    EXPECT_EQ(again.GetItem(0), W(1, 2, 0));
    EXPECT_EQ(again.GetItem(1), r);
}

TEST_F(HighlightListTest, MakeHighlightRecTakesTheEndsOfTheText) {
    const TBookLocation at{{10, 1}, {12, 3}};
    const THighlightRecord longText = MakeHighlightRec(at, 4, "For God so loved the world");
    EXPECT_EQ(Show(longText), "10:1-12:3/4");
    // The ends are cut at eight characters, blanks included, without regard to word limits. A text
    // shorter than that is stored whole at both ends.
    EXPECT_EQ(longText.FirstChars, "For God ");
    EXPECT_EQ(longText.LastChars, "he world");
    const THighlightRecord shortText = MakeHighlightRec(at, 4, "God");
    EXPECT_EQ(shortText.FirstChars, "God");
    EXPECT_EQ(shortText.LastChars, "God");
}

TEST_F(HighlightListTest, TheLastRemovedHighlightDeletesTheFile) {
    THighlightList list(FDir.Folder(), kBook);
    list.Add(W(2, 8, 3));
    ASSERT_TRUE(platform::FileExists(FileName()));
    // The same pen on the same words removes the highlight, and an empty list leaves no file
    // behind, not even an empty one.
    list.Add(W(2, 8, 3));
    EXPECT_FALSE(platform::FileExists(FileName()));
}

TEST_F(HighlightListTest, RetireMovesTheFileAsideAndLaterSavesFollowIt) {
    const std::string retired = FileName() + ".del";
    // An older retired file is in the way on purpose. It must be replaced, not extended: 31 bytes
    // are expected later, not 34.
    FDir.Write(std::filesystem::path(retired).filename(), "old");
    THighlightList list(FDir.Folder(), kBook);
    list.Add(W(2, 8, 3));
    list.Retire();
    EXPECT_FALSE(platform::FileExists(FileName()));
    EXPECT_EQ(platform::ReadWholeFile(retired).size(), 31u);
    // The open list keeps the new name, so its next save goes to the retired file and does not
    // bring the old one back.
    list.Add(W(10, 12, 3));
    EXPECT_EQ(platform::ReadWholeFile(retired).size(), 62u);
    EXPECT_FALSE(platform::FileExists(FileName()));
}

TEST_F(HighlightListTest, AFailedWriteLeavesTheListAsItWas) {
    THighlightList list(FDir.Folder(), kBook);
    list.Add(W(2, 8, 3));
    // Nothing can be renamed over a folder that holds a file.
    std::filesystem::remove(FileName());
    // Puts a folder under the file's own name, with a file in it so that it cannot be replaced.
    // The highlight file had to be removed first to free the name.
    const std::string inside = FDir.Write(
        std::filesystem::path(FileName()).filename() / std::filesystem::path("keep"), "kept");
    try {
        list.Add(W(20, 22, 5));
        ADD_FAILURE() << "no error";
    } catch (const EHighlightFileError& e) {
        EXPECT_THAT(e.what(), HasSubstr(FileName()));
    }
    // The new highlight is gone from memory too, so the list agrees with the last successful save.
    EXPECT_THAT(Shown(list), ElementsAre("100:2-100:8/3"));
    EXPECT_EQ(platform::ReadWholeFile(inside), "kept");
}

TEST_F(HighlightListTest, DamagedFilesAreReportedByNameAndNeverWrittenOver) {
    std::string pen13 = EncodeHighlightRec(W(1, 2, 3));
    // Byte 12 is the pen, after the 12 bytes of positions and word offsets; byte 13 is the length
    // of the first text.
    pen13[12] = 13;
    std::string longChars = EncodeHighlightRec(W(1, 2, 3));
    longChars[13] = 9;
    // In the second file the first record is good, so one bad record is enough to refuse the whole
    // file.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"no multiple of 31", EncodeHighlightRec(W(1, 2, 3)) + "x"},
        {"pen above 12", EncodeHighlightRec(W(1, 2, 3)) + pen13},
        {"text longer than 8", longChars},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string file = FDir.Write(std::filesystem::path(FileName()).filename(), bytes);
        try {
            THighlightList list(FDir.Folder(), kBook);
            ADD_FAILURE() << "no error";
        } catch (const EHighlightFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file));
        }
        std::vector<std::string> reports;
        {
            // The manager ends with this block, before the bytes are compared, so a write during
            // its destruction would show up too.
            THighlightManager manager([this] { return FDir.Folder(); });
            manager.OnFileError = [&](const std::string& m) { reports.push_back(m); };
            EXPECT_EQ(manager.GetList(kBook), nullptr);
            // Asking again still gives no list but must not report the same file twice.
            EXPECT_EQ(manager.GetList(kBook), nullptr);
        }
        EXPECT_EQ(reports.size(), 1u);
        EXPECT_EQ(platform::ReadWholeFile(file), bytes);
    }
}

TEST_F(HighlightListTest, WalksGoThroughTheRecordsInListOrder) {
    THighlightList list(FDir.Folder(), kBook);
    for (int32_t p : {300, 100, 200}) list.Add(R(p, 0, p, 1, 3));
    std::vector<int32_t> forward;
    for (int32_t i = 0; i < 4; ++i) forward.push_back(list.NextPosition());
    EXPECT_THAT(forward, ElementsAre(100, 200, 300, -1));
    // Back from past the end starts at count - 2 and ends at index 0.
    std::vector<int32_t> back;
    // With three records the walk goes back to index 1, which is 200. Reaching index 0 answers -1,
    // so 100 is not returned on the way back.
    for (int32_t i = 0; i < 2; ++i) back.push_back(list.PreviousPosition());
    EXPECT_THAT(back, ElementsAre(200, -1));
    THighlightList fresh(FDir.Folder(), kBook);
    // A list that has not been walked yet has nothing before its start.
    EXPECT_EQ(fresh.PreviousPosition(), -1);
}

TEST_F(HighlightListTest, TheManagerCachesListsUntilReset) {
    THighlightManager manager([this] { return FDir.Folder(); });
    THighlightListPtr list = manager.GetBookList(kBook);
    EXPECT_EQ(manager.GetBookList(kBook), list);
    list->Add(W(2, 8, 3));
    // Gives up the test's own reference before the reset, so the list asked for below has to come
    // from the file.
    list.reset();
    manager.Reset();
    // Find looks at the cached lists and does not load, so it gives null although the file exists.
    // GetList below reads the file again and finds the one highlight.
    EXPECT_EQ(manager.Find(kBook), nullptr);
    EXPECT_EQ(manager.GetList(kBook)->Count(), 1);
    manager.Retire(kBook);
    EXPECT_EQ(manager.Find(kBook), nullptr);
    EXPECT_TRUE(platform::FileExists(FileName() + ".del"));
}

}  // namespace
}  // namespace orinthe
