// The book reader: TBookReader opens one installed book (its ".dat" and ".map" files through an
// IFileOpener, and for books written before 3.0.5.0 its ".idx" word index) and answers the
// IBookReader contract: every text section as a complete HTML page with its head block, style
// sheets, anchors and display settings; verses and positions; dates, Strong's numbers,
// bookmarks and sync-word groups.
//
// TMorvaReader is the base shared with the document and notes readers: the hit list and the
// hit markup. TBookReaderState holds the display options and search hits that several readers
// of one view share (the volume readers of a set). StripStrongsNumbers and BuildSRLinkInfo are
// the text helpers the views and the search results use with them.
//
// A reader, its state and its companions are used by one thread at a time; the files are shared
// through the file manager, which locks. Everything a reader hands out by address or as a view
// into its files is valid while the reader stays open.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Books/BookFiles.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Books/MapFiles.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Readers/FeatureReaders.h"
#include "engine/Readers/ReaderIntf.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Text/ParseUtils.h"

namespace orinthe {

// Where a position lies in which book, by the numbers of the book record.
struct TBookPointer {
    int32_t Pub = 0;
    int32_t Book = 0;
    int32_t Position = 0;

    friend bool operator==(const TBookPointer&, const TBookPointer&) = default;
};

// The "file:" URL of a folder, for <base href> and absolute style sheet links: the absolute
// path with every byte other than letters, digits, "-", ".", "_", "~" and "/" percent-encoded,
// ending in "/". An empty folder gives an empty text.
std::string FileURLOfFolder(const std::string& folder);

// The text without its Strong's tags ("&lt;G430&gt;", "(H7225)", "[G25a]"), each taken out with
// the character before it (the blank that parts it from its word); a ">" or a byte above 127
// before a tag stays, so markup and multi-byte letters are never cut.
std::string StripStrongsNumbers(std::string_view text);

// The link of a search result that runs from the first to the last position: for Bibles and
// commentaries the verses in bold with the contents caption, for dated books the date, for word
// books and literature the contents path joined by " - "; UTF-8 HTML. Other book types give
// empty texts.
TSRLinkInfo BuildSRLinkInfo(IBookReader& reader, int32_t firstPosition, int32_t lastPosition);

// The base of every reader: the file name, the hit list and the hit markup.
class TMorvaReader {
  public:
    TMorvaReader() = default;
    TMorvaReader(const TMorvaReader&) = delete;
    TMorvaReader& operator=(const TMorvaReader&) = delete;
    // Derived readers close their files in their own destructors.
    virtual ~TMorvaReader() = default;

    // Drops the old copy; keeps a copy of a list that has at least one record.
    virtual void SetHitList(const TOccurrenceList* list);
    // The file name without folder and without everything from its first ".".
    virtual std::string GetBaseName() = 0;
    virtual std::string GetSearchTermHiLiteOff();
    virtual std::string GetSearchTermHiLiteOn();
    virtual void SetSearchTermHiLiteOff(std::string_view markup);
    virtual void SetSearchTermHiLiteOn(std::string_view markup);
    virtual bool IsUTF8();
    virtual void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                      const TBookID& bookID) = 0;
    virtual void Close() = 0;
    // A page head without "</head>": head blocks, the reader's styles, HeadExtra, the body tag
    // with BodyAttributes.
    virtual std::string GetPageHead(int32_t section, std::string_view headExtra,
                                    std::string_view bodyAttributes) = 0;
    virtual std::string GetHitsText(const TOccurrenceList& list, bool wholeSection, bool keep) = 0;
    virtual std::string GetRangeTextEx(const TVerseRange& range, bool wholeSection, bool keep) = 0;
    virtual std::string GetHitCaption(int32_t firstPosition, int32_t lastPosition) = 0;
    // One term per line.
    virtual void SetSearchTerms(std::string_view terms);
    virtual std::string GetFileName() = 0;
    virtual TBookPointer MakeBookPointer(int32_t position) = 0;
    virtual uint8_t GetBookType() = 0;
    virtual TBookID GetBookID() = 0;
    virtual int32_t GetFileBookNum() = 0;
    virtual int32_t GetFilePubNum() = 0;

