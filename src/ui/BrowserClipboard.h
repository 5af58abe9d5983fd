// The clipboard of the browser views: a copy puts HTML and its plain text on the clipboard
// together, for programs that take either. GUI thread only.
#pragma once

#include <string>

namespace orinthe {

// Replaces the clipboard's content with the HTML (UTF-8) and its plain text.
void PutHtmlOnClipboard(const std::string& html, const std::string& text);

}  // namespace orinthe
