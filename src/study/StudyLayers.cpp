/*
 * Passes the requests of the shell and the book windows on to the study windows and dialogs,
 * adding the state they need: the main form, the book actions, the bookmarks and the styled-text
 * globals. Connect has to come before CreateNavigator and Search, which hand on the pointer it
 * stored. Bookmarks() answers null until InitBookmarks has run.
 */
#include "study/StudyLayers.h"

#include "shell/MainWindow/MainForms.h"
#include "study/Bookmarks/BookmarkCommands.h"
#include "study/Library/NavigatorFrames.h"
#include "study/Notes/NotePages.h"
#include "study/ReadingPlanner/BRPContentFrames.h"
#include "study/Search/SearchCommands.h"
#include "study/Search/SearchResultFrames.h"
#include "study/Search/TopicSearchFrames.h"

namespace orinthe {

// The first window that shows styled text makes FMCGlobals' styles.
TStudyLayer::TStudyLayer(TMainForm& form, TReadingLayer& reading)
    : FForm(form), FReading(reading) {
    InstallPlannerView(reading.Opener());
    FBookmarks.AddBookmarkDialog().SetParent(&form);
}

TStudyLayer::~TStudyLayer() {
    FBookmarks.Free();
}

void TStudyLayer::Connect(ILibraryBookActions& bookActions) {
    FBookActions = &bookActions;
}

void TStudyLayer::InitBookmarks() {
    FBookmarks.Init();
}

void TStudyLayer::CreateNavigator() {
    // The lambda reaches the reading layer through this object, so this object must outlive its
    // use.
    FNavigator = orinthe::CreateNavigator(FForm, FBookActions, [this](const TLibraryBook& book) {
        return FReading.HasHighlights(book.GetBookID());
    });
}

TContentFrame* TStudyLayer::MakeTopicSearchView(const std::string& topic) {
    // The qualifier picks the free function; without it the call would find this method and
    // recurse without end.
    return orinthe::MakeTopicSearchView(topic);
}

TContentFrame* TStudyLayer::MakeSearchResultsView() {
    return new TSearchResultsFrame(FMCGlobals, FReading.Exports());
}

void TStudyLayer::SaveNavigator(IPropertyCategory& reading) {
    // The QPointer turns null once the navigator is destroyed, so a late save does nothing.
    if (FNavigator) FNavigator->SaveToDesktop(reading);
}

void TStudyLayer::LoadNavigator(IPropertyCategory& reading) {
    if (FNavigator) FNavigator->LoadFromDesktop(reading);
}

void TStudyLayer::Search() {
    RunSearchCommand(FForm, FBookActions);
}

void TStudyLayer::ViewBookmarks() {
    ExecuteBookmarkDialog(FForm, FBookmarks);
}

void TStudyLayer::PrepareNoteEditor(TEditorFrame& frame) {
    PrepareNoteEditorFrame(frame);
}

IAddBookmarkDialog& TStudyLayer::AddBookmarkDialog() {
    return FBookmarks.AddBookmarkDialog();
}

TBookmarkManager* TStudyLayer::Bookmarks() {
    return FBookmarks.Manager();
}

}  // namespace orinthe
