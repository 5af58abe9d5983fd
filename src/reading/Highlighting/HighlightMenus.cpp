/*
 * Ties the highlight manager to the running program and builds the menu from which a pen is
 * picked. TProgramHighlights hooks into desktop loading, so that each load empties the manager,
 * and turns its file errors into message boxes. THighlightPens builds its menu once and keeps the
 * callback of the latest Show until a pen is clicked, another Show replaces it or the object is
 * destroyed.
 */
#include "reading/Highlighting/HighlightMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QWidget>

#include <string>

#include "engine/UserPrompts.h"
#include "reading/Highlighting/Core/Highlighting.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/Toolbars/ToolbarManagers.h"

namespace orinthe {

namespace {

constexpr const char* kHighlightsHandler = "highlights";
constexpr const char* kPenSet = "HighlightingPens";

QPixmap DrawnPen(int32_t pen) {
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(QColor(96, 96, 96));
    painter.setBrush(QColor(static_cast<QRgb>(PenColors()[static_cast<size_t>(pen)])));
    painter.drawRect(1, 1, 13, 13);
    return swatch;
}

}  // namespace

TProgramHighlights::TProgramHighlights()
    : FManager(std::make_unique<THighlightManager>(
          [] { return CurrentDesktopSettings().GetFolder(); })) {
    FManager->OnFileError = [](const std::string& message) {
        // Found while a page renders: the box waits for the event loop.
        PostGuarded(qApp, "highlights file",
                    [message] { UserPrompter().ShowMessage(TPromptKind::pkError, message); });
    };
    AddDesktopLoadingHandler(kHighlightsHandler, [this] { FManager->Reset(); });
}

TProgramHighlights::~TProgramHighlights() {
    // The handler captures this, so it must be gone before the manager is freed.
    RemoveDesktopLoadingHandler(kHighlightsHandler);
    FManager.reset();
}

THighlightPens::~THighlightPens() {
    FChosen = nullptr;
    // The menu has no parent, so it is freed here; if something else deleted it first, the
    // QPointer is null and delete does nothing.
    delete FMenu.data();
}

// A pen outside 0 to kPenCount - 1 gets the default pen's picture. The drawn swatch steps in when
// there is no toolbar manager, no command set or too few images in it.
QPixmap PenPicture(int32_t pen) {
    if (pen < 0 || pen >= kPenCount) pen = kDefaultPen;
    if (TToolbarManager* manager = ToolbarManager()) {
        try {
            if (auto set = manager->CreateCommandSet(kPenSet);
                set && pen < static_cast<int32_t>(set->Images().size()))
                return set->Images()[static_cast<size_t>(pen)];
        } catch (const std::exception&) {
            // A picture that cannot be loaded: the drawn one serves.
        }
    }
    return DrawnPen(pen);
}

QMenu* THighlightPens::Menu() {
    if (FMenu) return FMenu;
    FMenu = new QMenu();
    FMenu->setObjectName("HighlightMenu");
    FMenu->setToolTipsVisible(true);
    auto* group = new QActionGroup(FMenu);
    for (int32_t pen = 0; pen < kPenCount; ++pen) {
        const bool eraser = pen == kEraserPen;
        QAction* action =
            FMenu->addAction(QIcon(PenPicture(pen)), eraser ? QString(kHighlightEraserText)
                                                            : QString("Pen %1").arg(pen + 1));
        // Show and the click handler identify a pen by this number, not by the caption, which
        // counts from one: pen 0 reads "Pen 1".
        action->setData(pen);
        action->setCheckable(true);
        group->addAction(action);
        if (eraser) {
            action->setToolTip(kHighlightEraserHint);
            action->setStatusTip(kHighlightEraserHint);
        }
    }
    QObject::connect(FMenu, &QMenu::triggered, FMenu, [this](QAction* action) {
        // The callback is taken out before it runs, so one that calls Show again can store a new
        // callback without it being cleared afterwards.
        auto chosen = std::move(FChosen);
        FChosen = nullptr;
        if (chosen) RunGuarded("ChoosePen", [&] { chosen(action->data().toInt()); });
    });
    return FMenu;
}

void THighlightPens::Show(QWidget* button, int32_t currentPen,
                          std::function<void(int32_t)> chosen) {
    QMenu* menu = Menu();
    for (QAction* action : menu->actions())
        action->setChecked(action->data().toInt() == currentPen);
    FChosen = std::move(chosen);
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menu->popup(at);
}

}  // namespace orinthe
