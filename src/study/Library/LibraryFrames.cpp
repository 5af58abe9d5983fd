/*
 * Shows the library as a tree and turns clicks, keys, toolbar buttons and menu items into calls on
 * the owner's callbacks, the model or the book actions, leaving most decisions to the rules
 * without widgets. SetLibraryManager starts the work: it reads the view mode, binds the model and
 * subscribes to the library. A rebuild then arrives in two steps: LibraryRebuilding records the
 * open nodes and empties the model, and LibraryChanged fills it and opens them again.
 * FProgrammaticExpand is set while code opens nodes, so that UserExpanded answers the user's own
 * expansions.
 */
#include "study/Library/LibraryFrames.h"

#include <QActionGroup>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "engine/Library/SetUtils.h"
#include "engine/Library/TreeMonitors.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Settings/CommandLines.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "study/Library/Core/LibraryBookActions.h"
#include "study/Library/Core/LibraryPaneRules.h"
#include "study/Library/LibraryTreeModels.h"
#include "study/Trees/Core/TreeStates.h"
#include "study/Trees/TreeViewWalks.h"

namespace orinthe {

namespace {

// The least row height: the pictures.
constexpr int kRowHeight = 16;
constexpr int kIndent = 10;
constexpr int kMinimumWidth = 120;
constexpr const char* kHighlightsSwitch = "hd";

// Each of these texts takes one "%s", which DeleteBook fills in.
constexpr const char* kDeleteQuestion = "Do you want to move \"%s\" to the trash?";
constexpr const char* kDeleteForGoodQuestion =
    "Do you want to delete \"%s\" for good? It cannot be restored.";
constexpr const char* kDeleteFailed = "\"%s\" could not be deleted.";

// Null without a current desktop, so callers test the result before they read or write.
std::shared_ptr<IPropertyCategory> DesktopCategory(const std::string& name) {
    TDesktop* desktop = CurrentDesktop();
    return desktop ? desktop->OpenCategory(name) : nullptr;
}

// Rows at least as high as their pictures; selection is drawn only where a click opens the book.
class TLibraryItemDelegate : public TCaptionTreeDelegate {
  public:
    // Keeps a reference to the frame, so the delegate must not outlive it; as a child of the tree
    // it goes when the frame's destructor deletes the tree.
    TLibraryItemDelegate(const TLibraryFrame& frame, TCaptionTreeView* tree)
        : TCaptionTreeDelegate(tree), FFrame(frame) {}

    // Rows hold the 16-pixel pictures and a line of the tree's font, whatever its size.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Takes the width from Qt's own delegate and works out the height here: a font 12 pixels
        // high gives 14, raised to 16; one of 20 gives 22.
        const QSize hint = QStyledItemDelegate::sizeHint(option, index);
        return {hint.width(), std::max(kRowHeight, option.fontMetrics.height() + 2)};
    }

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        TCaptionTreeDelegate::initStyleOption(option, index);
        // Cleared after the base class has filled in the option, which would otherwise set the
        // flag again. OnBookClick is read at each call, so the owner may assign it at any time.
        if (!FFrame.OnBookClick) option->state &= ~QStyle::State_Selected;
    }

  private:
    const TLibraryFrame& FFrame;
};

}  // namespace

