// The texts of the sample library, read through libsword from the SWORD modules that Debian
// packages. Modules are found by their configuration (driver, features, category, language and
// description), never by their module name, and their entries are handed out as the markup the
// module stores (OSIS or TEI), keyed the way our books are: Bible verses and commentary ranges
// in the program's versification (KJV numbering, books 1-66), dictionary entries by their keys.
//
// A module whose configuration names a driver its files were not written with (a commentary
// declared "zCom4" whose verse index has the 10-byte records of "zCom") is read with the driver
// that fits its files.
//
// Not thread-safe: libsword's modules are their own reading cursors. One thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "samplelib/SampleBooks.h"

namespace orinthe::samplelib {

enum class TSampleModule { smKJV, smWEB, smMHCC, smStrongsGreek, smStrongsHebrew, smNave };

// What a module's configuration says.
struct TModuleInfo {
    std::string Name;
    std::string Description;
    std::string About;
    std::string Version;
    std::string Language;  // the "Lang" code
    std::string Copyright;
    // The module's data files, for change detection.
    std::string DataPath;
};

struct TBibleReadStats {
    // Verses of the module outside books 1-66 and their chapters (the deuterocanon of a larger
    // canon, a Psalm 151).
    int32_t OutsideCanon = 0;
    // Verses that our numbering does not have, added to the last verse of their chapter.
    int32_t Joined = 0;
};

class TSwordSource {
  public:
    // The modules below Folder (a folder holding "mods.d" and "modules"), without the user's
    // own ~/.sword. Raises std::runtime_error when the folder holds no module configuration.
    explicit TSwordSource(const std::string& folder);
    ~TSwordSource();
    TSwordSource(const TSwordSource&) = delete;
    TSwordSource& operator=(const TSwordSource&) = delete;

    // Raises std::runtime_error naming the Debian package when no module fits.
    TModuleInfo Info(TSampleModule module) const;

    // The OSIS of every verse; verses of another versification are taken by their numbers.
    // Book introductions are kept under verse 0 of chapter 0, chapter introductions under verse
    // 0 of their chapter.
    TBibleVerses ReadBible(TSampleModule module, TBibleReadStats* stats = nullptr) const;
    // The entries of a commentary with the verse range each one covers: the verses linked to
    // it and the empty verses behind it in its chapter. Book and chapter introductions open the
    // entry that follows them.
    std::vector<TCommentaryEntry> ReadCommentary(TSampleModule module) const;
    // Every entry of a dictionary, in the module's key order.
    std::vector<TLexiconEntry> ReadLexicon(TSampleModule module) const;

  private:
    class TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// The Debian package that holds the module of the kind.
const char* ModulePackage(TSampleModule module);

}  // namespace orinthe::samplelib
