/*
 * Turns verses into reader positions and back for commentary and Bible windows, through the
 * reader's IScriptureReader feature; a reader without it yields no verse or target. A verse is
 * first normalised to what the book holds and only then looked up, since normalising may change
 * it. The two start functions work down a list of sources, with -1 meaning that no place has been
 * found yet, and end at the first verse the book holds. The commentary and Bible variants differ
 * mainly in how they read a base position below -1 and in which verse number they keep.
 */
#include "reading/Frames/Core/ScriptureFrameCore.h"

#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {

namespace {

// Chapter 0 and verse 0 become 1.
TVerseRef FirstVerseOf(TVerseRef ref) {
    // A reference to a whole book or chapter has zero parts: chapter 3 verse 0 becomes 3:1, and
    // 0:0 becomes 1:1.
    const int32_t chapter = VerseRefChapter(ref) == 0 ? 1 : VerseRefChapter(ref);
    const int32_t verse = VerseRefVerse(ref) == 0 ? 1 : VerseRefVerse(ref);
    return MakeVerseRef(VerseRefBook(ref), chapter, verse);
}

// The position of a valid location, normalised to what the book holds; -1 when none.
int32_t PositionOfLocation(IScriptureReader& reader, TVerseRef loc) {
    if (IsInvalidVerseRef(loc)) return -1;
    reader.NormalizeLocation(loc);
    // Checked a second time because normalising changes loc in place and may leave nothing valid.
    if (IsInvalidVerseRef(loc)) return -1;
    loc = FirstVerseOf(loc);
    int32_t position = -1;
    if (!reader.LocationToPosition(loc, position)) return -1;
    return position;
}

// Where a verse is shown: none when the book lacks its Bible book; else the verse Asked makes of
// the one the book holds, at its position or the nearest one.
template <typename TAsked>
std::optional<TVerseTarget> VerseTarget(IBookReader& reader, TVerseRef verse, TAsked asked) {
    IScriptureReader* verses = reader.Feature<IScriptureReader>();
    if (IsInvalidVerseRef(verse) || !verses) return std::nullopt;
    TVerseRef norm = verse;
    verses->NormalizeLocation(norm);
    // If normalising moved the verse into another Bible book, the book asked for is not held, and
    // a target there would mislead the reader of the window.
    if (VerseRefBook(norm) != VerseRefBook(verse)) return std::nullopt;
    const TVerseRef target = asked(norm);
    int32_t position = -1;
    // The exact place is tried first; FindVersePosition is the fallback for a verse without one of
    // its own.
    if (!verses->LocationToPosition(target, position)) position = verses->FindVersePosition(target);
    if (position < 0) return std::nullopt;
    return TVerseTarget{position, target};
}

// The reference carried by "ref", when it reads as one.
TVerseRef RefParam(const TParamLines& params) {
    if (!HasParam(params, kRefParam)) return 0;
    return ParseVerseRef(GetParamValue(params, kRefParam));
}

}  // namespace

TVerseRef VerseAtPosition(IBookReader& Reader, int32_t Position) {
    IScriptureReader* verses = Reader.Feature<IScriptureReader>();
    if (Position < 0 || !verses) return 0;
    int32_t p = Position;
    const TVerseRange range = verses->PositionToLocation(p, false);
    return IsInvalidVerseRef(range.Start) ? 0 : range.Start;
}

TVerseRef CommentaryBoxVerse(IBookReader& Reader, int32_t Position, TVerseRef& Requested) {
    IScriptureReader* verses = Reader.Feature<IScriptureReader>();
    if (Position < 0 || !verses) {
        Requested = 0;
        return 0;
    }
    int32_t p = Position;
    const TVerseRange range = verses->PositionToLocation(p, false);
    if (!IsInvalidVerseRef(Requested) && !IsInvalidVerseRef(range.Start)) {
        // A Stop of 0 marks a range of one verse, so its start serves as its end too.
        const TVerseRef stop = range.Stop == 0 ? range.Start : range.Stop;
        if (CompareVerses(range.Start, Requested) <= 0 && CompareVerses(Requested, stop) <= 0)
            return Requested;
        // A whole chapter as the end covers its verses.
        if (VerseRefVerse(stop) == 0 && CompareVerses(range.Start, Requested) <= 0 &&
            VerseRefBook(Requested) == VerseRefBook(stop) &&
            VerseRefChapter(Requested) == VerseRefChapter(stop))
            return Requested;
    }
    // Once the entry no longer covers the requested verse it is forgotten, so later calls show
    // each entry's first verse until the caller sets a new request.
    Requested = 0;
    return IsInvalidVerseRef(range.Start) ? 0 : range.Start;
}

