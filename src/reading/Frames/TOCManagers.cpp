/*
 * Shows a book's contents as a tree, with a row of buttons that narrow it to chosen tours. The
 * book's reader supplies entries, captions and tour pictures; FState decides which positions and
 * entries are worth acting on and which tour buttons are down. The tree's nodes mirror the reader
 * under its present filter, so the filter is changed first, the nodes are rebuilt next, and an
 * entry is selected last.
 */
#include "reading/Frames/TOCManagers.h"

#include <QApplication>
#include <QBitmap>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <map>

#include "foundation/Logs/AppLogs.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/LazyTreeModels.h"
#include "shell/Toolbars/ChevronManagers.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "ui/BrowserSchemes.h"

namespace orinthe {

namespace {

constexpr int kPanelHeight = 24;
constexpr int kButtonWidth = 22;
constexpr int kButtonHeight = 20;
constexpr int kTourGap = 4;
constexpr const char* kAllEntriesHint = "Show all TOC elements";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QPixmap TreePicture(const char* name, QStyle::StandardPixmap fallback) {
    if (TToolbarManager* manager = ToolbarManager()) {
        try {
            return manager->Pictures().LoadPicture(name);
        } catch (const std::exception&) {
            // An older resource folder: the style's picture stands in.
        }
    }
    // Each pane asks for the same few: the style draws each once (again after a change of style).
    // Kept to the end: pictures are not freed after the application object.
    static const QStyle* drawnBy = nullptr;
    static auto* drawn = new std::map<QStyle::StandardPixmap, QPixmap>;
    QStyle* style = QApplication::style();
    if (style != drawnBy) {
        drawn->clear();
        drawnBy = style;
    }
    auto it = drawn->find(fallback);
    if (it == drawn->end())
        it = drawn->emplace(fallback, style->standardIcon(fallback).pixmap(16, 16)).first;
    return it->second;
}

QPixmap LoadTourPicture(const std::string& baseFolder, const std::string& file) {
    const auto path = ResolveInside(baseFolder, file);
    QImage image;
    if (!path || !image.load(QString::fromStdString(path->string()))) {
        AddAppLog("The tour picture \"" + file + "\" could not be read; a stand-in is shown");
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16);
    }
    QPixmap picture = QPixmap::fromImage(image);
    // The colour of the top-left pixel is transparent.
    picture.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, 0))));
    return picture;
}

// The contents' nodes: an entry's children are read from the book when the tree first asks for
// them.
class TTOCTreeNodes : public ITreeNodes {
  public:
    struct TNode {
        int32_t Entry = -1;
        std::vector<std::unique_ptr<TNode>> Children;
    };

    TLazyTreeModel Model{*this};

    // The old nodes are freed inside the reset, because the view's indexes point at them. The
    // reader comes by value, so Rebuild can pass FTOC itself while FTOC is being assigned.
    void SetReader(std::shared_ptr<ITOCReader> toc) {
        Model.Reset([&] {
            FTOC = std::move(toc);
            FRoot = std::make_unique<TNode>();
        });
    }
    void Rebuild() { SetReader(FTOC); }

    // Gives -1 for an invalid index, the same number the root node carries.
    static int32_t Entry(const QModelIndex& index) {
        return index.isValid() ? N(TLazyTreeModel::Node(index)).Entry : -1;
    }

    std::vector<void*> Children(void* node) override {
        TNode& n = node ? N(node) : *FRoot;
        // The first request fills the node and later ones reuse it; a node without children asks
        // the reader again each time. The root's entry of -1 fetches the top entries. The pointers
        // returned stay owned by the node and die with the next SetReader.
        if (n.Children.empty() && FTOC) {
            for (int32_t entry : FTOC->GetChildren(n.Entry)) {
                n.Children.push_back(std::make_unique<TNode>());
                n.Children.back()->Entry = entry;
            }
        }
        std::vector<void*> children;
        for (const auto& child : n.Children) children.push_back(child.get());
        return children;
    }
    bool HasChildren(void* node) override {
        // Asks the reader directly, so drawing a folder's arrow does not create nodes for its
        // children.
        return FTOC && FTOC->HasChildren(node ? N(node).Entry : FRoot->Entry);
    }
    QVariant Data(void* node, int, int role, bool expanded) override {
        if (!FTOC) return {};
        switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
                return Q(FTOC->GetCaption(N(node).Entry));
            case Qt::DecorationRole:
                // Entries without children get no picture; for folders the open state chooses
                // between the two.
                if (!Model.hasChildren(Model.IndexOf(node))) return {};
                return expanded ? TreePicture("TreeOpen", QStyle::SP_DirOpenIcon)
                                : TreePicture("TreeClosed", QStyle::SP_DirClosedIcon);
            default:
                return {};
        }
    }

  private:
    static TNode& N(void* node) { return *static_cast<TNode*>(node); }

    std::shared_ptr<ITOCReader> FTOC;
    std::unique_ptr<TNode> FRoot = std::make_unique<TNode>();
};

