/*
 * Turns one section of a book into a caption tree and routes tree, toolbar and menu events to
 * moves within the book or between books. LoadBook opens the reader and ends in ShowSection,
 * through which later moves by headword, parameter or location also pass. ShowSection parses the
 * page into FRoot, and the lazy model in FNodes reads that same FRoot, so the outline is replaced
 * only through Rebuild. FPopupLink, the address of the pop-up last asked for, is shared by
 * hovering, tooltips, clicks and the context menu.
 */
#include "reading/Frames/TopicContentFrames.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

#include <utility>

#include "engine/Documents/TopicParser.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Readers/BookReadingUtils.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "reading/Frames/Core/TopicFrames.h"
#include "reading/Links/BookSelectors.h"
#include "reading/Links/Core/SmartLinkCore.h"
#include "reading/Links/SmartLinks.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/LazyTreeModels.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"

namespace orinthe {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The outline's nodes, over the frame's topic tree.
class TTopicTreeNodes : public ITreeNodes {
  public:
    // Keeps a reference to the frame's root, which must outlive this object. The frame declares
    // FRoot before FNodes, so the nodes are destroyed first.
    explicit TTopicTreeNodes(TTopicNode& root) : FRoot(root) {}

    // Members are initialised in declaration order, so FRoot is not bound yet while the model is
    // constructed; the model must not ask for nodes in its constructor.
    TLazyTreeModel Model{*this};
    // Applies to captions only. LoadBook sets it from the reader before the outline is rebuilt.
    bool Utf8 = true;
    std::function<std::string(const QModelIndex&)> Hint;

    // Clearing the root frees the topic nodes the model's indexes point to, so fill has to do it
    // inside the model's Reset, not on its own.
    void Rebuild(const std::function<void()>& fill) { Model.Reset(fill); }

    // An invalid index means the root here, whereas the frame's NodeOf returns null for it.
    const TTopicNode* Node(const QModelIndex& index) const {
        return index.isValid() ? &N(TLazyTreeModel::Node(index)) : &FRoot;
    }

    // A null node stands for the invisible root. The pointers handed out stay owned by the topic
    // tree and are good until the next Rebuild.
    std::vector<void*> Children(void* node) override {
        TTopicNode& n = node ? N(node) : FRoot;
        std::vector<void*> children;
        for (int32_t i = 0; i < n.GetChildCount(); ++i) children.push_back(n.GetChild(i));
        return children;
    }
    bool HasChildren(void* node) override { return (node ? N(node) : FRoot).GetChildCount() > 0; }
    // Needs a real node: null is not mapped to the root as it is in Children and HasChildren. The
    // column is ignored.
    QVariant Data(void* node, int, int role, bool expanded) override {
        const TTopicNode& n = N(node);
        switch (role) {
            case Qt::DisplayRole:
                return Q(TopicCaptionText(n.Caption, Utf8));
            case Qt::ToolTipRole:
                return Hint ? Q(Hint(Model.IndexOf(node))) : QVariant();
            case Qt::ForegroundRole:
                if (!n.Link.empty()) return QApplication::palette().color(QPalette::Link);
                return {};
            case Qt::DecorationRole:
                // Folder pictures are for plain nodes with children. A link gets none even if it
                // has children, because a click on it follows the link and does not open it.
                if (n.GetChildCount() == 0 || !n.Link.empty()) return {};
                return QApplication::style()->standardIcon(expanded ? QStyle::SP_DirOpenIcon
                                                                    : QStyle::SP_DirClosedIcon);
            default:
                return {};
        }
    }

  private:
    static TTopicNode& N(void* node) { return *static_cast<TTopicNode*>(node); }

