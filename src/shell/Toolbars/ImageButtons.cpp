/*
 * Implements a flat button that paints itself and decides its own clicks, along with its screen
 * reader interface and the shared tooltip and colour helpers. Mouse, keyboard and accessibility
 * input end in Click or OnMenuClick. The tracking flags remember on which part a press began,
 * while the pressed flags follow the pointer and drive the sunken look. Painting reads these flags
 * with the state, hover and enabled flags, so the handlers change them first and then ask for a
 * repaint.
 */
#include "shell/Toolbars/ImageButtons.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>

#include "shell/Toolbars/Core/ToolbarLayouts.h"
#include "ui/FocusFrames.h"

namespace orinthe {

namespace {

constexpr int kHintShowTime = 30000;
constexpr int kHintWrapWidth = 280;
constexpr int kCaptionIndent = 4;
constexpr int kArrowSize = 3;

QPixmap DisabledForm(const QPixmap& picture, const QWidget* widget) {
    QStyleOption option;
    option.initFrom(widget);
    return widget->style()->generatedIconPixmap(QIcon::Disabled, picture, &option);
}

// What a screen reader sees: a button, a check button while two-state, with the press action.
class TImageButtonAccessible : public QAccessibleWidget {
  public:
    explicit TImageButtonAccessible(TImageButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}
    QAccessible::Role role() const override {
        // The two-state mode wins over the menu arrow: a button with both is reported as a check
        // box.
        if (Button()->TwoState()) return QAccessible::CheckBox;
        return Button()->MenuButton() ? QAccessible::ButtonDropDown : QAccessible::Button;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (Button()->TwoState()) {
            state.checkable = true;
            state.checked = Button()->State() == bsDown;
        }
        return state;
    }
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << pressAction();
    }
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            // Click itself does not look at the enabled state, so it is tested here.
            if (Button()->isEnabled()) Button()->Click();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

  private:
    TImageButton* Button() const { return static_cast<TImageButton*>(widget()); }
};

// Qt asks the installed factories by class name; a null result lets it go on to other factories or
// a base class.
QAccessibleInterface* ImageButtonAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(TImageButton::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new TImageButtonAccessible(static_cast<TImageButton*>(object));
    return nullptr;
}

}  // namespace

TRgb ToRgb(const QColor& colour) {
    return {colour.red(), colour.green(), colour.blue()};
}

QColor ToQColor(TRgb colour) {
    return QColor(colour.R, colour.G, colour.B);
}

QColor WorkspaceTintColor(int32_t luminance) {
    return ToQColor(WorkspaceTint(ToRgb(QApplication::palette().color(QPalette::Dark)), luminance));
}

// Line widths are measured in the tooltip's own font, since that is the font the wrapped text is
// drawn in. An empty text takes down a tooltip that is still showing.
void ShowToolbarHint(QWidget* widget, const QPoint& globalPos, const std::string& text) {
    if (text.empty()) {
        QToolTip::hideText();
        return;
    }
    const QFontMetrics metrics(QToolTip::font());
    const std::string wrapped = WrapHintText(text, kHintWrapWidth, [&](std::string_view line) {
        return metrics.horizontalAdvance(
            QString::fromUtf8(line.data(), static_cast<int>(line.size())));
    });
    QToolTip::showText(globalPos, QString::fromStdString(wrapped), widget, QRect(), kHintShowTime);
}

TImageButton::TImageButton(QWidget* parent) : QWidget(parent) {
    // The static local runs its initialiser once, so the factory is installed with the first
    // button and not again for later ones.
    static const bool factory = [] {
        QAccessible::installFactory(ImageButtonAccessible);
        return true;
    }();
    (void)factory;
    // Qt need not repaint on enter and leave; enterEvent and leaveEvent ask for that themselves.
    setAttribute(Qt::WA_Hover, false);
    setFocusPolicy(Qt::TabFocus);
    AdjustSize();
}

