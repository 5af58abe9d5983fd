// The check every set definition passes before it joins the library's "sets" folder, whether it
// comes in a book package, in the catalogue's "sets.zip" or from a library disc. A set is refused
// when one of its volumes is a book the library already holds under another set, or as a book
// of its own: a set that arrived later never renames an installed book or shows another book's
// text in its place. The package's own book is the exception: the package is that book's source.
//
// A check is a snapshot of the library's installed books and their sets, taken where the
// library lives (the GUI thread); it may then be asked on any thread. A run that installs several
// sets (a library disc) tells the check of each one it installed (Hold), so the sets of one run
// are checked against each other too. Hold is not safe beside other calls on the same check.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/Library/LibrarySets.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TLibraryManager;

// The most bytes a set file may hold: a few lines per volume.
inline constexpr uint64_t kSetFileByteLimit = 1 << 20;

class TSetArrivalCheck {
  public:
    // A library that holds nothing: every set may come.
    TSetArrivalCheck() = default;
    explicit TSetArrivalCheck(const TLibraryManager& library);
    // The snapshot of the program's library (an empty one when there is none).
    static TSetArrivalCheck OfLibrary();

    // Why the set may not join the library, naming the set and the book it would take; empty
    // when it may. own: a book the set may list whatever the library holds.
    std::string Refusal(const TLibrarySet& set, TBookID own = {}) const;
    // The same for a set file's text: a file that defines no set is harmless, one that cannot be
    // read is refused.
    std::string RefusalOfText(const std::string& text, const std::string& fileName,
                              TBookID own = {}) const;
    // The same for a set file on disk, read up to kSetFileByteLimit. set, when given, receives
    // the set the file defines (null when it defines none or cannot be read).
    std::string RefusalOfFile(const std::string& path, TBookID own = {},
                              TLibrarySetPtr* set = nullptr) const;

    // The set has joined the library: from now on its volumes count as held under it, so a set
    // that comes later and names one of them is refused (the set itself, by its file name, is
    // not).
    void Hold(const TLibrarySet& set);

  private:
    struct THeld {
        std::string Title;
        // The file and name of the set the library holds the book under; empty for a book of
        // its own.
        std::string SetFile;
        std::string SetName;
    };
    std::map<TBookID, THeld> FHeld;
    // The titles of the books the library lists, installed or not, for a set held later.
    std::map<TBookID, std::string> FTitles;
};

}  // namespace orinthe
