// The one page host of every HTML view: a QWebEngineView with its page and bridge. It loads pages
// from files or strings at a trust level, runs queued continuations once a page is ready (in place
// of waiting until the document is complete), keeps what the page pushes (scroll position and
// unit anchors, selection, form fields, command states, hovered link) so that callers read it at
// once, turns the page's links into requests the owner answers, and offers the calls into the
// page the views need. What a page may load, frame and follow is the policy's to say
// (BrowserPolicies.h); printing and the clipboard have units of their own. Calls made while a page
// loads wait until it is ready; callbacks run on the GUI thread once the page answered. GUI thread
// only.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QUrl>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/BrowserPageState.h"
#include "ui/BrowserPolicies.h"

class QJsonValue;
class QKeyEvent;
class QPrinter;
class QTimer;
class QWebChannel;
class QWheelEvent;

namespace orinthe {

class TBrowserBridge;
class TBrowserPrinting;
class TPageRest;

// Copy, cut and paste keys (Ctrl+C, Ctrl+Insert; Ctrl+X, Shift+Delete; Ctrl+V, Shift+Insert).
enum class TEditKey { ekCopy, ekCut, ekPaste };
std::optional<TEditKey> ClassifyEditKey(const QKeyEvent& event);

// The page class: navigation policy and no new windows.
class TBrowserPage : public QWebEnginePage {
    Q_OBJECT
  public:
    explicit TBrowserPage(QObject* parent);
    ~TBrowserPage() override;

    // Answer the navigations the engine asks about, of the main frame and of sub-frames: true
    // lets one go ahead.
    std::function<bool(const QUrl& url, NavigationType type)> OnNavigation;
    std::function<bool(const QUrl& url, NavigationType type)> OnFrameNavigation;
    // Answers every request of the page that is no navigation (pictures, style sheets, fonts,
    // media): true lets it go ahead. Without an answer, nothing but the program's resources
    // loads.
    std::function<bool(const QUrl& url, bool picture)> OnResource;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override;
};

class TBrowserView : public QWebEngineView {
    Q_OBJECT
  public:
    using TScrollCallback = std::function<void(const TScrollState&)>;
    using TCountCallback = std::function<void(int32_t)>;
    using TTextCallback = std::function<void(const std::string&)>;
    using TValueCallback = std::function<void(const QJsonValue&)>;

    // Strings up to this size load as data; larger ones through the page scheme, which brings a
    // document of a megabyte to the screen sooner than a data address of its size.
    static constexpr std::size_t kDataLimit = 500'000;
    // The name of the meta element that marks a page the view loads with its load's number.
    static constexpr const char* kLoadMarkName = "orinthe-load";
    // The name of the meta element that marks a content page whose HTML holds no frame, with a
    // token of its load's; the policy script (BrowserPolicy.js, by this name) trusts no page
    // without it.
    static constexpr const char* kFramelessMarkName = "orinthe-frameless";
    // How long a loaded page may wait for its bridge before it counts as ready anyway.
    static constexpr int kBridgeWaitMs = 3000;
    // How long a navigation made again waits for the engine to drop the one it replaces.
    static constexpr int kDeferWaitMs = 1000;
    static const char* const kContentPolicy;
    // Content built from the program's own files (the catalogue's offers and products): it
    // loads nothing but what the page carries (data: addresses), never the web.
    static const char* const kLocalOnlyPolicy;

    explicit TBrowserView(QWidget* parent = nullptr);
    ~TBrowserView() override;

    // Loading. A content file is read and shown as a string with the file as its base address,
    // in its own encoding (BrowserEncoding.h); an unreadable file raises std::runtime_error.
    void LoadFile(const std::filesystem::path& file, TPageTrust trust);
    // With an opening: the bridge calls that opening() makes are not made on the page shown
    // (their callbacks are dropped) but by the page loaded, itself, once it and its style sheets
    // and pictures are in and before it reports ready: it is ready as they leave it, with no
    // round trip for them. A call that takes raw HTML voids the opening.
    void LoadHtml(const std::string& html, const QUrl& baseUrl, TPageTrust trust,
                  const std::function<void()>& opening = {});
    void LoadUrl(const QUrl& url, TPageTrust trust);
    TPageTrust Trust() const { return FTrust; }
    // The last load has finished and its bridge has reported (or failed to in time).
    bool IsReady() const { return FReady; }
    bool LoadSucceeded() const { return FLoadOk; }
    bool BridgeConnected() const { return FBridgeConnected; }
    // Runs now when the page is ready, else when it becomes ready, in the order given. The flag
    // tells whether the page loaded.
    void WhenReady(std::function<void(bool ok)> continuation);
    // Whether the page shown made the opening it was loaded with.
    bool Opened() const { return FOpened; }

