/*
 * Serves the library's book actions: it opens a book's properties and starts updates of chosen
 * books. An update turns the caller's plain pointers into shared entries and hands them to
 * UpdateLibraryBooks, with routes that ask for the method or queue downloads. The single instance
 * lives in this file and is registered by InstallLibraryBookActions.
 */
#include "maintenance/Windows/LibraryBookActionsImpl.h"

#include <memory>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "maintenance/Downloads/DownloadManagers.h"
#include "maintenance/Library/BookInfos.h"
#include "maintenance/Library/BookUpdates.h"
#include "maintenance/Windows/BookInfoDlgs.h"
#include "maintenance/Windows/BookUpdateTypeDlgs.h"

namespace orinthe {

namespace {

std::unique_ptr<TLibraryBookActionsImpl> gActions;

// The library's shared entries of the books; a book the library no longer holds goes as a copy.
std::vector<TLibraryBookPtr> SharedBooks(const std::vector<const TLibraryBook*>& books) {
    std::vector<TLibraryBookPtr> shared;
    const TLibraryManager* library = LibraryManager();
    for (const TLibraryBook* book : books) {
        // Null pointers are dropped, so the result can be shorter than the input.
        if (!book) continue;
        TLibraryBookPtr entry;
        if (library)
            for (const TLibraryBookPtr& candidate : library->Books())
                if (candidate.get() == book) entry = candidate;
        shared.push_back(entry ? entry : std::make_shared<TLibraryBook>(*book));
    }
    return shared;
}

}  // namespace

void TLibraryBookActionsImpl::ShowBookProperties(const TLibraryBook& book) {
    const TLibraryManager* library = LibraryManager();
    if (!library) return;
    try {
        // The namespace prefix picks the free function; the bare name would find this method
        // instead.
        orinthe::ShowBookProperties(book, *library, FOwner);
    } catch (const EBookInfoError& e) {
        UserPrompter().ShowMessage(TPromptKind::pkError, e.what());
    }
}

void TLibraryBookActionsImpl::UpdateBooks(const std::vector<const TLibraryBook*>& books,
                                          const std::string& setName) {
    TBookUpdateRoutes routes;
    routes.AskMethod = [this] { return ShowBookUpdateTypeDialog(FOwner); };
    // FromInternet stays unset unless both objects exist, since the route dereferences both.
    if (DownloadManager() && FInstallHost)
        routes.FromInternet = [this](const std::vector<TLibraryBookPtr>& list) {
            QueueBookDownloads(list, *DownloadManager(), *FInstallHost);
        };
    UpdateLibraryBooks(SharedBooks(books), setName, routes);
}

TLibraryBookActionsImpl& InstallLibraryBookActions(QWidget* owner) {
    // A second call destroys the earlier instance, so references returned before it must not be
    // kept.
    gActions = std::make_unique<TLibraryBookActionsImpl>(owner);
    SetLibraryBookActions(gActions.get());
    return *gActions;
}

}  // namespace orinthe
