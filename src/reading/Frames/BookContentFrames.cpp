/*
 * Shows one section of a book at a time as a page in a browser view, between a contents pane and a
 * notes pane, and keeps the core's position in step with what the page shows. A move goes through
 * MoveToPosition and RunMove, which loads another section where needed, scrolls once the page is
 * ready and ends in MoveDone; the user's own scrolling comes in through WindowScrolled instead.
 * FBusy counts the scrolls still unanswered: while it is above zero a new move waits in
 * FPendingMove and user scrolls are not read as positions. A section of -1 in the core means that
 * no page has been rendered yet, and many methods test for it. Page answers arrive later, so
 * callbacks hold the frame by QPointer and test it before use.
 */
#include "reading/Frames/BookContentFrames.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QSplitter>
#include <QStatusBar>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/Readers/BookReadingUtils.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/LetterReplacement.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"
#include "reading/BookReading/BookmarkMarkerPages.h"
#include "reading/BookReading/Core/BookMarks.h"
#include "reading/BookReading/Core/BookmarkMarkers.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/Frames/Core/PageInput.h"
#include "reading/Frames/TOCManagers.h"
#include "reading/Highlighting/Core/Highlighting.h"
#include "reading/Highlighting/HighlightMenus.h"
#include "reading/Links/BookSelectors.h"
#include "reading/Links/SmartLinks.h"
#include "reading/Pages/PageContextMenus.h"
#include "reading/Pages/PageCopying.h"
#include "reading/Pages/PageForms.h"
#include "shell/Controls/PictureMenus.h"
#include "shell/Controls/ScriptureCombos.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/UIToolbars.h"
#include "shell/Windowing/FrameWindows.h"
#include "ui/BrowserView.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The classes of language and transliteration spans that take the Gentium font.
const char* const kFontClasses[] = {"lang-fre",  "lang-ger",  "lang-ita",  "lang-lat",  "lang-spa",
                                    "trans-akk", "trans-amh", "trans-ara", "trans-arc", "trans-arm",
                                    "trans-asy", "trans-bab", "trans-egy", "trans-grc", "trans-heb",
                                    "trans-mis", "trans-peo", "trans-san"};

// An empty string comes back when the resource cannot be opened, with no error raised here. The
// callers keep the result in a static, so each script is read once and shared by all frames.
QString ResourceScript(const QString& name) {
    QFile f(QStringLiteral(":/orinthe/reading/Frames/") + name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What the page's style fix-ups (PageFixups.js) take: the palette's colours and the font
// classes.
QJsonObject FixupOptions() {
    // The palette is read at each call and not kept, so a page fixed up after a change of colours
    // gets the new ones. QColor::name gives them as #rrggbb, which a style sheet can take
    // directly.
    const QPalette palette = QApplication::palette();
    QJsonArray fonts;
    for (const char* name : kFontClasses) fonts.append(QString::fromLatin1(name));
    return QJsonObject{{"base", palette.color(QPalette::Base).name()},
                       {"text", palette.color(QPalette::Text).name()},
                       {"fonts", fonts}};
}

// A toolbar of the toolbar manager as the frame uses it.
class TUIToolbarBinding : public IFrameToolbar {
  public:
    // The toolbar's handlers hold a bare pointer to this binding. They look at OnButtonClick and
    // OnMenuClick at the time of the click, so the frame may set those after the binding is made.
    explicit TUIToolbarBinding(TUIToolbar* toolbar) : FToolbar(toolbar) {
        FToolbar->OnButtonClick = [this](TImageButton* sender) {
            if (sender && OnButtonClick) OnButtonClick(sender->Name());
        };
        FToolbar->OnMenuClick = [this](TImageButton* sender) {
            if (sender && OnMenuClick) OnMenuClick(sender->Name());
        };
    }
    // The toolbar can outlive the binding, so its handlers, which capture this object, are cleared
    // here. The toolbar may also be deleted first as a widget of some parent; the QPointer is then
    // null and nothing is touched.
    ~TUIToolbarBinding() override {
        if (FToolbar) FToolbar->OnButtonClick = nullptr;
        if (FToolbar) FToolbar->OnMenuClick = nullptr;
    }
    void SetButtonPicture(const std::string& name, const QPixmap& picture) override {
        if (TImageButton* button = FToolbar ? FToolbar->FindButton(name) : nullptr)
            button->SetPicture(picture);
    }
    bool HasItem(const std::string& name) override {
        return FToolbar && FToolbar->FindItem(name) != nullptr;
    }
    void SetItemEnabled(const std::string& name, bool enabled) override {
        if (FToolbar) FToolbar->SetItemEnabled(name, enabled);
    }
    void SetButtonDown(const std::string& name, bool down) override {
        if (FToolbar && FToolbar->FindButton(name))
            FToolbar->SetButtonState(name, down ? bsDown : bsUp);
    }
    void HideItem(const std::string& name) override {
        if (FToolbar) FToolbar->HideItem(name);
    }
    void ShowItemAfter(const std::string& name, const std::string& after, bool show) override {
        if (FToolbar) ShowToolbarItem(*FToolbar, name, after, show);
    }
    QWidget* ItemWidget(const std::string& name) override {
        return FToolbar ? FToolbar->FindItem(name) : nullptr;
    }

  private:
    QPointer<TUIToolbar> FToolbar;
};

}  // namespace

// The place of an item on the bar is its x: showing it puts it one pixel right of its neighbour,
// hiding it puts it at -1, and ArrangeItems then lays the bar out. With the neighbour at x 40 the
// item goes to 41.
void ShowToolbarItem(TUIToolbar& toolbar, const std::string& name, const std::string& after,
                     bool show) {
    QWidget* item = toolbar.FindItem(name);
    if (!item) return;
    if (show) {
        const QWidget* other = toolbar.FindItem(after);
        // A neighbour that is missing, is the item itself or stands at a negative x, as a hidden
        // item does, gives no place to go, so the bar is left as it is.
        if (!other || other == item || other->x() < 0) return;
        item->move(other->x() + 1, item->y());
    } else {
        item->move(-1, item->y());
    }
    toolbar.ArrangeItems();
}

// Turns a Qt key into the Windows virtual key code that ClassifyPageKey is given. Letters and
// digits have the same value in both and pass through the default; other special keys of Qt pass
// too, but their values start at 0x01000000 and so cannot be mistaken for one of these codes.
int32_t WindowsKeyCode(int qtKey) {
    // The function keys run without gaps in both numberings, so the distance from F1 is enough: F5
    // gives 112 + 4 = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return 46;
        default:
            return qtKey;
    }
}

namespace {
constexpr int kTOCPaneWidth = 132;
}  // namespace

