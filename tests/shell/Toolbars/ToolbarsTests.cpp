/*
 * Checks the toolbars from their XML definitions up to the clicks of single buttons. Most toolbar
 * tests build from small documents in memory with a picture source that counts its loads, while
 * the ShippedToolbars tests read the resources beside the built program. Mouse and key events are
 * sent directly to the widgets, and the handlers under test add to local counters that are
 * compared afterwards. The tests of the overflow menu must arrange their choice with ChooseInMenu
 * before they click the chevron, because the choice is made from the event loop while the menu is
 * open.
 */
#include "shell/Toolbars/UIToolbars.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <map>

#include "foundation/Containers/GlobalTypes.h"
#include "shell/Controls/ScriptureCombos.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Toolbars/GrabHandles.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// Pictures from memory: every name but "Missing" is a square of its size, and every load is
// counted.
class TCountingPictures : public IPictureSource {
  public:
    // The load is counted before the throw, so failed loads count too. Names are compared exactly
    // here: any folding of case has to happen in the caller.
    QPixmap LoadPicture(const std::string& name) override {
        ++Loads[name];
        if (name == "Missing") throw EToolbarDefinitionError("no picture \"Missing\"");
        QPixmap picture(name == "Big" ? 24 : 16, 16);
        picture.fill(Qt::darkBlue);
        return picture;
    }
    // Reading an absent name with [] adds it with a count of 0, so check the size before looking
    // up names.
    std::map<std::string, int> Loads;
};

// The spellings differ on purpose: "VirtualCombo" gives the size for the kind "virtualcombo", and
// "Sync" and "sync" or "New" and "new" must count as one picture. The toolbar "broken" and the
// command set "Broken" each name a picture that can't be loaded, and "Gadget" is a kind that
// doesn't exist.
const char* const kDocument = R"(<resources>
  <commandset name="Files"><command name="newcmd" image="New" hint="New"/>
    <command name="opencmd" hint="Open..."/><command name="savecmd" image="new" hint="Save"/>
  </commandset>
  <commandset name="Broken"><command name="x" image="Missing" hint="X"/></commandset>
  <toolbar name="Frame" height="26">
    <sizes><size kind="VirtualCombo" width="140" height="20"/>
      <size kind="ComboBox" width="90" height="20"/><size kind="blank" width="6" height="20"/>
      <size kind="DatePicker" width="110" height="20"/></sizes>
    <contents>
      <item name="Grab"><kind>GrabHandle</kind><hint>Drag me</hint></item>
      <item name="Navigator"><kind>virtualcombo</kind></item>
      <item name="Verse"><kind>ScriptureCombo</kind></item>
      <item name="Gap"><kind>blank</kind></item>
      <item name="SyncBtn"><kind>imagebutton</kind><image>Sync</image><twostate>true</twostate></item>
      <item name="OtherSync"><kind>ImageButton</kind><image>sync</image></item>
      <item name="MenuBtn"><kind>ImageButton</kind><image>Sync</image><ismenu>true</ismenu></item>
      <item name="Bar"><kind>spacer</kind></item>
      <item name="Words"><kind>ImageButton</kind><caption>Words</caption></item>
      <item name="Sub"><kind>ComboBox</kind></item>
      <item name="Date"><kind>DatePicker</kind></item>
      <item name="Title"><kind>Label</kind><caption>Hello</caption></item>
      <item name="Nothing"><kind>Gadget</kind></item>
    </contents></toolbar>
  <toolbar name="broken" height="20"><contents>
    <item name="b"><kind>ImageButton</kind><image>Missing</image></item></contents></toolbar>
</resources>)";

// The order of the members matters: Manager takes Pictures and Bar comes from Manager, so each
// must be declared after what it uses. They are destroyed in reverse, the toolbar first. Asking
// for "FRAME" also checks that toolbar names ignore case, as the document says "Frame".
class Toolbars : public ::testing::Test {
  protected:
    std::shared_ptr<TCountingPictures> Pictures = std::make_shared<TCountingPictures>();
    TToolbarManager Manager{"/test/", ReadToolbarDefinitions(kDocument, "test.xml"), Pictures};
    std::unique_ptr<TUIToolbar> Bar{Manager.CreateToolbar("FRAME")};
};

TEST_F(Toolbars, BuildsEveryKindByName) {
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->height(), 26);
    EXPECT_NE(qobject_cast<TGrabHandle*>(Bar->FindItem("grab")), nullptr);
    EXPECT_NE(qobject_cast<TVirtualCombo*>(Bar->FindItem("NAVIGATOR")), nullptr);
    EXPECT_NE(qobject_cast<TScriptureCombo*>(Bar->FindItem("verse")), nullptr);
    EXPECT_NE(qobject_cast<TToolbarShape*>(Bar->FindItem("gap")), nullptr);
    EXPECT_NE(qobject_cast<QComboBox*>(Bar->FindItem("sub")), nullptr);
    // The plain combo offers a list to choose from and takes no typed text.
    EXPECT_FALSE(qobject_cast<QComboBox*>(Bar->FindItem("sub"))->isEditable());
    EXPECT_TRUE(qobject_cast<QDateEdit*>(Bar->FindItem("date"))->calendarPopup());
    EXPECT_EQ(qobject_cast<QLabel*>(Bar->FindItem("title"))->text(), "Hello");
    EXPECT_EQ(Bar->FindItem("Nothing"), nullptr);  // an unknown kind makes nothing
    EXPECT_EQ(Bar->FindItem("Navigator")->width(), 140);
    EXPECT_EQ(Bar->FindItem("Gap")->width(), 6);
    TImageButton* menu = Bar->FindButton("menubtn");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->size(), QSize(30, 20));  // a 16 x 16 menu button
    EXPECT_TRUE(Bar->FindButton("SyncBtn")->TwoState());
    // An unknown toolbar name gives null rather than an exception; callers have to check for it.
    EXPECT_EQ(Manager.CreateToolbar("NoSuchToolbar"), nullptr);
}