    TTopicNode& FRoot;
};

// Without a toolbar manager FToolbar and FNavigator stay null and the frame still works, which is
// why later methods test them. With a toolbar, a missing Navigator is an error raised at once.
TTopicContentFrame::TTopicContentFrame(TExportContainerFactory exports, QWidget* parent)
    : TContentFrame(parent),
      FPopupCache(kTopicPopupCacheSize, SmartLinkVerseSource()),
      FExports(std::move(exports)) {
    setProperty(kHelpContextProperty, kTopicHelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (TToolbarManager* manager = ToolbarManager()) {
        FToolbar = manager->CreateToolbar("TopicToolbar");
        layout->addWidget(FToolbar);
        FNavigator = dynamic_cast<TVirtualCombo*>(FToolbar->FindEdit("Navigator"));
        if (!FNavigator)
            throw EInternalException("TopicToolbar has no Navigator (TopicContentFrames)");
        FToolbar->OnButtonClick = [this](TImageButton* sender) {
            if (!sender) return;
            const std::string name = sender->Name();
            RunGuarded(name, [&] { ButtonClick(name); });
        };
        FToolbar->OnNavigate = [this](QWidget*) {
            RunGuarded("Topic headword", [this] { ComboNavigate(); });
        };
    }
    FTree = new TCaptionTreeView(this);
    FTree->setObjectName("TopicTree");
    FTree->setHeaderHidden(true);
    FTree->setMouseTracking(true);
    FTree->setRootIsDecorated(true);
    FTree->setItemDelegate(new TCaptionTreeDelegate(FTree));
    // NodeClicked opens and closes folders itself, so the view's own toggling is off; with both
    // active a single click could undo itself.
    FTree->SetTogglesFolders(false);
    FTree->setAutoScroll(false);
    FNodes = std::make_unique<TTopicTreeNodes>(FRoot);
    FNodes->Hint = [this](const QModelIndex& index) { return NodeHint(index); };
    // The open or closed state lives in the view, not in the topic nodes, so the model has to ask
    // for it here.
    FNodes->Model.IsExpanded = [this](const QModelIndex& index) {
        return FTree->isExpanded(index);
    };
    FTree->setModel(&FNodes->Model);
    FTree->IsHot = [this](const QModelIndex& index) {
        const TTopicNode* node = NodeOf(index);
        return node && !node->Link.empty();
    };
    FTree->OnEntryClick = [this](const QModelIndex& index) {
        RunGuarded("Topic entry", [&] { NodeClicked(index); });
    };
    FTree->OnHotChange = [this](const QModelIndex& index) { HotChanged(index); };
    // Qt delivers mouse presses in an item view to its viewport, so a filter on the tree itself
    // would not see them.
    FTree->viewport()->installEventFilter(this);
    layout->addWidget(FTree, 1);

    FMenu = new QMenu(this);
    FMenu->setObjectName("TopicsPopupMenu");
    QAction* copy = FMenu->addAction("&Copy");
    copy->setStatusTip("Copy to clipboard");
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, [this] { RunGuarded("Copy", [this] { Copy(); }); });
    FMenu->addSeparator();
    QAction* expand = FMenu->addAction("&Expand All");
    expand->setStatusTip("Expand all Entries");
    connect(expand, &QAction::triggered, this, [this] { ExpandAll(); });
    QAction* collapse = FMenu->addAction("C&ollapse All");
    connect(collapse, &QAction::triggered, this, [this] { CollapseAll(); });
    FMenu->addSeparator();
    QAction* print = FMenu->addAction("&Print");
    print->setStatusTip("Send Topic to Printer");
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this,
            [this] { RunGuarded("Print", [this] { Print(false); }); });
    FTree->setContextMenuPolicy(Qt::CustomContextMenu);
    // The pop-up is dropped before the menu opens. Emptying FPopupLink as well lets the next hover
    // over the same link show it again.
    connect(FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        ResetSmartLinks();
        FPopupLink.clear();
        FMenu->popup(FTree->viewport()->mapToGlobal(at));
    });
}

TTopicContentFrame::~TTopicContentFrame() {
    if (!FPopupLink.empty()) ResetSmartLinks();
    // Taking the model away below may change the hot entry; with the callback cleared that cannot
    // reach HotChanged during destruction.
    FTree->OnHotChange = nullptr;
    // The model goes with the frame's members, before the tree.
    FTree->setModel(nullptr);
    if (FReader) FReader->Close();
}

// The press is only observed: the result comes from the base class, so closing the lists does not
// use up the click.
bool TTopicContentFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FTree->viewport() && event->type() == QEvent::MouseButtonPress)
        CloseDropDowns();
    return TContentFrame::eventFilter(watched, event);
}