// Builds the widgets first, then the helpers that take a reference to the browser, then the
// browser's handlers. The parts may be null, so each use of them in this class tests for that. No
// book is opened here; LoadBook brings one.
TBookContentFrame::TBookContentFrame(IBookFrameParts* parts, QWidget* parent)
    : TContentFrame(parent), FParts(parts) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The contents pane sits left of the page; the notes pane comes with its own part.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("TOCSplitter");
    split->setChildrenCollapsible(false);
    split->setHandleWidth(4);
    FTOCPane = new TTOCManager(split);
    FTOCPane->hide();
    FTOCPane->OnSelectEntry = [this](int32_t entry) {
        RunGuarded("TOCSelectEntry", [this, entry] { TOCEntrySelected(entry); });
    };
    FBrowser = new TBrowserView(split);
    FBrowser->SetDoubleClickCancelled(true);
    FBrowser->SetNativeContextMenu(false);
    // Static, so the resource is read for the first frame alone; each browser is still given the
    // module for itself.
    static const QString fixups = ResourceScript(QStringLiteral("PageFixups.js"));
    FBrowser->AddBridgeModule("pageFixups", fixups);
    FTourMenu = new QMenu(this);
    FTourMenu->setObjectName("TourMenu");
    MakePictureMenu(*FTourMenu);
    FNotes = new TBookNotesPane(*this, this);
    FStatusBar = new QStatusBar(this);
    FStatusBar->setSizeGripEnabled(true);
    // The tours' panel: a click shows the contents pane, where the tours are chosen.
    FFeaturesPanel = new QLabel(FStatusBar);
    FFeaturesPanel->setText(QStringLiteral("<a href=\"tours\" style=\"color: blue\">%1</a>")
                                .arg(tr("Special Features")));
    FFeaturesPanel->setAlignment(Qt::AlignCenter);
    FFeaturesPanel->setAutoFillBackground(true);
    FFeaturesPanel->setBackgroundRole(QPalette::ToolTipBase);
    FFeaturesPanel->setMinimumWidth(140);
    FFeaturesPanel->hide();
    connect(FFeaturesPanel, &QLabel::linkActivated, this, [this] {
        if (!FTOCVisible) SetTOCVisible(true);
    });
    FStatusText = new QLabel(FStatusBar);
    FStatusBar->addWidget(FFeaturesPanel);
    FStatusBar->addWidget(FStatusText, 1);
    split->addWidget(FTOCPane);
    split->addWidget(FBrowser);
    // Index 1 is the page: it takes up the room when the window is resized, while the contents
    // pane keeps the width it has.
    split->setStretchFactor(1, 1);
    // The notes pane below the page, its height the user's to drag.
    auto* notesSplit = new QSplitter(Qt::Vertical, this);
    notesSplit->setObjectName("NoteSplitter");
    notesSplit->setChildrenCollapsible(false);
    notesSplit->setHandleWidth(4);
    notesSplit->addWidget(split);
    notesSplit->addWidget(FNotes);
    notesSplit->setStretchFactor(0, 1);
    notesSplit->setStretchFactor(1, 0);
    layout->addWidget(notesSplit, 1);
    layout->addWidget(FStatusBar);

    // The browser must exist before these two, since both are built on a reference to it. The
    // position converters go through the core at each call, so they follow a change of book or
    // volume without being set again.
    FMarkers = std::make_unique<TBookmarkMarkerPage>(*FBrowser);
    FMarkers->ToListPosition = [this](int32_t p) { return FCore.ToSetWide(p); };
    FMarkers->FromListPosition = [this](int32_t p) { return FCore.ToVolume(p); };
    FMarkers->OnUpdateToggleButtons = [this] { UpdateToggleButtons(); };
    FPageForms = std::make_unique<TPageForms>(*FBrowser);

    FBrowser->SetLinkHandler([this](const TLinkRequest& r) { return PageLink(r); });
    FBrowser->SetKeyHandler([this](const QKeyEvent& e) { return PageKey(e); });
    // Copy alone is taken over, so that it runs through CopyPage and an owner's OnCopySelection;
    // for the other edit keys the handler answers that it did nothing.
    FBrowser->SetEditKeyHandler([this](TEditKey key) {
        if (key != TEditKey::ekCopy) return false;
        CopyPage();
        return true;
    });
    connect(FBrowser, &TBrowserView::Scrolled, this,
            [this](const TScrollState& s) { WindowScrolled(s); });
    connect(FBrowser, &TBrowserView::MousePressed, this, [this] { CloseDropDowns(); });
    connect(FBrowser, &TBrowserView::LinkHovered, this, [this](const TLinkHover& hover) {
        ReportLinkHover(hover, BookID);
        if (OnLinkHover) OnLinkHover(hover);
    });
    FCopier = new TPageCopier(*this);
    FContextMenu = new TPageContextMenu(*this, *FCopier);
    connect(FBrowser, &TBrowserView::ContextMenuRequested, this,
            [this](const TContextMenuRequest& r) {
                // A verse pop-up would stand over the menu.
                ResetSmartLinks();
                // A handler set by the owner replaces the built-in menu rather than adding to it.
                if (OnContextMenu)
                    OnContextMenu(r);
                else
                    FContextMenu->BrowserShowContextMenu(r);
            });
    // The authoring copy is tested before the eraser, so with that switch on a Ctrl+click copies a
    // contents link even while the eraser is the current pen. A plain click with another pen does
    // nothing here.
    connect(FBrowser, &TBrowserView::PageClicked, this, [this](const TPageClick& click) {
        if (click.Button == 0 && (click.Modifiers & Qt::ControlModifier) && HasSwitch("authoring"))
            FCopier->CopyTOCLinkAtPoint(click.ClientPos);
        else if (click.Button == 0 && FCore.Pen == kEraserPen)
            EraseHighlightAt(click);
    });
}

TBookContentFrame::~TBookContentFrame() {
    // The notes go on being written after the frame is gone.
    FNotes->Retire();
    // Both refer to the browser, so they go while it is still there; the browser itself is a child
    // widget and is deleted later, by the base class.
    FMarkers.reset();
    FPageForms.reset();
    FBrowser->hide();
    if (FCore.HasReader()) FCore.Reader().Close();
}

// ---- book

void TBookContentFrame::SetBookID(TBookID id) {
    // The frame and the core each hold the book's ID, and this is where both are set together.
    // LoadSection comes here too when a section lies in another volume of the set, so the bookmark
    // list changes with the volume and not just with the book.
    BookID = id;
    FCore.BookID = id;
    FollowBookmarkList();
}

// Gives the markers the bookmark list of the current book. Without a bookmark manager or a book ID
// they get none, which leaves the page without markers instead of with those of the book before.
void TBookContentFrame::FollowBookmarkList() {
    TBookmarkManager* manager = FParts ? FParts->Bookmarks() : nullptr;
    if (!manager || BookID == TBookID{}) {
        FMarkers->SetBookmarkList(nullptr);
        return;
    }
    const TBookmarkListPtr& shown = FMarkers->Bookmarks();
    // The list already shown is kept when it belongs to this book, so setting the same ID again
    // does not ask the manager for it.
    if (shown && shown->BookID() == BookID) return;
    try {
        FMarkers->SetBookmarkList(manager->GetList(BookID.Pub, BookID.Book));
    } catch (const EBookmarkFileError& e) {
        // The damaged file stays as it is; the page shows no markers.
        FMarkers->SetBookmarkList(nullptr);
        // TakeDamageReport decides whether this message is shown, so that several frames on the
        // same damaged file need not each report it.
        if (manager->TakeDamageReport(e.what()))
            UserPrompter().ShowMessage(TPromptKind::pkError, e.what());
    }
}

// Opens the reader and finds the first installed volume of the book's set, then hands both to the
// other overload. For a book outside a set, or with an index the library does not have, the volume
// stays a default TBookID.
void TBookContentFrame::LoadBook(const TLibraryBookPtr& book) {
    if (!book) throw EInternalException("LoadBook needs a library book (BookContentFrames)");
    std::shared_ptr<IBookReader> reader = OpenBookReader(book);
    TBookID first;
    if (TLibraryManager* library = LibraryManager();
        library && book->SetIndex >= 0 && book->SetIndex < library->Sets().Count())
        first = library->GetFirstInstalledVolume(*library->Sets().GetSet(book->SetIndex));
    LoadBook(book, std::move(reader), first);
}

// Puts the book in place in an order the steps depend on: the old reader is closed before the core
// takes the new one, and the core has its reader before parameters and view setup ask it. Nothing
// in this body asks for a page; AfterShow starts the first one while the core's section is -1.
void TBookContentFrame::LoadBook(const TLibraryBookPtr& book, std::shared_ptr<IBookReader> reader,
                                 TBookID first) {
    if (!book || !reader) throw EInternalException("LoadBook needs a book (BookContentFrames)");
    if (FCore.HasReader()) FCore.Reader().Close();
    FCore.SetBook(book, reader, first);
    FCaption = book->Title;
    FShortCaption = book->GetShortName();
    SetBookID(book->GetBookID());
    FTOCPane->SetReader(reader);
    // The new book's position is selected in the pane even where it equals the old one's.
    FTOCPane->Reset();
    FNotes->BookChanged(reader, FCore.IsBible());
    auto tours = reader->GetToursReader();
    FHasTours = tours && tours->GetTourCount() > 0;
    FFeaturesPanel->setVisible(FHasTours);
    BuildTourMenu();
    ShowTourButton();
    ApplyParameters();
    SetupView();
    UpdateToggleButtons();
}

// The menu is emptied before anything is tested, so a book without tours leaves an empty one,
// which ButtonClick does not open. Each item carries its tour's index, the same number that
// SelectTour is given.
void TBookContentFrame::BuildTourMenu() {
    FTourMenu->clear();
    auto tours = FCore.HasReader() ? FCore.Reader().GetToursReader() : nullptr;
    if (!FHasTours || !tours) return;
    const std::string folder = FCore.Reader().GetBaseFolder();
    const int32_t count = tours->GetTourCount();
    for (int32_t i = 0; i < count; ++i) {
        const TTourRecord tour = tours->GetTour(i);
        QAction* item =
            FTourMenu->addAction(QIcon(LoadTourPicture(folder, std::string(tour.ImageFile))),
                                 Q(std::string(tour.Title)));
        item->setObjectName(QStringLiteral("ti%1").arg(i));
        item->setData(i);
        connect(item, &QAction::triggered, this,
                [this, i] { RunGuarded("TourMenu", [this, i] { ChooseTour(i); }); });
    }
}

