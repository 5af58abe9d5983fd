// Kinds of files by their names, and the names of the files the document compiler writes beside
// a compiled file. The user's documents and downloaded pages (publisher -1) keep their whole
// name and add ".idx" or ".xrf" ("Sermon.htm.idx"), so that "Sermon.htm" and "Sermon.html" in
// one folder keep apart; notes files and book files replace their extension ("Book.idx"). The
// search, the ".xrf" reader and the removal of a document name these files through the
// functions below. Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orinthe {

// The publisher number of the user's documents and downloaded pages.
inline constexpr int32_t kDocumentPublisher = -1;

// A user's HTML file: the extension, without regard to case, is ".html" or ".htm", and the name
// is not hidden (it does not begin with "."). The scanners, the folder sync and the file handlers
// all take documents by this rule.
bool IsHTMLFileName(std::string_view fileName);
// The extension, without regard to case, is ".vrs".
bool IsVerseListFileName(std::string_view fileName);

// The word index of a compiled file of that publisher.
std::string IndexFileNameFor(const std::string& fileName, int32_t publisher);
// Its cross-reference file.
std::string XRefFileNameFor(const std::string& fileName, int32_t publisher);

}  // namespace orinthe
