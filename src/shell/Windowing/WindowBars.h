// The window bar below the work area: one TWindowButton per frame window, laid out by
// shell/Windowing/Core/WindowGeometry, and the window popup ("Close"). A removed button is hidden
// at once and freed by a posted call, never inside its own handler.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;

namespace orinthe {

class TFrameWindow;
class TWindowButton;

class TWindowBar : public QWidget {
    Q_OBJECT

  public:
    explicit TWindowBar(QWidget* parent = nullptr);
    ~TWindowBar() override;

    std::function<void(TFrameWindow*)> OnActivateWindow;
    std::function<void()> OnChange;

    TWindowButton* AddButton(TFrameWindow* window);
    void EnsureButton(TFrameWindow* window);
    void RemoveButton(TFrameWindow* window);
    void SelectButton(TFrameWindow* window, bool down);
    TWindowButton* FindButton(const TFrameWindow* window) const;
    // The button's place from the left; -1 for a window without one.
    int ButtonIndex(const TFrameWindow* window) const;
    // The window of the button at that place; null past the last.
    TFrameWindow* ButtonWindow(int index) const;
    // The buttons of these windows, left to right, before the others (which keep their order).
    void OrderButtons(const std::vector<TFrameWindow*>& windows);
    // The window of the button last right-clicked (none once it is gone).
    TFrameWindow* PopupWindow() const;
    QMenu* WindowPopup() const { return FWindowPopup; }
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void CaptionChanged(TFrameWindow* window);
    void LayoutButtons();
    std::vector<TWindowButton*> FButtons;
    QPointer<TWindowButton> FPopupButton;
    QMenu* FWindowPopup = nullptr;
};

}  // namespace orinthe
