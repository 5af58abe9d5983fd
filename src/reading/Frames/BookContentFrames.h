// The content window that shows one library book, a section at a time, as a page in a browser
// view at content trust. It owns the book's reader (through TBookFrameCore, which decides start
// positions, parameters, the content link and each move's scroll), the status bar and the
// toolbar buttons it is given, and it answers what the user does in the page: scrolls, links,
// keys. The literature, commentary and Bible frames build on it.
//
// Pages load while the event loop runs: a section is rendered to a string, handed to the view,
// and what must wait for the page (the fix-ups, then a move's scroll) waits with WhenReady, in
// order. The frame's own scrolls are told apart from the user's by the view's scroll records;
// a move asked for while one is under way waits and runs next (the last one asked wins).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPoint>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "reading/Frames/BookNotesPanes.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/Core/BookFrameCore.h"
#include "reading/Pages/Core/DOMUtils.h"
#include "reading/Pages/Core/PageRendering.h"
#include "shell/Content/ContentFrames.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "ui/BrowserPageState.h"

class QLabel;
class QMenu;
class QStatusBar;
class QKeyEvent;

namespace orinthe {

class IAddBookmarkDialog;
class TBookmarkMarkerPage;
class TPageForms;
class TBrowserView;
class TTOCManager;
class TPageContextMenu;
class TPageCopier;
class TUIToolbar;
class TEditorFrame;
class TNoteManager;

// The zoom levels 0 to 4, in percent.
inline constexpr int32_t kZoomPercents[] = {70, 85, 100, 115, 130};
inline constexpr int32_t kDefaultZoomLevel = 2;

// The frame's toolbar as the frame uses it: items by name (compared without case), the state of
// its buttons and the clicks of its buttons.
class IFrameToolbar {
  public:
    virtual ~IFrameToolbar() = default;
    virtual bool HasItem(const std::string& name) = 0;
    virtual void SetItemEnabled(const std::string& name, bool enabled) = 0;
    virtual void SetButtonDown(const std::string& name, bool down) = 0;
    virtual void HideItem(const std::string& name) = 0;
    // Shows the item right after the other one, or hides it until it is shown again.
    virtual void ShowItemAfter(const std::string&, const std::string&, bool) {}
    // The item's widget, for menus dropped down under it; null when there is none.
    virtual QWidget* ItemWidget(const std::string&) { return nullptr; }
    // Shows the picture on the named button, when there is one.
    virtual void SetButtonPicture(const std::string&, const QPixmap&) {}
    // The frame's handlers of button clicks and of the drop-down parts of menu buttons, by the
    // button's name.
    std::function<void(const std::string& name)> OnButtonClick;
    std::function<void(const std::string& name)> OnMenuClick;
};

// Shows a toolbar item right after another one, or hides it; unlike HideItem, a hidden item can
// be shown again. Nothing when the item is missing, or (to show) the other one is missing or
// hidden.
void ShowToolbarItem(TUIToolbar& toolbar, const std::string& name, const std::string& after,
                     bool show);

// The Windows key code of a Qt key, for the key rules of book pages; keys without one keep their
// Qt code.
int32_t WindowsKeyCode(int qtKey);

class TBookContentFrame : public TContentFrame, private INotesPaneHost {
    Q_OBJECT

  public:
    // The parts outlive the frame.
    explicit TBookContentFrame(IBookFrameParts* parts = nullptr, QWidget* parent = nullptr);
    ~TBookContentFrame() override;

    // Own operations, each with the base behaviour the frames build on.
    virtual void SetBookID(TBookID id);
    virtual void NextSection();
    virtual void PreviousSection();
    // The cached position anchor at the top of the view, set-wide; -1 when the page has none.
    virtual int32_t GetTopPosition();
    virtual void GoToPosition(int32_t position);
    virtual void ConnectDocumentEvents();
    virtual void DisconnectDocumentEvents();
    virtual void ApplyParameters();
    virtual int32_t GetStartPosition();
    virtual void SetupView();
    using TContentFrame::UpdateNavigationButtons;
    virtual void UpdateNavigationButtons(int32_t position);
    virtual void ShowPosition(int32_t position);
    virtual bool HandleKey(const TKeyShift& key);
    virtual void BookSwitching(bool after);
    virtual bool GoToBibleLocation(TVerseRef ref);
    virtual void DocumentLoaded();
    virtual void PositionChanged(int32_t position);
    virtual void Reload(bool refresh);
    virtual void ScrollToAnchor(const std::string& name, bool toTop, bool onlyIfHidden);
    virtual void Refresh();
    // Just before the page's context menu pops up.
    virtual void PrepareContextMenu(QMenu& menu);

