/*
 * Maps between books and note file names, and builds the HTML of a new note. The element ids and
 * the Delete link all carry the same decimal key, which ties the parts of one note together.
 */
#include "study/Notes/Core/NoteUtils.h"

#include "engine/Documents/NoteFiles.h"
#include "engine/Library/XmlValues.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Settings/DataPaths.h"

namespace orinthe {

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
    // Without a dot, find gives npos and substr takes the whole name. For "12-345.html" the base
    // is "12-345", read as publisher 12 and book 345.
    const std::string_view base = std::string_view(name).substr(0, name.find('.'));
    const size_t dash = base.find('-');
    // Parsing into locals keeps a half-read name from reaching the caller: both numbers must
    // parse, or both results become -1.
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

// The title is escaped but textHtml is inserted as it is, so the caller must pass well-formed HTML
// there. Key 7 gives the ids "note7", "notetext7" and "deletelink7".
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
