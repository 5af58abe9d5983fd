#include "ui/BorderIcons.h"

#include <QWidget>

namespace orinthe {

void SetNoBorderIcons(QWidget& window) {
    window.setWindowFlags(window.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

}  // namespace orinthe
