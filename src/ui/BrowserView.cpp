/*
 * Shows pages in a web engine view and controls what they load, where they go and how the program
 * talks to them. A load begun by the view passes StartLoad, which raises the load number, sets the
 * trust, rebuilds the injected scripts and resets the page's state. The page's bridge then reports
 * through OnBridge, where records with another load number are dropped. Calls into the page wait
 * in WhenReady until the load has ended and the bridge has reported, failed or timed out.
 * Navigations, frames and resources are put to the policy as requests, and the input widget's
 * events are filtered for keys, zoom and user gestures.
 */
#include "ui/BrowserView.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QUuid>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWheelEvent>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "ui/BrowserBridge.h"
#include "ui/BrowserClipboard.h"
#include "ui/BrowserEncoding.h"
#include "ui/BrowserPrinting.h"
#include "ui/BrowserSchemes.h"
#include "ui/KeyboardMenus.h"
#include "ui/PageRests.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// ApplyTrust finds the scripts of the previous load by these names and removes them. A script
// inserted under a name missing from its list would pile up from load to load.
const QString kBridgeScriptName = QStringLiteral("orinthe-bridge");
const QString kPolicyScriptName = QStringLiteral("orinthe-policy");
const QString kMotionScriptName = QStringLiteral("orinthe-motion");

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::string S(const QString& s) {
    return s.toStdString();
}

TRequestKind RequestKind(QWebEnginePage::NavigationType type) {
    switch (type) {
        case QWebEnginePage::NavigationTypeLinkClicked:
            return TRequestKind::rkLinkClicked;
        case QWebEnginePage::NavigationTypeTyped:
            return TRequestKind::rkTyped;
        case QWebEnginePage::NavigationTypeFormSubmitted:
            return TRequestKind::rkFormSubmitted;
        case QWebEnginePage::NavigationTypeReload:
            return TRequestKind::rkReload;
        case QWebEnginePage::NavigationTypeBackForward:
            return TRequestKind::rkBackForward;
        case QWebEnginePage::NavigationTypeRedirect:
            return TRequestKind::rkRedirect;
        case QWebEnginePage::NavigationTypeOther:
            break;
    }
    return TRequestKind::rkOther;
}

// The markers as the bridge takes them, and whether any of them is raw HTML.
std::pair<QJsonArray, bool> MarkerList(const std::vector<TPageMarker>& markers) {
    QJsonArray list;
    bool raw = false;
    for (const TPageMarker& m : markers) {
        list.append(PageMarkerToJson(m));
        // One marker with HTML makes the whole list raw, so on a page that is not content the
        // entire call is refused, not just that marker.
        raw = raw || !m.Html.empty();
    }
    return {list, raw};
}

// Whether parsing the HTML may make a frame or a plugin: one's tag anywhere in it (comments and
// text count too), or bytes the ASCII scan cannot read (UTF-16).
bool MayHoldFrames(std::string_view html) {
    // UTF-16 puts a zero byte beside each ASCII letter, so the tag scan below would miss every
    // tag; such text counts as holding frames.
    if (html.find('\0') != std::string_view::npos) return true;
    static constexpr std::string_view kTags[] = {"iframe", "frame",  "object",
                                                 "embed",  "portal", "fencedframe"};
    // Only the page's letter is folded, so the tags in the table must be lower case. The cast
    // matters: tolower is undefined for a negative char.
    const auto sameLetter = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    };
    // Only the beginning of a name is compared, so "objective" after the bracket matches "object"
    // too, which errs towards true. Near the end of the text the piece comes out shorter than the
    // tag, and equal then answers false.
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1))
        for (std::string_view tag : kTags) {
            const std::string_view name = html.substr(at + 1, tag.size());
            if (std::equal(name.begin(), name.end(), tag.begin(), tag.end(), sameLetter))
                return true;
        }
    return false;
}

// Every request of one page but its navigations, which the page's own callback decides.
class TResourceFilter : public QWebEngineUrlRequestInterceptor {
  public:
    // The page is the filter's parent and so owns it; the pointer back is not an owning one.
    explicit TResourceFilter(TBrowserPage* page)
        : QWebEngineUrlRequestInterceptor(page), FPage(page) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        using R = QWebEngineUrlRequestInfo;
        const R::ResourceType type = info.resourceType();
        if (type == R::ResourceTypeMainFrame || type == R::ResourceTypeSubFrame ||
            type == R::ResourceTypeNavigationPreloadMainFrame ||
            type == R::ResourceTypeNavigationPreloadSubFrame)
            return;
        const QUrl url = info.requestUrl();
        const bool picture = type == R::ResourceTypeImage || type == R::ResourceTypeFavicon;
        // Without a callback the page gets the program's own resources and nothing else. Mind the
        // sense: block(true) refuses, so the test asks for a scheme other than the resource
        // scheme.
        if (!FPage->OnResource) {
            info.block(url.scheme().compare(QLatin1String(kResourceScheme), Qt::CaseInsensitive) !=
                       0);
            return;
        }
        info.block(!FPage->OnResource(url, picture));
    }

  private:
    TBrowserPage* FPage;
};

}  // namespace

// Pictures, styles and fonts are not named, and there is no default-src, so this policy leaves
// them open; OnResourceRequest decides about those.
const char* const TBrowserView::kContentPolicy =
    "script-src 'none'; object-src 'none'; worker-src 'none'; manifest-src 'none'";
// default-src closes every kind of fetch not listed here, and the listed kinds take data
// addresses, so the page fetches nothing from outside itself. form-action has to be spelled out,
// because default-src does not cover it.
const char* const TBrowserView::kLocalOnlyPolicy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline' data:; font-src data:; "
    "media-src data:; script-src 'none'; object-src 'none'; worker-src 'none'; "
    "manifest-src 'none'; frame-src 'none'; form-action 'none'";

// Modifiers outside these three are masked out, so Ctrl+Insert on the keypad still copies. The
// comparison is exact: Ctrl+Shift+V is no edit key.
std::optional<TEditKey> ClassifyEditKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers m =
        event.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = event.key();
    if (m == Qt::ControlModifier) {
        if (key == Qt::Key_C || key == Qt::Key_Insert) return TEditKey::ekCopy;
        if (key == Qt::Key_X) return TEditKey::ekCut;
        if (key == Qt::Key_V) return TEditKey::ekPaste;
    }
    if (m == Qt::ShiftModifier) {
        if (key == Qt::Key_Delete) return TEditKey::ekCut;
        if (key == Qt::Key_Insert) return TEditKey::ekPaste;
    }
    return std::nullopt;
}

// ---- TBrowserPage

TBrowserPage::TBrowserPage(QObject* parent) : QWebEnginePage(BrowserProfile(), parent) {
    setUrlRequestInterceptor(new TResourceFilter(this));
}

TBrowserPage::~TBrowserPage() {
    // The filter reads this page's callback: not once the page is going.
    setUrlRequestInterceptor(nullptr);
}

// With no callback set the answer is no, so a bare page goes nowhere until its owner supplies the
// rules.
bool TBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame) return OnFrameNavigation ? OnFrameNavigation(url, type) : false;
    return OnNavigation ? OnNavigation(url, type) : false;
}

// Null refuses the window: a link or script that asks for a new one opens nothing.
QWebEnginePage* TBrowserPage::createWindow(WebWindowType) {
    return nullptr;
}

void TBrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                            const QString& message, int line,
                                            const QString& source) {
    // Only the bridge and the program's own pages run scripts; their errors are worth a note.
    if (level == ErrorMessageLevel)
        qWarning("browser page: %s (%s:%d)", qUtf8Printable(message), qUtf8Printable(source), line);
}

// ---- TBrowserView

