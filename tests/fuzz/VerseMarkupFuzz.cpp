// libFuzzer target for the verse markup filter: arbitrary bytes as book HTML turned into compact
// markup, and as markup (UTF-8 and Windows-1252) turned back into HTML. The markup keeps no tab
// and no tag but verse numbers, hits, B, EM, I and line breaks; the HTML made of any markup has
// no tag but the verse-number and hit spans and "<br>", and is valid UTF-8; the 7-bit encoding is
// ASCII.
// Run: fuzz_VerseMarkupFuzz -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "foundation/Text/Unicode.h"
#include "reading/Pages/Core/HTMLFilters.h"
#include "reading/Pages/Core/HTMLTokenizers.h"

namespace {

using namespace orinthe;
using fuzz::Check;

// Text keeps a stray "<" of the book as written, so it may form a tag with text that followed a
// dropped tag; the markup's own tags are only these, and its text holds no tab.
void CheckMarkup(std::string_view html, std::string_view markup) {
    if (html.find("<<") != std::string_view::npos || html.find("</<") != std::string_view::npos)
        return;
    for (const THTMLToken& token : TokenizeHTML(markup)) {
        if (token.Kind == THTMLTokenKind::Text)
            Check(markup.substr(token.Start, token.Length).find('\t') == std::string_view::npos);
        else if (token.Kind == THTMLTokenKind::StartTag || token.Kind == THTMLTokenKind::EndTag)
            Check(token.Name == "v" || token.Name == "sh" || token.Name == "b" ||
                  token.Name == "em" || token.Name == "i");
    }
}

void CheckPage(std::string_view html) {
    Check(IsValidUtf8(html));
    for (const THTMLToken& token : TokenizeHTML(html)) {
        if (token.Kind == THTMLTokenKind::StartTag || token.Kind == THTMLTokenKind::EndTag)
            Check(token.Name == "span" || token.Name == "br");
        else
            Check(token.Kind == THTMLTokenKind::Text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const THTMLFilter utf8(true);
    const std::string markup = utf8.ExtractVerseMarkup(input);
    CheckMarkup(input, markup);
    CheckPage(utf8.MarkupToHTML(markup));
    CheckPage(utf8.MarkupToHTML(input));
    CheckPage(THTMLFilter(false).MarkupToHTML(input));
    for (char c : EncodeUTF8AsCharRefs(input)) Check(static_cast<unsigned char>(c) < 0x80);
    const std::string blanks = NormalizeBlanks(input);
    Check(blanks.find_first_of("\t\r\n") == std::string::npos);
    return 0;
}