TLibraryFrame::TLibraryFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("LibraryFrame");
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tree = new TCaptionTreeView(this);
    FTree = tree;
    tree->setObjectName("Tree");
    tree->setAccessibleName("Library");
    tree->setIndentation(kIndent);
    tree->setRootIsDecorated(true);
    tree->setIconSize(QSize(16, 16));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setFrameShape(QFrame::StyledPanel);
    tree->setFrameShadow(QFrame::Sunken);
    layout->addWidget(tree, 1);

    FModel = std::make_unique<TLibraryTreeModel>();
    // The view holds the expansion state, and the model asks for it through this callback.
    FModel->IsExpanded = [tree](const QModelIndex& index) { return tree->isExpanded(index); };
    // Decided once, at construction: without the switch IsBold stays unset and OnHasHighlights is
    // not asked. The callback itself is looked up per book, so the owner can assign it later.
    if (HasSwitch(kHighlightsSwitch))
        FModel->IsBold = [this](const TLibraryBook& book) {
            return OnHasHighlights && OnHasHighlights(book);
        };
    tree->setModel(FModel.get());
    tree->ShowsSelection = [this] { return static_cast<bool>(OnBookClick); };
    auto* delegate = new TLibraryItemDelegate(*this, tree);
    tree->setItemDelegate(delegate);
    connect(FModel.get(), &TLibraryTreeModel::CheckChanged, this, [this] {
        if (OnCheckChange) OnCheckChange();
    });

    FTreeState = std::make_unique<TTreeState>();
    // SetLibraryManager replaces this state and installs the same key function again; the two must
    // stay alike, or stored keys would no longer match the nodes.
    FTreeState->SetOnGetNodeKey([](ITreeStateWalk&, TTreeStateNode node) {
        const TViewNode* n = TLibraryTreeModel::Node(TTreeViewWalk::Index(node));
        return n ? LibraryNodeKey(*n) : std::string();
    });
    FWalk = std::make_unique<TTreeViewWalk>(*tree);

    tree->SetTogglesFolders(false);  // the click target says what a folder does
    tree->IsHot = [this](const QModelIndex& index) {
        const TViewNode* node = TLibraryTreeModel::Node(index);
        return node && (node->IsBookNode() || node->IsSetNode()) && OnBookClick;
    };
    tree->OnEntryClick = [this](const QModelIndex& index) {
        RunGuarded("LibraryTreeClick", [this, index] { ClickNode(index); });
    };
    tree->OnKey = [this, tree](QKeyEvent* event) {
        // Qt reports the main Return key and the keypad's Enter as different keys, so both are
        // tested.
        if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
        const QModelIndex index = tree->currentIndex();
        if (!index.isValid()) return false;
        RunGuarded("LibraryTreeEnter", [this, index] { EnterNode(index); });
        return true;
    };
    connect(tree, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        // A group's picture depends on whether it is open, so the row is repainted here and on
        // collapse.
        FTree->viewport()->update(FTree->visualRect(index));
        // Expansions made by code, such as a restored tree state, must not open further nodes.
        if (!FProgrammaticExpand) UserExpanded(index);
    });
    connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        FTree->viewport()->update(FTree->visualRect(index));
    });
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        RunGuarded("LibraryLocalMenu", [this, at] { ShowLocalMenu(at); });
    });

    FViewMenu = new QMenu(this);
    FViewMenu->setObjectName("ViewPopup");
    auto* group = new QActionGroup(FViewMenu);
    // Items are added in mode order, which lets the code below and elsewhere find a mode's item
    // with actions().at(mode); an item inserted before them would shift that.
    for (int32_t mode = 0; mode < kLibraryViewCount; ++mode) {
        QAction* item = FViewMenu->addAction(QString::fromUtf8(LibraryView(mode).Caption));
        item->setCheckable(true);
        item->setData(mode);
        // The group is exclusive by default, so checking one view unchecks the previous one.
        group->addAction(item);
        connect(item, &QAction::triggered, this,
                [this, mode] { RunGuarded("ViewMenuClick", [this, mode] { SetViewMode(mode); }); });
    }
    FViewMenu->actions().at(0)->setChecked(true);
}

TLibraryFrame::~TLibraryFrame() {
    // Leaves the library's events first, so that a change in the library cannot call into a pane
    // that is being destroyed.
    Unbind();
    // The view goes before the model it shows.
    delete FTree;
    FTree = nullptr;
}

// Toolbar ----------------------------------------------------------------------------------------

void TLibraryFrame::AttachToolbar(const std::string& name) {
    // A second toolbar is refused. When there is no manager, or it makes no toolbar, FToolbar
    // stays null and the call may be repeated.
    if (FToolbar)
        throw EInternalException(
            "TLibraryFrame.AttachToolbar: the pane has a toolbar (LibraryFrames)");
    TToolbarManager* manager = ToolbarManager();
    if (!manager) return;
    FToolbar = manager->CreateToolbar(name, this);
    if (!FToolbar) return;
    // The cast holds because the constructor installs a QVBoxLayout; position 0 puts the toolbar
    // above the tree.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, FToolbar);
    FToolbar->OnButtonClick = [this](TImageButton* button) {
        RunGuarded("LibraryToolbarClick", [this, button] { ToolbarButtonClick(button); });
    };
    // Copies the handler, so it must follow the assignment above; a later change of OnButtonClick
    // would not reach OnMenuClick.
    FToolbar->OnMenuClick = FToolbar->OnButtonClick;
}

TUIToolbar* TLibraryFrame::Toolbar() const {
    return FToolbar;
}

