#include "maintenance/Library/Core/BookInfos.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/XmlValues.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/UserDates.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"
#include "reading/Pages/Core/DocUtils.h"
#include "study/ReadingPlanner/Core/PlanDates.h"

namespace orinthe {

namespace {

std::string DataFile(const char* name) {
    return GetDataFile(dfData, name);
}

std::string BookLink(TBookID id) {
    return std::string(kBookInfoLinkScheme) + "://book/?b=" + std::to_string(id.Book) +
           "&p=" + std::to_string(id.Pub);
}

// The value of a query pair as a number, or fallback.
int32_t NumberOr(std::string_view text, int32_t fallback) {
    int32_t value = 0;
    return xmlvalues::ParseInt32(text, value) ? value : fallback;
}

std::string FormatDosDate(int32_t dosDate) {
    if (dosDate <= 0) return {};
    const auto time = platform::DosDateTimeToDateTime(dosDate);
    return time ? FormatBookInfoDate(*time) : std::string();
}

std::string Authors(const TXMLBookpropertiesType& properties) {
    const TXMLAuthorsType authors = properties.Authors();
    std::string text;
    for (int32_t i = 0; i < authors.Count(); ++i) {
        const TXMLAuthorType author = authors.GetAuthor(i);
        if (i > 0) text += "; ";
        text += author.Last();
        if (!author.First().empty()) text += ", " + author.First();
    }
    return text;
}

std::string AttributesTable(const TXMLBookpropertiesType& properties) {
    const TXMLAttributesType attributes = properties.Attributes();
    if (attributes.Count() == 0) return {};
    std::string html = "<table border=\"0\">";
    for (int32_t i = 0; i < attributes.Count(); ++i) {
        const TXMLAttributeType attribute = attributes.GetAttribute(i);
        html += "<tr><td class=\"dataname\">" + EscapeHTML(attribute.Ident()) +
                "</td><td class=\"datavalue\">" + EscapeHTML(attribute.Value()) + "</td></tr>";
    }
    return html + "</table>";
}

}  // namespace

// TBookInfo -------------------------------------------------------------------------------------

void TBookInfo::MakePage() {
    Prepare();
    const std::string file = GetTemplateFile();
    std::string text;
    try {
        text = platform::ReadWholeFile(file);
    } catch (const platform::EFileError& e) {
        throw EBookInfoError("The page template \"" + file + "\" cannot be read (" + e.what() +
                             "). Reinstalling the program restores it.");
    }
    FPage = ProducePage(text, [this](const std::string& tag, const TTagParams& params) {
        return HandleTag(tag, params);
    });
}

// TMBPInfo --------------------------------------------------------------------------------------

void TMBPInfo::Prepare() {
    try {
        FProperties = LoadBookproperties(FBook.FileName);
    } catch (const std::exception& e) {
        throw EBookInfoError("The properties of \"" + FBook.Title +
                             "\" cannot be shown: " + e.what());
    }
}

std::string TMBPInfo::GetTemplateFile() const {
    return DataFile(kMBPInfoTemplate);
}

std::string TMBPInfo::HandleTag(const std::string& tag, const TTagParams&) {
    if (!FProperties) return {};
    const TXMLBookpropertiesType& p = *FProperties;
    const auto is = [&tag](const char* name) { return SameTextNoCase(tag, name); };
    if (is("linkback")) {
        if (FBook.SetIndex < 0) return {};
        return "<div class=\"linkback\"><a href=\"" + std::string(kBookInfoLinkScheme) +
               "://set/?s=" + std::to_string(FBook.SetIndex) +
               "\">&lt;&lt;&nbsp;Return to book list</a></div>";
    }
    if (is("attributes")) return AttributesTable(p);
    std::string text;
    if (is("title")) {
        text = p.Title();
    } else if (is("copyright")) {
        text = p.Copyright();
    } else if (is("authors")) {
        text = Authors(p);
    } else if (is("preparer")) {
        text = p.Preparer();
    } else if (is("version")) {
        try {
            text = std::to_string(p.Version());
        } catch (const EBookPropertiesError&) {
            // Absent or no number: the tag stays empty.
        }
    } else if (is("language")) {
        text = LanguageDisplayName(p.Language());
    } else if (is("PrintISBN")) {
        text = p.Isbn().Printed();
    } else if (is("SoftwareISBN")) {
        text = p.Isbn().Software();
    } else if (is("Category")) {
        text = p.Category();
    } else if (is("summary")) {
        text = p.Summary();
    } else if (is("datdate")) {
        const std::string dat =
            std::filesystem::path(FBook.FileName).replace_extension(".dat").string();
        const auto date = platform::FileExists(dat) ? platform::FileDate(dat) : std::nullopt;
        text = date ? FormatBookInfoDate(*date) : kUnknownDatDate;
    } else if (is("mbpdate")) {
        text = FormatDosDate(FBook.FileDate);
    } else if (is("permission")) {
        text = p.Permissions();
    } else if (is("bookid")) {
        text = std::to_string(FBook.PubNum) + ":" + std::to_string(FBook.BookNum);
    } else if (is("path")) {
        text = platform::FolderOfAnySeparator(FBook.FileName);
    }
    return EscapeHTML(text);
}

// TUWInfo ---------------------------------------------------------------------------------------

void TUWInfo::Prepare() {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(FBook.FileName, error);
    if (!error) FSize = size;
    if (const auto date = platform::FileDate(FBook.FileName)) FDate = *date;
    try {
        THTMLDocument document = THTMLDocument::LoadFromFile(FBook.FileName);
        // An 8-bit document's META text comes out as UTF-8, like the page.
        ForceUTF8Charset(document);
        FInfo = ReadDocumentInfo(document);
    } catch (const std::exception&) {
        // A document that cannot be read shows its file facts alone.
        FInfo = TDocumentInfo{};
    }
}

std::string TUWInfo::GetTemplateFile() const {
    return DataFile(kUWInfoTemplate);
}

std::string TUWInfo::HandleTag(const std::string& tag, const TTagParams&) {
    const auto is = [&tag](const char* name) { return SameTextNoCase(tag, name); };
    std::string text;
    if (is("title")) {
        text = FInfo.Title.empty() ? kNoTitleText : FInfo.Title;
    } else if (is("author")) {
        text = FInfo.Author.empty() ? kUnknownAuthorText : FInfo.Author;
    } else if (is("filesize")) {
        if (FSize) text = std::to_string(*FSize) + " bytes";
    } else if (is("moddate")) {
        if (FDate) text = FormatBookInfoDate(*FDate);
    } else if (is("filename")) {
        text = FBook.FileName;
    }
    return EscapeHTML(text);
}

// TSetInfo --------------------------------------------------------------------------------------

void TSetInfo::Prepare() {
    const TLibrarySetList& sets = FLibrary.Sets();
    if (FSetIndex < 0 || FSetIndex >= sets.Count())
        throw EBookInfoError("The set of \"" + FBook.Title +
                             "\" is no longer in the library. Refresh the library and try again.");
    FSet = sets.GetSet(FSetIndex);
}

std::string TSetInfo::GetTemplateFile() const {
    return DataFile(kSetInfoTemplate);
}

std::string TSetInfo::HandleTag(const std::string& tag, const TTagParams&) {
    if (!FSet) return {};
    if (SameTextNoCase(tag, "setname")) return EscapeHTML(FSet->LongName);
    if (!SameTextNoCase(tag, "data")) return {};
    std::string html;
    for (const TBookID& id : FSet->Books) {
        const TLibraryBookPtr volume = FLibrary.Books().FindByID(id);
        if (!volume || volume->FileName.empty()) continue;
        html += "<li><a href=\"" + EscapeHTML(BookLink(id)) + "\">" + EscapeHTML(volume->Title) +
                "</a><br /></li>";
    }
    return html;
}

// Choosing and following ------------------------------------------------------------------------

std::unique_ptr<TBookInfo> CreateBookInfo(const TLibraryBook& book,
                                          const TLibraryManager& library) {
    if (book.SetIndex >= 0) return std::make_unique<TSetInfo>(book, library);
    if (book.Origin == TBookOrigin::boLibrary) return std::make_unique<TMBPInfo>(book, library);
    return std::make_unique<TUWInfo>(book, library);
}

std::string MakeBookInfoPage(const TLibraryBook& book, const TLibraryManager& library) {
    std::unique_ptr<TBookInfo> info = CreateBookInfo(book, library);
    info->MakePage();
    return info->Page();
}

TBookInfoLink ParseBookInfoLink(const std::string& url) {
    TBookInfoLink link;
    const std::string_view whole(url);
    const std::string_view address = whole.substr(0, whole.find('#'));
    const size_t colon = address.find(':');
    if (colon == std::string_view::npos ||
        !SameTextNoCase(address.substr(0, colon), kBookInfoLinkScheme))
        return link;
    size_t at = colon + 1;
    while (at < address.size() && address[at] == '/') ++at;
    const std::string_view host = address.substr(at, address.find_first_of("/?", at) - at);
    const size_t q = address.find('?', at);
    const std::string_view query =
        q == std::string_view::npos ? std::string_view() : address.substr(q + 1);
    // name=value pairs, split at "&" and "?".
    std::vector<std::pair<std::string_view, std::string_view>> params;
    for (size_t start = 0; start <= query.size();) {
        const size_t end = std::min(query.find_first_of("&?", start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        if (const size_t eq = pair.find('='); eq != std::string_view::npos)
            params.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
        start = end + 1;
    }
    const auto number = [&params](std::string_view name, int32_t fallback) {
        for (const auto& [key, value] : params)
            if (SameTextNoCase(key, name)) return NumberOr(value, fallback);
        return fallback;
    };
    if (SameTextNoCase(host, "set")) {
        link.Kind = TBookInfoLink::TKind::lkSet;
        link.SetIndex = number("s", -1);
    } else if (SameTextNoCase(host, "book")) {
        link.Kind = TBookInfoLink::TKind::lkBook;
        link.Book = TBookID{number("p", 0), number("b", 0)};
    }
    return link;
}

std::optional<std::string> FollowBookInfoLink(const std::string& url,
                                              const TLibraryManager& library) {
    const TBookInfoLink link = ParseBookInfoLink(url);
    std::unique_ptr<TBookInfo> info;
    if (link.Kind == TBookInfoLink::TKind::lkSet) {
        if (link.SetIndex < 0 || link.SetIndex >= library.Sets().Count()) return std::nullopt;
        const TBookID first =
            library.GetFirstInstalledVolume(*library.Sets().GetSet(link.SetIndex));
        const TLibraryBookPtr book = first == TBookID{} ? nullptr : library.Books().FindByID(first);
        if (!book) return std::nullopt;
        // The link's set, also when the volume's own SetIndex names a later set that lists it.
        info = std::make_unique<TSetInfo>(*book, library, link.SetIndex);
        info->MakePage();
        return info->Page();
    }
    if (link.Kind == TBookInfoLink::TKind::lkBook) {
        if (link.Book.Pub < 0 || link.Book.Book <= 0) return std::nullopt;
        const TLibraryBookPtr book = library.Books().FindByID(link.Book);
        if (!book || book->FileName.empty()) return std::nullopt;
        info = std::make_unique<TMBPInfo>(*book, library);
        info->MakePage();
        return info->Page();
    }
    return std::nullopt;
}

// Languages and dates ---------------------------------------------------------------------------

std::string LanguageDisplayName(const std::string& code) {
    return LanguageDisplayName(code, DataFile(kLanguagesFileName));
}

std::string LanguageDisplayName(const std::string& code, const std::string& languagesFile) {
    if (code.empty() || !platform::FileExists(languagesFile)) return code;
    pugi::xml_document xml;
    try {
        if (!xmlvalues::LoadXmlDocument(xml, platform::ReadWholeFile(languagesFile), "Languages")
                 .empty())
            return code;
    } catch (const platform::EFileError&) {
        return code;
    }
    for (pugi::xml_node language : xml.document_element().children("Language"))
        if (SameTextNoCase(language.attribute("value").value(), code))
            return language.attribute("name").value();
    return code;
}

std::string FormatBookInfoDate(platform::TFileTime time) {
    // The two-second steps of the DOS dates the library keeps, so that every date of a page
    // reads alike.
    if (const auto dos = platform::DosDateTimeToDateTime(platform::DateTimeToDosDateTime(time)))
        time = *dos;
    return FormatDateTimeC(time);
}

}  // namespace orinthe
