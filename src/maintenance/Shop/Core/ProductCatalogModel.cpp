/*
 * Loads the catalogue document, converts the values its views read and parses the notations held
 * in its strings. Integers and Booleans pass through one raising helper, so a missing value and a
 * malformed one give different messages that both name the element. Brand and engine specs share a
 * tokenizer and keyword reader but fail differently: a bad brand list becomes an invalid mode that
 * matches nothing, while a bad engine keyword raises. Until Parse is called, a brand list matches
 * nothing and an engine list includes every engine.
 */
#include "maintenance/Shop/Core/ProductCatalogModel.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Library/XmlValues.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Text/Base64.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace orinthe {

using namespace std::chrono;

namespace {

std::string ElementName(pugi::xml_node node) {
    return node.empty() ? "(none)" : node.name();
}

[[noreturn]] void RaiseValue(pugi::xml_node node, const char* name, const char* what,
                             std::string_view text, bool missing) {
    if (missing)
        throw EInternalException("The product catalog is damaged: element \"" + ElementName(node) +
                                 "\" has no " + what + " value \"" + name + "\".");
    throw EInternalException("The product catalog is damaged: \"" + std::string(text) +
                             "\" is not a valid " + what + " for \"" + name + "\" of element \"" +
                             ElementName(node) + "\".");
}

// The raising helper does not return, so the final return is reached only with a value that was
// read.
bool ReadBool(pugi::xml_node node, const char* name, const std::string& text, bool missing) {
    bool value = false;
    if (missing || !TryReadCatalogBoolean(text, value))
        RaiseValue(node, name, "Boolean", text, missing);
    return value;
}

bool IsSpecSeparator(char c) {
    return c == ' ' || c == ',' || c == ':' || c == '\t';
}

// An empty token is imInvalid too, which is how an empty spec is recognised by both include lists.
TIncludeMode KeywordMode(std::string_view token) {
    if (SameTextNoCase(token, "all")) return TIncludeMode::imAll;
    if (SameTextNoCase(token, "only")) return TIncludeMode::imOnly;
    if (SameTextNoCase(token, "except")) return TIncludeMode::imExcept;
    return TIncludeMode::imInvalid;
}

bool ReadDatePart(std::string_view part, int32_t& value) {
    // The four-character limit applies to the text, not the value, so "00003" is refused although
    // it means 3.
    const std::optional<int32_t> number =
        part.size() <= 4 ? ParseDecimal<int32_t>(part) : std::nullopt;
    if (number) value = *number;
    return number.has_value();
}

}  // namespace

sys_days TodayDate() {
    // The time is shifted to local time before it is cut to a day; the other order would give the
    // UTC date, which differs from the local one for some hours around midnight.
    return sys_days(floor<days>(UTCToLocalTime(platform::Clock().Now())).time_since_epoch());
}

bool TryReadUSDate(std::string_view text, int32_t referenceYear, sys_days& date) {
    text = TrimXmlSpace(text);
    const size_t first = text.find('/');
    if (first == std::string_view::npos) return false;
    const size_t second = text.find('/', first + 1);
    if (second == std::string_view::npos) return false;
    int32_t m = 0, d = 0, y = 0;
    if (!ReadDatePart(text.substr(0, first), m) ||
        !ReadDatePart(text.substr(first + 1, second - first - 1), d) ||
        !ReadDatePart(text.substr(second + 1), y))
        return false;
    // The number of characters decides, not the value: "26" is placed in the window, "0026" stays
    // the year 26.
    if (text.size() - second - 1 <= 2) {
        // With reference year 2026 the base is 1976, so 1900 is added first. "76" gives 1976 and
        // stays; "75" gives 1975, lies below the base and becomes 2075.
        const int32_t base = referenceYear - 50;
        y += base / 100 * 100;
        if (y < base) y += 100;
    }
    const year_month_day ymd{year(y), month(static_cast<unsigned>(m)),
                             day(static_cast<unsigned>(d))};
    // 2/30 must stop here, because the conversion to sys_days would otherwise roll it into March.
    // The caller's date is left untouched on each failure.
    if (!ymd.ok()) return false;
    date = sys_days(ymd);
    return true;
}

sys_days ReadUSDate(std::string_view text) {
    sys_days date;
    const int32_t thisYear = static_cast<int32_t>(year_month_day(TodayDate()).year());
    if (!TryReadUSDate(text, thisYear, date))
        throw EInternalException("Invalid date: " + std::string(text));
    return date;
}

