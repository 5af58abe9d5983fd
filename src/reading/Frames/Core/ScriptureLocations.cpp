/*
 * Keeps two independent things for the location box: a list of book names, rebuilt by each
 * SetFilter, and the current location. ParseLocation reads the typed text against that location,
 * so a short entry changes only the part it names, and passes the result to SetLocation, which
 * stores it and refreshes the edit if one is attached. The name style is read while the list is
 * built, so it has to be set before SetFilter to take effect.
 */
#include "reading/Frames/Core/ScriptureLocations.h"

#include <algorithm>

#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {

namespace {

// The entry the list never offers: it names the Song of Songs a second time.
constexpr std::string_view kLeftOut = "canticles";
constexpr int32_t kMaxPart = 255;

// The value of a text of decimal digits only; -1 for anything else, kMaxPart + 1 when larger.
int32_t DigitsValue(std::string_view text) {
    if (text.empty()) return -1;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        // Capping at every step keeps a long run of digits from overflowing: "9999" goes 9, 99,
        // 256, 256.
        value = std::min<int64_t>(value * 10 + (c - '0'), kMaxPart + 1);
    }
    return static_cast<int32_t>(value);
}

// The number at the start of text, as many digits as there are; -1 when none.
int32_t LeadingNumber(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    return DigitsValue(text.substr(0, n));
}

}  // namespace

TScriptureLocation::TScriptureLocation(std::shared_ptr<IBookReader> Reader)
    : FReader(std::move(Reader)) {}

void TScriptureLocation::SetFilter(const std::string& Filter) {
    FNames.clear();
    const std::string filter = RemoveSpaces(Filter);
    // An empty filter leaves the list empty; "*" is what asks for all the books.
    if (filter.empty()) return;
    std::vector<int32_t> candidates;
    for (const TBibleAbbrev& entry : BibleAbbrevs()) {
        if (entry.Book > kBibleBookCount) continue;
        if (filter == "*") {
            candidates.push_back(entry.Book);
        } else if (entry.Name != kLeftOut && StartsNoCase(entry.Name, 0, filter)) {
            candidates.push_back(entry.Book);
        }
    }
    // With "*" the books are listed by number; a typed filter keeps the order of the abbreviation
    // table.
    if (filter == "*") std::stable_sort(candidates.begin(), candidates.end());
    for (int32_t book : candidates) {
        if (book == 0) continue;
        TVerseRef loc = MakeVerseRef(book, 1, 1);
        IScriptureReader* verses = FReader ? FReader->Feature<IScriptureReader>() : nullptr;
        if (FReader && !verses) continue;
        if (verses) verses->NormalizeLocation(loc);
        // A book the reader lacks shows itself here: normalising its 1:1 leads into another book.
        if (VerseRefBook(loc) != book) continue;
        std::string name = GetBibleName(book, FNameStyle == 0 ? 0 : 1);
        // Several abbreviations can stand for one book and give the same name, which is listed
        // once. Testing this first also spares the position lookup for a repeat.
        if (std::find(FNames.begin(), FNames.end(), name) != FNames.end()) continue;
        if (verses) {
            int32_t position = -1;
            if (!verses->LocationToPosition(loc, position) || position < 0) continue;
        }
        FNames.push_back(std::move(name));
    }
}

int32_t TScriptureLocation::GetCount() {
    return static_cast<int32_t>(FNames.size());
}

std::string TScriptureLocation::GetItem(int32_t Index) {
    if (Index < 0 || Index >= GetCount()) return {};
    return FNames[static_cast<std::size_t>(Index)];
}

void TScriptureLocation::SetNameStyle(uint8_t Style) {
    if (Style <= 1) FNameStyle = Style;
}

std::string TScriptureLocation::GetLocationText() const {
    if (IsInvalidVerseRef(FLocation)) return {};
    return VerseRefToText(FLocation, 0, false);
}

bool TScriptureLocation::ParseLocation(const std::string& Text) {
    if (Text.empty()) return false;
    int32_t book = VerseRefBook(FLocation);
    int32_t chapter = VerseRefChapter(FLocation);
    int32_t verse = VerseRefVerse(FLocation);
    if (Text[0] == '.' || Text[0] == ':') {
        // ":16" keeps book and chapter and sets verse 16; a lone ":" has no number and means verse
        // 1.
        verse = LeadingNumber(std::string_view(Text).substr(1));
        if (verse < 0) verse = 1;
    } else {
        std::string text = Text;
        // A separator typed without its verse gets verse 1, so "3:" is read as "3:1".
        if (text.back() == '.' || text.back() == ':') text += '1';
        // Only a number above 0 is taken as a chapter here; "0" and mixed text go to the reference
        // parser, which gets the current location as context.
        const int32_t number = DigitsValue(text);
        if (number > 0) {
            chapter = number;
        } else {
            const TVerseRef ref = ParseVerseRefIn(text, FLocation);
            if (IsInvalidVerseRef(ref)) {
                ShowLocation();
                return false;
            }
            book = VerseRefBook(ref);
            chapter = VerseRefChapter(ref);
            verse = VerseRefVerse(ref);
        }
    }
    // Numbers capped at 256 by DigitsValue are refused here, before they can be packed into a
    // reference.
    if (chapter > kMaxPart || verse > kMaxPart) {
        ShowLocation();
        return false;
    }
    // Zero parts are filled in only when there is a book to apply them to.
    if (book != 0) {
        if (chapter == 0) chapter = 1;
        if (verse == 0) verse = 1;
    }
    SetLocation(MakeVerseRef(book, chapter, verse));
    return true;
}

void TScriptureLocation::SetLocation(TVerseRef Location) {
    FLocation = Location;
    ShowLocation();
}

void TScriptureLocation::ShowLocation() {
    if (FEdit) FEdit->ShowText(GetLocationText());
}

}  // namespace orinthe
