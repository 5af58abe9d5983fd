// What the library pane decides without a widget: its three views, the keys its tree state
// remembers nodes by, the picture of each node, what a click on a node does, the local menu of a
// node, the check marks (a checked group checks everything below it, a group shows "partly" when
// only some of it is checked), the books the checks stand for, the node CheckBook finds, and what
// a deletion removes and which folder the library then catches up with.
//
// Nodes are those of a TLibraryViewManager tree; "library" is the list of the library's books
// (volumes of sets are looked up in it by identifier).
//
// Thread-safety: pure functions and plain objects; GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibraryViewManagers.h"
#include "study/Trees/Core/TreeStates.h"

namespace orinthe {

// Views ------------------------------------------------------------------------------------------

inline constexpr const char* kLibraryViewsCategory = "LibraryViews";
inline constexpr const char* kViewModeKey = "ViewMode";
inline constexpr int32_t kLibraryViewCount = 3;

struct TLibraryView {
    const char* Caption;
    TStructureArray Structure;
    TDisplayArray Display;
};

// 0 "Category, Title", 1 "Author, Title", 2 "Title, Author"; a mode outside them gives view 0.
const TLibraryView& LibraryView(int32_t mode);
// A stored mode, 0 when it is none of the three.
int32_t ValidViewMode(int32_t mode);

// Tree state keys ---------------------------------------------------------------------------------

// The captions of the node's ancestors below the root and of the node, outermost first, joined
// with "\"; a set node gives its set's long name, any other node its own Caption (empty for a
// book node). The root has the empty key.
std::string LibraryNodeKey(const TViewNode& node);
// The key of the library's origin group, which a first start shows expanded.
inline constexpr const char* kFirstExpandedKey = "My Library";

// Pictures ----------------------------------------------------------------------------------------

// Indexes of the shared tree pictures.
enum TLibraryImage : int32_t {
    liGroupClosed = 0,
    liGroupOpen = 1,
    liDocument = 2,
    liBook = 4,
    liDownload = 5,
    liNotInstalled = 6,
    liVolume = 7,
    liVerseList = 10,
};

// A set whose volume has no book file (SetHasMissingVolumeFile) shows as not installed.
TLibraryImage LibraryNodeImage(const TViewNode& node, bool expanded,
                               const TLibraryBookList& library);

// Clicks ------------------------------------------------------------------------------------------

// The book a click on a book or set node stands for: the node's book; for a set node the first
// volume (in set order) the library holds with a file, else the first one it holds at all; null
// for a group node or a set none of whose volumes the library holds.
TLibraryBookPtr ClickedBook(const TViewNode& node, const TLibraryBookList& library);

enum class TClickAction : uint8_t {
    caNone,
    caBookClick,     // OnBookClick with the book
    caVolumeClick,   // OnVolumeClick with the book
    caToggleCheck,   // the node's check mark flips
    caToggleExpand,  // a group node opens or closes
};

struct TClickTarget {
    TClickAction Action = TClickAction::caNone;
    TLibraryBookPtr Book;
};

// A left-button release on the node's label or picture, over the node the press was on. A volume
// under a set node goes to OnVolumeClick (nothing without it); another book or set to
// OnBookClick when there is one, else, with check boxes, to its check mark; a group node opens
// or closes.
TClickTarget LibraryClickTarget(const TViewNode& node, const TLibraryBookList& library,
                                bool hasBookClick, bool hasVolumeClick, bool checkBoxes);

// Local menu --------------------------------------------------------------------------------------

enum class TLocalMenuItem : uint8_t { lmUpdate, lmDelete, lmProperties };
inline constexpr const char* kUpdateBookCaption = "Update book ...";
inline constexpr const char* kUpdateBookHint = "Download a new copy of this book";
inline constexpr const char* kDeleteCaption = "Delete";
inline constexpr const char* kPropertiesCaption = "Properties";
const char* LocalMenuCaption(TLocalMenuItem item);

// The items for a node (none for null or a group), in menu order: "Update book ..." for a set
// node or an installed library-folder book while the library folder is writable; "Delete" for
// a verse list, download or document; "Properties" for an installed book other than a
// cross-reference collection, and for a set node. HasActions says whether the update and
// properties commands are installed at all (without them neither is offered).
std::vector<TLocalMenuItem> LibraryLocalMenu(const TViewNode* node, TLibraryAccess access,
                                             bool hasActions = true);

// The book "Properties" shows: a book node's book; for a set node its first volume the library
// holds with a file; null when there is none.
TLibraryBookPtr PropertiesBook(const TViewNode& node, const TLibraryBookList& library);
// The books "Update book ..." updates: a book node's book; every volume of a set node's set that
// the library holds, in set order.
std::vector<TLibraryBookPtr> UpdateBooks(const TViewNode& node, const TLibraryBookList& library);

// Checks ------------------------------------------------------------------------------------------

enum class TCheckState : uint8_t { csUnchecked, csPartly, csChecked };

// The check marks of one tree. A node not set is unchecked. Changing a node sets its whole
// subtree, then each ancestor becomes checked when all its children are, unchecked when none is,
// and partly otherwise.
class TLibraryChecks {
  public:
    using TChanged = std::function<void(const TViewNode& node)>;

