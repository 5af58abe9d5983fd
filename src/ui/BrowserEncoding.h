// The encoding of HTML documents the program shows but did not write (user and community
// documents): what a document declares for itself, and its text in UTF-8 for the view. The rules
// are the browser's own: a byte-order mark first, then the charset of a META element near the
// start, else UTF-8 when the bytes are valid UTF-8 and Windows-1252 when they are not. Pure
// functions, linear in the input; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orinthe {

// How many bytes of a document are searched for its declared charset.
inline constexpr std::size_t kCharsetScanLimit = 1024;

// The charset label a document declares in a META element (charset="...", or http-equiv
// Content-Type with a charset in its content) within its first kCharsetScanLimit bytes, lower
// case and trimmed; empty when it declares none. Comments are skipped and quoted attribute values
// never end a tag.
std::string DeclaredCharset(std::string_view document);

// The document in UTF-8, without a byte-order mark. A label no converter knows counts as none;
// bytes that do not fit the encoding become U+FFFD.
std::string DocumentToUtf8(std::string_view document);

}  // namespace orinthe