// Called both when a book is loaded and when a toolbar is bound, since either may come first;
// whichever comes second puts the button right.
void TBookContentFrame::ShowTourButton() {
    if (FToolbar && FToolbar->HasItem("TourBtn"))
        FToolbar->ShowItemAfter("TourBtn", "TOCBtn", FHasTours);
}

// The pane is opened before the tour is selected because SetTOCVisible resets the pane.
void TBookContentFrame::ChooseTour(int32_t index) {
    if (!FTOCVisible) SetTOCVisible(true);
    FTOCPane->SelectTour(index);
}

void TBookContentFrame::SwitchBook(const TLibraryBookPtr& book) {
    // The form entries are saved under the old ID, so this has to come before LoadBook changes it.
    if (FCore.Section != -1) FPageForms->Save(BookID);
    const bool notes = IsNotesVisible();
    // Read before the load, so this tells about the old book. A frame that was not on a Bible has
    // its notes pane closed for the switch and opened again at the end if it was open; from a
    // Bible the pane is left alone throughout.
    const bool bible = FCore.IsBible();
    if (!bible) SetNotesVisible(false);
    DisconnectDocumentEvents();
    // With -1 here the first move in the new book counts as a first one, and MoveDone does not
    // report it as a change of position. Section and position of the old book mean nothing in the
    // new one, so the section parameter goes as well.
    FCore.Position = -1;
    orinthe::RemoveParam(Params, kSecParam);
    BookSwitching(false);
    LoadBook(book);
    AfterShow();
    BookSwitching(true);
    CaptionChanged();
    if (!bible && notes) SetNotesVisible(true);
}

// Without a library, or with an ID it does not hold, the shown book simply stays. GoToLocation
// relies on this and compares the IDs again afterwards.
void TBookContentFrame::SwitchBookByID(TBookID id) {
    if (!LibraryManager()) return;
    if (auto book = LibraryManager()->Books().FindByID(id)) SwitchBook(book);
}

void TBookContentFrame::BookSwitching(bool) {}

bool TBookContentFrame::GoToBibleLocation(TVerseRef) {
    return false;
}

// Without a desktop the defaults of TFrameOptions are used.
TFrameOptions TBookContentFrame::DesktopFrameOptions() const {
    TFrameOptions o;
    if (TDesktop* d = CurrentDesktop()) {
        o.ShowTOC = d->Options().ShowTOC;
        o.ShowTOCLit = d->Options().ShowTOCLit;
        o.HighlightColor = d->Options().HighlightColor;
    }
    return o;
}

// Of the options given, the highlight colour alone is stored, and an unchanged colour writes no
// file. When saving fails the new colour still holds in the desktop's options in memory, and the
// failure goes to the log.
void TBookContentFrame::StoreFrameOptions(const TFrameOptions& options) {
    TDesktop* d = CurrentDesktop();
    if (!d || d->Options().HighlightColor == options.HighlightColor) return;
    d->Options().HighlightColor = options.HighlightColor;
    try {
        d->SaveSettings();
    } catch (const std::exception& e) {
        AddAppLog(std::string("The desktop's pen could not be saved: ") + e.what());
    }
}

void TBookContentFrame::SetCurrentPen(int32_t pen) {
    FCore.Pen = pen;
    ShowPenOnButton();
    TFrameOptions o = DesktopFrameOptions();
    o.HighlightColor = pen;
    StoreFrameOptions(o);
}

void TBookContentFrame::ShowPenOnButton() {
    if (FToolbar && FToolbar->HasItem("HighlightBtn"))
        FToolbar->SetButtonPicture("HighlightBtn", PenPicture(FCore.Pen));
}

// A source set on the frame itself comes before that of the parts; with neither the result is
// null, which the callers must expect.
IHighlightSource* TBookContentFrame::HighlightSource() const {
    if (Highlights) return Highlights;
    return FParts ? FParts->Highlights() : nullptr;
}

TContentSyncManager* TBookContentFrame::ContentSyncManager() const {
    return FParts ? FParts->ContentSync() : nullptr;
}

TWordScanOptions TBookContentFrame::PageScanOptions() {
    // Needs a reader, so callers test HasReader first. The selection and the eraser both take
    // their options from here, so that points on the page are turned into book points by the same
    // count.
    const bool strongs = FCore.Book() && FCore.Book()->HasStrongs;
    return static_cast<TWordScanOptions>(FCore.Reader().GetScanOptions(strongs));
}

void TBookContentFrame::ChoosePen() {
    // The user may take any time to choose a pen, and the frame may be closed by then, hence the
    // QPointer in the answer.
    QPointer<TBookContentFrame> self(this);
    THighlightPens* pens = FParts ? FParts->Pens() : nullptr;
    if (!pens) return;
    pens->Show(FToolbar ? FToolbar->ItemWidget("HighlightBtn") : nullptr, FCore.Pen,
               [self](int32_t pen) {
                   if (self) self->SetCurrentPen(pen);
               });
}

// Highlights the selection in three round trips to the page: one for the selection and two for the
// points at its ends. The pen and the text are copied at the start, so a pen changed in between
// does not affect the highlight already asked for.
void TBookContentFrame::HighlightSelectionClick() {
    if (!FCore.HasReader() || FCore.Section == -1 || !FDocumentComplete) return;
    QPointer<TBookContentFrame> self(this);
    const uint8_t pen = static_cast<uint8_t>(FCore.Pen);
    FBrowser->RefreshSelection([self, pen](const TSelectionState& selection) {
        if (!self) return;
        if (Trimmed(selection.Text).empty()) {
            // Not from inside the page's answer.
            PostGuarded(self, "HighlightSelection", [] {
                UserPrompter().ShowMessage(TPromptKind::pkInformation, kNoSelectionText);
            });
            return;
        }
        // Shared by the two answers, which arrive after this lambda has returned. The start is
        // asked for first, and the entries are used in the order in which they were stored.
        auto points = std::make_shared<std::vector<QJsonObject>>();
        const std::string text = Trimmed(selection.Text);
        for (const char* which : {"start", "end"}) {
            self->FBrowser->CallBridge(
                "pointHtml", QJsonArray{QString(which), 0, 0},
                [self, points, pen, text](const QJsonValue& v) {
                    points->push_back(v.toObject());
                    // The first answer finds one point and stops; the second finds two and does
                    // the work.
                    if (!self || points->size() < 2) return;
                    RunGuarded("HighlightSelection", [&] {
                        const TWordScanOptions options = self->PageScanOptions();
                        std::optional<TBookPoint> ends[2];
                        for (size_t i = 0; i < 2; ++i)
                            ends[i] = PagePointToBookPoint(
                                {(*points)[i].value("anchor").toString().toStdString(),
                                 (*points)[i].value("html").toString().toStdString()},
                                self->FPageHtml, options);
                        // Where either end cannot be matched to a place in the book, nothing is
                        // highlighted.
                        if (!ends[0] || !ends[1]) return;
                        self->ApplyPen(MakeBookLocation(*ends[0], *ends[1]), pen, text);
                    });
                });
        }
    });
}

// Erases at a click by asking the page for the book point under it and applying the eraser to a
// location whose start and end are that same point. A click with no book point under it does
// nothing.
void TBookContentFrame::EraseHighlightAt(const TPageClick& click) {
    if (!FCore.HasReader() || FCore.Section == -1) return;
    QPointer<TBookContentFrame> self(this);
    FBrowser->CallBridge(
        "pointHtml", QJsonArray{QString("point"), click.ClientPos.x(), click.ClientPos.y()},
        [self](const QJsonValue& v) {
            if (!self) return;
            RunGuarded("EraseHighlightAt", [&] {
                const QJsonObject o = v.toObject();
                const std::optional<TBookPoint> point =
                    PagePointToBookPoint({o.value("anchor").toString().toStdString(),
                                          o.value("html").toString().toStdString()},
                                         self->FPageHtml, self->PageScanOptions());
                if (point) self->ApplyPen({*point, *point}, kEraserPen, "");
            });
        });
}

