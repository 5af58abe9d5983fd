// The word index of a book or document (".idx") and the occurrence records that search hits,
// highlights and range markers travel in between the engine and the views.
//
// TOccurrenceList is the sorted list of such records. TTextIndexCollection gathers the words of
// a text (it is the word scanner's OnWord handler), each word's occurrences coded by its
// TWordOccCollector, and WriteIndexFile writes the ".idx" file that ReadIdx.h reads.
//
// Layout of an ".idx" file (little-endian; S = the start of section 0, n = number of words):
//   0       book-file header (kBookFileHeaderSize bytes)
//   22      u32 offset of section 0: always 26
//   S       u32 12 (the word table begins at S + 4 + this value)
//   S+4     u32 offset from S of the first word text (20 + 8n)
//   S+8     u32 offset from S of the first occurrence stream
//   S+12    u32 n
//   S+16    n x {u32 text offset, u32 stream offset}, both from S, in index word order
//   S+16+8n u32 end of the word texts
//           the word texts, concatenated; then the occurrence streams; the last one ends at the
//           end of the file
//
// An occurrence stream codes entries in ascending (text position, word number) order. Bytes 253
// to 255 are escapes. An entry outside a group: a position delta (a byte 0-252, or 253 and a u16,
// or 254 and a 24-bit value), then optionally 255 (title text), optionally 254 (opens a group),
// then the word number (a byte 0-252, or 253, q, r for q * 253 + r). Inside a group an entry is
// an optional 255 and the word number's difference from the entry before; a 254 at the start of
// an entry closes the group.
//
// Value types and single-threaded builders: a collection or list belongs to one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Books/MorvaTypes.h"
#include "foundation/Containers/Arrays.h"
#include "foundation/Containers/EnumSets.h"

namespace orinthe {

// Where the one section of an index file begins.
inline constexpr uint32_t kIndexSectionOffset = 26;
// The section's first field: bytes between its end and the word table.
inline constexpr uint32_t kIndexTableGap = 12;

// The escape bytes of occurrence streams.
inline constexpr uint8_t kOccEscape = 253;       // a longer delta or word number follows
inline constexpr uint8_t kOccGroup = 254;        // 24-bit delta; opens or closes a group
inline constexpr uint8_t kOccTitleMarker = 255;  // the occurrence is title text
// The largest word number the stream can code (252 * 253 + 252).
inline constexpr int32_t kMaxIndexWordNumber = 64767;
// Position steps must stay below this (the longest delta has 24 bits).
inline constexpr int64_t kMaxIndexPositionStep = int64_t{1} << 24;

// Writers from this version on keep index words in search-form order; older files are in byte
// order.
inline constexpr std::array<uint8_t, 4> kSearchFormIndexVersion = {3, 5, 0, 0};

// Occurrence kinds.
inline constexpr uint8_t kOccHighlightStart = 0;
inline constexpr uint8_t kOccHit = 1;  // also the start of a marked range
inline constexpr uint8_t kOccHighlightEnd = 2;
inline constexpr uint8_t kOccRangeEnd = 5;

// One occurrence of a word. Records order by Position, Word, Kind; Index and Context take no part
// in the order or in equality.
struct TOccurrence {
    int32_t Position = 0;  // text position
    uint16_t Word = 0;     // word number inside the text position, from 0
    uint8_t Kind = 0;
    uint8_t Index = 0;  // hits: the search term that matched; highlights: the colour
    std::array<uint8_t, 9> Context{};
};

// -1, 0 or 1 by (Position, Word, Kind).
int CompareOccurrences(const TOccurrence& a, const TOccurrence& b);

// The occurrences of one book, kept sorted. Highlight starts and ends may repeat (two highlights
// may start at one word); any other record is ignored when an equal one is present. The first
// few records live inside the list, so the hit of a word or a short phrase allocates nothing.
class TOccurrenceList {
  public:
    explicit TOccurrenceList(TBookID bookID = {}) : FBookID(bookID) {}
    // A list of the one record (a new hit's).
    TOccurrenceList(TBookID bookID, const TOccurrence& first)
        : FBookID(bookID), FCount(1), FInline{first, TOccurrence{}} {}
    TOccurrenceList(const TOccurrenceList& other);
    TOccurrenceList& operator=(const TOccurrenceList& other);
    TOccurrenceList(TOccurrenceList&& other) noexcept;
    TOccurrenceList& operator=(TOccurrenceList&& other) noexcept;

    // Inserts a copy at its sorted place; false when it was ignored as a duplicate.
    bool Add(const TOccurrence& occurrence);
    // Adds the record (Position, Word, Kind) with Index 0 and zero context.
    bool AddOccurrence(int32_t position, uint16_t word, uint8_t kind);
    // Adds every record of Other in its order; true only when every one was added.
    bool AddList(const TOccurrenceList& other);
    void Clear();

    int32_t GetCount() const { return FCount; }
    int32_t Count() const { return FCount; }
    // Record I (0..count-1), valid until the list changes; anything else raises EArrayError.
    const TOccurrence* GetItem(int32_t i) const { return &(*this)[i]; }
    const TOccurrence& operator[](int32_t i) const {
        if (i < 0 || i >= FCount) [[unlikely]]
            TBaseArray::IndexError(i);
        return begin()[i];
    }
    const TBookID& BookID() const { return FBookID; }

    const TOccurrence* begin() const { return FHeap ? FHeap.get() : FInline.data(); }
    const TOccurrence* end() const { return begin() + FCount; }

  private:
    static constexpr int32_t kInlineCount = 2;
    TOccurrence* Items() { return FHeap ? FHeap.get() : FInline.data(); }
    void Reserve(int32_t capacity);
    void InsertAt(int32_t index, const TOccurrence& occurrence);

