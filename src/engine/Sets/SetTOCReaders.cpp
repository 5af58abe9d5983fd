/*
 * Answers contents and tour questions for a whole set: the volume manager says which volume is
 * meant, that volume's reader is asked, and entries and positions that come back are renumbered
 * for the set. Child counts and children of the root, entry -1, are put together from the volumes,
 * and a tour filter switches them from stored totals to the volumes' own counts. Matching groups
 * and tours are merged into lists that are built on first use and then kept, each item holding one
 * slot per volume with that volume's own number or -1. Callers pass the list positions back in as
 * group and tour numbers.
 */
#include "engine/Sets/SetTOCReaders.h"

#include <algorithm>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// Being noreturn lets FirstVolumeOf end in a call to it without a return value.
[[noreturn]] void Fail(const std::string& message) {
    throw EInternalException(message);
}

}  // namespace

// ---- TSetTOCReader

TSetTOCReader::TSetTOCReader(std::shared_ptr<TSetVolumeMgr> mgr) : FMgr(std::move(mgr)) {}

void TSetTOCReader::SetData(const TContentsBlock&) {
    Fail("Assertion failure");
}

std::string TSetTOCReader::GetCaption(int32_t entry) {
    const int32_t v = FMgr->EntryToVolume(entry);
    return FMgr->GetVolumeTOCReader(v)->GetCaption(entry);
}

bool TSetTOCReader::HasChildren(int32_t entry) {
    if (entry == -1) return FMgr->EntryCount() > 0;
    const int32_t v = FMgr->EntryToVolume(entry);
    return FMgr->GetVolumeTOCReader(v)->HasChildren(entry);
}

// GetChild chooses between stored and filtered counts by the same IsFiltered test; the two must
// stay in step, or root indexes below this count would lead to the wrong child.
int32_t TSetTOCReader::GetChildCount(int32_t entry) {
    if (entry == -1) {
        // A tour filter changes the volumes' top levels: the stored counts no longer hold.
        if (!IsFiltered()) return FMgr->TopLevelCount();
        int32_t sum = 0;
        for (int32_t v = 0; v < FMgr->VolumeCount(); ++v)
            sum += FMgr->GetVolumeTOCReader(v)->GetChildCount(-1);
        return sum;
    }
    const int32_t v = FMgr->EntryToVolume(entry);
    return FMgr->GetVolumeTOCReader(v)->GetChildCount(entry);
}

// For the root, index runs over the top levels of the volumes in turn. It is a reference, so the
// filtered search changes the caller's variable, even when it ends in -1.
int32_t TSetTOCReader::GetChild(int32_t entry, int32_t& index) {
    int32_t v = 0;
    if (entry == -1) {
        if (index < 0) return -1;
        if (IsFiltered()) {
            // Each volume that ends before index takes its count off. With filtered counts 3 and
            // 4, index 5 becomes 2 after the first volume, and 2 < 4 picks child 2 of the second;
            // index 7 runs past both and gives -1.
            for (v = 0; v < FMgr->VolumeCount(); ++v) {
                const int32_t count = FMgr->GetVolumeTOCReader(v)->GetChildCount(-1);
                if (index < count) break;
                index -= count;
            }
            if (v >= FMgr->VolumeCount()) return -1;
        } else {
            v = FMgr->TopLevelToVolume(index);
        }
    } else {
        v = FMgr->EntryToVolume(entry);
    }
    return FMgr->VolumeEntryToSet(FMgr->GetVolumeTOCReader(v)->GetChild(entry, index), v);
}

int32_t TSetTOCReader::FindByPosition(int32_t position, bool atOrBefore) {
    const int32_t v = FMgr->PositionToVolume(position);
    const int32_t found = FMgr->GetVolumeTOCReader(v)->FindByPosition(position, atOrBefore);
    // "After the volume's last entry" is the next volume's first entry, or the set's end.
    const TSetVolumeData& volume = FMgr->GetVolumeData(v);
    // A result equal to the stored entry count names no entry of this volume, so it is only
    // shifted by the base instead of going through VolumeEntryToSet. With base 100 and 40 entries,
    // 40 becomes 140.
    if (found == volume.Stored.EntryCount) return volume.EntryBase + found;
    return FMgr->VolumeEntryToSet(found, v);
}

