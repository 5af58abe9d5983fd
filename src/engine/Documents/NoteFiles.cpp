/*
 * Builds the names of notes files, writes and reads the anchors that carry a note's decimal key,
 * and cuts a notes page into its notes and the text around them. SplitNoteFile drives the cutting:
 * ReadItems turns the body into tokens, BuildTree gives them depths and ends, Children lists the
 * top level, and ReadNote decides which children form a note. The tokens hold offsets into one
 * text, so these steps must run in that order on the same text. JoinNoteFile puts the pieces back
 * together, and NoteTextIsEmpty judges separately whether a note's HTML shows anything.
 */
#include "engine/Documents/NoteFiles.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <unordered_map>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "foundation/Text/ParseUtils.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// A key as the program writes it: decimal, without leading zeros, at most 2^32 - 1.
std::optional<uint32_t> DecimalKey(std::string_view digits) {
    // Ten digits is the length of 4294967295, so longer input is refused before any arithmetic.
    // "0" passes, while "007" and the empty string do not.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0'))
        return std::nullopt;
    // Ten digits reach at most 9999999999, which 64 bits hold without wrapping; the range check
    // can therefore wait until after the loop, where 4294967296 is refused.
    uint64_t key = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        key = key * 10 + static_cast<uint64_t>(c - '0');
    }
    if (key > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(key);
}

}  // namespace

// With perBook the name joins both numbers by a hyphen: publisher 2 and book -15 give "2-15", the
// same name as book 15. Without it, publisher and book play no part and one name serves the whole
// folder.
std::string GetNoteFileName(const std::string& desktopFolder, int32_t publisher, int32_t book,
                            bool perBook) {
    std::string name = platform::WithTrailingSlash(desktopFolder);
    if (perBook) {
        // The magnitude in 64 bits: the book number of INT32_MIN has no positive int32.
        name += std::to_string(publisher) + "-" + std::to_string(std::llabs(int64_t{book}));
    } else {
        name += kBibleNotesName;
    }
    return name + kNotesFileExt;
}

// Key 7 gives the 14 characters <a id="7"></a>. ReadNoteAnchor and NoteAnchorKey both look for
// this id, so a change of form here must be matched there.
std::string NoteAnchorTag(uint32_t key) {
    return "<a id=\"" + std::to_string(key) + "\"></a>";
}

// Reads an anchor at exactly pos and takes its key from id alone, whereas NoteAnchorKey also
// accepts name. On failure end is left untouched, so a caller may use it only when a key came
// back.
std::optional<uint32_t> ReadNoteAnchor(std::string_view text, size_t pos, size_t& end) {
    if (pos + 2 >= text.size() || text[pos] != '<' || LowerCaseAscii(text[pos + 1]) != 'a')
        return std::nullopt;
    // A blank must follow the "a"; otherwise tags such as <abbr> would be taken for anchors.
    const char after = text[pos + 2];
    if (after != ' ' && after != '\t' && after != '\r' && after != '\n') return std::nullopt;
    const size_t tagEnd = FindTagEnd(text, pos);
    if (tagEnd == kNoPos) return std::nullopt;
    const std::vector<TTagAttribute> attributes =
        ReadTagAttributes(text.substr(pos + 2, tagEnd - pos - 2));
    const TTagAttribute* id = FindTagAttribute(attributes, "id");
    if (id == nullptr) return std::nullopt;
    const std::optional<uint32_t> key = DecimalKey(id->Value);
    if (!key) return std::nullopt;
    // For <a id="7"></a> at 0 the ">" is at 9, so end becomes 10 and then 14 with the end tag. The
    // end tag counts only when it follows at once; an anchor with content leaves end just after
    // the start tag.
    end = tagEnd + 1;
    constexpr std::string_view kClose = "</a>";
    if (end + kClose.size() <= text.size() &&
        LowerCaseAsciiText(text.substr(end, kClose.size())) == kClose)
        end += kClose.size();
    return key;
}

