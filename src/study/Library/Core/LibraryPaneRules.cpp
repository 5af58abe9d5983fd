/*
 * Works out what the library pane shows and does from the view tree and the library's book list,
 * without touching a widget. Set nodes are turned into books by LibraryVolumes, which the click,
 * Properties, update and checked-book rules share, while the walks over a whole tree go through
 * ForEachInOrder. Check marks are kept in a map keyed by node address, so they do not carry over
 * to a rebuilt tree: CheckedLeaves must be taken from the old tree first, and CheckLeaves then
 * marks the matching nodes of the new one.
 */
#include "study/Library/Core/LibraryPaneRules.h"

#include <algorithm>
#include <set>

#include "engine/Books/FileTypes.h"
#include "engine/Library/SetUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {

using S = TViewStructure;
using D = TViewDisplay;

// A row's position is the mode number kept in the settings and the order of the view menu, so
// moving a row changes what a stored mode means. With fewer rows than kLibraryViewCount the last
// ones would have a null Caption.
const TLibraryView kViews[kLibraryViewCount] = {
    {"Category, Title", {S::vsOrigin, S::vsCategory}, {D::vdTitle}},
    {"Author, Title", {S::vsOrigin}, {D::vdAuthor, D::vdTitle}},
    {"Title, Author", {S::vsOrigin}, {D::vdTitle, D::vdAuthor}},
};

// Defined by exclusion: a node that is neither book nor set opens and closes on a click and has no
// local menu.
bool IsGroup(const TViewNode& node) {
    return !node.IsBookNode() && !node.IsSetNode();
}

// Both halves are needed: a book with a file but number 0 does not count as installed.
bool Installed(const TLibraryBook& book) {
    return !book.FileName.empty() && book.BookNum > 0;
}

// The set's volumes the library holds, in set order.
std::vector<TLibraryBookPtr> LibraryVolumes(const TLibrarySet& set,
                                            const TLibraryBookList& library) {
    std::vector<TLibraryBookPtr> volumes;
    // Identifiers the library lacks are skipped, so the result can be shorter than set.Books, or
    // empty, and a position in it is not a position in the set.
    for (const TBookID& id : set.Books)
        if (TLibraryBookPtr book = library.FindByID(id)) volumes.push_back(std::move(book));
    return volumes;
}

template <class F>
void ForEachInOrder(const TViewNode& node, const F& visit) {
    // A parent is visited before its children and the starting node itself is not visited. The
    // visitor must leave the tree unchanged, as the child is used again after the call.
    for (int32_t i = 0; i < node.ChildCount(); ++i) {
        const TViewNode& child = *node.GetChild(i);
        visit(child);
        ForEachInOrder(child, visit);
    }
}

}  // namespace

// Views ------------------------------------------------------------------------------------------

int32_t ValidViewMode(int32_t mode) {
    // For example -1 and 3 both give 0, while 2 stays 2.
    return mode >= 0 && mode < kLibraryViewCount ? mode : 0;
}

const TLibraryView& LibraryView(int32_t mode) {
    return kViews[ValidViewMode(mode)];
}

std::string LibraryNodeKey(const TViewNode& node) {
    std::vector<const TViewNode*> path;
    // The walk stops at the node without a parent, so the root adds nothing and gets the empty
    // key.
    for (const TViewNode* n = &node; n && n->Parent(); n = n->Parent()) path.push_back(n);
    std::string key;
    // The path was gathered innermost first; reading it backwards puts the outermost caption
    // first, so group "A" under "My Library" gives "My Library\A".
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (it != path.rbegin()) key += '\\';
        const TViewNode& n = **it;
        key += n.IsSetNode() ? n.Set->LongName : n.Caption;
    }
    return key;
}

// Pictures ----------------------------------------------------------------------------------------

