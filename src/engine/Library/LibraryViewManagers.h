// The library tree model: a list of library books and the library's sets turned into a tree of
// TViewNode objects, group nodes by origin and then by category path, set nodes and book nodes,
// with captions made from chosen parts and children sorted by caption. The library pane shows
// the tree node for node; the cross-reference tree uses the same model with nodes of its own
// class. The model knows no controls: it owns the nodes, and its owner walks them.
//
// Category paths are split at "\" (library books) and at "/" (the user's document folders).
//
// Thread-safety: none; the model belongs to the GUI thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibrarySets.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

// One grouping level, outermost first.
enum class TViewStructure : uint8_t { vsOrigin, vsCategory };
using TStructureArray = std::vector<TViewStructure>;
// One part of a book caption, left to right.
enum class TViewDisplay : uint8_t { vdTitle, vdAuthor };
using TDisplayArray = std::vector<TViewDisplay>;

// The captions of the origin groups, by TBookOrigin.
inline constexpr const char* kOriginGroupCaption[kBookOriginCount] = {
    "My Library", "My Verse Lists", "My Downloads", "My Documents"};

// A set of book types, bit n for the type of value n; empty means every type.
class TBookTypes {
  public:
    TBookTypes() = default;
    TBookTypes(std::initializer_list<TBookType> types) {
        for (TBookType t : types) FBits |= Bit(t);
    }
    bool Contains(TBookType type) const { return (FBits & Bit(type)) != 0; }
    bool IsEmpty() const { return FBits == 0; }
    friend bool operator==(const TBookTypes&, const TBookTypes&) = default;

  private:
    static uint16_t Bit(TBookType t) {
        return static_cast<uint16_t>(1u << static_cast<uint8_t>(t));
    }
    uint16_t FBits = 0;
};

// A book node when Book is set, a set node when Set is set, a group node otherwise (the root is
// a group node without caption). Subclasses add fields of their own.
class TViewNode {
  public:
    TViewNode() = default;
    virtual ~TViewNode() = default;
    TViewNode(const TViewNode&) = delete;
    TViewNode& operator=(const TViewNode&) = delete;

    int32_t ChildCount() const { return static_cast<int32_t>(FChildren.size()); }
    // Raises EInternalException for an index outside the children.
    TViewNode* GetChild(int32_t index) const;
    // Appends the node and makes this node its parent.
    TViewNode& AddChild(std::unique_ptr<TViewNode> node);
    // The first child whose caption equals Caption, ASCII letters without regard to case.
    TViewNode* FindChild(const std::string& caption) const;

    // The node this one is a child of (null for a root) and its index among that node's
    // children; both follow every sort.
    TViewNode* Parent() const { return FParent; }
    int32_t Row() const { return FRow; }

    bool IsBookNode() const { return Book != nullptr; }
    bool IsSetNode() const { return Book == nullptr && Set != nullptr; }

    // The caption of a group node; empty for book and set nodes.
    std::string Caption;
    TLibraryBookPtr Book;
    // The origin of an origin group node.
    TBookOrigin OriginIndex = TBookOrigin::boLibrary;
    TLibrarySetPtr Set;

  private:
    friend class TLibraryViewManager;
    std::vector<std::unique_ptr<TViewNode>> FChildren;
    TViewNode* FParent = nullptr;
    int32_t FRow = 0;
};

// Makes every node of a tree (TViewNode when not given).
using TViewNodeFactory = std::function<std::unique_ptr<TViewNode>()>;

class TLibraryViewManager {
  public:
    // A copy of the books (sorted by origin), the sets the set nodes come from (none when null,
    // not owned; they must outlive the manager) and an empty root.
    TLibraryViewManager(const TLibraryBookList* books, TViewNodeFactory nodeClass = {},
                        const TLibrarySetList* sets = nullptr);

    TViewNode& Root() { return *FRoot; }
    const TViewNode& Root() const { return *FRoot; }
    // Frees the tree and makes a new empty root (OnNodeCreated fires for it).
    void ClearTree();
    // Clears the tree and builds it anew with the levels: book nodes, then set nodes. Does not
    // sort.
    void SetStructure(TStructureArray levels);
    // Stores the parts and sorts the subtree of every child of the root; the root's own children
    // keep the order in which they were made.
    void SetDisplay(TDisplayArray parts);
    // Each does nothing for an unchanged value; otherwise rebuilds without sorting.
    void SetShowWithoutFile(bool show);
    void SetShowBuiltIn(bool show);
    void SetTypeFilter(TBookTypes types);
    void SetOriginFilter(TBookOrigins origins);
    // Replaces the copy of the books; the tree is not rebuilt.
    void SetBooks(const TLibraryBookList& books);
    void SetSets(const TLibrarySetList* sets) { FSets = sets; }

    // Every node, root first, depth first, children in order.
    void ForEachNode(const std::function<void(TViewNode&)>& callback);
    std::string GetNodeCaption(const TViewNode& node) const;
    // The book of the copy with that identifier (linear), null when none.
    TLibraryBookPtr FindBook(const TBookID& id) const;

    const TLibraryBookList& Books() const { return FBooks; }
    const TStructureArray& Structure() const { return FStructure; }
    const TDisplayArray& Display() const { return FDisplay; }

    // Fired for the root, every set node and every book node right after it is made.
    std::function<void(TLibraryViewManager& sender, TViewNode& node)> OnNodeCreated;
    // Give a set node its volumes as children when one of them has no file.
    bool ExpandSets = true;

  private:
    std::unique_ptr<TViewNode> NewNode();
    TViewNode& AddNode(TViewNode& parent, TLibraryBookPtr book, TLibrarySetPtr set);
    void Rebuild();
    void AddBookNodes();
    void AddSetNodes();
    TViewNode& OriginGroup(TViewNode& node, TBookOrigin origin);
    TViewNode& CategoryGroup(TViewNode& node, const std::string& path);
    void SortChildren(TViewNode& node);

    TLibraryBookList FBooks;
    const TLibrarySetList* FSets;
    TViewNodeFactory FNodeClass;
    std::unique_ptr<TViewNode> FRoot;
    TStructureArray FStructure;
    TDisplayArray FDisplay;
    bool FShowWithoutFile = false;
    bool FShowBuiltIn = false;
    TBookTypes FTypeFilter;
    TBookOrigins FOriginFilter;
};

}  // namespace orinthe
