// The Qt side of highlighting: the start-up step's program highlights (the manager, saved and
// emptied at each desktop load), the pen pictures of the "HighlightingPens" command set, and the
// pen menu that drops down under a frame's "HighlightBtn": pens 0 to 11, then the "Highlight
// Eraser" (pen 12). The menu pops up without a loop of its own; the pen chosen comes to the
// caller's callback, nothing when the menu closes without a choice. The reading layer owns both
// and hands them to the book frames.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPixmap>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace orinthe {

class THighlightManager;

inline constexpr const char* kHighlightEraserText = "Highlight Eraser";
inline constexpr const char* kHighlightEraserHint =
    "Erase any highlighted sections you click on or select";

// The highlighting step's work: the program's manager over the current desktop's folder,
// emptied when a desktop loads; a damaged highlights file is reported once, after the event that
// found it.
class TProgramHighlights {
  public:
    TProgramHighlights();
    // Frees the manager: every list is saved.
    ~TProgramHighlights();
    TProgramHighlights(const TProgramHighlights&) = delete;
    TProgramHighlights& operator=(const TProgramHighlights&) = delete;

    THighlightManager& Manager() { return *FManager; }

  private:
    std::unique_ptr<THighlightManager> FManager;
};

// The pen menu, made on first use and freed with its owner.
class THighlightPens {
  public:
    THighlightPens() = default;
    ~THighlightPens();
    THighlightPens(const THighlightPens&) = delete;
    THighlightPens& operator=(const THighlightPens&) = delete;

    // Its actions carry the pen as data.
    QMenu* Menu();
    // Drops the menu down at the button's bottom-left corner, the current pen checked.
    void Show(QWidget* button, int32_t currentPen, std::function<void(int32_t)> chosen);

  private:
    QPointer<QMenu> FMenu;
    std::function<void(int32_t)> FChosen;
};

// The pen's picture (the command set's when the toolbar manager has one).
QPixmap PenPicture(int32_t pen);

}  // namespace orinthe