// The rule for an absent name: lookups give null, queries give false, an empty text or the
// caller's own default, and changes do nothing. A name that exists but belongs to another kind of
// item throws instead.
TEST_F(Toolbars, MissingNamesAreHarmless) {
    EXPECT_EQ(Bar->FindItem("Absent"), nullptr);
    EXPECT_EQ(Bar->FindButton("Absent"), nullptr);
    EXPECT_EQ(Bar->FindEdit("Absent"), nullptr);
    EXPECT_FALSE(Bar->IsItemEnabled("Absent"));
    EXPECT_EQ(Bar->GetEditText("Absent"), "");
    // The second argument is the answer for a missing button, so bsDown comes back as it was
    // passed.
    EXPECT_EQ(Bar->GetButtonState("Absent", bsDown), bsDown);
    QPoint point(7, 8);
    EXPECT_FALSE(Bar->GetDropDownPoint("Absent", point));
    // On failure the caller's point keeps its value, here (7, 8).
    EXPECT_EQ(point, QPoint(7, 8));
    Bar->SetItemEnabled("Absent", false);
    Bar->SetButtonState("Absent", bsDown);
    Bar->SetLabelText("Absent", "x");
    Bar->HideItem("Absent");
    // Either of the two names may be the missing one; both orders must pass without effect.
    Bar->MoveItemAfter("Absent", "SyncBtn");
    Bar->MoveItemAfter("SyncBtn", "Absent");
    // Asking for the wrong kind is an error.
    EXPECT_THROW(Bar->FindButton("Navigator"), EInternalException);
    EXPECT_THROW(Bar->FindEdit("SyncBtn"), EInternalException);
}

TEST_F(Toolbars, ItemsFoundWithoutRegardToCase) {
    Bar->SetItemEnabled("SYNCBTN", false);
    EXPECT_FALSE(Bar->IsItemEnabled("syncbtn"));
    Bar->SetButtonState("syncBtn", bsDown);
    // The default passed here is the opposite of the expected state, so a failed lookup couldn't
    // pass for success.
    EXPECT_EQ(Bar->GetButtonState("SyncBTN", bsUp), bsDown);
    Bar->SetLabelText("TITLE", "Changed");
    EXPECT_EQ(qobject_cast<QLabel*>(Bar->FindItem("Title"))->text(), "Changed");
    qobject_cast<TVirtualCombo*>(Bar->FindItem("Navigator"))->setText("Aaron");
    EXPECT_EQ(Bar->GetEditText("navigator"), "Aaron");
}

// Pictures are shared within one build but not kept for the next: three buttons cost one load, and
// a second toolbar raises the count from 1 to 2. The single entry in Loads shows that the spelling
// "sync" never reached the source.
TEST_F(Toolbars, PicturesLoadOncePerBuild) {
    // "Sync" names one picture for three buttons, in two spellings.
    EXPECT_EQ(Pictures->Loads.size(), 1u);
    EXPECT_EQ(Pictures->Loads["Sync"], 1);
    std::unique_ptr<TUIToolbar> second(Manager.CreateToolbar("Frame"));
    EXPECT_EQ(Pictures->Loads["Sync"], 2);
}

