/*
 * Runs the verse pop-up from hover to window. A reported link is remembered and starts the timer;
 * once the mouse is still, the core's verses are built into a page, loaded into the hidden view,
 * measured by script, and the window is then placed and shown. Loading and measuring finish later,
 * so each fill carries the value of FFill, and a hide in between makes it stale. Leaving a link
 * also closes the Bible, while Reset keeps it open.
 */
#include "reading/Links/SmartLinks.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonValue>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Logs/AppLogs.h"
#include "shell/Desktops/Core/Desktops.h"
#include "ui/BrowserSchemes.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

// The frame around the pop-up's view.
constexpr int32_t kFrame = 1;

TRect ToRect(const QRect& r) {
    // QRect::right() and bottom() name the last pixel inside, so the exclusive edges are computed:
    // left 100 and width 50 give 150, where right() gives 149.
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// The height of the pop-up's content at the view's width, whatever size the hidden view has.
QString MeasureScript(int32_t width) {
    // The element is 100% high in the page, so its height is set to auto for the measurement and
    // both styles are put back afterwards. A missing element gives 0, which ShowFilled treats as
    // nothing to show.
    return QStringLiteral(
               "(function () { var e = document.getElementById('%1'); if (!e) return 0;"
               " var h = e.style.height, w = e.style.width;"
               " e.style.height = 'auto'; e.style.width = '%2px';"
               " var s = e.scrollHeight; e.style.height = h; e.style.width = w; return s; })()")
        .arg(QString::fromLatin1(kVersePopupElement))
        .arg(width);
}

}  // namespace

void RegisterSelectBiblePicture() {
    QFile file(QStringLiteral(":/orinthe/reading/Links/SelectBible.svg"));
    // The manager's constructor calls this, so a missing picture stops the manager from being
    // made.
    if (!file.open(QIODevice::ReadOnly))
        throw EInternalException("SmartLinks: the select-Bible picture is missing");
    TBrowserResources::Add(kSelectBiblePicture, file.readAll(), "image/svg+xml");
}

