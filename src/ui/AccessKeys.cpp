/*
 * Puts the "&" of an access key into the captions of widgets and menu items. An event filter on
 * the application starts a pass over a window or menu when it shows, and over a window when Alt is
 * pressed. A pass first gathers the keys that captions already carry into a set of lower-case
 * characters, and only then chooses among the letters left, so that a chosen key cannot take one
 * that a later caption has. The window pass also takes back its own earlier keys first, which it
 * knows by two dynamic properties on the widget.
 */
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
#include <QPushButton>
#include <QTabBar>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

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

// Popups, tool tips and tool windows are windows to Qt as well, but have types of their own and
// are passed over.
bool TakesKeys(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

class TAccessKeys : public QObject {
  public:
    TAccessKeys() : QObject(qApp) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The application's filter sees the events of objects that are no widgets too; the cast
        // below relies on this test.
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
            // A held Alt repeats its key press, which would run the pass over and over; while a
            // popup is open the window's captions are left alone.
            if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && TakesKeys(*window) &&
                !QApplication::activePopupWidget())
                AssignAccessKeys(*window);
        }
        return false;
    }
};

// The pointer clears itself when the filter is deleted, whether by switching off or with the
// application that owns it, so a later switching on makes a new filter.
QPointer<TAccessKeys>& Installed() {
    static QPointer<TAccessKeys> installed;
    return installed;
}

}  // namespace

QChar AccessKeyOf(const QString& caption) {
    const qsizetype end = CaptionEnd(caption);
    // Stops one short of the end, so a lone "&" in last place is no key. In "Save && E&xit" the
    // doubled pair is skipped as a whole and the answer is "x".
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
    // Word starts are tried before other places. With "s" used, "Save as" becomes "Save &as"; with
    // "s" and "a" both used, no word start is free and the second loop gives "Sa&ve as".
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

namespace {

// A caption keyed here keeps what it was before, so that the key can be given again when other
// controls come into sight (a wizard's next page, a tab page).
constexpr const char* kUnkeyedProperty = "orinthe_unkeyedCaption";
constexpr const char* kKeyedProperty = "orinthe_keyedCaption";

// The window test leaves out dialogs that are children of this window, which findChildren also
// returns. Visibility is asked relative to the window, so a control on a hidden page does not
// count, while the window itself need not be on screen.
bool ShownWith(const QWidget& w, const QWidget& window) {
    return w.window() == &window && !IsQtInternal(w) && w.isVisibleTo(&window);
}

// A label with a buddy is keyed too, unless it shows rich text or is its own link.
bool TakesLabelKey(const QLabel& label) {
    return label.buddy() && !label.text().isEmpty() && label.textFormat() != Qt::RichText &&
           !Qt::mightBeRichText(label.text());
}

// A caption this module keyed goes back to what it was, unless its window changed it since.
template <typename Get, typename Set>
void Unkey(QWidget& w, Get get, Set set) {
    const QVariant keyed = w.property(kKeyedProperty);
    if (!keyed.isValid()) return;
    if (get() == keyed.toString()) set(w.property(kUnkeyedProperty).toString());
    // An invalid value removes a dynamic property, so a caption changed by its window counts from
    // here on as the window's own, with any key it carries.
    w.setProperty(kKeyedProperty, {});
    w.setProperty(kUnkeyedProperty, {});
}

// Expects a caption that Unkey has already put back, since what it reads here is stored as the
// text to return to. Nothing is recorded when no letter was free.
template <typename Get, typename Set>
void Key(QWidget& w, Get get, Set set, QSet<QChar>& used) {
    const QString caption = get();
    const QString keyed = WithAccessKey(caption, used);
    if (keyed == caption) return;
    w.setProperty(kUnkeyedProperty, caption);
    w.setProperty(kKeyedProperty, keyed);
    set(keyed);
}

}  // namespace

void AssignAccessKeys(QWidget& window) {
    QSet<QChar> used;
    struct TKeyed {
        QWidget* Widget;
        std::function<QString()> Get;
        std::function<void(const QString&)> Set;
    };
    std::vector<TKeyed> free;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!ShownWith(*w, window)) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            TKeyed k{w, [button] { return button->text(); },
                     [button](const QString& t) { button->setText(t); }};
            // Must come before the caption's key is added to the set, or a key given last time
            // would pass for the caption's own. Say "&Close" was keyed here and a page with its
            // own "&Copy" comes into sight: Close goes back to plain, Copy claims "c", and Close
            // gets "C&lose" if "l" is free.
            Unkey(*w, k.Get, k.Set);
            if (button->text().isEmpty()) continue;
            AddKey(button->text(), used);
            free.push_back(std::move(k));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!TakesLabelKey(*label)) continue;
            TKeyed k{w, [label] { return label->text(); },
                     [label](const QString& t) { label->setText(t); }};
            Unkey(*w, k.Get, k.Set);
            AddKey(label->text(), used);
            free.push_back(std::move(k));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            AddKey(group->title(), used);
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) AddKey(tabs->tabText(i), used);
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* action : bar->actions()) AddKey(action->text(), used);
        }
    }
    // Push buttons (a dialog's own OK, Close, Next) choose first, labelled fields last.
    const auto rank = [](const QWidget* w) {
        return qobject_cast<const QPushButton*>(w) ? 0 : qobject_cast<const QLabel*>(w) ? 2 : 1;
    };
    // Stable, so that controls of one rank choose in the order findChildren gave them and repeated
    // passes over the same controls come out alike.
    std::stable_sort(free.begin(), free.end(), [&](const TKeyed& a, const TKeyed& b) {
        return rank(a.Widget) < rank(b.Widget);
    });
    // The list also holds captions with a key of their own; their keys are in the set already and
    // they are left as they are.
    for (TKeyed& k : free)
        if (AccessKeyOf(k.Get()).isNull()) Key(*k.Widget, k.Get, k.Set, used);
}

void AssignAccessKeys(QMenu& menu) {
    QSet<QChar> used;
    QList<QAction*> items;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible() || action->text().isEmpty()) continue;
        AddKey(action->text(), used);
        items.push_back(action);
    }
    // A second round, so that in a menu of "Options" and "&Open" the later item keeps "o" and the
    // first becomes "O&ptions". No unkeyed text is stored for actions: a key given here counts as
    // the item's own at the next showing.
    for (QAction* action : items)
        if (AccessKeyOf(action->text()).isNull())
            action->setText(WithAccessKey(action->text(), used));
}

void InstallAccessKeys(bool on) {
    // Switching on twice keeps the one filter, and without an application object nothing is
    // installed. Switching off only ends further passes; captions already keyed keep their keys.
    if (on && !Installed() && qApp) Installed() = new TAccessKeys;
    if (!on) delete Installed().data();
}

}  // namespace orinthe
