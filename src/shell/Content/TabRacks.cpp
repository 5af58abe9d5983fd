/*
 * Draws a row of tabs and turns mouse input into callbacks, leaving the frames themselves to its
 * owner. Each entry caches its caption's width, and painting and hit testing both lay the tabs out
 * from those widths, so they agree. A click goes through RequestTab, where OnTabChanging may veto
 * it, to SetSelectedTab, which reports by OnTabChanged; inserting, deleting and moving tabs adjust
 * the selection without a callback.
 */
#include "shell/Content/TabRacks.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>

#include "shell/Windowing/Core/WindowGeometry.h"
#include "shell/Windowing/WindowRects.h"

namespace orinthe {

TTabRack::TTabRack(QWidget* parent) : QWidget(parent) {
    setObjectName("TabRack");
    setFixedHeight(kTabRackHeight);
    // Qt then skips erasing the background, so paintEvent must fill the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TTabRack::sizeHint() const {
    return QSize(100, kTabRackHeight);
}

int TTabRack::Measure(const std::string& caption) const {
    // Measured in bold, the font of the selected tab, so that selecting a tab neither clips its
    // caption nor shifts the others.
    QFont bold = font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(QString::fromStdString(caption));
}

std::vector<int> TTabRack::Widths() const {
    std::vector<int> w;
    for (auto& t : FTabs) w.push_back(t.Width);
    return w;
}

int TTabRack::AddTab(const std::string& caption, TContentFrame* frame) {
    InsertTab(TabCount(), caption, frame);
    return TabCount() - 1;
}

void TTabRack::InsertTab(int index, const std::string& caption, TContentFrame* frame) {
    FTabs.insert(FTabs.begin() + index, {caption, Measure(caption), frame});
    // Keeps the same tab selected: with tab 2 selected, an insert at 1 makes it 3. With no
    // selection, -1 stays.
    if (FSelected >= index) ++FSelected;
    update();
}

void TTabRack::DeleteTab(int index) {
    FTabs.erase(FTabs.begin() + index);
    // Deleting the selected tab leaves none selected until the owner picks one; with 3 selected,
    // deleting 1 gives 2.
    if (FSelected == index) FSelected = -1;
    if (FSelected > index) --FSelected;
    if (FSelected >= TabCount()) FSelected = TabCount() - 1;
    update();
}

void TTabRack::SetTabCaption(int index, const std::string& caption) {
    FTabs[index].Caption = caption;
    FTabs[index].Width = Measure(caption);
    update();
}

void TTabRack::MoveTab(int from, int to) {
    // Exchanges the two tabs and shifts none between them: A, B, C with 0 and 2 becomes C, B, A.
    std::swap(FTabs[from], FTabs[to]);
    if (FSelected == from)
        FSelected = to;
    else if (FSelected == to)
        FSelected = from;
    update();
}

TContentFrame* TTabRack::FrameOfTab(int index) const {
    return index >= 0 && index < TabCount() ? FTabs[index].Frame : nullptr;
}

int TTabRack::IndexOfFrame(const TContentFrame* frame) const {
    for (int i = 0; i < TabCount(); ++i)
        if (FTabs[i].Frame == frame) return i;
    return -1;
}

void TTabRack::RequestTab(int index) {
    if (index < 0 || index == FSelected) return;
    if (OnTabChanging && !OnTabChanging(index)) return;
    SetSelectedTab(index);
}

void TTabRack::SetSelectedTab(int index) {
    // Reselecting the current tab fires no callback, so a handler may set the same index again
    // without recursion.
    if (index == FSelected) return;
    FSelected = index;
    update();
    if (OnTabChanged) OnTabChanged();
}

QRect TTabRack::TabRect(int index) const {
    return ToQRect(orinthe::TabRect(Widths(), index, height()));
}

int TTabRack::TabAt(const QPoint& p) const {
    return orinthe::TabAt(Widths(), p.x(), p.y(), height());
}

void TTabRack::Clear() {
    FTabs.clear();
    FSelected = -1;
    update();
}

void TTabRack::changeEvent(QEvent* event) {
    // The cached widths depend on the font, so all are measured again.
    if (event->type() == QEvent::FontChange)
        for (auto& t : FTabs) t.Width = Measure(t.Caption);
    QWidget::changeEvent(event);
}

void TTabRack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (FTabs.empty()) return;
    auto drawTab = [&](int i) {
        QStyleOptionTab opt;
        opt.initFrom(this);
        opt.shape = QTabBar::RoundedNorth;
        opt.text = QString::fromStdString(FTabs[i].Caption);
        QRect r = TabRect(i);
        if (i == FSelected) {
            opt.state |= QStyle::State_Selected;
            // The selected tab overlaps its neighbours by 4 pixels a side: x 50, width 80 is drawn
            // at x 46, width 88.
            r.adjust(-4, 0, 4, 1);
        } else {
            r.adjust(0, 1, 0, 0);
        }
        opt.rect = r;
        style()->drawControl(QStyle::CE_TabBarTabShape, &opt, &p, this);
        QFont f = font();
        f.setBold(i == FSelected);
        p.setFont(f);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, opt.text);
    };
    for (int i = 0; i < TabCount(); ++i)
        if (i != FSelected) drawTab(i);
    // Drawn last, so that its widened edges lie over the neighbouring tabs.
    if (FSelected >= 0) drawTab(FSelected);
}

void TTabRack::mousePressEvent(QMouseEvent* event) {
    const int tab = TabAt(event->position().toPoint());
    FPressTab = -1;
    if (event->button() == Qt::LeftButton) {
        RequestTab(tab);
        // Set even when OnTabChanging refused the change, so such a tab can still be dragged. A
        // negative index, from a press off the tabs, starts no drag.
        FPressTab = tab;
        FPressPos = event->position().toPoint();
    } else if (event->button() == Qt::RightButton) {
        // Selects before the popup opens, so the menu meets the clicked tab as the current one
        // unless the change was vetoed.
        RequestTab(tab);
        if (OnPopup) OnPopup(event->position().toPoint());
    }
    QWidget::mousePressEvent(event);
}

void TTabRack::mouseMoveEvent(QMouseEvent* event) {
    if (FPressTab >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - FPressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
        const int tab = FPressTab;
        // Cleared before the handler runs, so one press starts at most one drag however far the
        // mouse moves.
        FPressTab = -1;
        if (OnStartDrag) OnStartDrag(tab);
    }
    QWidget::mouseMoveEvent(event);
}

void TTabRack::mouseReleaseEvent(QMouseEvent* event) {
    FPressTab = -1;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace orinthe
