/*
 * Builds a tree from its own list of books and from the sets in two passes: first the books
 * outside any set, then one node for each set that has a volume to show. Both passes walk
 * FStructure down from the root and find or make the group of each level, so books and sets share
 * groups. A new structure or a changed filter replaces the whole tree, root included, so node
 * pointers taken earlier become invalid. A rebuild leaves the nodes in the order they were made;
 * SetDisplay has to follow it when sorted children are wanted.
 */
#include "engine/Library/LibraryViewManagers.h"

#include <algorithm>
#include <utility>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

bool SameCaption(const std::string& a, const std::string& b) {
    return CompareTextNoCase(a, b) == 0;
}

size_t CategorySeparator(const std::string& path) {
    return path.find('\\');
}

}  // namespace

// TViewNode -------------------------------------------------------------------------------------

TViewNode* TViewNode::GetChild(int32_t index) const {
    if (index < 0 || index >= ChildCount())
        throw EInternalException("TViewNode.GetChild: index " + std::to_string(index) +
                                 " out of range (LibraryViewManagers)");
    return FChildren[static_cast<size_t>(index)].get();
}

TViewNode& TViewNode::AddChild(std::unique_ptr<TViewNode> node) {
    if (!node) throw EInternalException("TViewNode.AddChild: no node (LibraryViewManagers)");
    node->FParent = this;
    // Taken before the push, the child count is the index the new node is about to get.
    node->FRow = ChildCount();
    FChildren.push_back(std::move(node));
    return *FChildren.back();
}

TViewNode* TViewNode::FindChild(const std::string& caption) const {
    for (const auto& child : FChildren)
        if (SameCaption(child->Caption, caption)) return child.get();
    return nullptr;
}

// TLibraryViewManager ---------------------------------------------------------------------------

TLibraryViewManager::TLibraryViewManager(const TLibraryBookList* books, TViewNodeFactory nodeClass,
                                         const TLibrarySetList* sets)
    : FSets(sets), FNodeClass(std::move(nodeClass)) {
    if (books) SetBooks(*books);
    // OnNodeCreated cannot be set yet, so this first root goes unannounced; ClearTree announces
    // the later ones.
    FRoot = NewNode();
}

std::unique_ptr<TViewNode> TLibraryViewManager::NewNode() {
    auto node = FNodeClass ? FNodeClass() : std::make_unique<TViewNode>();
    if (!node) throw EInternalException("TLibraryViewManager: the node class made no node");
    return node;
}

TViewNode& TLibraryViewManager::AddNode(TViewNode& parent, TLibraryBookPtr book,
                                        TLibrarySetPtr set) {
    auto node = NewNode();
    node->Book = std::move(book);
    node->Set = std::move(set);
    TViewNode& added = parent.AddChild(std::move(node));
    // The node is filled and attached by now, so the handler can rely on its book or set, its
    // parent and its row.
    if (OnNodeCreated) OnNodeCreated(*this, added);
    return added;
}

void TLibraryViewManager::ClearTree() {
    // The new root is made before the old one is released, so a factory that throws leaves the old
    // tree standing.
    FRoot = NewNode();
    if (OnNodeCreated) OnNodeCreated(*this, *FRoot);
}

void TLibraryViewManager::SetStructure(TStructureArray levels) {
    FStructure = std::move(levels);
    Rebuild();
}

void TLibraryViewManager::Rebuild() {
    ClearTree();
    AddBookNodes();
    AddSetNodes();
}

void TLibraryViewManager::SetDisplay(TDisplayArray parts) {
    FDisplay = std::move(parts);
    // Sorting starts one level below the root. With an empty FStructure the books hang directly on
    // the root and so stay in the order they were added.
    for (auto& child : FRoot->FChildren) SortChildren(*child);
}

void TLibraryViewManager::SetShowWithoutFile(bool show) {
    if (show == FShowWithoutFile) return;
    FShowWithoutFile = show;
    Rebuild();
}

