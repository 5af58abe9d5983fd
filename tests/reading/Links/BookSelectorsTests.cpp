/*
 * Follows a choice of book from the toolbar button through the dropped menu to the book shown in
 * the frame. The fixture writes a small library, rebuilds the library manager from it, binds a
 * one-button toolbar to a real frame and opens the first book. The tests raise the button's click,
 * pick up the active popup and trigger or dismiss it, then look at the frame's book. The library
 * has to be built before the frame loads, as the first book is looked up in it.
 */
#include "reading/Links/BookSelectors.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"

namespace orinthe::test {

namespace {

// A toolbar of one button, "SelectBookBtn".
class TSelectorToolbar : public IFrameToolbar {
  public:
    bool HasItem(const std::string& name) override { return name == "SelectBookBtn"; }
    void SetItemEnabled(const std::string&, bool) override {}
    void SetButtonDown(const std::string&, bool) override {}
    void HideItem(const std::string&) override {}
    // The widget stays owned by the toolbar; names other than the button's give null.
    QWidget* ItemWidget(const std::string& name) override {
        return HasItem(name) ? &Button : nullptr;
    }
    QPushButton Button{"Books"};
};

// A library of three books of one kind and category and one of another kind, the first shown.
class BookSelectorTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    void SetUp() override {
        // The file manager is global and may remain from an earlier test, so it is made only when
        // there is none.
        if (!FileManager()) CreateFileManager();
        Add("alpha", 10, 1, "Alpha", "btLiterature");
        Add("beta", 10, 2, "Beta", "btLiterature");
        Add("gamma", 10, 3, "Gamma", "btLiterature");
        // The odd one out: its type differs, so it must be missing from the menu.
        Add("notes", 10, 4, "Notes", "btCommentary");
        TLibraryManager& library =
            CreateLibraryManager(std::make_shared<TFixedPathSupplier>(Library.Folders()));
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        // The cache goes into the fixture's own folder, so one run cannot pick up another's
        // library.
        options.CacheFileName = Library.Dir.Folder() + "librarycache.dat";
        library.Rebuild(CreateLibraryBuilder(options).get(), true);
        // Shown because the menu is placed by the button's position on the screen.
        Toolbar.Button.show();
        Frame.resize(400, 300);
        Frame.show();
        Frame.BindToolbar(&Toolbar);
        Frame.OnPageFixedUp = [this] { ++FixUps; };
        Frame.LoadBook(library.Books().FindByID({10, 1}));
        Frame.AfterShow();
        ASSERT_TRUE(WaitFrameIdle(Frame, FixUps));
    }
    void TearDown() override {
        // A test that stopped at a failed ASSERT may leave its menu open; an open popup would be
        // taken for the next test's menu.
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        FreeLibraryManager();
    }
    void Add(const std::string& folder, int32_t pub, int32_t book, const std::string& title,
             const std::string& type) {
        TBookPropertiesDesc p;
        p.Pub = pub;
        p.Book = book;
        p.Title = title;
        p.BookType = type;
        // The same for all books, which leaves the type as the difference between "Notes" and the
        // rest.
        p.Category = "Works";
        Library.AddBook(folder, p);
    }
    // Clicks the button; the menu that drops down.
    QMenu* DropDown() {
        Toolbar.OnButtonClick("SelectBookBtn");
        QMenu* menu = nullptr;
        // The lambda stores the popup in menu as soon as one is active; if none appears in time,
        // null is returned for the caller to check.
        WaitFor([&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())); });
        return menu;
    }
    static QAction* Entry(QMenu* menu, const QString& caption) {
        for (QAction* a : menu->actions())
            if (a->text() == caption) return a;
        return nullptr;
    }

    TLibraryFixture Library;
    TFakeShell Shell;
    TSelectorToolbar Toolbar;
    TBookContentFrame Frame;
    int FixUps = 0;
};

TEST_F(BookSelectorTest, TheMenuUnderTheButtonSwitchesTheWindowToTheChosenBook) {
    QMenu* menu = DropDown();
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    // A star marks the checked entry, so one comparison covers the order, the captions and the
    // check mark.
    for (QAction* a : menu->actions()) captions << (a->isChecked() ? "*" : "") + a->text();
    EXPECT_EQ(captions, (QStringList{"*Alpha", "Beta", "Gamma"}));
    const QPoint under = Toolbar.Button.mapToGlobal(QPoint(0, Toolbar.Button.height()));
    EXPECT_LE((menu->pos() - under).manhattanLength(), 2);
    // A QPointer turns null when its object is deleted, so the menu's deletion can be awaited
    // without touching freed memory.
    QPointer<QMenu> gone(menu);
    // Drops the fix-ups counted for the first book, so that those counted from here belong to
    // "Gamma".
    FixUps = 0;
    Entry(menu, "Gamma")->trigger();
    menu->hide();
    EXPECT_EQ(Frame.BookID, (TBookID{10, 3}));
    EXPECT_EQ(Frame.GetCaption(), "Gamma");
    ASSERT_TRUE(WaitFrameIdle(Frame, FixUps));
    EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
}

TEST_F(BookSelectorTest, TheCheckedEntryOrNoChoiceKeepsTheBook) {
    QMenu* menu = DropDown();
    ASSERT_NE(menu, nullptr);
    // "Alpha" is the book already open, so choosing it must leave the frame as it is.
    Entry(menu, "Alpha")->trigger();
    menu->hide();
    EXPECT_EQ(Frame.BookID, (TBookID{10, 1}));
    menu = DropDown();
    ASSERT_NE(menu, nullptr);
    QPointer<QMenu> gone(menu);
    menu->close();
    EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
    EXPECT_EQ(Frame.BookID, (TBookID{10, 1}));
    // A book the library does not know drops no menu down.
    EXPECT_EQ(SelectBook({99, 9}, &Toolbar.Button, [](const TLibraryBookPtr&) {}), nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

}  // namespace

}  // namespace orinthe::test
