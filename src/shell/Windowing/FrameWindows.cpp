/*
 * A child window that paints its own caption and buttons and does its own moving and sizing.
 * Relayout keeps FLayout in step with the size, and painting, hit tests and the accessible parts
 * all read it, so what is drawn and what reacts agree. Caption buttons and double clicks only ask
 * for a new state through OnStateChange; SetWindowState is what applies one. Closing goes through
 * CloseNow, which tells the owner first and deletes the window in a posted call.
 */
#include "shell/Windowing/FrameWindows.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTitleBar>

#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Windowing/WindowRects.h"
#include "ui/AccessibleParts.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TFrameWindow::TFrameWindow(QWidget* workArea) : QWidget(workArea) {
    setObjectName("FrameWindow");
    // Without tracking, move events come only while a button is held, and neither the hot button
    // nor the cursor would follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::ClickFocus);
    // The caption is never lower than 18: a style title bar of 24 gives 20, one of 20 would give
    // 16 and is raised to 18.
    FCaptionHeight = std::max(18, style()->pixelMetric(QStyle::PM_TitleBarHeight) - 4);
    FClient = new QWidget(this);
    FClient->setObjectName("FrameClient");
    FContainer = new TContentContainer(FClient);
    FContainer->OnCaptions = [this](const std::string& caption, const std::string& shortCaption) {
        SetCaption(caption);
        SetShortCaption(shortCaption);
    };
    FContainer->OnUndock = [this](TContentFrame* f) {
        if (OnUndock) OnUndock(this, f);
    };
    // The last frame agreed or moved away: no second question.
    FContainer->OnEmptied = [this] {
        // Posted because the container is still inside this callback and is deleted together with
        // the window. The QPointer covers a window that has gone by the time the call runs.
        QPointer<TFrameWindow> self(this);
        PostCall(this, "CloseEmptyWindow", [self] {
            if (self && !self->FClosing) self->CloseNow();
        });
    };
    resize(kFrameInitialWidth, kFrameInitialHeight);
    FNormalBounds = geometry();
    // Qt holds back the resize event of a widget that is not shown yet, so the first layout is
    // made by hand.
    Relayout();
    SetAccessibleRole(*this, QAccessible::Window);
    // The caption buttons are painted: a screen reader is told of them and can press them.
    SetAccessibleParts(*this, [this] {
        // Worked out inside the callback, so the name and the rectangles are those of the moment
        // it is called, not of construction.
        const bool maximised = FState == TWindowState::wsMaximised;
        return std::vector<TAccessiblePart>{
            {"Help", ToQRect(FLayout.Help),
             [this] { PressCaptionButton(THitArea::haHelp, false); }},
            {"Minimise", ToQRect(FLayout.Minimise),
             [this] { PressCaptionButton(THitArea::haMinimise, false); }},
            {maximised ? "Restore" : "Maximise", ToQRect(FLayout.Maximise),
             [this] { PressCaptionButton(THitArea::haMaximise, false); }},
            {"Close", ToQRect(FLayout.Close),
             [this] { PressCaptionButton(THitArea::haClose, false); }}};
    });
}

TFrameWindow::~TFrameWindow() = default;

void TFrameWindow::SetCaption(const std::string& caption) {
    FCaption = caption;
    setAccessibleName(QString::fromStdString(caption));
    CaptionEvent.Fire(this);
    update(ToQRect(FLayout.Caption));
}

void TFrameWindow::SetShortCaption(const std::string& caption) {
    FShortCaption = caption;
    CaptionEvent.Fire(this);
}

const std::optional<std::string>& TFrameWindow::LoadError() const {
    return FContainer->LoadError();
}

// The frame goes into the container first and the outcome is read back afterwards; on false,
// LoadError gives the container's error.
bool TFrameWindow::AddFrame(TContentFrame* frame) {
    FContainer->AddFrame(frame);
    FLoadFailed = FContainer->LoadFailed();
    return !FLoadFailed;
}

void TFrameWindow::SetActive(bool value) {
    if (value != FActive) {
        // Set before OnActivate, so that a handler calling SetActive(true) again finds no change
        // and does not fire it a second time.
        FActive = value;
        if (value && OnActivate) OnActivate(this);
        repaint();
    }
    // Passed on even when FActive did not change, so the container can act on a repeated
    // activation.
    FContainer->SetActive(value);
}

void TFrameWindow::SetWindowState(TWindowState state) {
    if (state == FState) return;
    // Saved only when leaving the normal state. A window that goes from normal to maximised to
    // minimised and back to normal therefore returns to its first bounds, not to those of the work
    // area.
    if (FState == TWindowState::wsNormal) FNormalBounds = geometry();
    switch (state) {
        case TWindowState::wsNormal:
            setGeometry(FNormalBounds);
            show();
            break;
        case TWindowState::wsMinimised:
            hide();
            SetActive(false);
            break;
        case TWindowState::wsMaximised:
            if (WorkArea) setGeometry(WorkArea());
            show();
            break;
    }
    FState = state;
    update();
}

