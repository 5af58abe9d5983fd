// The library writer: the files that make a folder a library, written from descriptions made in
// code, so that tests (and the sample library) build whole small libraries. A book's properties
// file (".mbp", through the engine's own binding, engine/Library/BookPropertiesModel.h), set
// files (".set", with the key names of engine/Library/LibrarySets.h) and cross-reference
// property files (".mxp", "name=value" lines).
//
// Pure functions apart from the Write functions, which create missing folders and write each
// file through a temporary file. Safe from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Library/LibraryBooks.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

struct TBookPropertiesDesc {
    int32_t Pub = 1;
    int32_t Book = 1;
    std::string BookType = "btLiterature";
    std::string SubType;
    std::string Title = "Book";
    std::string ShortName;
    std::vector<TAuthor> Authors;
    std::string Preparer;
    std::string Copyright;
    std::string Permissions;
    std::string Summary;
    std::string SoftwareIsbn;
    std::string PrintedIsbn;
    std::optional<int32_t> Version;
    std::string Language;
    std::string Category;
    // Absent elements when nullopt.
    std::optional<bool> HasRedWords = false;
    std::optional<bool> HasStrongs = false;
    std::optional<bool> HasOT = false;
    std::optional<bool> HasNT = false;
    std::optional<bool> HasApoc = false;
    std::optional<bool> AlwaysShowTOC;
    std::vector<std::string> Fonts;
    // ident, value
    std::vector<std::pair<std::string, std::string>> Attributes;
    // Written in Windows-1252 with that encoding declared, rather than UTF-8.
    bool EightBit = false;
};

// The bytes of the ".mbp" file.
std::string BookPropertiesFileText(const TBookPropertiesDesc& desc);
void WriteBookProperties(const TBookPropertiesDesc& desc, const std::string& fileName);

struct TSetFileDesc {
    std::vector<TBookID> Volumes;
    std::string LongName;
    std::string ShortName;
    std::string Category;
    // The "Count" value as written; by default the number of volumes.
    std::optional<std::string> Count;
    // Between publisher and book number.
    char Separator = '-';
};

std::string SetFileText(const TSetFileDesc& desc);
void WriteSetFile(const TSetFileDesc& desc, const std::string& fileName);

struct TXRefPropertiesDesc {
    int32_t Pub = 0;
    int32_t Book = 1;
    std::string Title = "Cross References";
    std::string Books;
};

std::string XRefPropertiesText(const TXRefPropertiesDesc& desc);
void WriteXRefProperties(const TXRefPropertiesDesc& desc, const std::string& fileName);

// Writes a library book into folder: "<baseName>.mbp", and "<baseName>.dat" and ".map" when
// text is given. Returns the ".mbp" file's full name.
std::string WriteLibraryBook(const std::string& folder, const std::string& baseName,
                             const TBookPropertiesDesc& properties,
                             const TBookDesc* text = nullptr);

}  // namespace orinthe
