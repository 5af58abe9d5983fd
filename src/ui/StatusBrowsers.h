// A browser view above a status bar that shows the address of the link under the mouse: the body
// of the content frames that show one page and its links' addresses (a file, the community
// library). The owner sets the view's link handling and loads its pages.
//
// Thread-safety: GUI thread only.
#pragma once

class QStatusBar;
class QWidget;

namespace orinthe {

class TBrowserView;

struct TStatusBrowser {
    TBrowserView* Browser;  // named "Browser"
    QStatusBar* StatusBar;  // named "StatusBar", without a size grip
};

// Fills the owner, which has no layout yet, with the two, edge to edge.
TStatusBrowser AddStatusBrowser(QWidget& owner);

}  // namespace orinthe