TTOCManager::TTOCManager(QWidget* parent) : QWidget(parent) {
    setObjectName("TOCManager");
    resize(230, 465);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FToolPanel = new QWidget(this);
    FToolPanel->setObjectName("ToolPanel");
    FToolPanel->setFixedHeight(kPanelHeight);
    layout->addWidget(FToolPanel);
    const auto makeButton = [this](const char* name, const char* hint, QPixmap picture, int left) {
        auto* button = new TImageButton(FToolPanel);
        button->setObjectName(name);
        button->SetHint(hint);
        button->SetPicture(picture);
        button->setGeometry(left, 1, kButtonWidth, kButtonHeight);
        return button;
    };
    FExpandBtn = makeButton("ExpandBtn", "Expand all folders",
                            TreePicture("ExpandAll", QStyle::SP_ArrowDown), 0);
    FCollapseBtn = makeButton("CollapseBtn", "Collapse all folders",
                              TreePicture("CollapseAll", QStyle::SP_ArrowUp), kButtonWidth);
    FExpandBtn->OnClick = [this](TImageButton*) { ExpandAll(); };
    FCollapseBtn->OnClick = [this](TImageButton*) { CollapseAll(); };

    FTree = new TCaptionTreeView(this);
    FTree->setObjectName("Tree");
    FTree->setIndentation(12);
    FTree->setRootIsDecorated(true);
    FTree->setIconSize(QSize(16, 16));
    FTree->setAutoScroll(true);
    // Entries keep their whole captions; a wide one scrolls the pane sideways.
    FTree->header()->setStretchLastSection(false);
    FTree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    FNodes = std::make_unique<TTOCTreeNodes>();
    // The model cannot know which rows are open; the tree answers, so that a folder's picture
    // follows its state.
    FNodes->Model.IsExpanded = [this](const QModelIndex& index) {
        return FTree->isExpanded(index);
    };
    FTree->setModel(&FNodes->Model);
    // Entries are links; folders are not underlined.
    FTree->IsHot = [this](const QModelIndex& index) { return !FNodes->Model.hasChildren(index); };
    FTree->OnEntryClick = [this](const QModelIndex& index) {
        if (OnSelectEntry) OnSelectEntry(TTOCTreeNodes::Entry(index));
    };
    layout->addWidget(FTree, 1);
    RegisterChevronPanel(FToolPanel);
}

// The panel is a child widget and still exists here; it must leave the chevron manager before the
// base class deletes it.
TTOCManager::~TTOCManager() {
    UnregisterChevronPanel(FToolPanel);
}

// The tour filter is cleared before the nodes take the reader, so a filter left on it does not
// hide entries in the new tree. A null reader leaves an empty tree without tour buttons.
void TTOCManager::SetReader(std::shared_ptr<IBookReader> reader) {
    FReader = std::move(reader);
    FTOC = FReader ? FReader->GetTOCReader() : nullptr;
    FTours = FReader ? FReader->GetToursReader() : nullptr;
    if (FTOC) FTOC->SetTourFilter({});
    FNodes->SetReader(FTOC);
    BuildTourButtons();
}

void TTOCManager::Reset() {
    FState.Reset();
    // The nodes are rebuilt only if a filter was on; an unfiltered tree keeps its open folders.
    // The tour buttons are made anew in both cases, which puts the button for all entries down
    // again.
    if (FTOC && FTOC->IsFiltered()) {
        FTOC->SetTourFilter({});
        FNodes->Rebuild();
    }
    BuildTourButtons();
}

void TTOCManager::SelectPosition(int32_t position) {
    if (!FTOC || !FState.TakePosition(position)) return;
    SelectEntry(FTOC->FindByPosition(position, true));
}

void TTOCManager::SelectEntry(int32_t entry) {
    // TakeEntry comes first in the test, so the state is told of the entry even when the pane is
    // hidden and nothing is selected.
    if (!FState.TakeEntry(entry) || !isVisible() || !FTOC) return;
    const QModelIndex index = FNodes->Model.IndexOfPath(EntryRowPath(*FTOC, entry));
    if (!index.isValid()) return;
    // Opens every folder above the entry, from its parent up to the top row, so that the entry has
    // a visible row to scroll to.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) FTree->expand(p);
    // Centring also scrolls sideways when the entry is wider than the pane, which cuts off the
    // roots' arrows: only the rows move.
    const int sideways = FTree->horizontalScrollBar()->value();
    FTree->setCurrentIndex(index);
    FTree->scrollTo(index, QAbstractItemView::PositionAtCenter);
    FTree->horizontalScrollBar()->setValue(sideways);
}

