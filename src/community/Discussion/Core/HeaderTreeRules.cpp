/*
 * Makes the decisions behind a tree of message headers: order, bold rows, column width, scroll
 * target, row keys, author colours and a time format freed of its zone. Most functions work on
 * their arguments alone. TAuthorColors keeps state: Load reads a file and passes its text to
 * LoadFromText, which fills the map through ParseAuthorColor, and Find searches that map. Filling
 * and searching must fold names in the same way, or stored names are no longer found.
 */
#include "community/Discussion/Core/HeaderTreeRules.h"

#include <array>
#include <cmath>
#include <utility>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// Two-second steps, as the conversations were compared in file times.
int64_t TwoSecondSteps(double date) {
    // A day has 43200 steps. 10.5 and 11.5 seconds after midnight both fall in step 5 and count as
    // equal, while 12.5 seconds falls in step 6.
    return static_cast<int64_t>(std::floor(date * 86400.0 / 2.0));
}

}  // namespace

bool HeaderBefore(const THeaderNode& a, const THeaderNode& b, bool descending) {
    // A parent on either side is enough to compare by message number, so the direction does not
    // matter here.
    if (a.ParentID != 0 || b.ParentID != 0) return a.MessageID < b.MessageID;
    const int64_t left = TwoSecondSteps(a.LatestDate());
    const int64_t right = TwoSecondSteps(b.LatestDate());
    // Both directions compare strictly, so equal steps give false either way, as a sort requires.
    // Negating the ascending result instead would put each of two equal conversations before the
    // other.
    return descending ? left > right : left < right;
}

bool HeaderIsBold(const THeaderNode& header, bool expanded) {
    if (!header.Read()) return true;
    return !expanded && !header.IsReadAll();
}

std::string HeaderCellText(const THeaderNode& header, int32_t column) {
    if (column == SubjectColumn) return header.Subject;
    if (column == FromColumn) return header.From;
    return {};
}

int32_t SubjectColumnWidth(int32_t clientWidth, int32_t fromWidth, int32_t dateWidth,
                           int32_t scrollBarWidth, int32_t current) {
    // With a client width of 600, columns of 120 and 100 and a scroll bar of 17, this gives 600 -
    // 120 - 100 - 17 - 3 - 1 = 359.
    const int32_t width =
        clientWidth - fromWidth - dateWidth - scrollBarWidth - HeaderColumnCount - 1;
    return width > MinimumSubjectWidth ? width : current;
}

TExpandTarget ExpandScrollTarget(const std::vector<TExpandRow>& rows, int32_t clientHeight) {
    TExpandTarget target;
    if (rows.empty()) return target;
    int64_t total = 0;
    // -1 means that no unread row has been met; 0 would not do, because it is the offset of an
    // unread first row.
    int64_t aboveUnread = -1;
    size_t unread = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (aboveUnread < 0 && rows[i].Unread) {
            aboveUnread = total;
            unread = i;
        }
        total += rows[i].Height + 1;
    }
    if (total <= clientHeight) {
        target.Row = rows.size() - 1;
        return target;
    }
    // Reached only when the rows do not all fit. With ten rows of height 20 and a client height of
    // 100, an unread row at index 4 ends at 84 + 21 = 105 and is scrolled to; one at index 3 ends
    // at 84, so the conversation's top is shown instead.
    if (aboveUnread >= 0 && aboveUnread + rows[unread].Height + 1 > clientHeight) {
        target.Kind = TExpandScroll::esFirstUnread;
        target.Row = unread;
        return target;
    }
    target.Kind = TExpandScroll::esConversationTop;
    return target;
}

std::string HeaderTreeKey(const THeaderNode& header) {
    std::vector<int32_t> path;
    for (const THeaderNode* node = &header; node && node->Parent(); node = node->Parent())
        path.push_back(node->MessageID);
    std::string key = std::to_string(header.ConversationID);
    // The walk up the parents collected the numbers from the header upward, so they are written in
    // reverse: 5, 1 becomes "\1\5". The topmost node has no parent and adds no number, so its key
    // is the conversation number alone.
    for (auto it = path.rbegin(); it != path.rend(); ++it) key += "\\" + std::to_string(*it);
    return key;
}

