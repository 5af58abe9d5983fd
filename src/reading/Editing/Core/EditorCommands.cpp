/*
 * Turns command names, reported command states and key presses into decisions that are returned as
 * values; no command is run here. One table joins toolbar names to browser commands, and
 * ClassifyEditorCommand uses it to tell those from the frame's own commands. EditorToolbarState
 * looks states up by browser command name, not toolbar name. ClassifyEditorKey stands apart as a
 * chain of checks in which the first match decides, so their order matters.
 */
#include "reading/Editing/Core/EditorCommands.h"

#include <initializer_list>
#include <utility>

#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

// A command the page did not report comes back as disabled and not pressed, so callers need no
// check for missing names.
TEditorCommandFlags StateOf(const TEditorCommandStates& states, std::string_view name) {
    auto it = states.find(name);
    return it == states.end() ? TEditorCommandFlags{} : it->second;
}

// Enabled and not pressed.
bool Available(const TEditorCommandFlags& f) {
    return f.Enabled && !f.Pressed;
}

}  // namespace

const std::vector<TEditorCommand>& EditorCommands() {
    // The flag follows the effect on the document: cut and paste mark it modified, copy does not.
    // The empty command of "fontbtn" is not meant for the browser.
    static const std::vector<TEditorCommand> commands = {
        {"undobtn", "undo", false},
        {"redobtn", "redo", false},
        {"boldbtn", "bold", true},
        {"italicsbtn", "italic", true},
        {"underlinebtn", "underline", true},
        {"fontbtn", "", true},
        {"bulletbtn", "insertUnorderedList", true},
        {"numberbtn", "insertOrderedList", true},
        {"outdentbtn", "outdent", true},
        {"indentbtn", "indent", true},
        {"leftbtn", "justifyLeft", true},
        {"centerbtn", "justifyCenter", true},
        {"rightbtn", "justifyRight", true},
        {"cut", "cut", true},
        {"copy", "copy", false},
        {"paste", "paste", true},
    };
    return commands;
}

const TEditorCommand* FindEditorCommand(std::string_view name) {
    for (const TEditorCommand& c : EditorCommands())
        if (SameTextNoCase(name, c.Name)) return &c;
    return nullptr;
}

TEditorAction ClassifyEditorCommand(std::string_view name) {
    // Has to precede the table lookup, because "fontbtn" is in the table too and would otherwise
    // be classed as eaExec with an empty browser command.
    if (SameTextNoCase(name, "fontbtn")) return TEditorAction::eaFontDialog;
    if (FindEditorCommand(name)) return TEditorAction::eaExec;
    if (SameTextNoCase(name, "filebtn")) return TEditorAction::eaFileMenu;
    if (SameTextNoCase(name, "spellbtn")) return TEditorAction::eaSpellCheck;
    if (SameTextNoCase(name, "infobtn")) return TEditorAction::eaDocInfo;
    if (SameTextNoCase(name, "publishbtn")) return TEditorAction::eaPublish;
    if (SameTextNoCase(name, "savecmd") || SameTextNoCase(name, "savebtn"))
        return TEditorAction::eaSave;
    return TEditorAction::eaNone;
}

// "leftbtn" is worked out from three states: with left, right and centre all enabled and neither
// right nor centre pressed, it is down even if justifyLeft itself is not reported as pressed.
TEditorToolbarState EditorToolbarState(const TEditorCommandStates& states, bool modified,
                                       bool forceModified) {
    TEditorToolbarState t;
    const auto s = [&](std::string_view name) { return StateOf(states, name); };
    t.UndoEnabled = Available(s("undo"));
    t.RedoEnabled = Available(s("redo"));
    // A modified document alone is not enough: with undo unavailable, saving stays disabled unless
    // forceModified is set.
    t.SaveEnabled = (t.UndoEnabled && modified) || forceModified;
    t.CutEnabled = Available(s("cut"));
    t.CopyEnabled = Available(s("copy"));
    t.PasteEnabled = Available(s("paste"));
    // Each pair is a toolbar name and the browser command whose state it shows. A misspelt command
    // would raise no error; its button would just stay up.
    for (const auto& [button, command] : std::initializer_list<std::pair<const char*, const char*>>{
             {"boldbtn", "bold"},
             {"italicsbtn", "italic"},
             {"underlinebtn", "underline"},
             {"rightbtn", "justifyRight"},
             {"centerbtn", "justifyCenter"},
             {"numberbtn", "insertOrderedList"},
             {"bulletbtn", "insertUnorderedList"},
             {"outdentbtn", "outdent"},
             {"indentbtn", "indent"}})
        t.Buttons.emplace_back(button, s(command).Pressed);
    // Left is the alignment of text that has none of its own.
    t.Buttons.emplace_back("leftbtn", s("justifyLeft").Enabled && Available(s("justifyRight")) &&
                                          Available(s("justifyCenter")));
    return t;
}

TEditorKeyAction ClassifyEditorKey(int32_t keyCode, bool ctrl, bool shift, bool alt) {
    constexpr int32_t kF1 = 112, kF4 = 115, kF5 = 116, kF7 = 118, kF9 = 120, kF24 = 135;
    // Comes first because pressing Ctrl itself (17) may arrive with ctrl set, and the switch below
    // would then send it to the main menu.
    if (keyCode >= 16 && keyCode <= 18) return TEditorKeyAction::ekEngine;  // Shift, Ctrl, Alt
    // Modifiers are not looked at, so Ctrl+F5 is swallowed as well.
    if (keyCode == kF5 || keyCode == kF7) return TEditorKeyAction::ekSwallow;
    // Only plain F9 checks spelling; Ctrl+F9 and Shift+F9 fall through to the main menu.
    if (keyCode == kF9 && !ctrl && !shift && !alt) return TEditorKeyAction::ekSpellCheck;
    // Must stay above the general Alt test at the end, which would give Alt+F4 to the main menu.
    if (alt && keyCode == kF4) return TEditorKeyAction::ekEngine;
    // Ctrl with Alt skips this block, so Ctrl+Alt+S goes to the main menu instead of saving.
    if (ctrl && !alt) {
        switch (keyCode) {
            case 'S':
                return shift ? TEditorKeyAction::ekMainMenu : TEditorKeyAction::ekSave;
            case 'D':
                return shift ? TEditorKeyAction::ekMainMenu : TEditorKeyAction::ekDeleteRow;
            // Shift makes no difference for this group: Ctrl+Shift+Z stays with the browser,
            // unlike Ctrl+Shift+S above.
            case 'B':
            case 'I':
            case 'U':
            case 'Z':
            case 'Y':
            case 'A':
            case 'C':
            case 'X':
            case 'V':
            case 45:  // Insert
            case 46:  // Delete
                return TEditorKeyAction::ekEngine;
            default:
                return TEditorKeyAction::ekMainMenu;
        }
    }
    // Typing never reaches the menu; function keys and Alt combinations may.
    if (alt || (keyCode >= kF1 && keyCode <= kF24)) return TEditorKeyAction::ekMainMenu;
    return TEditorKeyAction::ekEngine;
}

}  // namespace orinthe
