/*
 * Builds the pane's nodes lazily over the cross-reference tree's view nodes and answers what a
 * widget asks about them. ChildCount and Child go through Load, which fills a node's children
 * once; Item and ItemBook then turn a reference's index into its data, on which Display and Click
 * base their answers. Pane nodes own their children but only borrow the view nodes. Remove works
 * on nodes already read, while the forgotten names filter those read later.
 */
#include "reading/XRefs/Core/XRefPaneNodes.h"

#include <cstdlib>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

bool IsGroup(const TXRefViewNode& view) {
    return !view.Book && !view.Set;
}

bool IsUserDocument(const TLibraryBookPtr& book) {
    return book &&
           (book->Origin == TBookOrigin::boDownload || book->Origin == TBookOrigin::boMyDocument);
}

bool IsCollection(const TLibraryBookPtr& book) {
    return book && book->PubNum == 0 && book->BookNum == kCrossReferenceBookNum;
}

std::string DocumentCaption(int32_t index) {
    // Widened to 64 bits before adding 1, so the largest index cannot overflow. Index 4 gives
    // "Reference 5".
    return FormatNumber(kDocumentReferenceCaption, int64_t{index} + 1);
}

}  // namespace

// Destroys all earlier pane nodes, so no reference or pointer to one may be kept across this call.
// Forgotten file names are dropped too, and a document present in the new tree shows again.
void TXRefPaneTree::Reset(TXRefViewNode* root) {
    FRoot = std::make_unique<TXRefPaneNode>();
    FRoot->View = root;
    FLoading = false;
    FForgotten.clear();
}

// Both nodes are marked as loaded because they have no view node to read from. The inner one keeps
// Index -1, by which Display and Click tell it from a reference.
void TXRefPaneTree::ResetLoading() {
    FRoot = std::make_unique<TXRefPaneNode>();
    FRoot->Loaded = true;
    auto loading = std::make_unique<TXRefPaneNode>();
    loading->Parent = FRoot.get();
    loading->Loaded = true;
    FRoot->Children.push_back(std::move(loading));
    FLoading = true;
    FForgotten.clear();
}

void TXRefPaneTree::Load(TXRefPaneNode& node) {
    if (node.Loaded) return;
    node.Loaded = true;
    if (!node.View) return;
    const auto add = [&node](TXRefViewNode* view, int32_t index) {
        auto child = std::make_unique<TXRefPaneNode>();
        child->View = view;
        child->Index = index;
        child->Parent = &node;
        child->Row = static_cast<int32_t>(node.Children.size());
        // A null view means a reference item, which has no children, so there is nothing to load
        // for it later.
        child->Loaded = view == nullptr;
        node.Children.push_back(std::move(child));
    };
    if (IsGroup(*node.View)) {
        for (int32_t i = 0; i < node.View->ChildCount(); ++i) {
            auto* view = static_cast<TXRefViewNode*>(node.View->GetChild(i));
            // Skipped before add, which takes Row from the number of children kept; the rows
            // therefore stay without gaps. Nodes with an empty file name are not looked up.
            if (!view->FileName.empty() && FForgotten.count(view->FileName)) continue;
            add(view, -1);
        }
        return;
    }
    // One running index covers both kinds: with 3 book references and 2 notes, 0 to 2 are the
    // book's and 3 and 4 the notes'.
    const int32_t count = node.View->GetBookXRefCount() + node.View->GetNoteXRefCount();
    for (int32_t i = 0; i < count; ++i) add(nullptr, i);
}

int32_t TXRefPaneTree::ChildCount(TXRefPaneNode& node) {
    Load(node);
    return static_cast<int32_t>(node.Children.size());
}

TXRefPaneNode* TXRefPaneTree::Child(TXRefPaneNode& node, int32_t row) {
    Load(node);
    if (row < 0 || row >= static_cast<int32_t>(node.Children.size())) return nullptr;
    return node.Children[static_cast<size_t>(row)].get();
}

// Answers an unread node from the view's counts and leaves it unread, so asking does not build the
// level below.
bool TXRefPaneTree::HasChildren(const TXRefPaneNode& node) const {
    if (node.Loaded) return !node.Children.empty();
    if (!node.View) return false;
    if (IsGroup(*node.View)) return node.View->ChildCount() > 0;
    return node.View->GetBookXRefCount() > 0 || node.View->GetNoteXRefCount() > 0;
}

bool TXRefPaneTree::IsNoteItem(const TXRefPaneNode& node) const {
    // Needs a reference node: those are made in Load under a node with a view, so the parent and
    // its view exist. Callers rule out the others first, by Index or through Item's check.
    return node.Index >= node.Parent->View->GetBookXRefCount();
}

