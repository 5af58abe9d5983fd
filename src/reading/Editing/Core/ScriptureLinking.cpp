/*
 * Finds scripture references and Strong's tags in the editor's text and plans the links to put
 * there. PlanEditorLinks drives the rest: it turns the context into a verse, scans the whole text
 * or just the end before the caret, lets the node that holds each find decide what happens to it,
 * and sorts the plan by offset. The reference parser reads a copy with one byte per character, and
 * a table of offsets leads each match back to the UTF-8 source. Nothing is kept between calls.
 */
#include "reading/Editing/Core/ScriptureLinking.h"

#include <algorithm>
#include <iterator>

#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {

// How many words before the caret the look-back reads: "see 1 John 1:9".
constexpr size_t kLookBackWords = 4;
// The longest tag between "<" and ">": a letter, five digits and a suffix.
constexpr size_t kLongestStrongsTag = 7;

// The text as the parser reads it, with the offset in the source of each of its characters and
// one more for the end.
struct TScanText {
    std::string Text;
    // Holds one entry more than Text: Origin[k] is the source offset of Text[k], and the last
    // entry is the source's length.
    std::vector<size_t> Origin;
};

size_t CodePointLength(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    // A stray continuation byte counts as one byte, so a scan over malformed text still moves
    // forward. The result is cut at the end of the text, and "at" must lie inside it.
    const size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return std::min(n, text.size() - at);
}

TScanText MakeScanText(std::string_view text) {
    TScanText scan;
    scan.Text.reserve(text.size());
    scan.Origin.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size();) {
        const size_t n = CodePointLength(text, i);
        const char c = text[i];
        // A dropped line feed leaves a gap in the offsets: "a\nb" gives Text "ab" and Origin 0, 2,
        // 3. A match that runs across it therefore covers it in the source.
        if (c != '\n') {
            char out = c;
            if (c == '<' || c == '>') {
                out = '|';
            } else if (n > 1 || static_cast<uint8_t>(c) >= 0x80) {
                // Exactly one byte is added for each character, whatever the conversion gives;
                // otherwise Text and Origin would fall out of step.
                const std::string narrow = Utf8ToWindows1252(text.substr(i, n));
                out = narrow.empty() ? '?' : narrow[0];
            }
            scan.Text += out;
            scan.Origin.push_back(i);
        }
        i += n;
    }
    scan.Origin.push_back(text.size());
    return scan;
}

}  // namespace

TVerseRef SectionContext(const std::vector<TDocumentAnchor>& anchors, int32_t before) {
    // With no anchors this makes the index -1, the loop does not run and the answer is 0.
    if (before >= static_cast<int32_t>(anchors.size()))
        before = static_cast<int32_t>(anchors.size()) - 1;
    for (int32_t i = before; i >= 0; --i) {
        const TDocumentAnchor& a = anchors[static_cast<size_t>(i)];
        // The nearest section anchor settles the matter: its result is returned even when an
        // earlier one might have given another.
        if (a.Id.starts_with(kSectionAnchorPrefix)) return ParseVerseRef(a.Text);
    }
    return 0;
}

std::vector<TScriptureMatch> FindScriptureRefs(std::string_view text, TVerseRef context) {
    const TScanText scan = MakeScanText(text);
    std::vector<TScriptureMatch> matches;
    TBibleRef ref;
    // The same ref serves the whole loop, since it carries the context from one reference to the
    // next.
    ref.Start = context;
    size_t pos = 0;
    while (pos < scan.Text.size()) {
        if (!ParseScriptureRef(scan.Text, pos, ref, kEditorRefParseOptions)) {
            // A failed parse may still point at a later place to try from. It must lie beyond pos,
            // or the same call would repeat without end.
            if (!ref.HasMatchIn(scan.Text) || ref.MatchStart <= pos) break;
            pos = ref.MatchStart;
            continue;
        }
        const size_t end = ref.MatchEnd();
        // Guards the lookup of Origin[end] below and makes sure that pos advances.
        if (ref.MatchLength <= 0 || end > scan.Text.size() || end <= pos) break;
        TScriptureMatch m;
        m.Start = scan.Origin[ref.MatchStart];
        // The length is measured in the source, so it counts the bytes of multibyte characters and
        // of dropped line feeds.
        m.Length = scan.Origin[end] - m.Start;
        m.Range = {ref.Start, ref.Stop};
        m.Url = CreateScriptureRefURL(m.Range);
        matches.push_back(std::move(m));
        // After a range its last verse becomes the context for what follows; a Stop of 0 means
        // there is only Start.
        ref.SavedContext = ref.Stop != 0 ? ref.Stop : ref.Start;
        pos = end;
    }
    return matches;
}

