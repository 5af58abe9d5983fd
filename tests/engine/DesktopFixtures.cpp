/*
 * Opens a category from its own ".ini" file through a new property stream on each call, adding no
 * separator after the folder.
 */
#include "engine/DesktopFixtures.h"

#include <utility>

#include "foundation/Settings/PropertyStreamImpl.h"

namespace orinthe::test {

TFolderDesktop::TFolderDesktop(std::string folder) : FFolder(std::move(folder)) {}

std::shared_ptr<IPropertyCategory> TFolderDesktop::OpenCategory(const std::string& category) {
    return std::make_shared<TPropertyStream>(FFolder + category + ".ini")->GetCategory(category);
}

}  // namespace orinthe::test
