/*
 * Answers accessibility queries for widgets that were given a role or a source of painted parts.
 * The two public setters store these on the widget itself, the role as a dynamic property and the
 * parts as a named child object, and the factory looks for either when Qt asks for an interface.
 * The widget's interface lists its child widgets first and then one virtual child for each part. A
 * part's interface holds only the widget and an index and runs the parts callback anew for its
 * name, place and press, so that callback may run several times in one reading.
 */
#include "ui/AccessibleParts.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <utility>

namespace orinthe {

namespace {

constexpr const char* kRoleProperty = "orinthe_accessibleRole";
constexpr const char* kPartsName = "orinthe_accessibleParts";

// A widget's parts, kept as its child so that they go with it.
class TPartsSource : public QObject {
  public:
    TPartsSource(QWidget& owner, std::function<std::vector<TAccessiblePart>()> parts)
        : QObject(&owner), Parts(std::move(parts)) {
        setObjectName(kPartsName);
    }
    std::function<std::vector<TAccessiblePart>()> Parts;
};

// Looks at direct children only, so the parts of a nested widget are not taken for those of the
// widget around it.
TPartsSource* PartsOf(const QWidget& widget) {
    return widget.findChild<TPartsSource*>(kPartsName, Qt::FindDirectChildrenOnly);
}

// Gives an empty list for a null widget, for one without a source and for an empty callback, so
// callers need no checks of their own.
std::vector<TAccessiblePart> CurrentParts(const QWidget* widget) {
    const TPartsSource* source = widget ? PartsOf(*widget) : nullptr;
    return source && source->Parts ? source->Parts() : std::vector<TAccessiblePart>{};
}

// One painted button: found again by its index among its widget's parts.
class TPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    TPartAccessible(QWidget* widget, int index) : FWidget(widget), FIndex(index) {}

    // The list may shrink while this interface stays registered: when three parts become two,
    // index 2 turns invalid, and it is valid again once a third part returns. The methods that
    // index the list test this first.
    bool isValid() const override { return FWidget && FIndex < static_cast<int>(Parts().size()); }
    // A part has no QObject behind it, so Qt cannot find its interface by object; it is registered
    // by hand and reached by its id.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FWidget ? FWidget->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return FWidget ? QAccessible::queryAccessibleInterface(FWidget.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        return Parts()[static_cast<size_t>(FIndex)].Name;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) return {};
        const QRect r = Parts()[static_cast<size_t>(FIndex)].Rect;
        return QRect(FWidget->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = !FWidget || !FWidget->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action != pressAction() || !isValid()) return;
        // The callback is copied out of the list before it runs, so a press that replaces the
        // widget's parts does not destroy the function being called.
        if (const auto press = Parts()[static_cast<size_t>(FIndex)].Press) press();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    std::vector<TAccessiblePart> Parts() const { return CurrentParts(FWidget.data()); }
    QPointer<QWidget> FWidget;
    int FIndex;
};

// A widget with a role of its own and parts after its child widgets.
class TWidgetAccessible : public QAccessibleWidget {
  public:
    TWidgetAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        // The base class does not read a button's caption, so a button without an accessible name
        // would be announced with none.
        if (t == QAccessible::Name && text.isEmpty())
            if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                text = QString(button->text()).remove(QLatin1Char('&'));
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Checked is reported as selected because the widget may have been given a role, such as a
        // page tab, whose readers look for selection.
        if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isCheckable()) {
            s.selectable = true;
            s.selected = button->isChecked();
        }
        return s;
    }
    int childCount() const override {
        return QAccessibleWidget::childCount() + static_cast<int>(CurrentParts(widget()).size());
    }
    // Indexes past the child widgets stand for parts. With two child widgets and three parts,
    // child(3) is part 1 and child(5) is null.
    QAccessibleInterface* child(int index) const override {
        const int widgets = QAccessibleWidget::childCount();
        if (index < widgets) return QAccessibleWidget::child(index);
        const int part = index - widgets;
        if (part >= static_cast<int>(CurrentParts(widget()).size())) return nullptr;
        return PartInterface(part);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The reverse of child(): with two child widgets, part 1 answers 3. Only parts already
        // asked for have an id to compare; other interfaces go to the base class.
        for (size_t i = 0; i < FParts.size(); ++i)
            if (QAccessible::accessibleInterface(FParts[i]) == child)
                return QAccessibleWidget::childCount() + static_cast<int>(i);
        return QAccessibleWidget::indexOfChild(child);
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget())) names.prepend(pressAction());
        return names;
    }
    // Press is handled here and does not reach the base class; on a widget that is no button it
    // does nothing. click() also toggles a checkable button and emits its signals, as a mouse
    // click would.
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

  private:
    // Made once for each place and kept registered (Qt frees them at the end).
    QAccessibleInterface* PartInterface(int part) const {
        // The position in FParts is the part's index, so gaps are filled: asking for part 2 first
        // makes 0, 1 and 2. Entries stay when the list shrinks, which keeps the ids a reader holds
        // pointing at the same places.
        while (static_cast<int>(FParts.size()) <= part) {
            auto* made = new TPartAccessible(widget(), static_cast<int>(FParts.size()));
            FParts.push_back(QAccessible::registerAccessibleInterface(made));
        }
        return QAccessible::accessibleInterface(FParts[static_cast<size_t>(part)]);
    }
    mutable std::vector<QAccessible::Id> FParts;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const QVariant role = widget->property(kRoleProperty);
    // Null passes the widget on to Qt's other factories and its own classes. A widget with parts
    // but no role is announced as a plain client area.
    if (!role.isValid() && !PartsOf(*widget)) return nullptr;
    return new TWidgetAccessible(
        widget, role.isValid() ? static_cast<QAccessible::Role>(role.toInt()) : QAccessible::Client);
}

void InstallFactory() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(Factory);
}

}  // namespace

// An interface Qt made for the widget before (a caption set while a reader listened) is dropped,
// so that the next one comes from the factory.
void Renew(QWidget& widget) {
    if (!QAccessible::isActive()) return;
    // Comes after the property or parts are stored: if the query has to make the interface, the
    // factory already recognises the widget, and the cast then leaves that interface in place.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget);
        made && !dynamic_cast<TWidgetAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void SetAccessibleRole(QWidget& widget, QAccessible::Role role) {
    InstallFactory();
    widget.setProperty(kRoleProperty, static_cast<int>(role));
    Renew(widget);
}

void SetAccessibleParts(QWidget& widget, std::function<std::vector<TAccessiblePart>()> parts) {
    InstallFactory();
    // The old source must go first, as a search by name could otherwise still find it; on the
    // first call there is none and deleting null does nothing.
    delete PartsOf(widget);
    new TPartsSource(widget, std::move(parts));
    Renew(widget);
}

}  // namespace orinthe