TEST_F(Toolbars, APictureThatCannotLoadFailsTheBuildNamingIt) {
    try {
        Manager.CreateToolbar("Broken");
        // Reached only if nothing was thrown; FAIL then ends the test.
        FAIL();
    } catch (const EToolbarDefinitionError& e) {
        // The message has to name both the picture and the toolbar. The search minds case, so
        // "broken" must appear as the document spells it, not as the call did.
        EXPECT_NE(std::string(e.what()).find("Missing"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Manager.CreateCommandSet("broken"), EToolbarDefinitionError);
}

TEST_F(Toolbars, ClickHandlersReplaceTheRelayOnlyWhenTheLengthsAgree) {
    std::vector<std::string> relayed;
    Bar->OnButtonClick = [&](TImageButton* sender) { relayed.push_back(sender->Name()); };
    int own = 0;
    const TUIToolbar::TClickHandler handler = [&](TImageButton*) { ++own; };
    // Two names with one handler are refused as a whole. The click that follows still goes to the
    // relay and own stays 0, so the valid first pair wasn't installed either.
    EXPECT_THROW(Bar->SetClickHandlers({"SyncBtn", "OtherSync"}, {handler}), EInternalException);
    Bar->FindButton("SyncBtn")->Click();
    EXPECT_EQ(relayed, std::vector<std::string>{"SyncBtn"});
    EXPECT_EQ(own, 0);
    // The lengths agree now, and the absent name is passed over along with its handler.
    Bar->SetClickHandlers({"syncbtn", "Absent"}, {handler, handler});
    Bar->FindButton("SyncBtn")->Click();
    Bar->FindButton("OtherSync")->Click();
    // SyncBtn's own handler took its click, so the relay didn't hear it a second time. OtherSync
    // has no handler of its own and still reaches the relay.
    EXPECT_EQ(own, 1);
    EXPECT_EQ(relayed, (std::vector<std::string>{"SyncBtn", "OtherSync"}));
}

TEST_F(Toolbars, CommandSetsKeepOrderAndShareOnePicturePerName) {
    auto set = Manager.CreateCommandSet("files");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), 3);
    EXPECT_EQ(set->Commands(0).Name(), "newcmd");
    // A command without an image has the index -1, and MakeCommandAction gives it an action with a
    // null icon.
    EXPECT_EQ(set->Commands(1).ImageIndex(), -1);
    // "New" and "new" lead to the same index, so three commands need just one stored image.
    EXPECT_EQ(set->Commands(2).ImageIndex(), set->Commands(0).ImageIndex());
    EXPECT_EQ(set->Images().size(), 1u);
    ASSERT_NE(set->FindCommand("OPENCMD"), nullptr);
    EXPECT_EQ(set->FindCommand("OPENCMD")->Hint(), "Open...");
    EXPECT_EQ(set->FindCommand("closecmd"), nullptr);
    EXPECT_EQ(Manager.CreateCommandSet("Other"), nullptr);
    QObject owner;
    QAction* action = MakeCommandAction(*set, set->Commands(0), &owner);
    EXPECT_EQ(action->text(), "New");
    EXPECT_EQ(action->objectName(), "newcmd");
    EXPECT_FALSE(action->icon().isNull());
    EXPECT_TRUE(MakeCommandAction(*set, set->Commands(1), &owner)->icon().isNull());
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST_F(Toolbars, LayoutHidesForGoodMovesAndKeepsTheBlanksGap) {
    Bar->show();  // resizes reach a shown widget at once
    Bar->resize(2000, 26);
    QWidget* verse = Bar->FindItem("Verse");
    QWidget* gap = Bar->FindItem("Gap");
    // Neighbours stand 2 pixels apart, and the blank gets 2 more in front of it. Behind it there
    // is only the usual 2, as the next check shows.
    EXPECT_EQ(gap->x(), verse->x() + verse->width() + 2 + 2);
    EXPECT_EQ(Bar->FindItem("SyncBtn")->x(), gap->x() + gap->width() + 2);
    EXPECT_EQ(Bar->Chevron()->parentWidget(), nullptr);  // everything fits

    TImageButton* words = Bar->FindButton("Words");
    // A button with a caption and no picture is as wide as its text plus 8 pixels. The text is
    // measured with the button's own font, so the check holds for whatever font is installed.
    EXPECT_EQ(words->width(), words->fontMetrics().horizontalAdvance("Words") + 8);
    EXPECT_EQ(words->CaptionWidth(), words->width());

    // The document puts Sub before Date. After the move it stands behind Date with the usual gap
    // of 2.
    Bar->MoveItemAfter("sub", "DATE");
    QWidget* date = Bar->FindItem("Date");
    EXPECT_EQ(Bar->FindItem("Sub")->x(), date->x() + date->width() + 2);

    Bar->HideItem("SyncBtn");
    // A resize lays the bar out again and decides anew what fits. An item hidden by HideItem must
    // not come back that way, however much room there is.
    Bar->resize(3000, 26);
    EXPECT_FALSE(Bar->FindItem("SyncBtn")->isVisibleTo(Bar.get()));
    Bar->MoveItemAfter("SyncBtn", "Grab");  // hidden for good stays hidden
    EXPECT_FALSE(Bar->FindItem("SyncBtn")->isVisibleTo(Bar.get()));
    // The hidden button leaves no hole: OtherSync now stands where SyncBtn stood, 2 pixels behind
    // the blank.
    EXPECT_EQ(Bar->FindItem("OtherSync")->x(), gap->x() + gap->width() + 2);
}

TEST_F(Toolbars, ChevronCollectsWhatDoesNotFit) {
    Bar->show();
    Bar->resize(2000, 26);
    QWidget* words = Bar->FindItem("Words");
    // Just wide enough for everything up to the captioned button.
    Bar->resize(words->x() + words->width() + 4, 26);
    // The chevron becomes a child of the bar only when something doesn't fit; with enough room it
    // has no parent.
    EXPECT_EQ(Bar->Chevron()->parentWidget(), Bar.get());
    EXPECT_TRUE(Bar->Chevron()->isVisibleTo(Bar.get()));
    // Must hold before back() is called below, which is undefined on an empty list.
    ASSERT_FALSE(Bar->HiddenItems().empty());
    // Title is the last item that was made, because the unknown kind after it in the document
    // makes nothing.
    EXPECT_EQ(Bar->HiddenItems().back().data(), Bar->FindItem("Title"));
    for (const auto& item : Bar->HiddenItems()) EXPECT_FALSE(item->isVisibleTo(Bar.get()));
    // Nothing visible reaches under the chevron.
    for (QWidget* child : Bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == Bar->Chevron() || !child->isVisibleTo(Bar.get())) continue;
        // x plus width is the first column to the right of the child, so the strict comparison
        // leaves at least one free pixel before the chevron.
        EXPECT_LT(child->x() + child->width(), Bar->Chevron()->x())
            << child->objectName().toStdString();
    }
    EXPECT_EQ(Bar->Chevron()->height(), Bar->FindItem("SyncBtn")->height());
}

