// The feature interfaces of a set reader: each takes a set number to the volume that holds it,
// asks that volume's reader for the same feature and takes the answer back to set numbers, as
// TSetTOCReader does for the contents. A volume that lacks the feature has nothing to answer.
// Used by the set reader's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/Readers/ReaderIntf.h"

namespace orinthe {

class TSetVolumeMgr;

class TSetDatesReader : public IDatesReader {
  public:
    explicit TSetDatesReader(std::shared_ptr<TSetVolumeMgr> mgr);

    // Positions and entry numbers are the set's; an entry is asked of the volume that holds it.
    bool GetDateOfPosition(int32_t position, TDateItemComplete& date) override;
    int32_t GetDateCount() override;
    int32_t GetDatePosition(const TDateEntryRef& entry) override;
    // Within the last dated volume whose first date is at or before the day.
    TDateEntryRef FindDate(int32_t month, int32_t day, int32_t year) override;
    TDateEntryRef GetDateEntry(int32_t n) override;
    TDateItemArray GetDateItems(const TDateEntryRef& entry) override;
    int32_t GetDateYear(const TDateEntryRef& entry) override;

  private:
    std::shared_ptr<TSetVolumeMgr> FMgr;
};

class TSetStrongsReader : public IStrongsReader {
  public:
    explicit TSetStrongsReader(std::shared_ptr<TSetVolumeMgr> mgr);

    int32_t GetStrongsCount() override;
    bool FindStrongsPositions(std::string_view number, std::vector<int32_t>& positions) override;
    TStrongsSectionArray GetSectionStrongs(int32_t position) override;

  private:
    std::shared_ptr<TSetVolumeMgr> FMgr;
};

}  // namespace orinthe