    const TStringArray& SearchTerms() const { return FSearchTerms; }
    // Whether the last GetHitsText met a user highlight whose stored context matched the text
    // at neither of its ends (the book has changed under the highlights).
    bool GetContextMismatch() const { return FContextMismatch; }

  protected:
    std::string FFileName;
    std::shared_ptr<const TOccurrenceList> FHitList;
    std::string FHitStartMarkup;
    std::string FHitEndMarkup;
    TStringArray FSearchTerms;
    bool FContextMismatch = false;
};

class TBookReaderState : public IBookReaderState {
  public:
    void SetSearchTerms(std::string_view terms) override;
    std::shared_ptr<const TOccurrenceList> GetHitList() override { return FHitList; }
    void SetHitList(const TOccurrenceList* list) override;
    std::string GetSearchTermHiLiteOff() override { return FHitEndMarkup; }
    void SetSearchTermHiLiteOff(std::string_view markup) override;
    std::string GetSearchTermHiLiteOn() override { return FHitStartMarkup; }
    void SetSearchTermHiLiteOn(std::string_view markup) override;
    bool GetColorJesusWords() override { return FColorJesusWords; }
    void SetColorJesusWords(bool on) override { FColorJesusWords = on; }
    bool GetParagraphLayout() override { return FParagraphLayout; }
    void SetParagraphLayout(bool on) override { FParagraphLayout = on; }
    bool GetShowStrongs() override { return FShowStrongs; }
    void SetShowStrongs(bool on) override { FShowStrongs = on; }
    TStringArray GetHighlightColors() override { return FHighlightColors; }
    void SetHighlightColors(std::span<const uint32_t> colors) override;

    const TStringArray& SearchTerms() const { return FSearchTerms; }

  private:
    std::shared_ptr<const TOccurrenceList> FHitList;
    std::string FHitStartMarkup;
    std::string FHitEndMarkup;
    TStringArray FSearchTerms;
    bool FParagraphLayout = false;
    bool FColorJesusWords = false;
    bool FShowStrongs = false;
    TStringArray FHighlightColors;
};

class TBookReader : public TMorvaReader, public IBookReader, public IScriptureReader {
  public:
    // Uses the given state, or a new TBookReaderState of its own. The reader is created closed.
    explicit TBookReader(std::shared_ptr<IBookReaderState> state = nullptr);
    ~TBookReader() override;

