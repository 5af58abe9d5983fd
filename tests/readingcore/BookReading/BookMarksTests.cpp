// Bookmark lists on real files in a temporary desktop folder: adding, deleting, the file's life,
// loading, the cursor, subscribers, the manager across a desktop switch, the bookmarked books of
// a desktop and damaged files.
#include "reading/BookReading/Core/BookMarks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/DesktopFixtures.h"
#include "platform/Files.h"
#include "support/StrictXml.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

// GoogleTest makes a new fixture object for each test, so every test starts with its own temporary
// folder and no bookmark files from another.
class BookmarkListTest : public ::testing::Test {
  protected:
    std::string File(const std::string& name) const { return FDir.Folder() + name; }
    // Keeps the list's own order, so comparing the result with ElementsAre checks the sorting as
    // well as the contents.
    std::vector<int32_t> Sections(const TBookmarkList& list) const {
        std::vector<int32_t> sections;
        for (int32_t i = 0; i < list.Count(); ++i) sections.push_back(list.GetItem(i).Section);
        return sections;
    }

    test::TTempDir FDir;
};

// Notes each call in the order it arrives. The list is given a plain pointer to the listener, so
// the listener has to live for as long as changes are made.
struct TRecordingListener : IBookmarkListListener {
    void BookmarkListChanged(TBookmarkList&, int32_t section, bool deleted) override {
        Changes.push_back({section, deleted});
    }
    std::vector<std::pair<int32_t, bool>> Changes;
};

TEST_F(BookmarkListTest, AddWritesTheFileInPositionOrderAndTellsSubscribers) {
    TBookmarkList list(FDir.Folder(), 12, -7);
    TRecordingListener listener;
    list.OnChange().Add(&listener);
    // The name is the two book numbers joined by a dash. A negative second number keeps its sign,
    // which gives the double dash.
    EXPECT_EQ(list.FileName(), File("12--7.bkm"));
    EXPECT_TRUE(list.Add(90, "Later", 3));
    // An XML reader turns a raw newline or tab inside an attribute into a space. The name can only
    // come back intact, as checked below, if both are written as character references.
    EXPECT_TRUE(list.Add(95, "Two\nlines\tand \xC3\xA9", 1));
    EXPECT_TRUE(list.Add(10, "Sermon <&> \"text\"", 0));
    EXPECT_THAT(Sections(list), ElementsAre(10, 90, 95));
    EXPECT_EQ(list.GetItem(0).Owner, &list);
    // Subscribers hear of the changes in the order of the calls, 90, 95, 10, although the list
    // itself is sorted by position.
    EXPECT_THAT(listener.Changes,
                ElementsAre(std::pair(90, false), std::pair(95, false), std::pair(10, false)));

    const std::string text = FDir.Read("12--7.bkm");
    EXPECT_THAT(text, HasSubstr("<bookmarks vermajor=\"3\" verminor=\"0\">"));
    const size_t first = text.find("section=\"10\" name=\"Sermon &lt;&amp;");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_LT(first, text.find("section=\"90\" name=\"Later\" category=\"3\""));
    EXPECT_TRUE(test::IsStrictXml(list.FileName()));

    // The constructor reads the file, so a second list on the same folder shows what was really
    // saved.
    TBookmarkList again(FDir.Folder(), 12, -7);
    ASSERT_EQ(again.Count(), 3);
    EXPECT_EQ(again.GetItem(0).Name, "Sermon <&> \"text\"");
    EXPECT_EQ(again.GetItem(1).Category, 3);
    EXPECT_EQ(again.GetItem(2).Name, "Two\nlines\tand \xC3\xA9");
}