    // Options, kept across loads.
    void SetAnchorName(const std::string& name);
    // Link schemes the owner handles (lower case); links of any other scheme are refused.
    void SetLinkSchemes(std::set<std::string> schemes) {
        FPolicy.SetLinkSchemes(std::move(schemes));
    }
    bool HandlesScheme(const std::string& scheme) const;
    // Links a movie page follows without its user (BrowserPolicies.h).
    void SetUnaskedLinks(std::set<std::string> links) {
        FPolicy.SetUnaskedLinks(std::move(links));
    }
    // Link schemes (lower case) whose navigations on a movie page the owner asks its user about:
    // they leave the user's input to the navigation it was meant for.
    void SetAskedSchemes(std::set<std::string> schemes) { FAskedSchemes = std::move(schemes); }
    // How long a user's input on a movie page lets it make one navigation: as long as the
    // engine's own user activation lasts, so that a movie slowed by a busy machine still
    // answers the click.
    static constexpr int kInputGestureMs = 5000;
    // Answers links. Without a handler, links are refused and in-page anchors scrolled to. It may
    // be called from inside the engine's navigation callback: it must not run an event loop.
    void SetLinkHandler(std::function<TLinkAction(const TLinkRequest&)> handler) {
        FLinkHandler = std::move(handler);
    }
    void SetDoubleClickCancelled(bool cancelled);
    // Lets the engine show its own context menu (a developer aid).
    void SetNativeContextMenu(bool native);
    // Lets the engine show its own context menu for right clicks with Ctrl only.
    void SetNativeContextMenuWithCtrl(bool native);
    // Right clicks into editable text also ask the engine's spelling check about the word under
    // them (SpellingSuggested); its own menu stays shut.
    void SetSpellingMenu(bool on);
    // Puts a replacement over the misspelt word of the last SpellingSuggested.
    void ReplaceMisspelledWord(const std::string& replacement);
    // A local folder whose pictures content pages may show besides their own files (the user's
    // documents show those of the whole documents folder); empty for none.
    void SetPictureFolder(const QUrl& folder) { FPictureFolder = folder; }
    // The policy of content pages, built into every document they show; an empty one builds none
    // in.
    void SetContentPolicy(const std::string& policy) { FContentPolicy = policy; }
    const std::string& ContentPolicy() const { return FContentPolicy; }
    // Key presses of the page, before the engine sees them; true takes the key.
    void SetKeyHandler(std::function<bool(const QKeyEvent&)> handler) {
        FKeyHandler = std::move(handler);
    }
    // Copy, cut and paste keys, before the key handler and in place of the engine's own commands
    // when it answers true.
    void SetEditKeyHandler(std::function<bool(TEditKey)> handler) {
        FEditKeyHandler = std::move(handler);
    }
    // Wheel turns; true takes them. Without a handler, or when it answers false, Ctrl with the
    // wheel zooms.
    void SetWheelHandler(std::function<bool(const QWheelEvent&)> handler) {
        FWheelHandler = std::move(handler);
    }

    // What the page last reported.
    const TScrollState& ScrollState() const { return FScroll; }
    const TSelectionState& Selection() const { return FSelection; }
    const std::vector<TFormState>& Forms() const { return FForms; }
    const TCommandStates& CommandStates() const { return FCommands; }
    const TLinkHover& HoveredLink() const { return FHover; }
    // The number the next scroll call of this view will carry.
    uint64_t NextScrollSequence() const { return FScrollSequence + 1; }