    // Raises what opening the reader raises; the frame then holds no book.
    void LoadBook(const TLibraryBookPtr& book);
    // With a reader opened already (over the whole set for a set volume).
    void LoadBook(const TLibraryBookPtr& book, std::shared_ptr<IBookReader> reader,
                  TBookID firstVolume = {});
    void SwitchBook(const TLibraryBookPtr& book);
    void SwitchBookByID(TBookID id);
    void MoveToPosition(int32_t position, bool toTop, bool centred = false,
                        bool keepScroll = false);
    void RenderSection(int32_t section);
    void RenderCurrentSection();
    void ScrollToAnchorAndRecord(const std::string& name);
    void ShowRange(const std::string& startName, const std::string& endName);
    void SetTOCVisible(bool visible);
    bool IsTOCVisible() const { return FTOCVisible; }
    // The contents pane beside the page.
    TTOCManager* TOCManager() const { return FTOCPane; }
    // The book's tours, one item per tour ("ti" + its number), dropped down by "TourBtn".
    QMenu* TourMenu() const { return FTourMenu; }
    // Shows the contents pane and selects the tour (from 0) in it.
    void ChooseTour(int32_t index);
    // The notes pane below the page (BookNotesPanes.h). Raises EInternalException when the
    // book can have no notes. Hiding the pane saves the notes.
    void SetNotesVisible(bool visible);
    bool IsNotesVisible() const { return FNotes->IsOpen(); }
    // Opens the pane on the note of a position (the Bible's note icon).
    void ShowNotesAt(int32_t position);
    TBookNotesPane* NotesPane() const { return FNotes; }
    TEditorFrame* NotesEditor() const { return FNotes->Editor(); }
    TNoteManager* NoteManager() const { return FNotes->Manager(); }
    void BindToolbar(IFrameToolbar* toolbar);
    // The frame's toolbar of the toolbar manager, which must outlive the binding (or be bound
    // again with null first).
    void BindToolbar(TUIToolbar* toolbar);
    // Puts the toolbar at the top across the frame, which then owns it, and binds it.
    void PlaceToolbar(TUIToolbar* toolbar);
    void UpdateToggleButtons();
    int32_t StartPositionOrFirst();
    void ShowSource();
    // The page's copy (PageCopying.h) and context menu (PageContextMenus.h).
    void CopySelection();
    TPageCopier& Copier() const { return *FCopier; }
    TPageContextMenu& ContextMenu() const { return *FContextMenu; }

    // Bookmark markers: shown while "BookmarkBtn" is down, from the list of the book shown
    // (SetBookID), put into every page that loads; a marker's link toggles its bookmark.
    void SetMarkersVisible(bool visible);
    bool MarkersVisible() const;
    void InsertBookmarkMarkers();
    void RemoveBookmarkMarkers();
    // Deletes the bookmark at the (set-wide) position, or asks for a new one there.
    void ToggleBookmarkAt(int32_t position);
    TBookmarkMarkerPage& Markers() const { return *FMarkers; }

    // Highlights ("HighlightBtn", Ctrl+H): the selection gets the current pen, or with the
    // eraser loses its highlights; the page renders again when the book's list changed. An
    // empty selection is told to the user.
    void HighlightSelectionClick();
    // Drops the pen menu down under "HighlightBtn"; the pen chosen becomes the current one.
    void ChoosePen();
    int32_t CurrentPen() const { return FCore.Pen; }
    // Called after a highlight or an eraser click was applied to the book's list (for tests).
    std::function<void()> OnHighlighted;

    // TContentFrame
    void ParamsChanged() override;
    void ActiveChanged() override;
    void GoToLocation(TBookID bookID, int32_t position) override;
    int32_t GetZoom() override;
    void SetZoom(int32_t level) override;
    std::string GetShortCaption() override;
    std::string GetCaption() override;
    void Closing() override;
    void CloseNotify(int32_t code) override;
    bool CanClose() override;
    void SaveNotes() override;
    void CloseDropDowns() override;
    void SaveState() override;
    std::string GetContentURL() override;
    void Print(bool preview) override;
    void Copy() override;
    void Paste() override;
    uint32_t GetCapabilities() override;
    void FocusNavigator() override;
    std::vector<QWidget*> KeyPanes() override;
    // The notes pane's editor takes the caret in its note.
    bool FocusKeyPane(QWidget* pane) override;
    void AfterShow() override;
    void AppDeactivated() override;
    void SetDragHandlers(const TStartDrag& startDrag) override;

    TBookFrameCore& Core() { return FCore; }
    TBrowserView* Browser() const { return FBrowser; }
    QStatusBar* StatusBar() const { return FStatusBar; }
    // The text the status bar shows.
    std::string StatusText() const;
    bool Busy() const { return FBusy > 0; }
    bool DocumentComplete() const { return FDocumentComplete; }
    const std::string& PageFileName() const { return FPageFileName; }
    // The reader's HTML of the page shown (the book's own bytes for an 8-bit book).
    const std::string& PageHtml() const { return FPageHtml; }

