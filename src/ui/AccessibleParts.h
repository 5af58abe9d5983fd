// What a screen reader is told about controls that draw themselves: a role other than the one
// Qt gives their class (a row of check buttons that acts as page tabs), and parts painted inside a
// widget that are buttons of their own (a frame window's caption buttons). Both go through one
// QAccessible factory, installed at the first use.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QAccessible>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace orinthe {

// The widget is announced with this role (its name stays its accessible name, else its text).
// A button keeps its press action; a checked one reads as selected.
void SetAccessibleRole(QWidget& widget, QAccessible::Role role);

// A button painted inside a widget.
struct TAccessiblePart {
    QString Name;
    // In the widget's coordinates.
    QRect Rect;
    std::function<void()> Press;
};

// The widget's parts, asked each time a reader looks (they follow the widget's state); they come
// after its child widgets in the tree.
void SetAccessibleParts(QWidget& widget, std::function<std::vector<TAccessiblePart>()> parts);

}  // namespace orinthe
