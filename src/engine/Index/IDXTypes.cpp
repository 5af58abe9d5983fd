/*
 * Keeps sorted occurrence lists and builds the word index of a text in memory before writing it
 * out. While a text is scanned, AddWord lower-cases a word, finds or creates its entry and hands
 * the current position to that entry's collector, which codes it at once as bytes. Positions must
 * therefore be set in ascending order. At the end WriteSection sorts the entries and writes table,
 * texts and streams in that one order, and BuildIndexFile puts the book-file header and the
 * section offset in front. The search form that decides the order is computed when a word is first
 * stored.
 */
#include "engine/Index/IDXTypes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/Books/ByteCodings.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {

// ---- Occurrence lists

int CompareOccurrences(const TOccurrence& a, const TOccurrence& b) {
    // Compares instead of subtracting, since the difference of two distant int32 positions could
    // overflow.
    if (a.Position != b.Position) return a.Position < b.Position ? -1 : 1;
    if (a.Word != b.Word) return a.Word < b.Word ? -1 : 1;
    if (a.Kind != b.Kind) return a.Kind < b.Kind ? -1 : 1;
    return 0;
}

TOccurrenceList::TOccurrenceList(const TOccurrenceList& other) : FBookID(other.FBookID) {
    *this = other;
}

TOccurrenceList& TOccurrenceList::operator=(const TOccurrenceList& other) {
    if (this == &other) return *this;
    FBookID = other.FBookID;
    // Emptied first so that Reserve carries over none of the old records, and so that a failed
    // allocation leaves an empty list. A buffer that is already large enough is reused.
    FCount = 0;
    Reserve(other.FCount);
    std::copy(other.begin(), other.end(), Items());
    FCount = other.FCount;
    return *this;
}

TOccurrenceList::TOccurrenceList(TOccurrenceList&& other) noexcept {
    *this = std::move(other);
}

TOccurrenceList& TOccurrenceList::operator=(TOccurrenceList&& other) noexcept {
    if (this == &other) return *this;
    FBookID = other.FBookID;
    FCount = other.FCount;
    FCapacity = other.FCapacity;
    FInline = other.FInline;
    FHeap = std::move(other.FHeap);
    // With its FHeap now null, the source falls back to its two inline records, so count and
    // capacity must be reset to match. A capacity left at 8 would let InsertAt write past them.
    other.FCount = 0;
    other.FCapacity = kInlineCount;
    return *this;
}

void TOccurrenceList::Reserve(int32_t capacity) {
    if (capacity <= FCapacity) return;
    if (capacity > TBaseArray::MaxItems) TBaseArray::IndexError(capacity);
    auto grown = std::make_unique_for_overwrite<TOccurrence[]>(static_cast<size_t>(capacity));
    // The records must be copied before FHeap is replaced, because begin() may point into the old
    // heap block, which that assignment frees. On the first growth they come from FInline, which
    // then goes unused while a heap block exists.
    std::copy(begin(), end(), grown.get());
    FHeap = std::move(grown);
    FCapacity = capacity;
}

void TOccurrenceList::InsertAt(int32_t index, const TOccurrence& occurrence) {
    // Capacity runs 2, 4, 8 and so on to 64, then grows by a quarter: 80, 100, 125. Items() is
    // fetched afterwards because growing moves the records.
    if (FCount == FCapacity) Reserve(FCapacity < 64 ? FCapacity * 2 : FCapacity + FCapacity / 4);
    TOccurrence* items = Items();
    // Copies from the back because source and target overlap by all but one record. An index equal
    // to FCount moves nothing.
    std::copy_backward(items + index, items + FCount, items + FCount + 1);
    items[index] = occurrence;
    ++FCount;
}