bool TFrameWindow::CanClose() {
    return FContainer->CanClose();
}

// True means the window is closing, also when that had begun earlier; false means that CanClose
// refused and nothing changed.
bool TFrameWindow::Close() {
    if (FClosing) return true;
    if (!CanClose()) return false;
    CloseNow();
    return true;
}

// Closes without asking, for callers that have their answer already.
void TFrameWindow::CloseNow() {
    if (FClosing) return;
    hide();
    // Set before OnClose, so a handler that calls Close or CloseNow again does not start a second
    // round.
    FClosing = true;
    if (OnClose) OnClose(this);
    QPointer<TFrameWindow> self(this);
    // Deletion waits because the caller may be a key or mouse handler of this very window. If its
    // parent destroys it first, the pointer is null and the delete does nothing.
    PostCall(this, "FreeFrameWindow", [self] { delete self.data(); });
}

void TFrameWindow::CloseButton(bool shift) {
    // The two questions are handed over as callables, so the rule itself decides whether to put
    // them to the frames.
    switch (CloseButtonAction(
        FContainer->FrameCount(), shift, [this] { return CanClose(); },
        [this] { return FContainer->CurrentCanClose(); })) {
        case TCloseAction::caCloseWindow:
            // CloseNow and not Close, which would run CanClose once more after the rule above was
            // already given that question.
            CloseNow();
            break;
        case TCloseAction::caCloseTab:
            FContainer->CloseCurrent();
            break;
        case TCloseAction::caNothing:
            break;
    }
}

void TFrameWindow::Relayout() {
    // An icon size of 16 asks for buttons of 18; LayoutFrameWindow still cuts them to the caption
    // height less 4.
    const int buttonHeight = style()->pixelMetric(QStyle::PM_SmallIconSize) + 2;
    FLayout = LayoutFrameWindow(width(), height(), FCaptionHeight, buttonHeight);
    // The client must have its new size before the container lays itself out within it.
    FClient->setGeometry(ToQRect(FLayout.Client));
    FContainer->Layout();
}

void TFrameWindow::resizeEvent(QResizeEvent* event) {
    Relayout();
    QWidget::resizeEvent(event);
}

THitArea TFrameWindow::HitAt(const QPoint& p) const {
    // Corners reach as far as the caption is high, so with 18 a press on the top edge at x = 10
    // sizes diagonally.
    const int corner = FCaptionHeight;
    const TFrameMetrics m{width(), height(), kFrameBorderWidth, corner, corner};
    return FrameHitTest(FLayout, m, p.x(), p.y());
}

void TFrameWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Qt::WA_OpaquePaintEvent promises that every pixel is painted here, so the whole area is
    // filled first.
    p.fillRect(rect(), palette().button());
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 2;
    frame.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &p, this);
    QStyleOptionTitleBar bar;
    bar.initFrom(this);
    bar.rect = ToQRect(FLayout.Caption);
    bar.text = QString::fromStdString(FCaption);
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint;
    bar.titleBarState = FState == TWindowState::wsMaximised ? Qt::WindowMaximized : 0;
    bar.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarCloseButton |
                      QStyle::SC_TitleBarMaxButton | QStyle::SC_TitleBarMinButton |
                      QStyle::SC_TitleBarContextHelpButton;
    if (FActive) bar.state |= QStyle::State_Active;
    bar.palette.setCurrentColorGroup(FActive ? QPalette::Active : QPalette::Inactive);
    style()->drawComplexControl(QStyle::CC_TitleBar, &bar, &p, this);
    // Our own button squares and title, so that they match the hit test.
    auto button = [&](const TRect& r, QStyle::StandardPixmap icon, THitArea which) {
        QStyleOptionButton b;
        b.initFrom(this);
        b.rect = ToQRect(r);
        if (FHot == which) b.state |= QStyle::State_MouseOver;
        // Drawn sunken only while the pointer is over the pressed button, which is also where a
        // release would trigger it.
        if (FDown == which && FPushed) b.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &b, &p, this);
        style()->standardIcon(icon, nullptr, this).paint(&p, b.rect.adjusted(1, 1, -1, -1));
    };
    // Styles such as Fusion give Highlight one colour in both groups: an inactive caption takes a
    // colour of its own.
    p.fillRect(ToQRect(FLayout.Caption),
               FActive ? palette().color(QPalette::Active, QPalette::Highlight)
                       : palette().color(QPalette::Inactive, QPalette::Dark));
    p.setPen(FActive ? palette().color(QPalette::Active, QPalette::HighlightedText)
                     : palette().color(QPalette::Inactive, QPalette::Light));
    QRect text = ToQRect(FLayout.Caption);
    text.setLeft(text.left() + 4);
    // The title stops short of Help, the leftmost button.
    text.setRight(FLayout.Help.Left - 2);
    p.setClipRect(ToQRect(FLayout.Caption)
                      .adjusted(2, 0, 0, 0)
                      .intersected(QRect(QPoint(FLayout.Caption.Left + 2, FLayout.Caption.Top),
                                         QPoint(FLayout.Help.Left - 2, FLayout.Caption.Bottom))));
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QString::fromStdString(FCaption));
    // The buttons lie to the right of the clip and would not show if it stayed on.
    p.setClipping(false);
    button(FLayout.Close, QStyle::SP_TitleBarCloseButton, THitArea::haClose);
    button(FLayout.Maximise,
           FState == TWindowState::wsMaximised ? QStyle::SP_TitleBarNormalButton
                                               : QStyle::SP_TitleBarMaxButton,
           THitArea::haMaximise);
    button(FLayout.Minimise, QStyle::SP_TitleBarMinButton, THitArea::haMinimise);
    button(FLayout.Help, QStyle::SP_TitleBarContextHelpButton, THitArea::haHelp);
}

