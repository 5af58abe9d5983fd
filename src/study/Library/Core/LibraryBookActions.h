// What the library pane asks of the layer that installs and downloads books: a book's
// properties window and a new copy of books from a disc or the Internet. That layer hands its
// one instance to the study layer, which gives it to the panes it makes; a pane without it
// offers neither command.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"

namespace orinthe {

class ILibraryBookActions {
  public:
    virtual ~ILibraryBookActions() = default;
    // Shows the properties of a book of the library (modal); the book outlives the call.
    virtual void ShowBookProperties(const TLibraryBook& book) = 0;
    // Asks for the update method and updates the books. setName is the long name of the set
    // whose volumes the list holds, empty for a single book.
    virtual void UpdateBooks(const std::vector<TLibraryBookPtr>& books,
                             const std::string& setName) = 0;
};

}  // namespace orinthe
