// The category paths of downloaded community documents: the download scanner files a document
// under the path of its META set and category numbers. The community layer, which keeps the
// cached category tree, gives them through the maintenance layer; without it every path is
// empty.
//
// Thread-safety: each scan loads its own paths and uses them on its own thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace orinthe {

class IDownloadCategoryPaths {
  public:
    virtual ~IDownloadCategoryPaths() = default;
    // The path of the category ("Set\Category\Sub" or "Category\Sub"); empty when unknown.
    virtual std::string CategoryPath(int32_t setID, int32_t categoryID) const = 0;
};

// Where the paths come from: the community's cached category tree.
class IDownloadCategoryPathsSource {
  public:
    virtual ~IDownloadCategoryPathsSource() = default;
    // Fresh paths, on the thread that asks; null for none.
    virtual std::unique_ptr<IDownloadCategoryPaths> LoadCategoryPaths() = 0;
};

// Fresh paths from the source; all empty without one (or without its paths). Never null.
std::unique_ptr<IDownloadCategoryPaths> LoadDownloadCategoryPaths(
    IDownloadCategoryPathsSource* source);

}  // namespace orinthe
