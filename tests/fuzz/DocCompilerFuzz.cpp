// Feeds arbitrary bytes to the document compiler as a user document and as Bible notes; the first
// byte chooses (bit 0: notes; bit 1: the bytes are a body, put into a page of their own, so that
// nearly every input reaches the scan). The compile must end and, for a user document, succeed:
// it keeps the head and every byte from the first zero byte on as they were, counts no more
// links than it wrote, and writes an index. Taking out the links it made gives back the whole
// input when the input holds nothing of the program's own (old links, hit anchors), which the
// compiler replaces or removes, and otherwise at least the text outside tags.
// Run: fuzz_DocCompilerFuzz -dict=tests/fuzz/dict/DocCompilerFuzz.dict
// tests/fuzz/corpus/DocCompilerFuzz
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Documents/DocCompiler.h"
#include "engine/Documents/NoteFiles.h"
#include "engine/Index/IDXTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"

namespace {

using namespace orinthe;

void Check(bool ok) {
    if (!ok) std::abort();
}

size_t Count(std::string_view text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool ContainsNoCase(std::string_view text, std::string_view what) {
    return LowerCaseAsciiText(text).find(what) != std::string::npos;
}

// The text with every link the compiler writes ("<A href="http://server/..." id="fsxfN">text</A>"
// or the same with class="fsstrongs") replaced by its text.
std::string WithoutCompilerLinks(std::string_view text) {
    const std::string start = "<A href=\"" + GetLinkServerURL() + "/";
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(start); at != std::string_view::npos; at = text.find(start, from)) {
        const size_t tagEnd = text.find('>', at);
        const std::string_view tag =
            tagEnd == std::string_view::npos ? std::string_view() : text.substr(at, tagEnd - at);
        const bool ours = tag.find('<', 1) == std::string_view::npos &&
                          (tag.find("\" id=\"fsxf") != std::string_view::npos ||
                           tag.ends_with("\" class=\"fsstrongs\""));
        const size_t close = ours ? text.find("</A>", tagEnd) : std::string_view::npos;
        if (close == std::string_view::npos) {
            // The input's own text that only begins like a link.
            out.append(text.substr(from, at + 1 - from));
            from = at + 1;
            continue;
        }
        out.append(text.substr(from, at - from));
        out.append(text.substr(tagEnd + 1, close - tagEnd - 1));
        from = close + 4;
    }
    out.append(text.substr(from));
    return out;
}

// The bytes outside "<...>", a tag running to the next ">".
std::string TextOutsideTags(std::string_view text) {
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (c == '<') inTag = true;
        if (!inTag) out += c;
        if (c == '>') inTag = false;
    }
    return out;
}

// A note as the one reader of the note layout finds it.
bool HoldsNoteAnchor(std::string_view text) {
    TNoteFileParts parts;
    SplitNoteFile(text, parts);
    return !parts.Notes.empty();
}

// What the compiler replaces or removes: its own links and the search-hit anchors of saved pages.
bool HoldsProgramMarkup(std::string_view text) {
    for (const char* mark : {"fsxf", "fsstrongs", "fssm", "id=fs", ".asp", "<a href=\"http"})
        if (ContainsNoCase(text, mark)) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool notes = (data[0] & 1) != 0;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 2) != 0) input = "<html><head></head><body>" + input + "</body></html>";
    TCompiledText compiled;
    try {
        compiled = CompileText(input, notes ? 0 : -1, notes ? 0 : 1, nullptr);
    } catch (const std::exception&) {
        // Only notes can be refused: their anchors name positions that may go back or jump past
        // what the index can code. A user document always compiles.
        Check(notes && HoldsNoteAnchor(input));
        return 0;
    }
    if (compiled.Status != TCompileStatus::csCompiled) {
        Check(!ContainsNoCase(input.substr(0, input.find('\0')), "<body"));
        return 0;
    }
    const std::string_view out = compiled.Text;
    const size_t zero = input.find('\0');
    if (zero != std::string::npos) {
        const std::string_view tail = std::string_view(input).substr(zero);
        Check(out.size() >= tail.size() && out.substr(out.size() - tail.size()) == tail);
    }
    const std::string_view text = std::string_view(input).substr(0, zero);
    const size_t body = LowerCaseAsciiText(text).find("<body");
    Check(body != std::string::npos && out.substr(0, body) == text.substr(0, body));
    Check(compiled.Links >= 0 && Count(out, "\" id=\"fsxf") >= static_cast<size_t>(compiled.Links));
    Check(compiled.Index.size() >= 26);
    Check(compiled.Links > 0 || compiled.XRef.empty());

    // The user's text survives: only the compiler's own markup comes and goes.
    const std::string restored = WithoutCompilerLinks(out);
    if (!HoldsProgramMarkup(input)) Check(restored == input);
    // Where the compiler took out markup of its own (hit anchors, links it replaced), only tags
    // went. Quotes may hide a ">" inside a tag, which the simple tag rule here cannot see.
    if (input.find_first_of("\"'") == std::string::npos)
        Check(TextOutsideTags(restored) == TextOutsideTags(input));
    return 0;
}
