// The contracts through which views, the search engine, the document compiler and the set reader
// read a book: IBookReader (one book, or a multi-volume set as a whole: what every book answers)
// with its feature interfaces IScriptureReader (verses), IDatesReader (dates) and IStrongsReader
// (Strong's numbers), handed out by Feature<T>() only for a book that has the feature; its
// companions ITOCReader (contents), IToursReader (tours), IMainTopics (headword list) and
// IBookReaderState (display options and search hits shared by the readers of one view); and
// ISetReader (the volume mapping of a set reader). Declarations only.
//
// Conventions: a position is a text position (a numbered unit of the book); a section is a block
// number of the ".dat" file, head blocks included. Texts are in the book's own encoding unless
// said to be UTF-8. Readers and companions are shared through std::shared_ptr; a companion
// (and every text or entry a reader hands out by address) is valid only while its reader stays
// open. A reader and its companions are used by one thread at a time.
#pragma once

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Books/MMFTypes.h"
#include "engine/Books/MapFiles.h"
#include "engine/Documents/CompilerTypes.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Readers/DateIndexedTypes.h"
#include "engine/Readers/TourTypes.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"
#include "foundation/Scripture/StrongsTypes.h"

namespace orinthe {

using TStringArray = std::vector<std::string>;

// The Strong's numbers that tag one section, each with the position it tags.
using TStrongsSectionArray = std::vector<TStrongsNumber>;

// A place in a Bible or commentary: a text position and the verse found there.
struct TVerseLocation {
    int32_t Position = 0;
    TVerseRef Reference = 0;

    friend bool operator==(const TVerseLocation&, const TVerseLocation&) = default;
};

// One sync-word group of headwords: its name (UTF-8) and its first and last headword.
struct TSyncWordGroupData {
    std::string Name;
    uint32_t First = 0;
    uint32_t Last = 0;
};

// One row of a headword list: where the headword's text begins and the zero-ended headword.
struct TBookTopic {
    uint32_t Position = 0;
    std::string_view Headword;
};
using TBookTopics = std::vector<TBookTopic>;

// The link of one search result: its location text and caption (UTF-8).
struct TSRLinkInfo {
    std::string Location;
    std::string Caption;
};

// A set of tour numbers (0-255).
using TTourSet = std::bitset<256>;

class ITOCReader;
class IToursReader;
class IMainTopics;
class IBookReaderState;

// The parts of the contract that only some books have; a reader hands out the interface of a
// feature when its book holds it.
enum class TReaderFeature : uint8_t { rfScripture, rfDates, rfStrongs };

class IReaderFeature {
  public:
    virtual ~IReaderFeature() = default;
};

class IBookReader {
  public:
    virtual ~IBookReader() = default;

    // Opens the book whose files share FileName's base name; a book number of 0 in BookID
    // means that both numbers are taken from the book record.
    virtual void Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                      const TBookID& bookID) = 0;
    // Releases the files; the reader may be opened again.
    virtual void Close() = 0;
    virtual bool IsUTF8() = 0;
    // The word-scanner options of the book packed in one integer (byte 0 lowest), byte 0
    // replaced by FirstByte.
    virtual int32_t GetScanOptions(uint8_t firstByte) = 0;
    // The TBookType value of the book record.
    virtual uint8_t GetBookType() = 0;
    // The identifier the reader was opened with.
    virtual TBookID GetBookID() = 0;
    // The file name given to Open.
    virtual std::string GetFileName() = 0;

    // Sections and pages.
    virtual int32_t GetSectionCount() = 0;
    // The text block that holds the position.
    virtual int32_t SectionFromPosition(int32_t position) = 0;
    // The head block that serves a section.
    virtual int32_t GetHeadSection(int32_t section) = 0;
    // First and last position of a text block (1 <= section < count).
    virtual int32_t GetSectionStart(int32_t section) = 0;
    virtual int32_t GetSectionEnd(int32_t section) = 0;
    // A size hint for the page of a section with that head extra; the page may be longer.
    virtual int32_t GetPageSize(int32_t section, std::string_view headExtra,
                                std::string_view bodyAttributes) = 0;
    // Replaces Page by the whole HTML page of a text section; returns its length.
    virtual int32_t GetPage(int32_t section, std::string& page, std::string_view headExtra,
                            std::string_view bodyAttributes) = 0;
    // "fs" followed by the decimal position.
    virtual std::string GetAnchorName(int32_t position) = 0;
    // Moves Section by Count text sections (negative: back), skipping head blocks; true when
    // all steps were made.
    virtual bool StepSections(int32_t& section, int32_t count) = 0;

