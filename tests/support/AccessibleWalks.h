// What a screen reader finds in a window: a walk over the accessibility tree from the window's
// interface (QAccessible::queryAccessibleInterface), as at-spi walks it, that lists every object
// which can take the focus and has no name.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QWidget>

#include <string>
#include <vector>

namespace orinthe::test {

namespace accessible_walks {

inline std::string Describe(QAccessibleInterface* object) {
    std::string text = "role " + std::to_string(static_cast<int>(object->role()));
    if (QObject* o = object->object()) {
        text += std::string(" ") + o->metaObject()->className();
        if (!o->objectName().isEmpty()) text += " \"" + o->objectName().toStdString() + "\"";
    }
    return text;
}

inline void Walk(QAccessibleInterface* object, int depth, std::vector<std::string>& unnamed,
                 int& focusable) {
    if (!object || !object->isValid() || depth > 60) return;
    const QAccessible::State state = object->state();
    if (state.focusable && !state.invisible) {
        ++focusable;
        if (object->text(QAccessible::Name).trimmed().isEmpty()) unnamed.push_back(Describe(object));
    }
    for (int i = 0; i < object->childCount(); ++i) Walk(object->child(i), depth + 1, unnamed, focusable);
}

}  // namespace accessible_walks

// The focusable, shown objects below the window that have no accessible name (empty when every
// one has); Focusable counts those the walk met.
inline std::vector<std::string> UnnamedFocusableObjects(QWidget& window, int* focusable = nullptr) {
    std::vector<std::string> unnamed;
    int count = 0;
    accessible_walks::Walk(QAccessible::queryAccessibleInterface(&window), 0, unnamed, count);
    if (focusable) *focusable = count;
    return unnamed;
}

// The interfaces below the window (the window's own included) whose object is that widget, or
// that are parts without an object under it: what a reader is given for it.
inline std::vector<QAccessibleInterface*> AccessibleChildren(QWidget& widget) {
    std::vector<QAccessibleInterface*> out;
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(&widget);
    if (!own) return out;
    for (int i = 0; i < own->childCount(); ++i) out.push_back(own->child(i));
    return out;
}

}  // namespace orinthe::test