void TLibraryFrame::ToolbarButtonClick(TImageButton* button) {
    // The names below are compared in lower case and must be written so here. A button with
    // another name is ignored.
    const std::string name = LowerCaseAsciiText(button->Name());
    if (name == "expandbtn")
        ExpandAll();
    else if (name == "collapsebtn")
        CollapseAll();
    else if (name == "optionsbtn")
        ShowViewMenu();
    else if (name == "refreshbtn") {
        if (HasShell()) Shell().PostRescanAndRefresh();
    } else if (name == "selectallbtn")
        SelectActiveBooks(true);
    else if (name == "selectactivebtn")
        SelectActiveBooks(false);
    else if (name == "pushpinbtn") {
        if (OnPushPin) OnPushPin();
    }
}

void TLibraryFrame::ShowViewMenu() {
    // Without a toolbar, or without this button on it, there is no place to anchor the menu, and
    // the call throws.
    TImageButton* button = FToolbar ? FToolbar->FindButton("optionsbtn") : nullptr;
    if (!button)
        throw EInternalException(
            "TLibraryFrame: the toolbar has no \"optionsbtn\" (LibraryFrames)");
    // popup returns at once; the choice arrives later through the item's triggered signal.
    FViewMenu->popup(button->mapToGlobal(button->rect().bottomLeft()));
}

// Binding -----------------------------------------------------------------------------------------

void TLibraryFrame::ReadViewMode() {
    // A stored number outside the three views becomes 0, which also keeps the at() below in range.
    if (auto category = DesktopCategory(kLibraryViewsCategory))
        FViewMode = ValidViewMode(category->ReadInteger(kViewModeKey, 0));
    else
        FViewMode = 0;
    // setChecked does not emit triggered, so this does not run SetViewMode and write the mode
    // back.
    FViewMenu->actions().at(FViewMode)->setChecked(true);
}

void TLibraryFrame::WriteViewMode() {
    if (auto category = DesktopCategory(kLibraryViewsCategory))
        category->WriteInteger(kViewModeKey, FViewMode);
}

void TLibraryFrame::Unbind() {
    // Makes repeated calls harmless: SetLibraryManager and the destructor both call this, whether
    // or not a library is bound.
    if (!FLibrary) return;
    FLibrary->OnChanged.Remove(this, &TLibraryFrame::LibraryChanged);
    FLibrary->OnRebuilding.Remove(this, &TLibraryFrame::LibraryRebuilding);
    FLibrary = nullptr;
}

void TLibraryFrame::SetLibraryManager(TLibraryManager* manager, const std::string& desktopKey) {
    // Read before the model is filled, because Rebuild below uses FViewMode.
    ReadViewMode();
    // Drops the subscriptions to the old library before FLibrary is overwritten; afterwards there
    // would be no pointer left to remove them from.
    Unbind();
    FModel->SetCheckBoxes(FCheckBoxes);
    // Hands over the filters kept in the frame, so those set before a library was bound take
    // effect now.
    FModel->Bind(manager, FShowBuiltIn, FTypeFilter, FOriginFilter);
    FLibrary = manager;
    // A null manager leaves the pane unbound: no subscriptions and no rebuild, and the filter
    // setters then just store their values.
    if (manager) {
        manager->OnChanged.Add(this, &TLibraryFrame::LibraryChanged);
        manager->OnRebuilding.Add(this, &TLibraryFrame::LibraryRebuilding);
        FModel->Rebuild(LibraryView(FViewMode));
    }
    FDesktopKey = desktopKey;
    // Starts from an empty state, so nodes remembered for the previous library or desktop key are
    // not opened in the new tree.
    FTreeState = std::make_unique<TTreeState>();
    FTreeState->SetOnGetNodeKey([](ITreeStateWalk&, TTreeStateNode node) {
        const TViewNode* n = TLibraryTreeModel::Node(TTreeViewWalk::Index(node));
        return n ? LibraryNodeKey(*n) : std::string();
    });
    // With an empty key nothing is loaded or restored here, and SaveTreeState writes nothing
    // either.
    if (!FDesktopKey.empty()) {
        if (auto category = DesktopCategory(FDesktopKey)) FTreeState->LoadFromCategory(*category);
        // Nothing stored counts as a first start: one group is then opened instead of showing the
        // tree fully closed.
        if (FTreeState->Count() == 0) FTreeState->AddKey(kFirstExpandedKey);
        ApplyTreeState();
    }
}

void TLibraryFrame::LibraryRebuilding(TLibraryManager*) {
    // The books go now; what was open is kept for the tree that OnChanged brings.
    CaptureTreeState();
    // Must follow the capture, which has nothing to record once the model has no rows.
    FModel->Clear();
}

