// The document window: the user's own HTML documents in the editor frame with the word-processor
// toolbar. New, open, save and save as, the save-changes question, the document properties and
// the way into publishing. Names, captions and decisions come from DocumentWindowRules; this frame
// only asks them and drives the editor (through IDocumentEditor, so the window can be tested on
// the real editor or a stand-in). Questions and file dialogs open with open(); the search-hit
// markup comes out of the document before every save; opening never rewrites a file.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "engine/UserPrompts.h"
#include "reading/Frames/BookOpeners.h"
#include "shell/Content/ContentFrames.h"

class QFileDialog;

namespace orinthe {

class TDiscussionServerState;
class TDocumentWindows;
class TEditorFrame;
class TMainForm;

// What the window needs of its editor.
class IDocumentEditor {
  public:
    virtual ~IDocumentEditor() = default;
    virtual QWidget* Widget() = 0;
    virtual void NewFromTemplate() = 0;
    virtual void LoadHTML(const std::string& html, const std::string& baseFolder) = 0;
    virtual void WhenReady(std::function<void(bool ok)> continuation) = 0;
    virtual void GetHTML(std::function<void(const std::string& html)> done) = 0;
    // Takes the hit markup out, then writes the file; done gets whether it was written.
    virtual void SaveToFile(const std::string& fileName, std::function<void(bool saved)> done) = 0;
    virtual bool Modified() = 0;
    virtual bool ForceModified() = 0;
    virtual void ClearModified() = 0;
    virtual void SetForceModified() = 0;
};

// The editor frame as a document editor.
std::unique_ptr<IDocumentEditor> MakeDocumentEditor(TEditorFrame* editor);

inline constexpr int32_t kDocumentHelpContext = 1060;

class TEditorContentFrame : public TContentFrame, public IOwnBookLoad {
    Q_OBJECT
  public:
    // Without windows, a file open elsewhere is not brought forward.
    explicit TEditorContentFrame(TDocumentWindows* windows = nullptr, QWidget* parent = nullptr);
    ~TEditorContentFrame() override;

    TEditorFrame* Editor() const { return FEditorFrame; }
    const std::string& FileName() const { return FFileName; }
    const std::string& ShortName() const { return FShortName; }
    // The run's server state, which the windows give (null without them).
    TDiscussionServerState* ServerState() const;

    void NewDocument();
    // File > Open of a file: a file another document window holds brings that window forward
    // (two windows on one file would undo each other's saves); else this window shows it once
    // its changes are saved or given up.
    void OpenDocumentFile(const std::string& fileName);
    // The other document window that holds the file; null when none.
    TEditorContentFrame* OtherWindowOf(const std::string& fileName) const;
    // Shows the file with the hits of the "hl" parameter marked; raises std::runtime_error naming
    // it when it cannot be read.
    void LoadDocument(const std::string& fileName);
    // "sec" and "idview" scroll to their anchors; "idview" with other hits than shown reloads.
    void ApplyParams();
    // Goes on at once without changes; otherwise after the save-changes question allows.
    void QuerySaveChanges(std::function<void()> goOn);
    // A library document: compiled first (the read-only question, then a worker), then loaded;
    // until then the window stays untitled, named only in its captions.
    void OwnLoadBook(const TLibraryBookPtr& book) override;
    // Save: an untitled document goes to SaveDocumentAs. Done gets whether it was saved.
    void SaveDocument(std::function<void(bool saved)> done = {});
    void SaveDocumentAs(std::function<void(bool saved)> done = {});
    void EditDocumentInfo();
    void Publish();
    bool HasChanges();

    void ParamsChanged() override;
    int32_t GetZoom() override;
    void SetZoom(int32_t level) override;
    void CloseNotify(int32_t code) override;
    void AfterShow() override;
    std::string GetShortCaption() override;
    std::string GetCaption() override;
    std::string GetContentURL() override;
    bool CanClose() override;
    void Print(bool preview) override;
    void Copy() override;
    void Paste() override;
    uint32_t GetCapabilities() override { return kCapabilityPrint; }

    // How the window asks (Yes, No, Cancel); by default a message box opened with open().
    std::function<void(const std::string& question, bool withCancel,
                       std::function<void(TPromptAnswer)> answer)>
        Ask;
    // The open save or info dialog (for tests).
    QFileDialog* SaveDialog() const;
    QWidget* InfoDialog() const { return FInfoDialog; }

  private:
    void SetFile(const std::string& fileName);
    void SaveAsTo(const std::string& fileName, std::function<void(bool)> done);
    void WriteTo(const std::string& fileName, std::function<void(bool)> done);
    void AskQuestion(const std::string& question, bool withCancel,
                     std::function<void(TPromptAnswer)> answer);
    void CloseAgain();
    // The keyboard goes to the document once it is shown and loaded.
    void FocusWhenReady();

    TEditorFrame* FEditorFrame = nullptr;
    std::unique_ptr<IDocumentEditor> FEditor;
    std::string FFileName;
    std::string FShortName;
    std::string FLastHighlights;
    // The library document being compiled before it loads; the captions name it meanwhile.
    std::string FPendingFile;
    int32_t FZoom = 0;  // a level of kZoomPercents
    bool FAsking = false;
    bool FClosing = false;
    // Children of the window, deleted after its members are gone: watched without a callback.
    QPointer<QFileDialog> FSaveDialog;
    QPointer<QWidget> FInfoDialog;
    std::shared_ptr<int> FLife = std::make_shared<int>(0);
    TDocumentWindows* FWindows;
};

// A document window over the file (an empty name: a new document).
TContentFrame* MakeDocumentView(TDocumentWindows& windows, const std::string& fileName);
// The main window's side of the document windows: the user documents' frame of the book opener,
// and the main window's opener for a document that is open elsewhere. The community layer owns
// it and hands it to the windows it makes.
class TDocumentWindows {
  public:
    // The server state outlives the windows.
    TDocumentWindows(TMainForm& form, TBookOpener& opener, TDiscussionServerState& state);
    // Brings the window of the file forward.
    void OpenDocument(const std::string& fileName);
    TDiscussionServerState& ServerState() { return FState; }

  private:
    TMainForm& FForm;
    TDiscussionServerState& FState;
};

// "<name> is open in another window."
std::string OpenElsewhereMessage(const std::string& fileName);

}  // namespace orinthe