// The whole text is split even when from lies further on, because whether an anchor belongs to a
// note depends on the tree built from the body's start. Each pair holds the key and the place just
// past the anchor.
std::vector<std::pair<uint32_t, size_t>> IndexedNoteAnchors(std::string_view text, size_t from) {
    TNoteFileParts parts;
    SplitNoteFile(text, parts);
    std::vector<std::pair<uint32_t, size_t>> anchors;
    // One below the smallest key, so that a first note with key 0 is accepted.
    int64_t last = -1;
    for (const TNoteChunk& note : parts.Notes)
        if (note.AnchorStart >= from && NoteAnchorAscends(last, note.Key))
            anchors.emplace_back(note.Key, note.AnchorEnd);
    return anchors;
}

// Accepts a key greater than the last accepted one and remembers it; a refused key leaves last as
// it was. Keys 3, 5, 4, 5, 9 therefore yield 3, 5 and 9, dropping repeats as well as steps back.
bool NoteAnchorAscends(int64_t& last, uint32_t key) {
    if (int64_t{key} <= last) return false;
    last = key;
    return true;
}

}  // namespace orinthe

// The note layout reader ------------------------------------------------------------------------

namespace orinthe {

namespace {

enum class TItemKind : uint8_t { Text, Start, End, Comment };

// One token of the body, with the tree built around it as a browser builds it closely enough
// for the children of the body and of a note division.
struct TItem {
    // Start and End bound the token itself in the text, End being one past its last byte. For a
    // start tag that is the tag alone, except for a raw-text element, which is one token as a
    // whole.
    TItemKind Kind = TItemKind::Text;
    size_t Start = 0;
    size_t End = 0;
    std::string Name;  // tags: lower case
    // How many elements of the body are open around the token.
    size_t Depth = 0;
    // Start tags: where the element ends (past its end tag), where its content ends, and whether
    // its own end tag (or its being empty) closed it.
    size_t Close = 0;
    // For <div>ab</div> at 0, End is 5, InnerEnd 7 and Close 13. When the end is merely implied,
    // by a parent's end or the end of the body, InnerEnd and Close are equal and Closed stays
    // false.
    size_t InnerEnd = 0;
    bool Closed = false;
    // End tags: whether it closed an open element.
    bool Matched = false;
};

bool In(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// These elements have no end tag. BuildTree must not leave them open, or everything after a <br>
// would count as its content.
bool IsVoid(std::string_view name) {
    return In(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
                     "param", "source", "track", "wbr", "basefont", "bgsound", "frame", "keygen"});
}

// Start tags that end a paragraph still open, as HTML lets </p> be left out. Without this, a
// division after an unclosed <p> would sit inside it and not be a child of the body.
bool ClosesParagraph(std::string_view name) {
    return In(name,
              {"address", "article", "aside",  "blockquote", "center", "details",  "dialog",
               "dir",     "div",     "dl",     "dd",         "dt",     "fieldset", "figcaption",
               "figure",  "footer",  "form",   "h1",         "h2",     "h3",       "h4",
               "h5",      "h6",      "header", "hgroup",     "hr",     "li",       "listing",
               "main",    "menu",    "nav",    "ol",         "p",      "pre",      "section",
               "summary", "ul",      "xmp"});
}

// Elements past which the search for an open element does not go. In <p><table><tr><td><p> the
// inner paragraph stops at the cell and leaves the outer one open.
bool IsScopeBoundary(std::string_view name) {
    return In(name, {"table", "td", "th", "caption", "applet", "marquee", "object", "template",
                     "button", "html"});
}

bool IsNameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsBlankByte(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

bool IsDecimalKeyText(std::string_view text) {
    return DecimalKey(text).has_value();
}

// The name runs to a blank, "/" or ">", so <BR/> gives "br". For an end tag, from must already be
// past the slash, or the name comes out empty.
std::string TagName(std::string_view html, size_t from, size_t to) {
    size_t end = from;
    while (end < to && !IsBlankByte(html[end]) && html[end] != '/' && html[end] != '>') ++end;
    return LowerCaseAsciiText(html.substr(from, end - from));
}

// The tokens of html from pos on, up to and without the first end tag of the body (or of the
// whole page); bodyEnd is set to where that tag starts (the end of the text without one). Without
// stopAtBody, the tokens up to and with the body's start tag.
std::vector<TItem> ReadItems(std::string_view html, size_t pos, size_t& bodyEnd, bool stopAtBody) {
    std::vector<TItem> items;
    const size_t n = html.size();
    if (stopAtBody) items.reserve((n - std::min(pos, n)) / 16);
    // Start of the text not yet stored. It moves only when a token is stored, so a "<" that opens
    // no tag stays within one run of text.
    size_t textStart = pos;
    bodyEnd = n;
    const auto flushText = [&](size_t to) {
        if (to <= textStart) return;
        TItem text;
        text.Start = textStart;
        text.End = to;
        items.push_back(std::move(text));
    };
    while (pos < n) {
        const size_t lt = html.find('<', pos);
        // A "<" as the very last byte cannot open anything; it is left to the final flushText as
        // text.
        if (lt == std::string_view::npos || lt + 1 >= n) break;
        const char next = html[lt + 1];
        TItem item;
        item.Start = lt;
        // What never ends (a comment, a tag, a script) ends the body where it starts: the rest
        // is kept as it is, and nothing is written into it.
        const auto unended = [&] {
            flushText(lt);
            bodyEnd = lt;
            return items;
        };
        if (html.substr(lt, 4) == "<!--") {
            const size_t close = html.find("-->", lt + 4);
            if (close == std::string_view::npos) return unended();
            item.Kind = TItemKind::Comment;
            item.End = close + 3;
        } else if (next == '!' || next == '?' ||
                   (next == '/' && lt + 2 < n && !IsNameStart(html[lt + 2]))) {
            const size_t close = html.find('>', lt + 1);
            if (close == std::string_view::npos) return unended();
            item.Kind = TItemKind::Comment;
            item.End = close + 1;
        } else if (next == '/' || IsNameStart(next)) {
            const bool end = next == '/';
            const size_t tagEnd = FindTagEnd(html, lt);
            if (tagEnd == kNoPos) return unended();
            item.Kind = end ? TItemKind::End : TItemKind::Start;
            item.Name = TagName(html, lt + (end ? 2 : 1), tagEnd);
            item.End = tagEnd + 1;
            if (!end) {
                // Script-like content may hold "<" and tag-like strings, so the element is taken
                // as a single closed item. The name "#raw" cannot clash with a real tag, whose
                // name begins with a letter.
                const size_t raw = RawTextElementEnd(html, lt);
                if (raw == n) return unended();
                if (raw != kNoPos) {
                    item.End = raw;
                    item.Close = item.InnerEnd = raw;
                    item.Closed = true;
                    item.Name = "#raw";
                }
            } else if (stopAtBody && (item.Name == "body" || item.Name == "html")) {
                // The end tag itself gets no item. It stays in the text after bodyEnd, which
                // SplitNoteFile keeps in its last piece.
                flushText(lt);
                bodyEnd = lt;
                return items;
            }
        } else {
            // A "<" before, say, a digit or a blank is plain text. Only pos moves on; textStart
            // stays, so the character is not lost.
            pos = lt + 1;
            continue;
        }
        flushText(lt);
        items.push_back(std::move(item));
        pos = textStart = items.back().End;
        // Before the body only its start tag is looked for.
        if (!stopAtBody && items.back().Kind == TItemKind::Start && items.back().Name == "body")
            return items;
    }
    flushText(n);
    return items;
}

// Builds the tree: depths, and where each element ends. Answers the last place at which no
// element of the body is open (from); a note written there is a child of the body.
size_t BuildTree(std::string_view html, std::vector<TItem>& items, size_t from, size_t bodyEnd) {
    // The stack of open elements as indexes into items, innermost last.
    std::vector<size_t> open;
    size_t lastEmpty = from;
    // Ends the elements above the first keep ones at position at, innermost first. Closed is left
    // false, since none of them met its own end tag; ReadNote relies on that to refuse unfinished
    // elements.
    const auto closeFrom = [&](size_t keep, size_t at) {
        while (open.size() > keep) {
            TItem& element = items[open.back()];
            element.Close = element.InnerEnd = at;
            open.pop_back();
        }
    };
    for (size_t i = 0; i < items.size(); ++i) {
        TItem& item = items[i];
        if (item.Kind == TItemKind::Start) {
            if (ClosesParagraph(item.Name))
                for (size_t k = open.size(); k > 0; --k) {
                    const std::string& name = items[open[k - 1]].Name;
                    if (name == "p") {
                        closeFrom(k - 1, item.Start);
                        break;
                    }
                    if (IsScopeBoundary(name)) break;
                }
            // A cell or row closes the cell or row still open in its table.
            if (In(item.Name, {"td", "th", "tr"}))
                for (size_t k = open.size(); k > 0; --k) {
                    const std::string& name = items[open[k - 1]].Name;
                    if (name == "td" || name == "th" || (item.Name == "tr" && name == "tr")) {
                        closeFrom(k - 1, item.Start);
                        break;
                    }
                    if (name == "table") break;
                }
            // The depth is taken after the implied closings above: in <p>one<div> the division
            // gets depth 0, not 1.
            item.Depth = open.size();
            if (item.Name == "#raw") continue;
            // "/>" closes only foreign elements (svg, math and what they hold).
            const bool foreign = In(item.Name, {"svg", "math"}) ||
                                 std::any_of(open.begin(), open.end(), [&](size_t k) {
                                     return In(items[k].Name, {"svg", "math"});
                                 });
            // A second html, head or body tag inside the body opens no new element in a browser,
            // so it is treated as empty here and changes no depths.
            if (In(item.Name, {"html", "head", "body"}) || IsVoid(item.Name) ||
                (foreign && html.substr(item.Start, item.End - item.Start).ends_with("/>"))) {
                item.Close = item.InnerEnd = item.End;
                item.Closed = true;
                continue;
            }
            open.push_back(i);
        } else if (item.Kind == TItemKind::End) {
            // This depth holds for an end tag that closes nothing; a match below replaces it with
            // the depth of its element.
            item.Depth = open.size();
            const bool tablePart =
                In(item.Name, {"td", "th", "tr", "tbody", "thead", "tfoot", "caption"});
            for (size_t k = open.size(); k > 0; --k) {
                TItem& element = items[open[k - 1]];
                // The name is compared before the boundary test, so </button> finds its own
                // element although a button is a boundary. In <b><i>x</b> the search passes the i,
                // ends it where </b> starts, and then closes the b.
                if (element.Name == item.Name) {
                    closeFrom(k, item.Start);
                    element.Close = item.End;
                    element.InnerEnd = item.Start;
                    element.Closed = true;
                    open.pop_back();
                    item.Depth = k - 1;
                    item.Matched = true;
                    break;
                }
                // How far an end tag may reach depends on its kind. A </div> in a cell must not
                // close a division around the table, while </table> has to pass its cells and
                // </td> may go out as far as its own table.
                const bool boundary = item.Name == "table" ? In(element.Name, {"template", "html"})
                                      : tablePart ? In(element.Name, {"table", "template", "html"})
                                                  : IsScopeBoundary(element.Name);
                if (boundary) break;
            }
        } else {
            item.Depth = open.size();
        }
        // If an element then stays open to the end, this is the answer: for <div>a</div><b>x it is
        // 12, since anything written after the <b> would land inside it.
        if (open.empty()) lastEmpty = items[i].End;
    }
    // With nothing left open the end of the body is the place. This also covers a body that is
    // empty or ends in a void tag or raw element, for which the loop continues before the update
    // above.
    if (open.empty()) lastEmpty = bodyEnd;
    closeFrom(0, bodyEnd);
    return lastEmpty;
}

// The items that are children of the element at items[from - 1] (depth: its depth + 1), or of
// the body (from 0, depth 0), up to position to.
std::vector<size_t> Children(const std::vector<TItem>& items, size_t from, size_t to,
                             size_t depth) {
    std::vector<size_t> children;
    size_t i = from;
    while (i < items.size() && items[i].Start < to) {
        const TItem& item = items[i];
        if (item.Depth == depth && !(item.Kind == TItemKind::End && item.Matched)) {
            children.push_back(i);
            if (item.Kind == TItemKind::Start) {
                // Jumps over the element's content and its end tag. For an empty element Close
                // equals End, so nothing is skipped.
                const size_t close = item.Close;
                ++i;
                while (i < items.size() && items[i].Start < close) ++i;
                continue;
            }
        }
        ++i;
    }
    return children;
}

// What a browser leaves out between the parts of a note: blanks, comments, end tags that close
// nothing (but those of p and br, which make elements).
bool Ignorable(std::string_view html, const TItem& item) {
    switch (item.Kind) {
        case TItemKind::Comment:
            return true;
        case TItemKind::End:
            return item.Name != "p" && item.Name != "br";
        // Only ASCII blanks are ignored. A no-break space or any visible text between anchor,
        // title and text keeps the earlier layout from being read as a note.
        case TItemKind::Text: {
            const std::string_view text = html.substr(item.Start, item.End - item.Start);
            return std::all_of(text.begin(), text.end(), IsBlankByte);
        }
        case TItemKind::Start:
            return false;
    }
    return false;
}

std::string_view TagText(std::string_view html, const TItem& item) {
    return html.substr(item.Start, item.End - item.Start);
}

// The anchor must have its own end tag: an unclosed one would hold the title and text that should
// stand beside it.
std::optional<uint32_t> AnchorKeyOf(std::string_view html, const TItem& item) {
    if (item.Kind != TItemKind::Start || item.Name != "a" || !item.Closed) return std::nullopt;
    return NoteAnchorKey(TagText(html, item));
}

bool IsNoteDivision(std::string_view html, const TItem& item) {
    if (item.Kind != TItemKind::Start || item.Name != "div" || !item.Closed) return false;
    const std::string_view tag = TagText(html, item);
    // Cuts off "<div" and the final ">", 5 characters together. For <div class="x">, 15 long, this
    // leaves 10; a bare <div> leaves none.
    const std::vector<TTagAttribute> attributes =
        ReadTagAttributes(tag.substr(4, tag.size() > 5 ? tag.size() - 5 : 0));
    const TTagAttribute* cls = FindTagAttribute(attributes, "class");
    return cls != nullptr && HasClass(cls->Value, kNoteClass);
}

// The note that the child at children[at] of the body starts; count is set to the children it
// takes.
std::optional<TNoteChunk> ReadNote(std::string_view html, const std::vector<TItem>& items,
                                   const std::vector<size_t>& children, size_t at, size_t& count,
                                   size_t& anchorItem) {
    const auto nextPart = [&](size_t from) {
        while (from < children.size() && Ignorable(html, items[children[from]])) ++from;
        return from;
    };
    // Sets the text only if the element is a division. A note division whose second element is
    // something else is still a note, but without text.
    const auto textOf = [&](TNoteChunk& note, const TItem& text) {
        if (text.Kind != TItemKind::Start || text.Name != "div") return;
        note.HasText = true;
        note.Text = html.substr(text.End, text.InnerEnd - text.End);
    };
    const size_t first = children[at];
    const TItem& start = items[first];
    if (IsNoteDivision(html, start)) {
        // Depth 1, because the division is itself a child of the body at depth 0. Stopping at
        // InnerEnd leaves out its end tag.
        const std::vector<size_t> parts = Children(items, first + 1, start.InnerEnd, 1);
        size_t p = 0;
        while (p < parts.size() && Ignorable(html, items[parts[p]])) ++p;
        if (p == parts.size()) return std::nullopt;
        const std::optional<uint32_t> key = AnchorKeyOf(html, items[parts[p]]);
        if (!key) return std::nullopt;
        TNoteChunk note;
        note.Key = *key;
        note.Layout = TNoteLayout::nlDivision;
        note.Start = start.Start;
        note.Html = html.substr(start.Start, start.Close - start.Start);
        anchorItem = parts[p];
        // The title and the text: the anchor's next two element siblings.
        std::vector<size_t> elements;
        // Text between the elements is passed over here, unlike in the earlier layout, because the
        // division already marks the note's bounds.
        for (size_t q = p + 1; q < parts.size() && elements.size() < 2; ++q)
            if (items[parts[q]].Kind == TItemKind::Start) elements.push_back(parts[q]);
        if (elements.size() == 2) textOf(note, items[elements[1]]);
        count = 1;
        return note;
    }
    const std::optional<uint32_t> key = AnchorKeyOf(html, start);
    if (!key) return std::nullopt;
    const size_t title = nextPart(at + 1);
    if (title == children.size()) return std::nullopt;
    const TItem& titleItem = items[children[title]];
    // A note division is refused as title, and below as text, so that a stray anchor does not
    // swallow the note after it.
    if (titleItem.Kind != TItemKind::Start || !titleItem.Closed ||
        !(titleItem.Name == "table" || titleItem.Name == "div") || IsNoteDivision(html, titleItem))
        return std::nullopt;
    const size_t text = nextPart(title + 1);
    if (text == children.size()) return std::nullopt;
    const TItem& textItem = items[children[text]];
    if (textItem.Kind != TItemKind::Start || !textItem.Closed || textItem.Name != "div" ||
        IsNoteDivision(html, textItem))
        return std::nullopt;
    TNoteChunk note;
    note.Key = *key;
    note.Layout = TNoteLayout::nlEarlier;
    note.Start = start.Start;
    // Runs from the anchor to past the text's end tag, including blanks and comments between the
    // parts, so that joining the pieces restores them.
    note.Html = html.substr(start.Start, textItem.Close - start.Start);
    textOf(note, textItem);
    anchorItem = first;
    // Includes the ignorable children in between: anchor at 4, title at 6 and text at 8 make 5.
    count = text - at + 1;
    return note;
}

// The characters that JavaScript's trim() removes. A zero-width space (0x200B) is not among them
// and so counts as content.
bool IsTrimmedBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' || c == 0xA0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The UTF-8 character at text[pos], pos moved past it; a byte that starts none is itself.
char32_t ReadUtf8(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1 || pos + length > text.size()) return text[pos++] & 0xFF;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    // For C2 A0 that is 2, and 2 * 64 + 0x20 gives 0xA0.
    char32_t c = lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[pos + k]);
        // A broken sequence yields its first byte alone and moves pos by one, so the caller's loop
        // still advances and the next byte is read afresh.
        if ((b & 0xC0) != 0x80) return text[pos++] & 0xFF;
        c = (c << 6) | (b & 0x3F);
    }
    pos += length;
    return c;
}

}  // namespace

