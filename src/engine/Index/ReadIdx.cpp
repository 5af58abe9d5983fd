#include "engine/Index/ReadIdx.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "engine/Books/BookFiles.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

// ---- Decoder

TOccurrenceBlock::TOccurrenceBlock(std::shared_ptr<const TByteView> view, size_t offset,
                                   size_t length, TBookID bookID, TSearchFlags flags,
                                   int32_t termIndex, int32_t firstPosition, int32_t lastPosition,
                                   std::shared_ptr<TSkipPoints> skips)
    : FKeep(std::move(view)),
      FView(*FKeep),
      FStart(nullptr),
      FLength(length),
      FBookID(bookID),
      FFlags(flags),
      FFirstPosition(firstPosition),
      FLastPosition(lastPosition),
      FSkips(std::move(skips)) {
    FView.CheckRange(offset, length, 1);
    if (length > 0) FStart = FView.Data() + offset;
    FCurrent.Kind = kOccHit;
    FCurrent.Index = static_cast<uint8_t>(termIndex);
    Reset();
}

// One entry of a stream (the grammar is in IDXTypes.h) from State, which it moves past the
// entry. What it finds wrong is its answer; the caller raises or stops.
inline TOccurrenceBlock::TDecoded TOccurrenceBlock::DecodeNext(const uint8_t* start, size_t length,
                                                               TState& state) {
    size_t at = state.Cursor;
    if (at >= length) return TDecoded::dEnd;
    if (state.InGroup && start[at] == kOccGroup) {
        state.InGroup = false;
        ++at;
    }
    if (!state.InGroup) {
        if (at >= length) return TDecoded::dTruncated;
        const uint8_t b = start[at++];
        uint32_t delta = b;
        if (b == kOccEscape) {
            if (length - at < 2) return TDecoded::dTruncated;
            delta = start[at] | (uint32_t{start[at + 1]} << 8);
            at += 2;
        } else if (b == kOccGroup) {
            if (length - at < 3) return TDecoded::dTruncated;
            delta = start[at] | (uint32_t{start[at + 1]} << 8) | (uint32_t{start[at + 2]} << 16);
            at += 3;
        }
        state.Position += delta;
        // Text positions are signed 32-bit; a larger one would sort before the first.
        if (state.Position > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            return TDecoded::dPastLastPosition;
    }
    state.Marker = false;
    uint32_t value = 0;
    uint8_t b = 0;
    for (;;) {
        if (at >= length) return TDecoded::dTruncated;
        b = start[at++];
        if (b == kOccEscape) {
            if (at >= length) return TDecoded::dTruncated;
            value = uint32_t{start[at++]} * kOccEscape;
        } else if (b == kOccGroup) {
            if (state.InGroup) return TDecoded::dGroupInGroup;
            state.InGroup = true;
            state.Word = 0;
        } else if (b == kOccTitleMarker) {
            state.Marker = true;
        } else {
            break;
        }
    }
    value += b;
    state.Word = static_cast<uint16_t>(state.InGroup ? state.Word + value : value);
    state.Cursor = at;
    return TDecoded::dEntry;
}

void TOccurrenceBlock::CopyCurrent(TOccurrence& occurrence) const {
    // Field by field: the decoder has just stored Position and Word apart, and one wide load
    // of the record would wait for both stores to retire.
    occurrence.Position = FCurrent.Position;
    occurrence.Word = FCurrent.Word;
    occurrence.Kind = FCurrent.Kind;
    occurrence.Index = FCurrent.Index;
    occurrence.Context = FCurrent.Context;
}

bool TOccurrenceBlock::Accepts() const {
    const bool kind =
        FFlags.Has(FState.Marker ? TSearchFlag::sfTitleText : TSearchFlag::sfNormalText);
    return kind && FFirstPosition <= FCurrent.Position && FCurrent.Position <= FLastPosition;
}

bool TOccurrenceBlock::Rejected() const {
    return !FHasCurrent || !Accepts();
}

void TOccurrenceBlock::FailDecoded(TDecoded decoded) {
    FAtEnd = true;
    switch (decoded) {
        case TDecoded::dGroupInGroup:
            FView.Fail("an occurrence list opens a group inside a group");
        case TDecoded::dPastLastPosition:
            FView.Fail("an occurrence list runs past the last text position");
        default:
            FView.Fail("an occurrence list ends inside an entry");
    }
}

bool TOccurrenceBlock::DecodeEntry() {
    const TDecoded decoded = DecodeNext(FStart, FLength, FState);
    if (decoded == TDecoded::dEntry) {
        FCurrent.Word = FState.Word;
        FCurrent.Position = static_cast<int32_t>(FState.Position);
        FHasCurrent = true;
        return true;
    }
    if (decoded == TDecoded::dEnd) {
        FAtEnd = true;
        return false;
    }
    FailDecoded(decoded);
}

bool TOccurrenceBlock::DecodeAccepted() {
    while (DecodeEntry())
        if (Accepts()) return true;
    return false;
}

void TOccurrenceBlock::Reset() {
    FState = {};
    FAtEnd = false;
    FHasCurrent = false;
    FCurrent.Position = 0;
    FCurrent.Word = 0;
    FPending = false;
    FSkipIndex = 0;
    FPending = DecodeAccepted();
}

bool TOccurrenceBlock::Next(TOccurrence& occurrence) {
    if (FPending) {
        FPending = false;
        CopyCurrent(occurrence);
        return true;
    }
    const bool found = !FAtEnd && DecodeAccepted();
    CopyCurrent(occurrence);
    return found;
}

bool TOccurrenceBlock::Advance() {
    FPending = false;
    return !FAtEnd && DecodeAccepted();
}

bool TOccurrenceBlock::GetCurrent(TOccurrence& occurrence) {
    if (Rejected() && !FAtEnd) DecodeAccepted();
    CopyCurrent(occurrence);
    return Rejected();
}

size_t TOccurrenceBlock::AppendRest(std::vector<TOccurrence>& occurrences) {
    if (Rejected() && !FAtEnd) DecodeAccepted();
    if (Rejected()) return 0;
    const size_t before = occurrences.size();
    TOccurrence occurrence;
    CopyCurrent(occurrence);
    occurrences.push_back(occurrence);
    // The rest in one loop over a copy of the state: the filter's parts are read once, and
    // each entry is decoded and tested in place.
    const bool normal = FFlags.Has(TSearchFlag::sfNormalText);
    const bool title = FFlags.Has(TSearchFlag::sfTitleText);
    const auto first = static_cast<uint32_t>(std::max(FFirstPosition, 0));
    const int64_t last = FLastPosition;
    const auto add = [&](const TState& entry) {
        // Stored field by field into the list: a copy of a whole record just written would
        // wait for its stores (see CopyCurrent).
        TOccurrence& added = occurrences.emplace_back();
        added.Position = static_cast<int32_t>(entry.Position);
        added.Word = entry.Word;
        added.Kind = occurrence.Kind;
        added.Index = occurrence.Index;
        added.Context = occurrence.Context;
    };
    // Below this no plain delta takes the position past the last text position.
    constexpr uint32_t kPlainLimit = std::numeric_limits<int32_t>::max() - kOccEscape;
    TState state = FState;
    for (;;) {
        // The usual entries first: outside a group, a delta and a word number of a byte each.
        while (!state.InGroup && FLength - state.Cursor >= 2 && state.Position < kPlainLimit) {
            const uint8_t delta = FStart[state.Cursor];
            const uint8_t word = FStart[state.Cursor + 1];
            if (delta >= kOccEscape || word >= kOccEscape) break;
            state.Cursor += 2;
            state.Position += delta;
            state.Word = word;
            state.Marker = false;
            if (normal && state.Position >= first && int64_t{state.Position} <= last) add(state);
        }
        const TDecoded decoded = DecodeNext(FStart, FLength, state);
        if (decoded != TDecoded::dEntry) {
            FState = state;
            FPending = false;
            if (decoded != TDecoded::dEnd) FailDecoded(decoded);
            // Where entry by entry decoding leaves the stream: at its last entry.
            FCurrent.Position = static_cast<int32_t>(state.Position);
            FCurrent.Word = state.Word;
            FAtEnd = true;
            break;
        }
        if ((state.Marker ? title : normal) && state.Position >= first &&
            int64_t{state.Position} <= last)
            add(state);
    }
    return occurrences.size() - before;
}

namespace {

constexpr uint64_t kBytes01 = 0x0101010101010101;
constexpr uint64_t kHighBits = 0x8080808080808080;

// The high bit of each byte of X that is an escape byte (253 to 255).
constexpr uint64_t EscapeBytes(uint64_t x) {
    return ((x & ~kHighBits) + 3 * kBytes01) & x & kHighBits;
}

// The high bit of each byte of X that equals B.
constexpr uint64_t BytesEqual(uint64_t x, uint8_t b) {
    const uint64_t y = x ^ (b * kBytes01);
    return ~(((y & ~kHighBits) + ~kHighBits) | y | ~kHighBits);
}

}  // namespace

void TOccurrenceBlock::MakeSkipPoints(std::vector<TSkipPoint>& points) const {
    // Every entry, whatever the filter, read for its length and position delta only, by the
    // grammar DecodeNext reads; the points end before a damaged entry (where DecodeNext fails),
    // and the decoding that reaches it raises. An entry outside a group takes at least two
    // bytes, which bounds the points; each entry is written to the next free point, which is
    // kept for every kSkipInterval-th entry, so that no branch depends on the count.
    points.resize(FLength / (2 * kSkipInterval) + 2);
    const uint8_t* const p = FStart;
    const size_t n = FLength;
    size_t at = 0;
    uint32_t position = 0;
    // Below this no plain delta takes the position past the last text position.
    constexpr uint32_t kPlainLimit = std::numeric_limits<int32_t>::max() - kOccEscape;
    uint32_t count = 0;
    size_t kept = 0;
    const auto point = [&](size_t entry, uint32_t base) {
        points[kept] = {static_cast<uint32_t>(entry), base, static_cast<int32_t>(position)};
        kept += count++ % kSkipInterval == 0;
    };
    // Moves past the word number of an entry and the markers before it; false on a damaged one.
    // Group tells whether a group is open, and a group opened here is.
    const auto skipWord = [p, n, &at](bool& group) {
        for (;;) {
            if (at >= n) return false;
            const uint8_t b = p[at++];
            if (b == kOccEscape) {
                if (at >= n) return false;
                ++at;
            } else if (b == kOccGroup) {
                if (group) return false;
                group = true;
            } else if (b != kOccTitleMarker) {
                return true;
            }
        }
    };
    // One entry outside a group with what it groups, by the whole grammar; false at the end of
    // the stream or a damaged entry.
    const auto entry = [&]() {
        const size_t start = at;
        const uint32_t base = position;
        uint32_t delta = p[at++];
        if (delta == kOccEscape) {
            if (n - at < 2) return false;
            delta = p[at] | (uint32_t{p[at + 1]} << 8);
            at += 2;
        } else if (delta == kOccGroup) {
            if (n - at < 3) return false;
            delta = p[at] | (uint32_t{p[at + 1]} << 8) | (uint32_t{p[at + 2]} << 16);
            at += 3;
        }
        position += delta;
        // Text positions are signed 32-bit; a larger one would sort before the first.
        if (position > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) return false;
        bool group = false;
        if (!skipWord(group)) return false;
        point(start, base);
        if (!group) return at < n;
        // The group's other entries, to the byte that closes it; a group may end the stream.
        for (;;) {
            while (at < n && p[at] < kOccEscape) ++at;
            if (at >= n) return false;
            if (p[at] == kOccGroup) return ++at < n;
            if (!skipWord(group)) return false;
        }
    };
    bool more = n > 0;
    while (more) {
        // Eight bytes at a time for the usual entries: a plain delta and word, or a plain delta,
        // a group of plain words and its end within the eight bytes.
        if constexpr (std::endian::native == std::endian::little) {
            while (at + sizeof(uint64_t) <= n && position < kPlainLimit) {
                uint64_t x;
                std::memcpy(&x, p + at, sizeof x);
                const uint64_t escapes = EscapeBytes(x);
                const uint64_t groups = BytesEqual(x, kOccGroup);
                const uint64_t later = escapes & ~uint64_t{0xFFFFFF};
                const uint64_t close = later & (0 - later);
                const bool plain = (escapes & 0x8080) == 0;
                const bool group = (escapes & 0x808080) == 0x8000 && (groups & 0x8000) != 0 &&
                                   (close & groups) != 0;
                if (!plain && !group) break;
                const uint32_t base = position;
                position += static_cast<uint32_t>(x & 0xFF);
                point(at, base);
                at += plain ? 2 : static_cast<size_t>(std::countr_zero(close) / 8 + 1);
            }
        }
        more = at < n && entry();
    }
    points.resize(kept);
    points.shrink_to_fit();
}

void TOccurrenceBlock::SkipTowards(int32_t position) {
    const std::vector<TSkipPoint>& points =
        FSkips->Get([this](std::vector<TSkipPoint>& made) { MakeSkipPoints(made); });
    // Galloping from the last point used: seeks mostly move a little way forward.
    const auto below = [position](const TSkipPoint& p) { return p.Position < position; };
    size_t low = FSkipIndex;
    size_t step = 1;
    while (low + step < points.size() && below(points[low + step])) {
        low += step;
        step *= 2;
    }
    // The first point not below, in [low, high): halving with a conditional move, not a branch
    // the processor would mispredict half the time.
    size_t first = low;
    size_t count = std::min(points.size(), low + step) - low;
    while (count > 0) {
        const size_t half = count / 2;
        const bool right = below(points[first + half]);
        first = right ? first + half + 1 : first;
        count = right ? count - half - 1 : half;
    }
    if (first == 0) return;
    const size_t k = first - 1;
    if (!below(points[k]) || points[k].Cursor <= FState.Cursor) return;
    FSkipIndex = k;
    FState = {};
    FState.Cursor = points[k].Cursor;
    FState.Position = points[k].Base;
    FHasCurrent = false;
}

bool TOccurrenceBlock::Seek(TOccurrence& occurrence, int32_t position, int32_t word) {
    FPending = false;
    if (FSkips && !FAtEnd && FHasCurrent && FCurrent.Position < position) SkipTowards(position);
    auto before = [&] {
        return FCurrent.Position < position ||
               (FCurrent.Position == position && word >= 0 && FCurrent.Word < word);
    };
    if (!FAtEnd && (Rejected() || before())) {
        // On to the first accepted entry not before the place, in one loop over a copy of the
        // state, as DecodeAccepted would go entry by entry.
        const bool normal = FFlags.Has(TSearchFlag::sfNormalText);
        const bool title = FFlags.Has(TSearchFlag::sfTitleText);
        TState state = FState;
        // The entry decoded last, which becomes the current one.
        bool decodedAny = false;
        TState last;
        for (;;) {
            const TDecoded decoded = DecodeNext(FStart, FLength, state);
            if (decoded == TDecoded::dEntry) {
                decodedAny = true;
                last = state;
                const auto at = static_cast<int32_t>(state.Position);
                const bool reached =
                    at > position || (at == position && (word < 0 || state.Word >= word));
                if (!reached || !(state.Marker ? title : normal) || at < FFirstPosition ||
                    at > FLastPosition)
                    continue;
            }
            if (decodedAny) {
                FCurrent.Position = static_cast<int32_t>(last.Position);
                FCurrent.Word = last.Word;
                FHasCurrent = true;
            }
            FState = state;
            if (decoded == TDecoded::dEntry) break;
            if (decoded != TDecoded::dEnd) FailDecoded(decoded);
            FAtEnd = true;
            break;
        }
    }
    CopyCurrent(occurrence);
    if (FAtEnd || Rejected()) return false;
    return FCurrent.Position == position && (word < 0 || FCurrent.Word == word);
}

// ---- Reader

namespace {

// Lexicographic order of two unit sequences, a prefix first: -1, 0 or 1.
template <class T>
int CompareUnits(std::span<const T> a, std::span<const T> b) {
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (ia != a.end() && ib != b.end()) return *ia < *ib ? -1 : 1;
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

// Entry against the key: with a wildcard, an entry at least as long as the key matches when it
// begins with it; otherwise the whole texts compare.
template <class T>
int CompareKey(std::span<const T> entry, std::span<const T> key, bool wildcard) {
    if (wildcard && entry.size() >= key.size()) return CompareUnits(entry.first(key.size()), key);
    return CompareUnits(entry, key);
}

// Whether a prefix-matching entry also ends with the suffix, the two not overlapping.
template <class T>
bool KeepsSuffix(std::span<const T> entry, size_t prefixLength, std::span<const T> suffix) {
    return entry.size() >= prefixLength + suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), entry.end() - suffix.size());
}

// Byte texts compare unsigned.
std::span<const unsigned char> Units(std::string_view s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}
std::span<const char32_t> Units(const std::u32string& s) {
    return {s.data(), s.size()};
}

}  // namespace

