/*
 * Measures and paints a menu's ordinary items itself through a proxy style, and leaves separators,
 * submenu items and other controls to the style underneath. MakePictureMenu attaches the style to
 * one menu, which then asks it for item sizes and for the drawing. Both answers rest on the same
 * layout and on PictureSize, so a change to one must be matched in the other or captions get cut
 * off.
 */
#include "shell/Controls/PictureMenus.h"

#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace orinthe {

namespace {

// With the default PictureTop of 4 this leaves 4 pixels above the picture and 4 below it.
constexpr int kExtraHeight = 8;
constexpr QSize kNoPicture(16, 16);

class TPictureMenuStyle : public QProxyStyle {
  public:
    explicit TPictureMenuStyle(const TPictureMenuLayout& layout) : FLayout(layout) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !IsPictureItem(item))
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        const QSize picture = PictureSize(*item);
        // The size passed in is ignored. With the default layout, a 32 by 32 picture and a caption
        // 100 wide give 100 + 32 + 12 = 144 by 32 + 8 = 40. The caption is drawn from 2 + 32 + 6 =
        // 40, so 4 pixels stay free on its right.
        return {item->fontMetrics.horizontalAdvance(item->text) + picture.width() +
                    FLayout.ExtraWidth,
                picture.height() + kExtraHeight};
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !IsPictureItem(item))
            return QProxyStyle::drawControl(element, option, painter, widget);
        // A disabled item keeps the window colour even while the menu marks it as selected.
        const bool selected = (item->state & State_Selected) && (item->state & State_Enabled);
        const QRect r = item->rect;
        painter->save();
        painter->fillRect(r, item->palette.brush(selected ? QPalette::Highlight : QPalette::Window));
        const QSize picture = PictureSize(*item);
        const QPoint at = r.topLeft() + QPoint(FLayout.PictureLeft, FLayout.PictureTop);
        if (!item->icon.isNull())
            painter->drawPixmap(at, item->icon.pixmap(picture, (item->state & State_Enabled)
                                                                   ? QIcon::Normal
                                                                   : QIcon::Disabled));
        const int left = FLayout.PictureLeft + picture.width() + FLayout.CaptionGap;
        painter->setPen(item->palette.color(!(item->state & State_Enabled) ? QPalette::Disabled
                                                                           : QPalette::Active,
                                            selected ? QPalette::HighlightedText
                                                     : QPalette::WindowText));
        painter->drawText(r.adjusted(left, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                          item->text);
        painter->restore();
    }

  private:
    // Null is what qstyleoption_cast gives for an option of another type, so callers need no check
    // of their own.
    static bool IsPictureItem(const QStyleOptionMenuItem* item) {
        return item && item->menuItemType == QStyleOptionMenuItem::Normal;
    }
    static QSize PictureSize(const QStyleOptionMenuItem& item) {
        if (item.icon.isNull()) return kNoPicture;
        const QList<QSize> sizes = item.icon.availableSizes();
        // An icon may list no sizes, as one drawn by a scalable engine can; it then gets the same
        // 16 by 16 space as an item without an icon.
        return sizes.isEmpty() ? kNoPicture : sizes.front();
    }

    TPictureMenuLayout FLayout;
};

}  // namespace

void MakePictureMenu(QMenu& menu, const TPictureMenuLayout& layout) {
    auto* style = new TPictureMenuStyle(layout);
    // QWidget::setStyle takes no ownership, so without this parent the style would outlive the
    // menu and leak.
    style->setParent(&menu);
    menu.setStyle(style);
}

}  // namespace orinthe