// ---- the book

void TTopicContentFrame::LoadBook(const TLibraryBookPtr& book) {
    // Refused before any state changes, so the book shown so far stays intact.
    if (!book) throw EInternalException("LoadBook needs a library book (TopicContentFrames)");
    // A set volume is read through its set's reader: positions are set-wide.
    std::shared_ptr<IBookReader> reader = OpenBookReader(book);
    // The new reader is opened first, so a failure to open leaves the old one in use. Two volumes
    // of a set can share one reader, and closing it here would close the one about to be shown.
    if (FReader && FReader != reader) FReader->Close();
    FReader = std::move(reader);
    BookID = book->GetBookID();
    // The encoding flag, the emptied verse cache and the headword list all have to belong to the
    // new book before ShowSection builds the tree and writes into the headword box.
    FNodes->Utf8 = FReader->IsUTF8();
    FPopupCache.Clear();
    if (FToolbar)
        FToolbar->SetListManager(std::make_shared<TTopicHeadwordList>(FReader->GetMainTopics()));
    ShowSection(TopicStartPosition(*FReader, Params));
    FTitle = book->Title;
    FShortName = book->GetShortName();
}

void TTopicContentFrame::SwitchBook(const TLibraryBookPtr& book) {
    // The position and the section parameter belong to the old book. The parameter must go before
    // LoadBook, which takes the start position from Params; the caption is announced last because
    // LoadBook sets the title.
    FPosition = -1;
    RemoveParam(Params, kSecParam);
    LoadBook(book);
    CaptionChanged();
}

void TTopicContentFrame::ShowSection(int32_t position) {
    if (!FReader) return;
    // The pop-up belongs to a node that is about to be destroyed, so it goes before the outline is
    // replaced.
    ResetSmartLinks();
    FPopupLink.clear();
    const int32_t section = FReader->SectionFromPosition(position);
    std::string page;
    // Reserves the page size plus one byte, with negative sizes counted as 0. A size of 1200
    // reserves 1201 and a size of -2 reserves 1; unclamped, -2 would become a huge size_t and
    // reserve would throw.
    page.reserve(static_cast<size_t>(std::max(FReader->GetPageSize(section, "</head>", {}), 0)) +
                 1);
    FReader->GetPage(section, page, "</head>", {});
    // Set only once the page has been read, so if reading raises, the position still matches the
    // outline on show.
    FPosition = position;
    FNodes->Rebuild([&] {
        FRoot.ClearChildren();
        ParseTopicOutline(page, FRoot);
    });
    // An empty outline has no first node to open or select, and the focus then stays where it was.
    if (FRoot.GetChildCount() > 0) {
        const QModelIndex first = FNodes->Model.index(0, 0, {});
        FTree->expand(first);
        FTree->setCurrentIndex(first);
        FTree->setFocus();
    }
    // Keeps the headword box in step with moves that did not start there. ExportTitle and
    // CopyInterbookLink take their headword from this box. Without a contents reader or a matching
    // entry the old text stays.
    if (auto toc = FReader->GetTOCReader(); toc && FNavigator) {
        const int32_t entry = toc->FindByPosition(position, true);
        if (entry >= 0) {
            FNavigator->BeginUpdate();
            FNavigator->SetDisplayText(toc->GetCaption(entry));
            FNavigator->EndUpdate();
        }
    }
    // Comes last, so a section that could not be read leaves no history entry.
    AddToHistory(BookID, position);
}

void TTopicContentFrame::ComboNavigate() {
    if (!FReader || !FNavigator) return;
    auto toc = FReader->GetTOCReader();
    if (!toc) return;
    // Looks up the text in the box, not a list index. When no entry is found the section on show
    // stays.
    const int32_t entry = toc->FindByName(NavigatorText(), -1, true);
    if (entry < 0) return;
    // A set's contents give set-wide positions already.
    ShowSection(toc->GetEntryPosition(entry));
    // ShowSection focuses the tree only for an outline with nodes; this covers an empty one too.
    FTree->setFocus();
}

std::string TTopicContentFrame::NavigatorText() const {
    return FNavigator ? FNavigator->text().toStdString() : std::string();
}

