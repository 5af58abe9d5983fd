#include "engine/Documents/NoteFiles.h"

#include <cstdlib>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "foundation/Text/ParseUtils.h"
#include "platform/Files.h"

namespace orinthe {

std::string GetNoteFileName(const std::string& desktopFolder, int32_t publisher, int32_t book,
                            bool perBook) {
    std::string name = platform::WithTrailingSlash(desktopFolder);
    if (perBook) {
        // The magnitude in 64 bits: the book number of INT32_MIN has no positive int32.
        name += std::to_string(publisher) + "-" + std::to_string(std::llabs(int64_t{book}));
    } else {
        name += kBibleNotesName;
    }
    return name + kNotesFileExt;
}

std::string NoteAnchorTag(uint32_t key) {
    return "<a id=\"" + std::to_string(key) + "\"></a>";
}

std::optional<uint32_t> ReadNoteAnchor(std::string_view text, size_t pos, size_t& end) {
    if (pos + 2 >= text.size() || text[pos] != '<' || LowerCaseAscii(text[pos + 1]) != 'a')
        return std::nullopt;
    const char after = text[pos + 2];
    if (after != ' ' && after != '\t' && after != '\r' && after != '\n') return std::nullopt;
    const size_t tagEnd = FindTagEnd(text, pos);
    if (tagEnd == kNoPos) return std::nullopt;
    const std::vector<TTagAttribute> attributes =
        ReadTagAttributes(text.substr(pos + 2, tagEnd - pos - 2));
    const TTagAttribute* id = FindTagAttribute(attributes, "id");
    if (id == nullptr) return std::nullopt;
    const std::string_view digits = id->Value;
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    uint64_t key = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        key = key * 10 + static_cast<uint64_t>(c - '0');
    }
    if (key > UINT32_MAX) return std::nullopt;
    end = tagEnd + 1;
    constexpr std::string_view kClose = "</a>";
    if (end + kClose.size() <= text.size() &&
        LowerCaseAsciiText(text.substr(end, kClose.size())) == kClose)
        end += kClose.size();
    return static_cast<uint32_t>(key);
}

size_t FindNoteAnchor(std::string_view text, size_t from, uint32_t key) {
    int64_t last = -1;
    for (size_t pos = text.find('<', from); pos != std::string_view::npos;
         pos = text.find('<', pos + 1)) {
        size_t end = 0;
        const std::optional<uint32_t> found = ReadNoteAnchor(text, pos, end);
        if (!found || !NoteAnchorAscends(last, *found)) continue;
        if (*found == key) return end;
        if (*found > key) break;
    }
    return std::string_view::npos;
}

bool NoteAnchorAscends(int64_t& last, uint32_t key) {
    if (int64_t{key} <= last) return false;
    last = key;
    return true;
}

}  // namespace orinthe
