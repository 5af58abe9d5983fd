#include "reading/Highlighting/HighlightMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>

#include "engine/UserPrompts.h"
#include "reading/Highlighting/Core/Highlighting.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/Toolbars/ToolbarManagers.h"

namespace orinthe {

namespace {

constexpr const char* kHighlightsHandler = "highlights";
constexpr const char* kPenSet = "HighlightingPens";

QPointer<QMenu> GMenu;
std::function<void(int32_t)> GChosen;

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

void InitHighlighting() {
    CreateHighlightManager([] { return CurrentDesktopSettings().GetFolder(); });
    HighlightManager()->OnFileError = [](const std::string& message) {
        // Found while a page renders: the box waits for the event loop.
        QTimer::singleShot(0, qApp, [message] {
            RunGuarded("highlights file",
                       [&] { UserPrompter().ShowMessage(TPromptKind::pkError, message); });
        });
    };
    AddDesktopLoadingHandler(kHighlightsHandler, [] { ResetHighlightManager(); });
}

void FreeHighlighting() {
    RemoveDesktopLoadingHandler(kHighlightsHandler);
    FreeHighlightManager();
    GChosen = nullptr;
    delete GMenu.data();
}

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

QMenu* HighlightMenu() {
    if (GMenu) return GMenu;
    GMenu = new QMenu();
    GMenu->setObjectName("HighlightMenu");
    GMenu->setToolTipsVisible(true);
    auto* group = new QActionGroup(GMenu);
    for (int32_t pen = 0; pen < kPenCount; ++pen) {
        const bool eraser = pen == kEraserPen;
        QAction* action =
            GMenu->addAction(QIcon(PenPicture(pen)), eraser ? QString(kHighlightEraserText)
                                                            : QString("Pen %1").arg(pen + 1));
        action->setData(pen);
        action->setCheckable(true);
        group->addAction(action);
        if (eraser) {
            action->setToolTip(kHighlightEraserHint);
            action->setStatusTip(kHighlightEraserHint);
        }
    }
    QObject::connect(GMenu, &QMenu::triggered, GMenu, [](QAction* action) {
        auto chosen = std::move(GChosen);
        GChosen = nullptr;
        if (chosen) RunGuarded("ChoosePen", [&] { chosen(action->data().toInt()); });
    });
    return GMenu;
}

void ShowHighlightPens(QWidget* button, int32_t currentPen, std::function<void(int32_t)> chosen) {
    QMenu* menu = HighlightMenu();
    for (QAction* action : menu->actions())
        action->setChecked(action->data().toInt() == currentPen);
    GChosen = std::move(chosen);
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    menu->popup(at);
}

}  // namespace orinthe