TBrowserView::TBrowserView(QWidget* parent) : QWebEngineView(parent) {
    // The page gets its callbacks before setPage puts it into the view, so that its first request
    // already meets the view's rules.
    FPage = new TBrowserPage(this);
    FPage->OnNavigation = [this](const QUrl& url, QWebEnginePage::NavigationType type) {
        return OnNavigation(url, type);
    };
    FPage->OnFrameNavigation = [this](const QUrl& url, QWebEnginePage::NavigationType type) {
        return OnFrameNavigation(url, type);
    };
    FPage->OnResource = [this](const QUrl& url, bool picture) {
        return OnResourceRequest(url, picture);
    };
    setPage(FPage);
    // Shift+F10 and the Menu key: the page's own menu at its selection or caret, as a right click
    // there gives it (the engine would put it at the page's corner with nothing chosen).
    SetKeyboardMenuHandler(*this, [this] {
        // With the engine's own menu in use, the key becomes a context menu event at the centre of
        // the input widget. Before there is such a widget, the key does nothing.
        if (FNativeContextMenu) {
            if (QWidget* proxy = focusProxy())
                SendKeyboardMenuEvent(*proxy, proxy->rect().center());
            return;
        }
        CallBridge("keyboardMenu", {});
    });
    FRest = new TPageRest(*this);
    FChannel = new QWebChannel(this);
    FBridge = new TBrowserBridge(this);
    FChannel->registerObject(kBridgeObjectName, FBridge);
    connect(FBridge, &TBrowserBridge::Reported, this,
            [this](TBrowserBridge::Kind kind, const QJsonObject& record) {
                OnBridge(static_cast<int>(kind), record);
            });
    // Started by OnLoadFinished when a load ended well but the bridge has not reported. When it
    // runs out the queued calls go ahead, so that a page without a working bridge does not hold
    // them for good.
    FBridgeTimer = new QTimer(this);
    FBridgeTimer->setSingleShot(true);
    connect(FBridgeTimer, &QTimer::timeout, this, [this] {
        qWarning("browser view: the page's bridge did not report; going on without it");
        MarkReady();
    });
    FDeferTimer = new QTimer(this);
    FDeferTimer->setSingleShot(true);
    connect(FDeferTimer, &QTimer::timeout, this, &TBrowserView::StartDeferred);
    connect(FPage, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& i) {
        // A start is reported before the navigation is asked about, so the page's state is reset
        // only for navigations that go ahead (StartLoad, OnNavigation). A stopped load was
        // refused or overtaken by the next one: no result of the page now shown or loading.
        switch (i.status()) {
            case QWebEngineLoadingInfo::LoadSucceededStatus:
                OnLoadFinished(true);
                break;
            case QWebEngineLoadingInfo::LoadFailedStatus:
                OnLoadFinished(false);
                break;
            case QWebEngineLoadingInfo::LoadStoppedStatus:
                // Only the stopped address is forgotten. If a newer navigation overtook it,
                // FNavigation already holds that one and has to stay.
                if (i.url() == FNavigation) FNavigation.clear();
                // The engine has now let go of the refused navigation, so the request kept by
                // LoadLater can start without waiting for its timer. It is posted to keep the load
                // out of the engine's signal.
                if (FDeferred) PostCall(this, "StartDeferred", [this] { StartDeferred(); });
                break;
            case QWebEngineLoadingInfo::LoadStartedStatus:
                break;
        }
    });
    FPrinting = new TBrowserPrinting(this);
    // Settings and scripts are in place from the start, also before the first load.
    ApplyTrust(FTrust);
    WatchFocusProxy();
}

// The flag is lowered first: script answers may still arrive while the page is torn down, and
// their callbacks hold a copy of it and return before they touch the view.
TBrowserView::~TBrowserView() {
    *FAlive = false;
    if (!FStoredPage.isEmpty()) TPageStore::Drop(FStoredPage);
    // The page goes before the channel and the bridge it talks to.
    setPage(nullptr);
    delete FPage;
}

// Modules keep the order in which they were first added, also when a new source replaces an old
// one. ApplyTrust puts them into the bridge script, so a page already shown keeps the modules it
// was loaded with.
void TBrowserView::AddBridgeModule(const std::string& name, const QString& source) {
    for (auto& [have, module] : FBridgeModules)
        if (have == name) {
            module = source;
            return;
        }
    FBridgeModules.emplace_back(name, source);
}

// A program page is loaded from its own address. Any other file is read here and turned into
// UTF-8, so that LoadBytes can put the policy and marks into its head. If the file cannot be read
// this throws before StartLoad, and the page shown stays as it was.
void TBrowserView::LoadFile(const std::filesystem::path& file, TPageTrust trust) {
    const QUrl url = QUrl::fromLocalFile(Q(file.string()));
    if (trust == TPageTrust::ptProgram) {
        LoadUrl(url, trust);
        return;
    }
    QFile f(Q(file.string()));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("The page file \"" + file.string() +
                                 "\" cannot be read: " + S(f.errorString()));
    const QByteArray bytes = f.readAll();
    LoadBytes(QByteArray::fromStdString(
                  DocumentToUtf8(std::string_view(bytes.constData(), bytes.size()))),
              url, trust);
}

// The opening function runs at once, not when the page is ready: its bridge calls are recorded and
// travel inside the page's configuration.
void TBrowserView::LoadHtml(const std::string& html, const QUrl& baseUrl, TPageTrust trust,
                            const std::function<void()>& opening) {
    // This must come before LoadBytes, since StartLoad builds the configuration from the recording
    // and then empties it.
    if (opening) RecordOpening(opening);
    LoadBytes(QByteArray::fromStdString(html), baseUrl, trust);
}

void TBrowserView::LoadUrl(const QUrl& url, TPageTrust trust) {
    LoadRequest(QWebEngineHttpRequest(url), trust);
}

void TBrowserView::LoadRequest(const QWebEngineHttpRequest& request, TPageTrust trust) {
    // A page fetched by its address has not been scanned for frames, so it must not inherit the
    // mark of an earlier page. It is cleared before StartLoad, which builds the policy script from
    // it.
    FFramelessMark.clear();
    StartLoad(trust, request.url(), request.url());
    FPage->load(request);
}

void TBrowserView::LoadBytes(const QByteArray& bytes, const QUrl& baseUrl, TPageTrust trust) {
    std::string html = bytes.toStdString();
    std::string head = "<meta charset=\"utf-8\">";
    if (trust == TPageTrust::ptContent && !FContentPolicy.empty())
        head += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + FContentPolicy + "\">";
    // A page over the limit is served from the page store under a short address; a smaller one
    // goes to setContent, which shows it as a data address.
    const bool large = html.size() > kDataLimit;
    // A big page gets its own address; the base element keeps its links and pictures resolving
    // against the address it was meant for (marked, so that a saved document leaves it out).
    if (large && baseUrl.isValid() && LowerCaseAsciiText(html).find("<base") == std::string::npos) {
        // Escaped for HTML, so that an ampersand or a quote in the address can neither change it
        // nor end the attribute. A page that brings its own base element is left alone.
        QString base = baseUrl.toString(QUrl::FullyEncoded).toHtmlEscaped();
        head += "<base href=\"" + S(base) + "\" data-orinthe-view>";
    }
    // The page says which load it is: the bridge script of an earlier load can still reach it
    // (its update races the navigation), and its records would count as stale forever.
    head += std::string("<meta name=\"") + kLoadMarkName + "\" content=\"" +
            std::to_string(FLoad + 1) + "\" data-orinthe-view>";
    // A content page without frames: its policy script may leave frames alone during the parse.
    FFramelessMark.clear();
    if (trust == TPageTrust::ptContent && !MayHoldFrames(html)) {
        // The same random mark goes into the page's head and, through ApplyTrust, into the policy
        // script. A mark from an earlier load does not match.
        FFramelessMark = S(QUuid::createUuid().toString(QUuid::Id128));
        head += std::string("<meta name=\"") + kFramelessMarkName + "\" content=\"" +
                FFramelessMark + "\" data-orinthe-view>";
    }
    html = InsertHeadMarkup(html, head);
    if (large) {
        const QUrl stored = TPageStore::Add(QByteArray::fromStdString(html));
        StartLoad(trust, stored, baseUrl);
        // Kept only now: StartLoad drops whatever page FStoredPage names, which has to be the old
        // one. Set before that call, the new page would be gone before the engine asked for it.
        FStoredPage = stored;
        FPage->load(FStoredPage);
    } else {
        // The empty address tells IsHostNavigation to expect a data address, since setContent
        // gives the page no address of its own to compare.
        StartLoad(trust, QUrl(), baseUrl);
        FPage->setContent(QByteArray::fromStdString(html), "text/html;charset=UTF-8", baseUrl);
    }
}

