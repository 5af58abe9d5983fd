// The drop-down menu of a reading window's "SelectBookBtn": the other books the window can show
// in place (BookSelectorCore.h), the shown one checked. The menu opens under its button and
// returns at once; a choice is handed on when the user makes it, and the selector goes away
// when its menu closes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "reading/Links/Core/BookSelectorCore.h"

class QAction;
class QMenu;
class QWidget;

namespace orinthe {

class TBookContentFrame;

class TBookSelector : public QObject {
    Q_OBJECT
  public:
    // The entries for the shown book, from the program's library manager.
    explicit TBookSelector(TBookID shown, QObject* parent = nullptr);
    TBookSelector(const TLibraryManager& library, TBookID shown, QObject* parent = nullptr);
    ~TBookSelector() override;

    QMenu* Menu() const { return FMenu.get(); }
    // The book chosen; null until a choice.
    const TLibraryBookPtr& Selected() const { return FSelected; }
    // Pops the menu up under the control's bottom-left corner (at the cursor without one).
    void Show(QWidget* control);
    // A click on an entry: any but the checked one becomes the choice and goes to OnSelected.
    void ItemClick(QAction* item);

    std::function<void(const TLibraryBookPtr&)> OnSelected;

  private:
    void Fill(const TLibraryManager& library, TBookID shown);

    std::unique_ptr<QMenu> FMenu;
    std::vector<TBookSelectorEntry> FEntries;
    TLibraryBookPtr FSelected;
};

// Shows a selector for the shown book under the control; chosen gets the book the user picks
// (never called when the menu closes without a choice). The selector deletes itself once its
// menu has closed. Null, and no menu, when there is no entry to show.
TBookSelector* SelectBook(TBookID shown, QWidget* control,
                          std::function<void(const TLibraryBookPtr&)> chosen);

// The window's own selector: the chosen book replaces the shown one.
TBookSelector* SelectBookFor(TBookContentFrame& frame, QWidget* control);

}  // namespace orinthe