TLibraryImage LibraryNodeImage(const TViewNode& node, bool expanded,
                               const TLibraryBookList& library) {
    // Sets are handled here and groups on the next step, because node.Book is dereferenced below
    // and belongs to book nodes.
    if (node.IsSetNode())
        return SetHasMissingVolumeFile(library, *node.Set) ? liNotInstalled : liBook;
    if (!node.IsBookNode()) return expanded ? liGroupOpen : liGroupClosed;
    const TLibraryBook& book = *node.Book;
    // Origin outranks the file: a download without a file still gets the download picture. Library
    // books go on to the tests below.
    switch (book.Origin) {
        case TBookOrigin::boVerseList:
            return liVerseList;
        case TBookOrigin::boDownload:
            return liDownload;
        case TBookOrigin::boMyDocument:
            return liDocument;
        case TBookOrigin::boLibrary:
            break;
    }
    // Tested before the volume picture, so a numbered volume without a file shows as not
    // installed. Without a file and with a number below 1, the book falls through to liBook.
    if (book.FileName.empty() && book.BookNum >= 1) return liNotInstalled;
    if (book.SetIndex >= 0 && !book.FileName.empty()) return liVolume;
    return liBook;
}

// Clicks ------------------------------------------------------------------------------------------

TLibraryBookPtr ClickedBook(const TViewNode& node, const TLibraryBookList& library) {
    if (node.IsBookNode()) return node.Book;
    if (!node.IsSetNode()) return nullptr;
    const std::vector<TLibraryBookPtr> volumes = LibraryVolumes(*node.Set, library);
    // A volume with a file wins over an earlier one without: if the first has none and the second
    // has one, the second is returned. If none has a file, the first still stands for the set.
    for (const TLibraryBookPtr& volume : volumes)
        if (!volume->FileName.empty()) return volume;
    return volumes.empty() ? nullptr : volumes.front();
}

TClickTarget LibraryClickTarget(const TViewNode& node, const TLibraryBookList& library,
                                bool hasBookClick, bool hasVolumeClick, bool checkBoxes) {
    if (IsGroup(node)) return {TClickAction::caToggleExpand, nullptr};
    TLibraryBookPtr book = ClickedBook(node, library);
    // Tested before OnBookClick, so a volume under a set does not fall through to the book click
    // or the check mark: without a volume handler the click does nothing, even with check boxes
    // on.
    if (node.Parent() && node.Parent()->IsSetNode()) {
        if (!hasVolumeClick || !book) return {};
        return {TClickAction::caVolumeClick, std::move(book)};
    }
    if (hasBookClick) {
        // A set with no volume in the library ends here; it does not go on to toggle its check
        // mark.
        if (!book) return {};
        return {TClickAction::caBookClick, std::move(book)};
    }
    if (checkBoxes) return {TClickAction::caToggleCheck, nullptr};
    return {};
}

// Local menu --------------------------------------------------------------------------------------

const char* LocalMenuCaption(TLocalMenuItem item) {
    switch (item) {
        case TLocalMenuItem::lmUpdate:
            return kUpdateBookCaption;
        case TLocalMenuItem::lmDelete:
            return kDeleteCaption;
        case TLocalMenuItem::lmProperties:
            return kPropertiesCaption;
    }
    // Reached by a value outside the enum, since the switch covers the declared items.
    return "";
}

std::vector<TLocalMenuItem> LibraryLocalMenu(const TViewNode* node, TLibraryAccess access,
                                             bool hasActions) {
    std::vector<TLocalMenuItem> items;
    if (!node || IsGroup(*node)) return items;
    // Stays null for a set node, which is why each later use of book tests it first.
    const TLibraryBook* book = node->IsBookNode() ? node->Book.get() : nullptr;
    const bool isSet = node->IsSetNode();
    const bool installedLibraryBook =
        book && book->Origin == TBookOrigin::boLibrary && Installed(*book);
    // A set qualifies whether or not its volumes are installed, but the library folder must be
    // writable in both cases.
    if (hasActions && access == laWritable && (isSet || installedLibraryBook))
        items.push_back(TLocalMenuItem::lmUpdate);
    // Does not depend on hasActions, because the pane deletes files itself. A set node has no book
    // here and so gets no "Delete".
    if (book && CanDeleteBook(*book)) items.push_back(TLocalMenuItem::lmDelete);
    if (hasActions &&
        (isSet || (book && Installed(*book) && book->BookType != TBookType::btCrossReference)))
        items.push_back(TLocalMenuItem::lmProperties);
    return items;
}

