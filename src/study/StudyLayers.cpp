#include "study/StudyLayers.h"

#include "shell/MainWindow/MainForms.h"
#include "study/Bookmarks/AddBookmarkDlgs.h"
#include "study/Bookmarks/BookmarkCommands.h"
#include "study/Library/Core/LibraryBookActions.h"
#include "study/Library/NavigatorFrames.h"
#include "study/Notes/NotePages.h"
#include "study/ReadingPlanner/BRPContentFrames.h"
#include "study/Search/SearchCommands.h"
#include "study/Search/SearchResultFrames.h"
#include "study/Search/TopicSearchFrames.h"
#include "study/StudyStartup.h"
#include "study/StyledText/Core/MCGlobals.h"

namespace orinthe {

TStudyLayer::TStudyLayer(TMainForm& form, TReadingLayer& reading) : FForm(form) {
    InstallPlannerView(reading.Opener());
    ProgramAddBookmarkDialog().SetParent(&form);
}

TStudyLayer::~TStudyLayer() {
    SetLibraryBookActions(nullptr);
    ProgramAddBookmarkDialog().SetParent(nullptr);
    FreeMCGlobals();
    FreeBookmarks();
}

void TStudyLayer::Connect(ILibraryBookActions& bookActions) {
    SetLibraryBookActions(&bookActions);
}

void TStudyLayer::InitBookmarks() {
    orinthe::InitBookmarks();
}

void TStudyLayer::CreateNavigator() {
    FNavigator = orinthe::CreateNavigator(FForm);
}

TContentFrame* TStudyLayer::MakeTopicSearchView(const std::string& topic) {
    return orinthe::MakeTopicSearchView(topic);
}

TContentFrame* TStudyLayer::MakeSearchResultsView() {
    return new TSearchResultsFrame();
}

void TStudyLayer::SaveNavigator(IPropertyCategory& reading) {
    if (FNavigator) FNavigator->SaveToDesktop(reading);
}

void TStudyLayer::LoadNavigator(IPropertyCategory& reading) {
    if (FNavigator) FNavigator->LoadFromDesktop(reading);
}

void TStudyLayer::Search() {
    RunSearchCommand(FForm);
}

void TStudyLayer::ViewBookmarks() {
    ExecuteBookmarkDialog(FForm);
}

void TStudyLayer::PrepareNoteEditor(TEditorFrame& frame) {
    PrepareNoteEditorFrame(frame);
}

IAddBookmarkDialog& TStudyLayer::AddBookmarkDialog() {
    return ProgramAddBookmarkDialog();
}

}  // namespace orinthe
