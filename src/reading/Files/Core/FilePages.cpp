/*
 * Sorts files by extension into pictures, HTML, plain pages and refused ones, and builds the page
 * that shows a picture. Both jobs start from the part of the path after the last slash.
 */
#include "reading/Files/Core/FilePages.h"

#include "foundation/GlobalUtils.h"

#include <array>
#include <cctype>

namespace orinthe {

namespace {

// The extension with its dot, in lower case. It is cut from the file name alone, so a dot in a
// folder name does not count: "/a.b/README" gives an empty string, which ClassifyFile refuses.
std::string LowerExtension(std::string_view fileName) {
    const std::string name = FileNamePart(fileName);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool OneOf(const std::string& ext, std::initializer_list<const char*> list) {
    for (const char* item : list)
        if (ext == item) return true;
    return false;
}

std::string EncodeAddressPart(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Unsigned first: where char is signed, a byte above 127 would be negative, outside what
        // isalnum accepts and a negative index into kHex. A space (0x20) becomes "%20".
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

TFileShow ClassifyFile(std::string_view fileName) {
    const std::string ext = LowerExtension(fileName);
    if (OneOf(ext, {".gif", ".jpg", ".jpeg", ".png", ".bmp"})) return TFileShow::fsPicture;
    if (OneOf(ext, {".html", ".htm"})) return TFileShow::fsHtml;
    if (OneOf(ext, {".txt", ".svg"})) return TFileShow::fsPage;
    return TFileShow::fsRefused;
}

bool IsPictureFile(std::string_view fileName) {
    return ClassifyFile(fileName) == TFileShow::fsPicture;
}

bool IsHtmlFile(std::string_view fileName) {
    return ClassifyFile(fileName) == TFileShow::fsHtml;
}

std::string FileNamePart(std::string_view fileName) {
    const std::size_t slash = fileName.rfind('/');
    // A path without a slash is returned whole; one that ends in a slash gives an empty name.
    return std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
}

std::string MakePicturePage(const std::string& templateText, std::string_view fileName) {
    return FormatText(templateText, EncodeAddressPart(FileNamePart(fileName)));
}

std::string PictureCaption(const std::string& caption) {
    return caption.empty() ? std::string(kImageCaption) : caption;
}

std::string FileFrameCaption(const std::string& caption, const std::string& fileName) {
    return caption.empty() ? fileName : caption;
}

}  // namespace orinthe
