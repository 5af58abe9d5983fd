// The companions of the book reader that give the views a book's structure: TTOCReader reads a
// contents block (the book's table of contents or a tour's), TToursReader the tours, and
// TMainTopics the headword list of a word book or topical book, filtered by a typed prefix or a
// sync-word group. All read the book reader's mapped ".map" file in place.
//
// Each companion belongs to one book reader and is used by that reader's thread only; texts it
// hands out are valid while the reader stays open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Books/MapFiles.h"
#include "engine/Readers/ReaderIntf.h"

namespace orinthe {

class TBookReader;

class TTOCReader : public ITOCReader {
  public:
    // The reader is not owned and must outlive this object.
    explicit TTOCReader(TBookReader* reader);

    void SetData(const TContentsBlock& block) override;
    std::string GetCaption(int32_t entry) override;
    bool HasChildren(int32_t entry) override;
    int32_t GetChildCount(int32_t entry) override;
    int32_t GetChild(int32_t entry, int32_t& index) override;
    std::vector<int32_t> GetChildren(int32_t entry) override;
    int32_t FindByPosition(int32_t position, bool atOrBefore) override;
    int32_t FindByName(std::string_view name, int32_t group, bool topicsOnly) override;
    int32_t FindByPath(std::string_view path, const TBookID& volume) override;
    void SetTourFilter(const TTourSet& tours) override;
    TContentsEntry GetEntry(int32_t entry) override;
    int32_t GetCount() override;
    TTOCItem GetItem(int32_t entry) override;
    std::string GetPath(int32_t entry, std::string_view separator) override;
    int32_t GetGroupCount() override;
    TTOCGroup GetGroup(int32_t n) override;
    std::string_view GetEntryName(int32_t entry) override;
    int32_t EntryOfSectionStart(int32_t section) override;
    int32_t EntryOfSectionEnd(int32_t section) override;
    int32_t GetEntryPosition(int32_t entry) override;
    bool IsFiltered() override { return FFiltered; }

  private:
    // The k-th child of entry (-1: the root), -1 when there are fewer; Counted receives the
    // children counted. With Limit < 0 every child is counted.
    int32_t ScanChildren(int32_t entry, int32_t k, int32_t& counted);
    // The first place in the name index whose name is not below Name.
    int32_t NameLowerBound(std::string_view name);
    std::string NormalizedName(std::string_view name);

    TBookReader* FReader;
    TContentsBlock FBlock;
    std::vector<int32_t> FFilterList;
    bool FFiltered = false;
};

class TToursReader : public IToursReader {
  public:
    explicit TToursReader(TBookReader* reader);

    void SetData(const TMapFile& map) override;
    int32_t GetTourEntryCount(int32_t tour) override;
    TTourItem GetTourEntry(int32_t tour, int32_t entry) override;
    int32_t GetTourCount() override;
    TTourRecord GetTour(int32_t tour) override;
    TTourItems GetTourItems(int32_t tour, int32_t position) override;

  private:
    const TMapFile& Map() const;
    // Points the own contents reader at the tour's contents.
    void SelectTour(int32_t tour);

    TBookReader* FReader;
    std::optional<TMapFile> FMap;
    std::unique_ptr<TTOCReader> FTourContents;
    int32_t FSelected = -1;
};

// Headword positions of every sync-word group, for finding the headword of a text position.
class TSectionIndex {
  public:
    struct TItem {
        int32_t Position = 0;
        int32_t Row = 0;
        int32_t Group = -1;
    };

    void Add(int32_t position, int32_t row, int32_t group) {
        FItems.push_back({position, row, group});
    }
    // Orders the items by position, equal positions kept in the order added.
    void Sort();
    const std::vector<TItem>& Items() const { return FItems; }
    // Over the sorted items: the row of the headword a text position falls under, -1 when the
    // position's section (SectionOf) has none. Among items at one position the one of Group is
    // taken when the list has groups; Group then (or when it was set) receives the item's group.
    int32_t FindRow(int32_t position, int32_t& group, bool groups,
                    const std::function<int32_t(int32_t)>& sectionOf) const;

  private:
    std::vector<TItem> FItems;
};

class TMainTopics : public IMainTopics {
  public:
    // Loads the list of the open reader, which must outlive this object.
    explicit TMainTopics(TBookReader* reader);
    ~TMainTopics() override;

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
    int32_t GetGroupCount() override { return GroupCount(); }
    std::string GetGroupName(int32_t group) override { return GroupName(group); }
    std::pair<int32_t, int32_t> GetGroupRange(int32_t group) override;

    virtual void Load();
    // The first sync-word group whose range holds the row.
    virtual int32_t SyncGroupIndexOf(int32_t row);
    virtual int32_t GroupCount();
    virtual std::string GroupName(int32_t group);

    // The search key of a headword (its text in the book's encoding): compatibility
    // decomposition, letters and digits only, final sigma as sigma, case-folded.
    static std::u32string SearchKey(std::string_view headword, bool utf8);

  private:
    struct TLoadedRows {
        TBookTopics Rows;
        bool Numbered = false;
        bool FromContents = false;
        std::vector<int32_t> SortOrder;
    };
    // The rows of a group (-1 none) as Load would set them; changes nothing.
    TLoadedRows LoadRows(int32_t group) const;
    bool HasGroups();
    bool Sorted() const { return !FSortOrder.empty(); }
    // The row of the rows list that a shown row stands for, -1 when beyond.
    int32_t MapRow(int32_t row, bool rawOrder) const;
    void PrepareSearchOrder(ITOCCache* cache);
    std::vector<int32_t> BuildSearchOrder() const;
    void BuildSectionIndex();

    TBookReader* FReader;
    TBookTopics FRows;
    std::string FFilter = "*";
    int32_t FGroup = -1;
    int32_t FHighestRow = -1;
    bool FUTF8 = false;
    TBookID FBookID;
    bool FNumbered = false;
    bool FFromContents = false;
    std::vector<int32_t> FSortOrder;
    std::vector<int32_t> FSearchOrder;
    bool FSearchOrderReady = false;
    std::vector<int32_t> FFilteredRows;
    std::unique_ptr<TSectionIndex> FSectionIndex;
};

// Whether Order holds every number 0..Count-1 exactly once.
bool IsRowPermutation(const std::vector<int32_t>& order, int32_t count);

// Sets Group to Wanted and reloads; when Reload fails Group is put back and the error passed on.
void ReloadWithGroup(int32_t& group, int32_t wanted, const std::function<void()>& reload);

// A headword in the book's encoding as UTF-8.
std::string HeadwordText(std::string_view headword, bool utf8);
// Whether the headword starts with an ASCII digit; a list with one is shown sorted.
bool IsNumberedHeadword(std::string_view headword);
// The shown order of a numbered list: two headwords that both start with a digit by the value of
// all their digits when these differ and neither is 0, anything else by collation of Texts (the
// headwords in UTF-8) without case; equal rows keep their order. Names are the stored headwords.
std::vector<int32_t> NumberedHeadwordOrder(const std::vector<std::string_view>& names,
                                           const std::vector<std::string>& texts);
// The rows by search key (TMainTopics::SearchKey), equal keys kept in row order.
std::vector<int32_t> SearchKeyOrder(const std::vector<std::u32string>& keys);
// The search order of a list of Count rows: the cached one when it is a whole permutation of the
// rows; anything else (nothing cached, a damaged or foreign file) is built anew and stored.
std::vector<int32_t> CachedSearchOrder(ITOCCache* cache, const TBookID& bookID, int32_t count,
                                       const std::function<std::vector<int32_t>()>& build);

}  // namespace orinthe
