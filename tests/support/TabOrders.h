// The order Tab goes round a shown, active dialog, and the order its layouts place the same
// controls in (depth first through nested layouts, group boxes and the shown page of a tab
// widget), so that a test can say that Tab follows the layout; on each page it goes round, the
// access keys of what is shown are checked too (support/AccessKeyChecks.h).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QLayout>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>
#include "support/Waits.h"

#include "support/AccessKeyChecks.h"

namespace orinthe::test {

namespace tab_orders {

// The shown, enabled radio buttons that are one Tab stop with this one: its exclusive button
// group, else the auto-exclusive radios beside it.
inline std::vector<const QAbstractButton*> RadioSet(const QRadioButton* radio) {
    std::vector<const QAbstractButton*> set;
    const auto add = [&set](const QAbstractButton* b) {
        if (b->isVisible() && b->isEnabled()) set.push_back(b);
    };
    if (const QButtonGroup* group = radio->group()) {
        if (group->exclusive())
            for (const QAbstractButton* b : group->buttons()) add(b);
    } else if (radio->autoExclusive() && radio->parentWidget()) {
        for (const QRadioButton* other :
             radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (other->autoExclusive() && !other->group()) add(other);
    }
    return set;
}

// A set of radios is one stop: the one Qt left Tab to (a radio that had the focus takes Tab
// from the rest of its set), else the checked one, else the first. No Tab at all for a set is
// what the test is there to find.
inline const QAbstractButton* RadioStop(const std::vector<const QAbstractButton*>& set) {
    const QAbstractButton* holder = nullptr;
    int holders = 0;
    for (const QAbstractButton* b : set)
        if (b->focusPolicy() & Qt::TabFocus) holder = b, ++holders;
    if (holders == 1) return holder;
    for (const QAbstractButton* b : set)
        if (b->isChecked()) return b;
    return set.front();
}

inline bool TakesTab(const QWidget* w) {
    if (!w->isVisible() || !w->isEnabled() || w->focusProxy()) return false;
    if (auto* radio = qobject_cast<const QRadioButton*>(w)) {
        const std::vector<const QAbstractButton*> set = RadioSet(radio);
        if (set.size() > 1) return RadioStop(set) == radio;
    }
    return w->focusPolicy() & Qt::TabFocus;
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
    if (!orinthe::test::WaitFor([first] { return QApplication::focusWidget() == first; })) return {};
    for (int i = 0; i < 200; ++i) {
        QWidget* now = QApplication::focusWidget();
        while (now && now->focusProxy()) now = now->focusProxy();
        if (!now || std::find(visited.begin(), visited.end(), now) != visited.end()) break;
        visited.push_back(now);
        // A link label or a page goes through its own links before Tab leaves it; a page
        // answers each Tab from its own process, so the focus moves a while later.
        const bool page = now->parentWidget() && now->parentWidget()->inherits("QWebEngineView");
        for (int inside = 0; inside < 8 && QApplication::focusWidget() == visited.back(); ++inside) {
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Tab);
            if (page)
                (void)orinthe::test::WaitFor(
                    [&] { return QApplication::focusWidget() != visited.back(); }, 1000);
        }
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

namespace tab_orders {

inline std::string Joined(const std::vector<QWidget*>& stops) {
    std::string text;
    for (const std::string& name : TabStopNames(stops)) text += (text.empty() ? "" : ", ") + name;
    return text;
}

inline bool ShowActive(QWidget* dialog) {
    dialog->show();
    dialog->activateWindow();
    return orinthe::test::WaitActive(dialog);
}

// Goes round the shown, active dialog on every page of its tab widget.
inline std::string Mismatch(QWidget* dialog) {
    std::string mismatch;
    auto* pages = dialog->findChild<QTabWidget*>();
    for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
        if (pages) pages->setCurrentIndex(page);
        const std::vector<QWidget*> layout = LayoutTabOrder(dialog);
        if (layout.empty()) return "nothing takes Tab";
        const std::vector<QWidget*> round = TabRound(dialog, layout.front());
        if (round != layout)
            mismatch += "page " + std::to_string(page) + ": Tab goes " + Joined(round) +
                        "; the layout places " + Joined(layout) + "\n";
        if (const std::string keys = AccessKeyFaults(dialog); !keys.empty())
            mismatch += "page " + std::to_string(page) + ": access keys: " + keys + "\n";
    }
    return mismatch;
}

}  // namespace tab_orders

// Shows the dialog, makes it active and goes round it with Tab on every page of its tab widget
// (it stays shown); empty when Tab follows the layout and the access keys are each their own,
// else what Tab visited beside what the layout places, and the keys at fault.
inline std::string TabOrderMismatch(QWidget* dialog) {
    if (!tab_orders::ShowActive(dialog)) return "the dialog did not become active";
    return tab_orders::Mismatch(dialog);
}

// The same on each page of a wizard that Next reaches, short of the last page's Next.
inline std::string WizardTabOrderMismatch(QWidget* wizard, QStackedWidget* pages,
                                          QAbstractButton* next) {
    if (!tab_orders::ShowActive(wizard)) return "the wizard did not become active";
    std::string mismatch;
    for (;;) {
        const int page = pages->currentIndex();
        const std::string here = tab_orders::Mismatch(wizard);
        if (!here.empty()) mismatch += "wizard page " + std::to_string(page) + ": " + here;
        if (page + 1 >= pages->count() || !next->isEnabled()) break;
        next->click();
        if (pages->currentIndex() == page) break;
    }
    return mismatch;
}

}  // namespace orinthe::test