TEST_F(BookmarkListTest, AddAtAnExistingPositionKeepsTheOldBookmarkAndTheFile) {
    TBookmarkList list(FDir.Folder(), 1, 2);
    list.Add(50, "First", 1);
    // The file's time is set back an hour because a rewrite right after the first save could get
    // the same time and go unnoticed.
    std::filesystem::last_write_time(
        list.FileName(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // Read back from the file system, which may have rounded the time that was set.
    const auto before = std::filesystem::last_write_time(list.FileName());
    TRecordingListener listener;
    list.OnChange().Add(&listener);

    EXPECT_FALSE(list.Add(50, "Second", 2));
    EXPECT_EQ(list.GetItem(0).Name, "First");
    EXPECT_EQ(list.GetItem(0).Category, 1);
    EXPECT_TRUE(listener.Changes.empty());
    EXPECT_EQ(std::filesystem::last_write_time(list.FileName()), before);
}

// The file exists only while the list has bookmarks. Deleting position 7, which is not there,
// returns false and tells no one, so the six calls give five changes.
TEST_F(BookmarkListTest, DeletingTheLastBookmarkDeletesTheFileAndAddingMakesItAgain) {
    TBookmarkList list(FDir.Folder(), 1, 2);
    TRecordingListener listener;
    list.OnChange().Add(&listener);
    list.Add(5, "a", 0);
    list.Add(6, "b", 0);
    EXPECT_FALSE(list.Delete(7));
    EXPECT_TRUE(list.Delete(5));
    EXPECT_TRUE(platform::FileExists(list.FileName()));
    EXPECT_TRUE(list.Delete(6));
    EXPECT_FALSE(platform::FileExists(list.FileName()));
    list.Add(8, "c", 0);
    EXPECT_TRUE(platform::FileExists(list.FileName()));
    EXPECT_THAT(listener.Changes,
                ElementsAre(std::pair(5, false), std::pair(6, false), std::pair(5, true),
                            std::pair(6, true), std::pair(8, false)));
}

// Loading is more lenient than Add, which refuses a second bookmark at a position. Both entries at
// 10 are kept, in the order they have in the file, so the sort must be stable. A missing category
// reads as 0.
TEST_F(BookmarkListTest, AFileOutOfOrderLoadsSortedKeepingEveryEntry) {
    FDir.Write("3-4.bkm",
               "<?xml version=\"1.0\"?>\n<bookmarks vermajor=\"3\" verminor=\"0\">"
               "<bookmark section=\"90\" name=\"c\" category=\"1\"/>"
               "<bookmark section=\"10\" name=\"a\" category=\"2\"/>"
               "<bookmark section=\"50\" name=\"b\"/>"
               "<bookmark section=\"10\" name=\"again\" category=\"3\"/></bookmarks>");
    TBookmarkList list(FDir.Folder(), 3, 4);
    EXPECT_THAT(Sections(list), ElementsAre(10, 10, 50, 90));
    EXPECT_EQ(list.GetItem(0).Name, "a");
    EXPECT_EQ(list.GetItem(1).Name, "again");
    EXPECT_EQ(list.GetItem(2).Category, 0);
}

// Two declarations are not well-formed XML, yet the bookmarks must not be lost. The next save
// writes the whole file anew, and the strict check then passes.
TEST_F(BookmarkListTest, AFileWithTwoDeclarationsIsReadAndSavedWithOne) {
    FDir.Write("3-4.bkm",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml version=\"1.0\" "
               "encoding=\"UTF-8\"?>\n<bookmarks vermajor=\"3\" verminor=\"0\">"
               "<bookmark section=\"10\" name=\"a\" category=\"2\"/></bookmarks>");
    TBookmarkList list(FDir.Folder(), 3, 4);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Add(20, "b", 0));
    EXPECT_TRUE(test::IsStrictXml(list.FileName()));
}

// Seek puts the cursor on the first position not below the one sought and returns whether it
// matched exactly. Next returns the position at the cursor and moves on, with -1 at the end.
// Seek(60) among 10, 50 and 90 returns false, and Next then gives 90 and -1.
TEST_F(BookmarkListTest, SeekAndNextWalkThePositions) {
    TBookmarkList list(FDir.Folder(), 1, 1);
    for (int32_t s : {10, 50, 90}) list.Add(s, "x", 0);
    struct TCase {
        int32_t Seek;
        bool Found;
        std::vector<int32_t> Next;
    };
    for (const TCase& c : {TCase{50, true, {50, 90, -1}}, TCase{60, false, {90, -1}},
                           TCase{0, false, {10, 50, 90, -1}}, TCase{91, false, {-1}}}) {
        EXPECT_EQ(list.Seek(c.Seek), c.Found) << c.Seek;
        std::vector<int32_t> next;
        // Next is called once for each expected value. Each row ends in -1, so the end of the walk
        // is checked too.
        for (size_t i = 0; i < c.Next.size(); ++i) next.push_back(list.Next());
        EXPECT_EQ(next, c.Next) << c.Seek;
    }
}

TEST_F(BookmarkListTest, ASubscriberThatLeavesDuringAChangeIsNotCalledAgain) {
    TBookmarkList list(FDir.Folder(), 1, 1);
    TRecordingListener second;
    // Removes the other subscriber from inside its own call, while the list is still going through
    // its subscribers.
    struct TLeaving : IBookmarkListListener {
        void BookmarkListChanged(TBookmarkList& l, int32_t, bool) override {
            ++Calls;
            l.OnChange().Remove(Other);
        }
        IBookmarkListListener* Other = nullptr;
        int Calls = 0;
    } first;
    first.Other = &second;
    // Add returns the subscriber's index. Adding the same one again returns its existing index and
    // does not register it twice, which is why it is called only once below.
    EXPECT_EQ(list.OnChange().Add(&first), 0);
    EXPECT_EQ(list.OnChange().Add(&second), 1);
    EXPECT_EQ(list.OnChange().Add(&first), 0);
    list.Add(1, "x", 0);
    EXPECT_EQ(first.Calls, 1);
    // The second subscriber was registered when the change began but removed before its turn, so
    // it must hear nothing.
    EXPECT_TRUE(second.Changes.empty());
    EXPECT_EQ(list.OnChange().Count(), 1);
}

TEST_F(BookmarkListTest, DamagedFilesRaiseAnErrorNamingThemAndStayUntouched) {
    // The cases are an unclosed document, another root element, a section that is not a number, a
    // missing section, a category that is not a number, and a very large run of opening brackets.
    // Each must end in the same kind of error.
    const std::vector<std::string> damaged = {
        "<bookmarks><bookmark section=\"1\" name=\"x\"",
        "<notbookmarks/>",
        "<bookmarks><bookmark section=\"x1\" name=\"x\"/></bookmarks>",
        "<bookmarks><bookmark name=\"no section\"/></bookmarks>",
        "<bookmarks><bookmark section=\"1\" category=\"c\"/></bookmarks>",
        std::string(1'000'000, '<'),
    };
    for (const std::string& text : damaged) {
        const std::string file = FDir.Write("8-9.bkm", text);
        try {
            TBookmarkList list(FDir.Folder(), 8, 9);
            // Reached only if the constructor did not throw, which means that damaged text was
            // accepted.
            ADD_FAILURE() << "loaded: " << text.substr(0, 60);
        } catch (const EBookmarkFileError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file)) << text.substr(0, 60);
        }
        // Loading must neither rewrite nor delete the file, so its contents can still be repaired
        // by hand.
        EXPECT_EQ(FDir.Read("8-9.bkm"), text);
    }
}

