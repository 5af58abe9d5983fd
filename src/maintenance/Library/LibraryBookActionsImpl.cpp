/*
 * Shows a book's properties and sends a book update to the disc installer or the download queue.
 * The update routes are built afresh on each call from the pointers set at that moment, so a host
 * or queue set later counts from the next call on. A route that lacks one of its pointers stays
 * unset, and UpdateLibraryBooks gets it that way.
 */
#include "maintenance/Library/LibraryBookActionsImpl.h"

#include <memory>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "maintenance/Downloads/Core/DownloadManagers.h"
#include "maintenance/Library/Core/BookInfos.h"
#include "maintenance/Library/Core/BookUpdates.h"
#include "maintenance/Library/BookInfoDlgs.h"
#include "maintenance/Install/BookInstallers.h"
#include "maintenance/Library/BookUpdateTypeDlgs.h"

namespace orinthe {

void TLibraryBookActionsImpl::ShowBookProperties(const TLibraryBook& book) {
    const TLibraryManager* library = LibraryManager();
    if (!library) return;
    try {
        // The qualified name picks the free function; unqualified, the lookup would stop at this
        // method.
        orinthe::ShowBookProperties(book, *library, FOwner);
    } catch (const EBookInfoError& e) {
        UserPrompter().ShowMessage(TPromptKind::pkError, e.what());
    }
}

void TLibraryBookActionsImpl::UpdateBooks(const std::vector<TLibraryBookPtr>& books,
                                          const std::string& setName) {
    TBookUpdateRoutes routes;
    routes.AskMethod = [this] { return ShowBookUpdateTypeDialog(FOwner); };
    if (FInstallHost)
        routes.FromDisc = [this](const std::vector<TLibraryBookPtr>& list) {
            TLibraryBookList picked;
            for (const auto& book : list) picked.Add(book);
            ShowBookInstaller(picked, true, *FInstallHost, FOwner);
        };
    if (FDownloads && FInstallHost)
        routes.FromInternet = [this](const std::vector<TLibraryBookPtr>& list) {
            QueueBookDownloads(list, *FDownloads, *FInstallHost);
        };
    UpdateLibraryBooks(books, setName, routes);
}


}  // namespace orinthe