    // Scroll calls. Each returns its sequence number, which the scroll record it causes carries;
    // the callback gets that record. A name is looked up by id and by name.
    uint64_t ScrollToAnchor(const std::string& name, bool toTop, bool onlyIfHidden,
                            TScrollCallback done = {});
    // Scrolls a range into the middle of the view: a range shorter than the view is centred, a
    // longer one starts 2 pixels below the top. Without an end name, nothing when already
    // visible.
    uint64_t ShowRange(const std::string& startName, const std::string& endName,
                       TScrollCallback done = {});
    uint64_t CenterElement(const std::string& name, TScrollCallback done = {});
    uint64_t ScrollTo(int32_t x, int32_t y, TScrollCallback done = {});
    uint64_t ScrollBy(int32_t dx, int32_t dy, TScrollCallback done = {});

    // Changes to the page; the callbacks get the number of elements changed. The forms that take
    // raw HTML (a marker's Html, WrapElements with before and after) change content pages only:
    // on a program page, whose scripts run, they change nothing and count 0.
    void InsertMarkers(const std::vector<TPageMarker>& markers, TCountCallback done = {});
    void RemoveElements(const std::string& selector, bool contentOnly, TCountCallback done = {});
    // Removes the elements of the selector and inserts the markers in one step; the callback
    // gets the number of markers inserted.
    void ReplaceMarkers(const std::string& selector, const std::vector<TPageMarker>& markers,
                        TCountCallback done = {});
    // Replaces each element by its content (or by its text alone).
    void UnwrapElements(const std::string& selector, bool textOnly, TCountCallback done = {});
    // Replaces each element by before + its inner HTML + after.
    void WrapElements(const std::string& selector, const std::string& before,
                      const std::string& after, TCountCallback done = {});
    // Replaces each element by the wrapper built from its parts, holding the wrapper's text and
    // then the element's own content (moved, not parsed again).
    void WrapElements(const std::string& selector, const TPageElement& wrapper,
                      TCountCallback done = {});
    // Sets an attribute on each element; no value removes it.
    void SetElementAttribute(const std::string& selector, const std::string& name,
                             const std::optional<std::string>& value, TCountCallback done = {});
    // For each element, the nearest ancestor below BODY whose computed display is "none" is
    // shown inline.
    void RevealHidden(const std::string& selector, TCountCallback done = {});
    void SetFormFields(const std::vector<TFormFieldUpdate>& updates, TCountCallback done = {});

    // Reading the page.
    // The ids of the page's unit anchors (SetAnchorName), in document order.
    void GetAnchorIds(std::function<void(const std::vector<std::string>&)> done);
    void GetDocumentHtml(TTextCallback done);
    // The page's HTML in a read-only text window of its own, which outlives the view.
    void ShowSourceWindow(const std::string& title, const QString& objectName = {});
    void GetBodyHtml(TTextCallback done);
    void GetComputedStyle(const std::string& selector, const std::vector<std::string>& properties,
                          std::function<void(const std::map<std::string, std::string>&)> done);
    // Asks the page for its selection now and updates the cache.
    void RefreshSelection(std::function<void(const TSelectionState&)> done);

    // Editing.
    void SetContentEditable(bool editable);
    // "undo", "redo", "cut", "copy", "paste" and "selectAll" run as the engine's own actions; the
    // others as document commands ("bold", "insertOrderedList", ...).
    void ExecCommand(const std::string& name, const std::string& value = {},
                     std::function<void(bool)> done = {});

    // A script that runs in the bridge's world right after the bridge, in every page loaded
    // from now on; it adds its calls through window.__orinthe.extend and may report about
    // clicked links through window.__orinthe.addLinkContext (TLinkRequest::Context). A module
    // added again under its name replaces the earlier one.
    void AddBridgeModule(const std::string& name, const QString& source);
    // Any function of the bridge script, with JSON arguments.
    void CallBridge(const QString& function, const QJsonArray& args, TValueCallback done = {});
    // A script in the bridge's world, once the page is ready; the callback gets its value.
    void RunScript(const QString& source, TValueCallback done = {});
    // Whether keys went to the page since it was last asked to answer after them: their edits
    // may still be on their way to it.
    bool InputPending() const;
    // Runs done once the page has taken the keys given to it and reported their edits
    // (ContentEdited): a marker key goes to the page behind them and the page answers it. At
    // once when nothing is pending; after kInputWaitMs at most when the page does not answer.
    void AfterPendingInput(std::function<void()> done);
    static constexpr int kInputWaitMs = 5000;

