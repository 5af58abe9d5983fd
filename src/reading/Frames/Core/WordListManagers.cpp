/*
 * Filters a book's headwords by the typed text, using a cache as long as one works. The
 * constructor insists on a reader and a headword list, so the other methods use FTopics unchecked.
 * SetFilter decides which rows GetCount, GetItem and MapIndex then refer to, and one cache failure
 * turns the cache off for the rest of the object's life.
 */
#include "reading/Frames/Core/WordListManagers.h"

#include "engine/Readers/UnicodeCaches.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"

namespace orinthe {

TWordListManager::TWordListManager(std::shared_ptr<IBookReader> reader, TCacheSource cache)
    : FReader(std::move(reader)), FCache(std::move(cache)) {
    if (!FReader) throw EInternalException("A headword list needs a reader (WordListManagers)");
    FTopics = FReader->GetMainTopics();
    if (!FTopics) throw EInternalException("The book has no headword list (WordListManagers)");
    FBookID = FReader->GetBookID();
    if (!FCache) FCache = [] { return GetTOCCache(); };
}

void TWordListManager::SetFilter(const std::string& text) {
    std::shared_ptr<ITOCCache> cache;
    if (!FCacheFailed) {
        try {
            // Fetched at each filter and not in the constructor, so a source that raises does not
            // keep the list from being made.
            cache = FCache();
        } catch (const std::exception& e) {
            FCacheFailed = true;
            AddAppLog(std::string("The headword cache is not available: ") + e.what());
        }
    }
    try {
        FTopics->SetFilter(text, cache.get());
        return;
    } catch (const std::exception& e) {
        // Without a cache the error is the list's own, and trying again without one would not
        // help.
        if (!cache) throw;
        FCacheFailed = true;
        AddAppLog(std::string("The headword cache could not be used: ") + e.what());
    }
    // The failed call kept the text as the list's filter: start from the whole list again.
    FTopics->SetFilter("*", nullptr);
    FTopics->SetFilter(text, nullptr);
}

int32_t TWordListManager::GetCount() {
    return FTopics->GetCount();
}

std::string TWordListManager::GetItem(int32_t index) {
    if (index < 0) return {};
    return FTopics->GetCaption(index, false);
}

int32_t TWordListManager::MapIndex(int32_t index) {
    return FTopics->GetFullListRow(index);
}

}  // namespace orinthe