// A name holding "&#2321474836473;" came back changed after a load and a save.
TEST_F(BookmarkListTest, ACharacterReferenceNamingNoCharacterIsRefusedAndGoodOnesSurvive) {
    // Raw control characters too: they were written back as references that no load takes.
    for (const char* reference :
         {"&#2321474836473;", "&#0;", "&#xD800;", "&#x110000;", "&#8;", "\x18\x18"}) {
        // The references name a number too large for 32 bits, zero, a surrogate, a value just past
        // the last code point 10FFFF, and a control character that XML 1.0 does not allow. The
        // last entry holds raw control bytes instead of a reference.
        const std::string text = std::string("<bookmarks><bookmark section=\"7\" name=\"Caf") +
                                 reference + " &amp; more\" category=\"3\"/></bookmarks>";
        FDir.Write("8-9.bkm", text);
        EXPECT_THROW(TBookmarkList(FDir.Folder(), 8, 9), EBookmarkFileError) << reference;
        EXPECT_EQ(FDir.Read("8-9.bkm"), text);
    }
    // The valid references cover a decimal one, a hexadecimal one beyond FFFF, which takes four
    // bytes in UTF-8, and a named entity.
    FDir.Write("8-9.bkm",
               "<bookmarks><bookmark section=\"7\" name=\"Caf&#233; &#x1F600; &amp; more\"/>"
               "</bookmarks>");
    TBookmarkList list(FDir.Folder(), 8, 9);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0).Name, "Caf\u00E9 \U0001F600 & more");
    // Saves without any change to the list, so a difference after the next load could only come
    // from writing or reading the name.
    list.SaveToFile();
    const TBookmarkList again(FDir.Folder(), 8, 9);
    EXPECT_EQ(again.GetItem(0).Name, list.GetItem(0).Name);
}

TEST_F(BookmarkListTest, AFailedWriteLeavesTheListAsItWasAndTellsNoOne) {
    TBookmarkList list(FDir.Folder(), 1, 1);
    list.Add(1, "kept", 0);
    // A folder where the file should be: it can be neither replaced nor deleted.
    platform::RemoveFile(list.FileName());
    // The folder gets a subfolder because an empty one could still be removed like a file.
    std::filesystem::create_directories(list.FileName() + "/x");
    TRecordingListener listener;
    list.OnChange().Add(&listener);
    // Adding fails while writing the file. Deleting the only bookmark fails on the other path,
    // where the file itself has to be removed. After both, the list must still match what it held
    // before.
    EXPECT_THROW(list.Add(2, "lost", 0), EBookmarkFileError);
    EXPECT_THROW(list.Delete(1), EBookmarkFileError);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.Contains(1));
    EXPECT_FALSE(list.Contains(2));
    // Subscribers may be told only once the file operation has succeeded, or they would show a
    // change that never happened.
    EXPECT_TRUE(listener.Changes.empty());
}