void TLibraryFrame::LibraryChanged(TLibraryManager*) {
    Refresh();
}

void TLibraryFrame::Refresh() {
    // After LibraryRebuilding the model is empty, so this call returns at once and ApplyTreeState
    // uses what was recorded before the books went. In a plain refresh it records the tree as it
    // stands.
    CaptureTreeState();
    FModel->Rebuild(LibraryView(FViewMode));
    ApplyTreeState();
}

void TLibraryFrame::SetCheckBoxes(bool on) {
    // Kept in the frame as well as in the model, because SetLibraryManager passes it on and
    // ClickNode needs it to choose what a click does.
    FCheckBoxes = on;
    FModel->SetCheckBoxes(on);
}

void TLibraryFrame::SetTypeFilter(TBookTypes types) {
    // The frame's copy serves the next SetLibraryManager, the model's the current tree. The same
    // holds for the origin and built-in filters below.
    FTypeFilter = types;
    FModel->SetTypeFilter(types);
    if (FLibrary) Refresh();
}

void TLibraryFrame::SetOriginFilter(TBookOrigins origins) {
    FOriginFilter = origins;
    FModel->SetOriginFilter(origins);
    if (FLibrary) Refresh();
}

void TLibraryFrame::SetShowBuiltIn(bool show) {
    FShowBuiltIn = show;
    FModel->SetShowBuiltIn(show);
    if (FLibrary) Refresh();
}

void TLibraryFrame::SetViewMode(int32_t mode) {
    // The corrected mode is what gets stored: a call with 7 shows view 0 and writes 0.
    FViewMode = ValidViewMode(mode);
    FViewMenu->actions().at(FViewMode)->setChecked(true);
    if (FLibrary) Refresh();
    // Written even when no library is bound, so the choice is there for the next ReadViewMode.
    WriteViewMode();
}

// Tree state --------------------------------------------------------------------------------------

void TLibraryFrame::CaptureTreeState() {
    // An empty tree (the library is being rebuilt) keeps what was recorded before.
    if (FModel->rowCount() == 0) return;
    // Groups another view shows stay remembered.
    FTreeState->SaveTree(*FWalk, true);
}

void TLibraryFrame::ApplyTreeState() {
    // Reopening a group fires the same signal as a user's click. Without the flag UserExpanded
    // would also open sets below it that the user had closed.
    FProgrammaticExpand = true;
    FTreeState->RestoreTree(*FWalk);
    FProgrammaticExpand = false;
}

void TLibraryFrame::SaveTreeState() {
    if (FDesktopKey.empty()) return;
    // Takes in the tree as it is now, since the recorded state is otherwise as old as the last
    // refresh.
    CaptureTreeState();
    if (auto category = DesktopCategory(FDesktopKey)) FTreeState->SaveToCategory(*category);
}

void TLibraryFrame::ExpandAll() {
    FProgrammaticExpand = true;
    FTree->expandAll();
    FProgrammaticExpand = false;
}

void TLibraryFrame::CollapseAll() {
    FTree->collapseAll();
}

// Checks ------------------------------------------------------------------------------------------

void TLibraryFrame::GetCheckedBooks(TLibraryBookList& books) const {
    // Without a view the caller's list is left as it was.
    if (const TLibraryViewManager* view = FModel->ViewManager())
        CollectCheckedBooks(view->Root(), FModel->Checks(), FModel->LibraryBooks(), books);
}

void TLibraryFrame::UncheckAll() {
    // Also closes the tree, so that after SelectActiveBooks the branches opened are those
    // CheckBook needs to show its books.
    FTree->collapseAll();
    FModel->UncheckAll();
}

void TLibraryFrame::CheckBook(TBookID id) {
    TLibraryViewManager* view = FModel->ViewManager();
    if (!view) return;
    const TViewNode* node = FindCheckNode(view->Root(), id);
    // A book that the current view or filters leave out has no node, and the call then changes
    // nothing.
    if (!node) return;
    const QModelIndex index = FModel->IndexOf(*node);
    FProgrammaticExpand = true;
    // Starts at the parent, so the node itself is not opened; the loop ends at the invalid index
    // above the top level.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        FTree->expand(parent);
    FProgrammaticExpand = false;
    FTree->scrollTo(index);
    // Sets the mark rather than flipping it, so two active volumes that share one childless set
    // node leave it checked.
    FModel->SetNodeChecked(*node, true);
}

