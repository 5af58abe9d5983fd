#include "engine/Sets/SetFeatureReaders.h"

#include <string>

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

}  // namespace

// ---- Dates

TSetDatesReader::TSetDatesReader(std::shared_ptr<TSetVolumeMgr> mgr) : FMgr(std::move(mgr)) {}

bool TSetDatesReader::GetDateOfPosition(int32_t position, TDateItemComplete& date) {
    const int32_t v = FMgr->PositionToVolume(position);
    IDatesReader* dates = VolumeFeature<IDatesReader>(*FMgr, v);
    return dates && dates->GetDateOfPosition(position, date);
}

int32_t TSetDatesReader::GetDateCount() {
    return FMgr->DateCount();
}

int32_t TSetDatesReader::GetDatePosition(const TDateEntryRef& entry) {
    const int32_t v = FMgr->VolIndexFromPointer(entry.Address);
    return FMgr->VolumePositionToSet(HeldFeature<IDatesReader>(*FMgr, v).GetDatePosition(entry),
                                     v);
}

TDateEntryRef TSetDatesReader::FindDate(int32_t month, int32_t day, int32_t year) {
    const int32_t v = FMgr->VolumeOfDate(year, month, day);
    IDatesReader* dates = VolumeFeature<IDatesReader>(*FMgr, v);
    return dates ? dates->FindDate(month, day, year) : TDateEntryRef{};
}

TDateEntryRef TSetDatesReader::GetDateEntry(int32_t n) {
    const int32_t v = FMgr->DateToVolume(n);
    return HeldFeature<IDatesReader>(*FMgr, v).GetDateEntry(n);
}

TDateItemArray TSetDatesReader::GetDateItems(const TDateEntryRef& entry) {
    const int32_t v = FMgr->VolIndexFromPointer(entry.Address);
    return HeldFeature<IDatesReader>(*FMgr, v).GetDateItems(entry);
}

int32_t TSetDatesReader::GetDateYear(const TDateEntryRef& entry) {
    const int32_t v = FMgr->VolIndexFromPointer(entry.Address);
    return HeldFeature<IDatesReader>(*FMgr, v).GetDateYear(entry);
}

// ---- Strong's numbers

TSetStrongsReader::TSetStrongsReader(std::shared_ptr<TSetVolumeMgr> mgr) : FMgr(std::move(mgr)) {}

int32_t TSetStrongsReader::GetStrongsCount() {
    return FMgr->StrongsCount();
}

bool TSetStrongsReader::FindStrongsPositions(std::string_view number,
                                             std::vector<int32_t>& positions) {
    const size_t start = positions.size();
    for (int32_t v = 0; v < FMgr->VolumeCount(); ++v) {
        IStrongsReader* strongs = VolumeFeature<IStrongsReader>(*FMgr, v);
        if (!strongs) continue;
        const size_t before = positions.size();
        strongs->FindStrongsPositions(number, positions);
        // Position 0 of a later volume is a position of that volume too.
        for (size_t i = before; i < positions.size(); ++i)
            positions[i] = FMgr->VolumePositionToSet(positions[i], v);
    }
    return positions.size() > start;
}

TStrongsSectionArray TSetStrongsReader::GetSectionStrongs(int32_t position) {
    const int32_t v = FMgr->PositionToVolume(position);
    IStrongsReader* strongs = VolumeFeature<IStrongsReader>(*FMgr, v);
    return strongs ? strongs->GetSectionStrongs(position) : TStrongsSectionArray{};
}

}  // namespace orinthe
