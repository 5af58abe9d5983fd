// The library pane: a toolbar over a tree of the user's library (TLibraryViewManager shown
// through TLibraryTreeModel). The main window shows one in its navigator, where a click on a book
// opens it; the search dialog embeds another with check boxes, where the user ticks the books
// to search. The pane offers three views ("Category, Title", "Author, Title", "Title, Author",
// kept per desktop in "LibraryViews"/"ViewMode"), a local menu ("Update book ...", "Delete",
// "Properties"), and keeps the expanded groups per desktop key. What a click, a menu or a
// check does is decided in study/Library/Core/LibraryPaneRules.h; this widget only routes.
//
// The pane follows its library manager: OnRebuilding empties the tree, OnChanged builds it
// again with the expanded groups and the checks kept.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibraryViewManagers.h"
#include "foundation/Books/MorvaTypes.h"

class QMenu;
class QTreeView;

namespace orinthe {

class ILibraryBookActions;
class TLibraryTreeModel;
class TTreeState;
class TTreeViewWalk;
class TUIToolbar;
class TImageButton;

inline constexpr const char* kMainLibraryDesktopKey = "MainLibrary";
inline constexpr const char* kStdLibraryToolbar = "StdLibraryToolbar";
inline constexpr const char* kSrchDlgLibraryToolbar = "SrchDlgLibraryToolbar";

class TLibraryFrame : public QWidget {
    Q_OBJECT
  public:
    explicit TLibraryFrame(QWidget* parent = nullptr);
    ~TLibraryFrame() override;

    // Takes the named toolbar from the toolbar manager and puts it on top; its buttons act on the
    // pane. An unknown name (or no toolbar manager) leaves the pane without toolbar. A second
    // toolbar raises EInternalException.
    void AttachToolbar(const std::string& name);
    TUIToolbar* Toolbar() const;

    // Binds the pane to a library (null unbinds); unbind, or free the pane, before the library
    // goes. DesktopKey names the desktop category that
    // keeps the expanded groups; empty keeps none (the search dialog). The view comes from the
    // current desktop's "LibraryViews"/"ViewMode".
    void SetLibraryManager(TLibraryManager* manager, const std::string& desktopKey);
    TLibraryManager* Library() const { return FLibrary; }
    // What "Update book ..." and "Properties" call (the maintenance layer's); null offers
    // neither. The actions outlive the pane.
    void SetBookActions(ILibraryBookActions* actions) { FBookActions = actions; }

    // Every node gets a check box (tri-state for groups and sets). Set before binding.
    void SetCheckBoxes(bool on);
    bool CheckBoxes() const { return FCheckBoxes; }
    // Passed to the tree model; each rebuilds a bound tree.
    void SetTypeFilter(TBookTypes types);
    void SetOriginFilter(TBookOrigins origins);
    void SetShowBuiltIn(bool show);

    // Appends, in tree order, the book of every checked book node (book number 0 or more) and
    // every library volume of every checked set node that shows no volumes.
    void GetCheckedBooks(TLibraryBookList& books) const;
    // Unchecks and collapses every node, then OnCheckChange.
    void UncheckAll();
    // Checks the first node of the book (its book node, or a set node without volume children
    // whose set lists it), expands its parents and fires OnCheckChange; nothing when none.
    void CheckBook(TBookID id);
    // "selectallbtn" (all) and "selectactivebtn": unchecks everything, then checks the first
    // book OnGetActiveBooks gives (all: every one of them).
    void SelectActiveBooks(bool all);

    // Records the tree state and, with a desktop key, writes it to that desktop category.
    void SaveTreeState();
    // Records / applies the tree state on the tree (no desktop access).
    void CaptureTreeState();
    void ApplyTreeState();

    // 0 "Category, Title", 1 "Author, Title", 2 "Title, Author"; a change rebuilds the tree and
    // writes "ViewMode".
    int32_t ViewMode() const { return FViewMode; }
    void SetViewMode(int32_t mode);
    void ExpandAll();
    void CollapseAll();

    QTreeView* Tree() const { return FTree; }
    TLibraryTreeModel* Model() const { return FModel.get(); }
    // The view popup of "optionsbtn" and the local menu, as last built (for tests).
    QMenu* ViewMenu() const { return FViewMenu; }
    // Builds the local menu for the current node (emptied first); empty without one.
    void BuildLocalMenu(QMenu& menu);

    // A book or a set (its first installed volume) was chosen.
    std::function<void(const TLibraryBookPtr&)> OnBookClick;
    // A volume shown under its set node was chosen.
    std::function<void(const TLibraryBookPtr&)> OnVolumeClick;
    // The checked nodes changed.
    std::function<void()> OnCheckChange;
    // The books shown in the open windows, most recently active first.
    std::function<std::vector<TBookID>()> OnGetActiveBooks;
    // "pushpinbtn" was pressed.
    std::function<void()> OnPushPin;
    // With the "hd" switch: whether a book has highlights (drawn bold).
    std::function<bool(const TLibraryBook&)> OnHasHighlights;

  private:
    void Bind();
    void Unbind();
    void LibraryChanged(TLibraryManager* sender);
    void LibraryRebuilding(TLibraryManager* sender);
    void Refresh();
    void ToolbarButtonClick(TImageButton* button);
    void ShowViewMenu();
    void ShowLocalMenu(const QPoint& at);
    void ClickNode(const QModelIndex& index);
    void EnterNode(const QModelIndex& index);
    void UserExpanded(const QModelIndex& index);
    void DeleteBook(const TLibraryBookPtr& book, bool forGood);
    void ReadViewMode();
    void WriteViewMode();

    TLibraryManager* FLibrary = nullptr;
    ILibraryBookActions* FBookActions = nullptr;
    std::unique_ptr<TLibraryTreeModel> FModel;
    QTreeView* FTree = nullptr;
    TUIToolbar* FToolbar = nullptr;
    QMenu* FViewMenu = nullptr;
    QMenu* FLocalMenu = nullptr;
    std::unique_ptr<TTreeState> FTreeState;
    std::unique_ptr<TTreeViewWalk> FWalk;
    std::string FDesktopKey;
    int32_t FViewMode = 0;
    bool FCheckBoxes = false;
    bool FShowBuiltIn = true;
    TBookTypes FTypeFilter;
    TBookOrigins FOriginFilter;
    bool FProgrammaticExpand = false;
    // The node under the last left press on its label or picture, which a release must match.
};

// Sends the library rescan to the main window and returns once the library was rescanned.
void NotifyLibraryChanged(TLibraryManager* manager);

}  // namespace orinthe