void TLibraryFrame::SelectActiveBooks(bool all) {
    if (!OnGetActiveBooks)
        throw EInternalException("TLibraryFrame: no OnGetActiveBooks (LibraryFrames)");
    // Asked before the old marks are cleared, so if the callback throws they are still in place.
    const std::vector<TBookID> active = OnGetActiveBooks();
    UncheckAll();
    // The new marks replace the old ones; with no active book everything stays unchecked.
    for (const TBookID& id : BooksToSelect(active, all)) CheckBook(id);
}

// Clicks ------------------------------------------------------------------------------------------

void TLibraryFrame::ClickNode(const QModelIndex& index) {
    const TViewNode* node = TLibraryTreeModel::Node(index);
    if (!node) return;
    const TClickTarget target =
        LibraryClickTarget(*node, FModel->LibraryBooks(), static_cast<bool>(OnBookClick),
                           static_cast<bool>(OnVolumeClick), FCheckBoxes);
    // The handlers can be called without a test: LibraryClickTarget was told which of them are set
    // and picks a book or volume click just for those.
    switch (target.Action) {
        case TClickAction::caBookClick:
            OnBookClick(target.Book);
            break;
        case TClickAction::caVolumeClick:
            OnVolumeClick(target.Book);
            break;
        case TClickAction::caToggleCheck:
            // A partly checked set becomes fully checked first: with one of three volumes checked,
            // a click checks all three and the next click clears them.
            FModel->SetNodeChecked(*node, FModel->Checks().State(*node) != TCheckState::csChecked);
            break;
        case TClickAction::caToggleExpand:
            FTree->setExpanded(index, !FTree->isExpanded(index));
            break;
        case TClickAction::caNone:
            break;
    }
}

void TLibraryFrame::EnterNode(const QModelIndex& index) {
    const TViewNode* node = TLibraryTreeModel::Node(index);
    if (!node) return;
    // Enter differs from a click: a volume under a set goes to OnBookClick too, a set node opens
    // or closes instead of standing for a book, and no check mark is changed.
    if (node->IsBookNode()) {
        if (OnBookClick) OnBookClick(node->Book);
        return;
    }
    FTree->setExpanded(index, !FTree->isExpanded(index));
}

void TLibraryFrame::UserExpanded(const QModelIndex& index) {
    const TViewNode* node = TLibraryTreeModel::Node(index);
    // What follows is for groups; opening a set by hand opens nothing else.
    if (!node || node->IsBookNode() || node->IsSetNode()) return;
    FProgrammaticExpand = true;
    // Looks at the group's direct children: a set that lacks a volume's file is opened along with
    // the group, so its volumes come into sight. Complete sets stay as they are.
    for (int32_t i = 0; i < node->ChildCount(); ++i) {
        const TViewNode& child = *node->GetChild(i);
        if (child.IsSetNode() && SetHasMissingVolumeFile(FModel->LibraryBooks(), *child.Set))
            FTree->expand(FModel->IndexOf(child));
    }
    FProgrammaticExpand = false;
}

// Local menu --------------------------------------------------------------------------------------