// A negative group searches the volumes in order and stops at the first hit. Otherwise only the
// volumes from the group's first to its last are searched, each with its own group number; a group
// number past the end raises through Group.
int32_t TSetTOCReader::FindByName(std::string_view name, int32_t group, bool topicsOnly) {
    if (group < 0) {
        for (int32_t v = 0; v < FMgr->VolumeCount(); ++v) {
            const int32_t found = FMgr->GetVolumeTOCReader(v)->FindByName(name, -1, topicsOnly);
            if (found >= 0) return FMgr->VolumeEntryToSet(found, v);
        }
        return -1;
    }
    const TGroupEntry& g = Group(group);
    for (int32_t v = g.FirstVolume; v <= g.LastVolume; ++v) {
        const int32_t own = g.VolumeGroups[static_cast<size_t>(v)];
        // A volume between the first and the last may lack the group. Its -1 must not be passed
        // on, since to the volume's FindByName that means a search without a group.
        if (own < 0) continue;
        const int32_t found = FMgr->GetVolumeTOCReader(v)->FindByName(name, own, topicsOnly);
        if (found != -1) return FMgr->VolumeEntryToSet(found, v);
    }
    return -1;
}

int32_t TSetTOCReader::FindByPath(std::string_view path, const TBookID& volume) {
    const int32_t v = FMgr->IndexOfVolume(volume);
    if (v < 0) return -1;
    const int32_t found = FMgr->GetVolumeTOCReader(v)->FindByPath(path, TBookID{-1, -1});
    return found < 0 ? -1 : FMgr->VolumeEntryToSet(found, v);
}

// The set keeps no filter of its own; each volume's reader holds it, and IsFiltered reads it back
// from there.
void TSetTOCReader::SetTourFilter(const TTourSet& tours) {
    for (int32_t v = 0; v < FMgr->VolumeCount(); ++v)
        FMgr->GetVolumeTOCReader(v)->SetTourFilter(tours);
}

TContentsEntry TSetTOCReader::GetEntry(int32_t entry) {
    const int32_t v = FMgr->EntryToVolume(entry);
    return FMgr->GetVolumeTOCReader(v)->GetEntry(entry);
}

int32_t TSetTOCReader::GetCount() {
    return FMgr->EntryCount();
}

TTOCItem TSetTOCReader::GetItem(int32_t entry) {
    const int32_t v = FMgr->EntryToVolume(entry);
    return FMgr->GetVolumeTOCReader(v)->GetItem(entry);
}

std::string TSetTOCReader::GetPath(int32_t entry, std::string_view separator) {
    const int32_t v = FMgr->EntryToVolume(entry);
    return FMgr->GetVolumeTOCReader(v)->GetPath(entry, separator);
}

// Groups are numbered by first appearance, volume by volume. If volume 0 has groups A and B and
// volume 1 has B and C, the set gets A, B, C with VolumeGroups {0, -1}, {1, 0} and {-1, 1}. The
// built flag is set last, so a run broken off by an exception starts again from an empty list on
// the next call.
void TSetTOCReader::BuildGroups() {
    FGroups.clear();
    const int32_t volumes = FMgr->VolumeCount();
    for (int32_t v = 0; v < volumes; ++v) {
        const std::shared_ptr<ITOCReader> toc = FMgr->GetVolumeTOCReader(v);
        const int32_t count = toc->GetGroupCount();
        for (int32_t g = 0; g < count; ++g) {
            const TTOCGroup group = toc->GetGroup(g);
            const int32_t first = FMgr->VolumeEntryToSet(static_cast<int32_t>(group.FirstEntry), v);
            const int32_t last = FMgr->VolumeEntryToSet(static_cast<int32_t>(group.LastEntry), v);
            const auto it = std::find_if(FGroups.begin(), FGroups.end(), [&](const TGroupEntry& e) {
                return e.Name == group.Name;
            });
            if (it != FGroups.end()) {
                // FirstEntry and FirstVolume stay as the first appearance set them while the end
                // moves on. Set entries 10 to 19 in one volume and 100 to 104 in the next become
                // 10 to 104, a range that can also cover entries of other groups.
                it->LastEntry = last;
                it->LastVolume = v;
                // The first group of that name in the volume is the one searched.
                if (it->VolumeGroups[static_cast<size_t>(v)] < 0)
                    it->VolumeGroups[static_cast<size_t>(v)] = g;
                continue;
            }
            TGroupEntry entry;
            entry.Name = std::string(group.Name);
            entry.FirstEntry = first;
            entry.LastEntry = last;
            entry.FirstVolume = v;
            entry.LastVolume = v;
            entry.VolumeGroups.assign(static_cast<size_t>(volumes), -1);
            entry.VolumeGroups[static_cast<size_t>(v)] = g;
            FGroups.push_back(std::move(entry));
        }
    }
    FGroupsBuilt = true;
}

