/*
 * Gathers the references for a verse and shows them in a lazily read tree. A request runs from
 * SetVerseLater through the timer to SetVerse, which posts Gather; Gather fills the
 * cross-reference tree and hands its root to the view. Requests that arrive in between only
 * replace the pending verse, so the last one counts. The tree's nodes point into the gathered
 * data, which uses the selected books, so the view is emptied before either is replaced. A library
 * rebuild follows the same rule and brings the verse back afterwards.
 */
#include "reading/XRefs/XRefFrames.h"

#include <QApplication>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/TOCManagers.h"
#include "reading/XRefs/XRefPopups.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/LazyTreeModels.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

constexpr const char* kToolbarName = "XRefPaneToolbar";
constexpr const char* kRefLabel = "reflabel";
constexpr const char* kOptionsBtn = "optionsbtn";
constexpr const char* kTearOffBtn = "tearoffbtn";

}  // namespace

// Returns null, without raising, when there is no manager or the toolbar cannot be made; the
// windows then run without one.
TUIToolbar* CreateXRefToolbar(const char* name, QWidget* parent) {
    TToolbarManager* manager = ToolbarManager();
    if (!manager) return nullptr;
    try {
        return manager->CreateToolbar(name, parent);
    } catch (const std::exception& e) {
        AddAppLog(std::string("The toolbar ") + name + " could not be made: " + e.what());
        return nullptr;
    }
}

// The pane's nodes for the tree model; they are read when the view first asks.
class TXRefTreeNodes : public ITreeNodes {
  public:
    TLazyTreeModel Model{*this};

    TXRefPaneTree& Tree() { return FTree; }
    void Reset(TXRefViewNode* root) {
        // The nodes are exchanged in a callback of the model's reset, so they do not change behind
        // the model's back.
        Model.Reset([&] { FTree.Reset(root); });
    }
    void ShowLoading() {
        Model.Reset([&] { FTree.ResetLoading(); });
    }
    TXRefPaneNode* Node(const QModelIndex& index) {
        // An invalid index stands for the invisible root, as usual in Qt models.
        return index.isValid() ? &N(TLazyTreeModel::Node(index)) : &FTree.Root();
    }
    void RemoveDocument(const std::string& fileName) {
        FTree.ForgetDocument(fileName);
        // The same document can stand at several places, so the search repeats until no node is
        // left. It ends because each pass removes the node it found.
        while (TXRefPaneNode* node = FTree.FindDocument(fileName))
            Model.RemoveNode(node, [&] { FTree.Remove(*node); });
    }

    std::vector<void*> Children(void* node) override {
        // The model passes null for the root.
        TXRefPaneNode& n = node ? N(node) : FTree.Root();
        std::vector<void*> children;
        const int32_t count = FTree.ChildCount(n);
        for (int32_t row = 0; row < count; ++row) children.push_back(FTree.Child(n, row));
        return children;
    }
    bool HasChildren(void* node) override { return FTree.HasChildren(node ? N(node) : FTree.Root()); }
    QVariant Data(void* node, int, int role, bool expanded) override {
        try {
            const TNodeDisplay display = FTree.Display(N(node));
            switch (role) {
                case Qt::DisplayRole:
                case Qt::ToolTipRole:
                    return QString::fromStdString(display.Caption);
                case Qt::ForegroundRole:
                    // Kinds not named here return an empty value, which leaves the colour to the
                    // view.
                    if (display.Kind == TXRefNodeKind::nkHeading) return QColor(0, 128, 0);
                    if (display.Kind == TXRefNodeKind::nkReference) return QColor(Qt::blue);
                    return {};
                case Qt::DecorationRole:
                    if (display.Kind == TXRefNodeKind::nkBook)
                        return TreePicture("TreeBook", QStyle::SP_FileIcon);
                    if (display.Kind != TXRefNodeKind::nkGroup) return {};
                    return expanded ? TreePicture("TreeOpen", QStyle::SP_DirOpenIcon)
                                    : TreePicture("TreeClosed", QStyle::SP_DirClosedIcon);
                default:
                    return {};
            }
        } catch (const std::exception& e) {
            // The view calls this while painting, and an exception must not travel through Qt's
            // event code; the node is shown blank and the error logged.
            AddAppLog(std::string("A cross-reference node could not be shown: ") + e.what());
            return {};
        }
    }

