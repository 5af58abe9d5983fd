// The index reader: opens one ".idx" file (layout in IDXTypes.h) read-only through a file opener,
// finds the entries that match a search word (with at most one "*" wildcard) by a binary search
// of the mapped word table, and hands out one decoder per matching entry. A decoder walks its
// entry's occurrence stream lazily, one occurrence at a time, and yields the records that pass
// its filter on text kind and text-position range.
//
// Files written from version 3.5.0.0 on keep their words in search-form order and are searched
// by search form (IndexSearchForm); older files are searched by their bytes.
//
// Every read from the file is checked; a damaged file raises EBookReadError. A decoder shares
// ownership of the mapping, so it stays valid after its reader is closed. A reader and each
// decoder belong to one thread at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Books/ByteViews.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Index/IDXTypes.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

// A search word that cannot be looked up.
class EInvalidSearchWord : public std::runtime_error {
  public:
    explicit EInvalidSearchWord(const std::string& message) : std::runtime_error(message) {}
};

inline constexpr const char* kLeadingWildcardMessage =
    "Wildcards at the start of a word are not permitted";

// The occurrences of one index entry, decoded on demand.
class IStaticOccurrences {
  public:
    virtual ~IStaticOccurrences() = default;
    // Moves forward until the current occurrence is at or after (Position, Word); Word -1 stands
    // for the first occurrence in that text position. Fills Occurrence with the current record.
    // True when its position equals Position and (Word is -1 or its word number equals Word);
    // false past the end.
    virtual bool Seek(TOccurrence& occurrence, int32_t position, int32_t word) = 0;
    // Hands out the pending first occurrence, or decodes the next accepted one; fills
    // Occurrence. False when the stream was exhausted.
    virtual bool Next(TOccurrence& occurrence) = 0;
    virtual bool AtEnd() const = 0;
    // Back to the stream's start, with its first accepted occurrence pending.
    virtual void Reset() = 0;
    // Whether the current occurrence fails the filter (true when there is none).
    virtual bool Rejected() const = 0;
    // Skips forward while the current occurrence fails the filter and the stream goes on;
    // fills Occurrence and returns Rejected.
    virtual bool GetCurrent(TOccurrence& occurrence) = 0;
    // Decodes the next accepted occurrence; false at the end.
    virtual bool Advance() = 0;
    // Appends the current accepted occurrence and every accepted one after it, in stream order,
    // and returns how many; the stream is then at its end.
    virtual size_t AppendRest(std::vector<TOccurrence>& occurrences) = 0;
    // The stream's length in bytes, an upper bound of its occurrence count.
    virtual int32_t GetSize() const = 0;
    virtual void GetBookID(TBookID& bookID) const = 0;
};

// One decoder per matching entry in index order. No match at all is one null element.
using TIStaticOccurrencesArray = std::vector<std::shared_ptr<IStaticOccurrences>>;

// Where a long occurrence stream may be decoded from: every kSkipInterval-th entry that starts
// outside a group, with the running position before it and its own position. Made once per
// index entry, by the first seek that would pass over many entries, and shared by every decoder
// of that entry; the points end before a damaged part of the stream, which the decoding that
// reaches it reports.
struct TSkipPoint {
    uint32_t Cursor = 0;   // from the stream's start
    uint32_t Base = 0;     // the running position before the entry's delta
    int32_t Position = 0;  // the entry's position
};

class TSkipPoints {
  public:
    // The points of a stream, made by Make on the first call (from any thread).
    template <class TMake>
    const std::vector<TSkipPoint>& Get(TMake&& make) {
        std::call_once(FOnce, [&] { make(FPoints); });
        return FPoints;
    }

  private:
    std::once_flag FOnce;
    std::vector<TSkipPoint> FPoints;
};

// The decoder of one word's stream.
class TOccurrenceBlock : public IStaticOccurrences {
  public:
    // The stream is Length bytes from Offset in View (checked here), which the decoders of one
    // reader share. Skips, when given, are the stream's skip points. Created reset.
    TOccurrenceBlock(std::shared_ptr<const TByteView> view, size_t offset, size_t length,
                     TBookID bookID, TSearchFlags flags, int32_t termIndex, int32_t firstPosition,
                     int32_t lastPosition, std::shared_ptr<TSkipPoints> skips = nullptr);

    // Entries between two skip points, and the shortest stream (in bytes) that gets them.
    static constexpr uint32_t kSkipInterval = 8;
    static constexpr size_t kSkipMinLength = 256;

    bool Seek(TOccurrence& occurrence, int32_t position, int32_t word) override;
    bool Next(TOccurrence& occurrence) override;
    bool AtEnd() const override { return FAtEnd; }
    void Reset() override;
    bool Rejected() const override;
    bool GetCurrent(TOccurrence& occurrence) override;
    bool Advance() override;
    size_t AppendRest(std::vector<TOccurrence>& occurrences) override;
    int32_t GetSize() const override {
        return static_cast<int32_t>(std::min<size_t>(FLength, std::numeric_limits<int32_t>::max()));
    }
    void GetBookID(TBookID& bookID) const override { bookID = FBookID; }

