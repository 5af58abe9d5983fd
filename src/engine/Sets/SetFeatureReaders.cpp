#include "engine/Sets/SetFeatureReaders.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/Sets/SetReaders.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// The volume's interface for the feature, null when the volume lacks it.
template <typename T>
T* VolumeFeature(TSetVolumeMgr& mgr, int32_t volume) {
    return mgr.GetVolumeReader(volume)->Feature<T>();
}

// The same for an entry the volume handed out, which it therefore has.
template <typename T>
T& HeldFeature(TSetVolumeMgr& mgr, int32_t volume) {
    T* feature = VolumeFeature<T>(mgr, volume);
    if (!feature) throw EInternalException("Assertion failure");
    return *feature;
}

// Positions and entry numbers are the set's; an entry is asked of the volume that holds it.
class TSetDatesReader : public IDatesReader {
  public:
    explicit TSetDatesReader(std::shared_ptr<TSetVolumeMgr> mgr) : FMgr(std::move(mgr)) {}

    bool GetDateOfPosition(int32_t position, TDateItemComplete& date) override {
        const int32_t v = FMgr->PositionToVolume(position);
        IDatesReader* dates = VolumeFeature<IDatesReader>(*FMgr, v);
        return dates && dates->GetDateOfPosition(position, date);
    }
    int32_t GetDateCount() override { return FMgr->DateCount(); }
    int32_t GetDatePosition(const TDateEntryRef& entry) override {
        const int32_t v = FMgr->VolIndexFromPointer(entry.Address);
        return FMgr->VolumePositionToSet(Held(v).GetDatePosition(entry), v);
    }
    // Within the last dated volume whose first date is at or before the day.
    TDateEntryRef FindDate(int32_t month, int32_t day, int32_t year) override {
        const int32_t v = FMgr->VolumeOfDate(year, month, day);
        IDatesReader* dates = VolumeFeature<IDatesReader>(*FMgr, v);
        return dates ? dates->FindDate(month, day, year) : TDateEntryRef{};
    }
    TDateEntryRef GetDateEntry(int32_t n) override {
        const int32_t v = FMgr->DateToVolume(n);
        return Held(v).GetDateEntry(n);
    }
    TDateItemArray GetDateItems(const TDateEntryRef& entry) override {
        return Held(FMgr->VolIndexFromPointer(entry.Address)).GetDateItems(entry);
    }
    int32_t GetDateYear(const TDateEntryRef& entry) override {
        return Held(FMgr->VolIndexFromPointer(entry.Address)).GetDateYear(entry);
    }

  private:
    IDatesReader& Held(int32_t volume) { return HeldFeature<IDatesReader>(*FMgr, volume); }

    std::shared_ptr<TSetVolumeMgr> FMgr;
};

class TSetStrongsReader : public IStrongsReader {
  public:
    explicit TSetStrongsReader(std::shared_ptr<TSetVolumeMgr> mgr) : FMgr(std::move(mgr)) {}

    int32_t GetStrongsCount() override { return FMgr->StrongsCount(); }
    // The set's positions only: the list is emptied first. Position 0 of a later volume is a
    // position of that volume too, and is converted like the others.
    bool FindStrongsPositions(std::string_view number, std::vector<int32_t>& positions) override {
        positions.clear();
        for (int32_t v = 0; v < FMgr->VolumeCount(); ++v) {
            IStrongsReader* strongs = VolumeFeature<IStrongsReader>(*FMgr, v);
            if (!strongs) continue;
            const size_t before = positions.size();
            strongs->FindStrongsPositions(number, positions);
            for (size_t i = before; i < positions.size(); ++i)
                positions[i] = FMgr->VolumePositionToSet(positions[i], v);
        }
        return !positions.empty();
    }
    TStrongsSectionArray GetSectionStrongs(int32_t position) override {
        const int32_t v = FMgr->PositionToVolume(position);
        IStrongsReader* strongs = VolumeFeature<IStrongsReader>(*FMgr, v);
        return strongs ? strongs->GetSectionStrongs(position) : TStrongsSectionArray{};
    }

  private:
    std::shared_ptr<TSetVolumeMgr> FMgr;
};

}  // namespace

std::unique_ptr<IDatesReader> NewSetDatesReader(std::shared_ptr<TSetVolumeMgr> mgr) {
    return std::make_unique<TSetDatesReader>(std::move(mgr));
}

std::unique_ptr<IStrongsReader> NewSetStrongsReader(std::shared_ptr<TSetVolumeMgr> mgr) {
    return std::make_unique<TSetStrongsReader>(std::move(mgr));
}

}  // namespace orinthe
