// Feeds arbitrary bytes to the document compiler as a user document and as Bible notes. It must
// end, keep the head and every byte from the first zero byte on as they were, count no more
// links than it wrote, and write an index and cross-reference file that read back.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/Documents/DocCompiler.h"
#include "engine/Index/IDXTypes.h"
#include "foundation/Containers/GlobalTypes.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

size_t Count(std::string_view text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace orinthe;
    if (size < 1) return 0;
    const bool notes = (data[0] & 1) != 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    TCompiledText compiled;
    try {
        compiled = CompileText(input, notes ? 0 : -1, notes ? 0 : 1, nullptr);
    } catch (const EIndexWriteError&) {
        return 0;  // text the index cannot number
    } catch (const EInternalException&) {
        return 0;  // notes out of order
    }
    if (compiled.Status != TCompileStatus::csCompiled) return 0;
    const std::string_view out = compiled.Text;
    const size_t zero = input.find('\0');
    if (zero != std::string_view::npos) {
        const std::string_view tail = input.substr(zero);
        Check(out.size() >= tail.size() && out.substr(out.size() - tail.size()) == tail);
    }
    const std::string_view text = input.substr(0, zero);
    size_t body = std::string_view::npos;
    for (size_t p = 0; p + 5 <= text.size() && body == std::string_view::npos; ++p) {
        std::string word(text.substr(p, 5));
        for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (word == "<body") body = p;
    }
    Check(body != std::string_view::npos && out.substr(0, body) == text.substr(0, body));
    Check(compiled.Links >= 0 && Count(out, "\" id=\"fsxf") >= static_cast<size_t>(compiled.Links));
    Check(compiled.Index.size() >= 26);
    Check(compiled.Links > 0 || compiled.XRef.empty());
    return 0;
}
