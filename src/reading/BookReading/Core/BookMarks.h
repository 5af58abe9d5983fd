// Bookmarks: named places in books, filed in the folders of the bookmark folder tree. The
// bookmarks of one book are a TBookmarkList, sorted by position; Add refuses a taken position,
// but a file may hold several at one (two files joined) and all of them are kept. The list lives
// in the book's file of the current desktop folder and is rewritten after every change;
// subscribers (the book windows showing bookmark markers) hear of each added or deleted bookmark.
// TBookmarkManager keeps one list per book for the program; lists are shared, so a window keeps
// the list it shows when the manager is cleared at a desktop switch.
//
// File "<publisher>-<book>.bkm" (book number signed) in the desktop folder, XML, UTF-8:
//
//   <bookmarks vermajor="3" verminor="0">
//     <bookmark section="120" name="Sermon text" category="0"/>   one per bookmark, by section
//   </bookmarks>
//
// "category" is the folder identifier (0 the root "My Bookmarks"). A book without bookmarks has
// no file. Files are written to a temporary file and renamed; a file that cannot be read raises
// EBookmarkFileError naming it, and no list is made from it, so it is never written over.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Search/QueryDefinitions.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

inline constexpr const char* kBookmarkFileExt = ".bkm";
inline constexpr int32_t kBookmarkFileVerMajor = 3;
inline constexpr int32_t kBookmarkFileVerMinor = 0;

// A bookmark file that could not be read or written.
class EBookmarkFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TBookmarkList;

struct TBookmark {
    // The text position of the marked place: the sort key and identity within the book.
    int32_t Section = 0;
    std::string Name;
    // The folder identifier; 0 is the root folder.
    int32_t Category = 0;
    TBookmarkList* Owner = nullptr;
};

// A subscriber to a list's changes.
class IBookmarkListListener {
  public:
    virtual ~IBookmarkListListener() = default;
    virtual void BookmarkListChanged(TBookmarkList& list, int32_t section, bool deleted) = 0;
};

// The subscribers of one list, in subscription order, each once.
class TBookmarkListEvent {
  public:
    // Subscribes unless subscribed already; the subscriber's index.
    int32_t Add(IBookmarkListListener* listener);
    void Remove(IBookmarkListListener* listener);
    // Calls every subscriber; one that unsubscribes meanwhile is not called.
    void Fire(TBookmarkList& list, int32_t section, bool deleted);
    int32_t Count() const { return static_cast<int32_t>(FListeners.size()); }

  private:
    std::vector<IBookmarkListListener*> FListeners;
};

class TBookmarkList {
  public:
    // The list of a book in a desktop folder (ending in "/"), read from its file when there is
    // one. Raises EBookmarkFileError.
    TBookmarkList(const std::string& desktopFolder, int32_t pub, int32_t book);
    TBookmarkList(const TBookmarkList&) = delete;
    TBookmarkList& operator=(const TBookmarkList&) = delete;

    // Adds a bookmark, writes the file and tells the subscribers. A position that has a bookmark
    // already keeps it unchanged; the answer is then false. When the file cannot be written the
    // list stays as it was and EBookmarkFileError is raised.
    bool Add(int32_t section, const std::string& name, int32_t category);
    // Removes the (first) bookmark at the position, as Add; false when there is none.
    bool Delete(int32_t section);
    // Removes this bookmark of the list, as Delete; false when it is not in the list.
    bool DeleteBookmark(const TBookmark& bookmark);
    bool Contains(int32_t section) const;
    // True with the index of the bookmark at the position, or false with the index where one
    // would go.
    bool Find(int32_t section, int32_t& index) const;
    // Puts the cursor on the first bookmark not below the position; true when it is at it.
    bool Seek(int32_t section);
    // The position at the cursor, moving the cursor past every bookmark there; -1 past the last.
    int32_t Next();

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Raises EInternalException for an index outside the list.
    TBookmark& GetItem(int32_t index) const;

    // Adds the file's bookmarks to the list (a missing file adds none). Raises EBookmarkFileError.
    void LoadFromFile();
    // Writes the list, or removes the file when the list is empty. Raises EBookmarkFileError.
    void SaveToFile() const;

    const std::string& FileName() const { return FFileName; }
    TBookID BookID() const { return FBookID; }
    TBookmarkListEvent& OnChange() { return FOnChange; }
    // The book's title for display; set by the bookmark dialogs.
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& title) { FTitle = title; }

  private:
    // Removes, writes, and tells (the list stays as it was when the write fails).
    void RemoveAt(int32_t index);

    std::string FFileName;
    std::vector<std::unique_ptr<TBookmark>> FItems;
    TBookID FBookID;
    TBookmarkListEvent FOnChange;
    int32_t FCursor = 0;
    std::string FTitle;
};

using TBookmarkListPtr = std::shared_ptr<TBookmarkList>;

// The bookmark file of a book in a desktop folder.
std::string BookmarkFileName(const std::string& desktopFolder, int32_t pub, int32_t book);

class TBookmarkManager {
  public:
    // Lists are read from the folder the desktop has when they are first asked for.
    explicit TBookmarkManager(IDesktopSettings& desktop) : FDesktop(desktop) {}

    // The book's list, read on first use and kept until Clear. Raises EBookmarkFileError, and
    // keeps nothing for the book then, so the next request reads the file again.
    TBookmarkListPtr GetList(int32_t pub, int32_t book);
    // The book's list when it was asked for since the last Clear, else null.
    TBookmarkListPtr FindList(int32_t pub, int32_t book) const;
    // Forgets every list (a new desktop was loaded).
    void Clear() { FLists.clear(); }
    int32_t Count() const { return static_cast<int32_t>(FLists.size()); }
    // Whether the user is to be told of a damaged file (the message of its EBookmarkFileError):
    // true the first time for each message while the manager lives, so a book window and the
    // bookmarks window do not both tell of the same file.
    bool TakeDamageReport(const std::string& message) { return FToldDamage.insert(message).second; }

  private:
    IDesktopSettings& FDesktop;
    std::vector<TBookmarkListPtr> FLists;
    std::set<std::string> FToldDamage;
};

// Adds to List the library book of every bookmark file in the desktop folder. Files whose names
// do not read as "<publisher>-<book>", and files of books the library does not hold, are
// skipped (and left on disk, so their bookmarks come back with the book).
void ListBookmarkedBooks(TLibraryBookList& list, const std::string& desktopFolder,
                         const TLibraryBookList& libraryBooks);

// The greatest folder identifier that a readable bookmark file of the desktop folder names; 0
// when none.
int32_t GreatestBookmarkFolder(const std::string& desktopFolder);

}  // namespace orinthe