// Mouse events straight to the button.
void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // The last argument but one holds the buttons still down after the event: a press passes
    // LeftButton and a release passes NoButton. sendEvent returns only when the widget has handled
    // the event, so callers can check the outcome at once.
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// A click counts only when press and release fall in the same part of the button; the way between
// them doesn't matter. Each completed click on the main part turns a two-state button over, so two
// clicks leave it up again.
TEST(ImageButton, MouseSequences) {
    enum Step { Press, Move, Release };
    // On a button 30 pixels wide, x = 5 is in the main part, 25 in the arrow part and 60 beyond
    // the right edge.
    const QPoint main(5, 10), arrow(25, 10), outside(60, 10);
    struct Case {
        const char* name;
        std::vector<std::pair<Step, QPoint>> steps;
        bool twoState;
        bool enabled;
        int clicks, menuClicks;
        TButtonState state;
    } cases[] = {
        {"click", {{Press, main}, {Release, main}}, false, true, 1, 0, bsUp},
        {"drag out", {{Press, main}, {Move, outside}, {Release, outside}}, false, true, 0, 0, bsUp},
        {"drag out and back in",
         {{Press, main}, {Move, outside}, {Move, main}, {Release, main}},
         false,
         true,
         1,
         0,
         bsUp},
        {"main part to arrow part", {{Press, main}, {Release, arrow}}, false, true, 0, 0, bsUp},
        {"arrow part to main part", {{Press, arrow}, {Release, main}}, false, true, 0, 0, bsUp},
        {"arrow", {{Press, arrow}, {Release, arrow}}, false, true, 0, 1, bsUp},
        {"two-state", {{Press, main}, {Release, main}}, true, true, 1, 0, bsDown},
        {"two-state twice",
         {{Press, main}, {Release, main}, {Press, main}, {Release, main}},
         true,
         true,
         2,
         0,
         bsUp},
        {"disabled",
         {{Press, main}, {Release, main}, {Press, arrow}, {Release, arrow}},
         true,
         false,
         0,
         0,
         bsUp},
    };
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    for (const auto& c : cases) {
        // A new window and button for each case, so no state is carried over. The window owns the
        // button and frees it.
        QWidget window;
        auto* button = new TImageButton(&window);
        button->SetPicture(picture);
        button->SetMenuButton(true);
        button->SetTwoState(c.twoState);
        button->setEnabled(c.enabled);
        // The test points rely on this size: with another width, 25 might miss the arrow.
        ASSERT_EQ(button->size(), QSize(30, 20));
        int clicks = 0, menuClicks = 0;
        button->OnClick = [&](TImageButton*) { ++clicks; };
        button->OnMenuClick = [&](TImageButton*) { ++menuClicks; };
        for (const auto& [step, at] : c.steps) {
            if (step == Press) Send(button, QEvent::MouseButtonPress, at, Qt::LeftButton);
            if (step == Move) Send(button, QEvent::MouseMove, at, Qt::LeftButton);
            if (step == Release) Send(button, QEvent::MouseButtonRelease, at, Qt::NoButton);
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_EQ(menuClicks, c.menuClicks) << c.name;
        EXPECT_EQ(button->State(), c.state) << c.name;
        // Whatever the sequence, also after a release outside, neither part may stay drawn as
        // pressed.
        EXPECT_FALSE(button->PressedMain() || button->PressedArrow()) << c.name;
    }
}

// Space and Enter click the main part, Alt+Down and F4 the arrow part, and the latter two do
// nothing on a button without a menu. The focus policy lets Tab reach the button while a mouse
// click leaves the focus where it was.
TEST(ImageButton, TabReachesItAndKeysClickItsParts) {
    const struct {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        bool MenuButton;
        int Clicks, MenuClicks;
    } cases[] = {
        {"space", Qt::Key_Space, Qt::NoModifier, false, 1, 0},
        {"enter", Qt::Key_Return, Qt::NoModifier, true, 1, 0},
        {"alt+down on a menu button", Qt::Key_Down, Qt::AltModifier, true, 0, 1},
        {"f4 on a menu button", Qt::Key_F4, Qt::NoModifier, true, 0, 1},
        {"alt+down on a plain button", Qt::Key_Down, Qt::AltModifier, false, 0, 0},
        {"a letter", Qt::Key_A, Qt::NoModifier, false, 0, 0},
    };
    for (const auto& c : cases) {
        TImageButton button;
        button.SetMenuButton(c.MenuButton);
        int clicks = 0, menuClicks = 0;
        button.OnClick = [&](TImageButton*) { ++clicks; };
        button.OnMenuClick = [&](TImageButton*) { ++menuClicks; };
        EXPECT_TRUE(button.focusPolicy() & Qt::TabFocus) << c.Name;
        EXPECT_FALSE(button.focusPolicy() & Qt::ClickFocus) << c.Name << ": a click keeps the keys";
        QTest::keyClick(&button, c.Key, c.Mods);
        EXPECT_EQ(clicks, c.Clicks) << c.Name;
        EXPECT_EQ(menuClicks, c.MenuClicks) << c.Name;
    }
    // F4 is also the window's "Arrange Now": a menu button with the keys keeps it.
    QWidget window;
    auto* button = new TImageButton(&window);
    button->SetMenuButton(true);
    int menuClicks = 0, arranged = 0;
    button->OnMenuClick = [&](TImageButton*) { ++menuClicks; };
    auto* arrange = new QAction(&window);
    arrange->setShortcut(Qt::Key_F4);
    window.addAction(arrange);
    QObject::connect(arrange, &QAction::triggered, [&] { ++arranged; });
    window.show();
    window.activateWindow();
    // Focus and window shortcuts both need an active window, so the rest would mean nothing
    // without it.
    ASSERT_TRUE(orinthe::test::WaitActive(&window));
    button->setFocus();
    // The key goes to the window and not straight to the button, so Qt's own delivery has to
    // choose between the shortcut and the focused button. The button must win: one menu click and
    // no arranging.
    QTest::keyClick(window.windowHandle(), Qt::Key_F4);
    EXPECT_EQ(menuClicks, 1);
    EXPECT_EQ(arranged, 0);
}

TEST(ImageButton, PressedLookFollowsThePointer) {
    TImageButton button;
    // With 22 x 20 pixels, (50, 5) is outside the button and (6, 6) inside.
    button.resize(22, 20);
    Send(&button, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    EXPECT_TRUE(button.PressedMain());
    Send(&button, QEvent::MouseMove, {50, 5}, Qt::LeftButton);
    EXPECT_FALSE(button.PressedMain());
    // The press is remembered while the pointer is outside, so coming back shows the button
    // pressed again without a new press.
    Send(&button, QEvent::MouseMove, {6, 6}, Qt::LeftButton);
    EXPECT_TRUE(button.PressedMain());
    // Disabled before the release: not left drawn pressed.
    button.setEnabled(false);
    // Disabling in the middle of a press must drop the pressed look at once, as no release may
    // follow to do it.
    EXPECT_FALSE(button.PressedMain());
}

TEST(ImageButton, PaintsTheLookOfItsState) {
    // A corner pixel, outside the picture.
    auto corner = [](TImageButton& b) { return b.grab().toImage().pixelColor(3, 3); };
    const QColor colour(200, 210, 230);
    struct Case {
        const char* name;
        bool hover;
        TButtonState state;
        TRgb expected;
    };
    TImageButton probe;
    // The expected colours come from a button with the same base colour. The test thus checks
    // which colour is painted in each state, not how the colours are worked out.
    probe.SetColor(colour);
    const TButtonColours colours = probe.Colours();
    const Case cases[] = {
        {"up", false, bsUp, ToRgb(colour)},
        {"hovered up", true, bsUp, colours.Hot},
        {"hovered down", true, bsDown, colours.HotDown},
        {"resting down", false, bsDown, colours.HotDown},
    };
    for (const auto& c : cases) {
        TImageButton button;
        button.SetColor(colour);
        button.SetState(c.state);
        if (c.hover) {
            // Sending the enter event gives the hovered look without moving the real pointer,
            // which might not be over the button at all.
            QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
            QCoreApplication::sendEvent(&button, &enter);
        }
        EXPECT_EQ(ToRgb(corner(button)), c.expected) << c.name;
    }
    // The sunken edge of the resting-down look.
    TImageButton down;
    down.SetColor(colour);
    down.SetState(bsDown);
    // Hovered and resting down share their fill, so the corner pixel can't show this edge; column
    // 0 is the left border.
    EXPECT_EQ(ToRgb(down.grab().toImage().pixelColor(0, 5)), colours.Shadow);
}

// White is a case of its own: the hover colour starts from sky blue and not from the background,
// and the down colour comes from the button's palette, so it follows the theme in use.
TEST(ImageButton, OnWhiteTheHoverIsSkyBlueAndDownIsTheTooltipColour) {
    TImageButton button;
    button.SetColor(Qt::white);
    EXPECT_EQ(button.Colours().Hot, ShiftLuminance(kSkyBlue, 30));
    EXPECT_EQ(button.Colours().HotDown, ToRgb(button.palette().color(QPalette::ToolTipBase)));
}

}  // namespace
}  // namespace orinthe

