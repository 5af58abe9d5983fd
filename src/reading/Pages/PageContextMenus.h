// The context menu of a book page, in place of the engine's: a quick search for the word or
// selection under the click (this book, its category, the library, the open books, and each
// Bible with Strong's numbers for a Strong's number), a topical search, copy and print. The page
// reports what lies under the click (ContextMenuRequested); the search word's rules and the book
// lists are QuickSearches'. Ctrl with the right click shows nothing, or the engine's own menu
// with the switch "iemenu".
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>
#include <QPoint>

#include <string>

#include "reading/Pages/Core/QuickSearches.h"
#include "ui/BrowserPageState.h"

class QAction;
class QMenu;

namespace orinthe {

class TBookContentFrame;
class TPageCopier;

class TPageContextMenu : public QObject {
    Q_OBJECT

  public:
    TPageContextMenu(TBookContentFrame& frame, TPageCopier& copier);
    ~TPageContextMenu() override;

    // Prepares the menu for the click and pops it up; nothing with Ctrl held.
    void BrowserShowContextMenu(const TContextMenuRequest& request);
    // The search entries' handler: the books of the tag (the Bible named for -1).
    void QuickSearchClick(int32_t tag, TBookID named = {});
    void TopicalSearchClick();

    QMenu* Menu() const { return FMenu; }
    // The menu's entries by name ("SearchBrowserMenu", "SearchThisBookMenu", "CopyItem", ...).
    QAction* Item(const std::string& name) const;
    const TSearchWord& SearchWord() const { return FSearchWord; }
    QPoint MenuPoint() const { return FMenuPoint; }

  private:
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption, int32_t tag = 0);
    void RemoveStrongsBibles();
    void AddStrongsBibles();

    TBookContentFrame& FFrame;
    TPageCopier& FCopier;
    QMenu* FMenu = nullptr;
    QMenu* FSearchMenu = nullptr;
    TSearchWord FSearchWord;
    QPoint FMenuPoint;
};

}  // namespace orinthe