void TLibraryFrame::BuildLocalMenu(QMenu& menu) {
    // The menu object is reused; clear() deletes the actions it owns, and their connections go
    // with them.
    menu.clear();
    // Works from the current node, so ShowLocalMenu has to select the clicked one before calling
    // this.
    const TViewNode* node = TLibraryTreeModel::Node(FTree->currentIndex());
    if (!node) return;
    for (TLocalMenuItem item : LibraryLocalMenu(node, LibraryAccess(), FBookActions != nullptr)) {
        QAction* action = menu.addAction(QString::fromUtf8(LocalMenuCaption(item)));
        // A persistent index follows changes of the model while the menu is open. The handlers
        // look the node up again through it when they run, instead of keeping a node pointer that
        // a rebuild would leave dangling.
        const QPersistentModelIndex at(FTree->currentIndex());
        switch (item) {
            case TLocalMenuItem::lmUpdate:
                action->setObjectName("UpdateAction");
                action->setStatusTip(kUpdateBookHint);
                connect(action, &QAction::triggered, this, [this, at] {
                    RunGuarded("UpdateAction", [this, at] {
                        const TViewNode* n = TLibraryTreeModel::Node(at);
                        ILibraryBookActions* a = FBookActions;
                        if (!n || !a) return;
                        // The inner UpdateBooks is the rule that lists the node's books; the outer
                        // one is the command that acts on them.
                        a->UpdateBooks(UpdateBooks(*n, FModel->LibraryBooks()),
                                       n->IsSetNode() ? n->Set->LongName : std::string());
                    });
                });
                break;
            case TLocalMenuItem::lmDelete:
                action->setObjectName("DeleteFileAction");
                connect(action, &QAction::triggered, this, [this, at] {
                    // Read at the moment of the click, before the question appears, because Shift
                    // may be released by the time the user answers.
                    const bool forGood =
                        (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
                    RunGuarded("DeleteFileAction", [this, at, forGood] {
                        if (const TViewNode* n = TLibraryTreeModel::Node(at); n && n->IsBookNode())
                            DeleteBook(n->Book, forGood);
                    });
                });
                break;
            case TLocalMenuItem::lmProperties:
                action->setObjectName("PropertiesAction");
                connect(action, &QAction::triggered, this, [this, at] {
                    RunGuarded("PropertiesAction", [this, at] {
                        const TViewNode* n = TLibraryTreeModel::Node(at);
                        ILibraryBookActions* a = FBookActions;
                        if (!n || !a) return;
                        // For a set none of whose volumes has a file there is no book, and no
                        // window opens.
                        if (TLibraryBookPtr book = PropertiesBook(*n, FModel->LibraryBooks()))
                            a->ShowBookProperties(*book);
                    });
                });
                break;
        }
    }
}

void TLibraryFrame::ShowLocalMenu(const QPoint& at) {
    // A right click selects the node under it.
    const QModelIndex index = FTree->indexAt(at);
    if (index.isValid()) FTree->setCurrentIndex(index);
    // Created at the first right click and then kept, refilled for each later one.
    if (!FLocalMenu) {
        FLocalMenu = new QMenu(this);
        FLocalMenu->setObjectName("LocalMenu");
    }
    BuildLocalMenu(*FLocalMenu);
    // A group offers no items, so nothing pops up for it. The position is relative to the
    // viewport, not to the tree widget with its frame, hence the mapping.
    if (!FLocalMenu->isEmpty()) FLocalMenu->popup(FTree->viewport()->mapToGlobal(at));
}

void TLibraryFrame::DeleteBook(const TLibraryBookPtr& book, bool forGood) {
    // Checked again here whatever the menu offered; a book without a file has nothing to remove.
    if (!book || !CanDeleteBook(*book) || book->FileName.empty()) return;
    const std::string name = book->Title.empty() ? book->FileName : book->Title;
    // Any answer but Yes leaves the files alone.
    if (UserPrompter().Ask(TPromptKind::pkConfirmation,
                           FormatText(forGood ? kDeleteForGoodQuestion : kDeleteQuestion, name),
                           TPromptButtons::pbYesNo, TPromptAnswer::paNo) != TPromptAnswer::paYes)
        return;
    // One choice serves the book and its companions, so they all go to the trash or are all
    // removed for good.
    auto remove = [forGood](const std::string& file) {
        QFile f(QString::fromStdString(file));
        return forGood ? f.remove() : f.moveToTrash();
    };
    // The book's file goes first: if that fails, the word index and cross-reference file stay
    // beside it.
    if (!remove(book->FileName)) {
        UserPrompter().ShowMessage(TPromptKind::pkError, FormatText(kDeleteFailed, book->FileName));
        return;
    }
    for (const std::string& companion : DeleteCompanions(*book)) {
        std::error_code error;
        // The overload with an error code does not throw; if the check fails the companion is
        // skipped. A companion that cannot be removed does not stop the deletion.
        if (std::filesystem::exists(companion, error)) remove(companion);
    }
    if (!FLibrary) return;
    // Copied out so that the filter below captures the value and does not depend on the book,
    // which the sync may drop from the library.
    const TBookOrigin origin = book->Origin;
    const std::string folder = SyncFolderFor(origin, *FLibrary);
    if (folder.empty()) return;
    // The filter limits the sync to files of the deleted book's kind: after a verse list is
    // deleted, the HTML documents in the same folder are not taken for verse lists.
    SyncFolderWithLibrary(
        folder, [origin](const std::string& file) { return SyncFileAdmitted(origin, file); },
        origin, "", &FLibrary->Books());
}

// ------------------------------------------------------------------------------------------------

void NotifyLibraryChanged(TLibraryManager*) {
    // Does not look at the manager: the whole refresh is left to the shell, and without a shell
    // nothing happens.
    if (HasShell()) Shell().RescanAndRefresh();
}

}  // namespace orinthe
