// What the HTML editor links while the user writes: the scripture references of a stretch of
// text (the text the page sends, its "<" and ">" read as "|" and its line feeds dropped, in the
// 8-bit code page the reference parser reads), each with the address of its verse link; the
// reference that ends at the caret; the Strong's tags of a text with the anchors that link them;
// and what becomes of a reference found inside an element that is already a link.
//
// Offsets are byte offsets into the UTF-8 text given. Pure functions; safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// The parser's option that lets book names start with a small letter.
inline constexpr uint16_t kEditorRefParseOptions = 128;
// Anchors of notes documents whose text is the reference the following note belongs to.
inline constexpr const char* kSectionAnchorPrefix = "fsxf";

struct TScriptureMatch {
    std::size_t Start = 0;
    std::size_t Length = 0;
    TVerseRange Range;
    // The verse link's address.
    std::string Url;

    friend bool operator==(const TScriptureMatch&, const TScriptureMatch&) = default;
};

struct TStrongsMatch {
    std::size_t Start = 0;
    std::size_t Length = 0;
    // The link's HTML, the tag's text (escaped) inside it.
    std::string Anchor;
};

// An anchor of the document: its id and its text.
struct TDocumentAnchor {
    std::string Id;
    std::string Text;
};

// The context reference of a range: from the anchor at index Before (the last one that starts at
// or before the range) backward, the first section anchor's reference; 0 when there is none.
TVerseRef SectionContext(const std::vector<TDocumentAnchor>& anchors, int32_t before);

// Every reference in the text, in order, the context supplying a missing book or chapter.
std::vector<TScriptureMatch> FindScriptureRefs(std::string_view text, TVerseRef context);

// The reference that ends at the end of the text before the caret (blanks after it allowed),
// looked for over the last words of the text's last line only, so that a numbered book name
// ("1 John") is taken whole and Enter at the start of a paragraph finds nothing.
std::optional<TScriptureMatch> ReferenceBeforeCaret(std::string_view textBeforeCaret,
                                                    TVerseRef context);

// Every Strong's tag written as "<G3439>" in the text.
std::vector<TStrongsMatch> FindStrongsTags(std::string_view text);

enum class TRefLinkAction : uint8_t {
    rlWrap,       // wrap the reference in a new verse link
    rlRenewHref,  // the reference stands in a verse link: only its address is renewed
    rlLeave,      // it stands in another link, which stays as it is
};

// What becomes of a reference by the element that holds it: its tag and "href", and the tag of
// that element's parent.
TRefLinkAction DecideRefLink(std::string_view parentTag, std::string_view parentHref,
                             std::string_view grandParentTag);

// A text node of a stretch the editor's page sent: where its text starts (a byte offset of the
// stretch's text) and the link that holds it, when one does.
struct TScannedNode {
    std::size_t Start = 0;
    bool InLink = false;
    std::string LinkHref;
    bool NestedLink = false;  // that link lies inside another link
};

enum class TEditorLinkKind : uint8_t {
    lkWrap,       // the text becomes a verse link to Url
    lkRenewHref,  // the verse link that holds the text gets Url as its address
    lkStrongs,    // the tag's text is replaced by Html
};

struct TEditorLink {
    std::size_t Start = 0;
    std::size_t Length = 0;
    TEditorLinkKind Kind = TEditorLinkKind::lkWrap;
    std::string Url;
    std::string Html;

    friend bool operator==(const TEditorLink&, const TEditorLink&) = default;
};

enum class TLinkScan : uint8_t {
    lsText,   // every reference and tag of the text (a paste, Reparse)
    lsCaret,  // the text before the caret: only the reference and the tag that end there
};

// What to put into a scanned stretch, in text order: verse links for the references (a reference
// that stands in a verse link renews its address; one in another link stays as it is), and the
// anchors of the Strong's tags that stand in no link. Context is the section anchor's text
// before the stretch (empty without one).
std::vector<TEditorLink> PlanEditorLinks(std::string_view text,
                                         const std::vector<TScannedNode>& nodes,
                                         std::string_view context, TLinkScan scan);

}  // namespace orinthe
