/*
 * Makes and frees the bookmark manager and ties it to desktop changes through a named loading
 * handler. Free is a no-op without a manager, so calling it by hand and again from the destructor
 * is fine.
 */
#include "study/StudyStartup.h"

#include "reading/BookReading/Core/NoteManagers.h"
#include "reading/Frames/BookContentFrames.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "study/Notes/Core/BibleNoteManagers.h"
#include "study/Notes/Core/StdNoteManagers.h"

namespace orinthe {

namespace {
constexpr const char* kBookmarkListsHandler = "bookmark lists";
}  // namespace

void TStudyBookmarks::Init() {
    FManager = std::make_unique<TBookmarkManager>(CurrentDesktopSettings());
    // The registry lives as long as the program; its kinds go in once.
    static const bool registered = [] {
        RegisterNoteManagerClass(TBibleNoteManager::Class());
        RegisterNoteManagerClass(TStdNoteManager::Class());
        return true;
    }();
    (void)registered;
    // The handler holds this object, so Free must remove it before the object goes.
    AddDesktopLoadingHandler(kBookmarkListsHandler, [this] {
        if (FManager) FManager->Clear();
    });
}

void TStudyBookmarks::Free() {
    if (!FManager) return;
    RemoveDesktopLoadingHandler(kBookmarkListsHandler);
    FManager.reset();
}

}  // namespace orinthe
