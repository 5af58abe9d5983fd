/*
 * Looks up a collection by identifier, gathers its entries for one verse, and builds the links
 * that clicks on them open. Nothing is kept between calls; a verse travels as one number, book <<
 * 16 | chapter << 8 | verse. Failure is an empty result, apart from the start verse, which has a
 * default.
 */
#include "reading/XRefs/Core/XRefWindows.h"

#include <algorithm>
#include <cstdlib>

#include "engine/Links/CrossReferences.h"
#include "engine/Links/TSK.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/Core/BookFrameCore.h"

namespace orinthe {

TXRefBookPtr FindXRefBook(const TXRefBookList& books, TBookID id) {
    for (const TXRefBookPtr& book : books)
        if (book->BookID == id) return book;
    return nullptr;
}

std::optional<TXRefVerse> ShowXRefVerse(const TXRefBookList& books, TBookID id, TVerseRef verse) {
    const TXRefBookPtr book = FindXRefBook(books, id);
    if (!book) return std::nullopt;
    TXRefVerse shown;
    shown.Verse = verse;
    LookupTSKEntries(*book, shown.Items, verse);
    shown.RootCaption = FormatText(kXRefRootCaption, VerseRefToText(verse, 0, false));
    return shown;
}

TVerseRef XRefStartVerse(const TParamLines& params) {
    if (HasParam(params, kRefParam)) {
        // Missing levels parse as less than 1: a bare book 43 is raised to chapter 1, verse 1.
        const TVerseRef verse = ParseVerseRef(GetParamValue(params, kRefParam));
        // A whole book or chapter starts at its first verse.
        if (!IsInvalidVerseRef(verse))
            return MakeVerseRef(VerseRefBook(verse), std::max(VerseRefChapter(verse), 1),
                                std::max(VerseRefVerse(verse), 1));
    }
    return kFirstBibleVerse;
}

std::optional<TVerseRef> StepXRefVerse(TVerseRef from, int32_t direction) {
    // The cursor starts at the given verse and is bounded by the whole Bible; an invalid result
    // means the step left that range.
    TVerseCursor cursor{kFirstBibleVerse, kLastBibleVerse, from};
    const TVerseRef to = direction > 0 ? NextVerseInRange(cursor) : PrevVerseInRange(cursor);
    if (IsInvalidVerseRef(to)) return std::nullopt;
    return to;
}

bool IsXRefHeading(const TXRefItem& item) {
    return item.Stop == 0;
}

std::string XRefItemLink(const TXRefItem& item) {
    // A heading would give "sec" = 0, so callers sort headings out with IsXRefHeading first.
    return CreateExtendedBookURL(0, kCrossReferenceBookNum, {{kSecParam, int64_t{item.Stop}}});
}

std::string XRefRootLink(TVerseRef verse) {
    return CreateScriptureRefURL({verse, 0});
}

std::string XRefClickLink(const TLibraryBook& book, int32_t value) {
    // The sign carries the notes flag: -1234 gives "sec" 1234 with notes on, 1234 the same "sec"
    // with notes off.
    return CreateExtendedBookURL(book.PubNum, book.BookNum,
                                 {{kSecParam, int64_t{std::abs(value)}}, {kNotesParam, value < 0}});
}

std::string TSKWindowLink(TVerseRef verse) {
    return CreateExtendedBookURL(0, kSpecialTarget, {{kRefParam, VerseRefToText(verse, 2, false)}});
}

}  // namespace orinthe