TLibraryBookPtr PropertiesBook(const TViewNode& node, const TLibraryBookList& library) {
    if (node.IsBookNode()) return node.Book;
    if (!node.IsSetNode()) return nullptr;
    // Unlike ClickedBook, there is no fallback to a volume without a file.
    for (const TLibraryBookPtr& volume : LibraryVolumes(*node.Set, library))
        if (!volume->FileName.empty()) return volume;
    return nullptr;
}

std::vector<TLibraryBookPtr> UpdateBooks(const TViewNode& node, const TLibraryBookList& library) {
    if (node.IsBookNode()) return {node.Book};
    if (!node.IsSetNode()) return {};
    return LibraryVolumes(*node.Set, library);
}

// Checks ------------------------------------------------------------------------------------------

TCheckState TLibraryChecks::State(const TViewNode& node) const {
    // Looks up without inserting, so asking for a state does not make IsEmpty false.
    const auto it = FStates.find(&node);
    return it == FStates.end() ? TCheckState::csUnchecked : it->second;
}

void TLibraryChecks::Store(const TViewNode& node, TCheckState state, const TChanged& changed) {
    // Leaving early on an equal state keeps the callback to real changes.
    if (State(node) == state) return;
    // Unchecked nodes are erased rather than stored, so an empty map means that nothing is checked
    // or partly checked; IsEmpty and the early returns of the walks rely on it.
    if (state == TCheckState::csUnchecked)
        FStates.erase(&node);
    else
        FStates[&node] = state;
    // Called after the map is updated, so State gives the node's new value; its ancestors may
    // still hold their old ones.
    if (changed) changed(node);
}

void TLibraryChecks::SetSubtree(const TViewNode& node, TCheckState state, const TChanged& changed) {
    Store(node, state, changed);
    for (int32_t i = 0; i < node.ChildCount(); ++i) SetSubtree(*node.GetChild(i), state, changed);
}

void TLibraryChecks::SetChecked(const TViewNode& node, bool checked, const TChanged& changed) {
    SetSubtree(node, checked ? TCheckState::csChecked : TCheckState::csUnchecked, changed);
    // Stops below the root, which therefore gets no state of its own from its children.
    for (const TViewNode* parent = node.Parent(); parent && parent->Parent();
         parent = parent->Parent()) {
        int32_t on = 0;
        bool partly = false;
        for (int32_t i = 0; i < parent->ChildCount(); ++i) {
            const TCheckState s = State(*parent->GetChild(i));
            if (s == TCheckState::csChecked) ++on;
            if (s == TCheckState::csPartly) partly = true;
        }
        // With three children, one checked gives partly (1 is less than 3), three give checked and
        // none gives unchecked. One partly checked child is enough for partly, even when on is 0.
        const TCheckState state = partly || (on > 0 && on < parent->ChildCount())
                                      ? TCheckState::csPartly
                                  : on > 0 ? TCheckState::csChecked
                                           : TCheckState::csUnchecked;
        // Higher ancestors depend on this node through its state alone, so once that is unchanged
        // nothing above can change.
        if (State(*parent) == state) break;
        Store(*parent, state, changed);
    }
}

void CollectCheckedBooks(const TViewNode& root, const TLibraryChecks& checks,
                         const TLibraryBookList& library, TLibraryBookList& books) {
    if (checks.IsEmpty()) return;
    ForEachInOrder(root, [&](const TViewNode& node) {
        if (checks.State(node) != TCheckState::csChecked) return;
        if (node.IsBookNode()) {
            // A checked book with a negative number is left out of the result.
            if (node.Book->BookNum >= 0) books.Add(node.Book);
        } else if (node.IsSetNode() && node.ChildCount() == 0) {
            // A checked set that has volume nodes is not expanded here, because the walk reaches
            // those nodes itself and would otherwise add their books twice.
            for (TLibraryBookPtr& volume : LibraryVolumes(*node.Set, library))
                books.Add(std::move(volume));
        }
    });
}