void TFrameWindow::mousePressEvent(QMouseEvent* event) {
    // Any mouse button activates the window; only the left one goes on to press, move or size.
    SetActive(true);
    FContainer->CloseDropDowns();
    if (event->button() != Qt::LeftButton) return;
    const THitArea hit =
        EffectiveHit(HitAt(event->position().toPoint()), FState == TWindowState::wsMaximised);
    // EffectiveHit reports buttons as client, so the press test needs the raw hit. The drag test
    // below needs the effective one, which keeps a maximised window from being moved or sized.
    const THitArea raw = HitAt(event->position().toPoint());
    if (IsButtonHit(raw)) {
        FDown = raw;
        FPushed = true;
        update();
        return;
    }
    if (hit != THitArea::haClient && hit != THitArea::haNothing) {
        FDrag = hit;
        // Global, because the window moves under the pointer during a drag and local positions
        // would shift with it.
        FDragStart = event->globalPosition().toPoint();
        FDragBounds = geometry();
    }
}

void TFrameWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A held button comes first, then a drag, and only with neither does the pointer update the
    // hot button and the cursor.
    if (FDown != THitArea::haNothing) {
        const bool over = HitAt(pos) == FDown;
        if (over != FPushed) {
            FPushed = over;
            update();
        }
        return;
    }
    if (FDrag != THitArea::haNothing) {
        const QPoint d = event->globalPosition().toPoint() - FDragStart;
        // Each move starts again from the bounds at the press and the total distance, so clamped
        // or refused steps add up to no drift.
        QRect r = FDragBounds;
        switch (FDrag) {
            case THitArea::haCaption:
                r.translate(d);
                break;
            case THitArea::haLeft:
                r.setLeft(r.left() + d.x());
                break;
            case THitArea::haRight:
                r.setRight(r.right() + d.x());
                break;
            case THitArea::haTop:
                r.setTop(r.top() + d.y());
                break;
            case THitArea::haBottom:
                r.setBottom(r.bottom() + d.y());
                break;
            case THitArea::haTopLeft:
                r.setTopLeft(r.topLeft() + d);
                break;
            case THitArea::haTopRight:
                r.setTop(r.top() + d.y());
                r.setRight(r.right() + d.x());
                break;
            case THitArea::haBottomLeft:
                r.setBottom(r.bottom() + d.y());
                r.setLeft(r.left() + d.x());
                break;
            case THitArea::haBottomRight:
                r.setBottomRight(r.bottomRight() + d);
                break;
            default:
                break;
        }
        // Smaller sizes are ignored and the window stays at the last accepted bounds; with a
        // caption of 18 the least height is 30.
        if (r.width() >= 80 && r.height() >= FCaptionHeight + 12) SetBoundsClamped(r);
        return;
    }
    const THitArea raw = HitAt(pos);
    const THitArea hot = IsButtonHit(raw) ? raw : THitArea::haNothing;
    if (hot != FHot) {
        FHot = hot;
        update();
    }
    static const auto cursorOf = [](THitArea h) {
        switch (h) {
            case THitArea::haLeft:
            case THitArea::haRight:
                return Qt::SizeHorCursor;
            case THitArea::haTop:
            case THitArea::haBottom:
                return Qt::SizeVerCursor;
            case THitArea::haTopLeft:
            case THitArea::haBottomRight:
                return Qt::SizeFDiagCursor;
            case THitArea::haTopRight:
            case THitArea::haBottomLeft:
                return Qt::SizeBDiagCursor;
            default:
                return Qt::ArrowCursor;
        }
    };
    setCursor(cursorOf(EffectiveHit(raw, FState == TWindowState::wsMaximised)));
}

