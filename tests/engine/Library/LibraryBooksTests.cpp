/*
 * Checks the library's book record, the list that holds such records and the binary form in which
 * a book is cached. The list tests cover lookups, an optional index by book ID that has to follow
 * every change, and the sort orders. The record tests write a fully filled book to a stream, read
 * it back, and then damage the same bytes to see that loading raises. Two helpers build books and
 * reduce a list to its titles, so that an expected order can be written as plain strings.
 */
#include "engine/Library/LibraryBooks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {
namespace {

// A size of 0 stands for an unknown size, which SortOrders relies on for its last place.
TLibraryBookPtr Book(int32_t pub, int32_t num, const std::string& title = "", int64_t size = 0,
                     TBookOrigin origin = TBookOrigin::boLibrary) {
    auto b = std::make_shared<TLibraryBook>();
    b->PubNum = pub;
    b->BookNum = num;
    b->Title = title;
    b->Size = size;
    b->Origin = origin;
    return b;
}

// Keeps the order of the list, so a comparison checks the order as well as the content.
std::vector<std::string> Titles(const TLibraryBookList& list) {
    std::vector<std::string> titles;
    for (const auto& b : list) titles.push_back(b->Title);
    return titles;
}

TEST(LibraryBooksTest, NewBookIsEmptyAndInNoSet) {
    TLibraryBook b;
    EXPECT_EQ(b.PubNum, 0);
    EXPECT_EQ(b.BookNum, 0);
    // Set indexes count from 0, so -1 marks a book outside any set. The optional lists below start
    // absent, which is a different state from present but empty.
    EXPECT_EQ(b.SetIndex, -1);
    EXPECT_FALSE(b.Attributes.has_value());
    EXPECT_FALSE(b.Fonts.has_value());
    EXPECT_EQ(b.GetAuthorCount(), 0);
}

TEST(LibraryBooksTest, DocumentBookTakesCategoryAndTitleFromItsPath) {
    struct TCase {
        std::string File;
        std::string Category;
        std::string Title;
    };
    // The category is the path from the root folder to the file's folder, joined with backslashes,
    // and climbs with ".." when the file lies outside the root. The title loses just its last
    // extension: "Easter.Sunday.htm" becomes "Easter.Sunday".
    const TCase cases[] = {
        {"/home/u/Docs/Sermons/2004/Easter.Sunday.htm", "Sermons\\2004", "Easter.Sunday"},
        {"/home/u/Docs/Notes", "", "Notes"},
        {"/home/u/Docs/a.html", "", "a"},
        {"/home/u/Other/x.htm", "..\\Other", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        auto b = CreateDocumentBook(c.File, 1234, TBookOrigin::boMyDocument, "/home/u/Docs/");
        EXPECT_EQ(b->Category, c.Category);
        EXPECT_EQ(b->Title, c.Title);
        EXPECT_EQ(b->PubNum, -1);
        EXPECT_EQ(b->BookNum, 0);
        EXPECT_EQ(b->BookType, TBookType::btUnstructured);
        EXPECT_EQ(b->Origin, TBookOrigin::boMyDocument);
        EXPECT_EQ(b->FileName, c.File);
        EXPECT_EQ(b->FileDate, 1234);
    }
}

TEST(LibraryBooksTest, ShortNameFallBacks) {
    TLibraryBook b;
    b.Title = "The Long Title";
    EXPECT_EQ(b.GetShortName(), "The Long Title");
    // The two fallbacks differ: the short name falls back to the title, but the set's short name
    // falls back to ShortName and no further, so here it is empty.
    EXPECT_EQ(b.GetSetShortName(), "");
    b.ShortName = "TLT";
    EXPECT_EQ(b.GetShortName(), "TLT");
    EXPECT_EQ(b.GetSetShortName(), "TLT");
    b.SetShortName = "Set";
    EXPECT_EQ(b.GetSetShortName(), "Set");
}

TEST(LibraryBooksTest, AttributesAreNameValueLines) {
    TLibraryBook b;
    // An empty value for an unknown name adds no line but still creates the list.
    b.SetAttribute("missing", "");
    ASSERT_TRUE(b.Attributes.has_value());
    EXPECT_TRUE(b.Attributes->empty());

    b.SetAttribute("audio", "yes");
    b.SetAttribute("map", "world");
    // Names match without regard to letter case. The line is replaced where it stands and takes
    // the new spelling, so "AUDIO=no" stays ahead of "map=world".
    b.SetAttribute("AUDIO", "no");
    EXPECT_EQ(*b.Attributes, (std::vector<std::string>{"AUDIO=no", "map=world"}));
    EXPECT_EQ(b.GetAttribute("audio"), "no");
    // An empty value removes the line, and a name without a line reads as an empty string.
    b.SetAttribute("audio", "");
    EXPECT_EQ(*b.Attributes, (std::vector<std::string>{"map=world"}));
    EXPECT_EQ(b.GetAttribute("audio"), "");
}

TEST(LibraryBooksTest, AuthorOutsideTheListRaises) {
    TLibraryBook b;
    b.AddAuthor("Henry", "Matthew");
    EXPECT_EQ(b.GetAuthor(0), (TAuthor{"Henry", "Matthew"}));
    EXPECT_THROW(b.GetAuthor(1), std::out_of_range);
    EXPECT_THROW(b.GetAuthor(-1), std::out_of_range);
}

TEST(LibraryBooksTest, LookupsFindTheFirstMatch) {
    TLibraryBookList list;
    auto a = Book(1, 2, "a");
    auto b = Book(1, 2, "b");
    // Both books share the ID {1, 2}, and their file names differ in letter case alone. The ID
    // lookup must give the one added first, the name lookup the exact match.
    a->FileName = "/lib/a.mbp";
    b->FileName = "/lib/A.mbp";
    list.Add(a);
    list.Add(b);
    EXPECT_EQ(list.FindByID({1, 2}), a);
    EXPECT_EQ(list.FindBook(1, 3), nullptr);
    EXPECT_EQ(list.FindByFileName("/lib/A.mbp"), b);
    EXPECT_EQ(list.FindByFileName("/lib/x.mbp"), nullptr);
    // The list holds positions 0 and 1, so 2 is the first one past its end.
    EXPECT_THROW(list.GetBook(2), EInternalException);
    EXPECT_THROW(list.Add(nullptr), EInternalException);
}

TEST(LibraryBooksTest, IndexFollowsEveryChangeOfTheList) {
    TLibraryBookList list;
    list.Add(Book(5, 1, "e"));
    list.Add(Book(1, 9, "a"));
    // Without an index this lookup raises. Once there is one, an ID that is not in the list gives
    // null instead.
    EXPECT_THROW(list.FindIndexed({1, 9}), EInternalException);
    list.BuildIndex();
    EXPECT_EQ(list.FindIndexed({1, 9})->Title, "a");

    list.Add(Book(3, 3, "c"));
    EXPECT_EQ(list.FindIndexed({3, 3})->Title, "c");
    // An insertion at the front moves the books behind it, and the index must still find them by
    // ID.
    list.Insert(0, Book(-1, 4, "doc"));
    EXPECT_EQ(list.FindIndexed({-1, 4})->Title, "doc");

    list.Delete(list.IndexOf(list.FindByID({5, 1}).get()));
    EXPECT_EQ(list.FindIndexed({5, 1}), nullptr);

    // Extract hands the shared pointer to the caller, so the book outlives its place in the list.
    auto extracted = list.Extract(list.FindByID({1, 9}).get());
    ASSERT_NE(extracted, nullptr);
    EXPECT_EQ(list.FindIndexed({1, 9}), nullptr);

    // A holder of the extracted book keeps a live object.
    EXPECT_EQ(extracted->Title, "a");

    list.RemoveBook(list.FindByID({3, 3}).get());
    EXPECT_EQ(list.FindIndexed({3, 3}), nullptr);
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"doc"}));
    list.FreeIndex();
    EXPECT_FALSE(list.HasIndex());
}

