// The rules of the document window, the word processor of the user's own HTML documents: its
// names and content link, the save-changes decision, what the link parameters ask of it, the
// document properties compare and the checks before a document is published. The window (a Qt
// frame over the editor) asks these and does what they say; the publish checks run over
// IPublishCheckHost so that they can be tested without a window.
//
// Thread-safety: plain functions; RunPublishChecks on the GUI thread (it asks the user).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Links/JumpManagers.h"
#include "foundation/Books/MorvaTypes.h"
#include "engine/UserPrompts.h"
#include "reading/Pages/Core/MetaTags.h"

namespace orinthe {

// FileName and ShortName of a document that was never saved.
inline constexpr const char* UntitledDocument = "untitled";

// The file name without folder and without the extension (the text from its last ".").
std::string DocumentShortName(const std::string& fileName);
// The file name relative to the My Documents folder; a file elsewhere keeps its full name.
std::string DocumentCaption(const std::string& fileName, const std::string& myDocuments);
// "EDIT:" + the file name; empty for an unsaved document.
std::string DocumentContentURL(const std::string& fileName);
// Whether a file lies inside the folder (the folder itself and its sub-folders count).
bool IsInsideFolder(const std::string& fileName, const std::string& folder);

// The file Save As writes for the name typed into its dialog, taken whole (quotes included):
// a name relative to the folder lands in it, and a name without an extension (no "." after
// its first character) gets the default suffix.
std::string SaveAsFileName(const std::string& folder, const std::string& typed,
                           const std::string& defaultSuffix);

// The save-changes decision before the document goes (close, new, open).
enum class TSaveChangesStep : uint8_t {
    scsGoOn,  // nothing to save
    scsAsk,   // ask SaveChangesQuestion
};
TSaveChangesStep SaveChangesStep(bool modified, bool forceModified);
std::string SaveChangesQuestion(const std::string& shortName);
// What the answer to the question means.
enum class TSaveChangesAction : uint8_t {
    scaSave,     // save; go on only when the save succeeded
    scaDiscard,  // go on and clear Modified and ForceModified
    scaStay,     // do not go on
};
TSaveChangesAction SaveChangesAction(TPromptAnswer answer);
// Asks about the file a save onto fileName replaces: through a link, the place it leads to.
std::string ReplaceFileQuestion(const std::string& fileName);

// What the link parameters ask: a jump to the anchor of "sec", and for "idview" a reload (only
// when "hl" differs from the highlights last applied) and a jump to that anchor.
struct TDocumentParamActions {
    std::string SectionAnchor;  // "fsxf" + the section; empty without one
    std::string ViewAnchor;     // "idview"; empty without one
    bool Reload = false;
};
TDocumentParamActions DocumentParamActions(const TParamLines& params,
                                           const std::string& lastHighlights);
// The "hl" parameter, an occurrence list in its text form.
std::string HighlightsParam(const TParamLines& params);

// Whether the dialog's texts change the document: author or title different apart from case.
bool DocumentInfoChanged(const TDocumentInfo& info, const std::string& author,
                         const std::string& title);

// The text of a document as the window loads it: a UTF-8 byte-order mark before a text that
// declares windows-1252 is dropped here, in memory; the file itself is never rewritten by opening.
std::string DocumentTextForEditing(std::string bytes);

// The document as the window shows it: the file read by the document reader, the hits of
// hitText (an occurrence list in its text form) wrapped in the hit markup behind their anchors,
// and then as DocumentTextForEditing gives it. Hits that do not fit the file (an older copy of
// it) are logged and left out. Raises std::runtime_error naming the file when it cannot be read
// or holds no "</head" and no "<body".
std::string DocumentTextWithHits(const std::string& fileName, const TBookID& bookID,
                                 const std::string& hitText);

// The index failure message for the file.
std::string IndexFailureMessage(const std::string& fileName);

// What the publish checks need of the window and the program around it.
class IPublishCheckHost {
  public:
    virtual ~IPublishCheckHost() = default;
    virtual std::string FileName() = 0;
    // Modified or ForceModified.
    virtual bool HasChanges() = 0;
    // Saves; done gets true when the document was saved (false also when the user declined).
    virtual void SaveDocument(std::function<void(bool saved)> done) = 0;
    // Compiles the document (IndexDocument); done gets false when that failed. Done may come
    // later, or never when the window is gone by then.
    virtual void IndexDocument(const std::string& fileName,
                               std::function<void(bool indexed)> done) = 0;
    virtual void ShowIndexFailure(const std::string& fileName) = 0;
    // The community user: -1 nobody, 0 the guest, above 0 a screen name.
    virtual int32_t UserID() = 0;
    virtual std::string UserFullName() = 0;  // first and last name, joined by a space
    // The log-in dialog; done gets true when it ended with OK.
    virtual void ExecuteLogin(std::function<void(bool ok)> done) = 0;
    // The document information of the editor's current document.
    virtual TDocumentInfo ReadDocumentInfo() = 0;
};

// The checks in order; publish runs once the document may go to the publishing wizard, with its
// information. A save, a compile or a log-in the checks start goes on with the checks when it
// ends well and stops them quietly when it does not. Messages and questions go through
// UserPrompter()'s OpenMessage and OpenQuestion: nothing here waits for the user.
using TPublishGoOn = std::function<void(const TDocumentInfo& info)>;
void RunPublishChecks(std::shared_ptr<IPublishCheckHost> host, TPublishGoOn publish);

}  // namespace orinthe