namespace {

// The VCL's named colours, without their "cl", as 0xRRGGBB.
constexpr std::array<std::pair<std::string_view, TAuthorColor>, 22> kNamedColors{{
    {"black", 0x000000},      {"maroon", 0x800000}, {"green", 0x008000},  {"olive", 0x808000},
    {"navy", 0x000080},       {"purple", 0x800080}, {"teal", 0x008080},   {"gray", 0x808080},
    {"silver", 0xC0C0C0},     {"red", 0xFF0000},    {"lime", 0x00FF00},   {"yellow", 0xFFFF00},
    {"blue", 0x0000FF},       {"fuchsia", 0xFF00FF}, {"aqua", 0x00FFFF},  {"white", 0xFFFFFF},
    {"moneygreen", 0xC0DCC0}, {"skyblue", 0xA6CAF0}, {"cream", 0xFFFBF0}, {"medgray", 0xA4A0A0},
    {"ltgray", 0xC0C0C0},     {"dkgray", 0x808080},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<TAuthorColor> ParseAuthorColor(std::string_view value) {
    value = TrimSpacesAndTabs(value);
    if (value.size() <= 1) return std::nullopt;
    if (value.front() == '#') {
        // A wrong length and a wrong digit end differently: "#FFF" gives black, "#12345G" gives no
        // colour.
        if (value.size() != 7) return TAuthorColor{0};
        TAuthorColor color = 0;
        for (char c : value.substr(1)) {
            const int digit = HexValue(c);
            if (digit < 0) return std::nullopt;
            color = color * 16 + static_cast<TAuthorColor>(digit);
        }
        return color;
    }
    if (!IsDigit(value.front())) {
        const std::string name = LowerCaseAsciiText(value);
        for (const auto& [known, color] : kNamedColors)
            if (known == name) return color;
        return std::nullopt;
    }
    std::array<TAuthorColor, 3> parts{0, 0, 0};
    size_t part = 0;
    size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        // Separators are skipped in runs and do not count as components, so "10,,20" fills the
        // first two parts with 10 and 20 and leaves the third 0.
        if (c == ' ' || c == ',' || c == '\t') {
            ++i;
            continue;
        }
        // A fourth number voids the whole value. Separators after the third do no harm, since they
        // are skipped before this test.
        if (!IsDigit(c) || part == parts.size()) return std::nullopt;
        uint32_t number = 0;
        while (i < value.size() && IsDigit(value[i])) {
            number = number * 10 + static_cast<uint32_t>(value[i] - '0');
            // Testing after each digit keeps number at 2559 or less, so a long run of digits
            // cannot wrap round to a valid value.
            if (number > 255) return std::nullopt;
            ++i;
        }
        parts[part++] = number;
    }
    return (parts[0] << 16) | (parts[1] << 8) | parts[2];
}

void TAuthorColors::LoadFromText(std::string_view iniText) {
    FColors.clear();
    const TIniFile ini(iniText);
    for (const auto& [name, value] : ini.SectionValues("Users")) {
        const std::optional<TAuthorColor> color = ParseAuthorColor(value);
        // emplace leaves an existing key alone, and the key is folded, so names that differ only
        // in ASCII case share one entry.
        if (color) FColors.emplace(LowerCaseAsciiText(name), *color);
    }
}

void TAuthorColors::Load() {
    // Cleared here as well, because LoadFromText is not reached when the file is missing or
    // reading it throws; the old colours would otherwise stay.
    FColors.clear();
    const std::string file = GetDataFile(dfData, AuthorColorsFileName);
    if (!platform::FileExists(file)) return;
    try {
        LoadFromText(platform::ReadWholeFile(file));
    } catch (const std::exception& error) {
        AddAppLog(std::string("Author colours not read: ") + error.what());
    }
}

std::optional<TAuthorColor> TAuthorColors::Find(std::string_view screenName) const {
    const auto it = FColors.find(LowerCaseAsciiText(screenName));
    if (it == FColors.end()) return std::nullopt;
    return it->second;
}

namespace {

// A blank at the end of Text: a space, a no-break space or a narrow no-break space.
size_t TrailingBlank(const std::string& text) {
    if (!text.empty() && text.back() == ' ') return 1;
    // The no-break spaces take two and three bytes in UTF-8. Returning the byte length lets the
    // caller remove the whole character rather than leave a broken one.
    for (std::string_view blank : {std::string_view("\xC2\xA0"), std::string_view("\xE2\x80\xAF")})
        if (text.ends_with(blank)) return blank.size();
    return 0;
}

size_t LeadingBlank(std::string_view text) {
    if (text.starts_with(' ')) return 1;
    for (std::string_view blank : {std::string_view("\xC2\xA0"), std::string_view("\xE2\x80\xAF")})
        if (text.starts_with(blank)) return blank.size();
    return 0;
}

}  // namespace

std::string TimeFormatWithoutZone(std::string_view format) {
    std::string result;
    bool quoted = false;
    bool dropBlanks = false;  // a zone at the start takes the blanks after it
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '\'') {
            // A doubled quote toggles twice and so leaves the state as it was. A "t" inside quotes
            // is literal text and is copied.
            quoted = !quoted;
            result += c;
            ++i;
            dropBlanks = false;
            continue;
        }
        // A run of "t" is dropped with the blanks before it: "h:mm t" becomes "h:mm". In "t h:mm"
        // nothing precedes the zone, so dropBlanks removes the blank after it. In "h t mm" the
        // second blank stays and still parts the fields.
        if (!quoted && c == 't') {
            while (i < format.size() && format[i] == 't') ++i;
            while (size_t n = TrailingBlank(result)) result.resize(result.size() - n);
            dropBlanks = result.empty();
            continue;
        }
        if (dropBlanks) {
            if (size_t n = LeadingBlank(format.substr(i))) {
                i += n;
                continue;
            }
            dropBlanks = false;
        }
        // Copying single bytes keeps UTF-8 intact, since the bytes of a multi-byte character are
        // 0x80 or above and match neither the quote nor "t".
        result += c;
        ++i;
    }
    while (size_t n = TrailingBlank(result)) result.resize(result.size() - n);
    return result;
}

}  // namespace orinthe