const TViewNode* FindCheckNode(const TViewNode& root, TBookID id) {
    for (int32_t i = 0; i < root.ChildCount(); ++i) {
        const TViewNode& child = *root.GetChild(i);
        if (child.IsBookNode() && child.Book->GetBookID() == id) return &child;
        // A set with volume nodes is not matched itself; the search goes down to the volume's own
        // node.
        if (child.IsSetNode() && child.ChildCount() == 0 &&
            std::find(child.Set->Books.begin(), child.Set->Books.end(), id) !=
                child.Set->Books.end())
            return &child;
        if (const TViewNode* found = FindCheckNode(child, id)) return found;
    }
    return nullptr;
}

TCheckedLeaves CheckedLeaves(const TViewNode& root, const TLibraryChecks& checks) {
    TCheckedLeaves leaves;
    if (checks.IsEmpty()) return leaves;
    // Groups and partly checked nodes are not recorded, since their states follow from the leaves
    // once these are checked again.
    ForEachInOrder(root, [&](const TViewNode& node) {
        if (checks.State(node) != TCheckState::csChecked) return;
        if (node.IsBookNode())
            leaves.Books.push_back(node.Book->GetBookID());
        else if (node.IsSetNode() && node.ChildCount() == 0)
            leaves.Sets.push_back(node.Set->LongName);
    });
    return leaves;
}

void CheckLeaves(const TViewNode& root, const TCheckedLeaves& leaves, TLibraryChecks& checks) {
    if (leaves.IsEmpty()) return;
    std::vector<const TViewNode*> matches;
    ForEachInOrder(root, [&](const TViewNode& node) {
        const bool match = node.IsBookNode()
                               ? std::find(leaves.Books.begin(), leaves.Books.end(),
                                           node.Book->GetBookID()) != leaves.Books.end()
                               : node.IsSetNode() && node.ChildCount() == 0 &&
                                     std::find(leaves.Sets.begin(), leaves.Sets.end(),
                                               node.Set->LongName) != leaves.Sets.end();
        if (match) matches.push_back(&node);
    });
    // SetChecked recomputes the ancestors each time, so groups regain their marks without being
    // remembered. Marks already in checks are not cleared first.
    for (const TViewNode* node : matches) checks.SetChecked(*node, true);
}

std::vector<TBookID> BooksToSelect(const std::vector<TBookID>& activeBooks, bool all) {
    // Must come before front(), which needs a non-empty list. With books A, B and C, all = false
    // gives just A.
    if (activeBooks.empty()) return {};
    if (!all) return {activeBooks.front()};
    return activeBooks;
}

// Deleting ----------------------------------------------------------------------------------------

bool CanDeleteBook(const TLibraryBook& book) {
    // Lists what is allowed, so an origin added later cannot be deleted until it is named here.
    return book.Origin == TBookOrigin::boVerseList || book.Origin == TBookOrigin::boDownload ||
           book.Origin == TBookOrigin::boMyDocument;
}

std::vector<std::string> DeleteCompanions(const TLibraryBook& book) {
    // The names are derived, not looked up on disk; the caller must check that the files exist.
    if (book.FileName.empty()) return {};
    return {IndexFileNameFor(book.FileName, book.PubNum),
            XRefFileNameFor(book.FileName, book.PubNum)};
}

std::string SyncFolderFor(TBookOrigin origin, const TLibraryManager& library) {
    switch (origin) {
        case TBookOrigin::boVerseList:
        // Verse lists share the documents folder, so SyncFileAdmitted has to tell the two kinds
        // apart by file name.
        case TBookOrigin::boMyDocument:
            return library.GetFolder(static_cast<int32_t>(TBookOrigin::boMyDocument));
        case TBookOrigin::boDownload:
            return library.GetFolder(static_cast<int32_t>(TBookOrigin::boDownload));
        case TBookOrigin::boLibrary:
            break;
    }
    return {};
}

bool SyncFileAdmitted(TBookOrigin origin, const std::string& fileName) {
    return origin == TBookOrigin::boVerseList ? IsVerseListFileName(fileName)
                                              : IsHTMLFileName(fileName);
}

}  // namespace orinthe