// Takes one whole start tag. id is tried before name, and an id that is no decimal key does not
// end the search: <a id="x" name="12"> gives 12.
std::optional<uint32_t> NoteAnchorKey(std::string_view tag) {
    if (tag.size() < 3 || tag[0] != '<' || LowerCaseAscii(tag[1]) != 'a' ||
        !(IsBlankByte(tag[2]) || tag[2] == '>' || tag[2] == '/'))
        return std::nullopt;
    // Leaves out "<a" and, if present, the final ">": 7 of the 10 characters of <a id="7">. The
    // size check above keeps the subtraction from wrapping.
    const size_t inner = tag.ends_with('>') ? tag.size() - 3 : tag.size() - 2;
    const std::vector<TTagAttribute> attributes = ReadTagAttributes(tag.substr(2, inner));
    for (const char* name : {"id", "name"})
        if (const TTagAttribute* attribute = FindTagAttribute(attributes, name))
            if (const std::optional<uint32_t> key = DecimalKey(attribute->Value)) return key;
    return std::nullopt;
}

// Leaves one more entry in Others than in Notes, so that the two alternate and together give back
// the file. Without a body start tag the whole file becomes the single entry and the answer is
// false.
bool SplitNoteFile(std::string_view file, TNoteFileParts& parts) {
    parts = {};
    // The tag readers take a zero byte for the end of the text: so does the reader, and what
    // follows is kept as it is.
    const std::string_view html = file.substr(0, std::min(file.find('\0'), file.size()));
    size_t unused = 0;
    const std::vector<TItem> head = ReadItems(html, 0, unused, false);
    const auto body = std::find_if(head.begin(), head.end(), [](const TItem& item) {
        return item.Kind == TItemKind::Start && item.Name == "body";
    });
    if (body == head.end()) {
        parts.Others.push_back(file);
        parts.AppendAt = html.size();
        return false;
    }
    const size_t bodyStart = body->End;
    size_t bodyEnd = html.size();
    std::vector<TItem> items = ReadItems(html, bodyStart, bodyEnd, true);
    parts.AppendAt = BuildTree(html, items, bodyStart, bodyEnd);
    const std::vector<size_t> children = Children(items, 0, bodyEnd, 0);

    std::vector<size_t> anchors;
    // End of the last note taken. The text from here to the next note's start becomes an entry of
    // Others, possibly an empty one, which keeps the alternation.
    size_t from = 0;
    for (size_t at = 0; at < children.size();) {
        size_t count = 1;
        size_t anchor = 0;
        if (std::optional<TNoteChunk> note = ReadNote(html, items, children, at, count, anchor)) {
            parts.Others.push_back(html.substr(from, note->Start - from));
            from = note->Start + note->Html.size();
            note->AnchorStart = items[anchor].Start;
            note->AnchorEnd = items[anchor].End;
            constexpr std::string_view kClose = "</a>";
            if (LowerCaseAsciiText(html.substr(note->AnchorEnd, kClose.size())) == kClose)
                note->AnchorEnd += kClose.size();
            parts.Notes.push_back(*note);
            anchors.push_back(anchor);
        }
        at += count;
    }
    // Taken from file, not html, so that a zero byte and what follows it stay in the last piece.
    parts.Others.push_back(file.substr(from));
    // With notes present, a new one goes right after the last; otherwise the place found by
    // BuildTree stands.
    if (!parts.Notes.empty()) parts.AppendAt = from;

    // Each note anchor's place among the anchors of the body named by the same key.
    // Keys are views into the text.
    std::unordered_map<std::string_view, uint32_t> seen;
    const auto countOf = [&](std::string_view value) -> uint32_t& { return seen[value]; };
    size_t next = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        if (item.Kind != TItemKind::Start || item.Name != "a") continue;
        if (next < anchors.size() && anchors[next] == i) {
            // Looked up before this anchor is counted, so the index starts at 0. If <a name="7">
            // stands before the note with key 7, the note gets 1.
            const auto found = seen.find(std::to_string(parts.Notes[next].Key));
            parts.Notes[next].AnchorIndex = found == seen.end() ? 0 : found->second;
            ++next;
        }
        const std::string_view tag = TagText(html, item);
        const std::vector<TTagAttribute> attributes =
            ReadTagAttributes(tag.substr(2, tag.size() > 3 ? tag.size() - 3 : 0));
        const TTagAttribute* id = FindTagAttribute(attributes, "id");
        const TTagAttribute* name = FindTagAttribute(attributes, "name");
        if (id != nullptr && IsDecimalKeyText(id->Value)) ++countOf(id->Value);
        // An anchor whose id and name are the same key counts once.
        if (name != nullptr && IsDecimalKeyText(name->Value) &&
            (id == nullptr || id->Value != name->Value))
            ++countOf(name->Value);
    }
    return true;
}

