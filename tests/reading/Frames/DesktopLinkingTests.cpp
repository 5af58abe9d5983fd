// Linked Bible windows in a desktop's window layout, through the main window: new windows open
// linked when the desktop says so, and a saved layout comes back linked at the verse the windows
// last showed.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>

#include "bookwriter/LibraryWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryBuilders.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "reading/Frames/BookWindows.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/ScriptureContentFrames.h"
#include "reading/ReadingLayers.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Controls/ComboPopups.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowButtons.h"
#include "shell/Windowing/WindowManagers.h"
#include "support/AccessibleWalks.h"
#include "support/LayerFakes.h"
#include "support/RegisteredInstances.h"

namespace orinthe::test {

namespace {

// Keeps two Bibles, 61 and 62, in a temporary library and a desktop whose options link new
// windows. SetUp makes no main window: each test calls NewForm itself, so it can change the
// desktop or the library first, and can call it again to play a new start of the program.
class DesktopLinkingTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
    void SetUp() override {
        InitPropertyStreams();
        if (!FileManager()) CreateFileManager();
        // Both volumes get the same text of John, so a verse shown in one can be found in the
        // other and a linked move has somewhere to go.
        for (int32_t pub : {61, 62}) {
            TBookPropertiesDesc p;
            p.Pub = pub;
            p.Book = 1;
            p.BookType = "btBible";
            p.HasNT = true;
            p.Title = "Bible " + std::to_string(pub);
            const TBookDesc text = JohnBible(pub);
            WriteLibraryBook(Library.Lib + "b" + std::to_string(pub), "b" + std::to_string(pub),
                             p, &text);
        }
        // The books are written to disk before this point because the rebuild below is what brings
        // them into the list that Bible() searches.
        TLibraryManager& manager =
            CreateLibraryManager(std::make_shared<TFixedPathSupplier>(Library.Folders()));
        TLibraryBuilderOptions options;
        options.CacheFileName = Library.CacheFile();
        manager.Rebuild(CreateLibraryBuilder(options).get(), true);
        // The desktop switch has to exist before the last desktop is loaded, and CurrentDesktop()
        // is used only after both.
        Desktops.Emplace();
        LoadLastDesktop();
        CurrentDesktop()->Options().AutoArrange = false;
        CurrentDesktop()->Options().AutoLink = true;
        // Written out because the first test loads the desktop from its folder again and must find
        // AutoLink still on there.
        CurrentDesktop()->SaveSettings();
    }
    // The window goes first, while the desktop and the library its frames were opened from still
    // exist.
    void TearDown() override {
        FreeForm();
        Desktops.Reset();
        FreeLibraryManager();
    }
    // The reading views go after the window's frames, before the window.
    void FreeForm() {
        // Layers was built from both the window and the reading views, so it goes before either.
        // Every step accepts a null pointer, which lets NewForm and TearDown call this whether or
        // not a window exists.
        Layers.reset();
        if (Form) Form->CloseContent();
        Reading.reset();
        Form.reset();
    }
    // A main window as the program makes it, with the reading views over a fresh content
    // synchronisation manager.
    void NewForm() {
        // The old window is gone before the next one is built, so a loop can call this for each
        // case without two main windows living at once.
        FreeForm();
        Form = std::make_unique<TMainForm>(nullptr);
        Form->Opener().InitLibrary(*LibraryManager());
        // The reading layer comes before the connecting object, which takes a pointer to it.
        Reading = std::make_unique<TReadingLayer>(*Form);
        Layers = std::make_unique<TConnectedLayers>(*Form, Reading.get());
        Form->resize(1100, 700);
        Form->show();
    }
    // Picks the scripture frames out of all the frames the window manager holds. The pointers are
    // borrowed: after FreeForm or NewForm they dangle, so callers have to fetch the list again.
    std::vector<TScriptureContentFrame*> Frames() const {
        std::vector<TContentFrame*> all;
        Form->WindowManager()->CollectFrames(all);
        std::vector<TScriptureContentFrame*> frames;
        for (TContentFrame* f : all)
            if (auto* s = dynamic_cast<TScriptureContentFrame*>(f)) frames.push_back(s);
        return frames;
    }
    // A frame counts as settled when it is not busy, its page is ready and it has a position; a
    // negative position means it has none yet. An empty list is settled too, so callers check the
    // number of frames as well.
    static bool Settled(const std::vector<TScriptureContentFrame*>& frames) {
        for (TScriptureContentFrame* f : frames)
            if (f->Busy() || !f->Browser()->IsReady() || f->Core().Position < 0) return false;
        return true;
    }
    TLibraryBookPtr Bible(int32_t pub) const {
        return LibraryManager()->Books().FindBook(pub, 1);
    }

