// A real three-volume set for the set tests: three Bible volumes written with the book and
// library writers into a library folder, a set file listing them, and a library manager rebuilt
// from the folders. The set's numbers (volume: sections, positions, entries, dates):
//
//   volume 0 (50-1)  sections 0 head, 1 title, 2 Gen 1:1-2, 3 Gen 2:1 Exo 1:1   positions 0-4
//   volume 1 (50-2)  sections 0 head, 1 title, 2 Exo 2:1-2, 3 Lev 1:1            positions 0-3
//   volume 2 (50-3)  sections 0 head, 1 title, 2 head, 3 Matt 1:1-2               positions 0-2
//
// Section bases 0, 4, 8; position bases 0, 5, 9; contents entries 3, 3, 2 (bases 0, 3, 6) with
// top levels 2, 2, 1; dates Jan 1 and Feb 1, Jul 1 and Aug 1, Dec 1 (no years); tours
// "Creation" in volumes 0 and 2 and "Exodus" in volume 1; Strong's G25 at 2, G25 at 0 (volume
// 1) and H7225 at 1 (volume 2); bookmark "mark" at position 2 of volume 1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/LibraryFixtures.h"
#include "engine/Sets/SetReaders.h"
#include "engine/UserPrompts.h"

namespace orinthe::test {

// The three volumes as written.
TBookDesc SetVolume0();
TBookDesc SetVolume1();
TBookDesc SetVolume2();

class TSetFixture {
  public:
    // Writes the volumes and the set file (short name "TVS") and rebuilds the library.
    TSetFixture();
    ~TSetFixture();

    // Rebuilds the library from the folders (after a volume was added or removed).
    void Rebuild();
    // Writes a volume's files ("vol<n>/vol<n>.mbp" below the library folder); the ".mbp" name.
    std::string WriteVolume(int n, const TBookDesc& text);

    TLibrarySetPtr Set() const;
    TLibraryBookPtr VolumeBook(int n) const;
    // Openers over the fixture's own file manager.
    TFileOpenerFactory Openers();
    std::unique_ptr<TSetVolumeMgr> NewMgr();
    std::shared_ptr<TSetReader> NewReader();

    TLibraryFixture Library;
    TRecordingPrompter Prompter;
    TScopedUserPrompter ScopedPrompter{Prompter};
    TFileManager Files;
    std::unique_ptr<TLibraryManager> Manager;
    std::vector<std::string> VolumeFiles;
};

}  // namespace orinthe::test