// Adds one record to the current book's highlight list, for pens and the eraser alike. It does
// nothing when there is no source or the source is not a THighlightManager, since the cast gives
// null in both cases. The text is kept in the book's own encoding: UTF-8 or Windows-1252.
void TBookContentFrame::ApplyPen(const TBookLocation& location, uint8_t pen,
                                 const std::string& text) {
    THighlightManager* manager = dynamic_cast<THighlightManager*>(HighlightSource());
    if (!manager) return;
    THighlightListPtr list;
    THighlightRecord rec;
    try {
        list = manager->GetBookList(BookID);
        rec = MakeHighlightRec(location, pen,
                               FCore.Reader().IsUTF8() ? text : Utf8ToWindows1252(text));
    } catch (const EHighlightFileError& e) {
        // The message is copied because the exception is gone by the time the posted call runs. It
        // is posted since this code is reached from inside an answer of the page.
        const std::string message = e.what();
        PostGuarded(this, "highlights file",
                    [message] { UserPrompter().ShowMessage(TPromptKind::pkError, message); });
        return;
    }
    const int32_t before = list->GetCount();
    list->Add(rec);
    // A pen reloads the page even where the count stays the same. The eraser reloads only if the
    // count has changed: with 3 highlights before and 3 after, the page is left as it is.
    if (pen != kEraserPen || list->GetCount() != before) Reload(false);
    if (OnHighlighted) OnHighlighted();
}

void TBookContentFrame::WalkHighlights(bool forward) {
    IHighlightSource* source = HighlightSource();
    auto* list = dynamic_cast<THighlightList*>(source ? source->GetList(BookID).get() : nullptr);
    if (!list) return;
    const int32_t position = forward ? list->NextPosition() : list->PreviousPosition();
    // A negative position means there is no highlight to go to. The list counts within its volume
    // while a move counts across the whole set, hence the conversion.
    if (position >= 0) MoveToPosition(FCore.ToSetWide(position), true);
}

// Passes the content link's parameters to the core and acts on what it reports. Panes are only
// opened here: a parameter that does not ask for one leaves it as it stands. A changed pen is
// written back to the desktop.
void TBookContentFrame::ApplyParameters() {
    TFrameOptions options = DesktopFrameOptions();
    const TAppliedParameters a = FCore.ApplyParameters(Params, options);
    if (a.PenChanged) StoreFrameOptions(options);
    if (a.OpenNotes) SetNotesVisible(true);
    if (a.ShowTOC) SetTOCVisible(true);
}

void TBookContentFrame::SetupView() {
    // Runs to its end once in the life of a frame, so the user's choice to show or hide the
    // contents pane survives a change of book. Without a reader FSetUp stays false, and a later
    // call does the work.
    if (FSetUp || !FCore.HasReader()) return;
    SetTOCVisible(FCore.TOCShownAtSetup(DesktopFrameOptions(), Params));
    FSetUp = true;
}

int32_t TBookContentFrame::GetStartPosition() {
    return FCore.GetStartPosition(Params);
}

int32_t TBookContentFrame::StartPositionOrFirst() {
    const int32_t p = GetStartPosition();
    // A verse (below -1) is the Bible frame's to read; this frame starts at the first entry.
    return p >= 0 ? p : FCore.StartPositionOrFirst({});
}

// ---- panes and buttons

void TBookContentFrame::SetTOCVisible(bool visible) {
    // The width is asked for only when the pane goes from hidden to shown, so a pane already open
    // keeps the width the user dragged it to. isHidden is tested, not isVisible, because the
    // latter is also false while the window itself is not yet shown.
    if (visible && FTOCPane->isHidden()) FTOCWidthPending = true;
    FTOCVisible = visible;
    FTOCPane->setVisible(visible);
    if (visible) {
        if (FTOCWidthPending) PostCall(this, "FitTOCPane", [this] { FitTOCPane(); });
        FTOCPane->Reset();
        // The selection comes after the reset, which would otherwise follow it. Without a
        // position, a work of literature opens its first root entry, so that the pane does not
        // show just a closed tree.
        if (FCore.Position > 0)
            FTOCPane->SelectPosition(FCore.Position);
        else if (FCore.Book() && FCore.Book()->BookType == TBookType::btLiterature)
            FTOCPane->ExpandFirstRoot();
    }
    UpdateToggleButtons();
}

// A pane that opens gets its own width once the splitter has laid it out (posted) and the frame
// has a width (a restored frame has none yet).
void TBookContentFrame::FitTOCPane() {
    // With a splitter 800 wide and a handle of 4 the page gets 800 - 132 - 4 = 664. At a width of
    // 100 the result is -36, so nothing is set and the request stays pending until resizeEvent
    // posts it again.
    auto* split = qobject_cast<QSplitter*>(FTOCPane->parentWidget());
    if (!FTOCWidthPending || !split || FTOCPane->isHidden()) return;
    const int page = split->width() - kTOCPaneWidth - split->handleWidth();
    if (page <= 0) return;
    split->setSizes({kTOCPaneWidth, page});
    FTOCWidthPending = false;
}

void TBookContentFrame::resizeEvent(QResizeEvent* event) {
    TContentFrame::resizeEvent(event);
    if (FTOCWidthPending) PostCall(this, "FitTOCPane", [this] { FitTOCPane(); });
}

void TBookContentFrame::TOCEntrySelected(int32_t entry) {
    if (!FCore.HasReader() || entry < 0) return;
    auto toc = FCore.Reader().GetTOCReader();
    if (!toc) return;
    const int32_t position = toc->GetEntryPosition(entry);
    // An entry without a position moves nothing. Otherwise the entry's place goes to the top of
    // the page.
    if (position >= 0) MoveToPosition(position, true);
}

void TBookContentFrame::SetNotesVisible(bool visible) {
    if (visible)
        FNotes->Open();
    else
        FNotes->Close();
    UpdateToggleButtons();
}

// The parameter is set just where the pane is opened here, so that the window's content link
// records it. A negative position opens the pane without choosing any notes.
void TBookContentFrame::ShowNotesAt(int32_t position) {
    if (!IsNotesVisible()) {
        SetNotesVisible(true);
        SetParam(kNotesParam, "1");
    }
    if (position >= 0) FNotes->ShowNotes(position);
}

std::shared_ptr<IBookReader> TBookContentFrame::NotesReader() {
    return FCore.ReaderPtr();
}

int32_t TBookContentFrame::NotesOpenPosition() {
    return TNotesPaneState::OpenPosition(FSetUp, FCore.Position);
}

void TBookContentFrame::FollowNoteLink(const std::string& url) {
    FollowLink(url);
}

IStudyForReading* TBookContentFrame::NotesStudy() {
    return FParts ? FParts->Study() : nullptr;
}

// FToolbar is cleared before the old binding is destroyed, so it does not point at a freed object
// in between. A null toolbar leaves the frame with none, and the methods that use the toolbar test
// for that.
void TBookContentFrame::BindToolbar(TUIToolbar* toolbar) {
    FToolbar = nullptr;
    FOwnedToolbar.reset();
    if (toolbar) FOwnedToolbar = std::make_unique<TUIToolbarBinding>(toolbar);
    BindToolbar(FOwnedToolbar.get());
}

// The cast holds because the constructor made this layout a QVBoxLayout. Index 0 puts the toolbar
// above the panes.
void TBookContentFrame::PlaceToolbar(TUIToolbar* toolbar) {
    if (!toolbar) return;
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, toolbar);
    BindToolbar(toolbar);
}

// The frame does not own an IFrameToolbar passed straight in, so the caller must keep it for as
// long as it is bound. The two calls at the end bring a fresh toolbar to the state the frame
// already has, as the book may have been loaded before.
void TBookContentFrame::BindToolbar(IFrameToolbar* toolbar) {
    FToolbar = toolbar;
    if (!FToolbar) return;
    FToolbar->OnButtonClick = [this](const std::string& name) {
        RunGuarded(name, [&] { ButtonClick(name); });
    };
    FToolbar->OnMenuClick = [this](const std::string& name) {
        if (SameTextNoCase(name, "HighlightBtn")) RunGuarded(name, [&] { ChoosePen(); });
    };
    ShowTourButton();
    UpdateToggleButtons();
}

