// TLibraryInfo: ILibraryInfo over the library manager's books. Every book in the library is
// present and the user's, so the answer is 0 or 3.
//
// Thread-safety: GUI thread, as the library manager.
#pragma once

#include "maintenance/Shop/Core/LibraryInfoIntf.h"

namespace orinthe {

class TLibraryManager;

class TLibraryInfo : public ILibraryInfo {
  public:
    // The manager must outlive the object.
    explicit TLibraryInfo(TLibraryManager& manager) : FManager(manager) {}
    uint8_t BookState(int32_t pub, int32_t book) override;

  private:
    TLibraryManager& FManager;
};

}  // namespace orinthe
