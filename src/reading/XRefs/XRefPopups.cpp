/*
 * Turns mouse movement over the tree into verse pop-ups. The event filter compares the node under
 * the mouse with FHover and passes on changes only, so movement inside one node costs no lookup.
 * HoverChanged then asks the two callbacks about the node, builds its link and shows the pop-up if
 * the cache yields text. FShown ties the steps together: it decides whether there is a pop-up to
 * hide and whether hints are held back.
 */
#include "reading/XRefs/XRefPopups.h"

#include <QEvent>
#include <QToolTip>
#include <QMouseEvent>

#include "engine/Links/JumpManagers.h"
#include "foundation/Links/LinkUtils.h"
#include "reading/Links/SmartLinks.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {

// The pop-up stands this far into the node's rectangle.
constexpr int kPopupInset = 6;

}  // namespace

TXRefPopups::TXRefPopups(TCaptionTreeView* tree, std::function<bool(const QModelIndex&)> reference,
                         TVerseText verse)
    : QObject(tree),
      FTree(tree),
      FViewport(tree->viewport()),
      FReference(std::move(reference)),
      FVerse(std::move(verse)),
      FCache(kXRefViewCacheSize, SmartLinkVerseSource()) {
    // Without tracking, Qt reports moves only while a button is held, so plain hovering would go
    // unseen.
    FTree->setMouseTracking(true);
    FTree->viewport()->installEventFilter(this);
}

TXRefPopups::~TXRefPopups() {
    if (FShown && SmartLinkManager()) SmartLinkManager()->HidePopup();
}

std::string TXRefPopups::Address(const std::string& text, TBookID& bible) {
    if (TDesktop* desktop = CurrentDesktop())
        desktop->GetDefaultBible(bible);
    else if (SmartLinkManager())
        bible = SmartLinkManager()->Core().DefaultBible;
    return CreateExtendedBookURL(bible.Pub, bible.Book, {{kRefParam, text}});
}

void TXRefPopups::HoverChanged(const QModelIndex& index) {
    TSmartLinkManager* manager = SmartLinkManager();
    if (!index.isValid() || !FReference(index)) {
        if (FShown && manager) manager->HidePopup();
        FShown = false;
        return;
    }
    const std::string text = FVerse(index);
    if (!manager || text.empty()) return;
    TBookID bible;
    const std::string address = Address(text, bible);
    if (FCache.Lookup(bible, address).empty()) return;
    // LabelRect is in viewport coordinates and the pop-up needs screen ones. Moving the corner
    // keeps the size, then the right edge comes in: a label spanning 200 to 299 on screen ends at
    // 293.
    QRect rect = FTree->LabelRect(index);
    rect.moveTopLeft(FTree->viewport()->mapToGlobal(rect.topLeft()));
    rect.setRight(rect.right() - kPopupInset);
    // The filter stops only hints that come after FShown is set; one already open is closed here.
    QToolTip::hideText();
    manager->ShowPopup(address, rect);
    FShown = true;
}

bool TXRefPopups::eventFilter(QObject* watched, QEvent* event) {
    // The node's hint would cover the verse pop-up beside it.
    if (watched == FViewport && event->type() == QEvent::ToolTip && FShown) return true;
    if (watched == FViewport) {
        QModelIndex at;
        bool moved = false;
        if (event->type() == QEvent::MouseMove) {
            at = FTree->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            moved = QPersistentModelIndex(at) != FHover;
        } else if (event->type() == QEvent::Leave) {
            moved = FHover.isValid();
        }
        if (moved) {
            // Stored before the call, so a HoverChanged that raises is not repeated by each
            // further move on the same node.
            FHover = at;
            RunGuarded("XRefHover", [&] { HoverChanged(at); });
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace orinthe
