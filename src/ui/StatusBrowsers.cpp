/*
 * Puts a browser view, which takes the spare height, above a status bar and returns both; the
 * owner is their Qt parent and deletes them.
 */
#include "ui/StatusBrowsers.h"

#include <QStatusBar>
#include <QVBoxLayout>

#include "ui/BrowserView.h"

namespace orinthe {

TStatusBrowser AddStatusBrowser(QWidget& owner) {
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* browser = new TBrowserView(&owner);
    browser->setObjectName("Browser");
    layout->addWidget(browser, 1);
    auto* bar = new QStatusBar(&owner);
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(false);
    layout->addWidget(bar);
    // With the bar as context the connection ends when the bar goes; an empty text clears the last
    // address.
    QObject::connect(browser, &TBrowserView::LinkHovered, bar, [bar](const TLinkHover& hover) {
        bar->showMessage(hover.Over ? QString::fromStdString(hover.Url) : QString());
    });
    return {browser, bar};
}

}  // namespace orinthe