    // Appends the second head part of a head block with the reader's additions; returns the
    // number of characters appended.
    virtual int32_t WriteHeadBlock(int32_t headSection, std::string& buffer) = 0;

    // Hits and their markup.
    virtual std::string GetHitsText(const TOccurrenceList& list, bool wholeSection, bool keep) = 0;
    // The reader's copy of the search hits, null when none.
    virtual std::shared_ptr<const TOccurrenceList> GetHitList() = 0;
    // Copies a hit list into the reader and its state; null or empty clears.
    virtual void SetHitList(const TOccurrenceList* list) = 0;
    // The search terms, one per line.
    virtual void SetSearchTerms(std::string_view terms) = 0;
    virtual std::string GetSearchTermHiLiteOff() = 0;
    virtual std::string GetSearchTermHiLiteOn() = 0;
    virtual void SetSearchTermHiLiteOff(std::string_view markup) = 0;
    virtual void SetSearchTermHiLiteOn(std::string_view markup) = 0;

    // The display options and highlight colours, shared with the other readers of the view.
    virtual IBookReaderState& State() = 0;

    // The folder of the book file, ending in "/".
    virtual std::string GetBaseFolder() = 0;
    // Whether the style sheet links of head blocks are made absolute (reader-local, default
    // false).
    virtual bool GetAbsoluteStylesheets() = 0;
    virtual void SetAbsoluteStylesheets(bool on) = 0;

    // Companions and the rest.
    virtual std::shared_ptr<ITOCReader> GetTOCReader() = 0;
    virtual std::shared_ptr<IToursReader> GetToursReader() = 0;
    // Whether the address lies inside the reader's mapped ".map" file.
    virtual bool ContainsPointer(const void* address) = 0;
    // The headword list, created on first use.
    virtual std::shared_ptr<IMainTopics> GetMainTopics() = 0;
    // The position of a named bookmark, -1 when absent.
    virtual int32_t GetBookmarkPosition(std::string_view name) = 0;

    // The interface of a feature, null when the book lacks it.
    virtual IReaderFeature* FindFeature(TReaderFeature feature) = 0;
    bool HasFeature(TReaderFeature feature) { return FindFeature(feature) != nullptr; }
    // The feature interface T (IScriptureReader, IDatesReader, IStrongsReader), null when the book
    // lacks it.
    template <typename T>
    T* Feature() {
        return static_cast<T*>(FindFeature(T::kFeature));
    }
};

// The verses of a Bible or commentary: references to positions and back.
class IScriptureReader : public IReaderFeature {
  public:
    static constexpr TReaderFeature kFeature = TReaderFeature::rfScripture;

    // The position of a verse (the nearest verse or range entry); false when none is found.
    virtual bool LocationToPosition(TVerseRef ref, int32_t& position) = 0;
    // Appends the positions of all verse and range entries inside the ranges, ascending and
    // distinct; with OnlyTest, only answers whether there is one.
    virtual bool GetRangePositions(const TBibleRanges& ranges, std::vector<int32_t>& positions,
                                   bool onlyTest) = 0;
    virtual bool ContainsRanges(const TBibleRanges& ranges) = 0;
    // The reference of entry n of the verse table; Bibles only.
    virtual TVerseRef GetVerseEntryLocation(int32_t n) = 0;
    // The verse-table entry of a position (-1 when the book has no position index); Bibles only.
    virtual int32_t GetVerseEntryIndex(int32_t position) = 0;
    // The verse or verse range that covers a position; Position becomes the unit's position
    // (with Advance, the next unit's, or -1 after the last).
    virtual TVerseRange PositionToLocation(int32_t& position, bool advance) = 0;
    // The position of a verse when the book holds that Bible book, else -1.
    virtual int32_t FindVersePosition(TVerseRef ref) = 0;
    // Moves a reference to the nearest one the book holds; false only when the verse table
    // holds the reference itself.
    virtual bool NormalizeLocation(TVerseRef& ref) = 0;
    // The location reached from a position by a scroll step of the given kind (0-9).
    virtual TVerseLocation GetScrollRange(int32_t position, int32_t kind) = 0;
    // The last position of the verse that begins at or before the position.
    virtual int32_t GetVerseEnd(int32_t position) = 0;
    // The merged verse ranges covered by a section.
    virtual TBibleRanges GetSectionRanges(int32_t section) = 0;
    // The text of a verse range.
    virtual std::string GetRangeText(const TVerseRange& range) = 0;
    virtual std::string GetRangeTextEx(const TVerseRange& range, bool wholeSection, bool keep) = 0;
};

