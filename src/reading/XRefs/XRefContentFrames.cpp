/*
 * Fills a two-level tree from one collection for the current verse and turns clicks on it into
 * links. A verse comes from the location box, the step buttons, the sync manager or the window's
 * parameters, and ShowVerse is where they meet: it refills the items, the tree, the location and
 * the "ref" parameter together. Verses chosen in the window are posted to linked windows after
 * they were shown; received ones are not posted on. The second window only wraps the pane and
 * passes its clicks on as links.
 */
#include "reading/XRefs/XRefContentFrames.h"

#include <QPointer>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/BibleContentFrames.h"
#include "reading/Links/BookSelectors.h"
#include "reading/XRefs/XRefFrames.h"
#include "reading/XRefs/XRefPopups.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/ComboPopups.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"

namespace orinthe {

namespace {

constexpr const char* kToolbarName = "XRefToolbar";
constexpr const char* kNavigator = "Navigator";
constexpr const char* kSyncBtn = "SyncBtn";
constexpr const char* kPrevBtn = "PrevBtn";
constexpr const char* kNextBtn = "NextBtn";
constexpr const char* kSelectBookBtn = "SelectBookBtn";
// Holds the row's position in FItems, or -1 on the root, so a tree index leads back to its entry.
constexpr int kItemRole = Qt::UserRole + 1;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The location box of the toolbar as the location list shows its text.
class TXRefContentFrame::TNavigatorBox : public ILocationBox {
  public:
    explicit TNavigatorBox(TUIToolbar* toolbar) : FToolbar(toolbar) {}
    void ShowText(const std::string& text) override {
        if (!FToolbar) return;
        if (TNavigatorEdit* edit = FToolbar->FindEdit(kNavigator)) {
            edit->setText(Q(text));
            edit->selectAll();
        }
    }