void TLibraryViewManager::SetShowBuiltIn(bool show) {
    if (show == FShowBuiltIn) return;
    FShowBuiltIn = show;
    Rebuild();
}

void TLibraryViewManager::SetTypeFilter(TBookTypes types) {
    if (types == FTypeFilter) return;
    FTypeFilter = types;
    Rebuild();
}

void TLibraryViewManager::SetOriginFilter(TBookOrigins origins) {
    if (origins.Bits() == FOriginFilter.Bits()) return;
    FOriginFilter = origins;
    Rebuild();
}

void TLibraryViewManager::SetBooks(const TLibraryBookList& books) {
    FBooks.Clear();
    for (const auto& book : books) FBooks.Add(book);
    FBooks.SortByOrigin();
}

void TLibraryViewManager::AddBookNodes() {
    for (const auto& book : FBooks) {
        // Only library books with a positive number are hidden for want of a file; a book of
        // another origin stays even when FileName is empty.
        if (!FShowWithoutFile && book->FileName.empty() && book->Origin == TBookOrigin::boLibrary &&
            book->BookNum > 0)
            continue;
        if (!FShowBuiltIn && book->BookNum < 0) continue;
        // Volumes of a set are left to AddSetNodes; otherwise they could show both alone and under
        // their set.
        if (book->SetIndex >= 0) continue;
        if (!FTypeFilter.IsEmpty() && !FTypeFilter.Contains(book->BookType)) continue;
        if (FOriginFilter.Bits() != 0 && !FOriginFilter.Has(book->Origin)) continue;
        TViewNode* node = FRoot.get();
        // Each level starts from the group the level before returned: with vsOrigin, then
        // vsCategory, a library book of category Maps ends up under My Library, then Maps.
        for (TViewStructure level : FStructure)
            node = level == TViewStructure::vsOrigin ? &OriginGroup(*node, book->Origin)
                                                     : &CategoryGroup(*node, book->Category);
        AddNode(*node, book, nullptr);
    }
}

void TLibraryViewManager::AddSetNodes() {
    if (!FSets) return;
    for (const auto& set : *FSets) {
        std::vector<TLibraryBookPtr> volumes;
        for (const TBookID& id : set->Books) {
            TLibraryBookPtr book = FindBook(id);
            if (!book) continue;
            if (!FTypeFilter.IsEmpty() && !FTypeFilter.Contains(book->BookType)) continue;
            volumes.push_back(std::move(book));
        }
        // A set gets no node when its volumes are all unknown to FBooks or refused by the type
        // filter. Checking before the groups are made also avoids leaving empty groups behind.
        if (volumes.empty()) continue;
        TViewNode* node = FRoot.get();
        for (TViewStructure level : FStructure)
            node = level == TViewStructure::vsOrigin ? &OriginGroup(*node, TBookOrigin::boLibrary)
                                                     : &CategoryGroup(*node, set->Category);
        TViewNode& setNode = AddNode(*node, nullptr, set);
        const bool someWithoutFile = std::any_of(volumes.begin(), volumes.end(),
                                                 [](const auto& b) { return b->FileName.empty(); });
        // One volume without a file brings in every volume collected above: of three volumes with
        // one file absent, three child nodes appear, not one.
        if (ExpandSets && someWithoutFile)
            for (const auto& volume : volumes) AddNode(setNode, volume, nullptr);
    }
}

TViewNode& TLibraryViewManager::OriginGroup(TViewNode& node, TBookOrigin origin) {
    // The remainder keeps an unexpected origin value inside the caption table.
    const std::string caption =
        kOriginGroupCaption[static_cast<uint8_t>(origin) % kBookOriginCount];
    if (TViewNode* found = node.FindChild(caption)) return *found;
    // Groups go in through AddChild and not AddNode, so OnNodeCreated does not fire for them.
    auto group = NewNode();
    group->Caption = caption;
    group->OriginIndex = origin;
    return node.AddChild(std::move(group));
}