#include <QMenu>
#include <QTimer>

#include <filesystem>

#include "shell/Toolbars/ChevronManagers.h"
#include "support/RegisteredInstances.h"

namespace orinthe {
namespace {

// Four image buttons with a label among them, which must never appear in the overflow menu. The
// hints serve as the menu's texts, and only B is two-state.
const char* const kRow = R"(<resources><toolbar name="Row" height="26"><contents>
    <item name="A"><kind>ImageButton</kind><image>P</image><hint>First</hint></item>
    <item name="Label"><kind>Label</kind><caption>Between</caption></item>
    <item name="B"><kind>ImageButton</kind><image>P</image><hint>Second</hint>
      <twostate>true</twostate></item>
    <item name="C"><kind>ImageButton</kind><image>P</image><hint>Third</hint></item>
    <item name="D"><kind>ImageButton</kind><image>P</image><hint>Fourth</hint></item>
  </contents></toolbar></resources>)";

// The lists run in parallel: the same index in each belongs to the same menu entry, from top to
// bottom.
struct TMenuSeen {
    std::vector<std::string> Texts;
    std::vector<bool> Checked, Enabled;
};

// Once the menu shows: notes its items and chooses the one with Text (none: closes it).
void ChooseInMenu(TMenuSeen& seen, const std::string& text) {
    // Call this before the click that opens the menu: the timer fires from the event loop that
    // runs while the menu is open. The text is copied because the caller's string may be gone by
    // then, but seen is held by reference and must outlive the menu.
    QTimer::singleShot(0, [&seen, text] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* choice = nullptr;
        for (QAction* a : menu->actions()) {
            seen.Texts.push_back(a->text().toStdString());
            seen.Checked.push_back(a->isChecked());
            seen.Enabled.push_back(a->isEnabled());
            if (a->text().toStdString() == text) choice = a;
        }
        // Without a match the menu has to be closed here, or the click that opened it would keep
        // waiting.
        if (!choice) {
            menu->close();
            return;
        }
        menu->setActiveAction(choice);
        QTest::keyClick(menu, Qt::Key_Return);
    });
}