// The returned reference stays good because nothing rebuilds the list once the flag is set.
const TSetTOCReader::TGroupEntry& TSetTOCReader::Group(int32_t n) {
    if (!FGroupsBuilt) BuildGroups();
    if (n < 0 || n >= static_cast<int32_t>(FGroups.size()))
        Fail("TSetTOCReader: group " + std::to_string(n) + " out of range");
    return FGroups[static_cast<size_t>(n)];
}

int32_t TSetTOCReader::GetGroupCount() {
    if (!FGroupsBuilt) BuildGroups();
    return static_cast<int32_t>(FGroups.size());
}

TTOCGroup TSetTOCReader::GetGroup(int32_t n) {
    const TGroupEntry& g = Group(n);
    return {g.Name, static_cast<uint32_t>(g.FirstEntry), static_cast<uint32_t>(g.LastEntry)};
}

int32_t TSetTOCReader::VolumeGroupOf(int32_t group, int32_t volume) {
    const TGroupEntry& g = Group(group);
    FMgr->GetVolumeData(volume);
    return g.VolumeGroups[static_cast<size_t>(volume)];
}

std::string_view TSetTOCReader::GetEntryName(int32_t entry) {
    const int32_t v = FMgr->EntryToVolume(entry);
    return FMgr->GetVolumeTOCReader(v)->GetEntryName(entry);
}

int32_t TSetTOCReader::EntryOfSectionStart(int32_t section) {
    const int32_t v = FMgr->SectionToVolume(section);
    return FMgr->VolumeEntryToSet(FMgr->GetVolumeTOCReader(v)->EntryOfSectionStart(section), v);
}

int32_t TSetTOCReader::EntryOfSectionEnd(int32_t section) {
    const int32_t v = FMgr->SectionToVolume(section);
    return FMgr->VolumeEntryToSet(FMgr->GetVolumeTOCReader(v)->EntryOfSectionEnd(section), v);
}

// The volume's answer is a position, not an entry, so it needs VolumePositionToSet where the
// neighbouring methods use VolumeEntryToSet.
int32_t TSetTOCReader::GetEntryPosition(int32_t entry) {
    const int32_t v = FMgr->EntryToVolume(entry);
    return FMgr->VolumePositionToSet(FMgr->GetVolumeTOCReader(v)->GetEntryPosition(entry), v);
}

// IsVolumeOpen is asked first so that this test does not itself open a volume.
bool TSetTOCReader::IsFiltered() {
    // A filter reaches every volume through SetTourFilter, which opens them all; a volume not
    // yet open has none.
    for (int32_t v = 0; v < FMgr->VolumeCount(); ++v)
        if (FMgr->IsVolumeOpen(v) && FMgr->GetVolumeTOCReader(v)->IsFiltered()) return true;
    return false;
}

// ---- TSetToursReader

TSetToursReader::TSetToursReader(std::shared_ptr<TSetVolumeMgr> mgr) : FMgr(std::move(mgr)) {}

void TSetToursReader::SetData(const TMapFile&) {}

// Merges as BuildGroups does, with one difference: when a volume holds two tours that match, the
// later number overwrites the earlier, while a group keeps its first.
void TSetToursReader::BuildTours() {
    FTours.clear();
    const int32_t volumes = FMgr->VolumeCount();
    for (int32_t v = 0; v < volumes; ++v) {
        // A volume without tours need not be opened.
        if (FMgr->GetVolumeData(v).Stored.TourCount <= 0) continue;
        const std::shared_ptr<IToursReader> tours = FMgr->GetVolumeReader(v)->GetToursReader();
        const int32_t count = tours->GetTourCount();
        for (int32_t t = 0; t < count; ++t) {
            const TTourRecord record = tours->GetTour(t);
            const auto it = std::find_if(FTours.begin(), FTours.end(), [&](const TTourEntry& e) {
                return e.Kind == record.Kind() && e.GroupingLevel == record.GroupingLevel() &&
                       e.Title == record.Title && e.SecondText == record.ImageFile;
            });
            if (it != FTours.end()) {
                it->VolumeTours[static_cast<size_t>(v)] = t;
                continue;
            }
            TTourEntry entry;
            entry.Kind = record.Kind();
            entry.GroupingLevel = record.GroupingLevel();
            entry.Title = std::string(record.Title);
            entry.SecondText = std::string(record.ImageFile);
            entry.VolumeTours.assign(static_cast<size_t>(volumes), -1);
            entry.VolumeTours[static_cast<size_t>(v)] = t;
            FTours.push_back(std::move(entry));
        }
    }
    FToursBuilt = true;
}

