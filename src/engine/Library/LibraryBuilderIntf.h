// What the library manager is given to fill itself: the four library folders (TLibraryPathSet)
// and a builder (ILibraryBuilder) that turns those folders into library books, cross-reference
// books and sets. The one builder is TLibraryBuilder (engine/Library/LibraryBuilders.h); tests
// give the manager builders of their own.
//
// Thread-safety: a builder is made for one rebuild and used on the GUI thread.
#pragma once

#include <array>
#include <string>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibrarySets.h"
#include "engine/Library/XRefBooks.h"

namespace orinthe {

// The folders of the library indexed by TBookOrigin: 0 the library folder, 1 the verse-list
// folder, 2 the downloads folder, 3 the documents folder. Each ends with "/" or is empty.
using TLibraryPathSet = std::array<std::string, kBookOriginCount>;

class ILibraryBuilder {
  public:
    virtual ~ILibraryBuilder() = default;

    // Empties books and xrefBooks and fills them, and fills sets anew. Force skips the library
    // cache.
    virtual void Build(TLibraryBookList& books, TXRefBookList& xrefBooks, bool force,
                       const TLibraryPathSet& folders, TLibrarySetList& sets) = 0;
    // True when the manager is to add the reading-planner pseudo-book after the build.
    virtual bool AddsPlannerBook() = 0;
};

}  // namespace orinthe
