// A small HTML tokenizer: splits a text into tags, comments, declarations and text runs, each a
// stretch of the original bytes, so that callers can edit one token and keep every other byte.
// Linear on any input: a "<" that no ">" follows is text, an unclosed comment runs to the end,
// a quote that never closes falls back to the first ">", script and style contents are one text
// run.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

enum class THTMLTokenKind : uint8_t { Text, StartTag, EndTag, Comment, Declaration };

struct THTMLToken {
    THTMLTokenKind Kind = THTMLTokenKind::Text;
    std::size_t Start = 0;
    std::size_t Length = 0;
    // The tag name in lower case; empty for other tokens.
    std::string Name;
};

std::vector<THTMLToken> TokenizeHTML(std::string_view Html);

// Where the tag that begins at Html[Lt] (a "<") ends: just past its ">". A ">" or "<" inside a
// value quoted right after "=" does not end it; a quote that never closes falls back to the first
// ">"; without any ">" the tag runs to the end.
std::size_t HTMLTagEnd(std::string_view Html, std::size_t Lt);

// One attribute of a tag's text: the name as written, the value's place in the tag text
// (without its quotes) and whether it has a value at all.
struct THTMLAttribute {
    std::string_view Name;
    std::size_t ValueStart = 0;
    std::size_t ValueLength = 0;
    bool HasValue = false;
};

// The attributes of a start tag's text ("<meta name=x content='y'>").
std::vector<THTMLAttribute> TagAttributes(std::string_view Tag);
// The value of the first attribute of that name (without case), entities decoded; empty when
// there is none.
std::string TagAttribute(std::string_view Tag, std::string_view Name);
// The text with its entities decoded, as UTF-8.
std::string DecodeHTMLText(std::string_view Text);

}  // namespace orinthe