    // The rest of a content page while the view is hidden (PageRests.h); a call into the page
    // that does not go through RunScript tells it.
    TPageRest& PageRest() const { return *FRest; }

    // Zoom in percent of the normal size (25 to 500).
    void SetZoomPercent(int32_t percent);
    int32_t ZoomPercent() const;
    void FocusPage();
    // Prints on the printer, with its page header; done tells whether it worked.
    void PrintTo(QPrinter* printer, std::function<void(bool)> done);
    // The print dialog (by open(), over this view), then the print on the printer chosen there.
    void PrintWithDialog(const QString& title);
    // The print preview dialog, window-modal over Owner (null: this view); taken tells when the
    // page is no longer needed.
    void ShowPrintPreview(const QString& title, std::function<void(bool)> taken = {},
                          QWidget* owner = nullptr);
    // Puts the page's selection on the clipboard as HTML and plain text.
    void CopySelection();
    static void CopyHtmlToClipboard(const std::string& html, const std::string& text);

    // A selector for every element with the id, duplicates included.
    static std::string IdSelector(const std::string& id);
    // html with markup put where the head starts: after a byte-order mark and a doctype.
    static std::string InsertHeadMarkup(const std::string& html, const std::string& markup);

  signals:
    void PageReady(bool ok);
    void Scrolled(const orinthe::TScrollState& state);
    void SelectionChanged();
    void FormsChanged();
    void CommandStatesChanged();
    void ContentEdited(const QString& inputType);
    void LinkHovered(const orinthe::TLinkHover& hover);
    void PageClicked(const orinthe::TPageClick& click);
    void ContextMenuRequested(const orinthe::TContextMenuRequest& request);
    // The engine's word for a right click on a misspelt word; it may come before or after the
    // click's ContextMenuRequested.
    void SpellingSuggested(const orinthe::TSpellingSuggestion& suggestion);
    void LinkRefused(const QUrl& url);
    void MousePressed();
    // A record a bridge module sent through window.__orinthe.notify.
    void ModuleEvent(const QString& name, const QJsonObject& record);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // Starts a load of the view's own; url is what it will load (empty for a string).
    void StartLoad(TPageTrust trust, const QUrl& url, const QUrl& folder);
    void LoadRequest(const QWebEngineHttpRequest& request, TPageTrust trust);
    void LoadLater(const QWebEngineHttpRequest& request);
    void StartDeferred();
    bool IsHostNavigation(const QUrl& url) const;
    void ApplyTrust(TPageTrust trust);
    void LoadBytes(const QByteArray& html, const QUrl& baseUrl, TPageTrust trust);
    void RecordOpening(const std::function<void()>& calls);
    void OnLoadStarted();
    void OnLoadFinished(bool ok);
    void MarkReady();
    void OnBridge(int kind, const QJsonObject& record);
    void OnLinkClicked(const QJsonObject& record);
    bool OnNavigation(const QUrl& url, QWebEnginePage::NavigationType type);
    bool OnFrameNavigation(const QUrl& url, QWebEnginePage::NavigationType type);
    // Whether the page may load a resource (not a frame) into itself.
    bool OnResourceRequest(const QUrl& url, bool picture);
    // A line in the log, once per page, for what the page tried by itself.
    void LogUnasked(const QUrl& url, const char* what);
    // Asks the policy about a link or form, and the owner when the policy says so.
    TRequestOutcome Decide(TPageRequest request, const TLinkRequest& link);
    // Carries out the outcome for a link or form the bridge reported.
    void Respond(const TLinkRequest& link, TRequestKind kind);
    void WatchFocusProxy();
    bool HandleKey(QKeyEvent* event);
    // A press of the user on the page: a movie page may make one navigation for it.
    void NoteUserInput();
    // Runs, once, the waiters of the markers up to Seen (all of them for 0).
    void InputTaken(uint64_t seen);
    bool HandleWheel(QWheelEvent* event);
    uint64_t Scroll(const QString& function, QJsonArray args, TScrollCallback done);
    void CallBridgeOn(const QString& function, const QJsonArray& args, TValueCallback done,
                      bool contentOnly);
    void RunScriptOn(const QString& source, TValueCallback done, bool contentOnly);
    void CountCall(const QString& function, const QJsonArray& args, TCountCallback done,
                   bool contentOnly = false);
    // The world of the bridge and of RunScript on the page shown.
    quint32 BridgeWorld() const;
    QPoint ToScreen(const QPoint& client) const;
    QRect ToScreen(const QRect& client) const;
    QJsonObject Config() const;