// Names are compared without regard to case, and a name not listed does nothing. Toggles start
// from the frame's own state and not from the button, which is put right afterwards by
// UpdateToggleButtons.
void TBookContentFrame::ButtonClick(const std::string& name) {
    const auto is = [&](const char* button) { return SameTextNoCase(name, button); };
    if (is("SelectBookBtn")) {
        SelectBookFor(*this, FToolbar ? FToolbar->ItemWidget(name) : nullptr);
    } else if (is("TOCBtn")) {
        SetTOCVisible(!FTOCVisible);
    } else if (is("TourBtn")) {
        QWidget* button = FToolbar ? FToolbar->ItemWidget(name) : nullptr;
        if (!FTourMenu->isEmpty())
            FTourMenu->popup(button ? button->mapToGlobal(QPoint(0, button->height()))
                                    : QCursor::pos());
    } else if (is("NotesBtn")) {
        SetNotesVisible(!IsNotesVisible());
        // Read again after the change, so the parameter records what the pane did and not what was
        // asked of it.
        SetParam(kNotesParam, IsNotesVisible() ? "1" : "0");
    } else if (is("BookmarkBtn")) {
        SetMarkersVisible(!MarkersVisible());
    } else if (is("HighlightBtn")) {
        HighlightSelectionClick();
    } else if (is("PrevBtn")) {
        PreviousSection();
    } else if (is("NextBtn")) {
        NextSection();
    }
}

void TBookContentFrame::UpdateToggleButtons() {
    if (!FToolbar) return;
    if (FToolbar->HasItem("TOCBtn")) FToolbar->SetButtonDown("TOCBtn", FTOCVisible);
    if (FToolbar->HasItem("NotesBtn")) FToolbar->SetButtonDown("NotesBtn", IsNotesVisible());
    if (FToolbar->HasItem("BookmarkBtn")) FToolbar->SetButtonDown("BookmarkBtn", MarkersVisible());
    ShowPenOnButton();
}

// ---- bookmark markers

void TBookContentFrame::SetMarkersVisible(bool visible) {
    FMarkers->SetMarkersVisible(visible);
}

bool TBookContentFrame::MarkersVisible() const {
    return FMarkers->ShowMarkers();
}

void TBookContentFrame::InsertBookmarkMarkers() {
    FMarkers->InsertBookmarkMarkers();
}

void TBookContentFrame::RemoveBookmarkMarkers() {
    FMarkers->RemoveBookmarkMarkers();
}

void TBookContentFrame::ToggleBookmarkAt(int32_t position) {
    if (!FCore.HasReader()) return;
    // A dialog set on the frame comes first, then the one from the parts; with neither, the
    // accepting one below answers for the user.
    IAddBookmarkDialog* dialog = AddBookmarkDialog;
    if (!dialog && FParts) dialog = FParts->AddBookmarkDialog();
    // Answers at once, before it goes.
    TAcceptingAddBookmarkDialog standIn;
    FMarkers->ToggleBookmarkAt(position, FCore.Reader(), dialog ? *dialog : standIn);
}

// The argument is not needed here: whether there is a next or a previous section follows from the
// core's own state.
void TBookContentFrame::UpdateNavigationButtons(int32_t) {
    if (!FToolbar || !FCore.HasReader()) return;
    if (FToolbar->HasItem("NextBtn")) FToolbar->SetItemEnabled("NextBtn", FCore.CanGoNext());
    if (FToolbar->HasItem("PrevBtn")) FToolbar->SetItemEnabled("PrevBtn", FCore.CanGoPrevious());
}

// Carries a position to everything that shows it: the status line, the accessible name, the
// contents pane and the notes. Both finished moves and user scrolls end here. At 0 or below all of
// them keep what they had.
void TBookContentFrame::ShowPosition(int32_t position) {
    if (position <= 0 || !FCore.HasReader()) return;
    std::string text;
    if (auto toc = FCore.Reader().GetTOCReader()) {
        const int32_t entry = toc->FindByPosition(position, true);
        if (entry >= 0) text = toc->GetPath(entry, " - ");
    }
    // Where the contents have no entry for the place the text is empty, which clears the status
    // line and leaves the book's caption alone as the accessible name.
    FStatusText->setText(Q(text));
    // A screen reader names the page by its book and place.
    const std::string caption = GetCaption();
    FBrowser->setAccessibleName(Q(text.empty() ? caption : caption + ", " + text));
    FTOCPane->SelectPosition(position);
    FNotes->ShowNotes(position);
}

std::string TBookContentFrame::StatusText() const {
    return FStatusText->text().toStdString();
}

// ---- moves

void TBookContentFrame::NextSection() {
    // A negative result means there is no section that way, and the page stays where it is.
    const int32_t start = FCore.StepSection(1);
    if (start >= 0) MoveToPosition(start, false);
}

void TBookContentFrame::PreviousSection() {
    const int32_t start = FCore.StepSection(-1);
    if (start >= 0) MoveToPosition(start, false);
}

void TBookContentFrame::MoveToStart() {
    // The first page starts with its start on top, for Bibles too: only a link to a shown book
    // centres its verse. A resize keeps the top anchor, so the view does not depend on whether
    // the window got its size before or after the page came.
    MoveToPosition(StartPositionOrFirst(), true);
}

void TBookContentFrame::GoToPosition(int32_t position) {
    MoveToPosition(position, true);
}

void TBookContentFrame::MoveToPosition(int32_t position, bool toTop, bool centred,
                                       bool keepScroll) {
    // While a scroll is unanswered just the latest request is kept: if moves to 120 and then 340
    // come in, 340 replaces 120 and is the one that runs.
    const TMove move{position, toTop, centred, keepScroll};
    if (FBusy > 0) {
        FPendingMove = move;
        return;
    }
    RunMove(move);
}

// Sets the new position at once, loads the section if it is not the one shown, and leaves the
// scroll until the page is ready. FBusy is raised here and lowered by MoveDone, or by the catch
// below.
void TBookContentFrame::RunMove(const TMove& move) {
    if (!FCore.HasReader() || move.Position < 0) return;
    ++FBusy;
    // Taken before the position is overwritten; MoveDone needs it to tell the first move in a book
    // from a later one.
    const bool wasNone = FCore.Position == -1;
    FCore.Position = move.Position;
    IBookReader& reader = FCore.Reader();
    const int32_t section = reader.SectionFromPosition(move.Position);
    // Worked out before the section is loaded, because the callback that opens the page at its
    // place carries the plan with it.
    const TScrollPlan plan =
        FCore.PlanScroll(move.Position, move.ToTop, move.Centred, move.KeepScroll);
    bool opening = false;
    try {
        if (section != FCore.Section)
            opening = LoadSection(section, [this, move, plan] {
                FixUpStyles();
                IssueMove(move, plan, {});
            });
    } catch (...) {
        // After a failed load no scroll will answer and MoveDone will not run, so the count is
        // lowered here. Otherwise it would stay above zero and later moves would wait for good.
        Lower();
        throw;
    }
    QPointer<TBookContentFrame> self(this);
    // Issued once the page is ready, so that it follows the scripts of the page's fix-ups.
    FBrowser->WhenReady([self, plan, move, wasNone, opening](bool) {
        if (!self) return;
        // The page has already opened at its place, so a second scroll is not needed and the move
        // ends here. PageOpened is asked now and not at the start, as the browser may not have
        // managed it or the markers may have been turned on meanwhile.
        if (opening && self->PageOpened()) {
            self->MoveDone(move, wasNone);
            return;
        }
        self->IssueMove(move, plan, [self, move, wasNone](const TScrollState&) {
            if (self) self->MoveDone(move, wasNone);
        });
    });
}

void TBookContentFrame::IssueMove(const TMove& move, const TScrollPlan& plan,
                                  const std::function<void(const TScrollState&)>& done) {
    // The hook runs before the scroll, so a derived frame can prepare for the new position. A page
    // that opens at its place calls this with an empty done, because RunMove then ends the move
    // itself.
    MoveScrolling(move.Position);
    if (plan.BottomFirst) FBrowser->ScrollTo(0, kPageBottom);
    if (plan.Rule == TScrollPlan::spRange)
        FBrowser->ShowRange(plan.Anchor, plan.EndAnchor, done);
    else
        FBrowser->ScrollToAnchor(plan.Anchor, plan.ToTop, plan.OnlyIfHidden, done);
}

void TBookContentFrame::MoveDone(const TMove& move, bool wasNone) {
    // The offset kept by Reload goes in after the move's own scroll, which would otherwise
    // override it. It is cleared at once, so that the next move is not sent back there.
    if (FRestoreScroll) {
        FBrowser->ScrollTo(FRestoreScroll->x(), FRestoreScroll->y());
        FRestoreScroll.reset();
    }
    UpdateNavigationButtons(move.Position);
    ShowPosition(move.Position);
    AddToHistory(BookID, move.Position);
    // Lowered before the callbacks below, so that a move they ask for can start at once if no
    // other scroll is under way.
    Lower();
    // The first position after a book is opened or switched is not reported as a change.
    if (!wasNone) PositionChanged(move.Position);
    SectionChanged();
    // Lower has posted a call for a waiting move as well. Whichever runs first takes the move and
    // clears it, and the other then finds nothing to do.
    if (FPendingMove && FBusy == 0) {
        const TMove next = *FPendingMove;
        FPendingMove.reset();
        RunMove(next);
    }
}

