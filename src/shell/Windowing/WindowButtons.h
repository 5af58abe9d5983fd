// One button of the window bar, standing for one frame window: pressed for the active window
// (checkerboard face, bold caption). It takes the focus by Tab and a click; Space or Enter
// activates its window, Shift+F10 or the Menu key opens the window popup.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace orinthe {

class TFrameWindow;

class TWindowButton : public QWidget {
    Q_OBJECT

  public:
    TWindowButton(TFrameWindow* window, QWidget* bar);

    QPointer<TFrameWindow> Window;
    std::function<void(TWindowButton*)> OnClick;
    std::function<void(TWindowButton*, const QPoint& globalPos)> OnRightClick;
    bool Down = false;
    void SetCaption(const QString& caption);
    QString Caption() const { return FCaption; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QString FCaption;
    bool FTracking = false;
};

}  // namespace orinthe