// The bookkeeping shared by the view's own loads. The engine's load call must follow directly,
// because the next navigation that fits the address is taken for this load.
void TBrowserView::StartLoad(TPageTrust trust, const QUrl& url, const QUrl& folder) {
    // LoadBytes has already written FLoad + 1 into the page's mark, so the number must go up
    // exactly once in between: with FLoad at 4 the page says 5, and here it becomes load 5.
    ++FLoad;
    FTrust = trust;
    FFolder = folder;
    FBridgeTimer->stop();
    if (!FStoredPage.isEmpty()) {
        TPageStore::Drop(FStoredPage);
        FStoredPage.clear();
    }
    // The scripts are built from the load number, the trust and the recorded opening, so those
    // must be set by now, and the opening may be cleared only afterwards.
    ApplyTrust(trust);
    // The opening went into the page's configuration: it is this load's alone.
    FOpening = QJsonArray();
    OnLoadStarted();
    // Lets OnNavigation recognise the coming navigation as the view's own. The flag falls when a
    // navigation is allowed or the load finishes, and from then on navigations count as the page's
    // doing.
    FHostNavigation = true;
    FHostUrl = url;
}

void TBrowserView::ApplyTrust(TPageTrust trust) {
    // Content runs no scripts of its own; program and movie pages do.
    const bool content = trust == TPageTrust::ptContent;
    QWebEngineSettings* s = FPage->settings();
    // The setting covers the page's main world. Scripts injected into the application world still
    // run, so the bridge works on content pages too.
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, !content);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    // The engine's error page needs its scripts; without them it is an empty button. A page
    // that did not load stays blank.
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // An address whose scheme the engine does not know is refused instead of being passed to the
    // desktop.
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);

    // The bridge shares the page's world only on the program's own pages.
    const quint32 world = BridgeWorld();
    QWebEngineScriptCollection& scripts = FPage->scripts();
    // The collection outlives a load, so the old scripts go first. Otherwise two bridges would run
    // in one page, one of them with an outdated load number.
    for (const QString& name : {kBridgeScriptName, kPolicyScriptName, kMotionScriptName})
        for (const QWebEngineScript& old : scripts.find(name)) scripts.remove(old);
    QWebEngineScript script;
    script.setName(kBridgeScriptName);
    script.setWorldId(world);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    // Frames get no bridge, so what is reported and what is called concerns the main document.
    script.setRunsOnSubFrames(false);
    QString source = BridgeScriptSource(Config());
    // Modules join the bridge's own source, so they run after it in the same world. The newline
    // keeps a comment at the end of one source from swallowing the start of the next.
    for (const auto& [name, module] : FBridgeModules) source += QStringLiteral("\n") + module;
    script.setSourceCode(source);
    scripts.insert(script);
    // The policy reaches every document of a content page, however it arrived.
    if (content && !FContentPolicy.empty()) {
        QWebEngineScript policy;
        policy.setName(kPolicyScriptName);
        policy.setWorldId(QWebEngineScript::ApplicationWorld);
        policy.setInjectionPoint(QWebEngineScript::DocumentCreation);
        policy.setRunsOnSubFrames(true);
        // Where the policy names no frame sandbox for this trust, the script gets an empty text,
        // and likewise an empty mark when the page may hold frames.
        policy.setSourceCode(PolicyScriptSource(
            FContentPolicy, TBrowserPolicy::FrameSandbox(FTrust).value_or(""), FFramelessMark));
        scripts.insert(policy);
    }
    // Content pages hold still; the program's own pages move as they were made to.
    if (content) {
        QWebEngineScript motion;
        motion.setName(kMotionScriptName);
        motion.setWorldId(QWebEngineScript::ApplicationWorld);
        motion.setInjectionPoint(QWebEngineScript::DocumentCreation);
        motion.setRunsOnSubFrames(true);
        motion.setSourceCode(MotionScriptSource());
        scripts.insert(motion);
    }
    // The channel must live in the same world as the bridge script, or the script would not find
    // its transport. The world depends on the trust, so this is repeated for each load.
    FPage->setWebChannel(FChannel, world);
}

// Calls into the page must use this same world, since the bridge's object does not exist in the
// other one. A movie page runs scripts in the main world, and the bridge beside it stays out of
// their sight.
quint32 TBrowserView::BridgeWorld() const {
    return FTrust == TPageTrust::ptProgram ? QWebEngineScript::MainWorld
                                           : QWebEngineScript::ApplicationWorld;
}

// What the bridge script starts with. The load number goes out as a double, which holds whole
// numbers exactly up to 2 to the power of 53; the bridge sends it back with its records for
// OnBridge to compare.
QJsonObject TBrowserView::Config() const {
    QJsonObject config{{"anchorName", Q(FAnchorName)},
                       {"load", static_cast<double>(FLoad)},
                       {"loadMark", kLoadMarkName},
                       {"program", FTrust == TPageTrust::ptProgram},
                       {"reportInput", FTrust == TPageTrust::ptMovie},
                       {"cancelDoubleClick", FCancelDoubleClick},
                       {"nativeContextMenu", FNativeContextMenu},
                       {"nativeContextMenuWithCtrl", FNativeContextMenuWithCtrl},
                       {"spellingMenu", FSpellingMenu}};
    if (!FOpening.isEmpty()) config.insert("opening", FOpening);
    return config;
}

// Forgets what was known of the page that goes. The queued continuations are left alone on
// purpose: calls still waiting are run on the next page.
void TBrowserView::OnLoadStarted() {
    // The page that goes took its keys with it.
    FKeysAsked = FKeysSent;
    // Zero releases every waiter, since the old page will not answer its markers any more.
    InputTaken(0);
    // The next page counts its markers from 1.
    FMarkerBase = FMarkersSent;
    FReady = false;
    FOpened = false;
    FLoadFinished = false;
    FLoadOk = false;
    FBridgeConnected = false;
    FScroll = TScrollState{};
    FSelection = TSelectionState{};
    FForms.clear();
    FCommands.clear();
    FHover = TLinkHover{};
    FInputAt.reset();
    WatchFocusProxy();
}

// The end of the load and the bridge's first report come in either order, and whichever is second
// makes the page ready. A failed load does not wait for the bridge.
void TBrowserView::OnLoadFinished(bool ok) {
    FHostNavigation = false;
    FNavigation.clear();
    FLoadFinished = true;
    FLoadOk = ok;
    if (!ok || FBridgeConnected)
        MarkReady();
    else
        FBridgeTimer->start(kBridgeWaitMs);
}

void TBrowserView::MarkReady() {
    FBridgeTimer->stop();
    // The timer and a late report of the bridge can both get here for one load; the second must
    // neither repeat the signal nor run the queue again.
    if (FReady) return;
    FReady = true;
    // Sent before the queue runs. A call made by a listener joins the end if others are waiting,
    // so it does not overtake them.
    emit PageReady(FLoadOk);
    // A continuation that starts another load leaves the rest waiting for that page.
    while (FReady && !FContinuations.empty()) {
        // Taken off the queue before it runs, because the continuation may add others or start a
        // load, which changes the queue and FReady under this loop.
        auto next = std::move(FContinuations.front());
        FContinuations.pop_front();
        next(FLoadOk);
    }
}

// While calls runs, CallBridgeOn writes its calls into FOpening instead of running them. The guard
// object ends the recording even when calls throws.
void TBrowserView::RecordOpening(const std::function<void()>& calls) {
    struct TRecording {
        TBrowserView& View;
        explicit TRecording(TBrowserView& view) : View(view) {
            View.FOpening = QJsonArray();
            View.FOpeningVoid = false;
            View.FRecording = true;
        }
        ~TRecording() {
            View.FRecording = false;
            // A single call with raw HTML empties the whole recording, not just its own entry.
            if (View.FOpeningVoid) View.FOpening = QJsonArray();
        }
    } recording(*this);
    calls();
}

