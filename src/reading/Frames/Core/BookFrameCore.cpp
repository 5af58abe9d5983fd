/*
 * Turns link parameters, anchors and section steps into positions of the shown book, and decides
 * what the frame should scroll to. SetBook must come first, since most methods go through
 * Reader(), which raises without one. Position and the results of the start methods are set-wide
 * for a set volume, and ToSetWide and ToVolume convert at the edges. Section and Position are
 * public state that SetBook resets to -1; after that the code here only reads Position and clears
 * Section when the hits change.
 */
#include "reading/Frames/Core/BookFrameCore.h"

#include <charconv>

#include "engine/Library/SetUtils.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

std::optional<int32_t> ParamInteger(const std::string& text) {
    int32_t value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus but no plus, so one leading plus is skipped here. The whole text
    // must then be used up: "+12" gives 12, while "12a", an empty text and a number too large for
    // int32_t give nullopt.
    if (first != last && *first == '+') ++first;
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

std::optional<int32_t> HexBlock(const std::string& text) {
    // Without a "#" find returns npos and the whole text is taken. "1F#x" gives 31; "0x1F" gives
    // nullopt, because parsing stops at the x.
    const std::string digits = text.substr(0, text.find('#'));
    int32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

void TBookFrameCore::SetBook(TLibraryBookPtr book, std::shared_ptr<IBookReader> reader,
                             TBookID firstVolume) {
    FBook = std::move(book);
    FReader = std::move(reader);
    // A raw pointer into the object FReader owns, so the two must always change together. It stays
    // null for a book outside a set, which turns off all position conversion.
    FSetReader = FBook && FBook->SetIndex >= 0 ? dynamic_cast<ISetReader*>(FReader.get()) : nullptr;
    FFirstVolume = firstVolume;
    if (FBook) BookID = FBook->GetBookID();
    Section = -1;
    Position = -1;
}

IBookReader& TBookFrameCore::Reader() const {
    if (!FReader) throw EInternalException("The book frame has no book (BookFrameCore)");
    return *FReader;
}

bool TBookFrameCore::IsBible() const {
    return FBook && FBook->BookType == TBookType::btBible;
}

int32_t TBookFrameCore::VolumeIndex() const {
    return FSetReader ? FSetReader->VolumeIndexOf(BookID) : -1;
}

int32_t TBookFrameCore::ToSetWide(int32_t volumePosition) const {
    // Negative values pass unchanged, so -1 keeps meaning none.
    if (!FSetReader || volumePosition < 0) return volumePosition;
    return VolumeToSetPositionByID(Reader(), BookID, volumePosition);
}

int32_t TBookFrameCore::ToVolume(int32_t setPosition) const {
    if (!FSetReader || setPosition < 0) return setPosition;
    return SetToVolumePosition(Reader(), setPosition);
}

int32_t TBookFrameCore::PositionOfAnchor(const std::string& id) const {
    if (id.size() < 3) return -1;
    // Skips two prefix characters without checking them: "fs120" is volume position 120, then made
    // set-wide.
    const auto local = ParamInteger(id.substr(2));
    if (!local || *local < 0) return -1;
    return ToSetWide(*local);
}

std::string TBookFrameCore::AnchorOf(int32_t position) const {
    return Reader().GetAnchorName(position);
}

int32_t TBookFrameCore::LastPosition() const {
    IBookReader& r = Reader();
    const int32_t count = r.GetSectionCount();
    // Section 0 is not counted as text, so a book with no other section gives -1 and OutOfRange
    // then holds for every position.
    return count > 1 ? r.GetSectionEnd(count - 1) : -1;
}

bool TBookFrameCore::OutOfRange(int32_t position) const {
    if (FSetReader) return !IsVolumePositionValid(Reader(), BookID, ToVolume(position));
    return position < 0 || position > LastPosition();
}

int32_t TBookFrameCore::GetStartPosition(const TParamLines& params) const {
    IBookReader& r = Reader();
    int32_t result = -1;
    // A later volume of a set starts at its own first section, not at the start of the whole set.
    // This is only the default that the parameters below may override.
    if (FSetReader && !IsBible() && BookID != FFirstVolume) {
        const int32_t first = ToSetWide(0);
        const int32_t section = r.SectionFromPosition(first);
        if (section >= 1 && section < r.GetSectionCount()) result = r.GetSectionStart(section);
    }
    // Order matters: "sec" and then "block" settle the answer and return, even with -1 for a bad
    // value. A contents path and a bookmark only replace the default when found, and the bookmark
    // wins over the path.
    if (HasParam(params, kSecParam)) {
        const int32_t sec = ParamInteger(GetParamValue(params, kSecParam)).value_or(-1);
        // A Bible verse travels as a value below -1; the Bible frame reads it.
        if (sec < -1) return sec;
        if (sec < 0) return -1;
        if (FSetReader) {
            if (!IsVolumePositionValid(Reader(), BookID, sec)) return -1;
            return ToSetWide(sec);
        }
        return sec > LastPosition() ? -1 : sec;
    }
    if (HasParam(params, kBlockParam)) {
        // An unreadable block falls back to section 1, but a readable one outside the sections
        // gives -1.
        const int32_t section = HexBlock(GetParamValue(params, kBlockParam)).value_or(1);
        if (section < 1 || section >= r.GetSectionCount()) return -1;
        return r.GetSectionStart(section);
    }
    if (HasParam(params, kTocPathParam)) {
        if (auto toc = r.GetTOCReader()) {
            const TBookID volume{ParamInteger(GetParamValue(params, kPubParam)).value_or(-1),
                                 ParamInteger(GetParamValue(params, kBookParam)).value_or(-1)};
            const int32_t entry = toc->FindByPath(GetParamValue(params, kTocPathParam), volume);
            if (entry >= 0) result = toc->GetEntryPosition(entry);
        }
    }
    if (HasParam(params, kBookmarkParam)) {
        const int32_t mark = r.GetBookmarkPosition(GetParamValue(params, kBookmarkParam));
        if (mark >= 0) result = ToSetWide(mark);
    }
    return result;
}

int32_t TBookFrameCore::StartPositionOrFirst(const TParamLines& params) const {
    int32_t position = GetStartPosition(params);
    // Tests for exactly -1, so a verse value below -1 is returned as it is and the caller must
    // handle it.
    if (position != -1) return position;
    if (auto toc = Reader().GetTOCReader()) {
        const int32_t count = toc->GetCount();
        for (int32_t i = 0; i < count; ++i)
            if (toc->GetEntry(i).IsTopic()) return toc->GetEntryPosition(i);
    }
    return 1;
}

TAppliedParameters TBookFrameCore::ApplyParameters(const TParamLines& params,
                                                   TFrameOptions& options) {
    TAppliedParameters applied;
    if (options.HighlightColor == -1) {
        options.HighlightColor = kDefaultPen;
        applied.PenChanged = true;
    }
    Pen = options.HighlightColor;
    // Opening notes leaves the hits and the shown section untouched, so the page is not rendered
    // again for it.
    if (GetParamValue(params, kNotesParam) == "1") {
        applied.OpenNotes = true;
    } else {
        const std::string hits = GetParamValue(params, kHighlightParam);
        if (hits != HitText) {
            HitText = hits;
            Section = -1;
        }
    }
    applied.ShowTOC = GetParamValue(params, kTocParam) == "1";
    return applied;
}

bool TBookFrameCore::TOCShownAtSetup(const TLibraryBook& book, const TFrameOptions& options,
                                     int32_t tocCount, const TParamLines& params) {
    // Later rules override earlier ones. Literature with ShowTOCLit set and one contents entry
    // starts as true, becomes false, becomes true again with AlwaysShowTOC, and a "toc" parameter
    // other than "1" finally hides it.
    bool shown = book.BookType == TBookType::btLiterature ? options.ShowTOCLit : options.ShowTOC;
    if (tocCount == 1) shown = false;
    if (book.AlwaysShowTOC) shown = true;
    if (HasParam(params, kTocParam)) shown = GetParamValue(params, kTocParam) == "1";
    return shown;
}

bool TBookFrameCore::TOCShownAtSetup(const TFrameOptions& options,
                                     const TParamLines& params) const {
    auto toc = Reader().GetTOCReader();
    return TOCShownAtSetup(*FBook, options, toc ? toc->GetCount() : 0, params);
}

std::string TBookFrameCore::GetContentURL(TParamLines& params, bool tocVisible) const {
    TBookFrameLink link;
    link.BookID = BookID;
    // The link's Section field takes the text position, not the section index.
    link.Section = Position;
    link.SetReader = FSetReader;
    link.TOCVisible = tocVisible;
    return GetBookFrameContentURL(params, link);
}

TScrollPlan TBookFrameCore::PlanScroll(int32_t position, bool toTop, bool centred,
                                       bool keepScroll) const {
    IBookReader& r = Reader();
    const int32_t section = r.SectionFromPosition(position);
    const bool last =
        section >= 1 && section < r.GetSectionCount() && position == r.GetSectionEnd(section);
    TScrollPlan plan;
    plan.Anchor = AnchorOf(position);
    if (keepScroll && toTop) {
        plan.ToTop = true;
        plan.OnlyIfHidden = true;
    } else if (keepScroll) {
        plan.OnlyIfHidden = true;
        // With keepScroll the anchor is the one just past the verse or section, so that its end
        // comes into view: a verse ending at 120 gives the anchor of 121. The section's last
        // position uses the page bottom instead.
        if (last)
            plan.BottomFirst = true;
        else if (IScriptureReader* verses = r.Feature<IScriptureReader>())
            plan.Anchor = AnchorOf(verses->GetVerseEnd(position) + 1);
        else
            plan.Anchor = AnchorOf(r.GetSectionEnd(section) + 1);
    } else if (centred) {
        plan.Rule = TScrollPlan::spRange;
        // The range normally ends at the next position's anchor; at the section's end it shrinks
        // to the position itself.
        plan.EndAnchor = last ? plan.Anchor : AnchorOf(position + 1);
    } else {
        plan.ToTop = toTop;
    }
    return plan;
}

bool TBookFrameCore::CanGoNext() const {
    // With 5 sections the last index is 4, so next is possible up to section 3. Previous stops at
    // section 1, as section 0 is never a target.
    return Section >= 0 && Section < Reader().GetSectionCount() - 1;
}

bool TBookFrameCore::CanGoPrevious() const {
    return Section > 1;
}

int32_t TBookFrameCore::StepSection(int32_t count) const {
    if (Section < 0) return -1;
    // Steps a copy, so the shown Section changes only when the frame really moves.
    int32_t section = Section;
    IBookReader& r = Reader();
    if (!r.StepSections(section, count)) return -1;
    return r.GetSectionStart(section);
}

}  // namespace orinthe
