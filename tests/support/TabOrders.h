// The order Tab goes round a shown, active dialog, and the order its layouts place the same
// controls in (depth first through nested layouts, group boxes and the shown page of a tab
// widget), so that a test can say that Tab follows the layout.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace orinthe::test {

namespace tab_orders {

// Tab stops at the checked one of a set of radio buttons; the arrows go between them.
inline bool PassedRadio(const QWidget* w) {
    auto* radio = qobject_cast<const QRadioButton*>(w);
    if (!radio || radio->isChecked() || !radio->autoExclusive() || !w->parentWidget()) return false;
    for (const QRadioButton* other :
         w->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
        if (other->isChecked() && other->autoExclusive()) return true;
    return false;
}

inline bool TakesTab(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy() && !PassedRadio(w);
}

inline void CollectWidget(QWidget* w, std::vector<QWidget*>& out);

inline void CollectLayout(QLayout* layout, std::vector<QWidget*>& out) {
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* w = item->widget())
            CollectWidget(w, out);
        else if (QLayout* inner = item->layout())
            CollectLayout(inner, out);
    }
}

inline void CollectWidget(QWidget* w, std::vector<QWidget*>& out) {
    if (!w->isVisible()) return;
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (QWidget* bar : tabs->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (bar != tabs->currentWidget() && TakesTab(bar)) out.push_back(bar);
        if (tabs->currentWidget()) CollectWidget(tabs->currentWidget(), out);
        return;
    }
    if (TakesTab(w)) out.push_back(w);
    // A view, a box or a composite control is one stop with its own inner parts.
    if (qobject_cast<QAbstractScrollArea*>(w) || !w->children().size()) return;
    if (w->layout()) {
        CollectLayout(w->layout(), out);
        return;
    }
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) CollectWidget(child, out);
}

}  // namespace tab_orders

// The controls that take Tab in the order the dialog's layouts place them.
inline std::vector<QWidget*> LayoutTabOrder(QWidget* dialog) {
    std::vector<QWidget*> out;
    if (dialog->layout()) tab_orders::CollectLayout(dialog->layout(), out);
    return out;
}

// The controls Tab visits, from the first of the layout round to where it started.
inline std::vector<QWidget*> TabRound(QWidget* dialog, QWidget* first) {
    std::vector<QWidget*> visited;
    first->activateWindow();
    first->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([first] { return QApplication::focusWidget() == first; })) return {};
    for (int i = 0; i < 200; ++i) {
        QWidget* now = QApplication::focusWidget();
        while (now && now->focusProxy()) now = now->focusProxy();
        if (!now || std::find(visited.begin(), visited.end(), now) != visited.end()) break;
        visited.push_back(now);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
    }
    return visited;
}

// What a test prints of a control: its class and its object name or text.
inline std::vector<std::string> TabStopNames(const std::vector<QWidget*>& stops) {
    std::vector<std::string> names;
    for (const QWidget* w : stops) {
        QString name = w->objectName();
        // A caption names the stop without its access key, which may be given once it shows.
        if (name.isEmpty()) name = w->property("text").toString().remove('&');
        names.push_back(std::string(w->metaObject()->className()) + " " + name.toStdString());
    }
    return names;
}

}  // namespace orinthe::test