// Runs at once only if the page is ready and nobody waits. Otherwise it goes to the end of the
// queue, which keeps calls in the order they were made, even those made from inside a
// continuation. The argument is false after a failed load.
void TBrowserView::WhenReady(std::function<void(bool ok)> continuation) {
    if (FReady && FContinuations.empty())
        continuation(FLoadOk);
    else
        FContinuations.push_back(std::move(continuation));
}

// Where a record carries state, the matching field is replaced before its signal goes out, so a
// listener that asks the view reads the new state.
void TBrowserView::OnBridge(int kindValue, const QJsonObject& record) {
    // Records of an earlier page (or of an earlier load of this one) are stale.
    if (static_cast<uint64_t>(record.value("load").toDouble(-1)) != FLoad) return;
    using Kind = TBrowserBridge::Kind;
    switch (static_cast<Kind>(kindValue)) {
        case Kind::PageReady:
            // The first report brings scroll, selection, forms and commands together, so they are
            // known by the time PageReady is emitted.
            FBridgeConnected = true;
            FOpened = record.value("opened").toBool();
            FScroll = ScrollStateFromJson(record.value("scroll").toObject());
            FSelection = SelectionStateFromJson(record.value("selection").toObject());
            FForms = FormStatesFromJson(record.value("forms").toObject());
            FCommands = CommandStatesFromJson(record.value("commands").toObject());
            if (FLoadFinished) MarkReady();
            break;
        case Kind::Scrolled:
            FScroll = ScrollStateFromJson(record);
            emit Scrolled(FScroll);
            break;
        case Kind::SelectionChanged:
            FSelection = SelectionStateFromJson(record);
            emit SelectionChanged();
            break;
        case Kind::FormsChanged:
            FForms = FormStatesFromJson(record);
            emit FormsChanged();
            break;
        case Kind::CommandsChanged:
            FCommands = CommandStatesFromJson(record);
            emit CommandStatesChanged();
            break;
        case Kind::ContentEdited:
            emit ContentEdited(record.value("inputType").toString());
            break;
        case Kind::LinkHover: {
            // A fresh value each time: when the pointer leaves a link, address, text and
            // rectangles are empty instead of being left from the last link.
            TLinkHover h;
            h.Over = record.value("over").toBool();
            if (h.Over) {
                h.Href = S(record.value("href").toString());
                h.Url = S(record.value("url").toString());
                h.Name = S(record.value("name").toString());
                h.Title = S(record.value("title").toString());
                h.Text = S(record.value("text").toString());
                const QJsonObject r = record.value("rect").toObject();
                h.ClientRect = QRect(r.value("left").toInt(), r.value("top").toInt(),
                                     r.value("width").toInt(), r.value("height").toInt());
                h.ClientPos = QPoint(record.value("x").toInt(), record.value("y").toInt());
                h.ScreenRect = ToScreen(h.ClientRect);
                h.ScreenPos = ToScreen(h.ClientPos);
            }
            FHover = h;
            emit LinkHovered(FHover);
            break;
        }
        case Kind::LinkClicked:
            OnLinkClicked(record);
            break;
        case Kind::FormSubmitted:
            Respond(FormRequestFromJson(record), TRequestKind::rkPageForm);
            break;
        case Kind::UserInput:
            FInputAt = std::chrono::steady_clock::now();
            break;
        case Kind::ModuleEvent:
            emit ModuleEvent(record.value("name").toString(), record.value("record").toObject());
            break;
        case Kind::InputTaken: {
            const double seen = record.value("seen").toDouble(0);
            // The page counts from 1 while markers are numbered through the view's life: with
            // FMarkerBase at 3, a report of 2 stands for marker 5. A count of 0 is skipped, since
            // on a base of 0 it would become InputTaken(0), which releases everybody.
            if (seen >= 1) InputTaken(FMarkerBase + static_cast<uint64_t>(seen));
            break;
        }
        case Kind::PageClicked: {
            TPageClick c;
            c.Button = record.value("button").toInt();
            c.Modifiers = ModifiersFromJson(record);
            c.ClientPos = QPoint(record.value("x").toInt(), record.value("y").toInt());
            c.ScreenPos = ToScreen(c.ClientPos);
            c.Target = PointTargetFromJson(record.value("target").toObject());
            emit PageClicked(c);
            break;
        }
        case Kind::ContextMenu: {
            TContextMenuRequest m;
            m.Modifiers = ModifiersFromJson(record);
            m.ClientPos = QPoint(record.value("x").toInt(), record.value("y").toInt());
            m.ScreenPos = ToScreen(m.ClientPos);
            m.SelectionText = S(record.value("selectionText").toString());
            m.SelectionHtml = S(record.value("selectionHtml").toString());
            m.Word = S(record.value("word").toString());
            m.WordParentClass = S(record.value("wordParentClass").toString());
            m.WordParentValue = S(record.value("wordParentValue").toString());
            m.SelectionParentClass = S(record.value("selectionParentClass").toString());
            m.SelectionParentValue = S(record.value("selectionParentValue").toString());
            m.WordBefore = PageWordFromJson(record.value("wordBefore").toObject());
            m.WordAfter = PageWordFromJson(record.value("wordAfter").toObject());
            m.Target = PointTargetFromJson(record.value("target").toObject());
            emit ContextMenuRequested(m);
            break;
        }
    }
}

void TBrowserView::OnLinkClicked(const QJsonObject& record) {
    TLinkRequest r;
    r.Href = S(record.value("href").toString());
    r.Url = S(record.value("url").toString());
    r.Anchor = S(record.value("anchor").toString());
    r.Target = S(record.value("target").toString());
    r.ElementId = S(record.value("id").toString());
    const QJsonObject context = record.value("context").toObject();
    for (auto it = context.begin(); it != context.end(); ++it)
        r.Context[S(it.key())] = S(it.value().toString());
    r.Button = record.value("button").toInt();
    r.Modifiers = ModifiersFromJson(record);
    r.Marker = record.value("marker").toBool();
    // An in-page link without an anchor name has nowhere to scroll to and is treated as an
    // ordinary link.
    r.Kind = record.value("inPage").toBool() && !r.Anchor.empty() ? TLinkKind::lkAnchor
                                                                  : TLinkKind::lkLink;
    Respond(r,
            r.Kind == TLinkKind::lkAnchor ? TRequestKind::rkPageAnchor : TRequestKind::rkPageLink);
}

// May ask the policy twice: first without an answer and, if it wants the owner's word, again with
// what the link handler returned. The handler is called without a further test, so the policy may
// answer roAskOwner only when HasOwner is true.
TRequestOutcome TBrowserView::Decide(TPageRequest request, const TLinkRequest& link) {
    request.HasOwner = static_cast<bool>(FLinkHandler);
    TRequestOutcome outcome = FPolicy.Decide(request);
    // Only the first decision raises this signal, before any owner is asked.
    if (outcome == TRequestOutcome::roRefuseScheme) emit LinkRefused(QUrl(Q(link.Url)));
    if (outcome == TRequestOutcome::roAskOwner) {
        request.Answer = FLinkHandler(link);
        outcome = FPolicy.Decide(request);
    }
    return outcome;
}

// Carries out the decision on a click or form which the bridge reported. Outcomes other than
// scrolling and loading need nothing more here; a link handler has had its turn inside Decide.
void TBrowserView::Respond(const TLinkRequest& link, TRequestKind kind) {
    TPageRequest request;
    request.Trust = FTrust;
    request.Kind = kind;
    request.Url = QUrl(Q(link.Url));
    // The bridge reports the clicks and sends of the page's user.
    request.UserGesture = true;
    switch (Decide(request, link)) {
        case TRequestOutcome::roScrollToAnchor:
            // The anchor goes to the top of the view even if it is already visible, as following a
            // link does in a browser.
            ScrollToAnchor(link.Anchor, true, false);
            break;
        case TRequestOutcome::roLoadAsContent: {
            QWebEngineHttpRequest http(request.Url);
            // A form sent by POST keeps its body and content type; any other method is loaded by
            // its address alone.
            if (link.Method == "POST") {
                http.setMethod(QWebEngineHttpRequest::Post);
                http.setHeader("Content-Type", QByteArray::fromStdString(link.ContentType));
                http.setPostData(QByteArray::fromStdString(link.Body));
            }
            LoadRequest(http, TPageTrust::ptContent);
            break;
        }
        default:
            break;
    }
}

