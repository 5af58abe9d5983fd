#include "ui/AccessKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QWidget>

#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The caption up to its tab: a menu item's shortcut text follows the tab.
qsizetype CaptionEnd(const QString& caption) {
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    return tab < 0 ? caption.size() : tab;
}

bool IsKeyCharacter(QChar c) {
    return c.isLetterOrNumber();
}

void AddKey(const QString& caption, QSet<QChar>& used) {
    const QChar key = AccessKeyOf(caption);
    if (!key.isNull()) used.insert(key);
}

// The parts of Qt's own widgets (a calendar's month button) keep their texts.
bool IsQtInternal(const QWidget& widget) {
    return widget.objectName().startsWith(QLatin1String("qt_"));
}

bool TakesKeys(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class TAccessKeys : public QObject {
  public:
    TAccessKeys() : QObject(qApp) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(widget))
                AssignAccessKeys(*menu);
            else if (widget->isWindow() && TakesKeys(*widget))
                // After the window's own show handler, which may still add buttons (a message
                // box its OK).
                PostCall(widget, "AssignAccessKeys", [widget] { AssignAccessKeys(*widget); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            QWidget* window = widget->window();
            if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && TakesKeys(*window) &&
                !QApplication::activePopupWidget())
                AssignAccessKeys(*window);
        }
        return false;
    }
};

QPointer<TAccessKeys>& Installed() {
    static QPointer<TAccessKeys> installed;
    return installed;
}

}  // namespace

QChar AccessKeyOf(const QString& caption) {
    const qsizetype end = CaptionEnd(caption);
    for (qsizetype i = 0; i + 1 < end; ++i) {
        if (caption[i] != QLatin1Char('&')) continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;  // a literal "&"
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

QString WithAccessKey(const QString& caption, QSet<QChar>& used) {
    if (const QChar key = AccessKeyOf(caption); !key.isNull()) {
        used.insert(key);
        return caption;
    }
    const qsizetype end = CaptionEnd(caption);
    auto free = [&](qsizetype i) {
        return IsKeyCharacter(caption[i]) && !used.contains(caption[i].toLower());
    };
    qsizetype chosen = -1;
    for (qsizetype i = 0; i < end && chosen < 0; ++i)
        if (free(i) && (i == 0 || !IsKeyCharacter(caption[i - 1]))) chosen = i;
    for (qsizetype i = 0; i < end && chosen < 0; ++i)
        if (free(i)) chosen = i;
    if (chosen < 0) return caption;
    used.insert(caption[chosen].toLower());
    QString keyed = caption;
    keyed.insert(chosen, QLatin1Char('&'));
    return keyed;
}

void AssignAccessKeys(QWidget& window) {
    QSet<QChar> used;
    QList<QAbstractButton*> buttons;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->window() != &window || IsQtInternal(*w)) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            AddKey(button->text(), used);
            buttons.push_back(button);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->buddy()) AddKey(label->text(), used);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            AddKey(group->title(), used);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) AddKey(tabs->tabText(i), used);
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* action : bar->actions()) AddKey(action->text(), used);
        }
    }
    for (QAbstractButton* button : buttons)
        if (AccessKeyOf(button->text()).isNull())
            button->setText(WithAccessKey(button->text(), used));
}

void AssignAccessKeys(QMenu& menu) {
    QSet<QChar> used;
    QList<QAction*> items;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty()) continue;
        AddKey(action->text(), used);
        items.push_back(action);
    }
    for (QAction* action : items)
        if (AccessKeyOf(action->text()).isNull())
            action->setText(WithAccessKey(action->text(), used));
}

void InstallAccessKeys(bool on) {
    if (on && !Installed() && qApp) Installed() = new TAccessKeys;
    if (!on) delete Installed().data();
}

}  // namespace orinthe