    TBrowserPage* FPage = nullptr;
    QWebChannel* FChannel = nullptr;
    TBrowserBridge* FBridge = nullptr;
    QTimer* FBridgeTimer = nullptr;
    QObject* FWatched = nullptr;
    // The control the engine's input widget follows in the Tab round.
    QPointer<QWidget> FTabAfter;

    TPageTrust FTrust = TPageTrust::ptContent;
    uint64_t FLoad = 0;
    bool FHostNavigation = false;
    QUrl FHostUrl;
    // The folder of the page's own files: its base, or the address it was loaded from.
    QUrl FFolder;
    QUrl FPictureFolder;
    std::set<std::string> FAskedSchemes;
    // The load whose page last had a navigation of its own refused, and the one whose page last
    // had a resource refused (logged once per page).
    uint64_t FUnaskedLogged = 0;
    uint64_t FResourceLogged = 0;
    // The last user input on a movie page (heard by the view or reported by its bridge), not yet
    // used by a navigation.
    std::optional<std::chrono::steady_clock::time_point> FInputAt;
    // The main-frame navigation going ahead, until it ends; empty when none does.
    QUrl FNavigation;
    // A navigation refused on a program page, to be made again as a load of the view's own.
    std::optional<QWebEngineHttpRequest> FDeferred;
    uint64_t FDeferredLoad = 0;
    QTimer* FDeferTimer = nullptr;
    bool FLoadFinished = false;
    bool FLoadOk = false;
    bool FBridgeConnected = false;
    bool FReady = false;
    QUrl FStoredPage;
    // The token of the load in hand when its HTML holds no frame, else empty.
    std::string FFramelessMark;
    std::deque<std::function<void(bool)>> FContinuations;
    // The opening recorded for the next load, while it is recorded, and whether the page shown
    // made its own.
    QJsonArray FOpening;
    bool FRecording = false;
    bool FOpeningVoid = false;
    bool FOpened = false;
    std::vector<std::pair<std::string, QString>> FBridgeModules;
    TBrowserPrinting* FPrinting = nullptr;
    TPageRest* FRest = nullptr;
    // False once the view is being destroyed: the page answers its pending scripts then, and
    // their callers may be gone.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);

    std::string FAnchorName = "fssm";
    TBrowserPolicy FPolicy;
    std::string FContentPolicy = kContentPolicy;
    bool FCancelDoubleClick = false;
    bool FNativeContextMenu = false;
    bool FNativeContextMenuWithCtrl = false;
    bool FSpellingMenu = false;
    std::function<TLinkAction(const TLinkRequest&)> FLinkHandler;
    std::function<bool(const QKeyEvent&)> FKeyHandler;
    std::function<bool(TEditKey)> FEditKeyHandler;
    std::function<bool(const QWheelEvent&)> FWheelHandler;

    uint64_t FScrollSequence = 0;
    // Keys given to the page, and their count when it was last asked to answer after them;
    // the markers sent, those sent before this load's page, and what waits for each.
    uint64_t FKeysSent = 0, FKeysAsked = 0, FMarkersSent = 0, FMarkerBase = 0;
    std::map<uint64_t, std::function<void()>> FInputWaiters;
    TScrollState FScroll;
    TSelectionState FSelection;
    std::vector<TFormState> FForms;
    TCommandStates FCommands;
    TLinkHover FHover;
};

}  // namespace orinthe

Q_DECLARE_METATYPE(orinthe::TScrollState)
Q_DECLARE_METATYPE(orinthe::TLinkHover)
Q_DECLARE_METATYPE(orinthe::TPageClick)
Q_DECLARE_METATYPE(orinthe::TContextMenuRequest)
Q_DECLARE_METATYPE(orinthe::TSpellingSuggestion)
