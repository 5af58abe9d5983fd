// The library of the running program: every library book, the library sets, the
// cross-reference books and the four folders they come from. TLibraryManager rebuilds itself
// through an ILibraryBuilder, drops duplicate books, orders and numbers the books, keeps the
// user's documents and downloads current through file notices, and tells the rest of the
// program through two events:
//
//   OnRebuilding  at the start of every rebuild: holders of library books drop them now
//   OnChanged     after every rebuild and after every document or download added or removed:
//                 holders take their books anew
//
// A rebuild always ends with a whole library and OnChanged, also when the builder raises (the
// error then reaches the caller after OnChanged).
//
// The user's books (verse lists, downloads, documents; publisher -1 or -2) get book numbers from
// the manager. A book keeps its number while the program runs: adding or removing another one,
// or a rebuild, does not move it, and a new book takes a number none had before.
//
// One manager exists (LibraryManager()), made at start-up after the file notifier. The same
// module holds the library-access probe of the library folder.
//
// Thread-safety: GUI thread only; events are fired synchronously.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Library/FileNotifiers.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibraryBuilderIntf.h"
#include "engine/Library/LibrarySets.h"
#include "engine/Library/XRefBooks.h"
#include "foundation/Containers/EnumSets.h"
#include "foundation/Containers/Events.h"

namespace orinthe {

inline constexpr const char* kDuplicateBooksFileName = "duplicatebooks.txt";
inline constexpr const char* kDuplicateBookMessage = "Duplicate book: \r";
inline constexpr const char* kUnknownDateText = "(unknown)";
inline constexpr const char* kNoDupsSwitch = "nodups";

// The reading-planner pseudo-book.
inline constexpr int32_t kPlannerBookNum = -100;
inline constexpr const char* kPlannerCategory = "Devotionals";
inline constexpr const char* kPlannerTitle = "Bible Reading Planner";
inline constexpr const char* kPlannerFileName = "BRP";

// The folder of each book origin, for the library manager.
class IPathSupplier {
  public:
    virtual ~IPathSupplier() = default;
    // The folder for a TBookOrigin index, ending with "/"; empty for other indexes.
    virtual std::string GetPath(int32_t index) = 0;
};

// A set of book origins, bit n for origin n.
using TBookOrigins = TEnumSet<TBookOrigin>;

// A book list kept up to date by the file handlers. The subscriber owns the list.
struct TBookSubscription {
    TLibraryBookList* List = nullptr;
    TBookOrigins Origins;
};

class TLibraryManager {
  public:
    // Takes the four folders from the supplier and registers the file handlers with the
    // program's file notifier when there is one. The library starts empty.
    explicit TLibraryManager(std::shared_ptr<IPathSupplier> pathSupplier);
    ~TLibraryManager();
    TLibraryManager(const TLibraryManager&) = delete;
    TLibraryManager& operator=(const TLibraryManager&) = delete;

    TLibraryBookList& Books() { return FBooks; }
    const TLibraryBookList& Books() const { return FBooks; }
    // A book's SetIndex indexes this list.
    const TLibrarySetList& Sets() const { return FSets; }
    const TXRefBookList& XRefBooks() const { return FXRefBooks; }
    const TLibraryPathSet& Folders() const { return FFolders; }

    // Folder i ("/" added); raises EInternalException for an index outside the four.
    std::string GetFolder(int32_t i) const;
    void SetFolder(int32_t i, const std::string& path);

    // Fires OnRebuilding; fills the library through the builder (none: keeps the books) and adds
    // the planner book when the builder asks; drops duplicates; sorts by origin; assigns sets;
    // numbers the user's books; fires OnChanged. An error of the builder reaches the caller
    // after all of that.
    void Rebuild(ILibraryBuilder* builder, bool force);

    void AddPlannerBook(TLibraryBookList& list) const;
    // Gives the volumes of every set the set's index and names. A book listed by several sets
    // keeps the first in list order, as FindSetOfBook answers: a set added later never renames
    // it.
    void AssignSets();
    // Gives one book the SetIndex of the first set that lists it.
    void AssignSetIndex(TLibraryBook& book) const;
    void NumberUserDocuments();
    // Fires OnChanged.
    void Changed();

    // Merges the user's book list (BookListFileName()) into the library: every listed book
    // that is not in the library is added without a file. A missing list adds nothing; a list
    // that cannot be read raises EBookListError or platform::EFileError and adds nothing. Fires
    // no event.
    void AddListedBooks();
    void AddListedBooks(const std::string& bookListFileName);

