// Multi-volume sets read as one book. TSetVolumeMgr holds the installed volumes of a library set
// with their counts (sections, text positions, contents entries, dates, Strong's entries, tours,
// Bible books), numbers everything straight through the volumes with running bases, opens the
// volume readers on first use and converts numbers between the set and its volumes. The counts
// come from a small cache file in the shared folder ("Cache/<name>.svd"), rebuilt whenever a
// volume was installed, removed, reordered or its file changed:
//
//   no header; one 59-byte record per held volume, in volume order, little-endian int32:
//   0 Pub, 4 Book, 8 file age (DOS date-time of the volume's FileName, -1 missing),
//   12 sections, 16 text positions, 20 dates, 24 first date (year<<16 | month<<8 | day),
//   28 contents entries, 32 top-level entries, 36 first verse, 40 tours,
//   44 eleven bytes: the Bible books 0-87 held (book b in byte b/8, bit b%8), 55 Strong's entries
//
// TSetReader implements IBookReader over the manager (every view reads a set like a book) and
// ISetReader (views that know they show a set convert between set and volume numbers).
// TSetMainTopics is the headword list of a set. GetSetReader casts a reader to its ISetReader.
//
// Numbers a volume hands back are taken to set numbering by adding that volume's base; a
// volume's -1 ("none") stays -1. Texts and records a volume hands out (pages, entries, names,
// date entries, Strong's lists) stay in the volume's own numbering.
//
// Thread-safety: none. A set reader, its manager and its companions belong to one thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibrarySets.h"
#include "engine/Readers/ContentsReaders.h"
#include "engine/Readers/ReaderIntf.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

class TBookReader;

inline constexpr const char* kSetCacheFolderName = "Cache";
inline constexpr const char* kSetCacheFileExt = ".svd";
inline constexpr size_t kSetVolumeRecordSize = 59;
inline constexpr size_t kSetBibleBookBytes = 11;
// BookVolumes covers the Bible books 1 to this.
inline constexpr int32_t kSetLastBibleBook = 84;

// One record of the volume cache.
struct TSetVolumeRecord {
    TBookID BookID;
    int32_t FileAge = -1;
    int32_t SectionCount = 0;
    int32_t PositionCount = 0;
    int32_t DateCount = 0;
    int32_t FirstDate = 0;
    int32_t EntryCount = 0;
    int32_t TopLevelCount = 0;
    int32_t FirstVerse = 0;
    int32_t TourCount = 0;
    std::array<uint8_t, kSetBibleBookBytes> BibleBooks{};
    int32_t StrongsCount = 0;

    // Books outside 0-87 are never held.
    bool HoldsBibleBook(int32_t book) const;
    void AddBibleBook(int32_t book);

    friend bool operator==(const TSetVolumeRecord&, const TSetVolumeRecord&) = default;
};

// The 59 bytes of a record, and back; DecodeSetVolumeRecord needs at least 59 bytes.
std::string EncodeSetVolumeRecord(const TSetVolumeRecord& record);
TSetVolumeRecord DecodeSetVolumeRecord(std::string_view bytes);

// The cache file's name for a set: its short name made safe as one file name (a name that
// could leave the cache folder or is empty falls back to the set file's name), and ".svd".
std::string SetCacheFileName(const TLibrarySet& set);
// The shared folder's "Cache/" and SetCacheFileName.
std::string SetCachePath(const TLibrarySet& set);

// Makes the file opener of each volume reader the manager opens.
using TFileOpenerFactory = std::function<std::shared_ptr<IFileOpener>()>;

// One held volume: its running bases, its file, its reader once opened and its cache record.
struct TSetVolumeData {
    int32_t SectionBase = 0;
    int32_t PositionBase = 0;
    TVerseRef FirstVerse = 0;
    int32_t EntryBase = 0;
    int32_t TopLevelBase = 0;
    int32_t DateBase = 0;
    int32_t FirstDate = 0;
    int32_t StrongsBase = 0;
    std::string FileName;
    std::shared_ptr<IBookReader> Reader;
    std::shared_ptr<TBookReader> BookReader;
    TSetVolumeRecord Stored;
};

class TSetVolumeMgr {
  public:
    // Holds every volume of the set that Books knows with a file name, then checks the cache
    // file and rebuilds it when it does not match the volumes. A cache that cannot be written
    // is logged and the counts are kept in memory. Raises EInternalException "Addbook must be
    // called before CreateCacheFile" when no volume is installed, and what opening a volume
    // raises while the cache is rebuilt. Openers: NewFileOpener() when empty.
    TSetVolumeMgr(TLibrarySetPtr set, std::shared_ptr<IBookReaderState> state,
                  const TLibraryBookList& books, TFileOpenerFactory openers = {});
    // Over the program's library manager.
    TSetVolumeMgr(TLibrarySetPtr set, std::shared_ptr<IBookReaderState> state);
    ~TSetVolumeMgr();
    TSetVolumeMgr(const TSetVolumeMgr&) = delete;
    TSetVolumeMgr& operator=(const TSetVolumeMgr&) = delete;