bool TOccurrenceList::Add(const TOccurrence& occurrence) {
    if (FCount == 0) {  // a new hit's record
        Items()[0] = occurrence;
        FCount = 1;
        return true;
    }
    // Equal highlight starts and ends are both kept: an equal one at the end is followed, one
    // further in is preceded by the new record.
    const bool highlight =
        occurrence.Kind == kOccHighlightStart || occurrence.Kind == kOccHighlightEnd;
    // Looks at the last record first, so records arriving in ascending order are appended without
    // a search.
    const int last = CompareOccurrences(begin()[FCount - 1], occurrence);
    if (last < 0 || (last == 0 && highlight)) {
        InsertAt(FCount, occurrence);
        return true;
    }
    if (last == 0) return false;
    // The last record sorts after the new one here, so the search stops at or before it. It yields
    // the first record that is not less, which is also where an equal one would be.
    const TOccurrence* at = std::lower_bound(
        begin(), end(), occurrence,
        [](const TOccurrence& a, const TOccurrence& b) { return CompareOccurrences(a, b) < 0; });
    if (!highlight && at != end() && CompareOccurrences(*at, occurrence) == 0) return false;
    InsertAt(static_cast<int32_t>(at - begin()), occurrence);
    return true;
}

bool TOccurrenceList::AddOccurrence(int32_t position, uint16_t word, uint8_t kind) {
    TOccurrence occurrence;
    occurrence.Position = position;
    occurrence.Word = word;
    occurrence.Kind = kind;
    return Add(occurrence);
}

bool TOccurrenceList::AddList(const TOccurrenceList& other) {
    // Adding to the list being walked could shift or reallocate the records under the loop, so a
    // copy is walked instead.
    if (&other == this) {
        const TOccurrenceList copy(other);
        return AddList(copy);
    }
    bool all = true;
    // Add stands before the && so that it still runs after an earlier record was refused.
    for (const TOccurrence& occurrence : other) all = Add(occurrence) && all;
    return all;
}

void TOccurrenceList::Clear() {
    // Returns to the inline records, so the capacity has to drop back with the heap block. The
    // book identifier stays.
    FHeap.reset();
    FCount = 0;
    FCapacity = kInlineCount;
}

// ---- Word order

