/*
 * Loads category paths from an optional source and substitutes an object with only empty paths
 * when there are none.
 */
#include "maintenance/Downloads/Core/DownloadCategoryPaths.h"

namespace orinthe {
namespace {

class TNoCategoryPaths : public IDownloadCategoryPaths {
  public:
    std::string CategoryPath(int32_t, int32_t) const override { return {}; }
};

}  // namespace

std::unique_ptr<IDownloadCategoryPaths> LoadDownloadCategoryPaths(
    IDownloadCategoryPathsSource* source) {
    std::unique_ptr<IDownloadCategoryPaths> paths;
    if (source) paths = source->LoadCategoryPaths();
    // Covers both a null source and a source that returned null.
    if (!paths) paths = std::make_unique<TNoCategoryPaths>();
    return paths;
}

}  // namespace orinthe