    const TLibrarySet& Set() const { return *FSet; }
    const std::string& CachePath() const { return FCachePath; }
    // Whether the counts were read from a valid cache file rather than from the volumes.
    bool CacheWasValid() const { return FCacheWasValid; }

    int32_t VolumeCount() const { return static_cast<int32_t>(FVolumes.size()); }
    // The first held volume with that identifier, -1 when none.
    int32_t IndexOfVolume(const TBookID& bookID) const;
    // Raises EInternalException "Volumes Index out of range <index>".
    const TSetVolumeData& GetVolumeData(int32_t index) const;
    TBookID GetVolumeID(int32_t index) const { return GetVolumeData(index).Stored.BookID; }
    TVerseRef GetFirstVerse(int32_t index) const { return GetVolumeData(index).FirstVerse; }

    // Each opens the volume first when needed.
    void OpenVolume(int32_t index);
    bool IsVolumeOpen(int32_t index) const { return GetVolumeData(index).Reader != nullptr; }
    std::shared_ptr<IBookReader> GetVolumeReader(int32_t index);
    std::shared_ptr<TBookReader> GetVolumeBookReader(int32_t index);
    std::shared_ptr<ITOCReader> GetVolumeTOCReader(int32_t index);
    // Closes every opened volume; they open again on next use.
    void CloseVolumes();
    bool HasTours() const;
    // Applied to every volume, those opened later included.
    void SetAbsoluteStylesheets(bool on);
    bool GetAbsoluteStylesheets() const { return FAbsoluteStylesheets; }

    // The totals.
    int32_t SectionCount() const;
    int32_t PositionCount() const;
    int32_t EntryCount() const;
    int32_t DateCount() const;
    int32_t StrongsCount() const;
    int32_t TopLevelCount() const;

    // The volume of a set number, which becomes the volume's own number. A number outside the
    // set raises EInternalException "Assertion failure".
    int32_t SectionToVolume(int32_t& section) const;
    int32_t PositionToVolume(int32_t& position) const;
    int32_t EntryToVolume(int32_t& entry) const;
    int32_t DateToVolume(int32_t& dateIndex) const;
    // Over the top-level bases, without the total check (a negative index raises).
    int32_t TopLevelToVolume(int32_t& index) const;
    // The volume that serves a verse (see the module comment of the .cpp).
    int32_t VolumeOfVerse(TVerseRef ref);
    // The last dated volume whose first date is at or before the date; volume 0 when none is.
    // Without year tables the volumes are compared by month and day only.
    int32_t VolumeOfDate(int32_t year, int32_t month, int32_t day) const;
    // The first opened volume whose reader holds the address; raises EInternalException
    // "VolIndexFromPointer matched no volume!".
    int32_t VolIndexFromPointer(const void* address);

    // A number of volume V taken to set; -1 stays -1, any other number outside the volume
    // raises EInternalException "Assertion failure".
    int32_t VolumeSectionToSet(int32_t section, int32_t volume) const;
    int32_t VolumePositionToSet(int32_t position, int32_t volume) const;
    int32_t VolumeEntryToSet(int32_t entry, int32_t volume) const;
    bool IsPositionInVolume(int32_t position, int32_t volume) const;

    // The volumes whose Bible-book set holds the book (1-84), ascending; empty for others.
    const std::vector<int32_t>& BookVolumes(int32_t book) const;

  private:
    // The last volume whose Base is at or below Number; Number becomes the volume's own.
    int32_t ToVolume(int32_t& number, int32_t TSetVolumeData::*base) const;
    void AddBook(const TBookID& bookID, const TLibraryBookList& books);
    void InitCache(const TLibraryBookList& books);
    // Reads the file into FRecords when it matches the volumes.
    bool IsCacheValid();
    void CreateCacheFile(const TLibraryBookList& books);
    TSetVolumeRecord MakeRecord(const TSetVolumeData& volume, const TLibraryBookList& books);
    void LoadCacheFile();
    std::shared_ptr<IFileOpener> NewOpener() const;

    TLibrarySetPtr FSet;
    std::shared_ptr<IBookReaderState> FState;
    TFileOpenerFactory FOpeners;
    std::string FCachePath;
    std::vector<TSetVolumeData> FVolumes;
    std::vector<TSetVolumeRecord> FRecords;
    std::array<std::vector<int32_t>, kSetLastBibleBook + 1> FBookVolumes;
    bool FCacheWasValid = false;
    bool FAbsoluteStylesheets = false;
};

