// The folder scanners of the library builder, one per kind of folder. Each descends into
// sub-folders (folders whose name begins with "." excepted, see LibraryScanners.h).
//
//   TStandardScanner   the library folder: book properties files (".mbp") become library books,
//                      cross-reference property files (".mxp") a library book and a
//                      cross-reference book each
//   TMyDocsScanner     the documents folder: ".html"/".htm" files become the user's documents
//   TVerseListScanner  ".vrs" verse lists; no builder runs it, the kind only keeps its place
//
// The documents of the last two take their category from their folder relative to the root, and
// get their book numbers from the library manager. A file that cannot be read is reported by the
// scan (kScanFileErrorMessage) and skipped; an ".mxp" file without a valid identifier is reported
// with kInvalidMXPMessage. Reports go through UserPrompter().
//
// Thread-safety: a scanner lives for one scan on one thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/Library/BookPropertiesModel.h"
#include "engine/Library/LibraryScanners.h"

namespace orinthe {

// Followed by the file's full name.
inline constexpr const char* kInvalidMXPMessage = "An invalid MXP file was found at ";
inline constexpr const char* kVerseListExt = ".vrs";
inline constexpr const char* kCrossReferenceCategory = "Cross References";

// Built-in books of publisher 0 that come in two regional forms: the form for the United
// Kingdom and the one for everywhere else. Only one of each pair enters the library.
inline constexpr int32_t kUKOnlyBookNum = 71;
inline constexpr int32_t kNonUKBookNum = 7;
// The built-in book that always shows the words of Christ in red.
inline constexpr int32_t kRedWordsBookNum = 9;

// Whether the program runs in the United Kingdom's locale: the territory "GB" of the first of
// LC_ALL, LC_MESSAGES and LANG that is set ("en_GB.UTF-8").
bool IsUKLocale();

class TStandardScanner : public TLibraryScanner {
  public:
    // ukLocale picks the regional forms; fontNeedsInstall admits the fonts a book lists (all of
    // them when empty).
    TStandardScanner(std::string rootFolder, bool ukLocale,
                     TFontNeedsInstall fontNeedsInstall = {});

  protected:
    void ProcessFile(const std::string& folder, const TScanEntry& entry, TLibraryBookList& books,
                     TXRefBookList& xrefBooks) override;

  private:
    void ProcessBookProperties(const std::string& path, const TScanEntry& entry,
                               TLibraryBookList& books);
    void ProcessXRefProperties(const std::string& path, TLibraryBookList& books,
                               TXRefBookList& xrefBooks);

    bool FUKLocale;
    TFontNeedsInstall FFontNeedsInstall;
};

class TMyDocsScanner : public TLibraryScanner {
  public:
    explicit TMyDocsScanner(std::string rootFolder);

  protected:
    void ProcessFile(const std::string& folder, const TScanEntry& entry, TLibraryBookList& books,
                     TXRefBookList& xrefBooks) override;
};

class TVerseListScanner : public TLibraryScanner {
  public:
    explicit TVerseListScanner(std::string rootFolder);

  protected:
    void ProcessFile(const std::string& folder, const TScanEntry& entry, TLibraryBookList& books,
                     TXRefBookList& xrefBooks) override;
};

}  // namespace orinthe