void TTopicContentFrame::ExpandAll() {
    FTree->expandAll();
}

void TTopicContentFrame::CollapseAll() {
    FTree->collapseAll();
}

void TTopicContentFrame::ButtonClick(const std::string& name) {
    if (SameTextNoCase(name, "SelectBookBtn")) {
        // The chosen book arrives through a callback that may run after the frame is gone. The
        // QPointer turns null then, where a captured this would dangle.
        QPointer<TTopicContentFrame> self(this);
        SelectBook(BookID, FToolbar ? FToolbar->FindItem(name) : nullptr,
                   [self](const TLibraryBookPtr& book) {
                       if (!self) return;
                       RunGuarded("Select book", [&] { self->SwitchBook(book); });
                   });
    } else if (SameTextNoCase(name, "ExpandBtn")) {
        ExpandAll();
    } else if (SameTextNoCase(name, "CollapseBtn")) {
        CollapseAll();
    }
}

// ---- the tree

const TTopicNode* TTopicContentFrame::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? FNodes->Node(index) : nullptr;
}

// Walks down from the invalid index, which is the root: {0, 2} takes the first top node and then
// its third child, and an empty path returns the root's invalid index.
QModelIndex TTopicContentFrame::IndexAt(std::initializer_list<int> path) const {
    QModelIndex index;
    for (int row : path) index = FNodes->Model.index(row, 0, index);
    return index;
}

void TTopicContentFrame::NodeClicked(const QModelIndex& index) {
    const TTopicNode* node = NodeOf(index);
    if (!node) return;
    // The order of the cases matters. Ctrl with the authoring switch wins over following a link,
    // and a link wins over toggling, so a click on a link with children never opens it. A plain
    // node without children does nothing.
    if ((QApplication::keyboardModifiers() & Qt::ControlModifier) && HasSwitch("authoring")) {
        CopyInterbookLink();
    } else if (!node->Link.empty()) {
        // Records the place being left before the link leads away from it.
        AddToHistory(BookID, FPosition);
        ResetSmartLinks();
        FPopupLink.clear();
        // Link text is always read as UTF-8, while captions follow the book's own flag. Following
        // the link may rebuild the outline, so node must not be used after this call.
        FollowLink(TopicCaptionText(node->Link, true));
    } else if (node->GetChildCount() > 0) {
        FTree->setExpanded(index, !FTree->isExpanded(index));
    }
}

void TTopicContentFrame::CopyInterbookLink() {
    // Built from the short title and the headword, not from the clicked node: "Topics" and "Faith"
    // give "Topics: Faith", whichever entry of the section was clicked.
    const std::string caption = GetShortCaption() + ": " + NavigatorText();
    const std::string link = BuildTOCAnchor(BookID, NavigatorText(), caption);
    QApplication::beep();
    QApplication::clipboard()->setText(Q(link));
    if (HasShell()) Shell().ShowStatusText("Interbook link copied -->> " + caption);
}

void TTopicContentFrame::HotChanged(const QModelIndex& index) {
    const TTopicNode* node = NodeOf(index);
    TSmartLinkManager* popups = SmartLinkManager();
    if (node && !node->Link.empty()) {
        const std::string address =
            VersePopupAddress(TopicCaptionText(node->Link, true), {},
                              TopicCaptionText(node->Caption, FNodes->Utf8));
        // The same link again needs no second pop-up. Without a manager nothing is shown, so
        // FPopupLink is left unset.
        if (address == FPopupLink || !popups) return;
        // Set before the pop-up is asked for, so that NodeHint already holds back its tooltip for
        // this link.
        FPopupLink = address;
        // The label's rectangle is in viewport coordinates and is moved to screen coordinates.
        // Only the right edge then shifts, so a label 100 pixels wide gives a rectangle of 102.
        QRect rect = FTree->LabelRect(index);
        rect.moveTopLeft(FTree->viewport()->mapToGlobal(rect.topLeft()));
        rect.setRight(rect.right() + 2);
        popups->ShowPopup(address, rect);
    } else if (!FPopupLink.empty()) {
        // Another entry, no entry or out of the tree: the pop-up goes.
        FPopupLink.clear();
        if (popups) popups->HidePopup();
    }
}