void TImageButton::SetAutoSize(bool value) {
    FAutoSize = value;
    if (value) AdjustSize();
}

void TImageButton::SetPicture(const QPixmap& picture) {
    FPicture = picture;
    AdjustSize();
    update();
}

void TImageButton::SetDisabledPicture(const QPixmap& picture) {
    FDisabledPicture = picture;
    // The disabled picture is drawn only while the button is disabled, so otherwise nothing
    // visible changes.
    if (!isEnabled()) update();
}

void TImageButton::SetState(TButtonState state) {
    // An unchanged state costs no repaint. Setting the state here does not run OnClick.
    if (FState == state) return;
    FState = state;
    update();
}

void TImageButton::SetMenuButton(bool value) {
    FMenuButton = value;
    AdjustSize();
    update();
}

void TImageButton::SetTransparent(bool value) {
    FTransparent = value;
    update();
}

QColor TImageButton::Color() const {
    // An invalid FColor means that none has been set.
    return FColor.isValid() ? FColor : palette().color(QPalette::Window);
}

void TImageButton::SetColor(const QColor& colour) {
    FColor = colour;
    update();
}

void TImageButton::SetCaption(const std::string& caption) {
    FCaption = caption;
    UpdateAccessibleName();
    update();
}

void TImageButton::SetHint(const std::string& hint) {
    FHint = hint;
    UpdateAccessibleName();
}

void TImageButton::UpdateAccessibleName() {
    setAccessibleName(QString::fromStdString(FHint.empty() ? FCaption : FHint));
}

void TImageButton::Click() {
    // The state flips before the callback, so an OnClick handler already reads the new one: a
    // click on a raised button shows it bsDown.
    if (FTwoState) SetState(FState == bsUp ? bsDown : bsUp);
    if (OnClick) OnClick(this);
}

void TImageButton::AdjustSize() {
    if (!FAutoSize) return;
    // Sizes are in device-independent pixels: a 32 x 32 pixmap with a pixel ratio of 2 counts as
    // 16 x 16.
    const QSize picture = FPicture.deviceIndependentSize().toSize();
    const TButtonSize size =
        AdjustButtonSize(HasPicture(), picture.width(), picture.height(), FMenuButton);
    resize(size.Width, size.Height);
}

int TImageButton::CaptionWidth() const {
    const QString caption = QString::fromStdString(FCaption);
    return CaptionButtonWidth(!FCaption.empty(), fontMetrics().horizontalAdvance(caption),
                              FMenuButton, width());
}

QRect TImageButton::MainPart() const {
    QRect r = rect();
    // QRect's right edge is inclusive, so the two parts meet without overlap. At width 41 the
    // right edge moves from 40 to 29, and ArrowPart starts at 41 - 11 = 30.
    if (HasArrowPart()) r.setRight(r.right() - kArrowPartWidth);
    return r;
}

QRect TImageButton::ArrowPart() const {
    if (!HasArrowPart()) return {};
    return QRect(width() - kArrowPartWidth, 0, kArrowPartWidth, height());
}

TButtonColours TImageButton::Colours() const {
    return ImageButtonColours(ToRgb(Color()), ToRgb(palette().color(QPalette::ToolTipBase)));
}

TImageButton::TPart TImageButton::PartAt(const QPoint& point) const {
    if (!rect().contains(point)) return TPart::None;
    // The parts together fill the button, so a point inside it but outside the main part is on the
    // arrow. Without an arrow part the main part is the whole rectangle and Arrow does not come
    // up.
    return MainPart().contains(point) ? TPart::Main : TPart::Arrow;
}

void TImageButton::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (!isEnabled()) return;
    switch (PartAt(event->position().toPoint())) {
        case TPart::Main:
            FTrackingMain = FPressedMain = true;
            break;
        case TPart::Arrow:
            FTrackingArrow = FPressedArrow = true;
            break;
        case TPart::None:
            break;
    }
    update();
}

void TImageButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // A second press within the double-click time is a press like the first.
    mousePressEvent(event);
}

void TImageButton::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    bool changed = false;
    // While the mouse button is held, Qt keeps sending moves from outside the widget too. Leaving
    // the part where the press began lifts the sunken look and coming back restores it; only such
    // a change repaints.
    if (FTrackingMain) {
        const bool inside = PartAt(at) == TPart::Main;
        changed = inside != FPressedMain;
        FPressedMain = inside;
    }
    if (FTrackingArrow) {
        const bool inside = PartAt(at) == TPart::Arrow;
        changed = changed || inside != FPressedArrow;
        FPressedArrow = inside;
    }
    if (changed) update();
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    const TPart part = PartAt(event->position().toPoint());
    // The pressed flags are copied and then cleared before any callback runs, so a handler that
    // opens a menu or a dialog finds the button at rest.
    const bool mainPressed = FPressedMain;
    const bool arrowPressed = FPressedArrow;
    FTrackingMain = FTrackingArrow = false;
    FPressedMain = FPressedArrow = false;
    if (!isEnabled()) {
        update();
        return;
    }
    if (part == TPart::Arrow) {
        // repaint draws at once, where update would wait for the event loop; the highlight is thus
        // gone before OnMenuClick runs. Hover returns with the next enter event.
        FHover = false;
        repaint();
        // The owner usually drops a menu down here.
        if (arrowPressed && OnMenuClick) OnMenuClick(this);
        return;
    }
    update();
    // Both ends of the gesture must be on the main part; a press on the arrow released here leaves
    // mainPressed false and clicks nothing.
    if (part == TPart::Main && mainPressed) Click();
}

// The keypad flag is masked out, so Alt with the keypad's Down counts as well. It tests
// FMenuButton and not HasArrowPart, so a captioned menu button answers these keys too. Without an
// OnMenuClick handler the keys are left to others.
bool TImageButton::IsArrowKey(const QKeyEvent& event) const {
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    const bool arrow = (event.key() == Qt::Key_Down && mods == Qt::AltModifier) ||
                       (event.key() == Qt::Key_F4 && mods == Qt::NoModifier);
    return arrow && FMenuButton && OnMenuClick;
}

void TImageButton::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (IsArrowKey(*event)) {
        OnMenuClick(this);
    } else if (mods == Qt::NoModifier &&
               (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        Click();
    } else {
        // The base class ignores keys it has no use for, which passes them to the parent;
        // returning here keeps the accept below from undoing that.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TImageButton::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (FHover) return;
    FHover = true;
    update();
}

void TImageButton::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (!FHover) return;
    FHover = false;
    update();
}

void TImageButton::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A release that comes while disabled must not leave the button drawn pressed.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // Tracking is cleared as well as pressed; otherwise a move after the button is enabled
        // again could press it anew from the old gesture.
        FTrackingMain = FTrackingArrow = FPressedMain = FPressedArrow = false;
        update();
    }
}

bool TImageButton::event(QEvent* event) {
    // F4 drops the menu down here, not the window's "Arrange Now".
    if (event->type() == QEvent::ShortcutOverride && IsArrowKey(*static_cast<QKeyEvent*>(event))) {
        // Accepting the override makes Qt send the key as an ordinary key press, which reaches
        // keyPressEvent, instead of firing a shortcut.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        // The handler edits a copy, so its changes last for this one tooltip and leave FHint and
        // the accessible name alone.
        std::string hint = FHint;
        if (OnGetHintText) OnGetHintText(this, hint);
        ShowToolbarHint(this, static_cast<QHelpEvent*>(event)->globalPos(), hint);
        return true;
    }
    return QWidget::event(event);
}

