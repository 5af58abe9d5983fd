/*
 * Checks how TBookOpener turns a library book and its parameters into a frame, and that a load
 * which fails leaves no frame behind. The fixture sets up the program-wide library and file
 * managers over a temporary library, into which the tests write small books, damaged ones or none.
 * Where a test sets a factory, the opener makes the test's own frame for that kind; such a frame
 * counts its destruction in an int of the test, which shows whether a frame was dropped. Without a
 * factory the opener uses its own frames.
 */
#include "reading/Frames/BookOpeners.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/Books/FileOpeners.h"
#include "engine/LibraryFixtures.h"
#include "reading/Frames/BookContentFrames.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "support/RegisteredInstances.h"

namespace orinthe::test {

namespace {

// A program-wide library and file manager for the opener, over a temporary library.
class BookOpenerTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    void SetUp() override {
        // The file manager is made once and kept for later tests, while the library manager is
        // made anew for each test, as each has its own temporary library.
        if (!FileManager()) CreateFileManager();
        CreateLibraryManager(std::make_shared<TFixedPathSupplier>(Library.Folders()));
    }
    // Runs before the fixture's members are destroyed, so the folders of the library are still
    // there when its manager goes.
    void TearDown() override { FreeLibraryManager(); }

    TLibraryBookPtr BookAt(const std::string& dat, TBookType type) {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = 6;
        book->BookNum = 1;
        book->BookType = type;
        book->Title = "Small";
        // Swaps the last four characters: "small/small.dat" becomes "small/small.mbp". The path
        // given must therefore end in a three-letter extension with its dot.
        book->FileName = dat.substr(0, dat.size() - 4) + ".mbp";
        return book;
    }

    TLibraryFixture Library;
};

// Reports its destruction to the test that made it. The int is held by reference and must outlive
// the frame.
class TCountedFrame : public TBookContentFrame {
  public:
    explicit TCountedFrame(int& deaths) : FDeaths(deaths) {}
    ~TCountedFrame() override { ++FDeaths; }

  private:
    int& FDeaths;
};

// A frame that reads its book itself, and may refuse it.
class TOwnLoadFrame : public TContentFrame, public IOwnBookLoad {
  public:
    TOwnLoadFrame(int& deaths, bool refuses) : FDeaths(deaths), FRefuses(refuses) {}
    ~TOwnLoadFrame() override { ++FDeaths; }
    void OwnLoadBook(const TLibraryBookPtr& book) override {
        // Thrown before anything is stored, as with a book that cannot be read, so the opener is
        // left holding a frame without a book.
        if (FRefuses) throw EBookReadError("refused", EBookReadError::DamagedFile);
        Loaded = book;
        // Read during the load and not afterwards, so the value is there only if the opener
        // assigned the parameters first.
        LoadedParam = GetParamValue(Params, "sec");
    }
    TLibraryBookPtr Loaded;
    std::string LoadedParam;

  private:
    int& FDeaths;
    bool FRefuses;
};

}  // namespace

TEST_F(BookOpenerTest, OwnLoadFramesReadTheirBookAfterTheParameters) {
    // The atlas row loads by the frame's own load; the book file is never opened here.
    const TLibraryBookPtr book = BookAt(Library.Lib + "none/none.dat", TBookType::btAtlas);
    for (bool refuses : {false, true}) {
        int deaths = 0;
        // Stays valid only while the returned frame lives; it is used to check that the opener
        // gives back the very frame the factory made.
        TOwnLoadFrame* made = nullptr;
        TBookOpener opener;
        opener.SetFactory(TFrameKind::fkAtlas, [&] {
            auto frame = std::make_unique<TOwnLoadFrame>(deaths, refuses);
            made = frame.get();
            return frame;
        });
        if (refuses) {
            // The error reaches the caller unchanged in type, and the count of 1 straight
            // afterwards shows that the frame was destroyed on the way out.
            EXPECT_THROW(opener.CreateFrame(book, {"sec=4"}), EBookReadError);
            EXPECT_EQ(deaths, 1);
            continue;
        }
        auto frame = opener.CreateFrame(book, {"sec=4"});
        ASSERT_EQ(frame.get(), made);
        EXPECT_EQ(made->Loaded, book);
        EXPECT_EQ(made->LoadedParam, "4");
        // The frame is still held by the test, so a count above 0 would mean that a second one had
        // been made and dropped.
        EXPECT_EQ(deaths, 0);
    }
}

TEST_F(BookOpenerTest, ABookOpensInAFrameAtItsParameters) {
    std::filesystem::create_directories(Library.Lib + "small");
    const std::string dat =
        WriteBook(SmallBook(TBookType::btLesson), Library.Lib + "small/small.dat");
    // No factory is set, so this covers the frame the opener makes by itself.
    TBookOpener opener;
    auto frame = opener.CreateFrame(BookAt(dat, TBookType::btLesson), {"sec=1"});
    ASSERT_NE(frame, nullptr);
    auto* book = dynamic_cast<TBookContentFrame*>(frame.get());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->GetCaption(), "Small");
    // The start position comes from the "sec=1" parameter, not from the book.
    EXPECT_EQ(book->GetStartPosition(), 1);
    EXPECT_EQ(book->BookID, (TBookID{6, 1}));
}