class ChevronMenu : public ::testing::Test {
  protected:
    ChevronMenu() {
        Bar = Manager.CreateToolbar("row");
        Bar->show();
        // First wide enough for everything, so that B has its regular place when its x is read
        // below.
        Bar->resize(500, 26);
        // Room for A and the label only.
        QWidget* b = Bar->FindItem("B");
        // The bar ends 32 pixels past B's left edge, too little for both B and the chevron, so B
        // and all after it are hidden.
        Bar->resize(b->x() + 20 + 8 + 4, 26);
    }
    // A test may have deleted the toolbar already. The QPointer is null then, and deleting null
    // does nothing.
    ~ChevronMenu() override { delete Bar.data(); }
    std::shared_ptr<TCountingPictures> Pictures = std::make_shared<TCountingPictures>();
    TToolbarManager Manager{"/test/", ReadToolbarDefinitions(kRow, "row.xml"), Pictures};
    QPointer<TUIToolbar> Bar;
};

TEST_F(ChevronMenu, ListsOnlyTheHiddenImageButtonsAsTheyAre) {
    ASSERT_TRUE(Bar->Chevron()->isVisibleTo(Bar));
    EXPECT_FALSE(Bar->FindItem("B")->isVisibleTo(Bar));
    // States set while the button is hidden must show in the menu: B as checked, D as disabled.
    Bar->FindButton("B")->SetState(bsDown);
    Bar->SetItemEnabled("D", false);
    std::vector<std::string> clicked;
    Bar->OnButtonClick = [&](TImageButton* sender) { clicked.push_back(sender->Name()); };
    TMenuSeen seen;
    ChooseInMenu(seen, "Second");
    QTest::mouseClick(Bar->Chevron(), Qt::LeftButton);
    EXPECT_EQ(seen.Texts, (std::vector<std::string>{"Second", "Third", "Fourth"}));
    EXPECT_EQ(seen.Checked, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(seen.Enabled, (std::vector<bool>{true, true, false}));
    // Choosing an entry goes through the button's ordinary click, so the toolbar's relay hears of
    // B just as if it had been pressed on the bar.
    EXPECT_EQ(clicked, std::vector<std::string>{"B"});
    EXPECT_EQ(Bar->FindButton("B")->State(), bsUp);  // the click toggles it
}

TEST_F(ChevronMenu, AClickThatFreesTheToolbarRunsClean) {
    // The handler frees the toolbar while the menu choice is still being carried out. Nothing that
    // runs after the handler may touch the bar, its buttons or its chevron.
    Bar->OnButtonClick = [this](TImageButton*) { delete Bar.data(); };
    TMenuSeen seen;
    ChooseInMenu(seen, "Third");
    QTest::mouseClick(Bar->Chevron(), Qt::LeftButton);
    EXPECT_TRUE(Bar.isNull());
    // The entries were noted before the choice, so they are still there to be counted.
    EXPECT_EQ(seen.Texts.size(), 3u);
}

TEST_F(ChevronMenu, ClosedWithoutChoiceClicksNothing) {
    int clicks = 0;
    Bar->OnButtonClick = [&](TImageButton*) { ++clicks; };
    TMenuSeen seen;
    ChooseInMenu(seen, "");
    QTest::mouseClick(Bar->Chevron(), Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(seen.Texts.size(), 3u);
}

TEST(ChevronManager, HidesWhatDoesNotFitAndUnregisters) {
    // Declared before the panel, so the panel is destroyed first and the managers outlive it.
    test::TRegisteredInstance<TChevronManagers> chevrons;
    QWidget panel;
    QPixmap picture(16, 16);
    picture.fill(Qt::green);
    std::vector<TImageButton*> buttons;
    for (int i = 0; i < 4; ++i) {
        auto* b = new TImageButton(&panel);
        b->SetPicture(picture);
        // The buttons start at x = 0, 22, 44 and 66, so 88 pixels hold four steps of 22.
        b->move(22 * i, 2);
        b->SetHint("Button " + std::to_string(i));
        buttons.push_back(b);
    }
    panel.show();
    panel.resize(88, 24);
    RegisterChevronPanel(&panel);
    TChevronManager* manager = FindChevronManager(&panel);
    ASSERT_NE(manager, nullptr);
    // Registering also gives the panel its background colour, not just a chevron.
    EXPECT_EQ(panel.palette().color(QPalette::Window), WorkspaceTintColor(220));
    EXPECT_EQ(manager->Chevron()->parentWidget(), nullptr);
    // One pixel less than before is enough to bring up the chevron.
    panel.resize(87, 24);
    EXPECT_TRUE(buttons[1]->isVisibleTo(&panel));
    EXPECT_FALSE(buttons[2]->isVisibleTo(&panel));
    EXPECT_FALSE(buttons[3]->isVisibleTo(&panel));
    EXPECT_EQ(manager->Chevron()->parentWidget(), &panel);
    // 87 - 20 - 4 = 63. Button 2 starts at 44 and would reach under it, so it is hidden together
    // with button 3, while button 1 at 22 stays.
    EXPECT_EQ(manager->Chevron()->x(), 87 - 20 - 4);
    TMenuSeen seen;
    ChooseInMenu(seen, "");
    QTest::mouseClick(manager->Chevron(), Qt::LeftButton);
    EXPECT_EQ(seen.Texts, (std::vector<std::string>{"Button 2", "Button 3"}));
    UnregisterChevronPanel(&panel);
    EXPECT_EQ(FindChevronManager(&panel), nullptr);
    UnregisterChevronPanel(&panel);  // again: nothing
}

TEST(GrabHandle, DotGrid) {
    QPalette palette;
    const QImage dots = GrabHandleDots(Qt::white, palette);
    // Three columns and six rows of dots, 3 pixels apart, with one pixel over: 3 * 3 + 1 = 10 and
    // 6 * 3 + 1 = 19.
    EXPECT_EQ(dots.size(), QSize(10, 19));
    EXPECT_EQ(dots.pixelColor(0, 0), QColor(Qt::white));
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 6; ++r) {
            // Each dot is a light pixel with a shadow pixel diagonally below it. The first pair is
            // at (1, 1) and (2, 2); the last shadow is at (8, 17), which leaves the corner (9, 18)
            // in the background colour.
            EXPECT_EQ(dots.pixel(3 * c + 1, 3 * r + 1), palette.color(QPalette::Light).rgb());
            EXPECT_EQ(dots.pixel(3 * c + 2, 3 * r + 2), palette.color(QPalette::Shadow).rgb());
        }
    EXPECT_EQ(dots.pixelColor(9, 18), QColor(Qt::white));
    TGrabHandle handle;
    EXPECT_EQ(handle.size(), QSize(10, 24));
}

TEST(ShippedToolbars, EveryToolbarAndCommandSetBuildsWithItsPictures) {
    const std::string folder =
        std::filesystem::path(ORINTHE_PROGRAM).parent_path().string() + "/resources/";
    TToolbarManager manager(folder);
    for (const auto& def : manager.Definitions().Toolbars) {
        std::unique_ptr<TUIToolbar> toolbar;
        // reset stands inside the check so that a definition that fails to build is reported by
        // name and not as a stray exception.
        ASSERT_NO_THROW(toolbar.reset(manager.CreateToolbar(def.Name))) << def.Name;
        ASSERT_NE(toolbar, nullptr) << def.Name;
        for (const auto& item : def.Contents) {
            // Combos, labels and the like have no image. An item that names one has to be an image
            // button, as FindButton throws for other kinds.
            if (item.Image.empty()) continue;
            EXPECT_TRUE(toolbar->FindButton(item.Name)->HasPicture())
                << def.Name << "." << item.Name;
        }
    }
    for (const auto& def : manager.Definitions().CommandSets) {
        std::unique_ptr<TUICommandSet> set;
        ASSERT_NO_THROW(set = manager.CreateCommandSet(def.Name)) << def.Name;
        // In the shipped sets every command needs a picture, though the format itself allows a
        // command without one.
        for (int i = 0; i < set->Count(); ++i)
            EXPECT_FALSE(set->Image(set->Commands(i)).isNull())
                << def.Name << "." << set->Commands(i).Name();
    }
    // The chevron's picture is asked for directly, so it is checked whether or not a definition
    // names it.
    EXPECT_FALSE(manager.Pictures().LoadPicture("ToolbarChevron").isNull());
}

std::string ShippedResources() {
    return std::filesystem::path(ORINTHE_PROGRAM).parent_path().string() + "/resources/";
}

TEST(ShippedToolbars, EveryImageButtonAndTheChevronAreNamedForAScreenReaderAndPressable) {
    TToolbarManager manager(ShippedResources());
    for (const auto& def : manager.Definitions().Toolbars) {
        std::unique_ptr<TUIToolbar> toolbar(manager.CreateToolbar(def.Name));
        int clicks = 0;
        toolbar->OnButtonClick = [&clicks](TImageButton*) { ++clicks; };
        int buttons = 0;
        for (TImageButton* button : toolbar->findChildren<TImageButton*>()) {
            const std::string where = def.Name + "." + button->Name();
            QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(reader, nullptr) << where;
            EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty()) << where;
            // What a screen reader speaks is the hint, so a button without a hint would be
            // nameless.
            EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), button->Hint()) << where;
            const QAccessible::Role role = reader->role();
            EXPECT_TRUE(role == QAccessible::Button || role == QAccessible::CheckBox ||
                        role == QAccessible::ButtonDropDown)
                << where << " " << role;
            // The role must follow the behaviour in both directions: a check box if and only if
            // the button is two-state.
            EXPECT_EQ(role == QAccessible::CheckBox, button->TwoState()) << where;
            ASSERT_NE(reader->actionInterface(), nullptr) << where;
            // Some buttons may start disabled, and a disabled one would spoil the count of
            // presses.
            button->setEnabled(true);
            reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            ++buttons;
        }
        // Each accessible press must arrive as exactly one click at the toolbar's relay, also from
        // buttons that open a menu.
        EXPECT_EQ(clicks, buttons) << def.Name;
        QAccessibleInterface* chevron = QAccessible::queryAccessibleInterface(toolbar->Chevron());
        ASSERT_NE(chevron, nullptr) << def.Name;
        EXPECT_EQ(chevron->text(QAccessible::Name), kChevronHint) << def.Name;
    }
}