class TSetTOCReader;
class TSetToursReader;

class TSetReader : public IBookReader, public IScriptureReader, public ISetReader {
  public:
    // Reads the set as the given library book's set; opens no volume (but may rebuild the cache
    // file). Books: the library that knows the volumes.
    TSetReader(TLibrarySetPtr set, TLibraryBookPtr book, const TLibraryBookList& books,
               TFileOpenerFactory openers = {});
    // Over the program's library manager.
    TSetReader(TLibrarySetPtr set, TLibraryBookPtr book);
    ~TSetReader() override;

    TSetVolumeMgr& VolumeMgr() { return *FVolumeMgr; }
    int32_t CurrentVolume() const { return FCurrentVolume; }

    void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
              const TBookID& bookID) override;
    void Close() override;
    bool IsUTF8() override { return Volume(0).IsUTF8(); }
    int32_t GetScanOptions(uint8_t firstByte) override {
        return Volume(FCurrentVolume).GetScanOptions(firstByte);
    }
    uint8_t GetBookType() override { return Volume(FCurrentVolume).GetBookType(); }
    TBookID GetBookID() override { return Volume(FCurrentVolume).GetBookID(); }
    std::string GetFileName() override { return FFileName; }

    int32_t GetSectionCount() override;
    int32_t SectionFromPosition(int32_t position) override;
    int32_t GetHeadSection(int32_t section) override;
    int32_t GetSectionStart(int32_t section) override;
    int32_t GetSectionEnd(int32_t section) override;
    int32_t GetPageSize(int32_t section, std::string_view headExtra,
                        std::string_view bodyAttributes) override;
    int32_t GetPage(int32_t section, std::string& page, std::string_view headExtra,
                    std::string_view bodyAttributes) override;
    std::string GetAnchorName(int32_t position) override;
    bool StepSections(int32_t& section, int32_t count) override;

    bool LocationToPosition(TVerseRef ref, int32_t& position) override;
    bool GetRangePositions(const TBibleRanges& ranges, std::vector<int32_t>& positions,
                           bool onlyTest) override;
    bool ContainsRanges(const TBibleRanges& ranges) override;
    // The entry of the volume last shown by GetPage; see the overload.
    TVerseRef GetVerseEntryLocation(int32_t n) override;
    // Entry n of the verse table of the volume that holds the set section (the volume's own
    // entry number, as GetVerseEntryIndex gives it).
    TVerseRef GetVerseEntryLocation(int32_t section, int32_t n);
    int32_t GetVerseEntryIndex(int32_t position) override;
    TVerseRange PositionToLocation(int32_t& position, bool advance) override;
    int32_t FindVersePosition(TVerseRef ref) override;
    bool NormalizeLocation(TVerseRef& ref) override;
    TVerseLocation GetScrollRange(int32_t position, int32_t kind) override;
    int32_t GetVerseEnd(int32_t position) override;
    TBibleRanges GetSectionRanges(int32_t section) override;
    int32_t WriteHeadBlock(int32_t headSection, std::string& buffer) override;

    std::string GetRangeText(const TVerseRange& range) override;
    // A list in set positions: each volume's part taken to the volume's positions and marked
    // up by it, the texts one after the other.
    std::string GetHitsText(const TOccurrenceList& list, bool wholeSection, bool keep) override;
    std::string GetRangeTextEx(const TVerseRange& range, bool wholeSection, bool keep) override;
    std::shared_ptr<const TOccurrenceList> GetHitList() override { return FState->GetHitList(); }
    void SetHitList(const TOccurrenceList* list) override { FState->SetHitList(list); }
    void SetSearchTerms(std::string_view terms) override { FState->SetSearchTerms(terms); }
    std::string GetSearchTermHiLiteOff() override { return FState->GetSearchTermHiLiteOff(); }
    std::string GetSearchTermHiLiteOn() override { return FState->GetSearchTermHiLiteOn(); }
    void SetSearchTermHiLiteOff(std::string_view markup) override {
        FState->SetSearchTermHiLiteOff(markup);
    }
    void SetSearchTermHiLiteOn(std::string_view markup) override {
        FState->SetSearchTermHiLiteOn(markup);
    }

    IBookReaderState& State() override { return *FState; }

    std::string GetBaseFolder() override { return Volume(FCurrentVolume).GetBaseFolder(); }
    bool GetAbsoluteStylesheets() override { return FVolumeMgr->GetAbsoluteStylesheets(); }
    void SetAbsoluteStylesheets(bool on) override { FVolumeMgr->SetAbsoluteStylesheets(on); }

    std::shared_ptr<ITOCReader> GetTOCReader() override;
    std::shared_ptr<IToursReader> GetToursReader() override;
    bool ContainsPointer(const void*) override { return false; }
    std::shared_ptr<IMainTopics> GetMainTopics() override;
    // A position of the first volume that has the bookmark, in that volume's numbering.
    int32_t GetBookmarkPosition(std::string_view name) override;
    IReaderFeature* FindFeature(TReaderFeature feature) override;
    // The date lookups, whether the volumes have dates or not.
    IDatesReader& Dates();
    // The Strong's lookups, whether the volumes have the numbers or not.
    IStrongsReader& Strongs();

    // ISetReader.
    int32_t VolumeIndexOf(const TBookID& bookID) override;
    TBookID GetVolumeIDAt(int32_t position) override;
    int32_t VolumeToSetPosition(int32_t volume, int32_t position) override;
    bool IsPositionInVolume(int32_t volume, int32_t position) override;
    int32_t SetToVolumePosition(int32_t position) override;
    TVerseRef GetVolumeFirstVerse(int32_t volume) override;
    int32_t VolumeOfTOCEntry(int32_t& entry) override;
    std::string GetVolumeHitsText(int32_t volume, const TOccurrenceList& list) override;

  private:
    IBookReader& Volume(int32_t index);
    // The verse lookups of a volume, which answer whether it has verses or not.
    IScriptureReader& Verses(int32_t index);

    std::string FFileName;
    std::shared_ptr<IFileOpener> FOpener;
    TLibrarySetPtr FSet;
    TLibraryBookPtr FBook;
    std::shared_ptr<IBookReaderState> FState;
    std::shared_ptr<TSetVolumeMgr> FVolumeMgr;
    std::shared_ptr<TSetTOCReader> FTOCReader;
    std::shared_ptr<TSetToursReader> FToursReader;
    std::shared_ptr<IMainTopics> FMainTopics;
    std::unique_ptr<IDatesReader> FDates;
    std::unique_ptr<IStrongsReader> FStrongs;
    int32_t FCurrentVolume = 0;
};

