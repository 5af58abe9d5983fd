// The Qt side of highlighting: the start-up step that makes the program's highlight manager
// (saved and made anew at each desktop load), the pen pictures of the "HighlightingPens" command
// set, and the pen menu that drops down under a frame's "HighlightBtn": pens 0 to 11, then the
// "Highlight Eraser" (pen 12). The menu pops up without a loop of its own; the pen chosen comes
// to the caller's callback, nothing when the menu closes without a choice.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPixmap>

#include <cstdint>
#include <functional>

class QMenu;
class QWidget;

namespace orinthe {


inline constexpr const char* kHighlightEraserText = "Highlight Eraser";
inline constexpr const char* kHighlightEraserHint =
    "Erase any highlighted sections you click on or select";

// The highlighting step: the manager over the current desktop's folder; a damaged highlights
// file is reported once, after the event that found it.
void InitHighlighting();
// Frees the manager (every list is saved) and the pen menu.
void FreeHighlighting();

// The pen's picture (the command set's when the toolbar manager has one).
QPixmap PenPicture(int32_t pen);
// The pen menu, made on first use; its actions carry the pen as data.
QMenu* HighlightMenu();
// Drops the pen menu down at the button's bottom-left corner, the current pen checked.
void ShowHighlightPens(QWidget* button, int32_t currentPen, std::function<void(int32_t)> chosen);

}  // namespace orinthe