    TLibraryFixture Library;
    // Left to the destructor, members would go from the bottom up and the window would be
    // destroyed before the two objects built on it. TearDown therefore calls FreeForm, which keeps
    // the right order.
    std::unique_ptr<TReadingLayer> Reading;
    std::unique_ptr<TConnectedLayers> Layers;
    std::unique_ptr<TMainForm> Form;
    TRegistered<TDesktopSwitch> Desktops;
};

}  // namespace

TEST_F(DesktopLinkingTest, TwoLinkedBiblesComeBackLinkedAtTheLastVerse) {
    const TVerseRef john316 = MakeVerseRef(43, 3, 16);
    NewForm();
    // Nothing has been saved yet, so no window opens, but the call is still needed: it passes the
    // desktop's AutoLink on to the synchronisation manager, and windows opened earlier would not
    // be linked by it.
    Form->LoadDesktop();
    ASSERT_EQ(Form->WindowManager()->GetWindowCount(), 0);
    // No "linked" parameter: the desktop's "AutoLink" links them.
    for (int32_t pub : {61, 62})
        ASSERT_NE(OpenBookWindow(*Form->WindowManager(), Reading->Opener(), Bible(pub),
                                 VerseParams(Bible(pub), MakeVerseRef(43, 3, 1))),
                  nullptr);
    std::vector<TScriptureContentFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return Settled(frames); }));
    ASSERT_TRUE(frames[0]->Linked() && frames[1]->Linked());
    // Only the first frame is told to move. The second can reach John 3:16 only through the link,
    // so its location box is the one checked.
    frames[0]->Toolbar()->FindEdit("Navigator")->setText("John 3:16");
    frames[0]->Navigate();
    ASSERT_TRUE(WaitFor([&] { return Settled(frames) && frames[1]->BoxLocation() == john316; }));

    // The close query makes the desktop take down the window layout and the last verse. Without it
    // the second window below would have nothing to restore.
    ASSERT_TRUE(Form->Layout().FormCloseQuery());
    EXPECT_EQ(CurrentDesktop()->Options().LastContext, "Jn 3:16");
    // A new start: the desktop read back from its folder, a manager that knows nothing.
    Desktops.Emplace();
    LoadLastDesktop();
    NewForm();
    // A fresh manager starts with linking off, so the true value after LoadDesktop must have come
    // from the desktop.
    ASSERT_FALSE(Reading->ContentSync()->LinkNewWindows());
    Form->LoadDesktop();
    EXPECT_TRUE(Reading->ContentSync()->LinkNewWindows());
    // The shared location is checked before the pages have settled: it is restored with the
    // desktop and does not wait for a frame to report where it stands.
    EXPECT_EQ(Reading->ContentSync()->Location(), john316);
    // NewForm destroyed the earlier frames, so the old pointers have to be replaced before they
    // are used.
    frames = Frames();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return Settled(frames); }));
    for (TScriptureContentFrame* f : frames) {
        EXPECT_TRUE(f->Linked()) << f->GetCaption();
        EXPECT_EQ(f->BoxLocation(), john316) << f->GetCaption();
    }
    // Still following each other.
    const TVerseRef john35 = MakeVerseRef(43, 3, 5);
    // The second frame leads this time, which tests the link in the other direction from the first
    // move.
    frames[1]->Toolbar()->FindEdit("Navigator")->setText("John 3:5");
    frames[1]->Navigate();
    EXPECT_TRUE(WaitFor([&] { return Settled(frames) && frames[0]->BoxLocation() == john35; }));
}

TEST_F(DesktopLinkingTest, WithoutAutoLinkNewBiblesOpenUnlinked) {
    // Changed in memory only; SetUp saved the opposite value, but the window works with the
    // current desktop object and the desktop is not loaded again here.
    CurrentDesktop()->Options().AutoLink = false;
    NewForm();
    // Turned on by hand so that LoadDesktop has to turn it off. A fresh manager is off already,
    // and the test would pass even if the option were ignored.
    Reading->ContentSync()->SetLinkNewWindows(true);
    Form->LoadDesktop();
    ASSERT_NE(OpenBookWindow(*Form->WindowManager(), Reading->Opener(), Bible(61),
                             VerseParams(Bible(61), MakeVerseRef(43, 3, 1))),
              nullptr);
    const std::vector<TScriptureContentFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return Settled(frames); }));
    EXPECT_FALSE(frames[0]->Linked());
}

