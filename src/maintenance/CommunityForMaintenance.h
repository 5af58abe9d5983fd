// What the community gives the maintenance layer: the document counts of the update checks and
// the category paths of the download scanner. The community layer implements it and hands it
// to TMaintenanceLayer::Connect; without it the counts step is skipped and every path is empty.
//
// Thread-safety: both are called on workers (the update check's, a scan's).
#pragma once

#include "maintenance/Downloads/Core/DownloadCategoryPaths.h"

namespace orinthe {

// LoadCategoryPaths (IDownloadCategoryPathsSource): the categories downloaded documents are
// filed under.
class ICommunityForMaintenance : public IDownloadCategoryPathsSource {
  public:
    // The community library's document counts, fetched by the update checks on their worker.
    virtual void UpdateDocumentCounts() = 0;
};

}  // namespace orinthe
