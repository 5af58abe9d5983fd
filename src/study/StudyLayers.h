// The study tools as one object: the planner's frame kind in the book opener, "Add Bookmark"
// over the main window, the navigator its start-up step makes (the main window owns it), the
// library panes' book actions it takes from the maintenance layer, and what the shell gets from
// the study tools (IStudyForShell). It owns the styled-text globals and the bookmarks of its
// start-up step, freed in that order when it is destroyed.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>

#include "reading/ReadingLayers.h"
#include "shell/MainWindow/ShellLayers.h"
#include "study/StudyStartup.h"
#include "study/StyledText/Core/MCGlobals.h"

namespace orinthe {

class ILibraryBookActions;
class TMainForm;
class TNavigatorFrame;

class TStudyLayer : public IStudyForShell, public IStudyForReading {
  public:
    TStudyLayer(TMainForm& form, TReadingLayer& reading);
    ~TStudyLayer() override;
    TStudyLayer(const TStudyLayer&) = delete;
    TStudyLayer& operator=(const TStudyLayer&) = delete;
    // Takes the library panes' book actions (the maintenance layer's), once, before the
    // start-up; they outlive the panes (the shell closes the navigator first).
    void Connect(ILibraryBookActions& bookActions);

    // IStudyForShell
    void InitBookmarks() override;
    void CreateNavigator() override;
    TContentFrame* MakeTopicSearchView(const std::string& topic) override;
    TContentFrame* MakeSearchResultsView() override;
    void SaveNavigator(IPropertyCategory& reading) override;
    void LoadNavigator(IPropertyCategory& reading) override;
    void Search() override;
    void ViewBookmarks() override;

    // IStudyForReading
    void PrepareNoteEditor(TEditorFrame& frame) override;
    IAddBookmarkDialog& AddBookmarkDialog() override;
    TBookmarkManager* Bookmarks() override;

  private:
    TMainForm& FForm;
    ILibraryBookActions* FBookActions = nullptr;
    QPointer<TNavigatorFrame> FNavigator;
    TStudyBookmarks FBookmarks;
    TReadingLayer& FReading;
    TMCGlobals FMCGlobals;
};

}  // namespace orinthe