TEST(LibraryBooksTest, SearchBookIndexGivesTheInsertPosition) {
    TLibraryBookList list;
    // Already in index order, by publisher and then by signed book number, so {2, -3} comes before
    // {2, 0}.
    for (auto id : {TBookID{1, 1}, TBookID{1, 5}, TBookID{2, -3}, TBookID{2, 0}}) {
        list.Add(Book(id.Pub, id.Book));
    }
    int32_t position = -1;
    EXPECT_TRUE(SearchBookIndex(list.Items(), {2, -3}, position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(SearchBookIndex(list.Items(), {1, 3}, position));
    // On a miss the position is the number of smaller IDs: {1, 3} goes between {1, 1} and {1, 5},
    // at 1. {9, 9} goes to the end at 4, and an empty list gives 0.
    EXPECT_EQ(position, 1);
    EXPECT_FALSE(SearchBookIndex(list.Items(), {9, 9}, position));
    EXPECT_EQ(position, 4);
    EXPECT_FALSE(SearchBookIndex({}, {1, 1}, position));
    EXPECT_EQ(position, 0);
}

TEST(LibraryBooksTest, SortOrders) {
    TLibraryBookList list;
    list.Add(Book(2, 1, "beta", 0, TBookOrigin::boMyDocument));
    list.Add(Book(-1, 7, "Alpha", 300, TBookOrigin::boDownload));
    list.Add(Book(1, 4, "_under", 100, TBookOrigin::boLibrary));
    list.Add(Book(1, -2, "gamma", 300, TBookOrigin::boLibrary));

    list.SortByID();
    // By publisher, then by book number: (-1, 7), (1, -2), (1, 4), (2, 1).
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"Alpha", "gamma", "_under", "beta"}));

    // Equal sizes keep their order; the book of unknown size goes last.
    list.SortBySize();
    // Largest first: 300, 300, 100, then the 0 of "beta". The order equals the one before, because
    // the sort by ID had left the sizes that way.
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"Alpha", "gamma", "_under", "beta"}));

    list.SortByOrigin();
    // Library books come first, then downloads, then documents. The two library books keep the
    // order of the previous sort.
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"gamma", "_under", "Alpha", "beta"}));

    // ASCII letters compare as capitals, so "_" (0x5F) comes after every letter.
    list.SortByTitle();
    EXPECT_EQ(Titles(list), (std::vector<std::string>{"Alpha", "beta", "gamma", "_under"}));
}

