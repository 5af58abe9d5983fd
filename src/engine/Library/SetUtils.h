// Helpers that treat the volumes of a library set as one work outside the readers: book choosers
// list a set once under its long name, the library pane marks sets with volumes that are not
// installed, quick search runs over every installed volume, and views that show a set convert
// positions between the set and one of its volumes. A volume is installed when the library
// knows its identifier and its library book has a file name.
//
// The library-manager operations for sets (CollapseSetVolumes, IndexOfSetOfBook,
// GetFirstInstalledVolume, GetFirstVolume) are in LibraryManagers.
//
// Thread-safety: GUI thread only, like the library manager.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibrarySets.h"
#include "engine/Readers/ReaderIntf.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

// Display names with their books, as a chooser lists them.
using TBookNameList = std::vector<std::pair<std::string, TLibraryBookPtr>>;

// Appends a line for each book: its set's long name for a set volume, else its title; then sorts
// the whole list by name (without regard to case, books of equal names in their order).
void FillBookNameList(const TLibraryManager& manager, const TLibraryBookList& books,
                      TBookNameList& names);

// True when a listed volume is known to the library but has no file.
bool SetHasMissingVolumeFile(const TLibraryManager& manager, const TLibrarySet& set);
// The same over a list of library books (a view's copy of the library).
bool SetHasMissingVolumeFile(const TLibraryBookList& library, const TLibrarySet& set);

// Appends in set order every listed volume the library knows (with InstalledOnly only the
// installed ones). A set index outside the manager's sets adds nothing.
void AddSetVolumes(const TLibraryManager& manager, int32_t setIndex, TLibraryBookList& books,
                   bool installedOnly);

// Called for each volume; true stops the walk.
using TVolumeCallback = std::function<bool(const TLibraryBookPtr& book)>;

// Calls back for each installed volume of the set in order until a call returns true; that
// result, false when none did or there was no installed volume.
bool ForEachSetVolume(const TLibraryManager& manager, int32_t setIndex,
                      const TVolumeCallback& callback);
// A book of no set is called back itself; a set volume walks its set.
bool ForEachBookVolume(const TLibraryManager& manager, const TLibraryBookPtr& book,
                       const TVolumeCallback& callback);

// Position helpers over a set reader; any other reader raises EInternalException.
int32_t VolumeToSetPositionByID(IBookReader& reader, const TBookID& volumeID, int32_t position);
bool IsVolumePositionValid(IBookReader& reader, const TBookID& volumeID, int32_t position);
int32_t VolumeToSetPosition(IBookReader& reader, int32_t volume, int32_t position);
int32_t SetToVolumePosition(IBookReader& reader, int32_t position);
// The volume of a set contents entry; Entry becomes the volume's own.
int32_t VolumeOfTOCEntry(IBookReader& reader, int32_t& entry);

}  // namespace orinthe
