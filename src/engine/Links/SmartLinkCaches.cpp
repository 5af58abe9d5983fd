/*
 * Answers repeated requests for a link's pop-up text from a short list, scanned from its oldest
 * entry, and calls the source only on a miss.
 */
#include "engine/Links/SmartLinkCaches.h"

#include <algorithm>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

TSmartLinkCache::TSmartLinkCache(int32_t capacity, TVerseHTMLSource source)
    : FCapacity(std::max(capacity, 1)), FSource(std::move(source)) {
    if (!FSource)
        throw EInternalException("TSmartLinkCache: no verse text source (SmartLinkCaches)");
}

std::string TSmartLinkCache::Lookup(const TBookID& bookID, const std::string& linkText) {
    if (bookID != FBookID) {
        Clear();
        FBookID = bookID;
    }
    const auto found = std::find_if(FEntries.begin(), FEntries.end(),
                                    [&](const TCacheEntry& e) { return e.Key == linkText; });
    if (found != FEntries.end()) return found->Text;

    // The source runs before the list is touched, so an exception loses no entry.
    std::string text = FSource(linkText);
    if (text == kNoScriptureLink) text.clear();
    // Hits do not reorder entries, so the front is the oldest insertion.
    if (static_cast<int32_t>(FEntries.size()) >= FCapacity) FEntries.erase(FEntries.begin());
    FEntries.push_back(TCacheEntry{linkText, text});
    return text;
}

}  // namespace orinthe
