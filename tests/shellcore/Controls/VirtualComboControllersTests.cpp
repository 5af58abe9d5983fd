/*
 * Drives TVirtualComboController through a fake view and fake list managers, with no real widget.
 * Typed characters go first to KeyPress, which may refuse them, then into the view's text, whose
 * change calls TextChanged; the controller then sets the manager's filter and opens or closes the
 * view's list. Keys, list clicks and the button take an item from that list. The tests read the
 * outcome from the view's counters, the manager's filter and ChosenIndex. A view must have its
 * Controller set before Type is called.
 */
#include "shell/Controls/Core/VirtualComboControllers.h"

#include <gtest/gtest.h>

#include "support/FakeListManagers.h"

namespace orinthe {
namespace {

// The widget side: an edit text, a list that shows or not and its highlight.
class TFakeComboView : public IVirtualComboView {
  public:
    std::string Text() override { return EditText; }
    // Reports a change even when the new text equals the old one, and also when the controller
    // itself sets the text, so the controller has to guard against its own changes.
    void SetText(const std::string& text) override {
        EditText = text;
        if (Controller) Controller->TextChanged();
    }
    void SelectAll() override { ++SelectAlls; }
    void CaretToEnd() override { ++CaretMoves; }
    bool HasFocus() override { return Focused; }
    bool ListShowing() override { return Showing; }
    int32_t ListItemIndex() override { return ItemIndex; }
    void ListSetItemIndex(int32_t index) override { ItemIndex = index; }
    void ListShowItem(int32_t index) override {
        ItemIndex = index;
        ShownItem = index;
    }
    // The highlight starts on row 0, so Enter or Space straight after typing has an item to take.
    // ShownItem stays as it was, which lets a test tell a row asked for through ListShowItem from
    // this default.
    void DropDown() override {
        Showing = true;
        ItemIndex = 0;
        ++DropDowns;
    }
    void CloseUp() override { Showing = false; }
    void Beep() override { ++Beeps; }
    void Navigate() override { ++Navigates; }

    // Types one character the way the edit does: through the controller, then the change.
    void Type(char32_t ch) {
        // The cast keeps one byte, so Type suits ASCII characters; the test of a Greek letter
        // calls KeyPress directly.
        const std::string candidate = EditText + static_cast<char>(ch);
        if (Controller->KeyPress(ch, candidate)) SetText(candidate);
    }