  private:
    static TXRefPaneNode& N(void* node) { return *static_cast<TXRefPaneNode*>(node); }

    TXRefPaneTree FTree;
};

TXRefFrame::TXRefFrame(QWidget* parent)
    : TXRefFrame(LibraryManager(), CurrentDesktop() ? CurrentDesktop()->GetFolder() : std::string(),
                 parent) {
    // Tells the destructor that the library is the program's, which may be destroyed before this
    // pane.
    FProgramLibrary = true;
}

TXRefFrame::TXRefFrame(TLibraryManager* library, const std::string& desktopFolder, QWidget* parent)
    : QWidget(parent), FLibrary(library), FDesktopFolder(desktopFolder) {
    setObjectName("XRefFrame");
    resize(271, 381);
    // Build makes the node model that ReloadSelection resets, so it has to run first.
    Build();
    ReloadSelection();
    if (FLibrary) {
        FLibrary->OnRebuilding.Add(this, &TXRefFrame::LibraryRebuilding);
        FLibrary->OnChanged.Add(this, &TXRefFrame::LibraryChanged);
        FDocumentsFolder = FLibrary->GetFolder(static_cast<int32_t>(TBookOrigin::boMyDocument));
    }
    // Watches removals alone: a deleted document has to leave the tree even though no new verse
    // was asked for.
    if (FileNotifier() && !FDocumentsFolder.empty())
        FileNotifier()->Register(FDocumentsFolder, {TFileChangeKind::fcRemoved},
                                 TFileChangeEvent(this, &TXRefFrame::DocumentFileChanged));
}

TXRefFrame::~TXRefFrame() {
    if (FileNotifier())
        FileNotifier()->Unregister(TFileChangeEvent(this, &TXRefFrame::DocumentFileChanged));
    // The program's manager may have gone first at the end of the program.
    if (FLibrary && (!FProgramLibrary || LibraryManager() == FLibrary)) {
        Unsubscribe();
        FLibrary->OnRebuilding.Remove(this, &TXRefFrame::LibraryRebuilding);
        FLibrary->OnChanged.Remove(this, &TXRefFrame::LibraryChanged);
    }
    // The nodes are a member and are destroyed before the child view, which must not keep their
    // model.
    if (FTree) FTree->setModel(nullptr);
}

void TXRefFrame::Build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolbar = CreateXRefToolbar(kToolbarName, this);
    if (FToolbar) {
        layout->addWidget(FToolbar);
        const auto click = [this](TImageButton* button) {
            const std::string name = button ? button->Name() : std::string();
            RunGuarded(name, [&] {
                if (SameTextNoCase(name, kTearOffBtn)) {
                    if (OnTearOff) OnTearOff(this);
                } else if (SameTextNoCase(name, kOptionsBtn)) {
                    OptionsClick();
                }
            });
        };
        // Both kinds of click share one handler, so an entry acts the same from the toolbar and
        // from its menu.
        FToolbar->OnButtonClick = click;
        FToolbar->OnMenuClick = click;
    }
    FTree = new TCaptionTreeView(this);
    FTree->setObjectName("Tree");
    FTree->setHeaderHidden(true);
    FTree->setIndentation(10);
    FTree->setRootIsDecorated(true);
    FTree->setIconSize(QSize(16, 16));
    FTree->setAutoScroll(false);
    FTree->setMouseTracking(true);
    FTree->ShowsSelection = [] { return false; };
    FNodes = std::make_unique<TXRefTreeNodes>();
    // The model asks the view for the state, which chooses between the open and closed folder
    // pictures.
    FNodes->Model.IsExpanded = [this](const QModelIndex& index) {
        return FTree->isExpanded(index);
    };
    FTree->setModel(&FNodes->Model);
    FTree->setItemDelegate(new TCaptionTreeDelegate(FTree));
    // An entry is hot exactly when a click on it would yield a book and a value.
    FTree->IsHot = [this](const QModelIndex& index) {
        return FNodes->Tree().Click(*FNodes->Node(index)).has_value();
    };
    FTree->OnEntryClick = [this](const QModelIndex& index) {
        RunGuarded("XRefClick", [&] { EntryClick(index); });
    };
    // Expanding a single child raises this signal again, so a chain of only children opens down to
    // the first branching.
    connect(FTree, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { ExpandSingleChildren(index); });
    FPopups = new TXRefPopups(
        FTree, [this](const QModelIndex& index) { return FTree->IsHot(index); },
        [this](const QModelIndex& index) {
            const TXRefPaneNode& node = *FNodes->Node(index);
            // Other hot entries give an empty text; just the collections' references supply one
            // for the popup.
            return FNodes->Tree().IsCollectionReference(node) ? FNodes->Tree().Display(node).Caption
                                                              : std::string();
        });
    layout->addWidget(FTree, 1);

    FTimer = new QTimer(this);
    FTimer->setObjectName("LatentLocationTimer");
    // Starting a running timer restarts it, so it fires once the requests have paused.
    FTimer->setSingleShot(true);
    FTimer->setInterval(kXRefLatentInterval);
    connect(FTimer, &QTimer::timeout, this, [this] {
        RunGuarded("XRefLatentLocation", [this] {
            TBusyCursor wait;
            SetVerse(FLatentVerse);
        });
    });
}