TEST_F(DesktopLinkingTest, ABibleFromALinkStaysOutOfTheLinkedWindowsUnlessItAsks) {
    // Each row is one way of opening a Bible and whether the window should be linked. The row for
    // the first start ignores the Bible it is given, because PostLoadDesktop chooses one itself;
    // the loop still expects Bible 61.
    const struct {
        const char* Name;
        std::function<void(TMainForm& form, const TLibraryBookPtr& bible)> Open;
        bool Linked;
    } cases[] = {
        {"a link without \"linked\"",
         [](TMainForm& form, const TLibraryBookPtr& bible) {
             form.Opener().OpenBookWithParams(bible, VerseParams(bible, MakeVerseRef(43, 3, 1)),
                                              false);
         },
         false},
        {"a link with \"linked=1\"",
         [](TMainForm& form, const TLibraryBookPtr& bible) {
             TParamLines params = VerseParams(bible, MakeVerseRef(43, 3, 1));
             params.push_back("linked=1");
             form.Opener().OpenBookWithParams(bible, params, false);
         },
         true},
        {"the first start", [](TMainForm& form, const TLibraryBookPtr&) { form.PostLoadDesktop(); },
         true},
        {"the library pane",
         [](TMainForm& form, const TLibraryBookPtr& bible) {
             form.Opener().OpenLibraryBook(bible, {});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        NewForm();
        Form->LoadDesktop();
        // Linking must be on in every case, so that an unlinked result is due to the way the Bible
        // was opened and not to the desktop.
        ASSERT_TRUE(Reading->ContentSync()->LinkNewWindows());
        c.Open(*Form, Bible(61));
        // The list is fetched anew at each poll because the frame may not exist yet when waiting
        // starts. The size is tested first, since Settled accepts an empty list.
        ASSERT_TRUE(WaitFor([&] { return Frames().size() == 1 && Settled(Frames()); }));
        EXPECT_EQ(Frames()[0]->BookID, (TBookID{61, 1}));
        EXPECT_EQ(Frames()[0]->Linked(), c.Linked);
    }
}

// The first start on a set of two Bibles whose texts differ in length, each volume first and
// each one the desktop's Bible: the location box, the verse under the window's position and the
// hand marker all stand at John 3:1.
TEST_F(DesktopLinkingTest, TheFirstStartOnASetShowsTheVerseItsBoxAndMarkerSay) {
    {
        // Six units before John 3:1 that Bible 61 lacks.
        TBookPropertiesDesc p;
        p.Pub = 63;
        p.Book = 1;
        p.BookType = "btBible";
        p.HasNT = true;
        p.Title = "Bible 63";
        TBookDesc text = JohnBible(63);
        for (int i = 0; i < 6; ++i) {
            TUnitDesc unit;
            unit.Html = "<p>Introduction " + std::to_string(i) + "</p>";
            // With the extra units, John 3:1 stands six positions later in Bible 63 than in Bible
            // 61. A position taken from one volume and used in the other without conversion would
            // miss the verse by six units.
            text.HeadBlocks[0].Blocks[0].Units.push_back(unit);
        }
        WriteLibraryBook(Library.Lib + "b63", "b63", p, &text);
    }
    // Returns the text just before the page's only pointer image, here the verse number. With no
    // marker it returns "markers:0" and with two "markers:2", so a failure tells what the page
    // held.
    const auto marked = [](TScriptureContentFrame& f) {
        return Evaluate(*f.Browser(),
                        "(function(){var m=document.querySelectorAll('img.pointer');"
                        "if(m.length!==1)return 'markers:'+m.length;"
                        "var s=m[0].previousElementSibling;return s?s.textContent:'';})()")
            .toString()
            .toStdString();
    };
    const TVerseRef john31 = MakeVerseRef(43, 3, 1);
    // Both orders of the volumes are combined with both starting Bibles, so the starting Bible is
    // once the first and once the second volume in each pair.
    const struct {
        std::vector<TBookID> Volumes;
        TBookID Start;
    } cases[] = {
        {{{61, 1}, {63, 1}}, {61, 1}},
        {{{61, 1}, {63, 1}}, {63, 1}},
        {{{63, 1}, {61, 1}}, {61, 1}},
        {{{63, 1}, {61, 1}}, {63, 1}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "Set" + std::to_string(++n);
        SCOPED_TRACE(name + ": " + std::to_string(c.Volumes[0].Pub) + "-1 first, starting on " +
                     std::to_string(c.Start.Pub) + "-1");
        // The window is closed before the library is rebuilt, so that no frame still shows a book
        // from the old list.
        FreeForm();
        // The previous case's set is removed, leaving each Bible in one set only. On the first
        // pass the folder may be missing, which remove_all accepts.
        std::filesystem::remove_all(Library.Lib + kSetsFolderName);
        Library.AddSet(name + ".set", c.Volumes, name, "Two Bibles " + std::to_string(n));
        TLibraryBuilderOptions options;
        options.CacheFileName = Library.CacheFile();
        LibraryManager()->Rebuild(CreateLibraryBuilder(options).get(), true);
        // A negative index would mean the Bible is in no set, and the case would then quietly test
        // a single book.
        ASSERT_GE(Bible(c.Start.Pub)->SetIndex, 0);
        CurrentDesktop()->SetDefaultBook(kBiblesCategory, c.Start);
        NewForm();
        Form->PostLoadDesktop();
        ASSERT_TRUE(WaitFor([&] { return Frames().size() == 1 && Settled(Frames()); }));
        TScriptureContentFrame& frame = *Frames()[0];
        IScriptureReader* verses = frame.Core().Reader().Feature<IScriptureReader>();
        ASSERT_NE(verses, nullptr);
        int32_t position = frame.Core().Position;
        EXPECT_EQ(verses->PositionToLocation(position, false).Start, john31);
        EXPECT_EQ(frame.BoxLocation(), john31);
        // The marker is polled for, unlike the position and the box, because it is read out of the
        // page and may be drawn after the frame has settled.
        EXPECT_TRUE(WaitFor([&] { return marked(frame) == "1"; })) << marked(frame);
    }
}

}  // namespace orinthe::test

namespace orinthe::test {

// A screen reader heard nothing for the frame windows, the panes and the verse boxes, and the
// pages had no name.
TEST_F(DesktopLinkingTest, EveryFocusableObjectOfTheMainWindowWithThreeFramesHasAName) {
    NewForm();
    Form->LoadDesktop();
    // Bible 61 is opened twice on purpose: the second request must give a third frame and not
    // bring the first one forward.
    for (int32_t pub : {61, 62, 61})
        ASSERT_NE(OpenBookWindow(*Form->WindowManager(), Reading->Opener(), Bible(pub),
                                 VerseParams(Bible(pub), MakeVerseRef(43, 3, 1))),
                  nullptr);
    std::vector<TScriptureContentFrame*> frames = Frames();
    ASSERT_EQ(frames.size(), 3u);
    ASSERT_TRUE(WaitFor([&] { return Settled(frames); }));
    int focusable = 0;
    const std::vector<std::string> unnamed = UnnamedFocusableObjects(*Form, &focusable);
    // Guards the check below, which would also pass if the walk had found no objects at all.
    EXPECT_GT(focusable, 12);
    std::string list;
    for (const std::string& u : unnamed) list += u + "\n";
    EXPECT_EQ(list, "");
    // Each page is named by its book and place.
    for (TScriptureContentFrame* f : frames) {
        const QString page = f->Browser()->accessibleName();
        EXPECT_TRUE(page.startsWith(QString::fromStdString(f->GetCaption()) + ", "))
            << page.toStdString();
        EXPECT_TRUE(page.contains("John")) << page.toStdString();
    }
    // Each frame window is named by its caption and holds its caption buttons, which press.
    TFrameWindow* window = Form->WindowManager()->GetWindow(0);
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->text(QAccessible::Name).toStdString(), window->Caption());
    QStringList buttons;
    QAccessibleInterface* close = nullptr;
    // The caption buttons are accessible children without a QObject behind them. Testing for a
    // null object keeps push buttons that are real widgets out of the list.
    for (int i = 0; i < own->childCount(); ++i)
        if (QAccessibleInterface* child = own->child(i);
            child && child->role() == QAccessible::PushButton && !child->object()) {
            buttons << child->text(QAccessible::Name);
            if (child->text(QAccessible::Name) == "Close") close = child;
            EXPECT_EQ(child->parent(), own);
            EXPECT_FALSE(child->rect().isEmpty());
        }
    EXPECT_EQ(buttons, (QStringList{"Help", "Minimise", "Maximise", "Close"}));
    ASSERT_NE(close, nullptr);
    // The window is deleted some time after the press, so a guarded pointer is watched until it
    // turns null; the raw pointer must not be used after that.
    QPointer<TFrameWindow> closed(window);
    close->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(WaitFor([&] { return !closed; }));
    EXPECT_EQ(Form->WindowManager()->GetWindowCount(), 2);
    // The window bar's buttons take the focus by Tab and are named by their windows.
    TWindowBar* bar = Form->WindowManager()->WindowBar();
    ASSERT_NE(bar, nullptr);
    for (TWindowButton* button : bar->findChildren<TWindowButton*>()) {
        // Hidden buttons are passed over because they cannot take the focus.
        if (!button->isVisible()) continue;
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty());
    }
}

}  // namespace orinthe::test
