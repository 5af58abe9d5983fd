// A desktop for the tests: a folder whose categories are "<category>.ini" files, as the shell's
// desktops keep them. Used by one test thread at a time.
#pragma once

#include <memory>
#include <string>

#include "engine/Search/QueryDefinitions.h"
#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe::test {

class TFolderDesktop : public IDesktopSettings {
  public:
    // Folder ends in "/".
    explicit TFolderDesktop(std::string folder);
    std::shared_ptr<IPropertyCategory> OpenCategory(const std::string& category) override;
    std::string GetFolder() const override { return FFolder; }

  private:
    std::string FFolder;
};

}  // namespace orinthe::test