TSmartLinkManager::TSmartLinkManager(QObject* parent) : QObject(parent) {
    RegisterSelectBiblePicture();
    FTimer = new QTimer(this);
    FTimer->setInterval(kHoverInterval);
    // The timer repeats, as the hover watch has to compare one tick with the next.
    connect(FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TSmartLinkManager::~TSmartLinkManager() {
    // The window has no parent to delete it. The view is its child and goes with it.
    delete FPopup.data();
}

bool TSmartLinkManager::TimerActive() const {
    return FTimer->isActive();
}

bool TSmartLinkManager::PopupVisible() const {
    return FPopup && FPopup->isVisible();
}

THoverWatch::TPoint TSmartLinkManager::Mouse() const {
    const QPoint p = CursorPosition ? CursorPosition() : QCursor::pos();
    return THoverWatch::TPoint{p.x(), p.y()};
}

void TSmartLinkManager::LinkMouseOver(const TLinkHover& link, TBookID bookID) {
    FPendingLink = link;
    FLinkBook = bookID;
    // Arming with the present position lets a mouse that is already still open the pop-up at the
    // first tick, 100 ms later.
    FWatch.Arm(Mouse());
    // Starting a running timer begins its interval again, so a new link gets the full wait.
    FTimer->start();
}

void TSmartLinkManager::TimerTick() {
    if (!FPendingLink) {
        FTimer->stop();
        return;
    }
    if (!FWatch.Tick(Mouse())) return;
    FTimer->stop();
    ShowPopupForLink(*FPendingLink);
}

void TSmartLinkManager::HidePopup() {
    FTimer->stop();
    FWatch.Disarm();
    HideWindow();
    // The Bible is opened again by the next pop-up that needs it.
    FCore.DropReader();
}

void TSmartLinkManager::Reset() {
    FPendingLink.reset();
    FTimer->stop();
    FWatch.Disarm();
    HideWindow();
}

void TSmartLinkManager::HideWindow() {
    // Counted up even when no window is visible, because a page may still be loading for it.
    ++FFill;
    if (FPopup && FPopup->isVisible()) FPopup->hide();
}

void TSmartLinkManager::ShowPopupForLink(const TLinkHover& link) {
    ShowPopup(VersePopupAddress(link.Href, link.Name, link.Text), link.ScreenRect);
}

void TSmartLinkManager::FollowDesktop() {
    const TDesktop* desktop = CurrentDesktop();
    // Without a desktop the values from the setters stay in force. With one, they are overwritten
    // at each request, so a changed default Bible is picked up by the next pop-up.
    if (!desktop) return;
    TBookID bible;
    desktop->GetDefaultBible(bible);
    FCore.DefaultBible = bible;
    FCore.ParagraphLayout = desktop->Options().ParagraphMode;
}

std::string TSmartLinkManager::GetVerseHTML(const std::string& address) {
    FollowDesktop();
    return FCore.GetVerseHTML(address);
}

void TSmartLinkManager::ShowPopup(const std::string& address, const QRect& linkRect) {
    try {
        // This must run before PopupPage, which takes its heading, Bible name and styles from the
        // state left here. A reader's error ends in the log below, while direct callers of
        // GetVerseHTML receive it.
        const std::string html = GetVerseHTML(address);
        if (html == kNoScriptureLink) return;
        const QPalette palette = QApplication::palette();
        FillPopup(FCore.PopupPage(html, palette.color(QPalette::ToolTipBase).name().toStdString(),
                                  palette.color(QPalette::Button).name().toStdString()),
                  linkRect);
    } catch (const std::exception& e) {
        AddAppLog(std::string("The verse pop-up could not be shown: ") + e.what());
    }
}

void TSmartLinkManager::MakePopup() {
    if (FPopup) return;
    auto* popup = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint |
                                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    popup->setObjectName("VersePopup");
    // Together with the window flags and the view's focus policy, this keeps the keyboard focus
    // where the user is reading.
    popup->setAttribute(Qt::WA_ShowWithoutActivating);
    // The black frame is the window's own background around the view.
    QPalette frame = popup->palette();
    frame.setColor(QPalette::Window, Qt::black);
    popup->setPalette(frame);
    popup->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(kFrame, kFrame, kFrame, kFrame);
    FView = new TBrowserView(popup);
    FView->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(FView);
    // The height is only a start value, 2 * 1 + 1 = 3; ShowFilled sets the real one.
    popup->resize(kVersePopupWidth, 2 * kFrame + 1);
    FPopup = popup;
}

void TSmartLinkManager::FillPopup(const std::string& page, const QRect& linkRect) {
    MakePopup();
    // Hiding raises FFill, so the number must be taken after it; taken before, this fill would
    // count as stale at once.
    HideWindow();
    const uint64_t fill = FFill;
    // The Bible's folder is the base, as for its own pages.
    const std::string folder = FCore.BaseFolder();
    FView->LoadHtml(page,
                    folder.empty() ? QUrl() : QUrl::fromLocalFile(QString::fromStdString(folder)),
                    TPageTrust::ptContent);
    // The callbacks may run after the manager is gone; the guarded pointer is then null and they
    // do nothing.
    QPointer<TSmartLinkManager> self(this);
    FView->WhenReady([self, fill, linkRect](bool ok) {
        if (!self || self->FFill != fill || !ok) return;
        // Measured at 360 - 2 = 358 pixels, the width left inside the frame, so that lines wrap as
        // they will on screen.
        self->FView->RunScript(MeasureScript(kVersePopupWidth - 2 * kFrame),
                               [self, fill, linkRect](const QJsonValue& height) {
                                   if (self)
                                       self->ShowFilled(
                                           fill, static_cast<int32_t>(height.toDouble()), linkRect);
                               });
    });
}

void TSmartLinkManager::ShowFilled(uint64_t fill, int32_t contentHeight, const QRect& linkRect) {
    // A page that could not be measured shows nothing.
    if (fill != FFill || !FPopup || contentHeight <= 0) return;
    QScreen* screen = QGuiApplication::screenAt(linkRect.center());
    // A link whose centre lies on no screen falls back to the primary one.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const TRect place =
        PlaceVersePopup(ToRect(linkRect), ToRect(screen->availableGeometry()), contentHeight + 3);
    FPopup->setGeometry(place.Left, place.Top, place.Right - place.Left, place.Bottom - place.Top);
    FPopup->show();
    emit PopupShown();
}

TSmartLinkManager* SmartLinkManager() {
    return TRegistered<TSmartLinkManager>::Current();
}

void ReportLinkHover(const TLinkHover& hover, TBookID bookID, bool evenTitled) {
    TSmartLinkManager* manager = SmartLinkManager();
    if (!manager) return;
    // Leaving is passed on whatever the title, so a titled link that armed nothing still hides the
    // pop-up and closes the Bible.
    if (!hover.Over)
        manager->LinkMouseOut();
    else if (evenTitled || hover.Title.empty())
        manager->LinkMouseOver(hover, bookID);
}

void ResetSmartLinks() {
    if (TSmartLinkManager* manager = SmartLinkManager()) manager->Reset();
}

TVerseHTMLSource SmartLinkVerseSource() {
    return [](const std::string& link) -> std::string {
        // The manager is looked up at each call instead of being captured, so a cache may keep
        // this source longer than the manager lives.
        TSmartLinkManager* manager = SmartLinkManager();
        return manager ? manager->GetVerseHTML(link) : std::string(kNoScriptureLink);
    };
}

void ApplySmartLinkBible(TBookID bible, bool paragraphMode) {
    if (TSmartLinkManager* manager = SmartLinkManager()) {
        // While a desktop is current, the next request replaces both values with the desktop's
        // own.
        manager->SetDefaultBible(bible);
        manager->SetParagraphLayout(paragraphMode);
    }
}

}  // namespace orinthe