void TBookContentFrame::Lower() {
    // The guard keeps the count from going below zero, which would let a later scroll pass for
    // none.
    if (FBusy > 0) --FBusy;
    // A move that waited for another scroll (a resize's, a range's) runs once that has answered.
    if (FBusy == 0 && FPendingMove)
        PostCall(this, "PendingMove", [this] {
            // Tested again because the call was posted: by now another scroll may have begun, or
            // MoveDone may have run the move already. In the first case the move goes on waiting
            // for the next Lower.
            if (FBusy > 0 || !FPendingMove) return;
            const TMove next = *FPendingMove;
            FPendingMove.reset();
            RunMove(next);
        });
}

void TBookContentFrame::MoveScrolling(int32_t) {}

void TBookContentFrame::PositionChanged(int32_t) {}

void TBookContentFrame::ScrollToAnchor(const std::string& name, bool toTop, bool onlyIfHidden) {
    // Counted like a move, so that MoveToPosition waits for this scroll and user scrolls are not
    // read as positions until it has answered.
    ++FBusy;
    QPointer<TBookContentFrame> self(this);
    FBrowser->ScrollToAnchor(name, toTop, onlyIfHidden, [self](const TScrollState&) {
        if (self) self->Lower();
    });
}

void TBookContentFrame::ScrollToAnchorAndRecord(const std::string& name) {
    // Records where the page came to rest, not the anchor asked for, and records nothing if the
    // anchor was not found. The core's position is left as it was.
    QPointer<TBookContentFrame> self(this);
    FBrowser->ScrollToAnchor(name, true, false, [self](const TScrollState& s) {
        if (!self || !s.Found) return;
        self->AddToHistory(self->BookID, self->FCore.PositionOfAnchor(s.TopAnchor));
    });
}

void TBookContentFrame::ShowRange(const std::string& startName, const std::string& endName) {
    ++FBusy;
    QPointer<TBookContentFrame> self(this);
    FBrowser->ShowRange(startName, endName, [self](const TScrollState&) {
        if (self) self->Lower();
    });
}

int32_t TBookContentFrame::GetTopPosition() {
    // Gives -1 when the page has no anchors or none is at the top. The index of the top anchor is
    // remembered only together with a valid position.
    const TScrollState& s = FBrowser->ScrollState();
    if (s.AnchorCount == 0 || s.TopAnchor.empty()) return -1;
    const int32_t p = FCore.PositionOfAnchor(s.TopAnchor);
    if (p >= 0) FTopAnchorIndex = s.TopAnchorIndex;
    return p;
}

void TBookContentFrame::WindowScrolled(const TScrollState& state) {
    // False from the start of a load until the new page has been fixed up, so a late scroll of the
    // old page cannot overwrite the position of the new one.
    if (!FEventsConnected) return;
    switch (state.Reason) {
        case TScrollReason::srResize:
            WindowResized();
            return;
        case TScrollReason::srUser:
            break;
        default:
            // The frame's own scrolls and the load never move the position.
            return;
    }
    // The flag swallows one user scroll and is then spent, while FBusy holds such scrolls off for
    // as long as a move is unanswered.
    if (FIgnoreScroll || FBusy > 0) {
        FIgnoreScroll = false;
        return;
    }
    const int32_t p = GetTopPosition();
    // Many scroll events come while the same anchor stays on top; they end here without touching
    // buttons, panes or followers.
    if (p == FCore.Position) return;
    FCore.Position = p;
    UpdateNavigationButtons(p);
    ShowPosition(p);
    PositionChanged(p);
}

void TBookContentFrame::WindowResized() {
    // A new width wraps the lines anew, so the same offset would show other text. The position's
    // anchor is brought back to the top instead. At 0 or below there is no place to hold.
    if (FCore.Position <= 0) return;
    // Swallows the page's own scroll while the resize's scroll is under way; once that has
    // answered, the next scroll is the user's again.
    FIgnoreScroll = true;
    ++FBusy;
    QPointer<TBookContentFrame> self(this);
    FBrowser->ScrollToAnchor(FCore.AnchorOf(FCore.Position), true, false,
                             [self](const TScrollState&) {
                                 if (!self) return;
                                 self->FIgnoreScroll = false;
                                 self->Lower();
                             });
}

// ---- rendering

void TBookContentFrame::ConnectDocumentEvents() {
    FEventsConnected = true;
    FTopAnchorIndex = 0;
}

void TBookContentFrame::DisconnectDocumentEvents() {
    FEventsConnected = false;
}

void TBookContentFrame::RenderSection(int32_t section) {
    LoadSection(section, {});
}

bool TBookContentFrame::LoadSection(int32_t section, const std::function<void()>& opening) {
    // Loads a section and gives true if the browser was handed the opening callback. The flag is
    // cleared first, so that an early return or an exception does not leave PageOpened answering
    // for the page before.
    FOpening = false;
    DisconnectDocumentEvents();
    ResetSmartLinks();
    if (section < 0 || !FCore.HasReader()) return false;
    // Saved while BookID still names the volume the entries belong to; the rendering below may
    // bring a section of another volume.
    if (FCore.Section != -1) FPageForms->Save(BookID);
    const TRenderedPage page = RenderSectionPage(FCore, section, HighlightSource(), UserPrompter());
    // In a set the section can lie in a different volume than the last one, and the frame's ID and
    // bookmark list then follow.
    if (page.VolumeChanged) SetBookID(FCore.BookID);
    if (HasSwitch("savecache")) WritePageFile(page);
    // Kept because PagePointToBookPoint needs the page's text to turn a point of a selection or a
    // click into a place in the book.
    FPageHtml = page.Html;
    const std::string folder = platform::WithTrailingSlash(FCore.Reader().GetBaseFolder());
    // The page opens at its place, fixed up, rather than being moved there after its first
    // paint and a round trip.
    FOpening = opening && OpeningCoversFixUps();
    FBrowser->LoadHtml(page.ViewHtml(), QUrl::fromLocalFile(Q(folder)), TPageTrust::ptContent,
                       FOpening ? opening : std::function<void()>());
    QPointer<TBookContentFrame> self(this);
    // Queued before RunMove queues its own WhenReady call, so that the page is fixed up before it
    // is scrolled.
    FBrowser->WhenReady([self](bool ok) {
        if (self) self->BrowserDocumentComplete(ok);
    });
    return FOpening;
}

// Markers and replaced letters go into the page after it has loaded and can shift its lines, so a
// page opened at its place would not stay there. In these cases the slower way is taken: fix up
// first, then scroll.
bool TBookContentFrame::OpeningCoversFixUps() const {
    return !MarkersVisible() && !OnInsertMarkers &&
           LetterReplacement() == TLetterReplacement::lrNone;
}

bool TBookContentFrame::PageOpened() const {
    // Takes all three: the opening was asked for, the browser carried it out, and nothing has
    // since been turned on that changes the page after loading. FixUpDocument then leaves the
    // styles alone, as the opening has done them.
    return FOpening && FBrowser->Opened() && OpeningCoversFixUps();
}

void TBookContentFrame::FixUpStyles() {
    // The search hit may lie in a part of the page that is hidden, and could not be scrolled to
    // there.
    FBrowser->RevealHidden(TBrowserView::IdSelector(kHitId));
    FBrowser->CallBridge("fixUpStyles", QJsonArray{FixupOptions()});
}

void TBookContentFrame::WritePageFile(const TRenderedPage& page) {
    namespace fs = std::filesystem;
    // Keeps a copy of the page under a random name, so that pages do not overwrite each other. A
    // failure is only logged and does not stop the page from being shown.
    try {
        const fs::path folder = GetDataFolder(dfCache);
        fs::create_directories(folder);
        const std::string name = QUuid::createUuid().toString().toStdString() + ".html";
        const fs::path file = folder / name;
        platform::WritePrivateFileAtomic(file.string(), page.FileBytes());
        FPageFileName = file.string();
    } catch (const std::exception& e) {
        AddAppLog(std::string("The page could not be kept in the cache folder: ") + e.what());
    }
}

void TBookContentFrame::RenderCurrentSection() {
    if (FCore.Section != -1) RenderSection(FCore.Section);
}

