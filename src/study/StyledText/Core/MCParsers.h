// Splits styled text into tokens: a tag ("<" up to and including the next ">", or the rest of
// the text when none follows), a word (up to a blank, "<", CR or LF), and line ends (one event
// for a run of CR and LF). Blanks after a token are skipped and reported as TrailingSpace; text
// that begins with a blank gives an empty first token. Linear in the text.
//
// Thread-safety: one parse at a time per parser.
#pragma once

#include <functional>
#include <string_view>

namespace orinthe {

class TMCParser {
  public:
    virtual ~TMCParser() = default;

    std::function<void()> OnNewLine;
    std::function<void(std::string_view Token, bool TrailingSpace)> OnToken;

    virtual void Parse(std::string_view Text);
};

}  // namespace orinthe