// Fills a triangle pointing down whose flat top starts at the given point: for left 10 and top 5
// the corners are (10, 5), (16, 5) and (13, 8).
void TImageButton::DrawArrow(QPainter& painter, int left, int top) const {
    const QPoint points[3] = {
        {left, top}, {left + 2 * kArrowSize, top}, {left + kArrowSize, top + kArrowSize}};
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().color(QPalette::WindowText));
    painter.drawPolygon(points, 3);
}

// Paints from back to front: background, focus frame, arrow, then the picture or else the caption.
// The hover look replaces both the transparent background and the sunken edge.
void TImageButton::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    const TButtonColours colours = Colours();
    const QColor frame = palette().color(QPalette::WindowText);
    const QRect r = rect();
    const bool hover = FHover && isEnabled();
    if (hover) {
        painter.setPen(frame);
        painter.setBrush(ToQColor(FState == bsDown ? colours.HotDown : colours.Hot));
        // A one-pixel pen draws the right and bottom lines just past the rectangle's size, so it
        // is shrunk by one to keep them inside the widget.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        if (HasArrowPart()) {
            const QRect arrow = ArrowPart();
            painter.drawLine(arrow.left(), arrow.top(), arrow.left(), arrow.bottom());
        }
    } else if (FState == bsUp) {
        // A transparent raised button fills nothing, leaving what lies behind it visible.
        if (!FTransparent) painter.fillRect(r, Color());
    } else {
        painter.fillRect(r, ToQColor(colours.HotDown));
        // The sunken edge.
        painter.setPen(ToQColor(colours.Shadow));
        painter.drawLine(r.left(), r.bottom(), r.left(), r.top());
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
        painter.setPen(ToQColor(colours.Light));
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
    }
    if (hasFocus()) DrawFocusFrame(painter, r.adjusted(2, 2, -2, -2), palette());
    if (HasArrowPart()) {
        const QRect arrow = ArrowPart();
        const int shift = FPressedArrow ? 1 : 0;
        // The triangle is 7 pixels wide, so an offset of 2 centres it in the 11-pixel part. At
        // height 24 the bottom is 23, the top row is 18 and the tip lands on 21; a press moves it
        // one pixel right and down.
        DrawArrow(painter, arrow.left() + 2 + shift, arrow.bottom() + 1 - 6 + shift);
    }
    const QRect main = MainPart();
    if (HasPicture()) {
        // The greyed picture is generated as a temporary on each paint when no disabled one is
        // set; binding it to the const reference keeps it alive until the drawing is done.
        const QPixmap& shown =
            !isEnabled()
                ? (FDisabledPicture.isNull() ? DisabledForm(FPicture, this) : FDisabledPicture)
                : FPicture;
        const QSize size = shown.deviceIndependentSize().toSize();
        // The picture stays shifted while the state is down, whereas the caption below shifts only
        // during a press. In a main part 30 wide, a picture 16 wide starts at 7, or at 8 when
        // shifted.
        const int shift = (FPressedMain || FState == bsDown) ? 1 : 0;
        painter.drawPixmap(main.left() + (main.width() - size.width()) / 2 + shift,
                           main.top() + (main.height() - size.height()) / 2 + shift, shown);
        // A picture takes the place of the caption, which is then not drawn.
        return;
    }
    if (FCaption.empty()) return;
    const int shift = FPressedMain ? 1 : 0;
    const QString caption = QString::fromStdString(FCaption);
    const QFontMetrics metrics = fontMetrics();
    const int textTop = main.top() + (main.height() - metrics.height()) / 2 + shift;
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(QRect(kCaptionIndent + shift, textTop, main.width(), metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    // Without a picture there is no separate arrow part: this arrow follows the text by 2 pixels
    // as decoration, and a mouse click on it counts as one on the main part.
    if (FMenuButton)
        DrawArrow(painter, kCaptionIndent + shift + metrics.horizontalAdvance(caption) + 2,
                  textTop + (metrics.height() - kArrowSize) / 2);
}

}  // namespace orinthe