// Fills the fields that a record stores. DamagedRecordsRaise computes a byte offset from the
// lengths of Category and FileName, so changing either text means changing that sum.
TLibraryBook FullBook() {
    TLibraryBook b;
    b.PubNum = 7;
    b.BookNum = 42;
    b.BookType = TBookType::btCommentary;
    b.SubType = TBookSubType::bstStudyNotes;
    b.Category = "Commentaries";
    b.FileName = "/lib/mhc/mhc.mbp";
    b.AddAuthor("Henry", "Matthew");
    b.AddAuthor("Smith", "");
    b.Title = "Commentary on the Whole Bible \xE2\x80\x94 complete";
    b.Origin = TBookOrigin::boLibrary;
    b.HasStrongs = true;
    b.HasRedWords = true;
    b.FileDate = 0x3A5C1234;
    b.ShortName = "MHC";
    b.HasApoc = true;
    b.AlwaysShowTOC = true;
    b.HasOT = true;
    // Unlike HasOT, so that two flags swapped in the record would show.
    b.HasNT = false;
    b.SetAttribute("audio", "mhc.mp3");
    b.AddFont("SIL Galatia");
    return b;
}

TEST(LibraryBooksTest, CacheRecordRoundTrips) {
    const TLibraryBook written = FullBook();
    std::stringstream stream;
    written.SaveToStream(stream);

    TLibraryBook read;
    read.LoadFromStream(stream);
    EXPECT_EQ(read.PubNum, 7);
    EXPECT_EQ(read.BookNum, 42);
    EXPECT_EQ(read.BookType, TBookType::btCommentary);
    EXPECT_EQ(read.SubType, TBookSubType::bstStudyNotes);
    EXPECT_EQ(read.Category, written.Category);
    EXPECT_EQ(read.FileName, written.FileName);
    EXPECT_EQ(read.Authors, written.Authors);
    EXPECT_EQ(read.Title, written.Title);
    EXPECT_TRUE(read.HasStrongs && read.HasRedWords && read.HasApoc && read.AlwaysShowTOC);
    EXPECT_TRUE(read.HasOT);
    EXPECT_FALSE(read.HasNT);
    EXPECT_EQ(read.FileDate, written.FileDate);
    EXPECT_EQ(read.ShortName, "MHC");
    EXPECT_EQ(read.Attributes, written.Attributes);
    EXPECT_EQ(read.Fonts, written.Fonts);
    EXPECT_EQ(read.SetIndex, -1);
}