std::optional<TScriptureMatch> ReferenceBeforeCaret(std::string_view textBeforeCaret,
                                                    TVerseRef context) {
    std::string_view text = textBeforeCaret;
    const size_t lineStart = text.find_last_of("\r\n");
    const size_t first = lineStart == std::string_view::npos ? 0 : lineStart + 1;
    size_t end = text.size();
    while (end > first && IsXmlSpace(text[end - 1])) --end;
    if (end == first) return std::nullopt;
    // Back over the last few words.
    size_t start = end, words = 0;
    while (start > first && words < kLookBackWords) {
        while (start > first && !IsXmlSpace(text[start - 1])) --start;
        ++words;
        while (start > first && words < kLookBackWords && IsXmlSpace(text[start - 1])) --start;
    }
    std::vector<TScriptureMatch> found =
        FindScriptureRefs(text.substr(start, end - start), context);
    // Only a reference that reaches the last non-blank character counts: "John 3:16 and" gives
    // nothing.
    if (found.empty() || found.back().Start + found.back().Length != end - start)
        return std::nullopt;
    TScriptureMatch m = found.back();
    // The match was measured from start; this makes it an offset into the whole text again.
    m.Start += start;
    return m;
}

std::vector<TStrongsMatch> FindStrongsTags(std::string_view text) {
    std::vector<TStrongsMatch> tags;
    for (size_t open = text.find('<'); open != std::string_view::npos;
         open = text.find('<', open + 1)) {
        const size_t close = text.find('>', open + 1);
        // With no ">" after this "<", no later "<" can have one either.
        if (close == std::string_view::npos) break;
        // The search goes on from the next "<", not from the ">": in "a < b <G3439>" the first try
        // spans 9 characters and is passed over, and the second finds the tag.
        if (close - open - 1 > kLongestStrongsTag) continue;
        const std::string html =
            "&lt;" + std::string(text.substr(open + 1, close - open - 1)) + "&gt;";
        size_t pos = 0;
        TStrongsRef ref;
        // The matcher reads the escaped form and must use up all of it, so extra characters
        // between the brackets rule the tag out.
        if (!MatchStrongsTag(html, pos, ref) || pos != html.size()) continue;
        tags.push_back({open, close - open + 1, BuildStrongsAnchor(html, ref.TagText)});
    }
    return tags;
}

TRefLinkAction DecideRefLink(std::string_view parentTag, std::string_view parentHref,
                             std::string_view grandParentTag) {
    // A link inside another link gets rlWrap before its address is looked at.
    if (!SameTextNoCase(parentTag, "A") || SameTextNoCase(grandParentTag, "A"))
        return TRefLinkAction::rlWrap;
    const std::string href = LowerCaseAsciiText(parentHref);
    return href.find("/verse.asp?") != std::string::npos ? TRefLinkAction::rlRenewHref
                                                         : TRefLinkAction::rlLeave;
}

std::vector<TEditorLink> PlanEditorLinks(std::string_view text,
                                         const std::vector<TScannedNode>& nodes,
                                         std::string_view context, TLinkScan scan) {
    // The context text is dressed up as a single section anchor, so that SectionContext reads it
    // by its usual rule.
    const TVerseRef start =
        context.empty() ? 0 : SectionContext({{kSectionAnchorPrefix, std::string(context)}}, 0);
    // The node that holds a byte of the text.
    const auto nodeAt = [&](std::size_t at) -> const TScannedNode* {
        const TScannedNode* found = nullptr;
        // The nodes must be sorted by Start. With starts 0, 5 and 9, offset 5 finds the second
        // node; an offset before the first start finds none.
        auto it = std::upper_bound(nodes.begin(), nodes.end(), at,
                                   [](std::size_t v, const TScannedNode& n) { return v < n.Start; });
        if (it != nodes.begin()) found = &*std::prev(it);
        return found;
    };
    std::vector<TEditorLink> links;
    const auto addReference = [&](const TScriptureMatch& m) {
        // The node at the first byte decides for the whole reference, even when it runs on into
        // other nodes.
        const TScannedNode* node = nodeAt(m.Start);
        TRefLinkAction action = TRefLinkAction::rlWrap;
        if (node && node->InLink)
            action = DecideRefLink("A", node->LinkHref, node->NestedLink ? "A" : "");
        if (action == TRefLinkAction::rlLeave) return;
        links.push_back({m.Start, m.Length,
                         action == TRefLinkAction::rlWrap ? TEditorLinkKind::lkWrap
                                                          : TEditorLinkKind::lkRenewHref,
                         m.Url, {}});
    };
    std::size_t end = text.size();
    while (end > 0 && IsXmlSpace(text[end - 1])) --end;
    if (scan == TLinkScan::lsCaret) {
        if (auto m = ReferenceBeforeCaret(text, start)) addReference(*m);
    } else {
        for (const TScriptureMatch& m : FindScriptureRefs(text, start)) addReference(m);
    }
    for (const TStrongsMatch& tag : FindStrongsTags(text)) {
        // Comparing with the trimmed end lets a tag count as ending at the caret when blanks
        // follow it.
        if (scan == TLinkScan::lsCaret && tag.Start + tag.Length != end) continue;
        const TScannedNode* node = nodeAt(tag.Start);
        if (node && node->InLink) continue;
        links.push_back({tag.Start, tag.Length, TEditorLinkKind::lkStrongs, {}, tag.Anchor});
    }
    // References and tags were gathered in two passes, so the text order has to be restored.
    std::sort(links.begin(), links.end(),
              [](const TEditorLink& a, const TEditorLink& b) { return a.Start < b.Start; });
    return links;
}

}  // namespace orinthe