bool TBrowserView::HandlesScheme(const std::string& scheme) const {
    return FPolicy.HandlesScheme(scheme);
}

// The engine waits for this answer: true lets the navigation go on, false stops it. No load may be
// started from in here, so a link to be followed as content goes through LoadLater.
bool TBrowserView::OnNavigation(const QUrl& url, QWebEnginePage::NavigationType type) {
    TPageRequest request;
    request.Trust = FTrust;
    request.Kind = RequestKind(type);
    request.Url = url;
    // The address is compared only while a load of the view is awaited, since IsHostNavigation
    // logs each address that does not fit.
    request.OwnLoad = FHostNavigation && IsHostNavigation(url);
    request.Loading = FNavigation;
    // Without scripts a content page clicks its links and sends its forms only for its user.
    request.UserGesture = type == QWebEnginePage::NavigationTypeLinkClicked ||
                          type == QWebEnginePage::NavigationTypeFormSubmitted;
    // A movie page's scripts click whatever they like: its user's input counts, once.
    bool usesInput = false;
    if (FTrust == TPageTrust::ptMovie) {
        // The last press or key counts for kInputGestureMs; without any input so far there is no
        // gesture.
        request.UserGesture =
            FInputAt && std::chrono::steady_clock::now() - *FInputAt <=
                            std::chrono::milliseconds(kInputGestureMs);
        // Only a navigation that draws on the input may use it up. The view's own load, a link the
        // policy counts as unasked and the schemes in FAskedSchemes leave it for the next one.
        usesInput = request.UserGesture && !request.OwnLoad && !FPolicy.IsUnaskedLink(url) &&
                    FAskedSchemes.count(S(url.scheme().toLower())) == 0;
    }
    // A link or form the bridge did not catch, for the owner.
    TLinkRequest link;
    // Built from the address alone, since the engine does not say which element was clicked.
    // FromPage tells the owner that the other fields are empty for that reason.
    link.Kind =
        request.Kind == TRequestKind::rkFormSubmitted ? TLinkKind::lkForm : TLinkKind::lkLink;
    link.Href = link.Url = S(url.toString());
    link.FromPage = false;
    const TRequestOutcome outcome = Decide(request, link);
    // A refused scheme leaves the input standing, so another navigation within the time can still
    // count on it. With any other outcome, one input serves one navigation.
    if (usesInput && outcome != TRequestOutcome::roRefuseScheme) FInputAt.reset();
    switch (outcome) {
        case TRequestOutcome::roAllow:
            FHostNavigation = false;
            FNavigation = url;
            return true;
        case TRequestOutcome::roAllowAsContent:
            // The engine goes on with this navigation without StartLoad, so the load number, trust
            // and injected scripts stay. The bridge of the new document therefore reports under
            // the same number, and only the page's state is reset.
            OnLoadStarted();
            FNavigation = url;
            // Resource and frame requests are judged by the folder of the address that is now
            // being loaded.
            FFolder = url;
            return true;
        case TRequestOutcome::roLoadLater:
            LoadLater(QWebEngineHttpRequest(url));
            return false;
        case TRequestOutcome::roRefuseForm:
            qWarning("browser view: a form of a program page went past the bridge; refused");
            return false;
        case TRequestOutcome::roRefuseUnasked:
            LogUnasked(url, "open");
            return false;
        default:
            return false;
    }
}

// Reached from the timer and from the report of a stopped load. Whichever comes first takes the
// request, and the other finds none.
void TBrowserView::StartDeferred() {
    FDeferTimer->stop();
    if (!FDeferred) return;
    // Copied and cleared before the load begins, so that a stop reported because of that load does
    // not start it a second time.
    const QWebEngineHttpRequest request = *FDeferred;
    FDeferred.reset();
    // A load started meanwhile wins.
    if (FDeferredLoad == FLoad) LoadRequest(request, TPageTrust::ptContent);
}

// Tells whether the navigation the engine asks about is the one the view has just begun, and not
// one the old page squeezed in before it.
bool TBrowserView::IsHostNavigation(const QUrl& url) const {
    // A string is shown as a data address; no page can move itself to one.
    if (FHostUrl.isEmpty()) return url.scheme() == QLatin1String("data");
    const auto same = [](const QUrl& u) {
        return u
            .adjusted(QUrl::RemoveFragment | QUrl::NormalizePathSegments | QUrl::StripTrailingSlash)
            .toString(QUrl::FullyEncoded);
    };
    if (same(url) == same(FHostUrl)) return true;
    qWarning("browser view: \"%s\" came before the view's own load; refused",
             qUtf8Printable(url.toString()));
    return false;
}

void TBrowserView::LoadLater(const QWebEngineHttpRequest& request) {
    // Not from inside the engine's navigation callback, and not before the engine has let go of
    // the navigation refused: a load started while it does would keep the old page's scripts.
    FDeferred = request;
    // Remembers the load during which the link was followed: if it was 7 and the view begins load
    // 8 before the request starts, StartDeferred drops the request.
    FDeferredLoad = FLoad;
    // A fallback for when the engine does not report the refused navigation as stopped. There is
    // one slot, so a second link in that time replaces the first.
    FDeferTimer->start(kDeferWaitMs);
}

void TBrowserView::LogUnasked(const QUrl& url, const char* what) {
    // A page that refreshes itself would fill the log: once per page is enough.
    if (FUnaskedLogged == FLoad) return;
    // Navigations and frames share this mark, so a page that tries both logs the first of them.
    FUnaskedLogged = FLoad;
    AddAppLog("Browser: the page tried to " + std::string(what) + " \"" + S(url.toString()) +
              "\" by itself; refused");
}

// Asked by the filter for the page's requests other than navigations, of which there may be
// hundreds. Only the first refusal of a load goes to the log.
bool TBrowserView::OnResourceRequest(const QUrl& url, bool picture) {
    TPageRequest request;
    request.Trust = FTrust;
    request.Kind = TRequestKind::rkResource;
    request.Url = url;
    request.Folder = FFolder;
    request.Picture = picture;
    request.PictureFolder = FPictureFolder;
    if (FPolicy.Decide(request) == TRequestOutcome::roAllow) return true;
    if (FResourceLogged != FLoad) {
        FResourceLogged = FLoad;
        AddAppLog("Browser: the page may not load \"" + S(url.toString()) + "\"; refused");
    }
    return false;
}

// The link handler is not asked about frames: the policy alone decides, by the page's trust and
// folder and by whether the frame was redirected.
bool TBrowserView::OnFrameNavigation(const QUrl& url, QWebEnginePage::NavigationType type) {
    TPageRequest request;
    request.Trust = FTrust;
    request.Kind = TRequestKind::rkSubFrame;
    request.Url = url;
    request.Folder = FFolder;
    request.Redirect = type == QWebEnginePage::NavigationTypeRedirect;
    switch (FPolicy.Decide(request)) {
        case TRequestOutcome::roAllow:
            return true;
        case TRequestOutcome::roRefuseUnasked:
            LogUnasked(url, "frame");
            return false;
        case TRequestOutcome::roRefuseFrame:
            qWarning(
                "browser view: a program page may frame only the program's resources; \"%s\" "
                "refused",
                qUtf8Printable(url.toString()));
            return false;
        default:
            return false;
    }
}

// Like the other setters that call configure, this keeps the value for the pages to come, which
// get it through Config, and also sends it to the current page. If that page is not ready the call
// waits its turn.
void TBrowserView::SetAnchorName(const std::string& name) {
    FAnchorName = name;
    CallBridge("configure", QJsonArray{QJsonObject{{"anchorName", Q(name)}}});
}

void TBrowserView::SetDoubleClickCancelled(bool cancelled) {
    FCancelDoubleClick = cancelled;
    CallBridge("configure", QJsonArray{QJsonObject{{"cancelDoubleClick", cancelled}}});
}

void TBrowserView::SetNativeContextMenu(bool native) {
    FNativeContextMenu = native;
    CallBridge("configure", QJsonArray{QJsonObject{{"nativeContextMenu", native}}});
}

