// The editor frame as the note editor and the note managers see it. A book window's notes pane
// is an HTML editor frame that shows one whole note file; the note editor drives it through
// INoteEditorHost and reaches the note operations of the page (look-up, insertion, commit,
// shading) through CallBridge, which the frame hands to the note script of its page. The editor
// frame implements this over the browser view; tests implement it with a fake. Declarations only.
//
// A save is one call of the page: the note script's save function runs and the document is handed
// over in the same step (TakeForSave); the note editor merges and writes the file itself.
//
// Calls into the page (CallBridge, TakeForSave) run in the order they are made, each once the page
// is ready, and answer later on the GUI thread. GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "reading/Editing/Core/EditorRules.h"

namespace orinthe {

// A value handed to or returned by a page function: nothing, a flag, a number, a text or a list
// of texts.
using TBridgeValue =
    std::variant<std::monostate, bool, double, std::string, std::vector<std::string>>;
using TBridgeArgs = std::vector<TBridgeValue>;
using TBridgeCallback = std::function<void(const TBridgeValue& result)>;

// Calls one function of a page's script.
class IBridgeCaller {
  public:
    virtual ~IBridgeCaller() = default;
    // The callback (when given) gets the function's result; nothing when the call failed.
    virtual void CallBridge(const std::string& function, const TBridgeArgs& args,
                            TBridgeCallback done) = 0;
};

// A link the user followed in a note page, as the page reports it.
struct TNoteLinkRequest {
    std::string Url;        // the href as written in the page
    std::string ElementId;  // the id of the link element
    // The key of the note whose elements hold the link (its "note" division, or for the earlier
    // layout the title table after its anchor); empty outside every note.
    std::string NoteKey;
};

// A document handed over for a save.
struct TSaveHandOver {
    // The whole document as UTF-8 HTML, without the markup the view itself adds when it loads a
    // page (charset, content policy, base), so that saving the file again and again never makes
    // it grow; never empty.
    std::string Html;
    // What the page function that handed it over answered.
    TBridgeValue Answer;
    // How the save asks (without waiting) and tells.
    TSavePrompts Prompts;
    // The save's end, once: saved, the document is no longer modified.
    std::function<void(bool saved)> Ended;
};
using TSaveTaken = std::function<void(std::optional<TSaveHandOver> document)>;

class INoteEditorHost : public IBridgeCaller {
  public:
    // While false the frame never makes the document editable; the note texts carry their own
    // contentEditable.
    virtual void SetAllowEditing(bool allow) = 0;
    // Shows a file; note files are content pages (their own scripts never run).
    virtual void NavigateTo(const std::string& fileName) = 0;
    // Runs once the document has loaded (at once when it has); ok tells whether it loaded.
    virtual void WhenReady(std::function<void(bool ok)> continuation) = 0;
    virtual bool GetModified() const = 0;
    virtual void SetModified(bool modified) = 0;
    // Runs done once the keys the page was given have had their edits counted in Modified: a
    // save right after typing holds what was typed (a page that does not answer is waited for a
    // short while only).
    virtual void AfterPendingInput(std::function<void()> done) { done(); }
    // Starts a save of FileName: the page function runs with Args and the document is handed
    // over in the same call of the page. Taken runs outside the page's answer (the save may ask)
    // with the document, whose save counts as being written until its Ended; or with nothing
    // when the page did not answer or the saves were let go meanwhile (the host has told or
    // logged why, and the save has ended).
    virtual void TakeForSave(const std::string& fileName, const std::string& function,
                             const TBridgeArgs& args, TSaveTaken taken) = 0;
    // A Yes/Cancel question asked without waiting (a box opened with open()); Answer hears
    // later whether it was Yes, and never when the frame is gone first.
    virtual void Confirm(const std::string& question, std::function<void(bool yes)> answer) = 0;
    // The frame's save command (menu, Ctrl+S).
    virtual void SetFileSaveHandler(std::function<void()> handler) = 0;
    // Links before the frame follows them; the handler answers true when it took the link.
    virtual void SetLinkHandler(std::function<bool(const TNoteLinkRequest&)> handler) = 0;
};

}  // namespace orinthe