// The present geometry goes along so that the clamp can tell a move from a resize. In a work area
// 1000 wide, a window from 600 to 920 whose right edge is dragged by 200 ends at 600 to 1000, but
// moved by 200 it ends at 680 to 1000.
void TFrameWindow::SetBoundsClamped(const QRect& r) {
    if (WorkArea)
        setGeometry(ToQRect(ClampToWorkArea(ToTRect(geometry()), ToTRect(r), ToTRect(WorkArea()))));
    else
        setGeometry(r);
    if (FState == TWindowState::wsNormal) FNormalBounds = geometry();
}

void TFrameWindow::mouseReleaseEvent(QMouseEvent* event) {
    FDrag = THitArea::haNothing;
    if (FDown == THitArea::haNothing) return;
    // The press is cleared before the action, which may close the window or change its state. A
    // release away from the button cancels it.
    const THitArea down = FDown;
    FDown = THitArea::haNothing;
    FPushed = false;
    update();
    if (HitAt(event->position().toPoint()) != down) return;
    // Shift matters only to the close button.
    PressCaptionButton(down, event->modifiers() & Qt::ShiftModifier);
}

// Shared by the mouse and the accessible parts. Without the matching callback, Help, Minimise and
// Maximise do nothing.
void TFrameWindow::PressCaptionButton(THitArea button, bool shift) {
    switch (button) {
        case THitArea::haHelp:
            if (HelpHook) HelpHook(FContainer->Current());
            break;
        case THitArea::haMinimise:
            if (OnStateChange) OnStateChange(this, TWindowState::wsMinimised);
            break;
        case THitArea::haMaximise:
            if (OnStateChange)
                OnStateChange(this, FState == TWindowState::wsMaximised
                                        ? TWindowState::wsNormal
                                        : TWindowState::wsMaximised);
            break;
        case THitArea::haClose:
            CloseButton(shift);
            break;
        default:
            break;
    }
}

void TFrameWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    // The raw hit is needed: EffectiveHit would turn the caption of a maximised window into
    // client, and a double click could not restore it.
    const THitArea raw = HitAt(event->position().toPoint());
    if (raw != THitArea::haCaption || !OnStateChange) return;
    OnStateChange(this, FState == TWindowState::wsMaximised ? TWindowState::wsNormal
                                                            : TWindowState::wsMaximised);
}

void TFrameWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::ControlModifier)) {
        Close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFrameWindow::focusNextPrevChild(bool /*next*/) {
    // Tab always goes forward and wraps inside the window.
    QWidget* w = focusWidget() ? focusWidget() : this;
    // Qt's focus chain is a ring through the whole top-level window, so widgets outside this one
    // are skipped and the walk ends back at w.
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
        if (isAncestorOf(n) && n->isVisibleTo(this) && n->isEnabled() &&
            (n->focusPolicy() & Qt::TabFocus)) {
            n->setFocus(Qt::TabFocusReason);
            return true;
        }
    // Also true when no other widget can take the focus; false would let Qt pass the search on to
    // the parent and leave this window.
    return true;
}

void TFrameWindow::childEvent(QChildEvent* event) {
    // Lets eventFilter see what a child receives, since a press or focus there does not reach this
    // window's own handlers first. The event is sent for direct children, not for their
    // descendants.
    if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
    QWidget::childEvent(event);
}

bool TFrameWindow::eventFilter(QObject* watched, QEvent* event) {
    // Focus and mouse events are only noted here and still go on to the child.
    if (event->type() == QEvent::FocusIn) SetActive(true);
    if (event->type() == QEvent::MouseButtonPress) {
        SetActive(true);
        FContainer->CloseDropDowns();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::ControlModifier)) {
            Close();
            return true;
        }
        // Tab and Backtab are not offered to the container, so they stay available for
        // focusNextPrevChild.
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab &&
            FContainer->HandleChildKey(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CloseFrameAgain(TContentFrame* frame) {
    QPointer<TContentFrame> self(frame);
    // The frame may be deleted, or moved to another window, before the call runs. The window is
    // therefore looked up then, and a frame outside any frame window is left alone.
    PostCall(frame, "CloseFrameAgain", [self] {
        if (!self) return;
        for (QWidget* w = self->parentWidget(); w; w = w->parentWidget())
            if (auto* window = qobject_cast<TFrameWindow*>(w)) {
                TContentContainer& container = window->Container();
                // A tab closed alone was the current one; the others refused as part of the window.
                if (container.FrameCount() > 1 && container.Current() == self) {
                    if (container.CurrentCanClose()) container.CloseCurrent();
                } else {
                    window->Close();
                }
                return;
            }
    });
}

}  // namespace orinthe