// Goes through GetTourCount rather than BuildTours, so a set without tours opens nothing; the list
// then stays empty and any tour number raises.
const TSetToursReader::TTourEntry& TSetToursReader::Tour(int32_t tour) {
    if (!FToursBuilt) GetTourCount();
    if (tour < 0 || tour >= static_cast<int32_t>(FTours.size()))
        Fail("TSetToursReader: tour " + std::to_string(tour) + " out of range");
    return FTours[static_cast<size_t>(tour)];
}

// BuildTours fills a slot for each tour it adds, so the loop finds a volume for any tour taken
// from the list.
int32_t TSetToursReader::FirstVolumeOf(const TTourEntry& tour) const {
    for (size_t v = 0; v < tour.VolumeTours.size(); ++v)
        if (tour.VolumeTours[v] >= 0) return static_cast<int32_t>(v);
    Fail("TSetToursReader: a tour without volume");
}

int32_t TSetToursReader::GetTourCount() {
    if (!FMgr->HasTours()) return 0;
    if (!FToursBuilt) BuildTours();
    return static_cast<int32_t>(FTours.size());
}

int32_t TSetToursReader::VolumeTourOf(int32_t tour, int32_t volume) {
    const TTourEntry& t = Tour(tour);
    FMgr->GetVolumeData(volume);
    return t.VolumeTours[static_cast<size_t>(volume)];
}

int32_t TSetToursReader::GetTourEntryCount(int32_t tour) {
    const TTourEntry& t = Tour(tour);
    int32_t sum = 0;
    for (size_t v = 0; v < t.VolumeTours.size(); ++v)
        if (t.VolumeTours[v] >= 0)
            sum += FMgr->GetVolumeReader(static_cast<int32_t>(v))
                       ->GetToursReader()
                       ->GetTourEntryCount(t.VolumeTours[v]);
    return sum;
}

TTourItem TSetToursReader::GetTourEntry(int32_t tour, int32_t entry) {
    const TTourEntry& t = Tour(tour);
    // The entries of a tour are counted through its volumes, as GetTourEntryCount counts them.
    int32_t last = -1;
    // With 3 entries in the first volume and 2 in the second, entry 4 fails the first range test,
    // becomes 1 and is answered as entry 1 of the second. Volumes without the tour take nothing
    // off.
    for (size_t v = 0; v < t.VolumeTours.size(); ++v) {
        if (t.VolumeTours[v] < 0) continue;
        last = static_cast<int32_t>(v);
        const std::shared_ptr<IToursReader> tours = FMgr->GetVolumeReader(last)->GetToursReader();
        const int32_t count = tours->GetTourEntryCount(t.VolumeTours[v]);
        if (entry >= 0 && entry < count) return tours->GetTourEntry(t.VolumeTours[v], entry);
        if (entry >= 0) entry -= count;
    }
    // Out of range: the volume's own error.
    return FMgr->GetVolumeReader(last)->GetToursReader()->GetTourEntry(
        t.VolumeTours[static_cast<size_t>(last)], entry);
}

// The merged volumes agree on the four compared fields; whatever else the record holds is the
// first volume's alone.
TTourRecord TSetToursReader::GetTour(int32_t tour) {
    const TTourEntry& t = Tour(tour);
    const int32_t v = FirstVolumeOf(t);
    return FMgr->GetVolumeReader(v)->GetToursReader()->GetTour(
        t.VolumeTours[static_cast<size_t>(v)]);
}

TTourItems TSetToursReader::GetTourItems(int32_t tour, int32_t position) {
    const TTourEntry& t = Tour(tour);
    const int32_t v = FirstVolumeOf(t);
    return FMgr->GetVolumeReader(v)->GetToursReader()->GetTourItems(
        t.VolumeTours[static_cast<size_t>(v)], position);
}

}  // namespace orinthe
