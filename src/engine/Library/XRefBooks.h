// The installed cross-reference collections. A TXRefBook names one collection: its identifier
// (the library also lists a book with it), the books it covers as its property file states them,
// its ".mxp" property file (the data files ".idx" and ".dat" share that path) and its title.
// The library cache keeps them as records written by SaveToStream.
//
// Thread-safety: none; the objects belong to the GUI thread.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TXRefBook {
  public:
    // The cache record: Pub and Book as int32, then Books, FileName and Title as stream
    // strings. A record cut short raises EStreamError.
    void SaveToStream(std::ostream& stream) const;
    void LoadFromStream(std::istream& stream);

    TBookID BookID;
    // The "books" value of the property file, kept as text.
    std::string Books;
    // Full path of the ".mxp" property file.
    std::string FileName;
    std::string Title;
};

using TXRefBookPtr = std::shared_ptr<TXRefBook>;

// The smallest cross-reference record of the library cache.
inline constexpr int32_t kMinXRefRecordSize = 8 + 2 + 2 + 2;

// The cross-reference books in the order the builder added them (or the cache held them).
class TXRefBookList {
  public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises EInternalException for an index outside the list.
    const TXRefBookPtr& GetXRefBook(int32_t i) const;
    // A null book raises EInternalException.
    int32_t Add(TXRefBookPtr book);
    void Clear() { FItems.clear(); }
    std::vector<TXRefBookPtr>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TXRefBookPtr>::const_iterator end() const { return FItems.end(); }

  private:
    std::vector<TXRefBookPtr> FItems;
};

}  // namespace orinthe