namespace {

constexpr char32_t kFinalSigma = 0x03C2;
constexpr char32_t kSigma = 0x03C3;

// Appends c to the form if it is a letter or digit. Case is not folded here: 'A' and 'a' give
// different forms, and indexed words have had their ASCII letters lower-cased by AddWord.
void AppendFormChar(std::u32string& form, char32_t c) {
    if (c < 0x80) {
        // The common case, without a category lookup.
        if (KeepsInSearchForm(c)) form.push_back(c);
        return;
    }
    if (c == kFinalSigma) {
        form.push_back(kSigma);
        return;
    }
    if (IsLetterChar(c) || IsDigitChar(c)) form.push_back(c);
}

int CompareBytes(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    // Skips memcmp for an empty view, whose data pointer may be null. When the common part is
    // equal the shorter text sorts first: "ab" before "abc".
    if (n > 0) {
        const int c = std::memcmp(a.data(), b.data(), n);  // unsigned, as memcmp compares
        if (c != 0) return c < 0 ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

}  // namespace

std::u32string IndexSearchForm(std::string_view word) {
    std::u32string form;
    IndexSearchForm(word, form);
    return form;
}

void IndexSearchForm(std::string_view word, std::u32string& form) {
    form.clear();
    // A character takes at least one byte, so the form cannot outgrow this reservation.
    form.reserve(word.size());
    // ASCII reads the same in either encoding, and a valid text stays valid past it.
    size_t pos = 0;
    while (pos < word.size() && static_cast<uint8_t>(word[pos]) < 0x80)
        AppendFormChar(form, static_cast<char32_t>(word[pos++]));
    if (pos == word.size()) return;
    // Decided once for the whole remainder: a single malformed sequence makes every character from
    // here on read as 8-bit text.
    const bool utf8 = IsValidUtf8(word.substr(pos));
    while (pos < word.size()) {
        const char32_t c = DecodeTextChar(word, pos, utf8);
        AppendFormChar(form, c);
    }
}

int CompareIndexWords(const std::u32string& formA, std::string_view a, const std::u32string& formB,
                      std::string_view b) {
    // The bytes break ties between equal forms, so 0 means identical words. "don't" and "dont"
    // share the form "dont"; at the fourth byte the apostrophe (0x27) is below 't' (0x74), so
    // "don't" comes first.
    const int c = formA.compare(formB);
    if (c != 0) return c < 0 ? -1 : 1;
    return CompareBytes(a, b);
}

// Builds both forms on every call; for sorting, use the overload that takes stored forms, as
// Ordered does.
int CompareIndexWords(std::string_view a, std::string_view b) {
    return CompareIndexWords(IndexSearchForm(a), a, IndexSearchForm(b), b);
}

// ---- Collector

TWordOccCollector::TWordOccCollector() {
    FStream.reserve(4);
}

void TWordOccCollector::Add(int32_t position, int32_t wordNumber, bool marked) {
    // Taken in 64 bits so that the subtraction cannot overflow. FLastPosition starts at 0, so the
    // first delta is the position itself.
    const int64_t d = int64_t{position} - FLastPosition;
    if (d < 0)
        throw EInternalException("Assertion failure (IdxTypes: text position " +
                                 std::to_string(position) + " follows " +
                                 std::to_string(FLastPosition) + ")");
    // Everything the stream cannot code is refused before the stream changes.
    if (wordNumber < 0 || wordNumber > kMaxIndexWordNumber)
        throw EIndexWriteError("Word " + std::to_string(wordNumber) + " of text position " +
                               std::to_string(position) +
                               " cannot be indexed: a text position may hold at most " +
                               std::to_string(kMaxIndexWordNumber + 1) + " words");
    if (d >= kMaxIndexPositionStep)
        throw EIndexWriteError("Text position " + std::to_string(position) +
                               " cannot be indexed: it lies " + std::to_string(d) +
                               " positions after the word's previous occurrence, and at most " +
                               std::to_string(kMaxIndexPositionStep - 1) + " can be coded");
    // A first occurrence at position 0 also has d == 0, but it is no repeat and still needs its
    // delta byte, hence the test for an empty stream.
    const bool repeat = d == 0 && !FStream.empty();
    if (repeat && wordNumber < FLastWord)
        throw EIndexWriteError("Word " + std::to_string(wordNumber) + " of text position " +
                               std::to_string(position) + " cannot be indexed after word " +
                               std::to_string(FLastWord) +
                               " of the same position: word numbers must not go back");

    int32_t v = 0;
    if (repeat) {
        if (!FInGroup) {
            FInGroup = true;
            // The group is opened in hindsight, when a second occurrence shows up at the position:
            // 254 goes in front of the previous word number, at its 253 if it was escaped, else at
            // the last byte. Words 3 and 7 at position 5 turn 5, 3 into 5, 254, 3, 4.
            const size_t at = FEscapeIndex > 0 ? FEscapeIndex : FStream.size() - 1;
            FStream.insert(FStream.begin() + static_cast<std::ptrdiff_t>(at), kOccGroup);
        }
        v = wordNumber - FLastWord;
    } else {
        // Closing must come before the new delta. The same byte 254 also introduces a 24-bit
        // delta, and only being inside or outside a group tells them apart: a step of 100000 after
        // a group gives 254, 254, 160, 134, 1.
        if (FInGroup) {
            FInGroup = false;
            FStream.push_back(kOccGroup);
        }
        const auto delta = static_cast<uint32_t>(d);
        // Takes the shortest form that fits, low byte first: 252 is one byte, while 300 becomes
        // 253, 44, 1.
        if (delta >= 65536) {
            FStream.push_back(kOccGroup);
            FStream.push_back(static_cast<uint8_t>(delta));
            FStream.push_back(static_cast<uint8_t>(delta >> 8));
            FStream.push_back(static_cast<uint8_t>(delta >> 16));
        } else if (delta >= kOccEscape) {
            FStream.push_back(kOccEscape);
            FStream.push_back(static_cast<uint8_t>(delta));
            FStream.push_back(static_cast<uint8_t>(delta >> 8));
        } else {
            FStream.push_back(static_cast<uint8_t>(delta));
        }
        v = wordNumber;
    }
    FLastPosition = position;
    if (marked) FStream.push_back(kOccTitleMarker);
    // 600 is coded as 253, 2, 94, because 2 * 253 + 94 = 600. The largest word number, 64767,
    // gives quotient 255 and remainder 252, so both fit a byte.
    if (v >= kOccEscape) {
        FEscapeIndex = FStream.size();
        FStream.push_back(kOccEscape);
        FStream.push_back(static_cast<uint8_t>(v / kOccEscape));
        v %= kOccEscape;
    } else {
        // 0 can stand for "no escape" because a delta precedes the first word number, so no escape
        // sits at index 0.
        FEscapeIndex = 0;
    }
    FStream.push_back(static_cast<uint8_t>(v));
    FLastWord = wordNumber;
}

// A group still open at the end of the text gets no closing 254; the stream's end is known from
// the next stream's offset or the end of the file.
void TWordOccCollector::WriteTo(std::string& out) const {
    out.append(reinterpret_cast<const char*>(FStream.data()), FStream.size());
}

// ---- Collection

namespace {

void CheckHeader(std::span<const uint8_t> header) {
    if (header.size() < kBookFileHeaderSize)
        throw EInternalException("Assertion failure (IdxTypes: a book-file header has " +
                                 std::to_string(kBookFileHeaderSize) + " bytes)");
}

constexpr const char* kIndexTooLarge = "The word index is too large: it would exceed 4 GB";

// Every offset and count of the index file, checked to fit its 32-bit fields.
void AppendIndexU32(std::string& out, uint64_t v) {
    AppendU32Checked<EIndexWriteError>(out, v, kIndexTooLarge);
}

}  // namespace

TTextIndexCollection::TTextIndexCollection(std::span<const uint8_t> header, TIndexWordOrder order)
    : FOrder(order) {
    // Must precede the reads of bytes 0 to 7 below.
    CheckHeader(header);
    FBookID.Pub = static_cast<int32_t>(LoadU32(header, 0));
    FBookID.Book = static_cast<int32_t>(LoadU32(header, 4));
}

void TTextIndexCollection::AddWord(const std::string& word, int32_t wordNumber) {
    FScratch.assign(word);
    // Changes ASCII letters only, so bytes of multi-byte or 8-bit characters pass through intact.
    for (char& c : FScratch)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    auto found = FLookup.find(FScratch);
    TWordOcc* entry = nullptr;
    if (found != FLookup.end()) {
        entry = found->second;
        entry->Collector.Add(FPosition, wordNumber, FTitleText);
        return;
    }
    // A new word: its first occurrence must be codable before the word is kept.
    auto fresh = std::make_unique<TWordOcc>();
    fresh->Word = FScratch;
    fresh->Collector.Add(FPosition, wordNumber, FTitleText);
    // Computed once here because the sort in Ordered compares a word many times.
    if (FOrder == TIndexWordOrder::iwoSearchForm) fresh->Form = IndexSearchForm(fresh->Word);
    entry = fresh.get();
    // FLookup holds a plain pointer to an object that FWords owns. The object sits on the heap, so
    // its address survives growth of the vector.
    FLookup.emplace(entry->Word, entry);
    FWords.push_back(std::move(fresh));
    // Counts distinct words only; WriteSection derives the start of the streams from this sum.
    FTotalWordBytes += entry->Word.size();
}

// Sorts pointers and leaves FWords in order of first appearance. FLookup keeps the words distinct,
// so no two compare equal and the result is the same on every call.
std::vector<const TTextIndexCollection::TWordOcc*> TTextIndexCollection::Ordered() const {
    std::vector<const TWordOcc*> ordered;
    ordered.reserve(FWords.size());
    for (const auto& w : FWords) ordered.push_back(w.get());
    if (FOrder == TIndexWordOrder::iwoSearchForm) {
        std::sort(ordered.begin(), ordered.end(), [](const TWordOcc* a, const TWordOcc* b) {
            return CompareIndexWords(a->Form, a->Word, b->Form, b->Word) < 0;
        });
    } else {
        // Form is left empty in byte order, so this branch must compare the words themselves.
        std::sort(ordered.begin(), ordered.end(), [](const TWordOcc* a, const TWordOcc* b) {
            return CompareBytes(a->Word, b->Word) < 0;
        });
    }
    return ordered;
}

std::vector<std::string> TTextIndexCollection::SortedWords() const {
    std::vector<std::string> words;
    for (const TWordOcc* w : Ordered()) words.push_back(w->Word);
    return words;
}

const TWordOccCollector* TTextIndexCollection::FindWord(std::string_view word) const {
    // The word is not lower-cased here, so one with an ASCII capital finds nothing.
    const auto found = FLookup.find(std::string(word));
    return found == FLookup.end() ? nullptr : &found->second->Collector;
}

void TTextIndexCollection::WriteSection(std::string& out) const {
    const std::vector<const TWordOcc*> ordered = Ordered();
    const uint64_t n = ordered.size();
    // 20 is the four leading integers plus the closing text offset, 8 the pair per word. For "a"
    // and "lamb" with two-byte streams, the texts start at 36, the streams at 36 + 5 = 41, and the
    // section ends at 45.
    const uint64_t firstText = 20 + 8 * n;
    const uint64_t firstStream = firstText + FTotalWordBytes;
    uint64_t streamBytes = 0;
    for (const TWordOcc* w : ordered) streamBytes += w->Collector.Bytes().size();
    // Offsets are u32 counted from the section start; refuse before writing anything.
    if (firstStream + streamBytes > std::numeric_limits<uint32_t>::max())
        throw EIndexWriteError("The word index is too large: it would exceed 4 GB");

    out.reserve(out.size() + firstStream + streamBytes);
    AppendIndexU32(out, kIndexTableGap);
    AppendIndexU32(out, firstText);
    AppendIndexU32(out, firstStream);
    AppendIndexU32(out, n);
    uint64_t text = firstText;
    uint64_t stream = firstStream;
    for (const TWordOcc* w : ordered) {
        AppendIndexU32(out, text);
        AppendIndexU32(out, stream);
        text += w->Word.size();
        stream += w->Collector.Bytes().size();
    }
    // Lengths are not stored: a word ends where the next one begins, and this extra offset ends
    // the last. By now text equals firstStream.
    AppendIndexU32(out, text);
    // Texts and streams must follow the same order as the table, whose offsets were summed up in
    // it.
    for (const TWordOcc* w : ordered) out += w->Word;
    for (const TWordOcc* w : ordered) w->Collector.WriteTo(out);
}

std::string BuildIndexFile(const TTextIndexCollection& collection,
                           std::span<const uint8_t> header) {
    CheckHeader(header);
    // Copies exactly the header size even from a longer span; with the 4-byte offset after it, the
    // section begins at 22 + 4 = 26. The collection's own book identifier is not written, so this
    // header should be that of the same book.
    std::string out(reinterpret_cast<const char*>(header.data()), kBookFileHeaderSize);
    AppendIndexU32(out, kIndexSectionOffset);
    collection.WriteSection(out);
    return out;
}

void WriteIndexFile(const std::string& fileName, const TTextIndexCollection& collection,
                    std::span<const uint8_t> header) {
    // The image is complete before the file is touched, so an index that is too large raises with
    // nothing written.
    platform::WriteFileAtomic(fileName, BuildIndexFile(collection, header));
}

}  // namespace orinthe