// The headword list of a set: the headwords of every volume (or, when no volume has a headword
// table, the topic entries of the set's contents), positions in set numbering, sync-word groups
// merged by name without regard to case.
class TSetMainTopics : public IMainTopics {
  public:
    // The reader and the manager must outlive the list.
    TSetMainTopics(TSetReader& reader, std::shared_ptr<TSetVolumeMgr> mgr);

    void SetFilter(std::string_view text, ITOCCache* cache) override;
    void SetGroup(int32_t group) override;
    std::string_view GetName(int32_t row) override;
    std::string GetCaption(int32_t row, bool rawOrder) override;
    int32_t GetPosition(int32_t row) override;
    int32_t GetFullListRow(int32_t row) override;
    int32_t GetCount() override;
    int32_t FindByPosition(int32_t position, int32_t& group) override;
    int32_t NextRow(int32_t row) override { return row + 1; }
    int32_t PriorRow(int32_t row) override { return row - 1; }
    bool IsFromContents() override { return FFromContents; }
    int32_t GetGroupCount() override { return static_cast<int32_t>(FGroups.size()); }
    // UTF-8.
    std::string GetGroupName(int32_t group) override;
    // From contents: the set contents group's first and last entry. Headword groups span
    // volumes and have no single range: (-1, -1).
    std::pair<int32_t, int32_t> GetGroupRange(int32_t group) override;

  private:
    struct TGroup {
        std::string Name;
        int32_t FirstVolume = 0;
        int32_t LastVolume = 0;
    };
    struct TRow {
        int32_t Position = 0;
        std::string_view Name;
        bool UTF8 = false;
    };
    struct TLoadedRows {
        std::vector<TRow> Rows;
        bool Numbered = false;
        std::vector<int32_t> SortOrder;
    };

    void Load();
    TLoadedRows LoadRows(int32_t group);
    int32_t MapRow(int32_t row, bool rawOrder) const;
    std::string RowText(const TRow& row) const;
    void PrepareSearchOrder(ITOCCache* cache);

    TSetReader& FReader;
    std::shared_ptr<TSetVolumeMgr> FMgr;
    std::vector<TGroup> FGroups;
    bool FFromContents = true;
    TBookID FBookID;
    int32_t FGroup = -1;
    std::vector<TRow> FRows;
    std::vector<int32_t> FSortOrder;
    std::string FFilter = "*";
    std::vector<int32_t> FFilteredRows;
    std::vector<int32_t> FSearchOrder;
    bool FSearchOrderReady = false;
    // Every group's rows by position, built on first use.
    std::unique_ptr<TSectionIndex> FSectionIndex;
};

// The ISetReader of a set reader; raises EInternalException for any other reader.
std::shared_ptr<ISetReader> GetSetReader(const std::shared_ptr<IBookReader>& reader);
ISetReader& GetSetReader(IBookReader& reader);

}  // namespace orinthe
