/*
 * Tests the book list at two levels. The fixture writes small XML lists to a temporary folder and
 * loads them into a list, which is checked for order, lookup, decoding and what survives a failed
 * load. The last test works on the XML document model alone, in memory.
 */
#include "engine/Library/BookLists.h"

#include <gtest/gtest.h>

#include "engine/Library/BookListModel.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// The values go into the XML unescaped, so they must hold no markup characters. Extra attributes
// must start with a space, as they follow the category's closing quote directly.
std::string Entry(const std::string& pub, const std::string& book, const std::string& title,
                  const std::string& extra = "") {
    return "<book pubnum=\"" + pub + "\" booknum=\"" + book + "\" title=\"" + title +
           "\" shortname=\"S" + title + "\" category=\"Cat\"" + extra + "/>";
}

class BookListTest : public ::testing::Test {
  protected:
    std::string Write(const std::string& body) {
        return Dir.Write("booklist.xml", "<?xml version=\"1.0\"?><books>" + body + "</books>");
    }
    test::TTempDir Dir;
};

// The file gives 12:7 before 3:40, and the list must turn them round. Publisher numbers compare as
// numbers, since as text "12" would come before "3".
TEST_F(BookListTest, SortsByIdentifierAndFinds) {
    const TBookList list(
        Write(Entry("12", "7", "A", " ispublic=\"TRUE\"") + Entry("3", "40", "B")));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0).PubNum, 3);
    EXPECT_EQ(list.GetItem(0).Title, "B");
    EXPECT_EQ(list.GetItem(0).ShortName, "SB");
    EXPECT_EQ(list.GetItem(0).Category, "Cat");
    EXPECT_FALSE(list.GetItem(0).IsPublic);
    EXPECT_TRUE(list.GetItem(1).IsPublic);

    // A failed search still sets the index, to the place where the book would be inserted: 12:5
    // gives 1, just before 12:7, and 12:8 gives 2, the end of the list.
    struct {
        int32_t Pub, Book;
        bool Found;
        int32_t Index;
    } const cases[] = {
        {3, 40, true, 0}, {12, 7, true, 1},  {12, 5, false, 1},
        {0, 1, false, 0}, {12, 8, false, 2}, {-1, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Pub) + ":" + std::to_string(c.Book));
        // No case expects -5, so a search that left the index unset would be noticed.
        int32_t index = -5;
        EXPECT_EQ(list.Find(c.Pub, c.Book, index), c.Found);
        EXPECT_EQ(index, c.Index);
    }
}

TEST_F(BookListTest, EmptyListAndEmptyFind) {
    const TBookList list(Write(""));
    EXPECT_EQ(list.Count(), 0);
    int32_t index = -1;
    EXPECT_FALSE(list.Find(1, 1, index));
    EXPECT_EQ(index, 0);
}

// A load that fails must leave the earlier items in place. One list goes through all the bad files
// in turn, so its single item is checked after each failure.
TEST_F(BookListTest, BadFilesRaiseAndKeepTheItems) {
    TBookList list(Write(Entry("1", "1", "Kept")));
    struct {
        const char* Name;
        std::string Text;
        const char* Part;
    } const cases[] = {
        {"malformed", "<books><book pubnum=\"1\"", "not well-formed"},
        {"other root", "<list/>", "document element"},
        {"bad number", "<books>" + Entry("x", "1", "T") + "</books>", "\"pubnum\" is not a number"},
        {"missing number", "<books><book pubnum=\"1\"/></books>", "without \"booknum\""},
        {"bad Boolean", "<books>" + Entry("1", "2", "T", " ispublic=\"maybe\"") + "</books>",
         "ispublic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = Dir.Write("bad.xml", c.Text);
        try {
            list.LoadFromFile(file);
            // This records a failure without throwing, so the handler below does not swallow it.
            ADD_FAILURE() << "no error";
        } catch (const EBookListError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Part), std::string::npos) << e.what();
        }
        ASSERT_EQ(list.Count(), 1);
        EXPECT_EQ(list.GetItem(0).Title, "Kept");
    }
    try {
        list.LoadFromFile(Dir.Folder() + "missing.xml");
        ADD_FAILURE() << "no error";
    } catch (const EBookListError& e) {
        // A missing file is reported as a book list error too, with a fixed message that does not
        // contain the path.
        EXPECT_STREQ(e.what(), "The book list file is missing.");
    }
}

// The single byte E9 is é in Windows-1252 and must come out as the two UTF-8 bytes C3 A9.
TEST_F(BookListTest, EightBitFileReadsAsUtf8) {
    const std::string file =
        Dir.Write("l.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><books>" +
                               Entry("1", "2", "Caf\xE9") + "</books>");
    const TBookList list(file);
    EXPECT_EQ(list.GetItem(0).Title, "Caf\xC3\xA9");
}

TEST(BookListModelTest, WritesAndReadsEntries) {
    TXMLBooksType books = NewBookListDocument();
    TXMLBookType b = books.Add();
    b.SetPubnum(4);
    b.SetBooknum(9);
    b.SetTitle("Nine & more");
    b.SetIspublic(true);
    // Inserting at 0 moves the first entry to index 1, where it is looked for after reading back.
    books.Insert(0).SetPubnum(1);
    ASSERT_EQ(books.Count(), 2);
    const TXMLBooksType again = LoadBookListFromBytes(books.XML(), "memory");
    EXPECT_EQ(again.GetBook(1).Booknum(), 9);
    // The ampersand has to be escaped on writing and restored on reading for the title to match.
    EXPECT_EQ(again.GetBook(1).Title(), "Nine & more");
    EXPECT_TRUE(again.GetBook(1).Ispublic());
    EXPECT_EQ(again.GetBook(0).Pubnum(), 1);
    EXPECT_THROW(again.GetBook(2), EBookListError);
}

}  // namespace
}  // namespace orinthe