// Walks the path one component at a time, reusing or making a group for each. From the root,
// Bibles\English returns the group English inside Bibles. A trailing separator leaves an empty
// rest and adds no level, and an empty path returns the node itself.
TViewNode& TLibraryViewManager::CategoryGroup(TViewNode& node, const std::string& path) {
    TViewNode* current = &node;
    std::string rest = path;
    while (!rest.empty()) {
        const size_t separator = CategorySeparator(rest);
        const std::string component = rest.substr(0, separator);
        TViewNode* target = current;
        // A component that repeats the current group's caption adds no level: below My Library,
        // the path My Library\Maps leads straight to Maps, and Maps\Maps gives a single group.
        if (!SameCaption(current->Caption, component)) {
            target = current->FindChild(component);
            if (!target) {
                auto group = NewNode();
                group->Caption = component;
                target = &current->AddChild(std::move(group));
            }
        }
        current = target;
        rest = separator == std::string::npos ? std::string() : rest.substr(separator + 1);
    }
    return *current;
}

void TLibraryViewManager::SortChildren(TViewNode& node) {
    // Volumes below a set node keep the order of the set's own list.
    if (node.FChildren.empty() || node.IsSetNode()) return;
    std::sort(node.FChildren.begin(), node.FChildren.end(),
              [this](const std::unique_ptr<TViewNode>& a, const std::unique_ptr<TViewNode>& b) {
                  const bool aGroup = !a->Book && !a->Set;
                  const bool bGroup = !b->Book && !b->Set;
                  // Books and sets come before groups: when a is a book and b a group, bGroup is
                  // true and a goes first.
                  if (aGroup != bGroup) return bGroup;
                  return CompareTextNoCase(GetNodeCaption(*a), GetNodeCaption(*b)) < 0;
              });
    int32_t row = 0;
    for (auto& child : node.FChildren) {
        // The sort moved the children, so their rows are numbered again to match the indexes
        // GetChild takes.
        child->FRow = row++;
        SortChildren(*child);
    }
}

void TLibraryViewManager::ForEachNode(const std::function<void(TViewNode&)>& callback) {
    if (!callback) return;
    // Depth first without recursion: a deep category path cannot exhaust the stack.
    std::vector<TViewNode*> stack{FRoot.get()};
    while (!stack.empty()) {
        TViewNode* node = stack.back();
        stack.pop_back();
        // The children are read after the callback, so nodes it adds below this one are visited
        // too. It must not free nodes still waiting on the stack, such as later siblings.
        callback(*node);
        // Pushed from last to first, so that the first child is the next one popped.
        for (auto it = node->FChildren.rbegin(); it != node->FChildren.rend(); ++it)
            stack.push_back(it->get());
    }
}

std::string TLibraryViewManager::GetNodeCaption(const TViewNode& node) const {
    if (!node.Caption.empty()) return node.Caption;
    if (node.Book) {
        std::string caption;
        for (TViewDisplay part : FDisplay) {
            std::string text;
            if (part == TViewDisplay::vdTitle) {
                text = node.Book->Title;
            } else {
                for (const TAuthor& author : node.Book->Authors)
                    text += (text.empty() ? "" : " and ") + author.LastName;
                // A book without author names still keeps a blank for this part, while an empty
                // title is dropped with its dash. Two last names come out as Smith and Jones.
                if (text.empty()) text = " ";
            }
            if (text.empty()) continue;
            caption += (caption.empty() ? "" : " - ") + text;
        }
        return caption;
    }
    if (node.Set) return node.Set->LongName;
    // The root ends up here as long as it has no caption, book or set.
    return "???";
}

TLibraryBookPtr TLibraryViewManager::FindBook(const TBookID& id) const {
    return FBooks.FindByID(id);
}

}  // namespace orinthe