std::string USDateText(sys_days date, bool fourDigitYear) {
    const year_month_day ymd(date);
    const int32_t y = static_cast<int32_t>(ymd.year());
    // The second remainder keeps the two digits from going negative for years below 0: -1 gives
    // 99.
    std::string yearText = std::to_string(fourDigitYear ? y : ((y % 100) + 100) % 100);
    // "26" of the year 26 would read back as 2026.
    const size_t width = fourDigitYear ? 4 : 2;
    // A negative whole year is not padded, since the zeros would land in front of its minus sign.
    if ((!fourDigitYear || y >= 0) && yearText.size() < width)
        yearText.insert(0, width - yearText.size(), '0');
    return std::to_string(static_cast<unsigned>(ymd.month())) + "/" +
           std::to_string(static_cast<unsigned>(ymd.day())) + "/" + yearText;
}

bool TryReadCatalogBoolean(std::string_view text, bool& value) {
    text = TrimXmlSpace(text);
    if (SameTextNoCase(text, "true")) return (value = true), true;
    if (SameTextNoCase(text, "false")) return (value = false), true;
    // An empty text has to be refused here: strtod would consume nothing, the end check below
    // would still hold, and the value would read as false.
    if (text.empty()) return false;
    const std::string copy(text);
    char* end = nullptr;
    const double number = std::strtod(copy.c_str(), &end);
    // The number must use up the whole text, so "1x" is refused while "0.0" reads as false and
    // "-1" as true.
    if (end != copy.c_str() + copy.size()) return false;
    value = number != 0;
    return true;
}

// Views ----------------------------------------------------------------------------------------

int32_t TXMLNodeView::IntAttribute(const char* name) const {
    const xmlvalues::TXmlRead<int32_t> read = IntegerAttribute(name);
    if (!read.Value) RaiseValue(FNode, name, "integer", read.Text, read.Missing);
    return *read.Value;
}

void TXMLNodeView::SetIntAttribute(const char* name, int32_t value) const {
    SetAttributeText(name, std::to_string(value));
}

bool TXMLNodeView::BoolAttribute(const char* name) const {
    return ReadBool(FNode, name, AttributeText(name), !HasAttribute(name));
}

bool TXMLNodeView::BoolChild(const char* name) const {
    return ReadBool(FNode, name, ChildText(name), !HasChild(name));
}

std::unique_ptr<TProductCatalogXml> LoadProductCatalogText(std::string_view text) {
    auto xml = std::make_unique<TProductCatalogXml>();
    const std::string error = xmlvalues::LoadXmlDocument(xml->Document(), text, "ProductCatalog");
    if (!error.empty()) throw EInternalException("The product catalog cannot be read: " + error);
    return xml;
}

std::unique_ptr<TProductCatalogXml> LoadProductCatalogXml(const std::string& fileName) {
    std::string bytes;
    try {
        bytes = LoadFileString(fileName);
    } catch (const std::exception& e) {
        throw EInternalException("The product catalog " + fileName +
                                 " cannot be read: " + e.what());
    }
    // Parsing has its own try block because its messages lack the file name; the read error above
    // already carries it.
    try {
        return LoadProductCatalogText(bytes);
    } catch (const EInternalException& e) {
        throw EInternalException(std::string(e.what()) + " (" + fileName + ")");
    }
}

// Notations ------------------------------------------------------------------------------------

std::string NextSpecToken(std::string_view text, size_t& pos) {
    while (pos < text.size() && IsSpecSeparator(text[pos])) ++pos;
    // Leading separators have been skipped, so a run such as ", " never yields an empty token in
    // mid-text. Callers can therefore take an empty token as the end.
    const size_t start = pos;
    while (pos < text.size() && !IsSpecSeparator(text[pos])) ++pos;
    return std::string(text.substr(start, pos - start));
}

void TBrandIncludeList::Parse(std::string_view text) {
    FIDs.clear();
    size_t pos = 0;
    FMode = KeywordMode(NextSpecToken(text, pos));
    // Tokens after "all" are not looked at, so they cannot make the list invalid.
    if (FMode == TIncludeMode::imInvalid || FMode == TIncludeMode::imAll) return;
    for (std::string token = NextSpecToken(text, pos); !token.empty();
         token = NextSpecToken(text, pos)) {
        int32_t id = 0;
        if (!xmlvalues::ParseInt32(token, id)) {
            // IDs read before the bad token stay in the list, so Count can be above 0 here;
            // Matches goes by the mode and returns false.
            FMode = TIncludeMode::imInvalid;
            return;
        }
        FIDs.push_back(id);
    }
}