struct TIDXReader::TKey {
    bool Wildcard = false;
    std::string_view Prefix;
    std::string_view Suffix;
    std::u32string PrefixForm;
    std::u32string SuffixForm;
    // The search form of the entry last compared; its memory serves every probe.
    std::u32string EntryForm;
};

TIDXReader::TIDXReader(int32_t documentNumber) : FDocumentNumber(documentNumber) {}

TIDXReader::~TIDXReader() {
    if (!FFile) return;
    try {
        Close(true);
    } catch (...) {
        // The opener's close does not fail for a file it opened; nothing to do here if it does.
    }
}

bool TIDXReader::Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener) {
    if (!opener) throw EInternalException("Assertion failure (ReadIdx: no file opener)");
    if (FFile) Close(true);
    FOpener = std::move(opener);
    FFileName = fileName;
    FFile = FOpener->Open(fileName);
    try {
        FSharedView = std::make_shared<const TByteView>(FFile->View());
        const TByteView& v = *FSharedView;
        const TBookFileHeader header = TBookFileHeader::Read(v);
        FHeaderBookID = {header.Pub, header.Book};
        FBookType = header.Kind;
        FUTF8Words =
            header.CompareVersion(kSearchFormIndexVersion[0], kSearchFormIndexVersion[1],
                                  kSearchFormIndexVersion[2], kSearchFormIndexVersion[3]) >= 0;
        FSection = BookFileSectionOffset(v, 0);
        const uint32_t gap = v.U32(FSection);
        FTable = v.Add(v.Add(FSection, 4), gap);
        const uint32_t count = v.U32(FTable - 4);
        if (count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
            v.Fail("its word index claims " + std::to_string(count) + " words");
        // The table and the end of the word texts behind it.
        v.CheckRange(FTable, count, 8);
        (void)v.U32(FTable + 8 * size_t{count});
        FCount = static_cast<int32_t>(count);
        // The occurrence lists follow the word texts; none may start inside the tables.
        FStreamsStart = v.U32(FTable + 8 * size_t{count});
    } catch (...) {
        Close(true);
        throw;
    }
    return FUTF8Words;
}

void TIDXReader::Close(bool releaseFile) {
    const bool wasOpen = FFile != nullptr;
    FSharedView.reset();
    FSkips.clear();
    FFile.reset();
    FCount = 0;
    if (releaseFile && wasOpen && FOpener) FOpener->Close(FFileName);
}

void TIDXReader::CheckOpen() const {
    if (!FFile) throw EInternalException("Assertion failure (ReadIdx: the index is not open)");
}

const TByteView& TIDXReader::View() const {
    CheckOpen();
    return *FSharedView;
}

void TIDXReader::CheckUnchanged() const {
    View().CheckUnchanged();
}

TBookID TIDXReader::GetBookID() const {
    if (FDocumentNumber >= 0) return {-1, FDocumentNumber};
    CheckOpen();
    return FHeaderBookID;
}

uint8_t TIDXReader::GetBookType() const {
    CheckOpen();
    return FBookType;
}

size_t TIDXReader::TextOffset(int32_t i) const {
    return FSection + View().U32(FTable + 8 * static_cast<size_t>(i));
}

size_t TIDXReader::StreamOffset(int32_t i) const {
    return View().U32(FTable + 8 * static_cast<size_t>(i) + 4);
}

std::string_view TIDXReader::EntryText(int32_t i) const {
    const TByteView& v = View();
    if (i < 0 || i >= FCount)
        throw EInternalException("Assertion failure (ReadIdx: entry " + std::to_string(i) + ")");
    const size_t start = TextOffset(i);
    const size_t end = TextOffset(i + 1);
    if (end < start) v.Fail("the texts of its word index are out of order");
    return v.Bytes(start, end - start);
}

std::pair<size_t, size_t> TIDXReader::EntryStream(int32_t i) const {
    const TByteView& v = View();
    const size_t own = StreamOffset(i);
    const size_t sectionBytes = v.Size() - FSection;
    const size_t next = i + 1 < FCount ? StreamOffset(i + 1) : sectionBytes;
    if (own < FStreamsStart || next < own || next > sectionBytes)
        v.Fail("the occurrence lists of its word index are out of order");
    return {FSection + own, next - own};
}

int TIDXReader::CompareEntry(int32_t i, TKey& key, bool wildcard) const {
    const std::string_view text = EntryText(i);
    if (FUTF8Words && !wildcard) {
        // Mostly decided inside the entry's ASCII start, whose form is its letters and digits as
        // they stand: compared there without forming the entry.
        const std::u32string& form = key.PrefixForm;
        size_t k = 0;
        bool ascii = true;
        for (const char ch : text) {
            const auto c = static_cast<uint8_t>(ch);
            if (c >= 0x80) {
                ascii = false;
                break;
            }
            if (!KeepsInSearchForm(c)) continue;
            if (k == form.size()) return 1;
            if (c != form[k]) return c < form[k] ? -1 : 1;
            ++k;
        }
        if (ascii) return k == form.size() ? 0 : -1;
    }
    if (FUTF8Words) {
        IndexSearchForm(text, key.EntryForm);
        return CompareKey(Units(key.EntryForm), Units(key.PrefixForm), wildcard);
    }
    return CompareKey(Units(text), Units(key.Prefix), wildcard);
}

TIStaticOccurrencesArray TIDXReader::Lookup(std::string_view word, TSearchFlags flags,
                                            int32_t termIndex) {
    TIStaticOccurrencesArray streams;
    Lookup(word, flags, streams, termIndex);
    return streams;
}

void TIDXReader::Lookup(std::string_view word, TSearchFlags flags,
                        TIStaticOccurrencesArray& streams, int32_t termIndex) {
    streams.clear();
    const TByteView& v = View();
    if (!FCheckedBySearch) v.CheckUnchanged();

    TKey key;
    const size_t star = word.find('*');
    key.Wildcard = star != std::string_view::npos;
    key.Prefix = key.Wildcard ? word.substr(0, star) : word;
    if (key.Wildcard) key.Suffix = word.substr(star + 1);
    if (FUTF8Words) {
        key.PrefixForm = IndexSearchForm(key.Prefix);
        key.SuffixForm = IndexSearchForm(key.Suffix);
    }
    // A wildcard with nothing before it would match every entry.
    if (key.Wildcard && (key.Prefix.empty() || (FUTF8Words && key.PrefixForm.empty())))
        throw EInvalidSearchWord(kLeadingWildcardMessage);

    // The lowest matching entry; several match with a wildcard or in search-form order.
    const bool several = key.Wildcard || FUTF8Words;
    int64_t low = 0;
    int64_t high = int64_t{FCount} - 1;
    int32_t match = -1;
    while (low <= high) {
        const int64_t middle = (low + high) / 2;
        const int c = CompareEntry(static_cast<int32_t>(middle), key, key.Wildcard);
        if (c < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (c == 0) {
                match = static_cast<int32_t>(middle);
                if (!several) break;
            }
        }
    }

    if (match >= 0) {
        const TBookID bookID = GetBookID();
        for (int32_t i = match; i < FCount; ++i) {
            if (i > match && (!several || CompareEntry(i, key, key.Wildcard) != 0)) break;
            if (key.Wildcard) {
                const std::string_view text = EntryText(i);
                // Past the first match the walk's comparison has just formed entry i.
                if (FUTF8Words && i == match) IndexSearchForm(text, key.EntryForm);
                const bool keep =
                    FUTF8Words ? KeepsSuffix(Units(key.EntryForm), key.PrefixForm.size(),
                                             Units(key.SuffixForm))
                               : KeepsSuffix(Units(text), key.Prefix.size(), Units(key.Suffix));
                if (!keep) continue;
            }
            const auto [offset, length] = EntryStream(i);
            std::shared_ptr<TSkipPoints> skips;
            if (length >= TOccurrenceBlock::kSkipMinLength) {
                std::shared_ptr<TSkipPoints>& kept = FSkips[i];
                if (!kept) kept = std::make_shared<TSkipPoints>();
                skips = kept;
            }
            streams.push_back(std::make_shared<TOccurrenceBlock>(
                FSharedView, offset, length, bookID, flags, termIndex, FFirstPosition,
                FLastPosition, std::move(skips)));
        }
    }
    // One shape for "nothing matched", also when every prefix match failed the suffix.
    if (streams.empty()) streams.push_back(nullptr);
}

}  // namespace orinthe
