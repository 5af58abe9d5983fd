/*
 * Expands page templates in a single pass from left to right. ProducePage copies the plain text
 * between tags, splits each tag into a name and a parameter text, has ParseParams turn the latter
 * into pairs, and appends the handler's answer. That answer is not scanned again, so tags inside
 * it stay as they are. Handlers can look up single parameters with TagParam.
 */
#include "foundation/PageProducers.h"

#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

TTagParams ParseParams(std::string_view text) {
    TTagParams params;
    size_t i = 0;
    // Each round consumes at least one character, even for a lone "=", so the loop ends. The text
    // a=1 b="x y" c gives a with "1", b with "x y" and c with an empty value.
    while (i < text.size()) {
        while (i < text.size() && IsXmlSpace(text[i])) ++i;
        if (i >= text.size()) break;
        const size_t nameStart = i;
        while (i < text.size() && !IsXmlSpace(text[i]) && text[i] != '=') ++i;
        std::string name(text.substr(nameStart, i - nameStart));
        std::string value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            if (i < text.size() && text[i] == '"') {
                const size_t close = text.find('"', i + 1);
                // Without a closing quote the value runs to the end of the text.
                const size_t end = close == std::string_view::npos ? text.size() : close;
                value = text.substr(i + 1, end - i - 1);
                i = close == std::string_view::npos ? text.size() : close + 1;
            } else {
                const size_t valueStart = i;
                while (i < text.size() && !IsXmlSpace(text[i])) ++i;
                value = text.substr(valueStart, i - valueStart);
            }
        }
        params.emplace_back(std::move(name), std::move(value));
    }
    return params;
}

}  // namespace

std::string ProducePage(std::string_view text, const TTagHandler& handler) {
    std::string page;
    page.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("<#", pos);
        if (open == std::string_view::npos) break;
        // The first ">" ends the tag, even one inside a quoted value.
        const size_t close = text.find('>', open + 2);
        if (close == std::string_view::npos) break;
        page.append(text.substr(pos, open - pos));
        const std::string_view inner = text.substr(open + 2, close - open - 2);
        size_t nameEnd = 0;
        while (nameEnd < inner.size() && !IsXmlSpace(inner[nameEnd])) ++nameEnd;
        page += handler(std::string(inner.substr(0, nameEnd)), ParseParams(inner.substr(nameEnd)));
        pos = close + 1;
    }
    page.append(text.substr(pos));
    return page;
}

std::string TagParam(const TTagParams& params, std::string_view name) {
    // When a name is repeated, the first pair wins.
    for (const auto& [key, value] : params)
        if (SameTextNoCase(key, name)) return value;
    return {};
}

}  // namespace orinthe
