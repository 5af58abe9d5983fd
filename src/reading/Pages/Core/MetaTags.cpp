/*
 * Reads and writes four document fields held in META elements, changing the HTML in place by byte
 * position. Reading maps each META start tag to a field by its name attribute and takes the
 * content value. Writing first collects one edit for each matching element, applies them from the
 * end, and then inserts elements for the fields that had none. The file update chains these steps:
 * load, read, overlay the chosen fields, write, save.
 */
#include "reading/Pages/Core/MetaTags.h"

#include <array>
#include <charconv>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"

namespace orinthe {

namespace {

// The values index kFieldNames and the present array in WriteDocumentInfo, so both lists must keep
// the same order, with fNone last and outside the arrays.
enum TField : uint8_t { fTitle, fAuthor, fCategory, fSet, fNone };
// The order of new elements.
constexpr std::array<std::string_view, 4> kFieldNames = {"title", "author", "category", "set"};

TField FieldOf(std::string_view name) {
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (SameTextNoCase(name, kFieldNames[i])) return static_cast<TField>(i);
    }
    return fNone;
}

// The whole text must be a number: "12" gives 12, while "12x", " 12", an empty text and the
// overflowing "3000000000" give 0. A leading "+" is skipped by hand because from_chars does not
// accept one.
int32_t IntegerOrZero(std::string_view text) {
    int32_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last ? value : 0;
}

// Returns the plain value, integers in decimal. Callers that put it into HTML must escape it
// themselves.
std::string FieldValue(const TDocumentInfo& info, TField field) {
    switch (field) {
        case fTitle:
            return info.Title;
        case fAuthor:
            return info.Author;
        case fCategory:
            return std::to_string(info.Category);
        case fSet:
            return std::to_string(info.Set);
        case fNone:
            break;
    }
    return {};
}

// The field a META tag holds, by its name attribute.
TField MetaField(std::string_view tag) {
    // The first name attribute settles the field, even when its value is none of the four.
    for (const THTMLAttribute& attribute : TagAttributes(tag)) {
        if (SameTextNoCase(attribute.Name, "name"))
            return FieldOf(DecodeHTMLText(tag.substr(attribute.ValueStart, attribute.ValueLength)));
    }
    return fNone;
}

}  // namespace

TDocumentInfo ReadDocumentInfo(const THTMLDocument& Document) {
    TDocumentInfo info;
    for (const THTMLToken& token : Document.Tokens()) {
        if (token.Kind != THTMLTokenKind::StartTag || token.Name != "meta") continue;
        const std::string_view tag = Document.TokenText(token);
        const TField field = MetaField(tag);
        if (field == fNone) continue;
        // A matching element without a content attribute yields an empty value, which still
        // overwrites what an earlier element set.
        const std::string value = TagAttribute(tag, "content");
        switch (field) {
            case fTitle:
                info.Title = value;
                break;
            case fAuthor:
                info.Author = value;
                break;
            case fCategory:
                info.Category = IntegerOrZero(value);
                break;
            case fSet:
                info.Set = IntegerOrZero(value);
                break;
            case fNone:
                break;
        }
    }
    return info;
}

TDocumentInfo ReadDocumentInfoFile(const std::string& FileName) {
    return ReadDocumentInfo(THTMLDocument::LoadFromFile(FileName));
}

// The values are not escaped, unlike those WriteDocumentInfo puts into the bytes.
std::vector<std::pair<std::string, std::string>> DocumentInfoMetaValues(const TDocumentInfo& Info) {
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < kFieldNames.size(); ++i)
        values.emplace_back(kFieldNames[i], FieldValue(Info, static_cast<TField>(i)));
    return values;
}