    // The file handlers: documents (".html"/".htm" of the documents folder) and downloads.
    void DocumentFileChanged(const std::string& fileName, TFileChangeKind kind);
    void DownloadFileChanged(const std::string& fileName, TFileChangeKind kind);

    // Appends, in library order, the installed books (a file name and a book number above 0) of
    // the category (ASCII letters without regard to case; every category when empty).
    void GetBooksInCategory(const std::string& category, TLibraryBookList& list) const;
    // Appends the listed books that are not installed (no file name, a book number above 0).
    void GetBooksWithoutFile(TLibraryBookList& list) const;
    // A set volume's set name, else the book's title (long) or short name.
    std::string GetBookTitle(const TLibraryBook& book, bool longName) const;
    // Both identifiers name library books of the same set.
    bool InSameSet(TBookID id1, TBookID id2) const;

    // Sets and their volumes. A volume is installed when the library knows it and it has a file.
    bool IsInstalledVolume(TBookID id) const;
    // Takes every installed volume of each set out of the list (the books stay in the library)
    // and appends, once for each set that lost one, the set's first installed volume, so that a
    // chooser lists each set once. Volumes not installed stay where they are.
    void CollapseSetVolumes(TLibraryBookList& books) const;
    // The first of the sets that lists the identifier, -1 when none does.
    int32_t IndexOfSetOfBook(TBookID id) const;
    // The first installed volume in set order, the null identifier when none is.
    TBookID GetFirstInstalledVolume(const TLibrarySet& set) const;
    // The first listed volume, installed or not; the null identifier for a set without volumes.
    TBookID GetFirstVolume(const TLibrarySet& set) const;

    void Subscribe(TLibraryBookList* list, TBookOrigins origins);
    // Removes the first subscription of the list.
    void Unsubscribe(const TLibraryBookList* list);
    // fcAdded appends the book to, fcRemoved removes it from, every subscribed list whose
    // origins hold the book's; fcChanged does nothing.
    void NotifySubscribers(const TLibraryBookPtr& book, TFileChangeKind kind);
    int32_t SubscriptionCount() const { return static_cast<int32_t>(FSubscriptions.size()); }

    TEvent<TLibraryManager> OnChanged;
    TEvent<TLibraryManager> OnRebuilding;
    // Delete the library cache when the manager goes (the library folder was changed).
    bool DeleteCacheOnExit = false;
    // Makes the library book of a new file of the downloads folder; null when it is no book.
    std::function<TLibraryBookPtr(const std::string& fileName)> OnReadDownloadBook;

  private:
    void RemoveDuplicates();
    void WriteDuplicateList(const std::vector<std::string>& files) const;
    std::string DuplicateMessage(const TLibraryBook& kept, const TLibraryBook& dropped) const;
    void RemoveUserFile(const std::string& fileName);

    std::shared_ptr<IPathSupplier> FPathSupplier;
    TLibraryPathSet FFolders;
    TLibraryBookList FBooks;
    TLibrarySetList FSets;
    TXRefBookList FXRefBooks;
    std::vector<TBookSubscription> FSubscriptions;
    bool FDocumentsRegistered = false;
    bool FDownloadsRegistered = false;
    // The numbers given to user books, by origin and file name, and the next one to give.
    std::map<std::pair<TBookOrigin, std::string>, int32_t> FUserNumbers;
    int32_t FNextUserNumber = 1;
};

// The file that lists the books the last rebuild dropped as duplicates, in the user folder.
std::string DuplicateBooksFileName();
// A book's file date as the duplicate message shows it: the user's short date and long time in
// local time, the time left out at midnight; kUnknownDateText for no date.
std::string FormatBookFileDate(int32_t fileDate);

// The program's library manager; null before CreateLibraryManager and after FreeLibraryManager.
TLibraryManager* LibraryManager();
TLibraryManager& CreateLibraryManager(std::shared_ptr<IPathSupplier> pathSupplier);
void FreeLibraryManager();

// What may be done to the library folder.
enum TLibraryAccess : uint8_t {
    laDisc = 0,      // the folder is on a CD or DVD
    laReadOnly = 1,  // it cannot be written
    laWritable = 2,
};

// The library folder's access as last detected; laWritable until then.
TLibraryAccess LibraryAccess();
void SetLibraryAccess(TLibraryAccess access);
// Detects and stores the access of the library folder.
void DetectLibraryAccess(const std::string& folder);
// The access of a folder given the mount table (the text of /proc/self/mounts): laDisc on an
// iso9660 or udf file system, else laWritable or laReadOnly as a file can be made there.
TLibraryAccess FolderAccess(const std::string& folder, const std::string& mounts);

}  // namespace orinthe