// Writes Others[0], Notes[0], Others[1] and so on. A note without an entry of Others before it
// would be left out, so code that adds or removes notes must keep both lists in step.
std::string JoinNoteFile(const TNoteFileParts& parts) {
    std::string html;
    for (size_t i = 0; i < parts.Others.size(); ++i) {
        html += parts.Others[i];
        if (i < parts.Notes.size()) html += parts.Notes[i].Html;
    }
    return html;
}

bool NoteTextIsEmpty(std::string_view textHtml) {
    size_t pos = 0;
    while (pos < textHtml.size()) {
        const char c = textHtml[pos];
        if (c == '<') {
            if (textHtml.substr(pos, 4) == "<!--") {
                const size_t close = textHtml.find("-->", pos + 4);
                // An unclosed comment hides everything to the end, so the rest adds no content.
                pos = close == std::string_view::npos ? textHtml.size() : close + 3;
                continue;
            }
            if (pos + 1 < textHtml.size() &&
                (IsNameStart(textHtml[pos + 1]) || textHtml[pos + 1] == '/' ||
                 textHtml[pos + 1] == '!' || textHtml[pos + 1] == '?')) {
                const size_t tagEnd = FindTagEnd(textHtml, pos);
                if (tagEnd == kNoPos) return true;  // the rest is one unfinished tag
                const std::string name = TagName(textHtml, pos + 1, tagEnd);
                // These elements show something even without text. For an end tag the name is read
                // from the slash and is empty, so </table> alone does not count.
                if (In(name, {"img", "table", "hr", "object", "embed", "video", "audio", "svg",
                              "canvas"}))
                    return false;
                pos = tagEnd + 1;
                continue;
            }
            // A "<" that opens no tag, as in "<3", is visible text.
            return false;
        }
        char32_t ch = 0;
        if (c == '&') {
            size_t after = pos;
            ch = DecodeHTMLEntity(textHtml, after);
            // An "&" that does not decode to a character is taken as visible text.
            if (ch == 0) return false;
            pos = after;
        } else {
            ch = ReadUtf8(textHtml, pos);
        }
        if (!IsTrimmedBlank(ch)) return false;
    }
    return true;
}

}  // namespace orinthe
