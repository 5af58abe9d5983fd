/*
 * Helps callers treat the volumes of a set as one work. One half looks up a set's book identifiers
 * in the library's book list, passing over those not found there, to name, collect or visit
 * volumes. The other half converts between volume and set positions by handing each call to the
 * set reader obtained from the book reader.
 */
#include "engine/Library/SetUtils.h"

#include <algorithm>

#include "engine/Sets/SetReaders.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

void FillBookNameList(const TLibraryManager& manager, const TLibraryBookList& books,
                      TBookNameList& names) {
    const TLibrarySetList& sets = manager.Sets();
    for (const TLibraryBookPtr& book : books) {
        const bool inSet = book->SetIndex >= 0 && book->SetIndex < sets.Count();
        // A set index outside the list falls back to the book's own title. Volumes of one set all
        // carry the set's name.
        names.emplace_back(inSet ? sets.GetSet(book->SetIndex)->LongName : book->Title, book);
    }
    // The list is not cleared first, so entries already in it are sorted along. The stable sort
    // keeps volumes that share a set name in the order of books.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return CollateCompareNoCase(a.first, b.first) < 0;
    });
}

bool SetHasMissingVolumeFile(const TLibraryManager& manager, const TLibrarySet& set) {
    return SetHasMissingVolumeFile(manager.Books(), set);
}

bool SetHasMissingVolumeFile(const TLibraryBookList& library, const TLibrarySet& set) {
    for (const TBookID& id : set.Books) {
        const TLibraryBookPtr book = library.FindByID(id);
        // A volume the library does not know at all does not count as missing.
        if (book && book->FileName.empty()) return true;
    }
    return false;
}

void AddSetVolumes(const TLibraryManager& manager, int32_t setIndex, TLibraryBookList& books,
                   bool installedOnly) {
    // An index out of range adds nothing, so a book's SetIndex can be passed as it is, even when
    // negative.
    if (setIndex < 0 || setIndex >= manager.Sets().Count()) return;
    for (const TBookID& id : manager.Sets().GetSet(setIndex)->Books) {
        TLibraryBookPtr book = manager.Books().FindByID(id);
        if (!book || (installedOnly && book->FileName.empty())) continue;
        books.Add(std::move(book));
    }
}

bool ForEachSetVolume(const TLibraryManager& manager, int32_t setIndex,
                      const TVolumeCallback& callback) {
    TLibraryBookList volumes;
    AddSetVolumes(manager, setIndex, volumes, true);
    // True from the callback ends the walk and becomes the result; a set without installed volumes
    // gives false.
    for (const TLibraryBookPtr& book : volumes)
        if (callback(book)) return true;
    return false;
}

bool ForEachBookVolume(const TLibraryManager& manager, const TLibraryBookPtr& book,
                       const TVolumeCallback& callback) {
    // A book outside any set is passed on even without a file, whereas a set yields only volumes
    // that have one, which may leave out the given book. The book must not be null.
    if (book->SetIndex < 0) return callback(book);
    return ForEachSetVolume(manager, book->SetIndex, callback);
}

int32_t VolumeToSetPositionByID(IBookReader& reader, const TBookID& volumeID, int32_t position) {
    ISetReader& set = GetSetReader(reader);
    return set.VolumeToSetPosition(set.VolumeIndexOf(volumeID), position);
}

bool IsVolumePositionValid(IBookReader& reader, const TBookID& volumeID, int32_t position) {
    ISetReader& set = GetSetReader(reader);
    const int32_t volume = set.VolumeIndexOf(volumeID);
    // An unknown volume has a negative index and is refused before the position is looked at.
    return volume >= 0 && set.IsPositionInVolume(volume, position);
}

int32_t VolumeToSetPosition(IBookReader& reader, int32_t volume, int32_t position) {
    return GetSetReader(reader).VolumeToSetPosition(volume, position);
}

int32_t SetToVolumePosition(IBookReader& reader, int32_t position) {
    return GetSetReader(reader).SetToVolumePosition(position);
}

// The entry goes in by reference and may come back changed, so keep a copy if the original number
// is still needed.
int32_t VolumeOfTOCEntry(IBookReader& reader, int32_t& entry) {
    return GetSetReader(reader).VolumeOfTOCEntry(entry);
}

}  // namespace orinthe
