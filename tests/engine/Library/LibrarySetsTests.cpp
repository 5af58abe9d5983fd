/*
 * Checks how a set file becomes a list of volume IDs, from odd spellings and bad counts to a file
 * written and read back. Three outcomes are kept apart: a set, null for a file that defines none,
 * and an exception for a count the file cannot back or a file that is not there. The last tests
 * build their objects in memory, to look up sets by volume and to pass a cross-reference record
 * through a stream.
 */
#include "engine/Library/LibrarySets.h"

#include <gtest/gtest.h>

#include <sstream>

#include "bookwriter/LibraryWriter.h"
#include "engine/Library/XRefBooks.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

class LibrarySetTest : public ::testing::Test {
  protected:
    // Each call overwrites the same file, so the loaded set reports the name work.set whatever the
    // text.
    TLibrarySetPtr Load(const std::string& text) {
        return LoadLibrarySet(Dir.Write("sets/work.set", text));
    }
    test::TTempDir Dir;
};

TEST_F(LibrarySetTest, VolumesParseAsNumberPairs) {
    struct TCase {
        const char* Name;
        std::string Text;
        TBookIDArray Volumes;
    };
    // A volume that is missing or does not parse keeps its slot as -1,-1, so positions still match
    // the key numbers. In "12:8-3" the dash splits first and leaves "12:8", which is no number.
    // With keys book1 and book2 and a count of 2, slot 0 finds no key and book2 is never read.
    const TCase cases[] = {
        {"dash and colon", "[Contents]\nCount=2\nbook0=12-7\nbook1=12:8\n", {{12, 7}, {12, 8}}},
        {"dash wins over colon", "[Contents]\nCount=1\nbook0=12:8-3\n", {{-1, -1}}},
        {"keys numbered from 1",
         "[Contents]\nCount=2\nbook1=12-7\nbook2=12-8\n",
         {{-1, -1}, {12, 7}}},
        {"sections and keys in other case", "[CONTENTS]\ncount=1\nBOOK0=3-4\n", {{3, 4}}},
        {"blanks around values", "[Contents]\nCount = 1\nbook0 = 5-6 \n", {{5, 6}}},
        {"missing key", "[Contents]\nCount=2\nbook0=1-1\n", {{1, 1}, {-1, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto set = Load(c.Text);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->Books, c.Volumes);
        EXPECT_EQ(set->FileName, "work.set");
    }
}

// Count=99999999999 does not fit 32 bits and is treated like "two": no set, and no exception.
TEST_F(LibrarySetTest, FilesWithoutAPositiveCountDefineNoSet) {
    for (const char* text :
         {"[Contents]\nbook0=1-2\n", "[Contents]\nCount=0\nbook0=1-2\n", "[Contents]\nCount=-3\n",
          "[Contents]\nCount=two\nbook0=1-2\n", "[Contents]\nCount=99999999999\n", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Load(text), nullptr);
    }
}

// The limit is the number of lines, which keeps a tiny file from asking for two billion slots. The
// text with Count=5 has three lines and is refused; with Count=3 it loads, though only one volume
// is given.
TEST_F(LibrarySetTest, CountTheFileCannotHoldIsRefused) {
    EXPECT_THROW(Load("[Contents]\nCount=2000000000\nbook0=1-2\n"), ELibrarySetError);
    EXPECT_THROW(Load("[Contents]\nCount=5\nbook0=1-2\n"), ELibrarySetError);
    // As many volumes as lines still loads.
    EXPECT_NE(Load("[Contents]\nCount=3\nbook0=1-2\n"), nullptr);
}

TEST_F(LibrarySetTest, MissingFileRaisesTheFileError) {
    EXPECT_THROW(LoadLibrarySet(Dir.Folder() + "none.set"), platform::EFileError);
}

TEST_F(LibrarySetTest, WrittenSetReadsBackWithItsProperties) {
    TSetFileDesc desc;
    desc.Volumes = {{12, 7}, {12, 8}, {12, 9}};
    desc.LongName = "Commentary on the Whole Bible";
    desc.ShortName = "MHC";
    desc.Category = "Commentaries";
    const std::string file = Dir.Folder() + "sets/mhc.set";
    WriteSetFile(desc, file);
    auto set = LoadLibrarySet(file);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Books, desc.Volumes);
    EXPECT_EQ(set->LongName, desc.LongName);
    EXPECT_EQ(set->ShortName, "MHC");
    EXPECT_EQ(set->Category, "Commentaries");

    EXPECT_EQ(set->GetBookCount(), 3);
    EXPECT_EQ(set->GetBook(2), (TBookID{12, 9}));
    // Positions start at 0, so with three volumes 2 is the last valid one. Lookups by ID report a
    // miss as -1 instead of throwing.
    EXPECT_THROW(set->GetBook(3), EInternalException);
    EXPECT_EQ(set->IndexOfBook(12, 8), 1);
    EXPECT_EQ(set->IndexOfID({12, 10}), -1);
    EXPECT_TRUE(set->ContainsBook(12, 7));
    EXPECT_FALSE(set->ContainsID({-1, -1}));
}

// Volume 1-2 is in both sets, and the one added first wins. An ID in no set gives null, while a
// position past the end throws.
TEST(LibrarySetListTest, FindSetOfBookGivesTheFirstSetListingIt) {
    TLibrarySetList sets;
    auto a = std::make_shared<TLibrarySet>();
    a->Books = {{1, 1}, {1, 2}};
    auto b = std::make_shared<TLibrarySet>();
    b->Books = {{1, 2}, {1, 3}};
    sets.Add(a);
    sets.Add(b);
    EXPECT_EQ(sets.FindSetOfBook({1, 2}), a);
    EXPECT_EQ(sets.FindSetOfBook({1, 3}), b);
    EXPECT_EQ(sets.FindSetOfBook({1, 4}), nullptr);
    EXPECT_EQ(sets.GetSet(1), b);
    EXPECT_THROW(sets.GetSet(2), EInternalException);
}

TEST(XRefBooksTest, CacheRecordRoundTripsAndRefusesACutRecord) {
    TXRefBook written;
    written.BookID = {0, 895};
    written.Books = "1-66";
    written.FileName = "/lib/hcsb/hcsbxref.mxp";
    written.Title = "HCSB XRefs";
    std::stringstream stream;
    written.SaveToStream(stream);
    // Copied before the read; str() does not move the read position, so loading still starts at
    // the first byte.
    const std::string bytes = stream.str();

    TXRefBook read;
    read.LoadFromStream(stream);
    EXPECT_EQ(read.BookID, (TBookID{0, 895}));
    EXPECT_EQ(read.Books, written.Books);
    EXPECT_EQ(read.FileName, written.FileName);
    EXPECT_EQ(read.Title, written.Title);

    // One byte short, so the last value of the record cannot be complete.
    std::istringstream cut(bytes.substr(0, bytes.size() - 1));
    EXPECT_THROW(read.LoadFromStream(cut), EStreamError);
}

}  // namespace
}  // namespace orinthe
