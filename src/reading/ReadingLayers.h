// The reading views as one object: the book opener and its frame kinds, the linked windows'
// manager broadcasting once the event loop is idle, the export container, and what the shell
// gets from the reading views (IReadingForShell); the study tools give it the notes pane's note
// page, the book windows' "Add Bookmark" dialog and the bookmarks (IStudyForReading). What its
// start-up steps make (the smart-link pop-ups, the Strong's map, the highlights) and what it made
// itself are its members; the book frames it opens get the highlights, the pen menu and the study
// tools' bookmarks and the linked windows' manager through it (IBookFrameParts). They go when it is destroyed, after the shell
// closed the frame windows.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include "foundation/Containers/Registrations.h"
#include "reading/Audio/AudioPlayers.h"
#include "reading/Exports/Core/ExportsIntf.h"
#include "reading/Frames/BookOpeners.h"
#include "shell/MainWindow/ShellLayers.h"

namespace orinthe {

class IAddBookmarkDialog;
class TBookmarkManager;
class TContentSyncManager;
class TEditorFrame;
class THighlightManager;
class THighlightPens;
class TMainForm;
class TProgramHighlights;
class TSmartLinkManager;
class TStrongsMap;

// What the study tools give the reading views.
class IStudyForReading {
  public:
    virtual ~IStudyForReading() = default;
    // Makes the notes pane's new editor frame a note page.
    virtual void PrepareNoteEditor(TEditorFrame& frame) = 0;
    // Asks for a new bookmark's caption and folder, for a book window without its own dialog.
    virtual IAddBookmarkDialog& AddBookmarkDialog() = 0;
    // The program's bookmarks; null before the study tools' start-up step made them.
    virtual TBookmarkManager* Bookmarks() = 0;
};

class TReadingLayer : public IReadingForShell, private IBookFrameParts {
  public:
    explicit TReadingLayer(TMainForm& form);
    ~TReadingLayer() override;
    TReadingLayer(const TReadingLayer&) = delete;
    TReadingLayer& operator=(const TReadingLayer&) = delete;
    // Takes what the study tools give, once, before the start-up runs.
    void Connect(IStudyForReading& study);

    // Book views open through the shell's rules: reuse, Ctrl, the missing book file dialog.
    TBookOpener& Opener() { return FOpener; }
    // What the lists that copy and print build their container with.
    const TExportContainerFactory& Exports() const { return FExports; }
    // Whether the book has highlights; none before the highlighting step.
    bool HasHighlights(TBookID book);
    // The linked windows' manager, living as long as the layer.
    TContentSyncManager* ContentSync() override;

    // IReadingForShell
    void InitSmartLinks() override;
    void InitStrongsMap() override;
    void InitHighlighting() override;
    TContentFrame* MakeBookView(const TLibraryBookPtr& book, const TParamLines& params) override;
    TContentFrame* MakeFileView(const std::string& fileName, const TParamLines& params) override;
    TContentFrame* MakeTSKView(const TParamLines& params) override;
    void PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) override;
    void Unlink(TContentFrame* frame) override;
    void ClearCrossReferences(TContentFrame* frame) override;
    void DesktopLoaded() override;
    void LinkNewWindows(bool linked) override;
    void ApplyDefaultBible(TBookID bible, bool paragraphMode) override;
    void StoreSyncState(TDesktopOptions& options) override;
    void RestoreSyncState(const TDesktopOptions& options) override;

  private:
    // The highlighting step's manager; null before the step.
    THighlightManager* HighlightManager();
    // IBookFrameParts: the book frames' parts, as far as they are made.
    IHighlightSource* Highlights() override;
    THighlightPens* Pens() override;
    TBookmarkManager* Bookmarks() override;
    IAddBookmarkDialog* AddBookmarkDialog() override;
    IStudyForReading* Study() override;

    TMainForm& FForm;
    TExportContainerFactory FExports;
    TBookOpener FOpener;
    // Freed in the reverse order, by the destructor.
    std::unique_ptr<THighlightPens> FPens;
    std::unique_ptr<TProgramHighlights> FHighlights;
    std::unique_ptr<TContentSyncManager> FContentSync;
    std::unique_ptr<TStrongsMap> FStrongsMap;
    TRegistered<TSmartLinkManager> FSmartLinks;
    TBookAudio FAudio;
    // The study tools it was connected to; null before (a test's views alone).
    IStudyForReading* FStudy = nullptr;
};

}  // namespace orinthe
