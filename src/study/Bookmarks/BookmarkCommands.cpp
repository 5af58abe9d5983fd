#include "study/Bookmarks/BookmarkCommands.h"

#include <QPointer>

#include "engine/Library/LibraryManagers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/MainForms.h"
#include "study/Bookmarks/BookmarkDlgs.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {
constexpr const char* kGoToCall = "BookmarkGoTo";
}  // namespace

TBookmarkDlg* ExecuteBookmarkDialog(TMainForm& form) {
    TLibraryManager* library = LibraryManager();
    TBookmarkManager* manager = BookmarkManager();
    if (!library || !manager) return nullptr;
    auto* dialog = new TBookmarkDlg(&form, CurrentDesktopSettings(), *library, *manager);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TMainForm> owner = &form;
    dialog->Start([owner](const std::string& link) {
        PostCall(owner, kGoToCall, [owner, link] {
            RunGuarded(kGoToCall, [&] {
                if (TMainForm* target = owner.data()) target->Opener().DispatchLink(nullptr, link);
            });
        });
    });
    return dialog;
}

}  // namespace orinthe