    // Null until the controller exists, because the controller's constructor needs the view first.
    // SetText allows for null, Type does not.
    TVirtualComboController* Controller = nullptr;
    std::string EditText;
    bool Focused = true;
    bool Showing = false;
    int32_t ItemIndex = -1;
    int32_t ShownItem = -1;
    int SelectAlls = 0, CaretMoves = 0, DropDowns = 0, Beeps = 0, Navigates = 0;
};

// View is declared before Combo because Combo is built on a reference to it; the constructor body
// then closes the circle. The manager is made here but not given to Combo, so each test decides
// whether there is one.
struct ComboFixture : ::testing::Test {
    ComboFixture() { View.Controller = &Combo; }
    void Use(std::shared_ptr<test::TFakeListManager> m) {
        Manager = m;
        Combo.SetListManager(m);
    }
    TFakeComboView View;
    TVirtualComboController Combo{View};
    // Tests rely on the positions: "2 John" is 4, "John" 5, "Jude" 6 and "Mark" 7.
    std::shared_ptr<test::TFakeListManager> Manager =
        std::make_shared<test::TFakeListManager>(std::vector<std::string>{
            "Genesis", "Exodus", "Leviticus", "1 John", "2 John", "John", "Jude", "Mark"});
};

TEST_F(ComboFixture, TypedCharacters) {
    Combo.SetListManager(Manager);
    View.Type('g');
    EXPECT_EQ(View.EditText, "g");
    EXPECT_TRUE(View.Showing);
    EXPECT_EQ(Manager->Filter(), "g");

    // No item begins with "gx": refused with a beep, text and filter as they were.
    View.Type('x');
    EXPECT_EQ(View.EditText, "g");
    EXPECT_EQ(View.Beeps, 1);
    EXPECT_EQ(Manager->Filter(), "g");
    EXPECT_EQ(Manager->GetCount(), 1);

    // A space under SpaceSelects is refused silently; without it, with a beep.
    View.Type(' ');
    EXPECT_EQ(View.EditText, "g");
    EXPECT_EQ(View.Beeps, 1);
    Combo.SpaceSelects = false;
    View.Type(' ');
    EXPECT_EQ(View.Beeps, 2);

    // Control characters and characters above 127 pass unchecked.
    EXPECT_TRUE(Combo.KeyPress(8, "gx"));
    EXPECT_TRUE(Combo.KeyPress(0x3B1, "gα"));
    EXPECT_EQ(View.Beeps, 2);
}

// "John" passes because an item begins with it; from the space on, no item matches and each
// character passes through AllowedChars alone. That set also lets the space through where
// SpaceSelects would refuse it.
TEST_F(ComboFixture, AllowedCharactersPassWithoutAMatch) {
    Combo.SetListManager(Manager);
    for (char c : std::string("0123456789:. ")) Combo.AllowedChars.set(static_cast<uint8_t>(c));
    for (char c : std::string("John 3:16")) View.Type(static_cast<char32_t>(c));
    EXPECT_EQ(View.EditText, "John 3:16");
    EXPECT_EQ(View.Beeps, 0);
    EXPECT_FALSE(View.Showing);  // no item: the list closes
}

// With no list to check against, KeyPress refuses nothing but Enter, and the button has nothing to
// drop down. Enter still navigates, so a plain text can be acted on.
TEST_F(ComboFixture, WithoutAManagerEverythingIsTaken) {
    View.Type('x');
    View.Type(' ');
    EXPECT_EQ(View.EditText, "x ");
    EXPECT_EQ(View.Beeps, 0);
    Combo.ButtonClick();
    EXPECT_EQ(View.DropDowns, 0);
    EXPECT_FALSE(Combo.KeyPress(13, ""));
    EXPECT_EQ(View.Navigates, 1);
}

// "1 John" is highlighted after the "1", so taking it on Space would make it impossible to type "1
// J". KeyDown leaves the key alone, and "1 " still matches the item, which keeps the list open.
TEST_F(ComboFixture, SpaceAfterOneDigitStaysASpace) {
    Combo.SetListManager(Manager);
    Combo.AllowedChars.set(' ');
    View.Type('1');
    ASSERT_TRUE(View.Showing);
    EXPECT_FALSE(Combo.KeyDown(TComboKey::ckSpace));
    EXPECT_EQ(View.EditText, "1");  // not replaced by "1 John"
    View.Type(' ');
    EXPECT_EQ(View.EditText, "1 ");
    EXPECT_TRUE(View.Showing);
}

// "ju" leaves "Jude" alone in the list, highlighted at row 0. The text is replaced by the item and
// the caret goes to its end, ready for more typing.
TEST_F(ComboFixture, SpaceSelectsTheHighlightedItem) {
    Combo.SetListManager(Manager);
    View.Type('j');
    View.Type('u');
    ASSERT_TRUE(View.Showing);
    Combo.KeyDown(TComboKey::ckSpace);
    EXPECT_EQ(View.EditText, "Jude");
    EXPECT_EQ(View.CaretMoves, 1);
    EXPECT_FALSE(View.Showing);
}

TEST_F(ComboFixture, UpAndDownStayWithinTheList) {
    Combo.SetListManager(Manager);
    View.Type('j');  // 1 John? no: "John", "Jude"
    ASSERT_EQ(Manager->GetCount(), 2);
    // Up on the first row is still reported as handled, though the highlight stays put; the same
    // holds for Down on the last row below.
    EXPECT_TRUE(Combo.KeyDown(TComboKey::ckUp));
    EXPECT_EQ(View.ItemIndex, 0);
    EXPECT_TRUE(Combo.KeyDown(TComboKey::ckDown));
    EXPECT_EQ(View.ItemIndex, 1);
    EXPECT_TRUE(Combo.KeyDown(TComboKey::ckDown));
    EXPECT_EQ(View.ItemIndex, 1);
    // Escape closes the list but returns false, so the key is not reported as used up.
    EXPECT_FALSE(Combo.KeyDown(TComboKey::ckEscape));
    EXPECT_FALSE(View.Showing);
    EXPECT_FALSE(Combo.KeyDown(TComboKey::ckDown));  // the list is closed
}

// ChosenIndex means different things by manager: a plain one gives the row in the filtered list, a
// mapped one the position in the whole list. For "j" and one Down the row is 1 ("John", "Jude"),
// which maps to 6. The filter is emptied after the choice, so the index must be taken while the
// filter still stands.
TEST_F(ComboFixture, EnterWithAndWithoutAHighlight) {
    struct Case {
        bool mapped;
        const char* typed;
        int32_t down;
        int32_t chosen;
        const char* text;
    };
    const Case cases[] = {
        {false, "j", 1, 1, "Jude"},  // an index in the filtered list
        {true, "j", 1, 6, "Jude"},   // mapped to the whole list
        {true, "m", 0, 7, "Mark"},
    };
    // View, controller and manager are made anew for each row, so the counters start at 0 and no
    // earlier choice remains.
    for (const auto& c : cases) {
        TFakeComboView view;
        TVirtualComboController combo(view);
        view.Controller = &combo;
        const std::vector<std::string> items = Manager->Items;
        std::shared_ptr<test::TFakeListManager> m =
            c.mapped ? std::make_shared<test::TFakeMappedListManager>(items)
                     : std::make_shared<test::TFakeListManager>(items);
        combo.SetListManager(m);
        for (const char* p = c.typed; *p; ++p) view.Type(static_cast<char32_t>(*p));
        for (int i = 0; i < c.down; ++i) combo.KeyDown(TComboKey::ckDown);
        // Enter returns false: the key is used here and must not reach the edit as a character.
        EXPECT_FALSE(combo.KeyPress(13, view.EditText));
        EXPECT_EQ(combo.ChosenIndex(), c.chosen) << c.typed;
        EXPECT_EQ(view.EditText, c.text);
        EXPECT_FALSE(view.Showing);
        EXPECT_EQ(m->Filter(), "");
        EXPECT_EQ(view.Navigates, 1);

        // Enter again with the list closed: the choice stays, navigate fires again.
        EXPECT_FALSE(combo.KeyPress(13, view.EditText));
        EXPECT_EQ(combo.ChosenIndex(), c.chosen);
        EXPECT_EQ(view.Navigates, 2);
    }
    // No highlight: ChosenIndex unchanged.
    Combo.SetListManager(Manager);
    // Set directly, not through SetText, so TextChanged does not run, the list stays closed and
    // the highlight stays -1.
    View.EditText = "Mark 3";
    Combo.KeyPress(13, View.EditText);
    EXPECT_EQ(Combo.ChosenIndex(), -1);
    EXPECT_EQ(View.EditText, "Mark 3");
    EXPECT_EQ(View.Navigates, 1);
}

TEST_F(ComboFixture, ListClickChoosesAndNavigates) {
    auto mapped = std::make_shared<test::TFakeMappedListManager>(Manager->Items);
    Use(mapped);
    View.Type('j');
    // Stands for a click on the second row, "Jude"; the list widget would have moved the highlight
    // before ListClick is called.
    View.ItemIndex = 1;
    Combo.ListClick();
    EXPECT_EQ(Combo.ChosenIndex(), 6);
    EXPECT_EQ(View.EditText, "Jude");
    EXPECT_FALSE(View.Showing);
    EXPECT_EQ(View.Navigates, 1);
}

// The button looks for an item that begins with the text, ignoring case, beyond ASCII too. With
// DropPartialMatch an item may instead be the beginning of the text: "Genesis 1:1" then finds
// "Genesis" at 1. An empty text finds nothing, although each item would begin with it.
TEST_F(ComboFixture, ButtonSearch) {
    struct Case {
        std::vector<std::string> items;
        std::string text;
        bool partial;
        int32_t shown;
    };
    const std::vector<std::string> books = {"Exodus", "Genesis", "Mark"};
    const Case cases[] = {
        {books, "gen", false, 1},
        {books, "GEN", false, 1},
        {books, "Genesis 1:1", false, -1},
        {books, "Genesis 1:1", true, 1},
        {books, "", false, -1},
        {{"ἀγαθός", "Ἀγάπη", "ἄγγελος"}, "ἀγάπ", false, 1},
        {{"ἀγαθός", "ἀγάπη", "ἄγγελος"}, "ἈΓΆΠ", false, 1},
    };
    for (const auto& c : cases) {
        TFakeComboView view;
        TVirtualComboController combo(view);
        auto m = std::make_shared<test::TFakeListManager>(c.items);
        combo.SetListManager(m);
        combo.DropPartialMatch = c.partial;
        view.EditText = c.text;
        combo.ButtonClick();
        EXPECT_TRUE(view.Showing);
        // "*" lifts the filter, so the whole list drops down whatever the text is, and the row
        // shown is an index in the whole list.
        EXPECT_EQ(m->Filter(), "*");
        EXPECT_EQ(view.ShownItem, c.shown) << c.text;
        // A second click closes the list and empties the filter.
        combo.ButtonClick();
        EXPECT_FALSE(view.Showing);
        EXPECT_EQ(m->Filter(), "");
    }
    // A chosen index of 1 or more is shown as it is.
    Combo.SetListManager(Manager);
    Combo.SelectIndex(4);
    EXPECT_EQ(View.EditText, "2 John");
    EXPECT_FALSE(View.Showing);  // inside an update: no filtering
    Combo.ButtonClick();
    EXPECT_EQ(View.ShownItem, 4);
}

// SetDisplayText puts a text in place without opening the list, while the filter goes to "*" and
// the text is selected for overtyping.
TEST_F(ComboFixture, DisplayTextAndUpdates) {
    Combo.SetListManager(Manager);
    Combo.SetDisplayText("Genesis 1:1");
    EXPECT_EQ(View.EditText, "Genesis 1:1");
    EXPECT_EQ(Manager->Filter(), "*");
    EXPECT_EQ(View.SelectAlls, 1);
    EXPECT_FALSE(View.Showing);
    Combo.SetDisplayText("Genesis 1:1");
    EXPECT_EQ(View.SelectAlls, 1);  // unchanged text: nothing
    Combo.EndUpdate();
    Combo.EndUpdate();  // never below 0
    EXPECT_FALSE(Combo.Updating());
    // Inside an update TextChanged does nothing, so a text set by the program does not drop the
    // list down.
    Combo.BeginUpdate();
    View.SetText("J");
    EXPECT_FALSE(View.Showing);
    Combo.EndUpdate();
    // The same text again: the fake reports it as a change, and outside the update the list now
    // opens.
    View.SetText("J");
    EXPECT_TRUE(View.Showing);
    View.Focused = false;
    // "Jo" still matches "John", so it is the missing focus that closes the list.
    View.SetText("Jo");
    EXPECT_FALSE(View.Showing);  // without the focus the list closes
}

}  // namespace
}  // namespace orinthe
