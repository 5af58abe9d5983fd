// The cross-reference pane's tree without the widget: the nodes it shows over the view nodes of
// a TCrossReferenceTree, read when the widget first asks for them. Under the root and under a
// category come the view node's children (categories, books, sets); under a book or set node its
// references, the book's own first and then those of the notes.
//
//   kind       node                                         caption
//   group      a category                                   its caption
//   book       a book or set                                the set's long name, else the title
//   heading    a collection's item with second field 0,     the item's text
//              and "Loading..."
//   reference  any other item                               the text; "Reference n" (from 1) for
//                                                           documents and downloads
//
// A node whose parent has exactly one child starts expanded, so a chain of single children
// opens down to its references. A click on a reference gives its library book and value: the
// second field of a book reference (a collection's packed verse), the first field of a note
// reference made negative.
//
// The tree holds pointers into the cross-reference tree's nodes: Reset it whenever that tree
// gathers again.
//
// Thread-safety: none; the pane's GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/Links/CrossReferences.h"

namespace orinthe {

inline constexpr const char* kXRefLoadingCaption = "Loading...";
inline constexpr const char* kDocumentReferenceCaption = "Reference %d";

enum class TXRefNodeKind : uint8_t { nkGroup = 0, nkBook = 1, nkHeading = 2, nkReference = 3 };

struct TNodeDisplay {
    std::string Caption;
    TXRefNodeKind Kind = TXRefNodeKind::nkGroup;
    friend bool operator==(const TNodeDisplay&, const TNodeDisplay&) = default;
};

// What a click on a reference hands to the pane's owner.
struct TXRefClick {
    TLibraryBookPtr Book;
    int32_t Value = 0;
};

struct TXRefPaneNode {
    // The category, book or set; null for a reference item and the loading node.
    TXRefViewNode* View = nullptr;
    // The item's index among its parent's references.
    int32_t Index = -1;
    TXRefPaneNode* Parent = nullptr;
    int32_t Row = 0;
    bool Loaded = false;
    std::vector<std::unique_ptr<TXRefPaneNode>> Children;
};

class TXRefPaneTree {
  public:
    // The children of the root view node (none when null).
    void Reset(TXRefViewNode* root);
    // One node that shows "Loading...".
    void ResetLoading();
    bool IsLoading() const { return FLoading; }

    TXRefPaneNode& Root() { return *FRoot; }
    // Reads the node's children when it is first asked.
    int32_t ChildCount(TXRefPaneNode& node);
    TXRefPaneNode* Child(TXRefPaneNode& node, int32_t row);
    bool HasChildren(const TXRefPaneNode& node) const;
    TNodeDisplay Display(const TXRefPaneNode& node) const;
    // A reference's click; none for other nodes.
    std::optional<TXRefClick> Click(const TXRefPaneNode& node) const;
    // Whether the node opens as soon as it is shown.
    static bool StartsExpanded(const TXRefPaneNode& node);
    // The verse collection pseudo-book's references pop their verse up.
    bool IsCollectionReference(const TXRefPaneNode& node) const;

    // The shown node of the document with that file name; null when it has not been read yet.
    TXRefPaneNode* FindDocument(const std::string& fileName);
    // Takes the node out of its parent (the rows behind it move up).
    void Remove(TXRefPaneNode& node);
    // The document's node is left out wherever it is read later.
    void ForgetDocument(const std::string& fileName) { FForgotten.insert(fileName); }

  private:
    void Load(TXRefPaneNode& node);
    TXRefItemW Item(const TXRefPaneNode& node) const;
    bool IsNoteItem(const TXRefPaneNode& node) const;
    // The library book that holds the item (for a set, the volume's).
    TLibraryBookPtr ItemBook(const TXRefPaneNode& node) const;
    bool IsHeading(const TXRefPaneNode& node, const TXRefItemW& item,
                   const TLibraryBookPtr& book) const;

    std::unique_ptr<TXRefPaneNode> FRoot = std::make_unique<TXRefPaneNode>();
    bool FLoading = false;
    std::set<std::string> FForgotten;
};

}  // namespace orinthe
