// The editor frame as the note editor and the note managers see it. A book window's notes pane
// is an HTML editor frame that shows one whole note file; the note editor drives it through
// INoteEditorHost and reaches the note operations of the page (look-up, insertion, commit,
// shading) through CallBridge, which the frame hands to the note script of its page. The editor
// frame implements this over the browser view; tests implement it with a fake. Declarations only.
//
// Calls into the page (CallBridge, GetHTML) run in the order they are made, each once the page is
// ready, and answer later on the GUI thread. GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "reading/Editing/Core/EditorRules.h"

namespace orinthe {

// A value handed to or returned by a page function: nothing, a flag, a number or a text.
using TBridgeValue = std::variant<std::monostate, bool, double, std::string>;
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
    // The whole document as UTF-8 HTML, in order with the bridge calls, without the markup the
    // view itself adds when it loads a page (charset, content policy, base), so that saving
    // the file again and again never makes it grow. Empty when the page did not answer.
    virtual void GetHTML(std::function<void(const std::string& html)> done) = 0;
    // The editor's own save of the document (RunEditorSave, outside the page's answer): a
    // read-only file is asked about, Prepare turns the document into the text written. Done hears
    // whether the file was written; the document is then no longer modified.
    virtual void SaveToFile(const std::string& fileName, TPrepareSave prepare,
                            std::function<void(bool saved)> done) = 0;
    // A Yes/Cancel question asked without waiting (a box opened with open()); Answer hears
    // later whether it was Yes, and never when the frame is gone first.
    virtual void Confirm(const std::string& question, std::function<void(bool yes)> answer) = 0;
    // The frame's save command (menu, Ctrl+S).
    virtual void SetFileSaveHandler(std::function<void()> handler) = 0;
    // Links before the frame follows them; the handler answers true when it took the link.
    virtual void SetLinkHandler(std::function<bool(const TNoteLinkRequest&)> handler) = 0;
};

}  // namespace orinthe
