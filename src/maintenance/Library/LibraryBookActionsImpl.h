// The library pane's book actions as this layer does them: the book properties window, and
// "Update book ..." through the "Select Update Method" dialog to the disc installer or the
// download queue. The maintenance layer holds the one instance and hands it to the pane.
//
// "Update From CD" opens the disc installer with its update option once an install host is set.
// "Update From Internet" queues the books once the download manager runs and an install host is
// set; until then it says that downloads are not available.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>
#include <vector>

#include "study/Library/Core/LibraryBookActions.h"

namespace orinthe {

class IInstallHost;
class TDownloadManager;
class TLibraryManager;

class TLibraryBookActionsImpl final : public ILibraryBookActions {
  public:
    explicit TLibraryBookActionsImpl(QWidget* owner) : FOwner(owner) {}

    // An error (a damaged property file, a missing template) is shown; nothing else happens.
    void ShowBookProperties(const TLibraryBook& book) override;
    void UpdateBooks(const std::vector<TLibraryBookPtr>& books,
                     const std::string& setName) override;

    // The host of the disc installer and of the download queue's install step; null: neither.
    void SetInstallHost(IInstallHost* host) { FInstallHost = host; }
    // The queue that books from the Internet join; null: none.
    void SetDownloadManager(TDownloadManager* downloads) { FDownloads = downloads; }

  private:
    QPointer<QWidget> FOwner;
    IInstallHost* FInstallHost = nullptr;
    TDownloadManager* FDownloads = nullptr;
};

}  // namespace orinthe