QAbstractItemModel* TXRefFrame::Model() const {
    return &FNodes->Model;
}

TXRefPaneTree& TXRefFrame::PaneTree() {
    return FNodes->Tree();
}

// ---- the selection

void TXRefFrame::Subscribe() {
    if (!FLibrary || FSubscribed) return;
    // The library keeps a pointer to this list to add later books, so the list must be
    // unsubscribed before it is replaced. FSubscribed keeps the two calls paired however often
    // they run.
    FLibrary->Subscribe(&FSelection.Books, XRefSubscribedOrigins(FSelection));
    FSubscribed = true;
}

void TXRefFrame::Unsubscribe() {
    if (!FLibrary || !FSubscribed) return;
    FLibrary->Unsubscribe(&FSelection.Books);
    FSubscribed = false;
}

void TXRefFrame::ReloadSelection() {
    // The order matters: the library lets go of the list, the view of the nodes, and the old tree
    // is destroyed before the books it reads are exchanged.
    Unsubscribe();
    // The tree's nodes point into the old tree: the view lets go of them first.
    FNodes->Reset(nullptr);
    FXRefTree.reset();
    FSelection = FLibrary ? LoadXRefSelection(FLibrary->Books(), FDesktopFolder) : TXRefSelection{};
    // Takes pointers to the pane's own list and to the library's collections, or to an empty
    // member list without a library, so these have to outlive the tree.
    FXRefTree = std::make_unique<TCrossReferenceTree>(
        &FSelection.Books, FLibrary ? &FLibrary->XRefBooks() : &FNoXRefBooks,
        FLibrary ? &FLibrary->Sets() : nullptr,
        std::make_shared<TDocumentIndexUpkeep>(FDesktopFolder));
    FXRefTree->IncludeNotes = FSelection.PersonalNotes;
    Subscribe();
    // Marks that nothing is shown, or the next request for the same verse would be taken as
    // already done.
    FVerse = 0;
}

void TXRefFrame::LibraryRebuilding(TLibraryManager*) {
    // Holders of library books let go of them now; the books come back with OnChanged.
    FRebuilt = true;
    Unsubscribe();
    // The nodes go before the books they refer to. FVerse is left as it is, because LibraryChanged
    // reads it to restore the verse.
    FNodes->Reset(nullptr);
    FSelection.Books.Clear();
}

void TXRefFrame::LibraryChanged(TLibraryManager*) {
    // Changes without a preceding rebuild need no reload.
    if (!FRebuilt) return;
    FRebuilt = false;
    // A posted verse is newer than the one on show. It is read before ReloadSelection, which sets
    // FVerse to 0.
    const TVerseRef shown = FGatherPosted ? FPendingVerse : FVerse;
    ReloadSelection();
    if (!IsInvalidVerseRef(shown)) SetVerseLater(shown);
}

void TXRefFrame::DocumentFileChanged(const std::string& fileName, TFileChangeKind kind) {
    if (kind != TFileChangeKind::fcRemoved) return;
    FNodes->RemoveDocument(fileName);
}

