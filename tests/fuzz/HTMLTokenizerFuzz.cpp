// libFuzzer target for the HTML tokenizer: arbitrary bytes as a page. The tokens cover the text
// in order without gap or overlap; tags and comments start with "<", a start tag runs to where
// HTMLTagEnd says and an end tag to its first ">", each naming itself in lower case; the attributes
// of a start tag lie within it; text without "&" decodes to itself. Run: fuzz_HTMLTokenizerFuzz
// -max_total_time=60
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "reading/Pages/Core/HTMLTokenizers.h"

namespace {

using namespace orinthe;
using fuzz::Check;

void CheckTag(std::string_view html, const THTMLToken& token) {
    const std::string_view tag = html.substr(token.Start, token.Length);
    // A start tag runs to where HTMLTagEnd says; an end tag to its first ">".
    if (token.Kind == THTMLTokenKind::StartTag)
        Check(HTMLTagEnd(html, token.Start) == token.Start + token.Length);
    else
        Check(tag.find('>') == tag.size() - 1);
    for (char c : token.Name) Check(!(c >= 'A' && c <= 'Z'));
    Check(tag.find(token.Name) != std::string_view::npos ||
          tag.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string_view::npos);
    if (token.Kind != THTMLTokenKind::StartTag) return;
    for (const THTMLAttribute& attribute : TagAttributes(tag)) {
        Check(attribute.ValueStart + attribute.ValueLength <= tag.size());
        Check(attribute.Name.data() >= tag.data() &&
              attribute.Name.data() + attribute.Name.size() <= tag.data() + tag.size());
        if (!attribute.Name.empty()) (void)TagAttribute(tag, attribute.Name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    size_t next = 0;
    for (const THTMLToken& token : TokenizeHTML(html)) {
        Check(token.Start == next && token.Length > 0);
        next = token.Start + token.Length;
        Check(next <= html.size());
        switch (token.Kind) {
            case THTMLTokenKind::Text: {
                const std::string_view text = html.substr(token.Start, token.Length);
                if (text.find('&') == std::string_view::npos) Check(DecodeHTMLText(text) == text);
                break;
            }
            case THTMLTokenKind::StartTag:
            case THTMLTokenKind::EndTag:
                Check(html[token.Start] == '<');
                CheckTag(html, token);
                break;
            default:
                Check(html[token.Start] == '<');
                break;
        }
    }
    Check(next == html.size());
    (void)DecodeHTMLText(html);
    return 0;
}
