// The dotted grip at the left end of a content frame's toolbar, from which the user drags the
// frame; it lights up under the mouse. A press moved past the drag distance starts a drag with
// the data the owner gives; a press released without moving is a click.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>

class QMimeData;

namespace orinthe {

class TGrabHandle : public QWidget {
    Q_OBJECT
  public:
    explicit TGrabHandle(QWidget* parent = nullptr);

    QColor Color() const { return FColor; }
    void SetColor(const QColor& colour);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& hint) { FHint = hint; }
    bool Hover() const { return FHover; }
    // The normal (false) or highlighted (true) dot grid.
    const QPixmap& Dots(bool highlighted) const { return highlighted ? FHotDots : FDots; }

    std::function<void(TGrabHandle* sender)> OnClick;
    // The data of the drag; null: no drag.
    std::function<QMimeData*(TGrabHandle* sender)> OnStartDrag;
    std::function<void(TGrabHandle* sender, Qt::DropAction action)> OnEndDrag;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void MakeDots();

    QColor FColor;
    QPixmap FDots;
    QPixmap FHotDots;
    std::string FHint;
    QTimer FHintTimer;
    QPoint FPressAt;
    bool FPressed = false;
    bool FHover = false;
};

// The dot grid on a background: 3 columns by 6 rows with a pitch of 3 pixels, 10 x 19.
QImage GrabHandleDots(const QColor& background, const QPalette& palette);

}  // namespace orinthe
