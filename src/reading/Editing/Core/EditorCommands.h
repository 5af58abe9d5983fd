// The HTML editor's named commands: the toolbar and menu names, the browser editing command each
// runs and whether running it marks the document modified; the frame's own commands ("filebtn",
// "spellbtn", "infobtn", "publishbtn", "savecmd"/"savebtn", "fontbtn"); and the toolbar state
// the document's command states give (pressed buttons, enabled items, the save command).
//
// Pure functions and tables; safe from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

struct TEditorCommand {
    const char* Name;      // the toolbar or menu name
    const char* ExecName;  // the browser's editing command; "" for the font dialog
    bool MarksModified;
};

// The sixteen commands in their table order.
const std::vector<TEditorCommand>& EditorCommands();
// Compared without regard to case; null when the name is no editing command.
const TEditorCommand* FindEditorCommand(std::string_view name);

enum class TEditorAction : uint8_t {
    eaNone,
    eaExec,        // FindEditorCommand's browser command
    eaFontDialog,  // "fontbtn"
    eaFileMenu,    // "filebtn"
    eaSpellCheck,  // "spellbtn"
    eaDocInfo,     // "infobtn"
    eaPublish,     // "publishbtn"
    eaSave,        // "savecmd", "savebtn"
};

TEditorAction ClassifyEditorCommand(std::string_view name);

// One command's state as the page reports it.
struct TEditorCommandFlags {
    bool Enabled = false;
    bool Pressed = false;
};
// By browser command name ("bold", "justifyLeft", ...); a missing name counts as neither.
using TEditorCommandStates = std::map<std::string, TEditorCommandFlags, std::less<>>;

struct TEditorToolbarState {
    bool SaveEnabled = false;
    bool CutEnabled = false, CopyEnabled = false, PasteEnabled = false;
    bool UndoEnabled = false, RedoEnabled = false;
    // The two-state buttons and whether each is down, in toolbar order.
    std::vector<std::pair<std::string, bool>> Buttons;
};

// The toolbar as the states show it; "savecmd" is enabled when the document was changed and can
// be undone, or when its properties changed (forceModified).
TEditorToolbarState EditorToolbarState(const TEditorCommandStates& states, bool modified,
                                       bool forceModified);

// What a key pressed in the edited document does (Windows key codes).
enum class TEditorKeyAction : uint8_t {
    ekEngine,      // the browser's editing takes it (typing, formatting, clipboard keys)
    ekSwallow,     // F5 and F7: nothing happens
    ekSave,        // Ctrl+S: the save command; not passed to the main menu
    ekDeleteRow,   // Ctrl+D: the table row of the selection goes
    ekSpellCheck,  // F9
    ekMainMenu,    // a menu shortcut runs when there is one, else the browser takes the key
};

// The formatting and editing keys with Ctrl (B, I, U, Z, Y, A and the clipboard keys) stay the
// editor's own, whatever the main menu has on them; Alt+F4 always goes on to close the window.
TEditorKeyAction ClassifyEditorKey(int32_t keyCode, bool ctrl, bool shift, bool alt);

}  // namespace orinthe