std::string TTopicContentFrame::NodeHint(const QModelIndex& index) {
    const TTopicNode* node = NodeOf(index);
    if (!node) return {};
    const std::string caption = TopicCaptionText(node->Caption, FNodes->Utf8);
    if (node->Link.empty() || !SmartLinkManager()) return caption;
    // Must be built exactly as in HotChanged, or the comparison with FPopupLink below would not
    // match.
    const std::string address = VersePopupAddress(TopicCaptionText(node->Link, true), {}, caption);
    // The pop-up beside the node shows (or is about to show) the verses; a tip would cover it.
    if (address == FPopupLink) return {};
    // Tooltips are requested by Qt through the model, and an exception must not travel through
    // Qt's event handling. A failed lookup is logged and the caption serves as the tip.
    try {
        const std::string verses =
            FPopupCache.Lookup(SmartLinkManager()->Core().DefaultBible, address);
        if (!verses.empty() && verses != kNoScriptureLink) return verses;
    } catch (const std::exception& e) {
        AddAppLog(std::string("The verses of a topic link could not be read: ") + e.what());
    }
    return caption;
}

std::string TTopicContentFrame::ExportTitle() const {
    return TopicExportTitle(FTitle, NavigatorText());
}

// ---- TContentFrame

void TTopicContentFrame::ParamsChanged() {
    TContentFrame::ParamsChanged();
    // Before the first book there is no reader; LoadBook reads the same Params later, so nothing
    // is lost.
    if (FReader) ShowSection(TopicStartPosition(*FReader, Params));
}

void TTopicContentFrame::GoToLocation(TBookID bookID, int32_t position) {
    TContentFrame::GoToLocation(bookID, position);
    if (bookID != BookID) {
        TLibraryManager* library = LibraryManager();
        TLibraryBookPtr book = library ? library->Books().FindByID(bookID) : nullptr;
        // A book the library lost: the view stays where it is.
        if (!book) return;
        SwitchBook(book);
    }
    // After a switch LoadBook has already shown the new book's start; this call replaces it with
    // the position asked for.
    ShowSection(position);
}

std::string TTopicContentFrame::GetContentURL() {
    if (!FReader) return {};
    return GetTopicFrameContentURL(BookID, FPosition);
}

void TTopicContentFrame::CloseDropDowns() {
    TContentFrame::CloseDropDowns();
    if (FNavigator) CloseVirtualComboList(*FNavigator);
}

void TTopicContentFrame::SetDragHandlers(const TStartDrag& startDrag) {
    ConnectGrabHandle(FToolbar ? FToolbar->FindItem("grabhandle") : nullptr, startDrag);
}

void TTopicContentFrame::Print(bool preview) {
    TContentFrame::Print(preview);
    // The exporter gets the parsed nodes, not the view, so collapsed branches make no difference
    // to the output.
    TTopicsExport exporter(ExportTitle(), FRoot, FNodes->Utf8);
    PrintExport(FExports, exporter, preview);
}

void TTopicContentFrame::Copy() {
    // Returns after its own copy so that the base copy does not run as well.
    if (FTree->hasFocus()) {
        TTopicsExport exporter(ExportTitle(), FRoot, FNodes->Utf8);
        CopyExportToClipboard(FExports, exporter);
        return;
    }
    TContentFrame::Copy();
}

uint32_t TTopicContentFrame::GetCapabilities() {
    return TContentFrame::GetCapabilities() | kCapabilityPrint;
}

void TTopicContentFrame::AfterShow() {
    TContentFrame::AfterShow();
    FTree->setFocus();
}

void TTopicContentFrame::AppDeactivated() {
    TContentFrame::AppDeactivated();
    if (FNavigator) CloseVirtualComboList(*FNavigator);
}

void InstallTopicFrame(TBookOpener& opener, const TExportContainerFactory& exports) {
    // The factory is captured by value because the opener calls the lambda after this function has
    // returned.
    opener.SetFactory(TFrameKind::fkTopic,
                      [exports] { return std::make_unique<TTopicContentFrame>(exports); });
}

}  // namespace orinthe
