// The rules of the atlas view: what an atlas book's attributes say (the books a city is looked
// up in, the dictionary, whether the info panel shows), the movie's commands (addresses of the
// scheme "or3": "city", "key", "ref"), the see-also lines of a city and the two pages the view
// shows: the movie page from "swftemplate.html" (its tag "movie") and the see-also page from
// "seealso.html" (its one "%s").
//
// Thread-safety: pure functions, except FindCityEntries, which opens books of the library (GUI
// thread, like the library manager).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

inline constexpr const char* kAtlasScheme = "or3";
inline constexpr const char* kMovieTemplateFile = "swftemplate.html";
inline constexpr const char* kSeeAlsoTemplateFile = "seealso.html";
inline constexpr const char* kNoCityCaption = "(none)";
// Movies larger than this are not played.
inline constexpr std::size_t kMaxMovieSize = 64u << 20;

struct TAtlasAttributes {
    bool InfoPanel = true;
    std::vector<TBookID> LookupBooks;
    std::optional<TBookID> Dictionary;
};

// "InfoPanel" = "0" hides the panel; "lookup1", "lookup2", ... until the first that is absent,
// each "publisher-book" (an identifier with a part that is not a number is skipped);
// "dictionary" the same way.
TAtlasAttributes ReadAtlasAttributes(const TLibraryBook& book);

enum class TAtlasCommandKind { acNone, acCity, acKey, acRef };
struct TAtlasCommand {
    TAtlasCommandKind Kind = TAtlasCommandKind::acNone;
    std::string Argument;  // decoded
    bool operator==(const TAtlasCommand&) const = default;
};
// An address of the movie: none when its scheme is not "or3" (compared with case); otherwise the
// command named by the host and the path without its leading "/", percent-decoded ("+" stays);
// an unknown command is acNone.
std::optional<TAtlasCommand> ParseAtlasAddress(std::string_view url);

// '<a href="%s">%s - %s</a><br>' with the link, the book's short name and the entry's name,
// each escaped.
std::string SeeAlsoLine(const std::string& link, const std::string& shortName,
                        const std::string& entryName);
// The template with its first "%s" replaced by the lines, one per line.
std::string MakeSeeAlsoPage(const std::string& templateText, const std::vector<std::string>& lines);
// The template with its tags "movie" (without regard to case) replaced by the movie's address,
// escaped.
std::string MakeMoviePage(const std::string& templateText, const std::string& movieUrl);

// The see-also lines of a city: for each lookup book the library holds, in order, its
// table-of-contents entry of that name (opened through Open), linked at the entry's position.
// A book that cannot be read is skipped.
struct TCityEntry {
    TBookID Book;
    std::string ShortName;
    std::string EntryName;  // UTF-8
    int32_t Position = 0;
};
using TCityFinder =
    std::function<std::optional<TCityEntry>(const TLibraryBookPtr& book, const std::string& city)>;
std::vector<std::string> SeeAlsoLines(const std::vector<TBookID>& lookupBooks,
                                      const std::string& city, const TLibraryBookList& library,
                                      const TCityFinder& find);
// The finder over the books' own readers.
std::optional<TCityEntry> FindCityEntry(const TLibraryBookPtr& book, const std::string& city);

}  // namespace orinthe
