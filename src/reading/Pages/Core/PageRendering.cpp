/*
 * Renders one section of a book as a page, with search hits and the user's highlights marked in
 * it. RenderSectionPage gathers both as occurrences in one list, hands that to the reader and lets
 * it produce the HTML. Highlights that do not fit the book are retired after a message to the
 * user, and a failed rendering is repeated without marks. Highlight records hold positions within
 * their own volume, so they pass through ToSetWide before they meet the reader's positions.
 */
#include "reading/Pages/Core/PageRendering.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Index/IDXUtils.h"
#include "engine/Readers/Readers.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "foundation/Text/ParseUtils.h"
#include "foundation/Text/Unicode.h"
#include "reading/Frames/Core/BookFrameCore.h"

namespace orinthe {

namespace {

// Context holds a length byte followed by the characters: "abc" is stored as 3, a, b, c. Longer
// texts are cut to the space left after the length byte.
TOccurrence Boundary(int32_t position, uint16_t offset, uint8_t kind, uint8_t pen,
                     const std::string& chars) {
    TOccurrence o;
    o.Position = position;
    o.Word = offset;
    o.Kind = kind;
    o.Index = pen;
    const size_t n = std::min<size_t>(chars.size(), o.Context.size() - 1);
    o.Context[0] = static_cast<uint8_t>(n);
    for (size_t i = 0; i < n; ++i) o.Context[i + 1] = static_cast<uint8_t>(chars[i]);
    return o;
}

// Readers of any other type give a null cast and count as matching.
bool ContextMismatch(IBookReader& reader) {
    auto* morva = dynamic_cast<TMorvaReader*>(&reader);
    return morva && morva->GetContextMismatch();
}

}  // namespace

// The static array lives until the program ends, so the pointer given to the reader in
// RenderSectionPage stays valid.
const std::array<uint32_t, kPenCount>& PenColors() {
    static const std::array<uint32_t, kPenCount> colors = {
        0xFF40FF, 0xC166FA, 0x40FFFF, 0x81CBFF, 0xD2D2D2, 0x00C000, 0x6FFF43,
        0x00CAC8, 0xE2B92C, 0xFFAC69, 0xFFFF80, 0xFF8080, 0xFFFFFF};
    return colors;
}

TOccurrence HighlightStart(const THighlightRecord& r) {
    return Boundary(r.StartPosition, r.StartOffset, kOccHighlightStart, r.Pen, r.FirstChars);
}

TOccurrence HighlightEnd(const THighlightRecord& r) {
    return Boundary(r.EndPosition, r.EndOffset, kOccHighlightEnd, r.Pen, r.LastChars);
}

// The view is given UTF-8 in either case, while FileBytes keeps the book's own encoding.
std::string TRenderedPage::ViewHtml() const {
    return UTF8 ? Html : Windows1252ToUtf8(Html);
}

// The three bytes are the UTF-8 byte order mark, which tells a program opening the file how to
// read it. Windows-1252 pages go out without one.
std::string TRenderedPage::FileBytes() const {
    return UTF8 ? "\xEF\xBB\xBF" + Html : Html;
}

int32_t PruneHighlights(IHighlightList& list) {
    int32_t deleted = 0;
    // Runs downwards because a deletion shifts the records behind it, which have been visited
    // already.
    for (int32_t i = list.Count() - 1; i >= 0; --i) {
        const THighlightRecord r = list.Get(i);
        // Offsets are compared only within one position: start offset 5 with end offset 3 is
        // backwards, while equal offsets are kept.
        const bool backwards = r.StartPosition == r.EndPosition && r.EndOffset < r.StartOffset;
        if (r.EndOffset == kDeletedOffset || backwards) {
            list.Delete(i);
            ++deleted;
        }
    }
    // An unchanged list is not written.
    if (deleted > 0) list.Save();
    return deleted;
}

void HighlightsIncompatible(TBookID book, IHighlightSource& highlights, IUserPrompter& prompter) {
    prompter.ShowMessage(TPromptKind::pkInformation, kHighlightsIncompatibleText);
    highlights.Retire(book);
}

// Tries each boundary alone in a list of one, so a failure belongs to that boundary. The text
// returned is of no interest. The runtime_error thrown for a boundary that cannot be mended makes
// RenderSectionPage retire the highlights.
void CorrectHighlights(TBookFrameCore& core, IHighlightList& list) {
    IBookReader& reader = core.Reader();
    reader.SetHitList(nullptr);
    TOccurrenceList scratch(reader.GetBookID());
    for (int32_t i = 0; i < list.Count(); ++i) {
        const THighlightRecord r = list.Get(i);
        for (const TOccurrence& boundary : {HighlightStart(r), HighlightEnd(r)}) {
            TOccurrence set = boundary;
            set.Position = core.ToSetWide(boundary.Position);
            scratch.Clear();
            scratch.Add(set);
            try {
                reader.GetHitsText(scratch, false, false);
            } catch (const EInternalException& e) {
                // This reader names no corrected offset: the boundary cannot be mended.
                throw std::runtime_error(std::string("A highlight does not fit the book: ") +
                                         e.what());
            } catch (const std::exception&) {
                // Other failures of one boundary leave it as it is.
            }
        }
    }
}

std::string WithoutStrongsLinks(std::string_view html) {
    constexpr std::string_view kClose = "</a>";
    std::string out;
    // from is where the search goes on; copied is the end of the last link removed. Text between
    // them has not reached out yet.
    size_t from = 0, copied = 0;
    while ((from = FindNoCase(html, "<a", from)) != std::string_view::npos) {
        const size_t tagEnd = FindTagEnd(html, from);
        if (tagEnd == kNoPos) break;
        const size_t next = tagEnd + 1;
        // The character after "<a" must be white space, which rules out longer names such as
        // "abbr" and an anchor without attributes.
        const char after = html.size() > from + 2 ? html[from + 2] : '\0';
        if (after != ' ' && after != '\t' && after != '\r' && after != '\n') {
            from = next;
            continue;
        }
        const auto attributes = ReadTagAttributes(html.substr(from + 2, tagEnd - from - 2));
        const TTagAttribute* cls = FindTagAttribute(attributes, "class");
        // Only an entity-escaped tag, which the page's word scan passes over anyway.
        size_t end = next;
        TStrongsRef ref;
        // The order matters: the bounds test guards the character access, and MatchStrongsTag
        // moves end past the tag, so the closing "</a>" is looked for right behind it. A link
        // holding anything more is kept.
        if (!cls || !HasClass(cls->Value, "fsstrongs") || end >= html.size() || html[end] != '&' ||
            !MatchStrongsTag(html, end, ref) || !StartsNoCase(html, end, kClose)) {
            from = next;
            continue;
        }
        if (out.empty()) out.reserve(html.size());
        out.append(html.substr(copied, from - copied));
        from = copied = end + kClose.size();
    }
    // A removed link puts copied past its "</a>", so 0 means nothing was removed.
    if (copied == 0) return std::string(html);
    out.append(html.substr(copied));
    return out;
}

TRenderedPage RenderSectionPage(TBookFrameCore& core, int32_t section, IHighlightSource* highlights,
                                IUserPrompter& prompter) {
    IBookReader& reader = core.Reader();
    TRenderedPage page;
    // Drops the list of an earlier page, so if no occurrences are found below, none remains set.
    reader.SetHitList(nullptr);
    TOccurrenceList occurrences(reader.GetBookID());
    reader.SetSearchTermHiLiteOn(kHitMarkupOn);
    reader.SetSearchTermHiLiteOff(kHitMarkupOff);
    if (!core.HitText.empty()) TextToOccurrenceList(core.HitText, occurrences);

    const int32_t start = reader.GetSectionStart(section);
    // In a set the section may lie in another volume. The switch comes before the highlights are
    // fetched, so that they are those of the volume shown.
    if (ISetReader* set = core.SetReader()) {
        const TBookID volume = set->GetVolumeIDAt(start);
        if (volume.Book != 0 && volume != core.BookID) {
            core.BookID = volume;
            page.VolumeChanged = true;
        }
    }
    const int32_t end = reader.GetSectionEnd(section);
    const TBookID book = core.BookID;

    std::shared_ptr<IHighlightList> list = highlights ? highlights->GetList(book) : nullptr;
    // Acts once at most, so the user sees one message even if several checks below fail. Dropping
    // the list keeps later steps from using it.
    auto retire = [&] {
        if (page.HighlightsRetired || !highlights) return;
        HighlightsIncompatible(book, *highlights, prompter);
        page.HighlightsRetired = true;
        list.reset();
    };
    if (list) PruneHighlights(*list);
    try {
        // The last record stands for the whole list: if its end lies beyond the book's last
        // position, all highlights are retired and none is drawn.
        if (list && list->Count() > 0 &&
            core.ToSetWide(list->Get(list->Count() - 1).EndPosition) > core.LastPosition()) {
            retire();
        } else if (list) {
            for (int32_t i = 0; i < list->Count(); ++i) {
                const THighlightRecord r = list->Get(i);
                const int32_t first = core.ToSetWide(r.StartPosition);
                // The start alone decides: in a section from 100 to 200, a record starting at 150
                // is taken, one starting at 99 or 201 is not.
                if (first < start || first > end) continue;
                TOccurrence s = HighlightStart(r), e = HighlightEnd(r);
                s.Position = first;
                e.Position = core.ToSetWide(r.EndPosition);
                // Both positions are converted before either boundary is added, so a conversion
                // that throws leaves no start without its end.
                occurrences.Add(s);
                occurrences.Add(e);
            }
            reader.State().SetHighlightColors(
                std::span<const uint32_t>(PenColors().data(), kPenCount));
        }
    } catch (const EInternalException&) {
        // A record the reader refuses is left out of the page.
    }
    if (occurrences.Count() > 0) reader.SetHitList(&occurrences);

    page.UTF8 = reader.IsUTF8();
    try {
        reader.GetPage(section, page.Html, {}, {});
    } catch (const EInternalException&) {
        // Whatever happens to the highlights here, the hit list is cleared, so the second GetPage
        // runs without marks. If that fails too, its exception goes to the caller.
        try {
            if (list) CorrectHighlights(core, *list);
            reader.SetHitList(nullptr);
        } catch (const std::exception&) {
            reader.SetHitList(nullptr);
            retire();
        }
        reader.GetPage(section, page.Html, {}, {});
    }
    // Retiring at this point does not change the HTML already rendered.
    if (ContextMismatch(reader)) retire();
    // Hidden links are most of a Strong's Bible's page; the option's toggle renders it anew.
    if (core.IsBible() && core.Book() && core.Book()->HasStrongs &&
        !reader.State().GetShowStrongs())
        page.Html = WithoutStrongsLinks(page.Html);
    // Set only after rendering, so an exception from GetPage leaves the earlier section in place.
    core.Section = section;
    page.Section = section;
    return page;
}

}  // namespace orinthe
