/*
 * Feeds pointer positions, text widths and the bar's width into FLayout, which holds the items,
 * the scroll position and the button states, and paints the spans that FLayout hands back. Changes
 * to the items, spacing, margin, font or frame end in a new layout and a repaint. The layout also
 * says when it wants a timer; SyncTimer copies that wish to the QTimer after the calls that can
 * change it, and each tick moves the row on. Pointer positions are first turned into client
 * coordinates, so the frame takes no part in hit tests.
 */
#include "study/Controls/URLBars.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <climits>

namespace orinthe {

namespace {

constexpr int BorderWidth = 1;

}  // namespace

TURLBar::TURLBar(QWidget* parent) : QWidget(parent) {
    resize(200, 18);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The scroll buttons take the width of the style's scroll bars and must have it before the
    // first layout below.
    FLayout.SetButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    FTimer.setInterval(FScrollDelay);
    connect(&FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
    LayoutRow();
}

// Room for one text line, a pixel above and below it, and the frame: a font height of 16 gives 20
// with the frame and 18 without.
QSize TURLBar::sizeHint() const {
    const int border = FSingleBorder ? BorderWidth : 0;
    return {200, fontMetrics().height() + 2 + 2 * border};
}

// Leaves room for both scroll buttons and one button's width of text between them.
QSize TURLBar::minimumSizeHint() const {
    return {3 * FLayout.ButtonWidth(), sizeHint().height()};
}

QRect TURLBar::ClientRect() const {
    const int border = FSingleBorder ? BorderWidth : 0;
    return rect().adjusted(border, border, -border, -border);
}

int TURLBar::ClientX(const QPoint& p) const {
    const QRect client = ClientRect();
    // A point off the client area hits neither an item nor a button.
    if (!client.contains(p)) return INT_MIN;
    return p.x() - client.left();
}

// Measures the captions anew with the current font, so it must run after a change of font or
// frame. The timer is synced afterwards because a new layout may change whether scrolling goes on.
void TURLBar::LayoutRow() {
    const QFontMetrics metrics = fontMetrics();
    FLayout.Layout(ClientRect().width(), [&metrics](const std::string& caption) {
        return metrics.horizontalAdvance(QString::fromStdString(caption));
    });
    SyncTimer();
    update();
}

void TURLBar::AddItem(const std::string& caption, const std::string& url) {
    FLayout.AddItem(caption, url);
    LayoutRow();
}

// The captions are measured once, after the last item is in, rather than once per item as repeated
// AddItem calls would do.
void TURLBar::AddItems(const std::vector<std::pair<std::string, std::string>>& items) {
    for (const auto& [caption, url] : items) FLayout.AddItem(caption, url);
    LayoutRow();
}

void TURLBar::InsertItem(int index, const std::string& caption, const std::string& url) {
    FLayout.InsertItem(index, caption, url);
    LayoutRow();
}

void TURLBar::Clear() {
    FLayout.Clear();
    SyncTimer();
    // The hand cursor may still be set from a link that is now gone.
    unsetCursor();
    update();
}

int TURLBar::ItemCount() const {
    return FLayout.ItemCount();
}

void TURLBar::SetItemSpacing(int spacing) {
    FLayout.SetItemSpacing(spacing);
    LayoutRow();
}

int TURLBar::ItemSpacing() const {
    return FLayout.ItemSpacing();
}

void TURLBar::SetLeftMargin(int margin) {
    FLayout.SetLeftMargin(margin);
    LayoutRow();
}

int TURLBar::LeftMargin() const {
    return FLayout.LeftMargin();
}

void TURLBar::SetScrollSize(int size) {
    FLayout.SetScrollSize(size);
}

int TURLBar::ScrollSize() const {
    return FLayout.ScrollSize();
}

void TURLBar::SetScrollDelay(int delay) {
    // An interval of 0 would make the QTimer fire on every pass of the event loop, so 1 ms is the
    // least.
    FScrollDelay = std::max(delay, 1);
    FTimer.setInterval(FScrollDelay);
}

int TURLBar::ScrollDelay() const {
    return FScrollDelay;
}

void TURLBar::SetBorderStyle(bool single) {
    if (single == FSingleBorder) return;
    FSingleBorder = single;
    updateGeometry();
    LayoutRow();
}

// Starts the timer only when it is idle: start() on a running QTimer begins its interval again, so
// frequent mouse moves would keep putting off the next step.
void TURLBar::SyncTimer() {
    if (FLayout.TimerRunning() && !FTimer.isActive())
        FTimer.start();
    else if (!FLayout.TimerRunning() && FTimer.isActive())
        FTimer.stop();
}

void TURLBar::TimerTick() {
    if (FLayout.Tick()) update();
    SyncTimer();
}

void TURLBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect client = ClientRect();
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (FSingleBorder) {
        painter.setPen(palette().color(QPalette::Mid));
        // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle, hence
        // the -1.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    painter.translate(client.topLeft());
    const int height = client.height();

    if (FLayout.Scrollable()) {
        for (TURLButton button : {TURLButton::ubLeft, TURLButton::ubRight}) {
            const TURLSpan span = FLayout.ButtonRect(button);
            QStyleOption option;
            option.initFrom(this);
            option.rect = QRect(span.Left, 0, span.Right - span.Left, height);
            // initFrom copies the state of the whole bar; these flags are cleared so that each
            // button shows its own state.
            option.state &= ~(QStyle::State_Enabled | QStyle::State_Sunken | QStyle::State_Raised |
                              QStyle::State_MouseOver);
            if (FLayout.ButtonEnabled(button))
                option.state |= QStyle::State_Enabled;
            else
                option.palette.setCurrentColorGroup(QPalette::Disabled);
            option.state |=
                FLayout.ButtonPushed(button) ? QStyle::State_Sunken : QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);
            style()->drawPrimitive(button == TURLButton::ubLeft ? QStyle::PE_IndicatorArrowLeft
                                                                : QStyle::PE_IndicatorArrowRight,
                                   &option, &painter, this);
        }
    }

    const TURLSpan area = FLayout.TextArea();
    // Keeps captions that are partly scrolled out from being painted over the scroll buttons.
    painter.setClipRect(QRect(area.Left, 0, area.Right - area.Left, height));
    const QFontMetrics metrics = fontMetrics();
    // Centres the line vertically: height 18, font height 14 and ascent 11 put the baseline at 2 +
    // 11 = 13.
    const int baseline = (height - metrics.height()) / 2 + metrics.ascent();
    QFont linkFont = font();
    linkFont.setUnderline(true);
    for (int index : FLayout.VisibleItems()) {
        const TURLItem& item = FLayout.Items()[static_cast<size_t>(index)];
        const TURLSpan span = FLayout.ItemRect(index);
        const bool link = !item.URL.empty();
        painter.setFont(link ? linkFont : font());
        painter.setPen(link ? QColor(Qt::blue) : palette().color(QPalette::WindowText));
        painter.drawText(span.Left, baseline, QString::fromStdString(item.Caption));
    }
}

void TURLBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the width has changed, so the captions are not measured again.
    FLayout.Resize(ClientRect().width());
    SyncTimer();
    update();
}

void TURLBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        LayoutRow();
    } else if (event->type() == QEvent::StyleChange) {
        FLayout.SetButtonWidth(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
        LayoutRow();
    }
}

void TURLBar::UpdateCursor(const QPoint& p) {
    const int index = FLayout.ItemAt(ClientX(p));
    if (index >= 0 && !FLayout.Items()[static_cast<size_t>(index)].URL.empty())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TURLBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    FLayout.Press(ClientX(event->position().toPoint()));
    SyncTimer();
    update();
    event->accept();
}

void TURLBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->buttons() & Qt::LeftButton) {
        // A changed timer state stands for the held button being left or entered again, which
        // alters how it is drawn; other moves need no repaint.
        const bool before = FLayout.TimerRunning();
        FLayout.Move(ClientX(p));
        SyncTimer();
        if (before != FLayout.TimerRunning()) update();
    }
    UpdateCursor(p);
    event->accept();
}

void TURLBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const std::optional<std::string> url = FLayout.Release(ClientX(event->position().toPoint()));
    SyncTimer();
    update();
    event->accept();
    // Runs last, with the URL held in a local copy, so the handler may clear or refill the bar.
    if (url && OnClick) OnClick(*url);
}

}  // namespace orinthe
