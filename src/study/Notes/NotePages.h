// A note file shown in a browser view, as the note editor reaches it: INoteEditorHost over a
// TBrowserView. The view shows the file as a content page (its own scripts never run) with the
// note module of the bridge (NotePages.js) beside the bridge, so the note editor's calls
// (noteShow, noteCommit, noteHasNote) run in the page. Editing is allowed in the note texts only
// (their own contentEditable); the body stays read-only while editing is not allowed. Any edit of
// the user marks the document modified. A note's own Delete link goes to the editor's link
// handler after the click has been answered (its question never runs inside the view's link
// callback); other links go to the handler for other links, and are refused without one.
//
// The notes pane's editor frame is made a note page by PrepareNoteEditorFrame.
//
// Thread-safety: GUI thread only. The host never outlives its view.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

#include "reading/BookReading/Core/NoteEditorIntf.h"
#include "ui/BrowserPageState.h"

namespace orinthe {

class TBrowserView;

// The note module's source (compiled in as a resource).
QString NotePageScript();
inline constexpr const char* kNoteModuleName = "notes";

class TNotePageHost : public QObject, public INoteEditorHost {
    Q_OBJECT
  public:
    explicit TNotePageHost(TBrowserView& view);
    ~TNotePageHost() override;

    void CallBridge(const std::string& function, const TBridgeArgs& args,
                    TBridgeCallback done) override;
    void SetAllowEditing(bool allow) override;
    // Raises std::runtime_error naming the file when it cannot be read.
    void NavigateTo(const std::string& fileName) override;
    void WhenReady(std::function<void(bool ok)> continuation) override;
    bool GetModified() const override { return FModified; }
    void SetModified(bool modified) override { FModified = modified; }
    // The save asks and tells through the user prompter.
    void TakeForSave(const std::string& fileName, const std::string& function,
                     const TBridgeArgs& args, TSaveTaken taken) override;
    // Asks the user prompter.
    void Confirm(const std::string& question, std::function<void(bool yes)> answer) override;
    void SetFileSaveHandler(std::function<void()> handler) override {
        FFileSave = std::move(handler);
    }
    void SetLinkHandler(std::function<bool(const TNoteLinkRequest&)> handler) override {
        FNoteLinks = std::move(handler);
    }

    // The save command of the pane (menu, Ctrl+S).
    void FileSave();
    // Links that are no note's Delete link.
    void SetOtherLinkHandler(std::function<TLinkAction(const TLinkRequest&)> handler) {
        FOtherLinks = std::move(handler);
    }
    TBrowserView& View() const { return FView; }

  private:
    TLinkAction OnLink(const TLinkRequest& request);

    TBrowserView& FView;
    bool FAllowEditing = true;
    bool FModified = false;
    std::function<void()> FFileSave;
    std::function<bool(const TNoteLinkRequest&)> FNoteLinks;
    std::function<TLinkAction(const TLinkRequest&)> FOtherLinks;
};

// The note request of a link the view reports.
TNoteLinkRequest NoteLinkRequest(const TLinkRequest& request);

class TEditorFrame;
// Makes the notes pane's editor a note page: the note module in its pages, and each note's
// Delete link for the note editor (after the click has been answered).
void PrepareNoteEditorFrame(TEditorFrame& frame);

}  // namespace orinthe
