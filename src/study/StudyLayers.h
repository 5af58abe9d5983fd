// The study tools as one object: the planner's frame kind in the book opener, "Add Bookmark"
// over the main window, the navigator its start-up step makes (the main window owns it), the
// library pane's book actions it takes from the maintenance layer, and what the shell gets from
// the study tools (IStudyForShell). The bookmark manager of its
// start-up step and the styled-text globals go when it is destroyed.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>

#include "reading/ReadingLayers.h"
#include "shell/MainWindow/ShellLayers.h"

namespace orinthe {

class ILibraryBookActions;
class TMainForm;
class TNavigatorFrame;

class TStudyLayer : public IStudyForShell, public IStudyForReading {
  public:
    TStudyLayer(TMainForm& form, TReadingLayer& reading);
    ~TStudyLayer() override;
    TStudyLayer(const TStudyLayer&) = delete;
    // Takes the library pane's book actions (the maintenance layer's), once, before the start-up.
    void Connect(ILibraryBookActions& bookActions);
    TStudyLayer& operator=(const TStudyLayer&) = delete;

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

  private:
    TMainForm& FForm;
    QPointer<TNavigatorFrame> FNavigator;
};

}  // namespace orinthe
