// The document information of the user's own documents (title, category, set, author), kept in
// META elements named "title", "category", "set" and "author" (any case) with the value in their
// content attribute. Edits touch those elements only: every other byte of the file stays.
//
// Values are read and written as they stand in the document's bytes, entities decoded on reading
// and & " < > escaped on writing. Thread-safety: plain functions on the values and files given.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reading/Pages/Core/DocUtils.h"

namespace orinthe {

struct TDocumentInfo {
    std::string Title;
    int32_t Category = 0;
    int32_t Set = 0;
    std::string Author;

    friend bool operator==(const TDocumentInfo&, const TDocumentInfo&) = default;
};

// The fields UpdateDocumentInfoFile replaces.
inline constexpr uint32_t kInfoAuthor = 1;
inline constexpr uint32_t kInfoTitle = 2;
inline constexpr uint32_t kInfoSet = 4;
inline constexpr uint32_t kInfoCategory = 8;

// Empty strings and zeros for a document without those META elements; a later element of a name
// wins; an integer that is not one reads 0.
TDocumentInfo ReadDocumentInfo(const THTMLDocument& Document);
// Reads the file; raises the platform's file error when it cannot.
TDocumentInfo ReadDocumentInfoFile(const std::string& FileName);
// Updates every META element of the four names; a name without one gets a new element at the end
// of HEAD, in the order title, author, category, set.
void WriteDocumentInfo(THTMLDocument& Document, const TDocumentInfo& Info);
// The META names in lower case with their values, in the order WriteDocumentInfo adds them (for
// the editor, which sets them in the shown document).
std::vector<std::pair<std::string, std::string>> DocumentInfoMetaValues(const TDocumentInfo& Info);
// Replaces the fields chosen by Fields and writes the file through a temporary file and a
// rename; a file that cannot be written keeps its content and the error is raised.
void UpdateDocumentInfoFile(const std::string& FileName, const TDocumentInfo& Info,
                            uint32_t Fields);

}  // namespace orinthe
