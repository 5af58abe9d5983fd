// The category paths of downloaded community documents: the download scanner files a document
// under the path of its META set and category numbers. The community layer, which keeps the
// cached category tree, installs the loader at start-up; until it does, every path is empty.
//
// Thread-safety: the loader is installed once at start-up, before any scan; each scan loads its
// own paths and uses them on its own thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orinthe {

class IDownloadCategoryPaths {
  public:
    virtual ~IDownloadCategoryPaths() = default;
    // The path of the category ("Set\Category\Sub" or "Category\Sub"); empty when unknown.
    virtual std::string CategoryPath(int32_t setID, int32_t categoryID) const = 0;
};

using TDownloadCategoryPathsLoader = std::function<std::unique_ptr<IDownloadCategoryPaths>()>;

// Installs the loader (an empty one restores the default of empty paths).
void SetDownloadCategoryPathsLoader(TDownloadCategoryPathsLoader loader);
// Fresh paths from the installed loader; never null.
std::unique_ptr<IDownloadCategoryPaths> LoadDownloadCategoryPaths();

}  // namespace orinthe