void TTOCManager::SelectTour(int32_t index) {
    if (index < 0 || index >= FState.TourCount()) return;
    // Place 0 holds the button for all entries, so tour 0 is button 1. A button already down is
    // not clicked, which keeps a tour that is already chosen from being switched off.
    TImageButton* button = FTourButtons[static_cast<size_t>(index) + 1];
    if (button->State() != bsDown) button->Click();
}

void TTOCManager::ExpandFirstRoot() {
    const QModelIndex first = FNodes->Model.index(0, 0);
    if (first.isValid()) FTree->expand(first);
}

void TTOCManager::ExpandAll() {
    FTree->expandAll();
}

void TTOCManager::CollapseAll() {
    FTree->collapseAll();
}

int32_t TTOCManager::CurrentEntry() const {
    return TTOCTreeNodes::Entry(FTree->currentIndex());
}

// Replaces all tour buttons. The panel is taken from the chevron manager before the old buttons
// are deleted and given back once the new ones stand, so it is not registered with buttons about
// to vanish. A book without tours gets no buttons at all, not even the one for all entries.
void TTOCManager::BuildTourButtons() {
    FToolPanel->show();
    UnregisterChevronPanel(FToolPanel);
    for (auto it = FTourButtons.rbegin(); it != FTourButtons.rend(); ++it) delete *it;
    FTourButtons.clear();
    const int32_t count = FTours ? FTours->GetTourCount() : 0;
    FState.SetTourCount(count);
    if (count > 0) {
        const auto makeButton = [this](int32_t tag, int left, const std::string& hint,
                                       const QPixmap& picture) {
            auto* button = new TImageButton(FToolPanel);
            button->SetTwoState(true);
            button->SetMark(true);
            button->SetTag(tag);
            button->SetHint(hint);
            button->SetPicture(picture);
            button->setGeometry(left, FCollapseBtn->y(), kButtonWidth, kButtonHeight);
            button->OnClick = [this](TImageButton* b) { TourButtonClick(b); };
            button->show();
            FTourButtons.push_back(button);
            return button;
        };
        TImageButton* all =
            makeButton(0, FCollapseBtn->x() + FCollapseBtn->width() + kTourGap, kAllEntriesHint,
                       TreePicture("SelectAll", QStyle::SP_FileDialogListView));
        all->SetState(bsDown);
        for (int32_t t = 0; t < count; ++t) {
            const TTourRecord tour = FTours->GetTour(t);
            // With the collapse button at 22 and 22 wide, the button for all entries stands at 22
            // + 22 + 4 = 48, and the tours follow at 48 + 22 + 4 = 74, then 96, 118 and so on. The
            // tag is one above the tour's index, as 0 marks all entries.
            makeButton(t + 1, all->x() + all->width() + t * kButtonWidth + kTourGap,
                       std::string(tour.Title),
                       LoadTourPicture(FReader ? FReader->GetBaseFolder() : std::string(),
                                       std::string(tour.ImageFile)));
        }
    }
    RegisterChevronPanel(FToolPanel);
}

// Passes the click to FState and then sets every button from it, the clicked one included, so the
// state has the last word on what is down. The buttons must not be rebuilt from here, since the
// clicked one is still running its OnClick.
void TTOCManager::TourButtonClick(TImageButton* button) {
    FState.TourClicked(button->Tag(), button->State() == bsDown);
    FTourButtons.front()->SetState(FState.AllDown() ? bsDown : bsUp);
    // Button i stands for tour i - 1: button 3 shows the state of tour 2.
    for (size_t i = 1; i < FTourButtons.size(); ++i)
        FTourButtons[i]->SetState(FState.TourDown(static_cast<int32_t>(i) - 1) ? bsDown : bsUp);
    // The filter must be set before Rebuild, because the new nodes read their children through it.
    if (FTOC) FTOC->SetTourFilter(FState.Filter());
    Rebuild();
}

void TTOCManager::Rebuild() {
    FNodes->Rebuild();
    // The rebuild drops the selection and the open folders; selecting again opens the way to the
    // entry the state hands back. It has to come second, as its index must point at the new nodes.
    SelectEntry(FState.TakeReselect());
}

}  // namespace orinthe