// The dates of a dated book (a devotional, a reading plan).
class IDatesReader : public IReaderFeature {
  public:
    static constexpr TReaderFeature kFeature = TReaderFeature::rfDates;

    virtual bool GetDateOfPosition(int32_t position, TDateItemComplete& date) = 0;
    virtual int32_t GetDateCount() = 0;
    virtual int32_t GetDatePosition(const TDateEntryRef& entry) = 0;
    // The first entry on or after the day, within the year when the book has a year table.
    virtual TDateEntryRef FindDate(int32_t month, int32_t day, int32_t year) = 0;
    virtual TDateEntryRef GetDateEntry(int32_t n) = 0;
    virtual TDateItemArray GetDateItems(const TDateEntryRef& entry) = 0;
    // The entry's year, 0 without a year table.
    virtual int32_t GetDateYear(const TDateEntryRef& entry) = 0;
};

// The Strong's numbers of a book tagged with them.
class IStrongsReader : public IReaderFeature {
  public:
    static constexpr TReaderFeature kFeature = TReaderFeature::rfStrongs;

    virtual int32_t GetStrongsCount() = 0;
    // Appends the positions tagged with the number ("G25", "H7225", "G25a").
    virtual bool FindStrongsPositions(std::string_view number, std::vector<int32_t>& positions) = 0;
    // The Strong's numbers that tag the section of a position.
    virtual TStrongsSectionArray GetSectionStrongs(int32_t position) = 0;
};

// Reads one contents block: the book's table of contents or a tour's.
class ITOCReader {
  public:
    virtual ~ITOCReader() = default;

    virtual void SetData(const TContentsBlock& block) = 0;
    // The entry's name as display text (UTF-8).
    virtual std::string GetCaption(int32_t entry) = 0;
    virtual bool HasChildren(int32_t entry) = 0;
    // Entry -1 is the root.
    virtual int32_t GetChildCount(int32_t entry) = 0;
    // The entry number of child number Index (from 0), -1 when there are fewer; on return
    // Index holds the number of children counted.
    virtual int32_t GetChild(int32_t entry, int32_t& index) = 0;
    // Every child's entry number in order, found in one pass where the reader can.
    virtual std::vector<int32_t> GetChildren(int32_t entry) {
        std::vector<int32_t> children;
        const int32_t count = GetChildCount(entry);
        children.reserve(static_cast<size_t>(std::max(count, 0)));
        for (int32_t i = 0; i < count; ++i) {
            int32_t index = i;
            const int32_t child = GetChild(entry, index);
            if (child < 0) break;
            children.push_back(child);
        }
        return children;
    }
    // The last entry at or before the position (AtOrBefore) or the first entry at or after it.
    virtual int32_t FindByPosition(int32_t position, bool atOrBefore) = 0;
    // The entry whose name equals Name, within a sync-word group (-1 none) and among topic
    // entries only when asked; -1 when none.
    virtual int32_t FindByName(std::string_view name, int32_t group, bool topicsOnly) = 0;
    // The entry reached by a "\"-separated caption path; -1 when none. The volume is ignored by
    // a single book.
    virtual int32_t FindByPath(std::string_view path, const TBookID& volume) = 0;
    // Shows only the items of those tours as the root's children; the empty set clears.
    virtual void SetTourFilter(const TTourSet& tours) = 0;
    virtual TContentsEntry GetEntry(int32_t entry) = 0;
    virtual int32_t GetCount() = 0;
    virtual TTOCItem GetItem(int32_t entry) = 0;
    // Captions from the top level down to the entry, joined by the separator.
    virtual std::string GetPath(int32_t entry, std::string_view separator) = 0;
    virtual int32_t GetGroupCount() = 0;
    virtual TTOCGroup GetGroup(int32_t n) = 0;
    // The entry's name in the book's encoding.
    virtual std::string_view GetEntryName(int32_t entry) = 0;
    virtual int32_t EntryOfSectionStart(int32_t section) = 0;
    virtual int32_t EntryOfSectionEnd(int32_t section) = 0;
    virtual int32_t GetEntryPosition(int32_t entry) = 0;
    virtual bool IsFiltered() = 0;
};

// Reads the tours of a book (map section 7).
class IToursReader {
  public:
    virtual ~IToursReader() = default;