// Elements of the same name all receive the same value, so a later read finds it whichever of them
// counts. Fields seen here are marked in present, and only the others are added afterwards.
void WriteDocumentInfo(THTMLDocument& Document, const TDocumentInfo& Info) {
    std::array<bool, 4> present{};
    // Edits run from the end, so that the places of earlier tokens stay.
    struct TEdit {
        std::size_t Start, Length;
        std::string Text;
    };
    std::vector<TEdit> edits;
    for (const THTMLToken& token : Document.Tokens()) {
        if (token.Kind != THTMLTokenKind::StartTag || token.Name != "meta") continue;
        const std::string_view tag = Document.TokenText(token);
        const TField field = MetaField(tag);
        if (field == fNone) continue;
        present[field] = true;
        const std::string value = EscapeHTML(FieldValue(Info, field));
        bool done = false;
        for (const THTMLAttribute& attribute : TagAttributes(tag)) {
            if (!SameTextNoCase(attribute.Name, "content")) continue;
            // The byte before the value tells its quoting, since ValueStart lies just behind an
            // opening quote.
            const bool quoted =
                attribute.HasValue && attribute.ValueStart > 0 &&
                (tag[attribute.ValueStart - 1] == '"' || tag[attribute.ValueStart - 1] == '\'');
            // Here the value's bytes alone are exchanged, and the quotes around them stay.
            if (quoted && tag[attribute.ValueStart - 1] == '"') {
                edits.push_back({token.Start + attribute.ValueStart, attribute.ValueLength, value});
            } else {
                // An unquoted or single-quoted value is written again in double quotes.
                const std::size_t nameStart =
                    static_cast<std::size_t>(attribute.Name.data() - tag.data());
                // For an unquoted content=Old at offset 17 of the tag, the value starts at 25 and
                // stop is 28, so the 11 bytes from the name on are replaced. Double quotes are
                // needed because the escaping covers them but not the apostrophe.
                std::size_t stop = attribute.HasValue ? attribute.ValueStart + attribute.ValueLength
                                                      : nameStart + attribute.Name.size();
                // Takes in the closing single quote, which ValueLength leaves out.
                if (quoted) ++stop;
                edits.push_back(
                    {token.Start + nameStart, stop - nameStart, "content=\"" + value + "\""});
            }
            done = true;
            break;
        }
        if (!done) {
            // Inserts just before the final ">", or before the slash of a "/>" ending, so the tag
            // keeps its form.
            std::size_t at = token.Start + token.Length - 1;
            if (at > token.Start && Document.Bytes()[at - 1] == '/') --at;
            edits.push_back({at, 0, " content=\"" + value + "\""});
        }
    }
    for (auto it = edits.rbegin(); it != edits.rend(); ++it)
        Document.Replace(it->Start, it->Length, it->Text);

    std::string added;
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (present[i]) continue;
        added += "<meta name=\"" + std::string(kFieldNames[i]) + "\" content=\"" +
                 EscapeHTML(FieldValue(Info, static_cast<TField>(i))) + "\">\n";
    }
    // With all four fields present the document needs no insertion, and its head is not looked
    // for.
    if (added.empty()) return;
    // Fetched only now, because the replacements above shift bytes and earlier positions would no
    // longer fit.
    const auto& tokens = Document.Tokens();
    // The place is the first that exists of: before the end of HEAD, after its start tag, after
    // the HTML start tag, or the very beginning. The last two have no HEAD to use, so the new
    // elements bring their own.
    std::size_t at = 0;
    if (const int32_t headEnd = Document.FindTag("head", true); headEnd >= 0) {
        at = tokens[static_cast<std::size_t>(headEnd)].Start;
    } else if (const int32_t head = Document.FindTag("head"); head >= 0) {
        at = tokens[static_cast<std::size_t>(head)].Start +
             tokens[static_cast<std::size_t>(head)].Length;
    } else if (const int32_t html = Document.FindTag("html"); html >= 0) {
        at = tokens[static_cast<std::size_t>(html)].Start +
             tokens[static_cast<std::size_t>(html)].Length;
        added = "<head>\n" + added + "</head>\n";
    } else {
        added = "<head>\n" + added + "</head>\n";
    }
    Document.Replace(at, 0, added);
}

// Fields is a bit mask: 5 replaces author and set. The others are written back with the values
// just read, and a field the file lacked still gets its element, empty or 0.
void UpdateDocumentInfoFile(const std::string& FileName, const TDocumentInfo& Info,
                            uint32_t Fields) {
    THTMLDocument document = THTMLDocument::LoadFromFile(FileName);
    TDocumentInfo info = ReadDocumentInfo(document);
    if (Fields & kInfoAuthor) info.Author = Info.Author;
    if (Fields & kInfoTitle) info.Title = Info.Title;
    if (Fields & kInfoSet) info.Set = Info.Set;
    if (Fields & kInfoCategory) info.Category = Info.Category;
    WriteDocumentInfo(document, info);
    document.SaveToFile(FileName);
}

}  // namespace orinthe