void TBrowserView::SetSpellingMenu(bool on) {
    FSpellingMenu = on;
    CallBridge("configure", QJsonArray{QJsonObject{{"spellingMenu", on}}});
}

// The engine itself knows which word is meant: the misspelled one of the last context menu, the
// same that SpellingSuggested offered.
void TBrowserView::ReplaceMisspelledWord(const std::string& replacement) {
    page()->replaceMisspelledWord(Q(replacement));
}

void TBrowserView::SetNativeContextMenuWithCtrl(bool native) {
    FNativeContextMenuWithCtrl = native;
    CallBridge("configure", QJsonArray{QJsonObject{{"nativeContextMenuWithCtrl", native}}});
}

// ---- calls into the page

void TBrowserView::CallBridge(const QString& function, const QJsonArray& args,
                              TValueCallback done) {
    CallBridgeOn(function, args, std::move(done), false);
}

void TBrowserView::CallBridgeOn(const QString& function, const QJsonArray& args,
                                TValueCallback done, bool contentOnly) {
    // During a recording nothing runs and the callback is dropped uncalled, so an opening must not
    // depend on answers.
    if (FRecording) {
        // Raw HTML would be put in before the trust of the page is known.
        if (contentOnly) FOpeningVoid = true;
        FOpening.append(QJsonArray{function, args});
        return;
    }
    // Name and arguments go in as JSON, so quotes and line breaks cannot break the script. The
    // name is quoted by way of an array whose brackets are then cut off. Both places are filled in
    // one step, which leaves a "%2" inside the name alone. Where the bridge is missing the result
    // is null, so the caller still gets an answer.
    const QString source =
        QStringLiteral("window.__orinthe ? window.__orinthe.call(%1, %2) : null")
            .arg(QString::fromUtf8(
                     QJsonDocument(QJsonArray{function}).toJson(QJsonDocument::Compact))
                     .mid(1)
                     .chopped(1),
                 QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact)));
    RunScriptOn(source, std::move(done), contentOnly);
}

void TBrowserView::RunScript(const QString& source, TValueCallback done) {
    RunScriptOn(source, std::move(done), false);
}

void TBrowserView::RunScriptOn(const QString& source, TValueCallback done, bool contentOnly) {
    WhenReady([this, source, done = std::move(done), contentOnly](bool ok) {
        // Checked when the call runs and not when it was made: it may have waited through a load
        // that changed the trust.
        if (ok && contentOnly && FTrust != TPageTrust::ptContent) {
            // The program page's scripts would run what the markup carries.
            qWarning("browser view: raw HTML is not put into a program page");
            ok = false;
        }
        if (!ok) {
            // A failure is answered too, with a null value, so that callers waiting for a result
            // can go on.
            if (done) done(QJsonValue());
            return;
        }
        // Read here and not outside the continuation, since the world goes with the trust of the
        // page now shown.
        const quint32 world = BridgeWorld();
        FRest->CallMade();
        // The answer may come after the view is gone. The callback owns a share of the flag and
        // asks it before it uses FRest or calls done.
        FPage->runJavaScript(source, world, [this, done, alive = FAlive](const QVariant& v) {
            if (!*alive) return;
            FRest->CallAnswered();
            if (done) done(QJsonValue::fromVariant(v));
        });
    });
}

// True when keys have gone to the page since the last marker was sent. Before the page is ready
// nothing counts as pending.
bool TBrowserView::InputPending() const {
    return FReady && FKeysSent != FKeysAsked;
}

// Runs done once the page has handled the keys typed so far. A marker key, F24, is sent down the
// same way behind them, and the page's report of it shows that the earlier keys were taken. With
// no key pending, or no input widget, done runs at once inside this call.
void TBrowserView::AfterPendingInput(std::function<void()> done) {
    if (!done) return;
    QWidget* input = focusProxy();
    if (!InputPending() || !input) {
        done();
        return;
    }
    FKeysAsked = FKeysSent;
    // Numbers rise and the waiters are kept in a map sorted by them, so a report of one marker can
    // also release those before it.
    const uint64_t marker = ++FMarkersSent;
    FInputWaiters[marker] = std::move(done);
    // Posted: the marker goes behind the keys already on their way, also from a key's handler.
    QCoreApplication::postEvent(input,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_F24, Qt::NoModifier));
    QCoreApplication::postEvent(input,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_F24, Qt::NoModifier));
    // A page too busy to answer holds nobody for long.
    QTimer::singleShot(kInputWaitMs, this, [this, marker] {
        // After the wait the marker is treated as seen, and older ones with it. If the page
        // answered in time the entry is gone and nothing happens.
        if (FInputWaiters.count(marker)) InputTaken(marker);
    });
}

// Releases the waiters up to the marker seen: with 3, 4 and 5 waiting, a report of 4 releases 3
// and 4 and leaves 5. Zero releases all of them.
void TBrowserView::InputTaken(uint64_t seen) {
    std::vector<std::function<void()>> due;
    for (auto it = FInputWaiters.begin(); it != FInputWaiters.end();) {
        if (seen != 0 && it->first > seen) break;
        // Moved to a list of its own first, because a waiter may ask to wait again, which would
        // change the map during the loop.
        due.push_back(std::move(it->second));
        it = FInputWaiters.erase(it);
    }
    if (due.empty()) return;
    // Not inside the page's record: a waiter may go on to ask the user.
    PostCall(this, "AfterInput", [due = std::move(due)] {
        for (const auto& waiter : due) waiter();
    });
}

// The sequence number is the first argument of every scrolling call and is returned at once, so
// the caller can tell which later scroll state belongs to its request.
uint64_t TBrowserView::Scroll(const QString& function, QJsonArray args, TScrollCallback done) {
    const uint64_t seq = ++FScrollSequence;
    args.prepend(static_cast<double>(seq));
    CallBridge(function, args, [seq, done = std::move(done)](const QJsonValue& v) {
        if (!done) return;
        TScrollState s = ScrollStateFromJson(v.toObject());
        // Anything but an object means that the call failed or the bridge is missing. The state
        // still carries the request's number, marked as not found.
        if (!v.isObject()) {
            s.Found = false;
            s.Sequence = seq;
        }
        done(s);
    });
    return seq;
}

uint64_t TBrowserView::ScrollToAnchor(const std::string& name, bool toTop, bool onlyIfHidden,
                                      TScrollCallback done) {
    return Scroll("scrollToAnchor", QJsonArray{Q(name), toTop, onlyIfHidden}, std::move(done));
}

uint64_t TBrowserView::ShowRange(const std::string& startName, const std::string& endName,
                                 TScrollCallback done) {
    return Scroll("showRange", QJsonArray{Q(startName), Q(endName)}, std::move(done));
}

uint64_t TBrowserView::CenterElement(const std::string& name, TScrollCallback done) {
    return Scroll("centerElement", QJsonArray{Q(name)}, std::move(done));
}

uint64_t TBrowserView::ScrollTo(int32_t x, int32_t y, TScrollCallback done) {
    return Scroll("scrollTo", QJsonArray{x, y}, std::move(done));
}

uint64_t TBrowserView::ScrollBy(int32_t dx, int32_t dy, TScrollCallback done) {
    return Scroll("scrollBy", QJsonArray{dx, dy}, std::move(done));
}

void TBrowserView::CountCall(const QString& function, const QJsonArray& args, TCountCallback done,
                             bool contentOnly) {
    CallBridgeOn(
        function, args,
        [done = std::move(done)](const QJsonValue& v) {
            // A failed call answers null, which becomes 0 here, so the caller sees a failure and a
            // call that changed nothing alike.
            if (done) done(static_cast<int32_t>(v.toDouble(0)));
        },
        contentOnly);
}

void TBrowserView::InsertMarkers(const std::vector<TPageMarker>& markers, TCountCallback done) {
    const auto [list, raw] = MarkerList(markers);
    // Markers that carry HTML make the call content-only: RunScriptOn refuses it on a program or
    // movie page, and the count is then 0.
    CountCall("insertMarkers", QJsonArray{list}, std::move(done), raw);
}

