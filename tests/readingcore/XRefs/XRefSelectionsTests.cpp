/*
 * Tests which books take part in cross references, as decided by the options file in the desktop
 * folder and by each book's type and origin. SetUp builds a library from files on disk, copies its
 * books into a separate list and adds two made by hand. The tests then load a selection from that
 * list with different option files, or ask about single books with a selection made in code.
 */
#include "reading/XRefs/Core/XRefSelections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/FileNotifiers.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Settings/PropertyStreamImpl.h"

namespace orinthe {
namespace {

// A library made with the library writer: a Bible, a commentary, literature, a collection and a
// document, plus a download and a verse list the scanners do not make.
class XRefSelectionTest : public ::testing::Test {
  protected:
    // The property streams and the file notifier are set up before the manager is made and
    // rebuilt. TearDown goes the other way and destroys the manager while the notifier still
    // exists.
    void SetUp() override {
        InitPropertyStreams();
        CreateFileNotifier();
        F.AddBook("kjv", 1, 1, "KJV", "btBible");
        F.AddBook("comm", 1, 11, "Commentary", "btCommentary");
        F.AddBook("lit", 7, 3, "Literature");
        F.AddXRef("tsk/tsk.mxp", 0, 893, "Treasury");
        F.AddDocument("Sermon.html");
        Manager = std::make_unique<TLibraryManager>(
            std::make_shared<test::TFixedPathSupplier>(F.Folders()));
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        TLibraryBuilder builder(options);
        Manager->Rebuild(&builder, true);
        // The tests use this copy, so the download and the verse list can join it without being
        // known to the manager.
        for (const TLibraryBookPtr& book : Manager->Books()) Books.Add(book);
        Books.Add(UserBook(TBookOrigin::boDownload, -2, 1, "Download"));
        Books.Add(UserBook(TBookOrigin::boVerseList, -1, 9, "Verses"));
        Desktop = F.Dir.Folder() + "desktop/";
        std::filesystem::create_directories(Desktop);
    }
    void TearDown() override {
        Manager.reset();
        FreeFileNotifier();
    }
    TLibraryBookPtr UserBook(TBookOrigin origin, int32_t pub, int32_t num, const char* title) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = pub;
        book->BookNum = num;
        book->BookType = TBookType::btUnstructured;
        book->Origin = origin;
        book->Title = title;
        book->FileName = F.Dir.Folder() + title + ".html";
        return book;
    }
    // Keeps the selection's order, so the tests check the order of the books as well as their
    // presence.
    std::vector<std::string> Titles(const TXRefSelection& s) {
        std::vector<std::string> titles;
        for (const auto& b : s.Books) titles.push_back(b->Title);
        return titles;
    }
    // Writes the file where LoadXRefSelection looks for it; the folder must stay the same as
    // Desktop.
    TXRefSelection WithIni(const std::string& ini) {
        F.Dir.Write("desktop/xrefoptions.ini", ini);
        return LoadXRefSelection(Books, Desktop);
    }

