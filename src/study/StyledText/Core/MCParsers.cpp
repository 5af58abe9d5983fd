/*
 * Walks the text once from left to right and reports tokens and line ends through the two
 * callbacks, which may be left unset. Token views point into Text, so a listener that keeps one
 * must copy it.
 */
#include "study/StyledText/Core/MCParsers.h"

namespace orinthe {

namespace {

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

void TMCParser::Parse(std::string_view Text) {
    std::size_t pos = 0;
    const std::size_t size = Text.size();
    while (pos < size) {
        if (IsLineEnd(Text[pos])) {
            while (pos < size && IsLineEnd(Text[pos])) ++pos;
            if (OnNewLine) OnNewLine();
            continue;
        }
        const std::size_t start = pos;
        if (Text[pos] == '<') {
            const std::size_t gt = Text.find('>', pos + 1);
            pos = gt == std::string_view::npos ? size : gt + 1;
        } else {
            // "hit</sh>, and" gives "hit", "</sh>", "," with a trailing blank, then "and". At a
            // blank the token is empty, and the loop below moves on.
            while (pos < size && Text[pos] != ' ' && Text[pos] != '<' && !IsLineEnd(Text[pos]))
                ++pos;
        }
        const std::string_view token = Text.substr(start, pos - start);
        bool trailingSpace = false;
        while (pos < size && Text[pos] == ' ') {
            ++pos;
            trailingSpace = true;
        }
        if (OnToken) OnToken(token, trailingSpace);
    }
}

}  // namespace orinthe