    // Where the frame finds the book's highlights; unset, the parts' highlights.
    IHighlightSource* Highlights = nullptr;
    // Asks for a new bookmark's caption and folder; unset, the parts' dialog, else the proposed
    // caption is taken.
    IAddBookmarkDialog* AddBookmarkDialog = nullptr;
    // Hooks of the parts that build on the frame: a bookmark link clicked (its set-wide
    // position) and a loaded page's markers, each after the frame's own work; the page's copy
    // (instead of the view's) and its context menu.
    std::function<void(int32_t position)> OnToggleBookmark;
    std::function<void()> OnInsertMarkers;
    std::function<void()> OnCopySelection;
    std::function<void(const TContextMenuRequest&)> OnContextMenu;
    // The link under the mouse (for verse pop-ups).
    std::function<void(const TLinkHover&)> OnLinkHover;
    // Called after every fix-up, for tests and the frames built on this one.
    std::function<void()> OnPageFixedUp;

  protected:
    // A link of the page was clicked, before it is answered.
    virtual void LinkClicking(const TLinkRequest& request);
    // The toolbar's button clicks, by name; the frames built on this one add their buttons.
    virtual void ButtonClick(const std::string& name);
    // A move is about to scroll the page to the position: changes to the page made here come
    // before the scroll, which then lays the page out with them.
    virtual void MoveScrolling(int32_t position);
    void SetCurrentPen(int32_t pen);
    // Highlights, or the parts' when none were given.
    IHighlightSource* HighlightSource() const;
    // The parts' linked windows' manager; null without one.
    TContentSyncManager* ContentSyncManager() const;
    TFrameOptions DesktopFrameOptions() const;
    void StoreFrameOptions(const TFrameOptions& options);
    void resizeEvent(QResizeEvent* event) override;

  private:
    IBookFrameParts* FParts = nullptr;
    void FitTOCPane();
    // A click on an entry of the contents pane.
    void TOCEntrySelected(int32_t entry);
    void BuildTourMenu();
    void ShowTourButton();
    struct TMove {
        int32_t Position;
        bool ToTop, Centred, KeepScroll;
    };
    // The move of the first page: to the start position, to the top.
    void MoveToStart();
    void RunMove(const TMove& move);
    // The calls of a move into the page: the move's own marks (MoveScrolling) and its scroll.
    void IssueMove(const TMove& move, const TScrollPlan& plan,
                   const std::function<void(const TScrollState&)>& done);
    // Renders a section and loads it; the page makes the opening (a move's fix-ups and scroll)
    // itself where nothing else will change it after loading (true then).
    bool LoadSection(int32_t section, const std::function<void()>& opening);
    // Nothing but the style fix-ups and the move changes a page of this frame once it has
    // loaded: no bookmark markers, no markers of the owner's, no letters replaced.
    bool OpeningCoversFixUps() const;
    // The page shown made the fix-ups and the move recorded for it.
    bool PageOpened() const;
    void FixUpStyles();
    void MoveDone(const TMove& move, bool wasNone);
    void Lower();
    void BrowserDocumentComplete(bool ok);
    void FixUpDocument();
    bool KeysGoElsewhere() const;
    void ReplaceTransliterations();
    void WindowScrolled(const TScrollState& state);
    void WindowResized();
    TLinkAction PageLink(const TLinkRequest& request);
    bool PageKey(const QKeyEvent& event);
    void WritePageFile(const TRenderedPage& page);
    void CopyPage();
    void FollowBookmarkList();
    void ShowPenOnButton();
    // The book's scan options for its HasStrongs flag.
    TWordScanOptions PageScanOptions();
    // The pen on the located range of the page; the page's text of it for the record.
    void ApplyPen(const TBookLocation& location, uint8_t pen, const std::string& text);
    void EraseHighlightAt(const TPageClick& click);
    void WalkHighlights(bool forward);
    // INotesPaneHost
    std::shared_ptr<IBookReader> NotesReader() override;
    int32_t NotesOpenPosition() override;
    void FollowNoteLink(const std::string& url) override;
    IStudyForReading* NotesStudy() override;

    TBookFrameCore FCore;
    TBrowserView* FBrowser = nullptr;
    TTOCManager* FTOCPane = nullptr;
    QMenu* FTourMenu = nullptr;
    TBookNotesPane* FNotes = nullptr;
    QStatusBar* FStatusBar = nullptr;
    QLabel* FFeaturesPanel = nullptr;
    QLabel* FStatusText = nullptr;
    IFrameToolbar* FToolbar = nullptr;
    std::unique_ptr<IFrameToolbar> FOwnedToolbar;
    std::unique_ptr<TBookmarkMarkerPage> FMarkers;
    std::unique_ptr<TPageForms> FPageForms;
    TPageCopier* FCopier = nullptr;
    TPageContextMenu* FContextMenu = nullptr;

    std::string FPageFileName;
    std::string FPageHtml;
    std::string FShortCaption, FCaption;
    int32_t FBusy = 0;
    std::optional<TMove> FPendingMove;
    std::optional<QPoint> FRestoreScroll;
    bool FSetUp = false;
    bool FIgnoreScroll = false;
    bool FDocumentComplete = false;
    // The page loaded last was given its fix-ups and its first move as its opening.
    bool FOpening = false;
    bool FEventsConnected = false;
    bool FTOCVisible = false;
    bool FTOCWidthPending = false;
    bool FHasTours = false;
    int32_t FTopAnchorIndex = 0;
};

}  // namespace orinthe