void TBookContentFrame::BrowserDocumentComplete(bool ok) {
    FDocumentComplete = true;
    // A page that failed to load is logged but goes through the fix-up all the same, so the scroll
    // events are connected again.
    if (!ok) AddAppLog("A page of " + FCaption + " did not load");
    FixUpDocument();
}

void TBookContentFrame::FixUpDocument() {
    // The browser can be ready with no section rendered; the start of the book is then shown, and
    // the load it causes comes back here with a section.
    if (FCore.Section == -1) {
        MoveToStart();
        return;
    }
    if (MarkersVisible()) InsertBookmarkMarkers();
    if (OnInsertMarkers) OnInsertMarkers();
    // Connected after the markers are asked for, so the frame does not take scroll events during
    // the steps before.
    ConnectDocumentEvents();
    if (Active() && !KeysGoElsewhere()) FBrowser->FocusPage();
    if (!PageOpened()) FixUpStyles();
    ReplaceTransliterations();
    DocumentLoaded();
    if (OnPageFixedUp) {
        QPointer<TBookContentFrame> self(this);
        // The script does nothing; its answer comes after the scripts already sent to the page, so
        // the handler is called when those have run.
        FBrowser->RunScript(QStringLiteral("0"), [self](const QJsonValue&) {
            if (self && self->OnPageFixedUp) self->OnPageFixedUp();
        });
    }
}

void TBookContentFrame::ReplaceTransliterations() {
    // Nothing to do while letters are not replaced (the default).
    if (LetterReplacement() == TLetterReplacement::lrNone) return;
    static const QString source = ResourceScript(QStringLiteral("PageTransliterations.js"));
    // Takes two trips: the page hands over its texts, they are changed here, and the list goes
    // back. Each text gives one result at the same index, which put relies on to find its place,
    // so entries must not be dropped or reordered. The JSON form also quotes the texts for the
    // script.
    FBrowser->RunScript(
        source + QStringLiteral("\n__orintheTransliterations.collect()"),
        [view = QPointer<TBrowserView>(FBrowser)](const QJsonValue& v) {
            if (!view) return;
            QJsonArray texts;
            for (const QJsonValue& t : v.toArray())
                texts.append(
                    QString::fromStdString(ReplaceUnsupportedMarks(t.toString().toStdString())));
            view->RunScript(
                QStringLiteral("__orintheTransliterations.put(%1)")
                    .arg(QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact))));
        });
}

void TBookContentFrame::DocumentLoaded() {
    FPageForms->Restore(BookID);
}

void TBookContentFrame::Reload(bool) {
    if (FCore.Section == -1) return;
    // Taken before rendering, which replaces the page and its scroll state. The section is then
    // already the right one, so the move below scrolls without loading again, and MoveDone puts
    // the offset back. At a position of 0 or below no move follows.
    const TScrollState before = FBrowser->ScrollState();
    RenderCurrentSection();
    if (FCore.Position > 0) {
        // The offset comes back once the move has scrolled.
        FRestoreScroll = QPoint(before.ScrollX, before.ScrollY);
        MoveToPosition(FCore.Position, false, FCore.IsBible(), true);
    }
}

void TBookContentFrame::Refresh() {
    Reload(true);
}

void TBookContentFrame::CloseNotify(int32_t code) {
    TContentFrame::CloseNotify(code);
    if (code != kSearchResultsCloseCode || FCore.HitText.empty()) return;
    // Cleared so that a later rendering no longer marks the hit. The mark in the page shown now is
    // unwrapped, which keeps the text inside it.
    FCore.HitText.clear();
    FBrowser->UnwrapElements(TBrowserView::IdSelector(kHitId), false);
}

// ---- links and keys

void TBookContentFrame::LinkClicking(const TLinkRequest&) {}

// Decides what a click on a link does. Forms are refused, and the other kinds are reported as
// handled, so the browser does not leave the page by itself. LinkClicking is called first, but
// only for links that come from the page.
TLinkAction TBookContentFrame::PageLink(const TLinkRequest& request) {
    if (request.Kind == TLinkKind::lkForm) return TLinkAction::laRefuse;
    if (request.FromPage) LinkClicking(request);
    TPageLink link;
    if (request.Kind == TLinkKind::lkAnchor) {
        link.Kind = TPageLinkKind::plAnchor;
        link.Anchor = request.Anchor;
    } else {
        link = ClassifyPageLink(
            request.Url, FCore.HasReader() ? FCore.Reader().GetBaseFolder() : "", request.Marker);
    }
    QPointer<TBookContentFrame> self(this);
    switch (link.Kind) {
        case TPageLinkKind::plNothing:
            break;
        case TPageLinkKind::plBookmark: {
            // After the click is answered: the toggle may ask the user.
            const int32_t position = FCore.ToSetWide(link.Bookmark);
            PostGuarded(this, "ToggleBookmark", [self, position] {
                self->ToggleBookmarkAt(position);
                // Tested again because the toggle may show a dialog, and the frame can be closed
                // while that is open.
                if (self && self->OnToggleBookmark) self->OnToggleBookmark(position);
            });
            break;
        }
        case TPageLinkKind::plAnchor:
            // The place left behind is recorded before the jump and the place reached after it, so
            // going back returns to where the reader was.
            AddToHistory(BookID, GetTopPosition());
            ScrollToAnchorAndRecord(link.Anchor);
            break;
        case TPageLinkKind::plFollow: {
            AddToHistory(BookID, GetTopPosition());
            // Not from inside the engine's navigation callback: the link may open a window.
            const std::string url = request.Url;
            PostCall(this, "FollowLink", [this, url] { FollowLink(url); });
            break;
        }
    }
    return TLinkAction::laHandled;
}

bool TBookContentFrame::PageKey(const QKeyEvent& event) {
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    // The Windows code serves the classification here, while the key passed on further down
    // carries Qt's own code. The two must not be mixed up.
    const int32_t code = WindowsKeyCode(event.key());
    switch (ClassifyPageKey(code, ctrl, shift, HasSwitch("hd"))) {
        case TPageKeyAction::pkSwallow:
            return true;
        case TPageKeyAction::pkIgnore:
            return false;
        case TPageKeyAction::pkCopy:
            CopyPage();
            return true;
        case TPageKeyAction::pkHighlight:
            // The key goes on to the frame's keys and the main window's shortcuts.
            HighlightSelectionClick();
            break;
        case TPageKeyAction::pkNextHighlight:
        case TPageKeyAction::pkPreviousHighlight:
            // Both cases share this branch, so the key is classified again for its direction: the
            // next highlight gives true, the previous one false.
            WalkHighlights(ClassifyPageKey(code, ctrl, shift, true) ==
                           TPageKeyAction::pkNextHighlight);
            return true;
        case TPageKeyAction::pkPassOn:
            break;
    }
    TKeyShift key;
    key.Key = event.key();
    key.Shift = static_cast<uint8_t>((ctrl ? ssCtrl : 0) | (shift ? ssShift : 0) |
                                     ((event.modifiers() & Qt::AltModifier) ? ssAlt : 0));
    // The frame's own keys come before the main window's shortcuts, so a key handled by the frame
    // does not also set off a menu command.
    if (HandleKey(key)) return true;
    return HasShell() && Shell().MenuShortcut(key);
}

bool TBookContentFrame::HandleKey(const TKeyShift&) {
    return false;
}

// ---- the content frame's operations

void TBookContentFrame::ParamsChanged() {
    // The parameters of a set may name another of its volumes. The ID is taken over only if the
    // set holds that volume, and before the start position is worked out. A missing or unreadable
    // number counts as 0.
    if (FCore.IsSetVolume()) {
        const TBookID id{ParamInteger(GetParamValue(Params, kPubParam)).value_or(0),
                         ParamInteger(GetParamValue(Params, kBookParam)).value_or(0)};
        if (id != BookID && FCore.SetReader()->VolumeIndexOf(id) >= 0) SetBookID(id);
    }
    ApplyParameters();
    UpdateToggleButtons();
    MoveToPosition(StartPositionOrFirst(), true, FCore.IsBible());
}

// The notes pane or the navigator has the keys: a page that loads, or the window made active by
// the click that gave them the keys, leaves them there.
bool TBookContentFrame::KeysGoElsewhere() const {
    QWidget* focus = QApplication::focusWidget();
    // The browser's keys can rest on a widget inside it, so its descendants count as the page. A
    // focus outside this frame gives false, and the page may then take the keys.
    return focus && isAncestorOf(focus) && focus != FBrowser && !FBrowser->isAncestorOf(focus);
}

