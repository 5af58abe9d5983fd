/*
 * Offers the books a window can switch to in a popup menu and hands the chosen one to a callback.
 * Fill turns the entries into menu actions, ItemClick leads a click back to its entry, and
 * SelectBook ties the selector's life to its menu. SelectBookFor joins this to a frame's
 * SwitchBook.
 */
#include "reading/Links/BookSelectors.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include "reading/Frames/BookContentFrames.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

TBookSelector::TBookSelector(TBookID shown, QObject* parent)
    : QObject(parent), FMenu(std::make_unique<QMenu>()) {
    // Without a library manager the menu stays empty, and SelectBook then returns null.
    if (const TLibraryManager* library = LibraryManager()) Fill(*library, shown);
}

TBookSelector::TBookSelector(const TLibraryManager& library, TBookID shown, QObject* parent)
    : QObject(parent), FMenu(std::make_unique<QMenu>()) {
    Fill(library, shown);
}

TBookSelector::~TBookSelector() = default;

void TBookSelector::Fill(const TLibraryManager& library, TBookID shown) {
    FEntries = BookSelectorEntries(library, shown);
    for (std::size_t i = 0; i < FEntries.size(); ++i) {
        QAction* a = FMenu->addAction(QString::fromStdString(FEntries[i].Caption));
        a->setCheckable(true);
        a->setChecked(FEntries[i].Checked);
        // The index is the only link from action to entry, so FEntries must keep its order while
        // the menu lives.
        a->setData(static_cast<qulonglong>(i));
    }
    connect(FMenu.get(), &QMenu::triggered, this, [this](QAction* a) { ItemClick(a); });
}

void TBookSelector::Show(QWidget* control) {
    FMenu->popup(control ? control->mapToGlobal(QPoint(0, control->height())) : QCursor::pos());
}

void TBookSelector::ItemClick(QAction* item) {
    // An action from another menu would carry data that is no index into FEntries.
    if (!item || item->parent() != FMenu.get()) return;
    const qulonglong i = item->data().toULongLong();
    if (i >= FEntries.size()) return;
    // The entry's own check: the click has already toggled the action's.
    TLibraryBookPtr book = ChosenBook(FEntries[i]);
    if (!book) return;
    // Stored first, so Selected() already answers when OnSelected runs.
    FSelected = std::move(book);
    if (OnSelected) OnSelected(FSelected);
}

TBookSelector* SelectBook(TBookID shown, QWidget* control,
                          std::function<void(const TLibraryBookPtr&)> chosen) {
    auto* selector = new TBookSelector(shown);
    if (selector->Menu()->isEmpty()) {
        // A book the library does not know has nothing to switch to.
        delete selector;
        return nullptr;
    }
    selector->OnSelected = std::move(chosen);
    // A choice is handed on while the menu closes; the selector goes after that.
    QObject::connect(selector->Menu(), &QMenu::aboutToHide, selector, &QObject::deleteLater);
    selector->Show(control);
    return selector;
}

TBookSelector* SelectBookFor(TBookContentFrame& frame, QWidget* control) {
    // Show returns while the menu is still open, so the frame can be gone by the time of the
    // choice; the QPointer is then null and nothing happens.
    QPointer<TBookContentFrame> target(&frame);
    return SelectBook(frame.BookID, control, [target](const TLibraryBookPtr& book) {
        if (target) RunGuarded("SwitchBook", [&] { target->SwitchBook(book); });
    });
}

}  // namespace orinthe
