// The rules of the file view: which files it shows and how, the page it builds around a picture
// from "imgtemplate.html", its caption and its content link. The picture page is built in
// memory and shown on the picture's folder; the picture's name enters it only as an encoded
// relative address, so no name can add markup to the page.
//
// Thread-safety: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace orinthe {

inline constexpr const char* kImageTemplateFile = "imgtemplate.html";
inline constexpr const char* kImageCaption = "Image";
inline constexpr const char* kMissingImageTemplateText =
    "The HTML template for showing image files is missing from your Orinthe installation.";

// How the view shows a file.
enum class TFileShow {
    fsPicture,  // inside the picture page
    fsHtml,     // an HTML document, indexed first
    fsPage,     // shown by the browser as it is (plain text, SVG)
    fsRefused,  // the browser would only download it
};

// By the extension, without regard to case: ".gif", ".jpg", ".jpeg", ".png", ".bmp" are
// pictures, ".html" and ".htm" HTML, ".txt" and ".svg" pages, anything else refused.
TFileShow ClassifyFile(std::string_view fileName);
bool IsPictureFile(std::string_view fileName);
bool IsHtmlFile(std::string_view fileName);

// The file-name part of a path ("/" ends a folder).
std::string FileNamePart(std::string_view fileName);

// The template with its one "%s" replaced by the picture's file name as a relative address
// (every byte but letters, digits and "-._~" percent-encoded), to be shown on the picture's
// folder. Other "%" signs of the template stay as they are.
std::string MakePicturePage(const std::string& templateText, std::string_view fileName);

// The caption a picture gets when its link names none.
std::string PictureCaption(const std::string& caption);
// The window caption: the caption, or the file name when it is empty.
std::string FileFrameCaption(const std::string& caption, const std::string& fileName);

}  // namespace orinthe
