#include "maintenance/Downloads/Core/DownloadCategoryPaths.h"

#include <utility>

namespace orinthe {
namespace {

class TNoCategoryPaths : public IDownloadCategoryPaths {
  public:
    std::string CategoryPath(int32_t, int32_t) const override { return {}; }
};

TDownloadCategoryPathsLoader& Loader() {
    static TDownloadCategoryPathsLoader loader;
    return loader;
}

}  // namespace

void SetDownloadCategoryPathsLoader(TDownloadCategoryPathsLoader loader) {
    Loader() = std::move(loader);
}

std::unique_ptr<IDownloadCategoryPaths> LoadDownloadCategoryPaths() {
    std::unique_ptr<IDownloadCategoryPaths> paths;
    if (Loader()) paths = Loader()();
    if (!paths) paths = std::make_unique<TNoCategoryPaths>();
    return paths;
}

}  // namespace orinthe
