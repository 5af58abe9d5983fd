// Opening any library book: a single book through its own reader, a set volume as its whole set.
#include "engine/Readers/BookReadingUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Books/FileOpeners.h"
#include "engine/Readers/Readers.h"
#include "engine/SetFixtures.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// Every test gets a library with a set and one book outside it, and a global file manager of its
// own, so that open files do not carry over into the next test's counts.
class OpenBookReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The book has to be in the library before Rebuild, since the tests look it up as {60, 1}
        // in the manager's list.
        Single = F.Library.AddBook("single", 60, 1, "A Single Book");
        F.Rebuild();
        CreateFileManager();
    }
    void TearDown() override { FreeFileManager(); }

    test::TSetFixture F;
    std::string Single;
};

TEST_F(OpenBookReaderTest, ASetVolumeOpensAsTheWholeSet) {
    const auto reader = OpenBookReader(F.VolumeBook(1), *F.Manager);
    ASSERT_NE(dynamic_cast<TSetReader*>(reader.get()), nullptr);
    EXPECT_EQ(reader->GetSectionCount(), 12);
    // The reader spans the set but still reports the file of the volume it was asked to open.
    EXPECT_EQ(reader->GetFileName(), F.VolumeBook(1)->FileName);
    // Volumes open through the global file manager.
    std::string page;
    reader->GetPage(6, page, "", "");
    EXPECT_EQ(FileManager()->OpenFileCount(), 2u);
}

TEST_F(OpenBookReaderTest, ABookOfNoSetOpensItsOwnReader) {
    const auto book = F.Manager->Books().FindByID({60, 1});
    const auto reader = OpenBookReader(book, *F.Manager);
    ASSERT_NE(dynamic_cast<TBookReader*>(reader.get()), nullptr);
    EXPECT_EQ(reader->GetBookID(), (TBookID{60, 1}));
    EXPECT_EQ(reader->GetSectionCount(), 2);
}

TEST_F(OpenBookReaderTest, AMissingFileRaisesAndLeavesNoEntryInTheFileManager) {
    const auto book = F.Manager->Books().FindByID({60, 1});
    // Only the file goes; the library record found above stays valid, so the error comes from
    // opening the book and not from looking it up.
    std::filesystem::remove(std::filesystem::path(Single).replace_extension(".dat"));
    EXPECT_THROW(OpenBookReader(book, *F.Manager), EFileAccessError);
    EXPECT_EQ(FileManager()->OpenFileCount(), 0u);
}

TEST_F(OpenBookReaderTest, ABookWhoseSetTheLibraryLacksIsRefused) {
    // A copy is changed, which leaves the fixture's own record with its true set; index 9 matches
    // no set here.
    auto stray = std::make_shared<TLibraryBook>(*F.VolumeBook(0));
    stray->SetIndex = 9;
    EXPECT_THROW(OpenBookReader(stray, *F.Manager), EInternalException);
}

}  // namespace
}  // namespace orinthe
