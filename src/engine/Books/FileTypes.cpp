/*
 * Sorts file names into kinds by the extension of their last path segment, and derives index and
 * cross-reference names by one shared rule. The functions work on the text of the name and do not
 * touch the disk.
 */
#include "engine/Books/FileTypes.h"

#include <filesystem>

#include "foundation/GlobalUtils.h"

namespace orinthe {
namespace {

// The extension of the last path segment, dot included; empty when there is none.
std::string_view Extension(std::string_view fileName) {
    const size_t slash = fileName.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A dot at place 0 begins a hidden name, not an extension: "a/.html" gives nothing, "a/b.HTM"
    // gives ".HTM".
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

std::string CompanionName(const std::string& fileName, int32_t publisher, const char* extension) {
    if (publisher == kDocumentPublisher) return fileName + extension;
    // A name without an extension gains one here: "Book" and "Book.dat" both become "Book.idx".
    return std::filesystem::path(fileName).replace_extension(extension).string();
}

}  // namespace

bool IsHTMLFileName(std::string_view fileName) {
    const size_t slash = fileName.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // The size test covers an empty name and one that ends in '/'. Without this line ".notes.html"
    // would pass, since its extension is ".html".
    if (nameStart < fileName.size() && fileName[nameStart] == '.') return false;
    const std::string_view ext = Extension(fileName);
    return SameTextNoCase(ext, ".html") || SameTextNoCase(ext, ".htm");
}

bool IsVerseListFileName(std::string_view fileName) {
    return SameTextNoCase(Extension(fileName), ".vrs");
}

std::string IndexFileNameFor(const std::string& fileName, int32_t publisher) {
    return CompanionName(fileName, publisher, ".idx");
}

std::string XRefFileNameFor(const std::string& fileName, int32_t publisher) {
    return CompanionName(fileName, publisher, ".xrf");
}

}  // namespace orinthe
