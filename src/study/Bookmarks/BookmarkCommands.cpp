/*
 * Opens the bookmark manager dialog over the main window and sends its chosen link to the window's
 * content opener. Loading the folders may involve a question, so the dialog is made in a callback.
 */
#include "study/Bookmarks/BookmarkCommands.h"

#include <QPointer>

#include "engine/Library/LibraryManagers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/MainWindow/MainForms.h"
#include "study/Bookmarks/BookmarkDlgs.h"
#include "study/StudyStartup.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {
constexpr const char* kGoToCall = "BookmarkGoTo";
}  // namespace

void ExecuteBookmarkDialog(TMainForm& form, TStudyBookmarks& bookmarks) {
    if (!LibraryManager() || !bookmarks.Manager()) return;
    QPointer<TMainForm> owner = &form;
    const IDesktopSettings& desktop = CurrentDesktopSettings();
    LoadFoldersForDialog(desktop, [owner, desktop = &desktop,
                                   &bookmarks](std::unique_ptr<TTreeNode> root) {
        TLibraryManager* library = LibraryManager();
        TBookmarkManager* manager = bookmarks.Manager();
        // Form, library and manager are checked again, since time may have passed before this
        // callback runs.
        if (!owner || !library || !manager) return;
        auto* dialog = new TBookmarkDlg(owner, *desktop, std::move(root), *library, *manager);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->Start([owner](const std::string& link) {
            // The link is copied into the post because the dialog deletes itself on closing.
            PostGuarded(owner, kGoToCall, [owner, link] {
                if (TMainForm* target = owner.data()) target->Opener().DispatchLink(nullptr, link);
            });
        });
    });
}

}  // namespace orinthe
