// A tree view whose rows are links: a click on a row's caption or icon (press and release on
// the same node, left button; or the wider area SetClickArea gives)
// toggles a folder when the view toggles folders and reports the node through OnEntryClick. A
// node is its row: in a view of several columns, press and release may fall in different ones. The
// node under the mouse is the hot node: when IsHot says it is a link it shows the hand cursor and
// the default delegate underlines it. Typing finds the first node in tree order whose caption
// begins with the typed text. Used by the library pane, a book's table of contents, topic outlines
// and the community's trees; owners run their reactions through the command guard. Enter on the
// current node is a click on it; the keys move a selection even where clicks choose nothing, and
// the current node of a focused tree shows a focus frame.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

#include "shell/Controls/Core/CaptionTreeClicks.h"

namespace orinthe {

class TCaptionTreeView : public QTreeView {
  public:
    explicit TCaptionTreeView(QWidget* parent = nullptr);

    // A click on a node's caption or icon, after a folder toggled.
    std::function<void(const QModelIndex&)> OnEntryClick;
    // Whether a node is a link (hand cursor, underline); none: no node is.
    std::function<bool(const QModelIndex&)> IsHot;
    // The hot node changed: the mouse moved onto another node (invalid: onto no node, or out
    // of the tree).
    std::function<void(const QModelIndex&)> OnHotChange;
    // A key press before the tree handles it; true when it was used.
    std::function<bool(QKeyEvent*)> OnKey;
    // False where a click chooses nothing: rows are then never drawn selected.
    std::function<bool()> ShowsSelection;
    // Whether a click on a folder's caption toggles it (default true).
    void SetTogglesFolders(bool value) { FTogglesFolders = value; }
    // Where on a row a click counts (default: only on its caption or icon).
    void SetClickArea(TTreeClickArea area) { FClickArea = area; }
    // The keyboard modifiers of the click OnEntryClick reports.
    Qt::KeyboardModifiers ClickModifiers() const { return FClickModifiers; }

    QModelIndex HotIndex() const { return FHot; }
    // The part of the row at a point of the viewport.
    TTreeHitPart HitPart(const QPoint& at) const;
    // The picture and caption of a row (not its check box, nor the space right of the caption).
    QRect LabelRect(const QModelIndex& index) const;

    void keyboardSearch(const QString& search) override;

  protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TTreeRowGeometry RowGeometry(const QModelIndex& index) const;
    void SetHot(const QModelIndex& index);

    QPersistentModelIndex FDown;
    QPersistentModelIndex FHot;
    bool FTogglesFolders = true;
    TTreeClickArea FClickArea = TTreeClickArea::caLabel;
    Qt::KeyboardModifiers FClickModifiers;
    QString FSearch;
    QElapsedTimer FTyped;
};

// Underlines the hot node of its caption tree when the tree says it is a link, and frames the
// current node while the tree has the focus.
class TCaptionTreeDelegate : public QStyledItemDelegate {
  public:
    explicit TCaptionTreeDelegate(TCaptionTreeView* tree);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

  private:
    TCaptionTreeView* FTree;
};

}  // namespace orinthe
