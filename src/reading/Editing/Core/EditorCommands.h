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

}  // namespace orinthe