    TCheckState State(const TViewNode& node) const;
    // Changed is called for every node whose state changed.
    void SetChecked(const TViewNode& node, bool checked, const TChanged& changed = {});
    void Clear() { FStates.clear(); }
    bool IsEmpty() const { return FStates.empty(); }

  private:
    void SetSubtree(const TViewNode& node, TCheckState state, const TChanged& changed);
    void Store(const TViewNode& node, TCheckState state, const TChanged& changed);

    std::unordered_map<const TViewNode*, TCheckState> FStates;
};

// Appends, in tree order, the book of every checked book node whose book number is 0 or more,
// and every volume the library holds of every checked set node without children.
void CollectCheckedBooks(const TViewNode& root, const TLibraryChecks& checks,
                         const TLibraryBookList& library, TLibraryBookList& books);

// The first node in tree order that is a book node of the book, or a set node without children
// whose set lists it; null when none is.
const TViewNode* FindCheckNode(const TViewNode& root, TBookID id);

// What the checked nodes stand for, to check the same nodes of a rebuilt tree (whose books and
// sets may be new objects): checked book nodes by identifier, checked childless set nodes by
// the set's long name.
struct TCheckedLeaves {
    std::vector<TBookID> Books;
    std::vector<std::string> Sets;
    bool IsEmpty() const { return Books.empty() && Sets.empty(); }
};
TCheckedLeaves CheckedLeaves(const TViewNode& root, const TLibraryChecks& checks);
// Checks every leaf of the tree that one of the leaves names.
void CheckLeaves(const TViewNode& root, const TCheckedLeaves& leaves, TLibraryChecks& checks);


// "selectallbtn" (all) and "selectactivebtn": the books to check, the first one or every one.
std::vector<TBookID> BooksToSelect(const std::vector<TBookID>& activeBooks, bool all);

// Deleting ----------------------------------------------------------------------------------------

// Only the user's books can be deleted: verse lists, downloads, documents.
bool CanDeleteBook(const TLibraryBook& book);
// The word index and cross-reference file beside the book's file, removed with it.
std::vector<std::string> DeleteCompanions(const TLibraryBook& book);
// The folder the library catches up with after a deletion: the documents folder for verse lists
// and documents, the downloads folder for downloads (as the library manager holds them); empty
// for library books.
std::string SyncFolderFor(TBookOrigin origin, const TLibraryManager& library);
// The files of that folder that are books of the origin: ".vrs" for verse lists, ".htm" and
// ".html" for the others.
bool SyncFileAdmitted(TBookOrigin origin, const std::string& fileName);

}  // namespace orinthe
