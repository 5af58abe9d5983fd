/*
 * Builds toolbars and command sets from a resource text held in memory, then checks the widgets
 * that come out, how they are found by name, where their clicks go and which pictures get loaded.
 * For each test the fixture reads kDocument anew, gives the definitions and a counting picture
 * source to a manager, and builds the "Frame" toolbar before the test body runs. A test therefore
 * starts with the load counts that one build left behind, and further builds add to them.
 */
#include "shell/Toolbars/UIToolbars.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QTest>

#include <map>

#include "foundation/Containers/GlobalTypes.h"
#include "shell/Controls/ScriptureCombos.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Toolbars/GrabHandles.h"
#include "shell/Toolbars/ToolbarManagers.h"

namespace orinthe {
namespace {

// Pictures from memory: every name but "Missing" is a square of its size, and every load is
// counted.
class TCountingPictures : public IPictureSource {
  public:
    // The count goes up before the throw, so a load that fails is counted too.
    QPixmap LoadPicture(const std::string& name) override {
        ++Loads[name];
        if (name == "Missing") throw EToolbarDefinitionError("no picture \"Missing\"");
        QPixmap picture(name == "Big" ? 24 : 16, 16);
        picture.fill(Qt::darkBlue);
        return picture;
    }
    // Keyed by the exact spelling asked for: a request for "sync" would add a second entry beside
    // "Sync", which is what the size check in PicturesLoadOncePerBuild would catch.
    std::map<std::string, int> Loads;
};

// Letter case differs between entries that belong together: the item kind "virtualcombo" takes its
// 140 x 20 from the size entry "VirtualCombo". Reading the text loads no picture, so the broken
// command set and the broken toolbar do no harm until a test creates one of them.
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

class Toolbars : public ::testing::Test {
  protected:
    // The order of these members matters: the manager is built from the pictures and the toolbar
    // from the manager, and they are destroyed in reverse, the toolbar first.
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
    EXPECT_FALSE(qobject_cast<QComboBox*>(Bar->FindItem("sub"))->isEditable());
    EXPECT_TRUE(qobject_cast<QDateEdit*>(Bar->FindItem("date"))->calendarPopup());
    EXPECT_EQ(qobject_cast<QLabel*>(Bar->FindItem("title"))->text(), "Hello");
    EXPECT_EQ(Bar->FindItem("Nothing"), nullptr);  // an unknown kind makes nothing
    // Neither item gives a size itself; the widths 140 and 6 come from the toolbar's size entries
    // for their kinds.
    EXPECT_EQ(Bar->FindItem("Navigator")->width(), 140);
    EXPECT_EQ(Bar->FindItem("Gap")->width(), 6);
    TImageButton* menu = Bar->FindButton("menubtn");
    ASSERT_NE(menu, nullptr);
    // The menu button comes out 14 pixels wider and 4 higher than its picture: 16 + 14 = 30 and 16
    // + 4 = 20.
    EXPECT_EQ(menu->size(), QSize(30, 20));  // a 16 x 16 menu button
    EXPECT_TRUE(Bar->FindButton("SyncBtn")->TwoState());
    EXPECT_EQ(Manager.CreateToolbar("NoSuchToolbar"), nullptr);
}

TEST_F(Toolbars, MissingNamesAreHarmless) {
    EXPECT_EQ(Bar->FindItem("Absent"), nullptr);
    EXPECT_EQ(Bar->FindButton("Absent"), nullptr);
    EXPECT_EQ(Bar->FindEdit("Absent"), nullptr);
    EXPECT_FALSE(Bar->IsItemEnabled("Absent"));
    EXPECT_EQ(Bar->GetEditText("Absent"), "");
    // The second argument is the answer for a name that is not found, so bsDown here is the
    // caller's own value coming back.
    EXPECT_EQ(Bar->GetButtonState("Absent", bsDown), bsDown);
    // Starts at a point other than the default (0, 0), so that a write by the failing call would
    // show.
    QPoint point(7, 8);
    EXPECT_FALSE(Bar->GetDropDownPoint("Absent", point));
    EXPECT_EQ(point, QPoint(7, 8));
    Bar->SetItemEnabled("Absent", false);
    Bar->SetButtonState("Absent", bsDown);
    Bar->SetLabelText("Absent", "x");
    Bar->HideItem("Absent");
    // The unknown name is tried in both places, as the item to move and as the item to follow.
    Bar->MoveItemAfter("Absent", "SyncBtn");
    Bar->MoveItemAfter("SyncBtn", "Absent");
    // Asking for the wrong kind is an error.
    EXPECT_THROW(Bar->FindButton("Navigator"), EInternalException);
    // An absent name gives null, but a name that exists with another type of control throws.
    EXPECT_THROW(Bar->FindEdit("SyncBtn"), EInternalException);
}

TEST_F(Toolbars, ItemsFoundWithoutRegardToCase) {
    Bar->SetItemEnabled("SYNCBTN", false);
    EXPECT_FALSE(Bar->IsItemEnabled("syncbtn"));
    Bar->SetButtonState("syncBtn", bsDown);
    // The fallback is bsUp, so bsDown can only have come from the button itself.
    EXPECT_EQ(Bar->GetButtonState("SyncBTN", bsUp), bsDown);
    Bar->SetLabelText("TITLE", "Changed");
    EXPECT_EQ(qobject_cast<QLabel*>(Bar->FindItem("Title"))->text(), "Changed");
    qobject_cast<TVirtualCombo*>(Bar->FindItem("Navigator"))->setText("Aaron");
    EXPECT_EQ(Bar->GetEditText("navigator"), "Aaron");
}

TEST_F(Toolbars, PicturesLoadOncePerBuild) {
    // "Sync" names one picture for three buttons, in two spellings.
    EXPECT_EQ(Pictures->Loads.size(), 1u);
    EXPECT_EQ(Pictures->Loads["Sync"], 1);
    // Pictures are shared within one build but not kept for the next, so a second toolbar raises
    // the count from 1 to 2.
    std::unique_ptr<TUIToolbar> second(Manager.CreateToolbar("Frame"));
    EXPECT_EQ(Pictures->Loads["Sync"], 2);
}

TEST_F(Toolbars, APictureThatCannotLoadFailsTheBuildNamingIt) {
    try {
        Manager.CreateToolbar("Broken");
        FAIL();
    } catch (const EToolbarDefinitionError& e) {
        EXPECT_NE(std::string(e.what()).find("Missing"), std::string::npos) << e.what();
        // The search respects case: the message must hold "broken" as the definition spells it,
        // not the "Broken" that was asked for.
        EXPECT_NE(std::string(e.what()).find("broken"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Manager.CreateCommandSet("broken"), EToolbarDefinitionError);
}

TEST_F(Toolbars, ClickHandlersReplaceTheRelayOnlyWhenTheLengthsAgree) {
    std::vector<std::string> relayed;
    Bar->OnButtonClick = [&](TImageButton* sender) { relayed.push_back(sender->Name()); };
    int own = 0;
    const TUIToolbar::TClickHandler handler = [&](TImageButton*) { ++own; };
    // Two names with one handler throw before a handler is set, so the click on SyncBtn below
    // still reaches the relay.
    EXPECT_THROW(Bar->SetClickHandlers({"SyncBtn", "OtherSync"}, {handler}), EInternalException);
    Bar->FindButton("SyncBtn")->Click();
    EXPECT_EQ(relayed, std::vector<std::string>{"SyncBtn"});
    EXPECT_EQ(own, 0);
    // The lengths agree now. The unknown name is passed over, SyncBtn gets its own handler and no
    // longer reaches the relay, and OtherSync, not listed, still does.
    Bar->SetClickHandlers({"syncbtn", "Absent"}, {handler, handler});
    Bar->FindButton("SyncBtn")->Click();
    Bar->FindButton("OtherSync")->Click();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(relayed, (std::vector<std::string>{"SyncBtn", "OtherSync"}));
}

TEST_F(Toolbars, CommandSetsKeepOrderAndShareOnePicturePerName) {
    auto set = Manager.CreateCommandSet("files");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->Count(), 3);
    EXPECT_EQ(set->Commands(0).Name(), "newcmd");
    EXPECT_EQ(set->Commands(1).ImageIndex(), -1);
    // The first command asks for "New" and the third for "new"; both get the same index into a
    // list of one picture. The second names no picture and has -1.
    EXPECT_EQ(set->Commands(2).ImageIndex(), set->Commands(0).ImageIndex());
    EXPECT_EQ(set->Images().size(), 1u);
    ASSERT_NE(set->FindCommand("OPENCMD"), nullptr);
    EXPECT_EQ(set->FindCommand("OPENCMD")->Hint(), "Open...");
    EXPECT_EQ(set->FindCommand("closecmd"), nullptr);
    EXPECT_EQ(Manager.CreateCommandSet("Other"), nullptr);
}

}  // namespace
}  // namespace orinthe