    virtual void SetData(const TMapFile& map) = 0;
    virtual int32_t GetTourEntryCount(int32_t tour) = 0;
    virtual TTourItem GetTourEntry(int32_t tour, int32_t entry) = 0;
    virtual int32_t GetTourCount() = 0;
    virtual TTourRecord GetTour(int32_t tour) = 0;
    // The tour's items inside the contents division that holds the position.
    virtual TTourItems GetTourItems(int32_t tour, int32_t position) = 0;
};

// The stored sort orders of headword lists, kept by the views for each book.
class ITOCCache {
  public:
    virtual ~ITOCCache() = default;
    // The stored order of a book's rows when it is still current and holds exactly RowCount
    // entries; empty otherwise.
    virtual std::vector<int32_t> Load(const TBookID& book, int32_t rowCount) = 0;
    virtual void Store(const TBookID& book, const std::vector<int32_t>& order) = 0;
};

// The headword list of a word book or topical book, filtered by a typed prefix and by a
// sync-word group.
class IMainTopics {
  public:
    virtual ~IMainTopics() = default;

    // Shows only headwords that begin with the text (UTF-8; "*" shows all). The cache may be
    // null.
    virtual void SetFilter(std::string_view text, ITOCCache* cache) = 0;
    // Restricts the list to one sync-word group (-1 none) and reloads it.
    virtual void SetGroup(int32_t group) = 0;
    // The headword of a row in the book's encoding.
    virtual std::string_view GetName(int32_t row) = 0;
    // The display text of a row (UTF-8).
    virtual std::string GetCaption(int32_t row, bool rawOrder) = 0;
    virtual int32_t GetPosition(int32_t row) = 0;
    // The row, in the unfiltered list, of the headword at a filtered row.
    virtual int32_t GetFullListRow(int32_t row) = 0;
    virtual int32_t GetCount() = 0;
    // The row of the headword whose text holds the position, -1 when none; Group receives its
    // sync-word group.
    virtual int32_t FindByPosition(int32_t position, int32_t& group) = 0;
    virtual int32_t NextRow(int32_t row) = 0;
    virtual int32_t PriorRow(int32_t row) = 0;
    // The list comes from the contents' topic entries (the book has no headword section).
    virtual bool IsFromContents() = 0;
    virtual int32_t GetGroupCount() = 0;
    virtual std::string GetGroupName(int32_t group) = 0;
    // The first and last headword of a group.
    virtual std::pair<int32_t, int32_t> GetGroupRange(int32_t group) = 0;
};

// The display options and search hits shared by all readers of one view.
class IBookReaderState {
  public:
    virtual ~IBookReaderState() = default;

    virtual void SetSearchTerms(std::string_view terms) = 0;
    // The shared copy of the hits, null when none.
    virtual std::shared_ptr<const TOccurrenceList> GetHitList() = 0;
    // Copies the list; null or empty clears.
    virtual void SetHitList(const TOccurrenceList* list) = 0;
    virtual std::string GetSearchTermHiLiteOff() = 0;
    virtual void SetSearchTermHiLiteOff(std::string_view markup) = 0;
    virtual std::string GetSearchTermHiLiteOn() = 0;
    virtual void SetSearchTermHiLiteOn(std::string_view markup) = 0;
    virtual bool GetColorJesusWords() = 0;
    virtual void SetColorJesusWords(bool on) = 0;
    virtual bool GetParagraphLayout() = 0;
    virtual void SetParagraphLayout(bool on) = 0;
    virtual bool GetShowStrongs() = 0;
    virtual void SetShowStrongs(bool on) = 0;
    // The highlight colours as colour texts ("#" and six hexadecimal digits).
    virtual TStringArray GetHighlightColors() = 0;
    // Colours as 0xRRGGBB values.
    virtual void SetHighlightColors(std::span<const uint32_t> colors) = 0;
};

// The volume mapping of a set reader.
class ISetReader {
  public:
    virtual ~ISetReader() = default;

    virtual int32_t VolumeIndexOf(const TBookID& bookID) = 0;
    virtual TBookID GetVolumeIDAt(int32_t position) = 0;
    virtual int32_t VolumeToSetPosition(int32_t volume, int32_t position) = 0;
    virtual bool IsPositionInVolume(int32_t volume, int32_t position) = 0;
    // The volume-local position of a set position.
    virtual int32_t SetToVolumePosition(int32_t position) = 0;
    virtual TVerseRef GetVolumeFirstVerse(int32_t volume) = 0;
    virtual int32_t VolumeOfTOCEntry(int32_t& entry) = 0;
    virtual std::string GetVolumeHitsText(int32_t volume, const TOccurrenceList& list) = 0;
};

}  // namespace orinthe