void TBrowserView::ReplaceMarkers(const std::string& selector,
                                  const std::vector<TPageMarker>& markers, TCountCallback done) {
    const auto [list, raw] = MarkerList(markers);
    CountCall("replaceMarkers", QJsonArray{Q(selector), list}, std::move(done), raw);
}

// Here contentOnly is an argument for the page's function. It is not the contentOnly of CountCall,
// which keeps its default.
void TBrowserView::RemoveElements(const std::string& selector, bool contentOnly,
                                  TCountCallback done) {
    CountCall("removeElements", QJsonArray{Q(selector), contentOnly}, std::move(done));
}

void TBrowserView::UnwrapElements(const std::string& selector, bool textOnly, TCountCallback done) {
    CountCall("unwrapElements", QJsonArray{Q(selector), textOnly}, std::move(done));
}

// The texts before and after are raw markup, so this form works on content pages alone. The
// overload with a TPageElement describes the wrapper as data and has no such limit.
void TBrowserView::WrapElements(const std::string& selector, const std::string& before,
                                const std::string& after, TCountCallback done) {
    CountCall("wrapElements", QJsonArray{Q(selector), Q(before), Q(after)}, std::move(done), true);
}

void TBrowserView::WrapElements(const std::string& selector, const TPageElement& wrapper,
                                TCountCallback done) {
    CountCall("replaceWithElement", QJsonArray{Q(selector), PageElementToJson(wrapper)},
              std::move(done));
}

void TBrowserView::SetElementAttribute(const std::string& selector, const std::string& name,
                                       const std::optional<std::string>& value,
                                       TCountCallback done) {
    // No value travels as a JSON null, which stays distinct from an empty text: an attribute may
    // well be set to "".
    const QJsonValue v = value ? QJsonValue(Q(*value)) : QJsonValue(QJsonValue::Null);
    CountCall("setAttribute", QJsonArray{Q(selector), Q(name), v}, std::move(done));
}

void TBrowserView::RevealHidden(const std::string& selector, TCountCallback done) {
    CountCall("revealHidden", QJsonArray{Q(selector)}, std::move(done));
}

void TBrowserView::SetFormFields(const std::vector<TFormFieldUpdate>& updates,
                                 TCountCallback done) {
    QJsonArray list;
    for (const TFormFieldUpdate& u : updates) list.append(FormFieldUpdateToJson(u));
    CountCall("setFormFields", QJsonArray{list}, std::move(done));
}

// A failed call gives an empty list, the same as a page without anchors.
void TBrowserView::GetAnchorIds(std::function<void(const std::vector<std::string>&)> done) {
    CallBridge("anchorIds", {}, [done = std::move(done)](const QJsonValue& v) {
        std::vector<std::string> ids;
        for (const QJsonValue& id : v.toArray()) ids.push_back(S(id.toString()));
        if (done) done(ids);
    });
}

// The callback is called without a test, so it must be set. After a failed load it gets an empty
// text.
void TBrowserView::GetDocumentHtml(TTextCallback done) {
    CallBridge("documentHtml", {},
               [done = std::move(done)](const QJsonValue& v) { done(S(v.toString())); });
}

// The window has no parent and deletes itself when closed. Its callback holds nothing of the view,
// so the window may stay open after the view has gone.
void TBrowserView::ShowSourceWindow(const std::string& title, const QString& objectName) {
    GetDocumentHtml([title = Q(title), objectName](const std::string& html) {
        auto* view = new QPlainTextEdit;
        if (!objectName.isEmpty()) view->setObjectName(objectName);
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->setReadOnly(true);
        view->setWindowTitle(title);
        view->setPlainText(Q(html));
        view->resize(800, 600);
        view->show();
    });
}

void TBrowserView::GetBodyHtml(TTextCallback done) {
    CallBridge("bodyHtml", {},
               [done = std::move(done)](const QJsonValue& v) { done(S(v.toString())); });
}

// The map holds the properties the page answered with; after a failed call it is empty. The
// callback must be set.
void TBrowserView::GetComputedStyle(
    const std::string& selector, const std::vector<std::string>& properties,
    std::function<void(const std::map<std::string, std::string>&)> done) {
    QJsonArray names;
    for (const std::string& p : properties) names.append(Q(p));
    CallBridge("computedStyle", QJsonArray{Q(selector), names},
               [done = std::move(done)](const QJsonValue& v) {
                   std::map<std::string, std::string> out;
                   const QJsonObject o = v.toObject();
                   for (auto it = o.begin(); it != o.end(); ++it)
                       out[S(it.key())] = S(it.value().toString());
                   done(out);
               });
}

// Asks the page itself, as the last report may lag behind. If the call fails, FSelection is kept
// and the callback gets that last known state.
void TBrowserView::RefreshSelection(std::function<void(const TSelectionState&)> done) {
    CallBridge("selection", {}, [this, done = std::move(done)](const QJsonValue& v) {
        if (v.isObject()) FSelection = SelectionStateFromJson(v.toObject());
        if (done) done(FSelection);
    });
}

void TBrowserView::SetContentEditable(bool editable) {
    CallBridge("setContentEditable", QJsonArray{editable});
}

void TBrowserView::ExecCommand(const std::string& name, const std::string& value,
                               std::function<void(bool)> done) {
    static const std::map<std::string, QWebEnginePage::WebAction> actions = {
        {"undo", QWebEnginePage::Undo},   {"redo", QWebEnginePage::Redo},
        {"cut", QWebEnginePage::Cut},     {"copy", QWebEnginePage::Copy},
        {"paste", QWebEnginePage::Paste}, {"selectall", QWebEnginePage::SelectAll},
    };
    // The clipboard and history commands need the engine: a document command may not touch them.
    if (auto it = actions.find(LowerCaseAsciiText(name)); it != actions.end()) {
        const QWebEnginePage::WebAction action = it->second;
        // For these commands value is not used, and true means that the action was triggered on a
        // loaded page, not that it changed anything. Waiting for the page keeps them in order with
        // the bridge calls.
        WhenReady([this, action, done = std::move(done)](bool ok) {
            if (ok) FPage->triggerAction(action);
            if (done) done(ok);
        });
        return;
    }
    CallBridge("execCommand", QJsonArray{Q(name), Q(value)},
               [done = std::move(done)](const QJsonValue& v) {
                   if (done) done(v.toBool(false));
               });
}

// ---- zoom, focus, printing, copying

void TBrowserView::SetZoomPercent(int32_t percent) {
    // The engine takes zoom factors from 0.25 to 5, so 10 percent becomes 0.25 and 900 percent
    // becomes 5.0.
    setZoomFactor(std::clamp(percent, 25, 500) / 100.0);
}

int32_t TBrowserView::ZoomPercent() const {
    // Rounded, not cut off: 0.29 times 100 is slightly below 29 in floating point and would
    // otherwise read as 28.
    return static_cast<int32_t>(std::lround(zoomFactor() * 100.0));
}

// Keys go to the engine's input widget, so it gets the focus explicitly; before there is one, the
// view alone has it.
void TBrowserView::FocusPage() {
    setFocus(Qt::OtherFocusReason);
    if (QWidget* proxy = focusProxy()) proxy->setFocus(Qt::OtherFocusReason);
}

void TBrowserView::PrintTo(QPrinter* printer, std::function<void(bool)> done) {
    FPrinting->PrintTo(printer, std::move(done));
}