std::optional<TVerseTarget> CommentaryTarget(IBookReader& Reader, TVerseRef Verse) {
    return VerseTarget(Reader, Verse, [](TVerseRef norm) { return norm; });
}

std::optional<TVerseTarget> BibleTarget(IBookReader& Reader, TVerseRef Verse) {
    return VerseTarget(Reader, Verse, [Verse](TVerseRef norm) {
        const int32_t chapter = VerseRefChapter(norm) == 0 ? 1 : VerseRefChapter(norm);
        // The verse number comes from the verse asked for, not from the normalised one. If the
        // book turns 3:40 into 3:36, the target is still 3:40, and VerseTarget then finds its
        // position.
        const int32_t verse = VerseRefVerse(Verse) == 0 ? 1 : VerseRefVerse(Verse);
        return MakeVerseRef(VerseRefBook(norm), chapter, verse);
    });
}

int32_t CommentaryStartPosition(IBookReader& Reader, const TParamLines& Params,
                                const TScriptureStartInput& Input) {
    // A commentary does not read a verse out of a value below -1; such a value counts as no
    // position.
    int32_t result = Input.BasePosition < -1 ? -1 : Input.BasePosition;
    TVerseRef loc = 0;
    if (Input.Linked && result == -1) loc = Input.SharedLocation;
    if (HasParam(Params, kRefParam)) {
        loc = RefParam(Params);
        // Resetting the position lets the reference win, because the location is looked up only
        // while the result is -1.
        if (!IsInvalidVerseRef(loc)) result = -1;
    }
    IScriptureReader* verses = Reader.Feature<IScriptureReader>();
    if (!verses) return result;
    if (result == -1 && !IsInvalidVerseRef(loc)) result = PositionOfLocation(*verses, loc);
    if (result == -1) {
        // Also reached when the location above had no place in the book. Only the fallback to 1:1
        // of the first Bible book is normalised; a given volume verse is looked up as it is.
        TVerseRef first = Input.VolumeFirstVerse;
        if (IsInvalidVerseRef(first)) {
            first = MakeVerseRef(1, 1, 1);
            verses->NormalizeLocation(first);
        }
        int32_t position = -1;
        if (!IsInvalidVerseRef(first) && verses->LocationToPosition(first, position))
            result = position;
    }
    return result;
}

int32_t BibleStartPosition(IBookReader& Reader, const TParamLines& Params,
                           const TScriptureStartInput& Input) {
    int32_t result = Input.BasePosition;
    TVerseRef loc = 0;
    if (result < -1) {
        // The verse travels as its negative, so -N gives reference N. The negation is done in 64
        // bits because the smallest int32_t has no positive counterpart.
        loc = static_cast<TVerseRef>(-static_cast<int64_t>(result));
        // A reference must fit in 24 bits; a value with higher bits set is dropped.
        if (IsInvalidVerseRef(loc) || (loc >> 24) != 0) loc = 0;
    }
    // This may fill loc while a real position is already set; that has no effect, since loc is
    // used below only when the result is negative.
    if (Input.Linked && IsInvalidVerseRef(loc)) loc = Input.SharedLocation;
    if (HasParam(Params, kRefParam)) {
        const TVerseRef ref = RefParam(Params);
        if (!IsInvalidVerseRef(ref)) {
            loc = ref;
            result = -1;
        }
    }
    IScriptureReader* verses = Reader.Feature<IScriptureReader>();
    // Without verse lookup a verse carried below -1 cannot be resolved, and callers must not get
    // it back as a position.
    if (!verses) return result < 0 ? -1 : result;
    if (result < 0 && !IsInvalidVerseRef(loc)) {
        const int32_t position = PositionOfLocation(*verses, loc);
        if (position >= 0) return position;
        result = -1;
    }
    if (result < 0) {
        TVerseRef first = MakeVerseRef(1, 1, 1);
        verses->NormalizeLocation(first);
        int32_t position = -1;
        if (!IsInvalidVerseRef(first) && verses->LocationToPosition(first, position))
            return position;
        return -1;
    }
    return result;
}

bool StrongsShownAtStart(bool Interlinear, bool HasStrongs, bool DesktopStrongs,
                         const TParamLines& Params) {
    if (Interlinear) return true;
    if (!HasStrongs) return false;
    // An absent "showstrongs" reads as an empty text. After a search that still turns the numbers
    // on, as only "0" turns them off; without a search only "1" turns them on, and the desktop
    // option counts only when the parameter is missing.
    const bool searched = HasParam(Params, kStrongsSearchedParam);
    const bool given = HasParam(Params, kShowStrongsParam);
    const std::string value = given ? GetParamValue(Params, kShowStrongsParam) : std::string();
    if (searched) return value != "0";
    if (given) return value == "1";
    return DesktopStrongs;
}

}  // namespace orinthe