TXRefItemW TXRefPaneTree::Item(const TXRefPaneNode& node) const {
    if (!node.Parent || !node.Parent->View || node.Index < 0)
        throw EInternalException("A cross-reference node without its book (XRefPaneNodes)");
    const TXRefViewNode& book = *node.Parent->View;
    const int32_t bookCount = book.GetBookXRefCount();
    // Note references are counted from 0 in the view, hence the subtraction: with 3 book
    // references, index 3 reads note 0.
    return node.Index < bookCount ? book.GetBookXRef(node.Index)
                                  : book.GetNoteXRef(node.Index - bookCount);
}

TNodeDisplay TXRefPaneTree::Display(const TXRefPaneNode& node) const {
    if (node.View) {
        if (IsGroup(*node.View)) return {node.View->Caption, TXRefNodeKind::nkGroup};
        if (node.View->Set && !node.View->Set->LongName.empty())
            return {node.View->Set->LongName, TXRefNodeKind::nkBook};
        return {node.View->Book ? node.View->Book->Title : std::string(), TXRefNodeKind::nkBook};
    }
    if (node.Index < 0) return {kXRefLoadingCaption, TXRefNodeKind::nkHeading};
    const TXRefItemW item = Item(node);
    const TLibraryBookPtr book = ItemBook(node);
    if (IsHeading(node, item, book)) return {item.Text, TXRefNodeKind::nkHeading};
    if (IsUserDocument(book)) return {DocumentCaption(node.Index), TXRefNodeKind::nkReference};
    return {item.Text, TXRefNodeKind::nkReference};
}

TLibraryBookPtr TXRefPaneTree::ItemBook(const TXRefPaneNode& node) const {
    const TXRefViewNode& book = *node.Parent->View;
    return IsNoteItem(node) ? book.GetBookOfNoteXRef(node.Index - book.GetBookXRefCount())
                            : book.GetBookOfXRef(node.Index);
}

bool TXRefPaneTree::IsHeading(const TXRefPaneNode& node, const TXRefItemW& item,
                              const TLibraryBookPtr& book) const {
    // Only collections have headings: a document's first place and value are 0 as well.
    return !IsNoteItem(node) && IsCollection(book) && item.Stop == 0;
}

std::optional<TXRefClick> TXRefPaneTree::Click(const TXRefPaneNode& node) const {
    if (node.View || node.Index < 0) return std::nullopt;
    const TXRefItemW item = Item(node);
    const TLibraryBookPtr book = ItemBook(node);
    if (IsHeading(node, item, book)) return std::nullopt;
    if (!IsNoteItem(node)) return TXRefClick{book, item.Stop};
    // Start 12 and Start -12 both give -12, so the value is negative whichever sign was stored; 0
    // stays 0.
    return TXRefClick{book, -std::abs(item.Start)};
}

bool TXRefPaneTree::StartsExpanded(const TXRefPaneNode& node) {
    // Counts the siblings as they are now, so the answer can change after Remove. The root has no
    // parent and gives false.
    return node.Parent && node.Parent->Children.size() == 1;
}

bool TXRefPaneTree::IsCollectionReference(const TXRefPaneNode& node) const {
    if (node.View || node.Index < 0 || IsNoteItem(node)) return false;
    return Click(node) && IsCollection(ItemBook(node));
}

// Searches just the children already read and loads none. The stack takes the last child first, so
// of two nodes with the same file name the later sibling is found. An empty name would match a
// view node that has no file.
TXRefPaneNode* TXRefPaneTree::FindDocument(const std::string& fileName) {
    std::vector<TXRefPaneNode*> todo{FRoot.get()};
    while (!todo.empty()) {
        TXRefPaneNode* node = todo.back();
        todo.pop_back();
        if (node->View && node != FRoot.get() && node->View->FileName == fileName) return node;
        for (const auto& child : node->Children) todo.push_back(child.get());
    }
    return nullptr;
}

void TXRefPaneTree::Remove(TXRefPaneNode& node) {
    TXRefPaneNode* parent = node.Parent;
    if (!parent) return;
    auto& children = parent->Children;
    // The parent's vector owns the node, so this destroys it with its subtree and the caller's
    // reference is dead afterwards. With rows 0 to 3, removing row 1 turns 2 and 3 into 1 and 2;
    // Index stays as it was, because it addresses the item in the view.
    children.erase(children.begin() + node.Row);
    for (size_t i = 0; i < children.size(); ++i) children[i]->Row = static_cast<int32_t>(i);
}

}  // namespace orinthe
