// Verse pop-ups over the references of a cross-reference tree: when the mouse moves onto a node
// that has a verse link, its text is looked up in a cache of 40 (for the desktop's default
// Bible) and, when there is one, the smart-link manager shows it beside the node; moving onto
// any other node hides a pop-up that was shown. While a pop-up shows, the nodes show no hint
// (it would cover the pop-up). The cache is emptied at each new verse.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>
#include <QPersistentModelIndex>

#include <functional>
#include <string>

#include "engine/Links/SmartLinkCaches.h"

namespace orinthe {

class TCaptionTreeView;

class TXRefPopups : public QObject {
  public:
    // The verse text of a node; empty for a node that shows none.
    using TVerseText = std::function<std::string(const QModelIndex&)>;

    // Watches the tree's viewport. Reference says which nodes are references; Verse gives the
    // text of the references that pop a verse up (empty: none).
    TXRefPopups(TCaptionTreeView* tree, std::function<bool(const QModelIndex&)> reference,
                TVerseText verse);
    ~TXRefPopups() override;

    void Clear() { FCache.Clear(); }
    bool PopupShown() const { return FShown; }
    // The node under the mouse changed.
    void HoverChanged(const QModelIndex& index);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The link of a reference text in the desktop's default Bible.
    static std::string Address(const std::string& text, TBookID& bible);

    TCaptionTreeView* FTree;
    // The watched viewport, known without asking the tree: its events still come while the tree
    // is being destroyed around it.
    const QObject* FViewport;
    std::function<bool(const QModelIndex&)> FReference;
    TVerseText FVerse;
    TSmartLinkCache FCache;
    QPersistentModelIndex FHover;
    bool FShown = false;
};

}  // namespace orinthe
