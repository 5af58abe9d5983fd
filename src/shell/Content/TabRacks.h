// The strip of tabs above a frame window's frames: our own 20-pixel control, painted with the
// style's tab elements, its geometry from shell/Windowing/Core/WindowGeometry. A press selects the
// tab under the mouse (the right button too, before the tab menu opens).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace orinthe {

class TContentFrame;
class TContentContainer;

class TTabRack : public QWidget {
    Q_OBJECT

  public:
    explicit TTabRack(QWidget* parent = nullptr);

    TContentContainer* Container = nullptr;
    // Asked before the selection changes; false keeps it.
    std::function<bool(int newTab)> OnTabChanging;
    std::function<void()> OnTabChanged;
    // After a right press selected its tab; Pos in rack coordinates.
    std::function<void(const QPoint& pos)> OnPopup;
    // The left button went down on a tab and the mouse moved far enough to drag it.
    std::function<void(int tab)> OnStartDrag;

    int AddTab(const std::string& caption, TContentFrame* frame);
    void InsertTab(int index, const std::string& caption, TContentFrame* frame);
    void DeleteTab(int index);
    void SetTabCaption(int index, const std::string& caption);
    void MoveTab(int from, int to);
    int TabCount() const { return static_cast<int>(FTabs.size()); }
    TContentFrame* FrameOfTab(int index) const;
    int IndexOfFrame(const TContentFrame* frame) const;
    std::string TabCaption(int index) const { return FTabs[index].Caption; }
    void RequestTab(int index);
    int SelectedTab() const { return FSelected; }
    void SetSelectedTab(int index);
    QRect TabRect(int index) const;
    int TabAt(const QPoint& p) const;
    void Clear();

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    struct TTabInfo {
        std::string Caption;
        int Width = 0;
        TContentFrame* Frame = nullptr;
    };
    int Measure(const std::string& caption) const;
    std::vector<int> Widths() const;
    std::vector<TTabInfo> FTabs;
    int FSelected = -1;
    int FPressTab = -1;
    QPoint FPressPos;
};

}  // namespace orinthe