TEST(LibraryBooksTest, BareBookRecordReadsBackWithoutLists) {
    TLibraryBook bare;
    bare.Attributes.emplace();  // an empty list is written as no list
    std::stringstream stream;
    bare.SaveToStream(stream);
    // With its texts empty and no lists, this is the shortest record there is. A field added to
    // the record has to change kMinBookRecordSize as well.
    EXPECT_EQ(static_cast<int32_t>(stream.str().size()), kMinBookRecordSize);
    TLibraryBook read;
    read.LoadFromStream(stream);
    EXPECT_FALSE(read.Attributes.has_value());
    EXPECT_FALSE(read.Fonts.has_value());
    EXPECT_EQ(read.GetAuthorCount(), 0);
}

TEST(LibraryBooksTest, DamagedRecordsRaise) {
    std::stringstream good;
    FullBook().SaveToStream(good);
    const std::string bytes = good.str();

    // Cut short at every length.
    for (size_t n = 0; n < bytes.size(); ++n) {
        // The loop stops one byte short of the whole record, so each length tried, 0 included, has
        // to raise.
        std::istringstream in(bytes.substr(0, n));
        TLibraryBook b;
        EXPECT_THROW(b.LoadFromStream(in), EStreamError) << n;
    }

    struct TCase {
        const char* Name;
        size_t Offset;
        std::string Bytes;
    };
    // Two 4-byte numbers, two 1-byte types, then "Commentaries" (12) and "/lib/mhc/mhc.mbp" (16),
    // each behind a 2-byte length: 42. The counts written there are low byte first, so FF FF FF FF
    // reads as -1 and 00 00 00 7F as 2130706432. They need an explicit length, because a plain
    // literal would end at its first zero byte.
    const size_t authorCount = 4 + 4 + 1 + 1 + 2 + 12 + 2 + 16;  // after Category and FileName
    const TCase cases[] = {
        {"book type", 8, "\x0B"},
        {"sub-type", 9, "\x05"},
        {"negative author count", authorCount, std::string("\xFF\xFF\xFF\xFF", 4)},
        {"huge author count", authorCount, std::string("\x00\x00\x00\x7F", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string damaged = bytes;
        // Overwrites in place and keeps the record's length, so what raises is the value and not a
        // short stream.
        damaged.replace(c.Offset, c.Bytes.size(), c.Bytes);
        std::istringstream in(damaged);
        TLibraryBook b;
        EXPECT_THROW(b.LoadFromStream(in), EStreamError);
    }
}

}  // namespace
}  // namespace orinthe
