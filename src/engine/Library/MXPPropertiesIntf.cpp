/*
 * Turns the bytes of a property file into a TMXPFile. The file and stream loaders only gather the
 * bytes; LoadMXPText keeps the first value of each known name as a view into its input, then
 * copies the texts out and settles the identifier. The returned pointer is never null, as absent
 * names simply give empty texts and zeros.
 */
#include "engine/Library/MXPPropertiesIntf.h"

#include <charconv>
#include <optional>

#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

bool SameAsciiText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// The whole trimmed text has to be a number in the int32_t range: +12 gives 12, while 12a, an
// empty text and 3000000000 give 0.
int32_t NumberOrZero(std::string_view text) {
    text = TrimSpacesAndTabs(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 0;
}

std::string AsUtf8(std::string_view text) {
    // The encoding is judged for each value by itself, so the title and the book list of one file
    // may be treated differently.
    return IsValidUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}

// Collections written before their property files carried identifiers.
struct TKnownTitle {
    const char* Title;
    // The second part of the identifier; LoadMXPText sets the first to 0.
    int32_t Book;
};
constexpr TKnownTitle kKnownTitles[] = {
    {"Treasury", 893},
    {"NASB XRefs", 894},
    {"HCSB XRefs", 895},
};

}  // namespace

IMXPPropertiesPtr LoadMXPText(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    std::optional<std::string_view> title, books, pub, book;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = TrimSpacesAndTabs(line.substr(0, eq));
        // Only the name is trimmed; the value keeps its blanks and any further equals signs.
        const std::string_view value = line.substr(eq + 1);
        for (auto [key, slot] : {std::pair{"title", &title}, std::pair{"books", &books},
                                 std::pair{"pubnum", &pub}, std::pair{"booknum", &book}}) {
            // An empty value fills the slot as well, so a later line of the same name cannot
            // replace it.
            if (!slot->has_value() && SameAsciiText(name, key)) *slot = value;
        }
    }

    auto file = std::make_shared<TMXPFile>();
    file->Title = AsUtf8(title.value_or(""));
    file->Books = AsUtf8(books.value_or(""));
    file->BookID = TBookID{NumberOrZero(pub.value_or("")), NumberOrZero(book.value_or(""))};
    // The title is consulted only when the numbers make no valid identifier, and it must match in
    // full: treasury gives (0, 893), Treasury Notes matches nothing.
    if (!IsValidBookID(file->BookID)) {
        for (const auto& known : kKnownTitles)
            if (SameAsciiText(file->Title, known.Title)) file->BookID = TBookID{0, known.Book};
    }
    return file;
}

IMXPPropertiesPtr LoadMXPStream(std::istream& stream) {
    std::string text;
    char buffer[4096];
    // At the end of the stream read fails but gcount still reports the short last block: 5000
    // bytes arrive as 4096 and then 904.
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0)
        text.append(buffer, static_cast<size_t>(stream.gcount()));
    return LoadMXPText(text);
}

IMXPPropertiesPtr LoadMXPFile(const std::string& fileName) {
    if (!platform::FileExists(fileName)) return std::make_shared<TMXPFile>();
    return LoadMXPText(platform::ReadWholeFile(fileName));
}

}  // namespace orinthe