TEST(ShippedToolbars, TheChevronMenuShowsAHintsAmpersandAsText) {
    TToolbarManager manager(ShippedResources());
    std::unique_ptr<TUIToolbar> toolbar(manager.CreateToolbar("MainToolbar"));
    toolbar->show();
    // So narrow that the buttons with an ampersand in their hints have to move into the menu.
    toolbar->resize(60, toolbar->height());
    ASSERT_TRUE(toolbar->Chevron()->isVisibleTo(toolbar.get()));
    TMenuSeen seen;
    ChooseInMenu(seen, "");
    QTest::mouseClick(toolbar->Chevron(), Qt::LeftButton);
    // In a menu text "&&" is drawn as one ampersand, while a single one would vanish and underline
    // the character after it.
    for (const std::string& text :
         {std::string("Maps && Atlases"), std::string("Dictionaries && Encyclopedias")})
        EXPECT_NE(std::find(seen.Texts.begin(), seen.Texts.end(), text), seen.Texts.end()) << text;
    // No entry may have gained a shortcut letter by accident, not just the two looked for above.
    for (const std::string& text : seen.Texts)
        EXPECT_TRUE(QKeySequence::mnemonic(QString::fromStdString(text)).isEmpty()) << text;
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST(GrabHandle, ADragStartsPastTheDragDistanceAndAStillPressClicks) {
    TGrabHandle handle;
    int starts = 0, clicks = 0;
    handle.OnStartDrag = [&](TGrabHandle*) -> QMimeData* {
        ++starts;
        // The handler may decline by returning null. The gesture still counts as a drag, so the
        // release below isn't taken for a click.
        return nullptr;  // no drag after all
    };
    handle.OnClick = [&](TGrabHandle*) { ++clicks; };
    // Measured from the platform's own drag distance, so the second move is past the threshold
    // whatever that setting is, while the first move is of a single pixel.
    const int far = QApplication::startDragDistance() + 2;
    Send(&handle, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    Send(&handle, QEvent::MouseMove, {6, 5}, Qt::LeftButton);
    EXPECT_EQ(starts, 0);
    Send(&handle, QEvent::MouseMove, {5, 5 + far}, Qt::LeftButton);
    EXPECT_EQ(starts, 1);
    // The release is back at the point of the press and still doesn't click, because a drag was
    // tried in between.
    Send(&handle, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    EXPECT_EQ(clicks, 0);
    Send(&handle, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    // One pixel of movement between press and release is allowed; it remains a click.
    Send(&handle, QEvent::MouseButtonRelease, {5, 6}, Qt::NoButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(starts, 1);
}

TEST_F(Toolbars, NavigatorSettingsReachTheCombos) {
    auto* combo = qobject_cast<TVirtualCombo*>(Bar->FindItem("Navigator"));
    // Set on the toolbar and read back from the combo's controller, which shows that the bar hands
    // the setting on. The colon separates chapter and verse and must pass; a letter must not.
    Bar->SetAllowedChars(ScriptureNavigatorChars());
    EXPECT_TRUE(combo->Controller().AllowedChars.test(':'));
    EXPECT_FALSE(combo->Controller().AllowedChars.test('a'));
    Bar->SetSpaceSelects(false);
    EXPECT_FALSE(combo->Controller().SpaceSelects);
    std::vector<std::string> navigated;
    Bar->OnNavigate = [&](QWidget* sender) {
        navigated.push_back(sender->objectName().toStdString());
    };
    // The signal is emitted by hand, so no reference has to be typed. The toolbar must pass on the
    // combo itself as the sender, which is how a handler tells the combos apart.
    emit qobject_cast<TScriptureCombo*>(Bar->FindItem("Verse"))->Navigated();
    EXPECT_EQ(navigated, std::vector<std::string>{"Verse"});
}

}  // namespace
}  // namespace orinthe
