// A one-line row of captions, some of them links, like a breadcrumb or an index of jump
// targets. When the captions are wider than the bar, scroll buttons appear at both ends and
// move the row smoothly while held. A click on a link fires OnClick with its URL; the row lays
// itself out again when an item is added, the spacing, margin or font changes, or the bar is
// resized.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "study/Controls/Core/URLBarLayouts.h"

namespace orinthe {

class TURLBar : public QWidget {
    Q_OBJECT

  public:
    explicit TURLBar(QWidget* parent = nullptr);

    void AddItem(const std::string& caption, const std::string& url);
    // Many items {caption, url} laid out once.
    void AddItems(const std::vector<std::pair<std::string, std::string>>& items);
    void InsertItem(int index, const std::string& caption, const std::string& url);
    void Clear();
    int ItemCount() const;

    void SetItemSpacing(int spacing);
    int ItemSpacing() const;
    void SetLeftMargin(int margin);
    int LeftMargin() const;
    // Pixels per step of the scroll buttons.
    void SetScrollSize(int size);
    int ScrollSize() const;
    // Milliseconds between steps while a scroll button is held.
    void SetScrollDelay(int delay);
    int ScrollDelay() const;
    // A thin frame (true, the default) or none.
    void SetBorderStyle(bool single);

    std::function<void(const std::string& url)> OnClick;

    // The row as laid out (for the owner's checks and tests).
    const TURLBarLayout& Layout() const { return FLayout; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QRect ClientRect() const;
    int ClientX(const QPoint& p) const;
    void LayoutRow();
    void SyncTimer();
    void TimerTick();
    void UpdateCursor(const QPoint& p);

    TURLBarLayout FLayout;
    QTimer FTimer{this};
    int FScrollDelay = TURLBarLayout::DefaultScrollDelay;
    bool FSingleBorder = true;
};

}  // namespace orinthe
