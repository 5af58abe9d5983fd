// A small first-in-first-out cache of the verse texts that pop up when the mouse rests on a
// scripture link in the cross-reference and topic views. The texts come from the smart-link
// manager of the reading views (its GetVerseHTML), given here as a function. Entries are keyed by
// the link's own text, so a view that rebuilds its nodes never gets another link's text; the
// cache empties itself when the Bible whose texts it holds changes.
//
// Thread-safety: none; a cache belongs to its view on the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

// The pop-up text of a link: "?" when the text holds no scripture reference.
using TVerseHTMLSource = std::function<std::string(const std::string& linkText)>;

inline constexpr const char* kNoScriptureLink = "?";
// The capacities the views use.
inline constexpr int32_t kXRefViewCacheSize = 40;
inline constexpr int32_t kTopicViewCacheSize = 20;

class TSmartLinkCache {
  public:
    struct TCacheEntry {
        std::string Key;
        std::string Text;
    };

    // A capacity below 1 keeps one entry.
    TSmartLinkCache(int32_t capacity, TVerseHTMLSource source);

    // The pop-up text of the link in the Bible BookID: from the cache, or asked of the source
    // and kept (dropping the oldest entry when full); "?" is kept and returned as the empty
    // text. A BookID other than the last one empties the cache first. Errors of the source
    // reach the caller and keep nothing.
    std::string Lookup(const TBookID& bookID, const std::string& linkText);
    void Clear() { FEntries.clear(); }

    int32_t Capacity() const { return FCapacity; }
    const std::vector<TCacheEntry>& Entries() const { return FEntries; }
    const TBookID& BookID() const { return FBookID; }

  private:
    int32_t FCapacity;
    TVerseHTMLSource FSource;
    std::vector<TCacheEntry> FEntries;  // oldest first
    TBookID FBookID;
};

}  // namespace orinthe