// The manager -----------------------------------------------------------------------------------

TEST(BookmarkManagerTest, ListsAreKeptPerBookAndReadAgainAfterADesktopSwitch) {
    test::TTempDir first;
    test::TTempDir second;
    // The test switches desktops by assigning Folder, and the manager sees the new value through
    // GetFolder.
    struct TSwitchingDesktop : IDesktopSettings {
        std::shared_ptr<IPropertyCategory> OpenCategory(const std::string&) override {
            return nullptr;
        }
        std::string GetFolder() const override { return Folder; }
        std::string Folder;
    } desktop;
    desktop.Folder = first.Folder();
    TBookmarkManager manager(desktop);
    TBookmarkListPtr list = manager.GetList(1, 2);
    list->Add(10, "on the first desktop", 0);
    // The same book gives the same list object, so everyone who shows it shares its changes.
    EXPECT_EQ(manager.GetList(1, 2), list);
    EXPECT_EQ(manager.FindList(1, 2), list);
    // FindList only looks and never creates: the count below is 2, for the two lists made by
    // GetList. The order of the numbers matters, since (2, 1) is not (1, 2).
    EXPECT_EQ(manager.FindList(2, 1), nullptr);
    EXPECT_NE(manager.GetList(1, 3), list);
    EXPECT_EQ(manager.Count(), 2);

    desktop.Folder = second.Folder();
    // A list stays tied to the folder it was made with. Changing the desktop is not enough, and
    // the manager has to drop its lists before it makes new ones in the new folder.
    manager.Clear();
    EXPECT_EQ(manager.FindList(1, 2), nullptr);
    TBookmarkListPtr other = manager.GetList(1, 2);
    EXPECT_EQ(other->Count(), 0);
    // A window keeps the list it shows across the switch.
    EXPECT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0).Name, "on the first desktop");
}

TEST(BookmarkManagerTest, ADamagedFileGivesNoListAndIsReadAgainNextTime) {
    test::TTempDir dir;
    test::TFolderDesktop desktop(dir.Folder());
    dir.Write("1-2.bkm", "<bookmarks>");
    TBookmarkManager manager(desktop);
    EXPECT_THROW(manager.GetList(1, 2), EBookmarkFileError);
    // A failed load must leave no entry behind. Otherwise the next GetList would return it and
    // never read the repaired file, which here succeeds without a Clear.
    EXPECT_EQ(manager.FindList(1, 2), nullptr);
    dir.Write("1-2.bkm",
              "<bookmarks><bookmark section=\"4\" name=\"n\" category=\"0\"/></bookmarks>");
    EXPECT_EQ(manager.GetList(1, 2)->Count(), 1);
}

// ListBookmarkedBooks ---------------------------------------------------------------------------

TEST(ListBookmarkedBooksTest, NamesThatReadAsABookOfTheLibraryAreListed) {
    test::TTempDir dir;
    TLibraryBookList library;
    for (const TBookID id : {TBookID{12, 7}, TBookID{7, -3}, TBookID{1, 1}, TBookID{2, 2}}) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = id.Pub;
        book->BookNum = id.Book;
        library.Add(book);
    }
    // The extension matches in any case, so "7--3.BKM" counts, and it reads as 7 and -3. "1-1.txt"
    // has the wrong extension although the library holds that book, and "99-1.bkm" reads well but
    // names a book the library lacks.
    for (const char* name : {"12-7.bkm", "7--3.BKM", "notes.bkm", "a-b.bkm", "-1-5.bkm", "99-1.bkm",
                             "1-1.txt", ".bkm", "2-2.old.bkm"})
        dir.Write(name, "<bookmarks/>");
    // A folder with the right extension whose name begins like a book of the library. It must not
    // bring book 1-1 into the result.
    std::filesystem::create_directories(dir.Path() / "1-1.bkm.d.bkm");
    TLibraryBookList listed;
    ListBookmarkedBooks(listed, dir.Folder(), library);
    std::vector<TBookID> ids;
    // A folder's entries come in no fixed order, so the ids are compared without regard to order.
    for (const TLibraryBookPtr& b : listed) ids.push_back(b->GetBookID());
    // "2-2.old" reads its book number from "2.old", which is not a number.
    EXPECT_THAT(ids, UnorderedElementsAre(TBookID{12, 7}, TBookID{7, -3}));
    // The file of a book the library lacks stays for the book's return.
    EXPECT_TRUE(platform::FileExists(dir.Folder() + "99-1.bkm"));
}

}  // namespace
}  // namespace orinthe
