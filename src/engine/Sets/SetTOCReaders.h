// The table of contents and the tours of a whole library set. TSetTOCReader numbers contents
// entries straight through the volumes, shows the top levels of all volumes one after the other
// as the root's children and merges sync-word groups of the same name (compared exactly).
// TSetToursReader merges tours of the same kind, level, title and second text. Each operation
// finds the volume concerned through the set volume manager, asks that volume's own reader and
// takes the answer to set numbering; a volume's -1 stays -1. Records and items a volume hands
// out (entries, tour items, tour records) stay in the volume's own numbering.
//
// Both readers are made by the set reader and share its volume manager. Thread-safety: none;
// they belong to the set reader's thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Readers/ReaderIntf.h"
#include "engine/Sets/SetReaders.h"

namespace orinthe {

class TSetTOCReader : public ITOCReader {
  public:
    explicit TSetTOCReader(std::shared_ptr<TSetVolumeMgr> mgr);

    // Not supported on a set: raises EInternalException "Assertion failure".
    void SetData(const TContentsBlock& block) override;
    std::string GetCaption(int32_t entry) override;
    bool HasChildren(int32_t entry) override;
    int32_t GetChildCount(int32_t entry) override;
    int32_t GetChild(int32_t entry, int32_t& index) override;
    int32_t FindByPosition(int32_t position, bool atOrBefore) override;
    int32_t FindByName(std::string_view name, int32_t group, bool topicsOnly) override;
    // Searches only the named volume; -1 when the set does not hold it.
    int32_t FindByPath(std::string_view path, const TBookID& volume) override;
    void SetTourFilter(const TTourSet& tours) override;
    TContentsEntry GetEntry(int32_t entry) override;
    int32_t GetCount() override;
    TTOCItem GetItem(int32_t entry) override;
    std::string GetPath(int32_t entry, std::string_view separator) override;
    int32_t GetGroupCount() override;
    // The group's name and its first and last entry in set numbering.
    TTOCGroup GetGroup(int32_t n) override;
    std::string_view GetEntryName(int32_t entry) override;
    int32_t EntryOfSectionStart(int32_t section) override;
    int32_t EntryOfSectionEnd(int32_t section) override;
    int32_t GetEntryPosition(int32_t entry) override;
    bool IsFiltered() override;

    // The group's own number in a volume, -1 when the volume lacks it.
    int32_t VolumeGroupOf(int32_t group, int32_t volume);

  private:
    struct TGroupEntry {
        std::string Name;
        int32_t FirstEntry = 0;
        int32_t LastEntry = 0;
        int32_t FirstVolume = 0;
        int32_t LastVolume = 0;
        // Each volume's own number of the group, -1 where the volume lacks it.
        std::vector<int32_t> VolumeGroups;
    };

    void BuildGroups();
    const TGroupEntry& Group(int32_t n);

    std::shared_ptr<TSetVolumeMgr> FMgr;
    std::vector<TGroupEntry> FGroups;
    bool FGroupsBuilt = false;
};

class TSetToursReader : public IToursReader {
  public:
    explicit TSetToursReader(std::shared_ptr<TSetVolumeMgr> mgr);

    // Does nothing: a set has no map file of its own.
    void SetData(const TMapFile& map) override;
    // The sum over the volumes that have the tour.
    int32_t GetTourEntryCount(int32_t tour) override;
    // Entry k counts through the volumes that have the tour, in volume order; the item is the
    // volume's.
    TTourItem GetTourEntry(int32_t tour, int32_t entry) override;
    // 0 without opening a volume when no volume has tours.
    int32_t GetTourCount() override;
    // The record of the first volume that has the tour.
    TTourRecord GetTour(int32_t tour) override;
    TTourItems GetTourItems(int32_t tour, int32_t position) override;

    // The tour's own number in a volume, -1 when the volume lacks it.
    int32_t VolumeTourOf(int32_t tour, int32_t volume);

  private:
    struct TTourEntry {
        uint8_t Kind = 0;
        uint8_t GroupingLevel = 0;
        std::string Title;
        std::string SecondText;
        std::vector<int32_t> VolumeTours;
    };

    void BuildTours();
    const TTourEntry& Tour(int32_t tour);
    // The first volume that has the tour.
    int32_t FirstVolumeOf(const TTourEntry& tour) const;

    std::shared_ptr<TSetVolumeMgr> FMgr;
    std::vector<TTourEntry> FTours;
    bool FToursBuilt = false;
};

}  // namespace orinthe
