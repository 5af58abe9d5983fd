// The editor's command names and the toolbar state its command states give.
#include "reading/Editing/Core/EditorCommands.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orinthe {
namespace {

// Pins three mappings of the editor: command names to actions, command states to toolbar buttons,
// and key presses to the action that handles them. The tests pass plain values to functions and
// need no editor window. The name test pairs each classification with a lookup of the command
// itself, and the toolbar test changes one set of states and evaluates it again.
TEST(EditorCommandsTest, NamesRunTheirCommands) {
    struct TCase {
        const char* Name;
        TEditorAction Action;
        const char* Exec;
        bool Marks;
    };
    // A null Exec means that the lookup finds no command, though the name may still have an
    // action, as savebtn does. Marks tells whether running the command counts as a change: paste
    // does, copy and undo do not.
    const std::vector<TCase> cases = {
        {"BoldBtn", TEditorAction::eaExec, "bold", true},
        {"undobtn", TEditorAction::eaExec, "undo", false},
        {"bulletbtn", TEditorAction::eaExec, "insertUnorderedList", true},
        {"copy", TEditorAction::eaExec, "copy", false},
        {"paste", TEditorAction::eaExec, "paste", true},
        {"fontbtn", TEditorAction::eaFontDialog, "", true},
        {"filebtn", TEditorAction::eaFileMenu, nullptr, false},
        {"SpellBtn", TEditorAction::eaSpellCheck, nullptr, false},
        {"savebtn", TEditorAction::eaSave, nullptr, false},
        {"savecmd", TEditorAction::eaSave, nullptr, false},
        {"backcolor", TEditorAction::eaNone, nullptr, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ClassifyEditorCommand(c.Name), c.Action);
        const TEditorCommand* command = FindEditorCommand(c.Name);
        // Stops the test when just one side is null, so the comparisons below never dereference a
        // null command.
        ASSERT_EQ(command != nullptr, c.Exec != nullptr);
        if (!command) continue;
        EXPECT_STREQ(command->ExecName, c.Exec);
        EXPECT_EQ(command->MarksModified, c.Marks);
    }
    EXPECT_EQ(EditorCommands().size(), 16u);
}

TEST(EditorCommandsTest, TheToolbarFollowsTheCommandStates) {
    // Each pair is enabled, then pressed: italic can run but is not on. There is no entry for
    // copy, and a command without a state counts as disabled, as CopyEnabled shows below.
    TEditorCommandStates states = {{"bold", {true, true}},          {"italic", {true, false}},
                                   {"undo", {true, false}},         {"redo", {false, false}},
                                   {"cut", {true, false}},          {"paste", {true, false}},
                                   {"justifyLeft", {true, false}},  {"justifyRight", {true, false}},
                                   {"justifyCenter", {true, false}}};
    TEditorToolbarState t = EditorToolbarState(states, true, false);
    EXPECT_TRUE(t.SaveEnabled);
    EXPECT_TRUE(t.UndoEnabled);
    EXPECT_FALSE(t.RedoEnabled);
    EXPECT_TRUE(t.CutEnabled);
    EXPECT_FALSE(t.CopyEnabled);
    std::map<std::string, bool> down(t.Buttons.begin(), t.Buttons.end());
    EXPECT_TRUE(down["boldbtn"]);
    EXPECT_FALSE(down["italicsbtn"]);
    // Left is down although justifyLeft is not pressed: with no alignment pressed it is the
    // default, and pressing justifyCenter further down lifts it.
    EXPECT_TRUE(down["leftbtn"]);
    // Counted after the lookups because operator[] inserts a name it does not find: ten buttons
    // and one misspelt name would give 11.
    EXPECT_EQ(down.size(), 10u);

    // Centred text: left is up; nothing to undo leaves save off unless properties changed.
    states["justifyCenter"].Pressed = true;
    states["undo"].Enabled = false;
    t = EditorToolbarState(states, true, false);
    down = {t.Buttons.begin(), t.Buttons.end()};
    EXPECT_FALSE(down["leftbtn"]);
    EXPECT_TRUE(down["centerbtn"]);
    EXPECT_FALSE(t.SaveEnabled);
    // Undo is still disabled here, so the last argument alone is enough to turn save on.
    EXPECT_TRUE(EditorToolbarState(states, false, true).SaveEnabled);
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST(EditorCommandsTest, KeysOfTheEditedDocument) {
    using A = TEditorKeyAction;
    struct TCase {
        int32_t Key;
        bool Ctrl, Shift, Alt;
        A Expected;
    };
    // Letters are given by their upper-case code and function keys count up from 112 for F1, so
    // 116 is F5. Ctrl pressed alone arrives with its own flag set and must not be taken for a
    // shortcut.
    const std::vector<TCase> cases = {
        {116, false, false, false, A::ekSwallow},   // F5
        {118, false, false, false, A::ekSwallow},   // F7
        {120, false, false, false, A::ekSpellCheck},  // F9
        {'S', true, false, false, A::ekSave},
        {'D', true, false, false, A::ekDeleteRow},
        {'B', true, false, false, A::ekEngine},  // never a menu's
        {'V', true, false, false, A::ekEngine},
        {'Z', true, false, false, A::ekEngine},
        {'F', true, false, false, A::ekMainMenu},
        {115, false, false, true, A::ekEngine},  // Alt+F4 closes the window
        {'A', false, false, false, A::ekEngine},  // typing
        {17, true, false, false, A::ekEngine},    // Ctrl alone
        {112, false, false, false, A::ekMainMenu},  // F1
    };
    for (const TCase& c : cases) {
        // Key is an integer, so a failing letter shows as its number, 'S' as 83.
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(ClassifyEditorKey(c.Key, c.Ctrl, c.Shift, c.Alt), c.Expected);
    }
}

}  // namespace
}  // namespace orinthe
