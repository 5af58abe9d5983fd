// The Strong's map: pairs of library books for Strong's-number lookups and one default book,
// read once at start-up from "strongs.map" in the Data folder. Lines are "Left=Right", Left a
// book identifier ("7-12" or "7:12") or "*" for the default, Right a book identifier; empty
// lines, lines starting with ";" and lines without "=" are skipped. A line naming a book that is
// not in the library is left out; a malformed identifier is left out with a log line.
//
// Thread-safety: the program's map is made and freed on the GUI thread during start-up and
// shutdown.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TStrongsMap {
  public:
    using TPair = std::pair<TBookID, TBookID>;  // from, to
    using TInLibrary = std::function<bool(const TBookID&)>;

    // Reads the text of a map file; InLibrary says which books the library holds.
    void Load(std::string_view text, const TInLibrary& InLibrary);

    const std::vector<TPair>& Pairs() const { return FPairs; }
    // The book of the last valid "*" line.
    const std::optional<TBookID>& Default() const { return FDefault; }

  private:
    std::vector<TPair> FPairs;
    std::optional<TBookID> FDefault;
};

// "7-12" or "7:12", spaces around the parts allowed; nullopt for anything else.
std::optional<TBookID> ParseMapBookID(std::string_view text);

// Reads the map from "strongs.map" of the Data folder over the books of the library manager; no
// file gives an empty map, and so does an unreadable or oversized one (logged).
std::unique_ptr<TStrongsMap> ReadStrongsMap();

}  // namespace orinthe
