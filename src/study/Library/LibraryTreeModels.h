// The library tree as a Qt item model: one column, one row per TViewNode of a
// TLibraryViewManager, over the shared tree model. The model owns the view
// manager; rebuilding (a view change, a library change) resets the model. With check boxes every
// node is checkable and a group or set shows its children's checks (all, none, or partly);
// changing one changes its subtree and its ancestors (TLibraryChecks).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibraryViewManagers.h"
#include "shell/Controls/LazyTreeModels.h"
#include "study/Library/Core/LibraryPaneRules.h"

namespace orinthe {

// The picture of a tree image index: from the program's resource pictures ("TreeClosed",
// "TreeOpen", ...) when the toolbar manager holds them, else a standard icon of the style.
QIcon LibraryTreeIcon(TLibraryImage image);

class TLibraryTreeModel : public TLazyTreeModel, private ITreeNodes {
    Q_OBJECT
  public:
    explicit TLibraryTreeModel(QObject* parent = nullptr);
    ~TLibraryTreeModel() override;

    // A new, empty tree over the library's books and sets (null: no library); the filters
    // given, and books without file shown.
    void Bind(TLibraryManager* library, bool showBuiltIn, TBookTypes types, TBookOrigins origins);
    // Takes the library's current books and builds the tree of the view, keeping the checks of
    // the books and sets still shown.
    void Rebuild(const TLibraryView& view);
    // An empty tree (the library is being rebuilt); the checks wait for the next Rebuild.
    void Clear();
    void SetShowBuiltIn(bool show);
    void SetTypeFilter(TBookTypes types);
    void SetOriginFilter(TBookOrigins origins);

    void SetCheckBoxes(bool on) { FCheckBoxes = on; }
    bool CheckBoxes() const { return FCheckBoxes; }
    TLibraryChecks& Checks() { return FChecks; }
    const TLibraryChecks& Checks() const { return FChecks; }
    // Sets a node's check (and its subtree's and ancestors'), announcing the changed rows and
    // then CheckChanged.
    void SetNodeChecked(const TViewNode& node, bool checked);
    // Unchecks everything, then CheckChanged.
    void UncheckAll();

    TLibraryManager* Library() const { return FLibrary; }
    TLibraryViewManager* ViewManager() const { return FView.get(); }
    // The library's books, or an empty list without library.
    const TLibraryBookList& LibraryBooks() const;
    // The node of an index; null for the invalid index (the root).
    static TViewNode* Node(const QModelIndex& index);
    // The row of a node, making the rows above it as needed; invalid for the root.
    QModelIndex IndexOf(const TViewNode& node) const;

    // Whether a book is drawn bold (the "hd" switch: it has highlights).
    std::function<bool(const TLibraryBook& book)> IsBold;

  signals:
    void CheckChanged();

  private:
    std::vector<void*> Children(void* node) override;
    bool HasChildren(void* node) override;
    QVariant Data(void* node, int column, int role, bool expanded) override;
    Qt::ItemFlags Flags(void* node, int column) override;
    bool SetChecked(void* node, bool checked) override;
    // The node, or the root for null; null without a view.
    TViewNode* NodeOrRoot(void* node) const;
    void ApplyCheck(const TViewNode& node, bool checked);

    TLibraryManager* FLibrary = nullptr;
    std::unique_ptr<TLibraryViewManager> FView;
    TLibraryChecks FChecks;
    TCheckedLeaves FKeptChecks;
    bool FCheckBoxes = false;
};

}  // namespace orinthe