// ---- verses

void TXRefFrame::SetVerseLater(TVerseRef verse) {
    // Three calls in quick succession lead to one SetVerse, with the third verse.
    FLatentVerse = verse;
    FTimer->start();
}

void TXRefFrame::SetVerse(TVerseRef verse) {
    if (FGatherPosted || FBusy) {
        // The gathering to come takes the last verse asked for.
        FPendingVerse = verse;
        // A request during a gathering has nothing posted to pick it up yet, so one further Gather
        // is posted; later requests just replace the verse.
        if (FBusy && !FGatherPosted) {
            FGatherPosted = true;
            PostCall(this, "XRefGather", [this] { Gather(); });
        }
        return;
    }
    // Zero means no verse is shown, and then the comparison must not hold the request back.
    if (FVerse != 0 && SameVerseKey(verse, FVerse)) return;
    FPendingVerse = verse;
    if (!FShownOnce) {
        FShownOnce = true;
        FNodes->ShowLoading();
        // Painted at once, since the gathering occupies the GUI thread and an ordinary update
        // would come too late.
        if (FTree->isVisible()) FTree->viewport()->repaint();
    }
    FGatherPosted = true;
    PostGuarded(this, "XRefGather", [this] { Gather(); });
}

void TXRefFrame::Gather() {
    // Cleared before the work, so that a request arriving during it can post the next Gather.
    FGatherPosted = false;
    const TVerseRef verse = FPendingVerse;
    if (IsInvalidVerseRef(verse) || !FXRefTree) return;
    // Checked again because the pending verse may have changed since posting: with A on show, a
    // request for B and then for A ends here with nothing to do.
    if (FVerse != 0 && SameVerseKey(verse, FVerse)) return;
    FBusy = true;
    ++FGatherCount;
    FVerse = verse;
    // SetVerse rebuilds the data the nodes point into, so the view drops them first.
    FNodes->Reset(nullptr);
    try {
        TBusyCursor wait;
        FXRefTree->SetVerse(verse);
    } catch (...) {
        // Both are reset before the error goes on: the pane accepts requests again, and the same
        // verse can be retried.
        FBusy = false;
        FVerse = 0;
        throw;
    }
    FBusy = false;
    ShowTree();
    FRefLabel = VerseRefToText(verse, 2, false);
    if (FToolbar && FToolbar->FindItem(kRefLabel)) FToolbar->SetLabelText(kRefLabel, FRefLabel);
    FPopups->Clear();
}

void TXRefFrame::ShowTree() {
    FNodes->Reset(FXRefTree->GetRootNode());
    ExpandSingleChildren(QModelIndex());
}

// With one group holding one book, both open; with two groups, both stay closed for the user to
// choose.
void TXRefFrame::ExpandSingleChildren(const QModelIndex& parent) {
    if (FNodes->Model.rowCount(parent) != 1) return;
    const QModelIndex child = FNodes->Model.index(0, 0, parent);
    if (FNodes->Model.hasChildren(child) && !FTree->isExpanded(child)) FTree->expand(child);
}

void TXRefFrame::ClearVerse() {
    // Stops a delayed request, while a Gather already posted finds verse 0 and returns, so neither
    // can refill the cleared pane.
    FTimer->stop();
    FPendingVerse = 0;
    FNodes->Reset(nullptr);
    if (FXRefTree) FXRefTree->ClearVerse();
    FVerse = 0;
    FRefLabel.clear();
}

void TXRefFrame::HideOptionButtons() {
    if (!FToolbar) return;
    // Hides just the items the toolbar has, as a customized one may lack either.
    for (const char* name : {kOptionsBtn, kTearOffBtn})
        if (FToolbar->FindItem(name)) FToolbar->HideItem(name);
}

// ---- the mouse

void TXRefFrame::EntryClick(const QModelIndex& index) {
    // Empty for entries that lead nowhere. A negative value asks for the book's notes, which the
    // receiver works out from the sign.
    const std::optional<TXRefClick> click = FNodes->Tree().Click(*FNodes->Node(index));
    if (click && OnXRefClick) OnXRefClick(click->Book, click->Value);
}

}  // namespace orinthe
