// What the document compiler collects besides the word index: the table-of-contents entries that
// name places of the compiled file, the sync words of those entries, and every scripture
// reference it linked with the place where it stands. XRefTypes.h writes the collection out as
// the file's ".xrf". Also the book-file header that the compiler's own output files carry.
//
// A collection lives for one compile and belongs to one thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Documents/CompilerTypes.h"
#include "engine/Documents/XRefTypes.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// The 22-byte header of the compiler's files: publisher and book from Source, the kind, the
// program's own file version, format level 5, the reserved bytes and the UTF-8 byte 0.
std::array<uint8_t, kBookFileHeaderSize> MakeBookFileHeader(const TBookID& source, uint8_t kind);

class TTOCCollection {
  public:
    // The most TOC entries one collection holds: entry numbers are u16 and 0xFFFF marks the root.
    static constexpr int32_t kMaxEntries = 0xFFFF;

    // One collected reference: where it stands and the compiler's value for it.
    struct TXRefEntry {
        int32_t Place = 0;
        uint32_t Value = 0;
    };
    // The entries of one verse record, keyed by TXRefVerseRecord's chapter, start and end verse.
    using TVerseTable = std::map<uint32_t, std::vector<TXRefEntry>>;

    // Warnings: level and text. None is installed by the program, so they are dropped.
    using TWarningHandler = std::function<void(int32_t level, const std::string& text)>;

    // The book identifier comes from the first eight bytes of the header (at least
    // kBookFileHeaderSize bytes, else EInternalException).
    explicit TTOCCollection(std::span<const uint8_t> header);

    // Adds an entry at a level (0 counts as 1) and makes Position the current position. An
    // empty name is not added. Raises EInternalException past kMaxEntries entries.
    void AddTOCEntry(int32_t position, uint8_t level, uint8_t flags, std::string_view syncWords,
                     std::string_view name);
    // Records a reference at the current position. A start book outside 1 to 84 is an
    // assertion failure; a range that ends in another book is not recorded.
    void AddReference(const TVerseRange& range, uint32_t value);
    // The names of the entries on the current path, joined by " - ".
    std::string CurrentTOCPath() const;

    int32_t CurrentPosition() const { return FCurrentPosition; }
    void SetCurrentPosition(int32_t position) { FCurrentPosition = position; }
    // The encoding byte of the ".xrf" header: kXRefEncodingUTF8 when the path texts are UTF-8.
    uint8_t TextEncoding() const { return FTextEncoding; }
    void SetTextEncoding(uint8_t encoding) { FTextEncoding = encoding; }
    void SetWarningHandler(TWarningHandler handler) { FOnWarning = std::move(handler); }
    // Group prefixes for sync words; the program defines none.
    void SetSyncWordGroups(std::vector<std::string> prefixes) { FGroups = std::move(prefixes); }

    // The entries in the order added; a negative position (a note's place) is kept as its bit
    // pattern in TTOCItem::Position.
    const std::vector<TTOCItem>& Entries() const { return FEntries; }
    int32_t Depth() const { return FDepth; }
    const std::string& LastName() const { return FLastName; }
    int32_t TOCTextSize() const { return FTOCTextSize; }
    bool HasSyncWords() const { return FHasSyncWords; }
    // Sync words with the position of their entry, in byte order (duplicates kept).
    const std::vector<std::pair<std::string, int32_t>>& SyncWords() const { return FSyncWords; }
    const TBookID& BookID() const { return FBookID; }

    int32_t VerseRecordCount() const { return FVerseRecordCount; }
    // The number of collected reference entries over all verse records.
    int32_t XRefEntryCount() const { return FXRefEntryCount; }
    // The verse records of Bible book 1 to 84.
    const TVerseTable& VerseTable(int32_t book) const;
    // Places in ascending order, each with the path text it was first used with.
    const std::map<int32_t, std::string>& Places() const { return FPlaces; }

    static constexpr uint32_t GetHeaderSize() { return kXRefHeaderSize; }
    uint32_t GetVerseSectionSize() const {
        return static_cast<uint32_t>(FVerseRecordCount) * kXRefVerseRecordSize + kXRefBookTableSize;
    }
    // The three sections of the ".xrf" file, appended to Out.
    void WriteHeader(std::string& out) const;
    void WriteVerseSection(std::string& out) const;
    void WriteEntrySection(std::string& out) const;

  private:
    void Warn(int32_t level, const std::string& text) const;
    void AddSyncWords(std::string_view syncWords, int32_t position);
    void AddToRecord(int32_t book, uint8_t chapter, uint8_t startVerse, uint8_t endVerse,
                     uint32_t value);

    TBookID FBookID;
    std::vector<TTOCItem> FEntries;
    std::vector<uint16_t> FPath;
    int32_t FDepth = 0;
    int32_t FCurrentPosition = 0;
    int32_t FTOCTextSize = 0;
    std::string FLastName;
    std::array<TVerseTable, kXRefBookCount> FVerses;
    std::map<int32_t, std::string> FPlaces;
    int32_t FVerseRecordCount = 0;
    int32_t FXRefEntryCount = 0;
    std::vector<std::pair<std::string, int32_t>> FSyncWords;
    bool FHasSyncWords = false;
    std::vector<std::string> FGroups;
    uint8_t FTextEncoding = kXRefEncodingAnsi;
    TWarningHandler FOnWarning;
};

}  // namespace orinthe
