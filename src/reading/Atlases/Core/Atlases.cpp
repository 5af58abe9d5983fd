/*
 * Turns an atlas book's attributes, the movie's addresses and the page templates into the plain
 * values and HTML that the atlas view works with. ReadAtlasAttributes gives the lookup books;
 * SeeAlsoLines walks them in order and asks a finder such as FindCityEntry for the city in each,
 * and MakeSeeAlsoPage places the resulting links in a template. ParseAtlasAddress turns an address
 * into a command for the view to run. No state is kept between calls.
 */
#include "reading/Atlases/Core/Atlases.h"

#include <cctype>
#include <exception>

#include "engine/Library/LibraryManagers.h"
#include "engine/Readers/BookReadingUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/PageProducers.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {

std::optional<TBookID> ReadBookIdentifier(const std::string& text) {
    const TNumberPair pair = ParseNumberPair(text);
    if (pair.First == -1 || pair.Second == -1) return std::nullopt;
    return TBookID{pair.First, pair.Second};
}

}  // namespace

TAtlasAttributes ReadAtlasAttributes(const TLibraryBook& book) {
    TAtlasAttributes result;
    result.InfoPanel = book.GetAttribute("InfoPanel") != "0";
    // Numbering starts at 1 and a gap ends the list: with lookup1 and lookup3 set, only lookup1 is
    // read. A value that is no identifier is passed over without ending it.
    for (int32_t n = 1;; ++n) {
        const std::string value = book.GetAttribute("lookup" + std::to_string(n));
        if (value.empty()) break;
        if (auto id = ReadBookIdentifier(value)) result.LookupBooks.push_back(*id);
    }
    result.Dictionary = ReadBookIdentifier(book.GetAttribute("dictionary"));
    return result;
}

std::optional<TAtlasCommand> ParseAtlasAddress(std::string_view url) {
    const std::string_view prefix = "or3:";
    if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest = url.substr(prefix.size());
    if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
    // The host up to the path; a query or fragment is not part of the argument.
    const std::size_t end = rest.find_first_of("?#");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    const std::size_t slash = rest.find('/');
    std::string host = LowerCaseAsciiText(rest.substr(0, slash));
    std::string_view path =
        slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    TAtlasCommand command;
    // Decoding comes after the splitting, so an encoded "/" or "?" in a name stays in the
    // argument: "A%2FB" becomes "A/B".
    command.Argument = PercentDecode(path);
    if (host == "city")
        command.Kind = TAtlasCommandKind::acCity;
    else if (host == "key")
        command.Kind = TAtlasCommandKind::acKey;
    else if (host == "ref")
        command.Kind = TAtlasCommandKind::acRef;
    return command;
}

std::string SeeAlsoLine(const std::string& link, const std::string& shortName,
                        const std::string& entryName) {
    return "<a href=\"" + EscapeHTML(link) + "\">" + EscapeHTML(shortName) + " - " +
           EscapeHTML(entryName) + "</a><br>";
}

std::string MakeSeeAlsoPage(const std::string& templateText,
                            const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return FormatText(templateText, joined);
}

std::string MakeMoviePage(const std::string& templateText, const std::string& movieUrl) {
    return ProducePage(templateText, [&](const std::string& tag, const TTagParams&) {
        return SameTextNoCase(tag, "movie") ? EscapeHTML(movieUrl) : std::string();
    });
}

std::vector<std::string> SeeAlsoLines(const std::vector<TBookID>& lookupBooks,
                                      const std::string& city, const TLibraryBookList& library,
                                      const TCityFinder& find) {
    std::vector<std::string> lines;
    for (const TBookID& id : lookupBooks) {
        const TLibraryBookPtr book = library.FindByID(id);
        // A book may be listed without a file name; there is nothing to open then.
        if (!book || book->FileName.empty()) continue;
        const std::optional<TCityEntry> entry = find(book, city);
        if (!entry) continue;
        lines.push_back(
            SeeAlsoLine(CreateExtendedBookURL(entry->Book.Pub, entry->Book.Book,
                                              {{"sec", static_cast<int64_t>(entry->Position)}}),
                        entry->ShortName, entry->EntryName));
    }
    return lines;
}

std::optional<TCityEntry> FindCityEntry(const TLibraryBookPtr& book, const std::string& city) {
    try {
        const std::shared_ptr<IBookReader> reader = OpenBookReader(book);
        const std::shared_ptr<ITOCReader> toc = reader->GetTOCReader();
        if (!toc) return std::nullopt;
        const bool utf8 = reader->IsUTF8();
        // The name is searched for in the book's own encoding: "Zürich" has two UTF-8 bytes for
        // its "ü" but one in Windows-1252, so an unconverted city would not match. The entry's
        // name is converted back below.
        const int32_t entry = toc->FindByName(utf8 ? city : Utf8ToWindows1252(city), -1, false);
        if (entry < 0) return std::nullopt;
        const std::string_view name = toc->GetEntryName(entry);
        return TCityEntry{book->GetBookID(), book->GetShortName(),
                          utf8 ? std::string(name) : Windows1252ToUtf8(name),
                          toc->GetEntryPosition(entry)};
    } catch (const std::exception& e) {
        // Logged and treated as no entry, so one unreadable book does not cost the lines of the
        // others.
        AddAppLog("Looking up " + city + " in " + book->Title + ": " + e.what());
        return std::nullopt;
    }
}

}  // namespace orinthe
