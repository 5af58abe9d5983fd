/*
 * Lists a book's date entries as month and day for a search box. SetFilter stores the numbers of
 * the matching entries, and GetCount and GetItem then work on that list, or on the whole table
 * when it is empty.
 */
#include "reading/Frames/Core/DateListManagers.h"

#include "engine/Readers/DateIndexedTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Text/Unicode.h"
#include "foundation/Text/UserDates.h"

namespace orinthe {

TDateListManager::TDateListManager(std::shared_ptr<IBookReader> reader, TMonthNames names)
    : FReader(std::move(reader)), FNames(std::move(names)) {
    if (!FReader) throw EInternalException("A date list needs a reader (DateListManagers)");
    if (!FNames) FNames = [](int32_t month) { return MonthName(month, true); };
}

int32_t TDateListManager::DateCount() const {
    IDatesReader* dates = FReader->Feature<IDatesReader>();
    return dates ? dates->GetDateCount() : 0;
}

std::string TDateListManager::EntryText(int32_t n) {
    // The range test also covers a reader without dates: its count is 0, so the feature pointer is
    // not used.
    if (n < 0 || n >= DateCount()) return {};
    const TDateEntryRef entry = FReader->Feature<IDatesReader>()->GetDateEntry(n);
    return FNames(entry.Month) + " " + std::to_string(entry.Day);
}

void TDateListManager::SetFilter(const std::string& text) {
    FFilter = text;
    FMatches.clear();
    if (text.empty() || text == "*") return;
    const std::string wanted = CaseFold(text);
    const int32_t count = DateCount();
    // Both sides are case-folded, so "mar" finds "Mar 5", and "mar 1" finds "Mar 1" as well as
    // "Mar 10" to "Mar 19".
    for (int32_t n = 0; n < count; ++n)
        if (CaseFold(EntryText(n)).starts_with(wanted)) FMatches.push_back(n);
}

int32_t TDateListManager::GetCount() {
    if (!FMatches.empty()) return static_cast<int32_t>(FMatches.size());
    return FFilter == "*" ? DateCount() : 0;
}

std::string TDateListManager::GetItem(int32_t index) {
    if (!FMatches.empty()) {
        if (index < 0 || index >= static_cast<int32_t>(FMatches.size())) return {};
        return EntryText(FMatches[static_cast<size_t>(index)]);
    }
    // Without matches the index is the entry number itself.
    return EntryText(index);
}

}  // namespace orinthe
