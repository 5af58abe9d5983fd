/*
 * Keeps an ordered list of saved searches and carries it between memory and one category of the
 * desktop settings. Each search is a group of values under numbered keys, next to a count that
 * tells a load how many groups to try; the reading and writing sides must agree on the key names.
 * Damaged values either fall back to defaults or cost only their own entry. A single global list
 * is filled at creation, handed out by pointer while it lives, and written back when freed.
 */
#include "engine/Search/QueryDefinitions.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <utility>

#include "engine/Search/SetString.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {
namespace {

constexpr const char* kQueryCountKey = "QueryCount";
// The form of the book names in a stored range ("Ge", "Re").
constexpr int32_t kStoredRangeNameForm = 2;

std::unique_ptr<TQueryList> gQueryList;

// The entry number goes in the middle: QueryKey(2, "Text") gives "Query2Text".
std::string QueryKey(int32_t i, const char* field) {
    return "Query" + std::to_string(i) + field;
}

// True only if the whole text is one number that fits: "12" passes, while "12x", " 12", "+12" and
// an empty text fail.
bool ParseInt32(std::string_view text, int32_t& value) {
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "pub:book" pairs joined by ","; each record gets only its numbers.
TBookArray TextToBooks(std::string_view text) {
    TBookArray books;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view pair = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        // Empty pairs are skipped, so "1:2,,3:4," gives two records and an empty text gives none.
        if (pair.empty()) continue;
        const size_t colon = pair.find(':');
        TBookRecord record;
        // One malformed pair throws, which drops the whole saved search in LoadFromCategory, not
        // just that book.
        if (colon == std::string_view::npos || !ParseInt32(pair.substr(0, colon), record.Pub) ||
            !ParseInt32(pair.substr(colon + 1), record.Book))
            throw EConvertError("'" + std::string(pair) + "' is not a book of the form pub:book");
        books.push_back(std::move(record));
    }
    return books;
}

std::string BooksToText(const TBookArray& books) {
    std::string text;
    for (const TBookRecord& record : books)
        text += std::to_string(record.Pub) + ":" + std::to_string(record.Book) + ",";
    // Each pair was added with a comma behind it; dropping the last one leaves "1:2,3:4". The
    // check is needed because pop_back on an empty string is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

// A range that cannot be written as text (no book, or a book the canon does not have) is
// stored as the whole Bible.
TVerseRange StoredRange(const TVerseRange& range) {
    // A Stop of 0 is accepted as it is; only a nonzero Stop has to be a valid reference.
    if (VerseRefBook(range.Start) == 0 || IsInvalidVerseRef(range.Start) ||
        (range.Stop != 0 && IsInvalidVerseRef(range.Stop)))
        return kWholeBibleRange;
    return range;
}

TQueryDefinitionPtr ReadDefinition(IPropertyCategory& category, int32_t i) {
    auto definition = std::make_shared<TQueryDefinition>();
    definition->Text = category.ReadString(QueryKey(i, "Text"), "");
    definition->BibleRangePreset = category.ReadString(QueryKey(i, "BibleRangePreset"), "");
    TVerseRange range;
    // Unreadable text, or a range that starts in no book, becomes a default range instead of
    // failing the entry.
    if (!FindRefRange(category.ReadString(QueryKey(i, "BibleRange"), ""), 0, false, range) ||
        VerseRefBook(range.Start) == 0)
        range = TVerseRange{};
    definition->BibleRange = range;
    // A missing set keeps the default: an empty one would find nothing.
    const std::string scope = category.ReadString(QueryKey(i, "Scope"), "");
    if (!scope.empty()) definition->Scope = StringToSearchScope(scope);
    const std::string flags = category.ReadString(QueryKey(i, "Flags"), "");
    if (!flags.empty()) definition->Flags = StringToSearchFlags(flags);
    definition->NearRange = category.ReadInteger(QueryKey(i, "NearRange"), kDefaultNearRange);
    // Origin, BookType, FileName and WholeBook are not stored, so the loaded records hold their
    // defaults for these.
    definition->SetBookArray(TextToBooks(category.ReadString(QueryKey(i, "Books"), "")));
    return definition;
}

}  // namespace

std::string SearchScopeToString(TSearchScopeFlags scope) {
    return SetToString(kSearchScopeFlagsTypeInfo, TSetValue(scope.Bits()));
}

TSearchScopeFlags StringToSearchScope(std::string_view text) {
    // The mask keeps the lowest eight bits, the width that FromBits is given here.
    return TSearchScopeFlags::FromBits(
        static_cast<uint8_t>(StringToSet(text, kSearchScopeFlagsTypeInfo).to_ulong() & 0xFF));
}

// ---- TQueryDefinition

const TBookRecord& TQueryDefinition::GetBook(int32_t i) const {
    if (i < 0 || i >= GetBookCount())
        throw EInternalException("QueryDefinitions: book index " + std::to_string(i) +
                                 " out of range");
    return FBooks[static_cast<size_t>(i)];
}

// WholeBook is worked out from BibleRange as it stands now, so the range has to be set before the
// books.
void TQueryDefinition::SetBooks(const TLibraryBookList& books) {
    TBookArray records;
    records.reserve(static_cast<size_t>(books.Count()));
    for (const TLibraryBookPtr& book : books) {
        TBookRecord record;
        record.Origin = book->Origin;
        record.Pub = book->PubNum;
        record.Book = book->BookNum;
        record.BookType = book->BookType;
        record.FileName = book->FileName;
        // The range that counts as whole depends on the book: one with HasApoc is compared with
        // kWholeBibleApocRange, the others with kWholeBibleRange.
        const TVerseRange& whole = book->HasApoc ? kWholeBibleApocRange : kWholeBibleRange;
        record.WholeBook = CompareVerseRanges(BibleRange, whole) == 0;
        records.push_back(std::move(record));
    }
    FBooks = std::move(records);
}

// ---- TQueryList

const TQueryDefinitionPtr& TQueryList::GetItem(int32_t i) const {
    if (i < 0 || i >= GetCount())
        throw EInternalException("QueryDefinitions: query index " + std::to_string(i) +
                                 " out of range");
    return FItems[static_cast<size_t>(i)];
}

void TQueryList::Add(TQueryDefinitionPtr definition) {
    if (!definition) throw EInternalException("QueryDefinitions: no query definition to add");
    FItems.push_back(std::move(definition));
}

void TQueryList::Insert(TQueryDefinitionPtr definition) {
    if (!definition) throw EInternalException("QueryDefinitions: no query definition to insert");
    FItems.push_back(std::move(definition));
    // Brings the appended entry to the front and keeps the order of the rest: A, B and then C
    // become C, A, B.
    std::rotate(FItems.begin(), FItems.end() - 1, FItems.end());
}

void TQueryList::MoveToFront(int32_t i) {
    // Called only for its range check, which throws before the iterators below could leave the
    // list.
    GetItem(i);
    // With A, B, C, D and i = 2 the result is C, A, B, D; entries behind i stay where they are.
    std::rotate(FItems.begin(), FItems.begin() + i, FItems.begin() + i + 1);
}

void TQueryList::LoadFromCategory(IPropertyCategory& category) {
    FItems.clear();
    // Never more than are ever written: a damaged count must not make thousands of entries.
    const int32_t count = std::clamp(category.ReadInteger(kQueryCountKey, 0), 0, kMaxStoredQueries);
    for (int32_t i = 0; i < count; ++i) {
        // Caught per entry, so the others still load. Later ones move up: if entry 1 of three
        // fails, entry 2 becomes item 1, and the next save stores it under that number.
        try {
            FItems.push_back(ReadDefinition(category, i));
        } catch (const std::exception& e) {
            AddAppLog("The saved search " + std::to_string(i) +
                      " of the desktop could not be read and was left out: " + e.what());
        }
    }
}

void TQueryList::SaveToCategory(IPropertyCategory& category) const {
    // Entries past the limit stay in memory but are not written; since the front is kept, those at
    // the end are lost first.
    const int32_t count = std::min(GetCount(), kMaxStoredQueries);
    // Every value is made before the section is erased, so a failure leaves it as it was.
    std::vector<std::pair<std::string, std::string>> values;
    for (int32_t i = 0; i < count; ++i) {
        const TQueryDefinition& definition = *FItems[static_cast<size_t>(i)];
        values.emplace_back(QueryKey(i, "Text"), definition.Text);
        values.emplace_back(QueryKey(i, "BibleRangePreset"), definition.BibleRangePreset);
        values.emplace_back(
            QueryKey(i, "BibleRange"),
            RangeToText(StoredRange(definition.BibleRange), kStoredRangeNameForm, false));
        values.emplace_back(QueryKey(i, "Scope"), SearchScopeToString(definition.Scope));
        values.emplace_back(QueryKey(i, "Flags"), SearchFlagsToString(definition.Flags));
        values.emplace_back(QueryKey(i, "NearRange"), std::to_string(definition.NearRange));
        values.emplace_back(QueryKey(i, "Books"), BooksToText(definition.Books()));
    }
    // Clears the keys of a longer list saved earlier, which the new values would not overwrite.
    category.EraseSection();
    category.WriteInteger(kQueryCountKey, count);
    for (const auto& [key, value] : values) category.WriteString(key, value);
}

void LoadQueryList(TQueryList& list, IDesktopSettings& desktop) {
    const std::shared_ptr<IPropertyCategory> category = desktop.OpenCategory(kQueriesCategory);
    if (!category) throw EInternalException("QueryDefinitions: the desktop has no category");
    list.LoadFromCategory(*category);
}

void SaveQueryList(const TQueryList& list, IDesktopSettings& desktop) {
    const std::shared_ptr<IPropertyCategory> category = desktop.OpenCategory(kQueriesCategory);
    if (!category) throw EInternalException("QueryDefinitions: the desktop has no category");
    list.SaveToCategory(*category);
}

// The global is set only after loading succeeds, so a failed load leaves no list and the call can
// be repeated.
void CreateQueryList(IDesktopSettings& desktop) {
    if (gQueryList) throw EInternalException("QueryDefinitions: the query list exists already");
    auto list = std::make_unique<TQueryList>();
    LoadQueryList(*list, desktop);
    gQueryList = std::move(list);
}

// The list leaves the global before it is saved, so QueryList returns null afterwards even if
// saving throws. A null desktop discards the list unsaved, and a second call does nothing.
void FreeQueryList(IDesktopSettings* desktop) {
    std::unique_ptr<TQueryList> list = std::move(gQueryList);
    if (list && desktop) SaveQueryList(*list, *desktop);
}

// Null before CreateQueryList and after FreeQueryList. Ownership stays here, so a kept pointer
// must not be used once the list is freed.
TQueryList* QueryList() {
    return gQueryList.get();
}

}  // namespace orinthe
