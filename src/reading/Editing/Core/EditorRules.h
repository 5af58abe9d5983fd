// The Qt-free rules of the HTML editor frame: which navigations of its page it lets go ahead
// (its own loads), which it turns into a scroll to an element of the document, and which it
// cancels and reports to its owner as a followed link; the modified state and when the first
// change must take the search-hit markup out; and the save of a document: 7-bit HTML behind a
// UTF-8 byte-order mark, written to a temporary file and renamed, a file the user may not write
// asked about first.
//
// Thread-safety: pure functions and a value type; the save runs on the caller's thread and
// uses the prompter given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/UserPrompts.h"

namespace orinthe {

inline constexpr const char* kEditorReadOnlyText =
    "%s is a read-only file and cannot be saved over. Press OK to mark the file as writable and "
    "retry.";
inline constexpr const char* kEditorNotWritableText =
    "Could not make the file writeable. Document did not save.";

enum class TEditorNavKind : uint8_t {
    enAllow,      // one of the frame's own loads
    enAnchor,     // cancelled; the frame scrolls to Anchor
    enLinkClick,  // cancelled and reported to the owner as a followed link
};

struct TEditorNavigation {
    TEditorNavKind Kind = TEditorNavKind::enAllow;
    std::string Anchor;
    // "about:blank": the designer comes off the old document.
    bool Blank = false;
    // The navigation is the pending one, which is then no longer pending.
    bool ClearsPending = false;

    friend bool operator==(const TEditorNavigation&, const TEditorNavigation&) = default;
};

// What the frame knows of its loads: the page it shows (its temporary page file or the address
// it was given) and the address a navigation was asked for that has not started yet.
struct TEditorNavState {
    std::string DocumentUrl;
    std::string PendingUrl;
};

// The frame's own loads: "about:blank", the document's page, the pending address. Anything else
// is for the owner first and then LinkNavigation.
bool IsOwnNavigation(std::string_view url, const TEditorNavState& state, TEditorNavigation& nav);
// A link of the document the owner did not cancel: "#name" (or the document's own address or
// "about:blank" before the "#") scrolls to the name; every other address, with "#" or not, is
// reported as a followed link, so that the edited document is never replaced.
TEditorNavigation LinkNavigation(std::string_view url, const TEditorNavState& state);

// Modified and ForceModified, and the first change's hit-mark removal.
struct TEditorModified {
    bool Modified = false;
    // Set by the owner when document properties changed; counts as a change for the save.
    bool ForceModified = false;

    // True when the search-hit markup must be taken out first (the first change).
    bool SetModified(bool value) {
        const bool first = value && !Modified;
        Modified = value;
        return first;
    }
    void Saved() { Modified = ForceModified = false; }
};

// How a paste (or a drop) goes in, by the size of its largest form of any kind (text, HTML,
// pictures: a character or a byte each) and of its longest text form (text or HTML): the
// engine's own paste (undoable, formatted) is fast for texts of an ordinary size only and lays a
// long one out line by line for minutes; a long one goes straight into the document as plain
// lines, outside the undo; a form past the limit (which keeps the page's process near a
// gigabyte) refuses the whole paste.
enum class TPasteWay : uint8_t { pwEngine, pwPlainText, pwRefused };
inline constexpr int64_t kEnginePasteChars = 256 * 1024;
inline constexpr int64_t kPasteLimitChars = 8 * 1024 * 1024;
TPasteWay ClassifyPaste(int64_t largestChars, int64_t textChars);
// Where a paste comes from: the clipboard, the X selection (the middle button) or a drop.
enum class TPasteSource : uint8_t { psClipboard, psSelection, psDrop };
// The message of a refused paste, naming its source, its size and the limit.
std::string PasteTooLargeText(int64_t chars, TPasteSource source = TPasteSource::psClipboard);
// Whether the clipboard offers anything the editor pastes, by its forms' MIME types.
bool PasteOffered(const std::vector<std::string>& formats);

// The bytes of a saved document: EF BB BF, then the HTML with every character above 127 as a
// character reference.
std::string EditorFileBytes(std::string_view html);

// The stages of a save, for callers that ask their question without waiting: whether the file
// exists and the user may not write it; giving the user write permission (false when that
// failed); writing the bytes (by temporary file and rename, the file's mode kept), which answers
// the error's message (logged with the stage reached) or an empty text.
bool EditorFileReadOnly(const std::string& fileName);
bool MakeEditorFileWritable(const std::string& fileName);
std::string WriteEditorFile(const std::string& fileName, std::string_view html);

// How a save asks and tells without waiting for an answer: Ask answers later (true for OK).
struct TSavePrompts {
    std::function<void(const std::string& question, std::function<void(bool ok)> answer)> Ask;
    std::function<void(const std::string& message)> Tell;
};
// The prompts of a save over a prompter that answers at once.
TSavePrompts PrompterSavePrompts(IUserPrompter& prompter);

// The one save of the editor's documents and note files, in its two steps. First a file the
// user may not write is asked about (OK gives the user write permission, Cancel saves nothing):
// Then hears whether the file may be written now. Then the document's HTML (UTF-8) goes over the
// file: a failed write is told and logged, and leaves the old file as it was; true when written.
void WhenEditorFileWritable(const std::string& fileName, const TSavePrompts& prompts,
                            std::function<void(bool writable)> then);
bool WriteEditorFileTelling(const std::string& fileName, std::string_view html,
                            const TSavePrompts& prompts);
// Both steps; done hears whether the file was written.
void RunEditorSave(const std::string& fileName, const std::string& html,
                   const TSavePrompts& prompts, std::function<void(bool saved)> done);

}  // namespace orinthe
