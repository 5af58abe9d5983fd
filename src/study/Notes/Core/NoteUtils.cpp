#include "study/Notes/Core/NoteUtils.h"

#include <algorithm>
#include <optional>

#include "engine/Documents/NoteFiles.h"
#include "engine/Library/XmlValues.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "reading/Pages/Core/HTMLTokenizers.h"

namespace orinthe {

namespace {

bool HasClass(std::string_view tag, std::string_view name) {
    const std::string classes = TagAttribute(tag, "class");
    size_t pos = 0;
    while (pos < classes.size()) {
        const size_t start = classes.find_first_not_of(" \t\r\n", pos);
        if (start == std::string::npos) break;
        size_t stop = classes.find_first_of(" \t\r\n", start);
        if (stop == std::string::npos) stop = classes.size();
        if (std::string_view(classes).substr(start, stop - start) == name) return true;
        pos = stop;
    }
    return false;
}

bool Nests(const std::string& name) {
    return name == "div" || name == "table";
}

}  // namespace

bool SplitNoteFile(std::string_view html, TNoteFileParts& parts) {
    parts = {};
    const std::vector<THTMLToken> tokens = TokenizeHTML(html);
    size_t first = 0;
    while (first < tokens.size() &&
           !(tokens[first].Kind == THTMLTokenKind::StartTag && tokens[first].Name == "body"))
        ++first;
    if (first == tokens.size()) return false;
    ++first;
    size_t bodyEnd = html.size();
    size_t last = tokens.size();
    for (size_t i = tokens.size(); i > first; --i)
        if (tokens[i - 1].Kind == THTMLTokenKind::EndTag && tokens[i - 1].Name == "body") {
            bodyEnd = tokens[i - 1].Start;
            last = i - 1;
            break;
        }

    // Notes start at nesting depth 0 of the body (divisions and tables): a "note" division whose
    // first element is the note's anchor, or an anchor of the earlier layout. Anchors inside a
    // note's text are deeper and never start one.
    std::vector<std::pair<uint32_t, size_t>> starts;
    int depth = 0;
    std::optional<size_t> noteDiv;
    for (size_t i = first; i < last; ++i) {
        const THTMLToken& token = tokens[i];
        if (token.Kind == THTMLTokenKind::StartTag) {
            const std::string_view tag = html.substr(token.Start, token.Length);
            if (token.Name == "a" && (depth == 0 || (depth == 1 && noteDiv))) {
                size_t end = 0;
                if (const std::optional<uint32_t> key = ReadNoteAnchor(html, token.Start, end))
                    starts.emplace_back(*key, depth == 0 ? token.Start : *noteDiv);
            }
            const bool opensNote = depth == 0 && token.Name == "div" && HasClass(tag, kNoteClass);
            noteDiv.reset();
            if (opensNote) noteDiv = token.Start;
            if (Nests(token.Name) && !tag.ends_with("/>")) ++depth;
        } else if (token.Kind == THTMLTokenKind::EndTag && Nests(token.Name)) {
            depth = std::max(0, depth - 1);
            noteDiv.reset();
        }
    }

    const size_t headEnd = starts.empty() ? bodyEnd : starts.front().second;
    parts.Head = html.substr(0, headEnd);
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t from = starts[i].second;
        const size_t to = i + 1 < starts.size() ? starts[i + 1].second : bodyEnd;
        parts.Notes.push_back({starts[i].first, html.substr(from, to - from)});
    }
    parts.Tail = html.substr(bodyEnd);
    return true;
}

std::string GetNoteFileName(const IDesktopSettings& desktop, int32_t pub, int32_t book,
                            TBookType bookType) {
    return GetNoteFileName(desktop.GetFolder(), pub, book, bookType != TBookType::btBible);
}

void ParseNoteFileName(const std::string& fileName, int32_t& pub, int32_t& book) {
    const std::string name = ExtractFileNamePart(fileName);
    if (name.starts_with(kBibleNotesName)) {
        pub = 0;
        book = 0;
        return;
    }
    const std::string_view base = std::string_view(name).substr(0, name.find('.'));
    const size_t dash = base.find('-');
    int32_t p = 0;
    int32_t b = 0;
    if (dash != std::string_view::npos && xmlvalues::ParseInt32(base.substr(0, dash), p) &&
        xmlvalues::ParseInt32(base.substr(dash + 1), b)) {
        pub = p;
        book = b;
        return;
    }
    pub = -1;
    book = -1;
}

bool IsBibleNotesID(int32_t pub, int32_t book) {
    return pub == 0 && book == 0;
}

std::string DeleteLinkId(uint32_t key) {
    return "deletelink" + std::to_string(key);
}

std::string DeleteLinkHref(uint32_t key) {
    return "javascript:deleteNote('" + std::to_string(key) + "')";
}

std::string CreateNoteElement(uint32_t key, const std::string& textHtml, const std::string& title) {
    const std::string n = std::to_string(key);
    return std::string("<div class=\"") + kNoteClass + "\" id=\"note" + n + "\">" +
           NoteAnchorTag(key) +
           "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"2\"><tr>"
           "<td nowrap class=\"tools\"><a id=\"" +
           DeleteLinkId(key) + "\" href=\"" + DeleteLinkHref(key) +
           "\" unselectable=\"on\">&nbsp;Delete&nbsp;</a></td>"
           "<td width=\"95%\" class=\"" + kNoteTitleClass + "\" unselectable=\"on\">" +
           EscapeHTML(title) + "</td></tr></table><div class=\"" + kNoteTextClass +
           "\" id=\"notetext" + n +
           "\" unselectable=\"no\" contenteditable=\"true\">" + textHtml + "</div></div>";
}

}  // namespace orinthe