    TBookID FBookID;
    int32_t FCount = 0;
    int32_t FCapacity = kInlineCount;
    std::array<TOccurrence, kInlineCount> FInline{};
    std::unique_ptr<TOccurrence[]> FHeap;
};

// Which kinds of indexed text a search looks at.
enum class TSearchFlag : uint8_t { sfNormalText = 0, sfTitleText = 1 };

using TSearchFlags = TEnumSet<TSearchFlag, 3>;

// Both kinds of text.
inline constexpr TSearchFlags kDefaultSearchFlags = TSearchFlags::FromBits(3);

// The form in which index words are ordered and compared: the word's letters (general
// categories Lu, Ll, Lt, Lm, Lo) and decimal digits (Nd) as code points, everything else dropped,
// final sigma read as sigma. A word that is not well-formed UTF-8 (a word of an 8-bit text) is
// read as Windows-1252, the same way on the writing and the reading side.
std::u32string IndexSearchForm(std::string_view word);
// The same into Form, which keeps its memory from one word to the next.
void IndexSearchForm(std::string_view word, std::u32string& form);
// Whether an ASCII character stays in the search form: a letter or a digit.
inline bool KeepsInSearchForm(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The order of words in an index of search-form order: by search form in code point order,
// words of one search form by their bytes (unsigned, a prefix first). Negative, 0 or positive.
int CompareIndexWords(std::string_view a, std::string_view b);
// The same for a word whose search form is known.
int CompareIndexWords(const std::u32string& formA, std::string_view a, const std::u32string& formB,
                      std::string_view b);

// A word occurrence that the stream cannot code (a word number above kMaxIndexWordNumber, a word
// number below the one before in the same text position, a position step of 2^24 or more). The
// text then cannot be indexed; nothing already collected changes.
class EIndexWriteError : public std::runtime_error {
  public:
    explicit EIndexWriteError(const std::string& message) : std::runtime_error(message) {}
};

// The occurrence stream of one word while an index is built.
class TWordOccCollector {
  public:
    TWordOccCollector();

    // Codes one occurrence; Marked codes it as title text. A position below the previous one is
    // an assertion failure (EInternalException); values the stream cannot code raise
    // EIndexWriteError. Either way the stream is left as it was.
    void Add(int32_t position, int32_t wordNumber, bool marked);

    int32_t GetSize() const { return static_cast<int32_t>(FStream.size()); }
    // Appends the stream's bytes.
    void WriteTo(std::string& out) const;
    const std::vector<uint8_t>& Bytes() const { return FStream; }

  private:
    std::vector<uint8_t> FStream;
    int32_t FLastPosition = 0;
    int32_t FLastWord = 0;
    bool FInGroup = false;
    // Index of the 253 that began the last word number; 0 when that number had no escape.
    size_t FEscapeIndex = 0;
};

// The order of the word table. The program writes search-form order; byte order is for writing
// files that stand for versions below 3.5.0.0.
enum class TIndexWordOrder : uint8_t { iwoSearchForm, iwoBytes };

// The index being built: every distinct word with its occurrences.
class TTextIndexCollection {
  public:
    // The book identifier comes from the first eight bytes of the book-file header (at least
    // kBookFileHeaderSize bytes, else EInternalException).
    explicit TTextIndexCollection(std::span<const uint8_t> header,
                                  TIndexWordOrder order = TIndexWordOrder::iwoSearchForm);
    TTextIndexCollection(const TTextIndexCollection&) = delete;
    TTextIndexCollection& operator=(const TTextIndexCollection&) = delete;

    // The current text position.
    void SetPosition(int32_t n) { FPosition = n; }
    int32_t Position() const { return FPosition; }
    // While on, occurrences are coded as title text.
    void SetTitleText(bool on) { FTitleText = on; }
    bool TitleText() const { return FTitleText; }

    // Records one occurrence of the word (ASCII letters lower-cased) at the current position:
    // the word scanner's OnWord handler. Raises as TWordOccCollector::Add does.
    void AddWord(const std::string& word, int32_t wordNumber);

    // Appends section 0. Raises EIndexWriteError when the index is too large for the format.
    void WriteSection(std::string& out) const;

    int32_t WordCount() const { return static_cast<int32_t>(FWords.size()); }
    // The total length in bytes of all distinct words.
    size_t TotalWordBytes() const { return FTotalWordBytes; }
    const TBookID& BookID() const { return FBookID; }
    TIndexWordOrder WordOrder() const { return FOrder; }
    // The collected words in the order they are written.
    std::vector<std::string> SortedWords() const;
    // The collector of a word (as stored, lower-cased), or null.
    const TWordOccCollector* FindWord(std::string_view word) const;

  private:
    struct TWordOcc {
        std::string Word;
        std::u32string Form;  // the search form, in search-form order only
        TWordOccCollector Collector;
    };
    std::vector<const TWordOcc*> Ordered() const;

    TIndexWordOrder FOrder;
    bool FTitleText = false;
    int32_t FPosition = 0;
    TBookID FBookID;
    size_t FTotalWordBytes = 0;
    std::vector<std::unique_ptr<TWordOcc>> FWords;
    std::unordered_map<std::string, TWordOcc*> FLookup;
    std::string FScratch;
};

// The whole ".idx" file: the 22-byte header given, the one-entry section table and section 0.
std::string BuildIndexFile(const TTextIndexCollection& collection, std::span<const uint8_t> header);
// Writes it through a temporary file renamed over FileName. Raises platform::EFileError, and
// what BuildIndexFile raises; an old file is then left as it was.
void WriteIndexFile(const std::string& fileName, const TTextIndexCollection& collection,
                    std::span<const uint8_t> header);

}  // namespace orinthe