void TBookContentFrame::ActiveChanged() {
    TContentFrame::ActiveChanged();
    if (Active() && !KeysGoElsewhere()) FBrowser->FocusPage();
}

void TBookContentFrame::GoToLocation(TBookID bookID, int32_t position) {
    if (bookID != BookID) SwitchBookByID(bookID);
    // A book the library no longer holds: its position means nothing in the one shown.
    if (bookID != BookID) return;
    // The position is used as it comes, without ToSetWide. For a Bible the place is centred, so
    // that the verse has its context around it.
    MoveToPosition(position, false, FCore.IsBible());
}

int32_t TBookContentFrame::GetZoom() {
    // The browser may stand at a percentage that is none of the five levels, so the nearest is
    // reported. The search starts from the default level and needs a strictly smaller distance, so
    // a tie with it stays at the default.
    const int32_t percent = FBrowser->ZoomPercent();
    int32_t best = kDefaultZoomLevel;
    for (int32_t i = 0; i < 5; ++i)
        if (std::abs(kZoomPercents[i] - percent) < std::abs(kZoomPercents[best] - percent))
            best = i;
    return best;
}

void TBookContentFrame::SetZoom(int32_t level) {
    // Levels outside 0 to 4 are brought to the nearer end: 7 becomes 4 and -1 becomes 0.
    FBrowser->SetZoomPercent(kZoomPercents[std::clamp(level, 0, 4)]);
}

std::string TBookContentFrame::GetShortCaption() {
    if (FCore.IsSetVolume() && FCore.Book()) return FCore.Book()->GetSetShortName();
    return FShortCaption;
}

std::string TBookContentFrame::GetCaption() {
    if (FCore.IsSetVolume() && FCore.Book() && !FCore.Book()->SetLongName.empty())
        return FCore.Book()->SetLongName;
    return FCaption;
}

void TBookContentFrame::Closing() {
    if (FCore.HasReader()) FCore.Reader().Close();
}

bool TBookContentFrame::CanClose() {
    // A file that cannot be written is reported; the frame may close all the same.
    if (FCore.Section != -1) FPageForms->Save(BookID);
    if (!TContentFrame::CanClose()) return false;
    // Notes not yet written keep the frame until they are, or until the user lets them go.
    QPointer<TBookContentFrame> self(this);
    // True means the frame may close now. On false the callback brings the outcome: a refusal also
    // drops a quit that was under way, and an agreement either goes on with the quit or closes
    // this frame again.
    const bool now = FNotes->CanClose([self](bool close) {
        if (!close) {
            DropQuit();
            return;
        }
        // At a quit the window closes with the others, kept in the desktop.
        if (!GoOnWithQuit() && self) CloseFrameAgain(self);
    });
    if (!now) return false;
    // Reached only when the frame really closes, so a refused close does not break off a page that
    // is still loading.
    FBrowser->stop();
    return true;
}

void TBookContentFrame::SaveNotes() {
    FNotes->Save();
}

void TBookContentFrame::CloseDropDowns() {
    // The navigator can be either kind of combo or missing. A null widget or one of another type
    // fails both casts, and nothing is closed.
    QWidget* navigator = FToolbar ? FToolbar->ItemWidget("Navigator") : nullptr;
    if (auto* scripture = dynamic_cast<TScriptureCombo*>(navigator))
        CloseScriptureDropDown(*scripture);
    else if (auto* combo = dynamic_cast<TVirtualCombo*>(navigator))
        CloseVirtualComboList(*combo);
}

void TBookContentFrame::SaveState() {
    if (FCore.Section != -1) FPageForms->Save(BookID);
}

std::string TBookContentFrame::GetContentURL() {
    if (!FCore.HasReader()) return {};
    // The warning depends on the flag and changes nothing: the link is written with the position
    // as it stands.
    if (GetSwitchFlag("dev", false) && FCore.Position >= 0 && FCore.OutOfRange(FCore.Position))
        UserPrompter().ShowMessage(
            TPromptKind::pkWarning,
            "Out of range section #(" + std::to_string(FCore.Position) +
                ") written for desktop book " + FShortCaption +
                ".\nPlease take a moment to identify the steps leading up to this message and "
                "contact Support when you find reproducable ones.");
    return FCore.GetContentURL(Params, FTOCVisible);
}

void TBookContentFrame::Print(bool preview) {
    const QString title = Q(GetCaption());
    if (preview) {
        FBrowser->ShowPrintPreview(title);
        return;
    }
    FBrowser->PrintWithDialog(title);
}

void TBookContentFrame::CopyPage() {
    if (OnCopySelection)
        OnCopySelection();
    else
        CopySelection();
}

void TBookContentFrame::CopySelection() {
    FCopier->CopySelection();
}

void TBookContentFrame::PrepareContextMenu(QMenu&) {}

namespace {
// The view can pass its keys to a focus proxy, so that widget is asked as well; a view without one
// is judged by itself.
bool HasInputFocus(QWidget* view) {
    QWidget* input = view->focusProxy();
    return view->hasFocus() || (input && input->hasFocus());
}
}  // namespace

void TBookContentFrame::Copy() {
    // The focus decides what is copied: the page, the notes when their pane is open, or whatever
    // the base class finds.
    if (HasInputFocus(FBrowser))
        CopyPage();
    else if (NotesEditor() && IsNotesVisible() && HasInputFocus(&NotesEditor()->Editor()))
        NotesEditor()->Copy();
    else
        TContentFrame::Copy();
}

void TBookContentFrame::Paste() {
    // With the keys on the page nothing happens, since the page takes no pasted text; the base
    // class is asked only when neither the notes nor the page has them.
    if (NotesEditor() && IsNotesVisible() && HasInputFocus(&NotesEditor()->Editor()))
        NotesEditor()->Paste();
    else if (!HasInputFocus(FBrowser))
        TContentFrame::Paste();
}

uint32_t TBookContentFrame::GetCapabilities() {
    return TContentFrame::GetCapabilities() | kCapabilityPrint;
}

void TBookContentFrame::FocusNavigator() {}

// Lists the panes from top left to bottom. The contents pane is in the list even while hidden,
// whereas the notes appear only when their pane is open and has an editor.
std::vector<QWidget*> TBookContentFrame::KeyPanes() {
    std::vector<QWidget*> panes;
    if (QWidget* navigator = NavigatorWidget()) panes.push_back(navigator);
    panes.push_back(FTOCPane);
    panes.push_back(FBrowser);
    if (FNotes->IsOpen() && FNotes->Editor()) panes.push_back(&FNotes->Editor()->Editor());
    return panes;
}

bool TBookContentFrame::FocusKeyPane(QWidget* pane) {
    // False for any pane other than the notes editor, which tells the caller that the focus has
    // not been set here.
    TEditorFrame* notes = FNotes->Editor();
    if (!notes || pane != &notes->Editor()) return false;
    notes->FocusEditor();
    // The body is read-only: the caret goes to the end of the first note's own text.
    notes->Editor().RunScript(QStringLiteral(
        "(function () { var e = document.querySelector('[contenteditable=\"true\"]');"
        " if (!e) return false; e.focus(); var r = document.createRange();"
        " r.selectNodeContents(e); r.collapse(false); var s = getSelection();"
        " s.removeAllRanges(); s.addRange(r); return true; })()"));
    return true;
}

void TBookContentFrame::AfterShow() {
    TContentFrame::AfterShow();
    if (!FCore.HasReader()) return;
    // A frame with no page yet renders its start at once.
    if (FCore.Section == -1) {
        // The move finds the section changed from -1, so it loads the page and scrolls to its
        // start; nothing else is needed to show a new book.
        MoveToStart();
        return;
    }
    QPointer<TBookContentFrame> self(this);
    FBrowser->WhenReady([self](bool) {
        if (self) self->UpdateToggleButtons();
    });
}

void TBookContentFrame::AppDeactivated() {
    CloseDropDowns();
}

void TBookContentFrame::SetDragHandlers(const TStartDrag& startDrag) {
    TContentFrame::SetDragHandlers(startDrag);
    // The handle is looked up at the time of this call, so a toolbar bound later does not have its
    // handle connected by it.
    ConnectGrabHandle(FToolbar ? FToolbar->ItemWidget("GrabHandle") : nullptr, startDrag);
}

void TBookContentFrame::ShowSource() {
    FBrowser->ShowSourceWindow(GetCaption());
}

}  // namespace orinthe
