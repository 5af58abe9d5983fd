// The one maker of the program's message boxes. Their texts often carry outside words (a file
// name, a server's reply): a box shows them as plain text, never as markup, and without the
// Unicode controls that reorder what follows them (U+202A-U+202E, U+2066-U+2069), whose removal
// is logged. Boxes are made on the heap and free themselves when closed; open them with open()
// from callbacks, exec() only where the caller must wait.
//
// Thread-safety: GUI thread only, but PlainBoxText and PlainCellText, which any thread may call.
#pragma once

#include <QMessageBox>
#include <QString>

#include <string>

class QWidget;

namespace orinthe {

// The text as a box shows it: "\r\n" and "\r" as line breaks, reordering controls left out.
QString PlainBoxText(const std::string& text);
// A line of outside text for a list or tree cell: reordering controls left out, unlogged (cells
// are drawn again and again).
QString PlainCellText(const std::string& text);

QMessageBox* NewMessageBox(QMessageBox::Icon icon, const QString& title, const std::string& text,
                           QMessageBox::StandardButtons buttons, QWidget* parent);

}  // namespace orinthe