    // Raises what the opener raises for a missing or unreadable file, EBookReadError for a
    // damaged book and EBookReadError (NeedsNewerProgram) for a book of a newer format. The
    // files opened so far stay open until Close.
    void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
              const TBookID& bookID) override;
    void Close() override;
    bool IsOpen() const { return FText != nullptr && FMap != nullptr; }
    bool IsUTF8() override { return TextFile().IsUTF8(); }
    int32_t GetScanOptions(uint8_t firstByte) override;
    uint8_t GetBookType() override { return TextFile().BookType(); }
    TBookID GetBookID() override { return FBookID; }
    std::string GetFileName() override { return FFileName; }
    std::string GetBaseName() override;
    int32_t GetFileBookNum() override { return TextFile().FileBookNum(); }
    int32_t GetFilePubNum() override { return TextFile().FilePubNum(); }
    TBookPointer MakeBookPointer(int32_t position) override;

    // Sections and pages.
    int32_t GetSectionCount() override;
    int32_t SectionFromPosition(int32_t position) override;
    // The same, with the positions First..Last that all lie in that section, so that a caller
    // walking ascending positions searches only when it leaves them.
    int32_t SectionFromPosition(int32_t position, int32_t& first, int32_t& last);
    int32_t GetHeadSection(int32_t section) override;
    int32_t GetSectionStart(int32_t section) override;
    int32_t GetSectionEnd(int32_t section) override;
    int32_t GetPageSize(int32_t section, std::string_view headExtra,
                        std::string_view bodyAttributes) override;
    int32_t GetPage(int32_t section, std::string& page, std::string_view headExtra,
                    std::string_view bodyAttributes) override;
    std::string GetPageHead(int32_t section, std::string_view headExtra,
                            std::string_view bodyAttributes) override;
    std::string GetAnchorName(int32_t position) override;
    bool StepSections(int32_t& section, int32_t count) override;
    int32_t WriteHeadBlock(int32_t headSection, std::string& buffer) override;
    // The bytes of a block, valid until the next block is read.
    std::string_view GetSectionText(int32_t section);

    // Verses and positions.
    bool LocationToPosition(TVerseRef ref, int32_t& position) override;
    bool GetRangePositions(const TBibleRanges& ranges, std::vector<int32_t>& positions,
                           bool onlyTest) override;
    bool ContainsRanges(const TBibleRanges& ranges) override;
    TVerseRef GetVerseEntryLocation(int32_t n) override;
    int32_t GetVerseEntryIndex(int32_t position) override;
    TVerseRange PositionToLocation(int32_t& position, bool advance) override;
    // PositionToLocation(position, false).Start. A position's span of positions names its
    // stride of the position index; only an index whose samples are out of order (a damaged
    // map) is searched, from Sample, where the search before left it. The positions of each
    // stride searched and each reference found are kept for later lookups.
    uint32_t UnitReference(int32_t position, size_t& sample) const;
    // The verse entry of a text position, as PositionToLocation (position, false) and
    // GetVerseEntryIndex answer it.
    struct TPositionVerse {
        int32_t Unit = 0;    // where the entry's text starts; above the position when none is
        uint32_t Ref = 0;    // the entry's first verse (24 bits); 0 without a position index
        int32_t Entry = -1;  // the verse entry index; -1 without a position index
    };
    // The verse entries of ascending text positions (Verses gets one per position), in one pass
    // over the position index: each answer gallops on from the one before, and an entry's
    // reference is read once for all the positions it covers. Raises EBookReadError for a
    // damaged index and EInternalException for positions out of order.
    void PositionsToVerses(std::span<const int32_t> positions,
                           std::vector<TPositionVerse>& verses) const;
    int32_t FindVersePosition(TVerseRef ref) override;
    bool NormalizeLocation(TVerseRef& ref) override;
    TVerseLocation GetScrollRange(int32_t position, int32_t kind) override;
    int32_t GetVerseEnd(int32_t position) override;
    TBibleRanges GetSectionRanges(int32_t section) override;

    // Hits and markup.
    std::string GetRangeText(const TVerseRange& range) override;
    std::string GetHitsText(const TOccurrenceList& list, bool wholeSection, bool keep) override;
    std::string GetRangeTextEx(const TVerseRange& range, bool wholeSection, bool keep) override;
    std::string GetHitCaption(int32_t firstPosition, int32_t lastPosition) override;
    std::shared_ptr<const TOccurrenceList> GetHitList() override { return FHitList; }
    void SetHitList(const TOccurrenceList* list) override;
    void SetSearchTerms(std::string_view terms) override;
    std::string GetSearchTermHiLiteOff() override;
    std::string GetSearchTermHiLiteOn() override;
    void SetSearchTermHiLiteOff(std::string_view markup) override;
    void SetSearchTermHiLiteOn(std::string_view markup) override;

    std::string GetBaseFolder() override { return FBaseFolder; }
    bool GetAbsoluteStylesheets() override { return FAbsoluteStylesheets; }
    void SetAbsoluteStylesheets(bool on) override { FAbsoluteStylesheets = on; }

    // Companions and the rest.
    std::shared_ptr<ITOCReader> GetTOCReader() override;
    std::shared_ptr<IToursReader> GetToursReader() override;
    bool ContainsPointer(const void* address) override;
    std::shared_ptr<IMainTopics> GetMainTopics() override;
    int32_t GetBookmarkPosition(std::string_view name) override;
    IReaderFeature* FindFeature(TReaderFeature feature) override;
    // The date lookups, whether the book has dates or not; the book must be open.
    IDatesReader& Dates();
    // The Strong's lookups, whether the book has the numbers or not; the book must be open.
    IStrongsReader& Strongs();

    // The sync-word groups of the headwords (map section 10); names in UTF-8.
    int32_t GetSyncWordGroupCount();
    TSyncWordGroupData GetSyncWordGroup(int32_t i);

    // For the companions and the hit markup: the open book's files, state and scanner.
    const TTextFile& TextFile() const;
    const TMapFile& MapFile() const;
    IBookReaderState& State() override { return *FState; }
    TWordScanner& WordScanner();

  private:
    void RequireOpen() const;
    void CheckTextSection(int32_t section) const;
    bool IsBible() const;
    void ComputeScanOptions();
    // Whether the book's word index has an entry for the apostrophe; true when the book has no
    // index (the older writers' rule).
    bool IndexContainsApostrophe();
    std::string LayoutStylesheetLink() const;
    // Inserts the style sheet prefix into the style sheet links of head text.
    std::string WithAbsoluteStylesheets(std::string_view headText) const;

    // Lookups in the verse, range and position tables.
    struct TVerseCandidate;
    TVerseCandidate VerseCandidate(uint32_t ref) const;
    int32_t VerseLowerBound(uint32_t ref) const;
    int32_t RangeLowerBound(uint32_t ref) const;
    // The last position-index entry of the greatest position not above Position; the first
    // entry when none. Sample, when given, gets the stride found, and where the samples are out
    // of order is the stride to search on from.
    int32_t IndexFloor(int32_t position, size_t* sample = nullptr) const;
    int32_t IndexFloor(const TMapFile::TIndexPositions& positions, int32_t position,
                       size_t* sample) const;
    // The stride of IndexFloor's answer; -1 when every position is above Position.
    int32_t FloorStride(const TMapFile::TIndexPositions& positions, int32_t position,
                        size_t* sample) const;
    // FloorStride by FFloorBuckets, which are there.
    int32_t SpanStride(int32_t position) const;
    // Reads FFloorSamples and makes FFloorBuckets.
    void ReadFloorSamples(const TMapFile::TIndexPositions& positions) const;
    // Whether the position index has an entry of its own for the position, naming a verse.
    bool IsVersePosition(int32_t position) const;
    // The reference of the entry a position-index entry designates.
    uint32_t IndexedRef(int32_t i) const;

    TBookID FBookID;
    std::shared_ptr<IFileOpener> FOpener;
    std::unique_ptr<TMemoryMappedObject> FTextView;
    std::unique_ptr<TMemoryMappedObject> FMapView;
    std::unique_ptr<TTextFile> FText;
    std::unique_ptr<TMapFile> FMap;
    // Every kFloorStride-th position of the position index, read on the first IndexFloor: the
    // searches of a book's positions then read the large table only inside one stride.
    static constexpr int32_t kFloorStride = 32;
    mutable std::vector<uint32_t> FFloorSamples;
    // Where the samples of each span of 2^FFloorShift positions begin: the samples below
    // position b << FFloorShift are the first FFloorBuckets[b]. Empty when the samples are out
    // of order (a damaged map), which FloorStride then searches as they lie.
    mutable std::vector<uint32_t> FFloorBuckets;
    mutable uint32_t FFloorShift = 0;
    // UnitReference's copies, one per stride: its positions once read, and the references of
    // the entries it has answered (bit k of Known for entry k). The positions are kept with
    // their top bit flipped (FlipTopBit), so that compares of signed numbers order them.
    struct TUnitStride {
        bool Read = false;
        uint32_t Known = 0;
        int32_t Positions[kFloorStride];
        uint32_t References[kFloorStride];
    };
    static constexpr int32_t FlipTopBit(uint32_t position) {
        return static_cast<int32_t>(position ^ 0x80000000u);
    }
    static_assert(kFloorStride <= 32, "one bit of Known per entry of a stride");
    // UnitReference's state, made by its first lookup in a book with a position index.
    struct TUnitTable {
        TMapFile::TIndexPositions Positions;
        std::unique_ptr<TUnitStride[]> Strides;
    };
    mutable std::unique_ptr<TUnitTable> FUnits;
    size_t FMapSize = 0;
    bool FCompressed = false;
    std::string FBaseFolder;
    std::string FBaseURL;
    std::string FStylesheetPrefix;
    std::string FBaseTag;
    std::string FTextFileName;
    std::string FMapFileName;
    TBlockCache FCache;
    std::shared_ptr<IBookReaderState> FState;
    bool FOptionsReady = false;
    TWordScanOptions FScanOptions = 0;
    std::unique_ptr<TWordScanner> FScanner;
    bool FAbsoluteStylesheets = false;
    // The companions; they read this reader's map file.
    std::shared_ptr<ITOCReader> FTOCReader;
    std::shared_ptr<IToursReader> FToursReader;
    std::shared_ptr<IMainTopics> FMainTopics;
    std::unique_ptr<TDatesReader> FDates;
    std::unique_ptr<TStrongsReader> FStrongs;
};

}  // namespace orinthe