void TBrowserView::PrintWithDialog(const QString& title) {
    // Shared between the connection to the dialog and the end of the print run, since PrintTo
    // needs the printer until the run is over, which is after the dialog has closed and deleted
    // itself.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(title);
    TBrowserPrinting::SetPageMargins(*printer);
    auto* dialog = new QPrintDialog(printer.get(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TBrowserView> self(this);
    connect(dialog, &QDialog::accepted, this, [self, printer] {
        if (self) self->PrintTo(printer.get(), [printer](bool) {});
    });
    dialog->open();
}

void TBrowserView::ShowPrintPreview(const QString& title, std::function<void(bool)> taken,
                                    QWidget* owner) {
    FPrinting->ShowPrintPreview(title, std::move(taken), owner);
}

void TBrowserView::CopySelection() {
    RefreshSelection([](const TSelectionState& s) {
        // An empty selection leaves the clipboard as it is instead of clearing it.
        if (!s.Collapsed) PutHtmlOnClipboard(s.Html, s.Text);
    });
}

void TBrowserView::CopyHtmlToClipboard(const std::string& html, const std::string& text) {
    PutHtmlOnClipboard(html, text);
}

// An attribute selector and not "#id", because an id that starts with a digit or holds a colon is
// no valid name after "#". Quotes and backslashes get a backslash, so the id cannot end the quoted
// text early.
std::string TBrowserView::IdSelector(const std::string& id) {
    std::string escaped;
    for (char c : id) {
        if (c == '"' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return "[id=\"" + escaped + "\"]";
}

// Puts markup as early as the page allows, without looking for a head tag: the HTML parser moves
// meta and base elements at the start into the head, whether or not the page writes one.
std::string TBrowserView::InsertHeadMarkup(const std::string& html, const std::string& markup) {
    std::size_t at = 0;
    // These three bytes are the UTF-8 byte order mark, which has meaning only at the very
    // beginning of the text.
    if (html.compare(0, 3, "\xEF\xBB\xBF") == 0) at = 3;
    // A doctype must stay first, or the page changes its rendering mode.
    std::size_t p = at;
    while (p < html.size() && std::isspace(static_cast<unsigned char>(html[p]))) ++p;
    if (LowerCaseAsciiText(std::string_view(html).substr(p, 9)) == "<!doctype") {
        // The markup goes behind the bracket that ends the doctype. A doctype that is never closed
        // gives no such place, and the markup goes to the start.
        const std::size_t end = html.find('>', p);
        if (end != std::string::npos) at = end + 1;
    }
    return html.substr(0, at) + markup + html.substr(at);
}

// ---- input

void TBrowserView::contextMenuEvent(QContextMenuEvent* event) {
    // The page reports right clicks itself (ContextMenuRequested); the engine's menu stays shut
    // unless asked for.
    if (FNativeContextMenu ||
        (FNativeContextMenuWithCtrl && (event->modifiers() & Qt::ControlModifier)))
        QWebEngineView::contextMenuEvent(event);
    else {
        event->accept();
        const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
        // The spelling suggestions are known to the engine alone, so they are taken from its
        // request while its menu stays shut. There may be no request, hence the test for null.
        if (FSpellingMenu && request && !request->misspelledWord().isEmpty()) {
            TSpellingSuggestion suggestion;
            suggestion.Word = S(request->misspelledWord());
            for (const QString& s : request->spellCheckerSuggestions())
                suggestion.Suggestions.push_back(S(s));
            emit SpellingSuggested(suggestion);
        }
    }
}

bool TBrowserView::event(QEvent* event) {
    // Done once, as the engine's first child widget arrives: later the view has a focus proxy and
    // its old neighbours in the chain are no longer to be found.
    if (event->type() == QEvent::ChildAdded && !FTabAfter && !focusProxy()) {
        // The control before the view in the Tab round, while the view still stands in its place.
        for (QWidget* w = previousInFocusChain(); w && w != this && w != window();
             w = w->previousInFocusChain()) {
            // Skips the view's own children, controls that Tab does not stop at, and those that
            // pass their focus on to another widget.
            if (!isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                FTabAfter = w;
                break;
            }
        }
    }
    // When the child is added the focus proxy may not be set yet, so it is looked up again when
    // the child is polished. The second look costs nothing if the proxy is the same.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
        WatchFocusProxy();
    return QWebEngineView::event(event);
}

void TBrowserView::WatchFocusProxy() {
    // The engine's input widget is made with the first page and made anew when its process
    // restarts.
    QWidget* proxy = focusProxy();
    if (proxy == FWatched) return;
    // The filter must sit on one widget at a time, or keys that reach an old input widget would
    // still be looked at.
    if (FWatched) FWatched->removeEventFilter(this);
    FWatched = proxy;
    if (proxy) {
        // The input widget comes after the window's other controls, and Qt moves the view to it
        // at the end of the Tab round: it goes back to the view's place.
        if (FTabAfter && FTabAfter->window() == window()) QWidget::setTabOrder(FTabAfter, proxy);
        proxy->installEventFilter(this);
        // By the time this runs a new input widget may already be watched, so the field is cleared
        // only if it still names the one destroyed. Only the address is compared.
        connect(proxy, &QObject::destroyed, this, [this, proxy] {
            if (FWatched == proxy) FWatched = nullptr;
        });
    }
}

bool TBrowserView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FWatched) {
        switch (event->type()) {
            case QEvent::ShortcutOverride: {
                // The engine claims copy and paste keys for itself; ours win when handled here.
                auto* key = static_cast<QKeyEvent*>(event);
                // Accepting the override makes Qt deliver the key as a normal key press instead of
                // firing a shortcut, and HandleKey then acts on it. Returning true keeps the event
                // from the engine.
                if (FEditKeyHandler && ClassifyEditKey(*key)) {
                    key->accept();
                    return true;
                }
                break;
            }
            case QEvent::KeyPress:
                // A key used here does not reach the page, so it is neither counted nor taken as
                // input for the page.
                if (HandleKey(static_cast<QKeyEvent*>(event))) return true;
                // Keys the page takes; the marker is not one.
                if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F24) {
                    // AfterPendingInput compares this count with FKeysAsked. If the marker key
                    // were counted too, each wait would leave a new key pending.
                    ++FKeysSent;
                    NoteUserInput();
                }
                break;
            case QEvent::Wheel:
                if (HandleWheel(static_cast<QWheelEvent*>(event))) return true;
                break;
            case QEvent::MouseButtonPress:
                // Noted but not used up: the press goes on to the page.
                NoteUserInput();
                emit MousePressed();
                break;
            default:
                break;
        }
    }
    return QWebEngineView::eventFilter(watched, event);
}

void TBrowserView::NoteUserInput() {
    // Heard here before the page gets it, so a busy machine's late page report cannot let the
    // navigation it causes pass as unasked.
    if (FTrust == TPageTrust::ptMovie) FInputAt = std::chrono::steady_clock::now();
}

// The edit handler comes first. If it declines, the general key handler gets the same key, and
// after that the page.
bool TBrowserView::HandleKey(QKeyEvent* event) {
    if (FEditKeyHandler) {
        if (auto edit = ClassifyEditKey(*event); edit && FEditKeyHandler(*edit)) {
            event->accept();
            return true;
        }
    }
    if (FKeyHandler && FKeyHandler(*event)) {
        event->accept();
        return true;
    }
    return false;
}

bool TBrowserView::HandleWheel(QWheelEvent* event) {
    // The owner's handler sees every wheel turn first, so it can replace the zoom with Ctrl as
    // well.
    if (FWheelHandler && FWheelHandler(*event)) {
        event->accept();
        return true;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // One notch of a usual wheel is 120: at 100 percent one notch up gives 110, and two
        // notches down (-240) give 80. A movement under 120 makes no step, yet the event is still
        // taken, so the page does not scroll while Ctrl is held.
        const int steps = event->angleDelta().y() / 120;
        if (steps != 0) SetZoomPercent(ZoomPercent() + 10 * steps);
        event->accept();
        return true;
    }
    return false;
}

// The page counts in its own pixels, before zoom: at 150 percent its point (10, 20) lies at (15,
// 30) in the view, and from there it is mapped to the screen.
QPoint TBrowserView::ToScreen(const QPoint& client) const {
    const double z = zoomFactor();
    return mapToGlobal(QPoint(static_cast<int>(std::lround(client.x() * z)),
                              static_cast<int>(std::lround(client.y() * z))));
}

QRect TBrowserView::ToScreen(const QRect& client) const {
    const double z = zoomFactor();
    const QPoint topLeft = ToScreen(client.topLeft());
    // The size is scaled by itself and not taken from the bottom right corner, which in QRect lies
    // one pixel short of left plus width. At 150 percent a width of 20 becomes 30.
    return QRect(topLeft, QSize(static_cast<int>(std::lround(client.width() * z)),
                                static_cast<int>(std::lround(client.height() * z))));
}

}  // namespace orinthe