bool TBrandIncludeList::Matches(const TNumberList& brandIDs) const {
    switch (FMode) {
        case TIncludeMode::imAll:
            return true;
        case TIncludeMode::imOnly:
            return std::any_of(FIDs.begin(), FIDs.end(),
                               [&](int32_t id) { return brandIDs.Contains(id); });
        case TIncludeMode::imExcept:
            // One brand outside the list is enough. With "except 630", the brands 630 and 12 match
            // through 12, 630 alone does not, and an empty brand list never matches.
            return std::any_of(brandIDs.begin(), brandIDs.end(), [&](int32_t id) {
                return std::find(FIDs.begin(), FIDs.end(), id) == FIDs.end();
            });
        case TIncludeMode::imInvalid:
            break;
    }
    return false;
}

int32_t TEngineIncludeList::EngineIndex(std::string_view name) {
    // The position in this table is the engine's index and its bit in FEngines, and
    // ThisEngineIndex refers to it, so reordering the names changes what the other code means.
    static constexpr std::string_view kEngines[] = {"OR", "KA", "TB", "PC"};
    for (size_t i = 0; i < std::size(kEngines); ++i)
        if (SameTextNoCase(name, kEngines[i])) return static_cast<int32_t>(i);
    throw EInternalException("Unknown engine name: " + std::string(name));
}

void TEngineIncludeList::Parse(std::string_view text) {
    size_t pos = 0;
    // The mode goes into a local first, so a spec that raises leaves the previous mode and engines
    // in force.
    const TIncludeMode mode = KeywordMode(NextSpecToken(text, pos));
    if (mode == TIncludeMode::imInvalid)
        throw EInternalException("Invalid product engine spec: " + std::string(text));
    FMode = mode;
    FEngines = 0;
    for (std::string token = NextSpecToken(text, pos); !token.empty();
         token = NextSpecToken(text, pos)) {
        try {
            const int32_t index = EngineIndex(token);
            // "only OR:KA" sets bits 0 and 1, giving 3. The mask has eight bits, hence the limit
            // of 7.
            if (index <= 7) FEngines = static_cast<uint8_t>(FEngines | (1u << index));
        } catch (const EInternalException&) {
            // A name this program does not know names no engine of it.
        }
    }
}

bool TEngineIncludeList::Includes(int32_t engineIndex) const {
    // The range check comes before the shift, which is undefined for a negative count. An index
    // outside 0 to 7 counts as not listed: "only" leaves it out and "except" includes it.
    const bool set = engineIndex >= 0 && engineIndex <= 7 && (FEngines >> engineIndex) & 1;
    switch (FMode) {
        case TIncludeMode::imOnly:
            return set;
        case TIncludeMode::imExcept:
            return !set;
        default:
            return true;
    }
}

void ParseProductDefinition(std::string_view definition, TBookIDArray& books) {
    books.clear();
    if (definition.size() < 2) return;
    const int32_t width = Radix64ToInt(definition.substr(0, 2));
    if (width < 1) return;
    const size_t w = static_cast<size_t>(width);
    // The position advances only over a full pair, so it never passes the end and the unsigned
    // subtraction cannot wrap. With width 2 and 11 characters, pairs start at 2 and 6; the one
    // character left at 10 is ignored.
    for (size_t pos = 2; definition.size() - pos >= 2 * w; pos += 2 * w)
        books.push_back(TBookID{Radix64ToInt(definition.substr(pos, w)),
                                Radix64ToInt(definition.substr(pos + w, w))});
}

void TRequirementList::SetText(std::string_view text) {
    FNames.clear();
    // A single "|" decides for the whole text, and "+" is then an ordinary character: "A|B+C"
    // gives the names "A" and "B+C".
    const bool anyOf = text.find('|') != std::string_view::npos;
    FMode = anyOf ? TRequirementMode::rmAnyOf : TRequirementMode::rmAllOf;
    const char separator = anyOf ? '|' : '+';
    size_t start = 0;
    // Equality is allowed so that the piece after a trailing separator is handled too; it is empty
    // and skipped. The last piece sets start beyond the size, which ends the loop.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        const std::string name(TrimXmlSpace(text.substr(start, end - start)));
        if (!name.empty()) {
            // The list stays sorted as it grows, so a duplicate can only sit at the insertion
            // point. The first spelling wins: "Beta+alpha+BETA" gives "alpha", "Beta".
            const auto at = std::lower_bound(FNames.begin(), FNames.end(), name,
                                             [](const std::string& a, const std::string& b) {
                                                 return CompareTextNoCase(a, b) < 0;
                                             });
            if (at == FNames.end() || !SameTextNoCase(*at, name)) FNames.insert(at, name);
        }
        start = end + 1;
    }
}

}  // namespace orinthe