  private:
    // Where the decoding of a stream stands.
    struct TState {
        size_t Cursor = 0;
        uint32_t Position = 0;  // running text position (checked against 2^31 at each step)
        uint16_t Word = 0;      // the entry's word number; inside a group, the running sum
        bool InGroup = false;
        bool Marker = false;  // the entry is title text
    };
    enum class TDecoded : uint8_t { dEntry, dEnd, dTruncated, dGroupInGroup, dPastLastPosition };
    static TDecoded DecodeNext(const uint8_t* start, size_t length, TState& state);
    // Raises the error of a damaged entry (not dEntry or dEnd).
    [[noreturn]] void FailDecoded(TDecoded decoded);
    // Decodes one entry into the current record; false (and the end flag) when none is left.
    bool DecodeEntry();
    // Decodes entries until one passes the filter or the stream ends.
    bool DecodeAccepted();
    bool Accepts() const;
    void CopyCurrent(TOccurrence& occurrence) const;
    // Moves to the last skip point before Position when that lies ahead of the cursor.
    void SkipTowards(int32_t position);
    // Decodes the whole stream into Points, stopping quietly before a damaged part.
    void MakeSkipPoints(std::vector<TSkipPoint>& points) const;

    std::shared_ptr<const TByteView> FKeep;  // keeps the mapping alive
    const TByteView& FView;
    const uint8_t* FStart;
    size_t FLength;
    TBookID FBookID;
    TSearchFlags FFlags;
    int32_t FFirstPosition;
    int32_t FLastPosition;
    TOccurrence FCurrent;
    bool FHasCurrent = false;
    TState FState;
    bool FPending = false;
    bool FAtEnd = false;
    std::shared_ptr<TSkipPoints> FSkips;
    // The skip point at or before the cursor, where the next search of the points starts.
    size_t FSkipIndex = 0;
};

class TIDXReader {
  public:
    // DocumentNumber -1 for a book index, else the number of a user document or notes file.
    explicit TIDXReader(int32_t documentNumber = -1);
    // Closes the file, releasing it, when it is still open.
    ~TIDXReader();
    TIDXReader(const TIDXReader&) = delete;
    TIDXReader& operator=(const TIDXReader&) = delete;

    // Maps the file through the opener and checks its header and word table. Returns whether the
    // file's words are in search-form order. Raises the opener's error for a missing or
    // unreadable file and EBookReadError for a damaged one (the file is then released again).
    bool Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener);
    // Frees the mapped file; with ReleaseFile also closes the file name in the opener.
    void Close(bool releaseFile);
    bool IsOpen() const { return FFile != nullptr; }

    // The header's publisher and book for a book index, else (-1, document number).
    TBookID GetBookID() const;
    // Byte 8 of the header (7 for documents, 8 for notes).
    uint8_t GetBookType() const;
    bool UTF8Words() const { return FUTF8Words; }
    const std::string& FileName() const { return FFileName; }
    int32_t DocumentNumber() const { return FDocumentNumber; }
    // The number of index entries.
    int32_t EntryCount() const { return FCount; }
    // The text of entry I (0..count-1).
    std::string_view EntryText(int32_t i) const;

    // The search range; the search engine narrows it.
    int32_t FirstPosition() const { return FFirstPosition; }
    void SetFirstPosition(int32_t position) { FFirstPosition = position; }
    int32_t LastPosition() const { return FLastPosition; }
    void SetLastPosition(int32_t position) { FLastPosition = position; }

    // Fills Streams with one new decoder per entry that matches Word (already in search form:
    // lower-cased, NFKD), in index order; one null element when none matches. A "*" in the word
    // is a wildcard: the part before the first one must match the start of an entry and the part
    // after it (later "*" taken literally) its end. A word whose part before the first "*" is
    // empty raises EInvalidSearchWord (kLeadingWildcardMessage).
    void Lookup(std::string_view word, TSearchFlags flags, TIStaticOccurrencesArray& streams,
                int32_t termIndex);

    // Raises EBookReadError when the file was rewritten in place since it was mapped (one stat
    // of the file). Each lookup makes this check, unless a search has made it for all of its
    // lookups and set CheckedBySearch until it ends.
    void CheckUnchanged() const;
    void SetCheckedBySearch(bool checked) { FCheckedBySearch = checked; }
    TIStaticOccurrencesArray Lookup(std::string_view word, TSearchFlags flags, int32_t termIndex);

  private:
    struct TKey;
    const TByteView& View() const;
    void CheckOpen() const;
    size_t TextOffset(int32_t i) const;
    size_t StreamOffset(int32_t i) const;
    // Entry i's stream as {offset in the file, length}.
    std::pair<size_t, size_t> EntryStream(int32_t i) const;
    // With search-form order, leaves entry i's form in the key.
    int CompareEntry(int32_t i, TKey& key, bool wildcard) const;

    int32_t FDocumentNumber;
    int32_t FFirstPosition = 0;
    int32_t FLastPosition = std::numeric_limits<int32_t>::max();
    std::shared_ptr<IFileOpener> FOpener;
    std::unique_ptr<TMemoryMappedObject> FFile;
    // The file's view, shared by the decoders so that none copies it.
    std::shared_ptr<const TByteView> FSharedView;
    // The skip points of the long streams looked up so far, by entry.
    std::unordered_map<int32_t, std::shared_ptr<TSkipPoints>> FSkips;
    std::string FFileName;
    bool FUTF8Words = false;
    bool FCheckedBySearch = false;
    TBookID FHeaderBookID;
    uint8_t FBookType = 0;
    size_t FSection = 0;       // section 0 from the file start
    size_t FTable = 0;         // the word table from the file start
    size_t FStreamsStart = 0;  // the first occurrence list, from the section start
    int32_t FCount = 0;
};

}  // namespace orinthe