TEST_F(BookOpenerTest, KindsWithoutAFrameGiveNone) {
    TBookOpener opener;
    for (auto [origin, number] :
         {std::pair{TBookOrigin::boVerseList, 1}, std::pair{TBookOrigin::boLibrary, -100},
          std::pair{TBookOrigin::boLibrary, -5}, std::pair{TBookOrigin::boDownload, 1},
          std::pair{TBookOrigin::boMyDocument, 1}}) {
        // Only the origin and the number are set: the opener must decide from these and return
        // null without trying to read a file.
        auto book = std::make_shared<TLibraryBook>();
        book->Origin = origin;
        book->BookNum = number;
        EXPECT_EQ(opener.CreateFrame(book, {}), nullptr) << number;
    }
}

TEST_F(BookOpenerTest, ALoadThatFailsLeavesNoFrame) {
    struct TCase {
        std::string Name;
        std::string Dat;  // the bytes of the ".dat" file, or none
    };
    const TCase cases[] = {
        {"missing", ""},
        {"damaged", std::string(300, '\x7f')},
    };
    for (const TCase& c : cases) {
        const std::string dat = Library.Lib + c.Name + "/" + c.Name + ".dat";
        // The missing book gets not even a folder, while the damaged one has both files present
        // with unusable bytes, so the two cases fail at different points.
        if (!c.Dat.empty()) {
            std::filesystem::create_directories(Library.Lib + c.Name);
            std::ofstream(dat, std::ios::binary) << c.Dat;
            std::ofstream(Library.Lib + c.Name + "/" + c.Name + ".map", std::ios::binary) << c.Dat;
        }
        int deaths = 0;
        TBookOpener opener;
        opener.SetFactory(TFrameKind::fkLiterature,
                          [&] { return std::make_unique<TCountedFrame>(deaths); });
        try {
            opener.CreateFrame(BookAt(dat, TBookType::btLiterature), {});
            // Reached only if no exception came. It records the failure and goes on, so the
            // remaining case still runs.
            ADD_FAILURE() << c.Name << " opened";
        } catch (const std::exception& e) {
            // The exception may be of any standard type, but it must carry some text that can be
            // shown to the user.
            EXPECT_NE(std::string(e.what()), "") << c.Name;
        }
        // Exactly 1: the frame had been made before the load failed, and it was destroyed once.
        EXPECT_EQ(deaths, 1) << c.Name;
    }
}

TEST_F(BookOpenerTest, EachKindShowsTheToolbarOfItsFrame) {
    // Buttons with captions need no pictures.
    const std::string resources = Library.Lib + "resources/";
    std::filesystem::create_directories(resources);
    // The stream closes at the end of this statement, so the file is complete before the toolbar
    // manager below reads the folder.
    std::ofstream(resources + "toolbars.xml") << R"(<resources>
      <toolbar name="BibleToolbar" height="26"><contents>
        <item name="BookmarkBtn"><kind>ImageButton</kind><caption>B</caption><twostate>true</twostate></item>
      </contents></toolbar>
      <toolbar name="LitToolbar" height="26"><contents>
        <item name="BookmarkBtn"><kind>ImageButton</kind><caption>B</caption><twostate>true</twostate></item>
      </contents></toolbar></resources>)";
    test::TRegisteredInstance<TToolbarManager> toolbars(resources);
    struct TCase {
        // Whether a toolbar is expected in the frame.
        TBookType Type;
        bool Toolbar;
    };
    const TCase cases[] = {
        {TBookType::btBible, true},
        {TBookType::btLiterature, true},
        {TBookType::btCommentary, false},  // the document defines no "CommToolbar"
        {TBookType::btAtlas, false},       // its own frame has other buttons
    };
    int n = 0;
    for (const TCase& c : cases) {
        // Each book gets a folder and file of its own, "kind0" to "kind3", so no round reads the
        // files of another.
        const std::string name = "kind" + std::to_string(n++);
        std::filesystem::create_directories(Library.Lib + name);
        const std::string dat =
            WriteBook(SmallBook(c.Type), Library.Lib + name + "/" + name + ".dat");
        TBookOpener opener;
        auto frame = opener.CreateFrame(BookAt(dat, c.Type), {});
        auto* book = dynamic_cast<TBookContentFrame*>(frame.get());
        ASSERT_NE(book, nullptr) << name;
        // The toolbar is a child of the frame, so Qt destroys it along with the frame and it needs
        // no unbinding here.
        auto* toolbar = book->findChild<TUIToolbar*>();
        EXPECT_EQ(toolbar != nullptr, c.Toolbar) << name;
        if (!toolbar) continue;
        // The frame's own button switches its markers.
        ASSERT_NE(toolbar->FindButton("BookmarkBtn"), nullptr) << name;
        toolbar->FindButton("BookmarkBtn")->Click();
        EXPECT_TRUE(book->MarkersVisible()) << name;
        EXPECT_EQ(toolbar->GetButtonState("BookmarkBtn", bsUp), bsDown) << name;
        // A second click must undo the first, so both directions of the switch are covered for
        // each toolbar.
        toolbar->FindButton("BookmarkBtn")->Click();
        EXPECT_FALSE(book->MarkersVisible()) << name;
    }
}

}  // namespace orinthe::test