    test::TLibraryFixture F;
    std::unique_ptr<TLibraryManager> Manager;
    TLibraryBookList Books;
    std::string Desktop;
};

TEST_F(XRefSelectionTest, OptionsAndBooksDecideWhichBooksTakePart) {
    // Everything that can take part, in the expected order with the collection first. The Bible
    // and the verse list are missing because they do not take part under any options.
    const std::vector<std::string> all = {"Treasury", "Commentary", "Literature", "Sermon",
                                          "Download"};
    struct Case {
        const char* Name;
        std::string Ini;
        std::vector<std::string> Titles;
        bool Notes, Documents, Downloads;
    };
    // A flag that is absent counts as on, and one that is present is on only for 1, so "yes" turns
    // it off. A key under [Books] leaves its book out whatever its value, and the two numbers may
    // be joined by ":" or "-". Keys of another form, such as "7 3", are passed over. Personal
    // notes have a flag but no book, so turning them off removes no title.
    const std::vector<Case> cases = {
        {"no file", "", all, true, true, true},
        {"empty [Books]", "[Books]\r\n", all, true, true, true},
        {"flags off",
         "[Options]\r\nPersonalNotes=0\r\nMyDocuments=0\r\nMyDownloads=0\r\n",
         {"Treasury", "Commentary", "Literature"},
         false,
         false,
         false},
        {"a flag not 1",
         "[Options]\r\nMyDocuments=yes\r\n",
         {"Treasury", "Commentary", "Literature", "Download"},
         true,
         false,
         true},
        {"\"7:3\" and \"1-11\" left out",
         "[Books]\r\n7:3=\r\n1-11=1\r\n",
         {"Treasury", "Sermon", "Download"},
         true,
         true,
         true},
        {"the collection left out",
         "[Books]\r\n0-893=x\r\n",
         {"Commentary", "Literature", "Sermon", "Download"},
         true,
         true,
         true},
        {"keys naming no installed book", "[Books]\r\n9-9=\r\nabc=\r\n-1-1=\r\n1-=\r\n7 3=\r\n",
         all, true, true, true},
        {"documents follow the flags whatever the keys",
         "[Options]\r\nMyDownloads=0\r\n[Books]\r\n1-11=\r\n",
         {"Treasury", "Literature", "Sermon"},
         true,
         true,
         false},
    };
    for (const Case& c : cases) {
        // Clears the previous case's file, so that the case with empty text really runs without
        // one.
        std::filesystem::remove(Desktop + kXRefOptionsFileName);
        const TXRefSelection s = c.Ini.empty() ? LoadXRefSelection(Books, Desktop) : WithIni(c.Ini);
        EXPECT_EQ(Titles(s), c.Titles) << c.Name;
        EXPECT_EQ(s.PersonalNotes, c.Notes) << c.Name;
        EXPECT_EQ(s.MyDocuments, c.Documents) << c.Name;
        EXPECT_EQ(s.MyDownloads, c.Downloads) << c.Name;
    }
    // The file is only read: a missing one is not made.
    std::filesystem::remove(Desktop + kXRefOptionsFileName);
    LoadXRefSelection(Books, Desktop);
    EXPECT_FALSE(std::filesystem::exists(Desktop + kXRefOptionsFileName));
}

TEST_F(XRefSelectionTest, DamagedOptionsGiveTheDefaultsAndStayAsTheyWere) {
    // The length is given because the eleventh byte is a zero, where a plain C string would end.
    const std::string garbage("\xff\xfe[Books\r\n\x00\x01=\r\n[Opt\x80\r\n=1", 24);
    const TXRefSelection damaged = WithIni(garbage);
    EXPECT_TRUE(damaged.MyDocuments);
    EXPECT_EQ(Titles(damaged).size(), 5u);
    std::string after;
    {
        // Opened in binary so that line ends are compared unchanged. The block closes the stream
        // before the file is removed below.
        std::ifstream in(Desktop + kXRefOptionsFileName, std::ios::binary);
        after.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(after, garbage);

    // A file that cannot be read at all.
    std::filesystem::remove(Desktop + kXRefOptionsFileName);
    // A folder under the file's name cannot be read as a file. The old file has to go first, or
    // the folder could not be made.
    std::filesystem::create_directories(Desktop + kXRefOptionsFileName);
    const TXRefSelection unreadable = LoadXRefSelection(Books, Desktop);
    EXPECT_EQ(Titles(unreadable).size(), 5u);
    EXPECT_TRUE(unreadable.PersonalNotes);
}

TEST_F(XRefSelectionTest, LaterBooksJoinByTheirOrigin) {
    // The book list stays empty here: the answers come from the flags and from the book's own type
    // and origin, as for a book that turns up after loading.
    TXRefSelection s;
    s.MyDocuments = false;
    EXPECT_TRUE(XRefSelectionTakes(s, *Books.FindBook(0, 893)));
    EXPECT_FALSE(XRefSelectionTakes(s, *Books.FindBook(1, 1)));
    EXPECT_FALSE(XRefSelectionTakes(s, *Books.FindBook(-1, 9)));
    EXPECT_TRUE(XRefSelectionTakes(s, *Books.FindBook(-2, 1)));
    // Library books are not among the subscribed origins, even though the collection, a library
    // book, is taken above.
    const TBookOrigins origins = XRefSubscribedOrigins(s);
    EXPECT_FALSE(origins.Has(TBookOrigin::boMyDocument));
    EXPECT_TRUE(origins.Has(TBookOrigin::boDownload));
    EXPECT_FALSE(origins.Has(TBookOrigin::boLibrary));
}

}  // namespace
}  // namespace orinthe