  private:
    // Becomes null when the toolbar is destroyed, and is null from the start when none could be
    // made; ShowText then drops the text.
    QPointer<TUIToolbar> FToolbar;
};

TXRefContentFrame::TXRefContentFrame(TLibraryManager* library, TContentSyncManager* sync,
                                     QWidget* parent)
    : TContentFrame(parent), FLibrary(library), FSync(sync) {
    setObjectName("XRefContentFrame");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // May be null, in which case the window works without a toolbar; every later use has to check.
    FToolbar = CreateXRefToolbar(kToolbarName, this);
    if (FToolbar) {
        layout->addWidget(FToolbar);
        FToolbar->OnNavigate = [this](QWidget*) {
            RunGuarded("XRefNavigator", [this] { NavigatorChanged(); });
        };
        FToolbar->OnButtonClick = [this](TImageButton* button) {
            if (!button) return;
            const std::string name = button->Name();
            RunGuarded(name, [&] { ToolbarClick(name); });
        };
    }
    FBox = std::make_unique<TNavigatorBox>(FToolbar);
    FTree = new TCaptionTreeView(this);
    FTree->setObjectName("Tree");
    FTree->setHeaderHidden(true);
    FTree->setRootIsDecorated(true);
    FTree->ShowsSelection = [] { return false; };
    FTree->SetTogglesFolders(false);
    // The view does not own its model, so the frame keeps it and detaches it in the destructor.
    FModel = std::make_unique<QStandardItemModel>();
    FTree->setModel(FModel.get());
    FTree->setItemDelegate(new TCaptionTreeDelegate(FTree));
    // The root and the references lead somewhere when clicked; headings stay plain.
    FTree->IsHot = [this](const QModelIndex& index) {
        return !index.parent().isValid() || IsReference(index);
    };
    FTree->OnEntryClick = [this](const QModelIndex& index) {
        RunGuarded("XRefClick", [&] { TreeClick(index); });
    };
    FPopups = new TXRefPopups(
        FTree, [this](const QModelIndex& index) { return IsReference(index); },
        [this](const QModelIndex& index) {
            return IsReference(index) ? index.data().toString().toStdString() : std::string();
        });
    layout->addWidget(FTree, 1);
}

TXRefContentFrame::~TXRefContentFrame() {
    // The client's callback holds a bare pointer to this frame, so it is withdrawn before the
    // frame goes.
    if (FClient && ContentSyncManager()) ContentSyncManager()->RemoveClient(FClient);
    if (FToolbar) {
        // The toolbar is a child widget and outlives this class's members, so its callbacks into
        // the frame are cut here.
        FToolbar->OnNavigate = nullptr;
        FToolbar->OnButtonClick = nullptr;
    }
    // Members are destroyed before child widgets: the view must let go of the model while it still
    // exists.
    FTree->setModel(nullptr);
}

// The root is excluded by its missing parent, and the range check keeps a stale or foreign number
// from reaching FItems.
bool TXRefContentFrame::IsReference(const QModelIndex& index) const {
    if (!index.isValid() || !index.parent().isValid()) return false;
    const int row = index.data(kItemRole).toInt();
    return row >= 0 && row < static_cast<int>(FItems.size()) &&
           !IsXRefHeading(FItems[static_cast<size_t>(row)]);
}

// Runs for the first book and again when another collection is selected. The identifier and the
// location have to be set before SetLinked, which may call ShowVerse at once.
void TXRefContentFrame::OwnLoadBook(const TLibraryBookPtr& book) {
    if (!book)
        throw EInternalException("A cross-reference window needs its book (XRefContentFrames)");
    BookID = book->GetBookID();
    FTitle = book->Title;
    FShortName = book->GetShortName();
    // A new location has no verse yet; the check after linking relies on that to tell whether a
    // shared verse was shown.
    FLocation = std::make_shared<TScriptureLocation>(nullptr);
    FLocation->SetEdit(FBox.get());
    if (FToolbar) {
        FToolbar->SetListManager(FLocation);
        FToolbar->SetAllowedChars(ScriptureNavigatorChars());
    }
    // An explicit parameter wins over the manager's setting for new windows. SetLinked writes the
    // parameter back, so a later load in the same window keeps the state the user chose.
    if (HasParam(Params, kLinkedParam))
        SetLinked(GetParamValue(Params, kLinkedParam) == "1");
    else
        SetLinked(ContentSyncManager() && ContentSyncManager()->LinkNewWindows());
    // Linking may have shown the shared verse already.
    if (!IsInvalidVerseRef(FLocation->Location())) return;
    ShowVerse(XRefStartVerse(Params));
}

// Empties the window before it looks the collection up. On false the tree stays empty while the
// location and the "ref" parameter keep their former values, which callers have to allow for.
bool TXRefContentFrame::ShowVerse(TVerseRef verse) {
    FModel->clear();
    FItems.clear();
    TLibraryManager* library = FLibrary ? FLibrary : LibraryManager();
    const std::optional<TXRefVerse> shown =
        library ? ShowXRefVerse(library->XRefBooks(), BookID, verse) : std::nullopt;
    if (!shown) return false;
    FItems = shown->Items;
    FLocation->SetLocation(verse);
    FRootCaption = shown->RootCaption;
    // GetContentURL builds its link from the parameters, so they have to follow the verse on show.
    SetParam(kRefParam, VerseRefToText(verse, 2, false));
    auto* root = new QStandardItem(Q(FRootCaption));
    root->setEditable(false);
    root->setForeground(QColor(Qt::blue));
    root->setData(-1, kItemRole);
    TXRefList texts(FItems, "", false);
    for (size_t i = 0; i < FItems.size(); ++i) {
        auto* item = new QStandardItem(Q(texts.GetItem(static_cast<int32_t>(i)).Text));
        item->setEditable(false);
        // Ties the row to FItems by position; FItems must not change without the tree being
        // rebuilt.
        item->setData(static_cast<int>(i), kItemRole);
        item->setForeground(IsXRefHeading(FItems[i]) ? QColor(0, 128, 0) : QColor(Qt::blue));
        root->appendRow(item);
    }
    // An item has a valid index only once it is in the model, so expanding comes after this.
    FModel->appendRow(root);
    FTree->expand(root->index());
    // The rows a popup could refer to have just been replaced.
    FPopups->Clear();
    return true;
}

void TXRefContentFrame::NavigatorChanged() {
    if (!FLocation || !FToolbar) return;
    // Parsing can move the location, so the old verse is saved to be restored when the text is no
    // verse or the collection is gone.
    const TVerseRef before = FLocation->Location();
    const bool parsed = FLocation->ParseLocation(FToolbar->GetEditText(kNavigator));
    const TVerseRef verse = FLocation->Location();
    if (!parsed || IsInvalidVerseRef(verse) || !ShowVerse(verse)) {
        FLocation->SetLocation(before);
        // An empty model means ShowVerse failed after clearing it, so the old verse is built
        // again; after a mere parsing error the tree is untouched and needs nothing.
        if (!IsInvalidVerseRef(before) && FModel->rowCount() == 0) ShowVerse(before);
        return;
    }
    if (FLinked && FClient && ContentSyncManager())
        ContentSyncManager()->PostLocation(FClient, verse);
}

void TXRefContentFrame::Step(int32_t direction) {
    if (!FLocation) return;
    const std::optional<TVerseRef> to = StepXRefVerse(FLocation->Location(), direction);
    // Nothing happens past either end of the Bible, and a verse that could not be shown is not
    // posted to the other windows.
    if (!to || !ShowVerse(*to)) return;
    if (FLinked && FClient && ContentSyncManager())
        ContentSyncManager()->PostLocation(FClient, *to);
}

// Can run before a book is loaded, hence the check of FLocation. Without a manager the flag,
// button and parameter still change, but there is no client and nothing is posted.
void TXRefContentFrame::SetLinked(bool linked) {
    TContentSyncManager* manager = ContentSyncManager();
    FLinked = linked;
    if (linked && manager) {
        FClient = manager->AddClient(
            this, nullptr, [this](TClient*, TVerseRef verse) { LocationReceived(verse); });
        const TVerseRef shared = manager->Location();
        // On joining, the window moves to the verse the others share, unless it shows that verse
        // already.
        if (FLocation && !IsInvalidVerseRef(shared) && !SameVerseKey(shared, FLocation->Location()))
            ShowVerse(shared);
    } else if (!linked) {
        if (FClient && manager) manager->RemoveClient(FClient);
        FClient = nullptr;
    }
    if (FToolbar && FToolbar->FindButton(kSyncBtn))
        FToolbar->SetButtonState(kSyncBtn, linked ? bsDown : bsUp);
    SetParam(kLinkedParam, linked ? "1" : "0");
}

void TXRefContentFrame::LocationReceived(TVerseRef verse) {
    TContentSyncManager* manager = ContentSyncManager();
    // While the client is suspended, a location that arrives is dropped here, so showing one verse
    // cannot start another from within.
    if (!manager || !FClient || manager->IsSuspended(FClient)) return;
    manager->Suspend(FClient);
    RunGuarded("XRefLocation", [&] { ShowVerse(verse); });
    manager->Resume(FClient);
}

void TXRefContentFrame::ToolbarClick(const std::string& name) {
    if (SameTextNoCase(name, kSyncBtn)) {
        SetLinked(!FLinked);
    } else if (SameTextNoCase(name, kPrevBtn)) {
        Step(-1);
    } else if (SameTextNoCase(name, kNextBtn)) {
        Step(+1);
    } else if (SameTextNoCase(name, kSelectBookBtn)) {
        // The selector answers through a callback, by which time the window may be gone; the
        // guarded pointer then reads as null.
        QPointer<TXRefContentFrame> self(this);
        SelectBook(BookID, FToolbar ? FToolbar->FindItem(kSelectBookBtn) : nullptr,
                   [self](const TLibraryBookPtr& book) {
                       TXRefContentFrame* frame = self.data();
                       if (!frame) return;
                       RunGuarded("XRefSelectBook", [&] {
                           // Loading replaces the location object, so the verse is read first and
                           // shown again in the new collection.
                           const TVerseRef verse = frame->Verse();
                           frame->OwnLoadBook(book);
                           if (!IsInvalidVerseRef(verse)) frame->ShowVerse(verse);
                           frame->CaptionChanged();
                       });
                   });
    }
}

// The root opens the current verse and a reference its own; a click on a heading ends without a
// link.
void TXRefContentFrame::TreeClick(const QModelIndex& index) {
    if (!index.isValid()) return;
    if (!index.parent().isValid()) {
        if (FLocation && !IsInvalidVerseRef(FLocation->Location()))
            FollowLink(XRefRootLink(FLocation->Location()));
        return;
    }
    if (!IsReference(index)) return;
    FollowLink(XRefItemLink(FItems[static_cast<size_t>(index.data(kItemRole).toInt())]));
}

std::string TXRefContentFrame::NavigatorText() const {
    return FToolbar ? FToolbar->GetEditText(kNavigator) : std::string();
}

std::string TXRefContentFrame::GetContentURL() {
    return GetXRefFrameContentURL(BookID, Params);
}

void TXRefContentFrame::FocusNavigator() {
    if (!FToolbar) return;
    if (TNavigatorEdit* edit = FToolbar->FindEdit(kNavigator)) {
        edit->setFocus();
        edit->selectAll();
    }
}

void TXRefContentFrame::SetDragHandlers(const TStartDrag& startDrag) {
    ConnectGrabHandle(FToolbar ? FToolbar->FindItem("GrabHandle") : nullptr, startDrag);
}

// ---- the cross-reference window

TTSKContentFrame::TTSKContentFrame(TLibraryManager* library, QWidget* parent)
    : TContentFrame(parent) {
    setObjectName("TSKContentFrame");
    setProperty(kHelpContextProperty, kTSKHelpContext);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a library the pane takes the program's one and notes that it did, which its
    // destructor needs to know.
    FXRefs = library ? new TXRefFrame(
                           library,
                           CurrentDesktop() ? CurrentDesktop()->GetFolder() : std::string(), this)
                     : new TXRefFrame(this);
    FXRefs->setObjectName("XRefs");
    layout->addWidget(FXRefs);
}

void TTSKContentFrame::ShowReference() {
    FXRefs->HideOptionButtons();
    // Kept here because the pane takes the verse up only after a delay; until then GetContentURL
    // answers with this one.
    FVerse = ParseVerseRef(GetParamValue(Params, kRefParam));
    FXRefs->SetVerseLater(FVerse);
    FXRefs->OnXRefClick = [this](const TLibraryBookPtr& book, int32_t value) {
        XRefClicked(book, value);
    };
}

void TTSKContentFrame::XRefClicked(const TLibraryBookPtr& book, int32_t value) {
    if (book) FollowLink(XRefClickLink(*book, value));
}

std::string TTSKContentFrame::GetContentURL() {
    const TVerseRef verse = IsInvalidVerseRef(FXRefs->Verse()) ? FVerse : FXRefs->Verse();
    return GetTSKContentURL(verse);
}

// ---- installation

void InstallXRefViews(TBookOpener& opener, TContentSyncManager& sync) {
    // The factory holds a reference to the sync manager, so that must live as long as the opener
    // can make windows.
    opener.SetFactory(TFrameKind::fkCrossReference,
                      [&sync] { return std::make_unique<TXRefContentFrame>(nullptr, &sync); });
}

TContentFrame* MakeTSKView(const TParamLines& params) {
    auto* frame = new TTSKContentFrame();
    // The parameters go in first, since ShowReference reads its verse from them.
    frame->AssignParams(&params);
    frame->ShowReference();
    return frame;
}

void ClearCrossReferences(TContentFrame* frame) {
    // Frames of other kinds are left alone, so a caller may pass whatever view it has.
    if (auto* bible = dynamic_cast<TBibleContentFrame*>(frame)) {
        bible->SetXRefPaneVisible(false);
        bible->ResetXRefPane();
    }
}

}  // namespace orinthe
