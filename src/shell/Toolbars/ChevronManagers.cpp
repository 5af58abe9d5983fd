/*
 * Arranges panels of image buttons so that those past the right edge are hidden and offered
 * through a chevron's menu. A manager watches its panel through an event filter, and each resize
 * leads to Arrange, which takes the cut from ArrangeChevronPanel, sets the buttons' visibility and
 * places the chevron. A click on the chevron leads to ShowMenu, which collects the buttons again
 * and hands those from FFirstHidden on to ShowChevronMenu. Panel, chevron and buttons are held
 * through QPointer, since they can be destroyed while a manager or an open menu still refers to
 * them. The free functions at the end forward to the registered list and do nothing without one.
 */
#include "shell/Toolbars/ChevronManagers.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <memory>

#include "foundation/Containers/Registrations.h"
#include "foundation/GlobalUtils.h"
#include "shell/Toolbars/Core/ToolbarLayouts.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"

namespace orinthe {

namespace {

constexpr int32_t kPanelTint = 220;

QIcon ChevronIcon() {
    // Two cases lead to the style's icon: there is no toolbar manager yet, or its picture fails to
    // load. A chevron therefore gets an icon even when the resource folder lacks the picture.
    if (TToolbarManager* manager = ToolbarManager()) {
        try {
            return QIcon(manager->Pictures().LoadPicture(kChevronPicture));
        } catch (const std::exception&) {
            // The style's own picture below.
        }
    }
    return QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
}

}  // namespace

// The caller owns the result until it gives the button a parent. It starts hidden, so it does not
// appear as a window of its own while it has none.
QToolButton* CreateChevronButton() {
    auto* chevron = new QToolButton;
    chevron->setAutoRaise(true);
    chevron->setObjectName("Chevron");
    chevron->setFixedWidth(kChevronWidth);
    chevron->setIcon(ChevronIcon());
    chevron->setToolTip(kChevronHint);
    chevron->setAccessibleName(kChevronHint);
    chevron->setFocusPolicy(Qt::NoFocus);
    chevron->hide();
    return chevron;
}

void ShowChevronMenu(QWidget* chevron, const std::vector<TImageButton*>& buttons) {
    if (!chevron || buttons.empty()) return;
    QMenu menu;
    // exec() below runs its own event loop, in which a listed button may be destroyed. The
    // QPointer then turns null, where a plain pointer would dangle.
    std::vector<QPointer<TImageButton>> listed;
    QPalette colours = menu.palette();
    colours.setColor(QPalette::Window, chevron->palette().color(QPalette::Window));
    menu.setPalette(colours);
    for (TImageButton* button : buttons) {
        // A hint from the definitions is text, never an access key.
        QAction* action = menu.addAction(QString::fromStdString(DoubleAmpersands(button->Hint())));
        const QPixmap& picture = !button->isEnabled() && !button->DisabledPicture().isNull()
                                     ? button->DisabledPicture()
                                     : button->Picture();
        if (!picture.isNull()) action->setIcon(QIcon(picture));
        // The item is checkable only while the button is down, so a two-state button that is up
        // looks like an ordinary item.
        const bool down = button->TwoState() && button->State() == bsDown;
        action->setCheckable(down);
        action->setChecked(down);
        action->setEnabled(button->isEnabled());
        // The item carries its button's index in listed. The size is taken before the button is
        // appended, so the first item gets 0.
        action->setData(static_cast<int>(listed.size()));
        listed.emplace_back(button);
    }
    // Blocks until the menu closes and gives null when it is dismissed without a choice. The
    // action belongs to the local menu, so its data must be read before this function returns.
    QAction* chosen = menu.exec(chevron->mapToGlobal(chevron->rect().bottomRight()));
    if (!chosen) return;
    const int index = chosen->data().toInt();
    if (index < 0 || index >= static_cast<int>(listed.size())) return;
    TImageButton* button = listed[static_cast<size_t>(index)];
    // Nothing may touch the chevron or the button after Click(), because the handler can free
    // both.
    if (button && button->OnClick) button->Click();
}

// The panel must not be null. The constructor colours it and starts watching it but arranges
// nothing; the caller runs Arrange, as Register does.
TChevronManager::TChevronManager(QWidget* panel) : QObject(nullptr), FPanel(panel) {
    QPalette colours = panel->palette();
    colours.setColor(QPalette::Window, WorkspaceTintColor(kPanelTint));
    panel->setPalette(colours);
    panel->setAutoFillBackground(true);
    FChevron = CreateChevronButton();
    connect(FChevron, &QToolButton::clicked, this, &TChevronManager::ShowMenu);
    panel->installEventFilter(this);
}

TChevronManager::~TChevronManager() {
    if (FPanel) FPanel->removeEventFilter(this);
    // If the panel was destroyed with the chevron on it, the chevron went with it and this pointer
    // is null, which delete accepts. Otherwise the manager still has to free it.
    delete FChevron.data();
}

bool TChevronManager::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the panel's own resize handler, so Arrange sees the panel's new width
    // but the button positions from before that handler.
    if (watched == FPanel && event->type() == QEvent::Resize) Arrange();
    return false;
}

std::vector<TImageButton*> TChevronManager::CollectButtons() const {
    std::vector<TImageButton*> buttons;
    if (!FPanel) return buttons;
    // Hidden buttons are found too, which lets a widened panel show them again. Buttons nested in
    // a child container are not.
    for (TImageButton* b : FPanel->findChildren<TImageButton*>(Qt::FindDirectChildrenOnly))
        buttons.push_back(b);
    // Same key and same stability as the sort in ArrangeChevronPanel, so its Order maps each
    // position to itself and ShowMenu can cut this list at FFirstHidden.
    std::stable_sort(buttons.begin(), buttons.end(),
                     [](TImageButton* a, TImageButton* b) { return a->x() < b->x(); });
    return buttons;
}

void TChevronManager::Arrange() {
    if (!FPanel || !FChevron) return;
    const std::vector<TImageButton*> buttons = CollectButtons();
    std::vector<TPanelButton> places;
    for (TImageButton* b : buttons) places.push_back({b->x(), b->width()});
    int border = 0;
    if (auto* frame = qobject_cast<QFrame*>(FPanel.data())) border = frame->frameWidth();
    const TPanelArrangement arrangement = ArrangeChevronPanel(places, FPanel->width(), border);
    FButtons.assign(buttons.begin(), buttons.end());
    // Every button's visibility is set anew here, so a button its owner has hidden is shown again
    // when it fits.
    for (size_t k = 0; k < buttons.size(); ++k)
        buttons[arrangement.Order[k]]->setVisible(k < arrangement.FirstHidden);
    if (!arrangement.ChevronShown) {
        FChevron->hide();
        // Without a parent the chevron does not die with the panel; the destructor frees it.
        FChevron->setParent(nullptr);
        return;
    }
    FFirstHidden = arrangement.FirstHidden;
    // A shown chevron implies at least one button, since an empty panel has nothing that fails to
    // fit. The chevron takes its top and height from the leftmost one.
    const TImageButton* first = buttons[arrangement.Order[0]];
    if (FChevron->parentWidget() != FPanel) FChevron->setParent(FPanel);
    FChevron->setGeometry(arrangement.ChevronLeft, first->y(), kChevronWidth, first->height());
    // setParent() hides a widget, so show() has to come after it. raise() puts the chevron above
    // any button it overlaps.
    FChevron->show();
    FChevron->raise();
}

void TChevronManager::ShowMenu() {
    const std::vector<TImageButton*> buttons = CollectButtons();
    // Buttons may have gone since the last arrangement; without this check the range below could
    // start past the end.
    if (FFirstHidden >= buttons.size()) return;
    ShowChevronMenu(FChevron,
                    {buttons.begin() + static_cast<std::ptrdiff_t>(FFirstHidden), buttons.end()});
}

void TChevronManagers::Register(QWidget* panel) {
    // A panel has at most one manager. A second one would filter the same resizes and put another
    // chevron on the panel.
    Unregister(panel);
    // Managers of panels freed without unregistering.
    std::erase_if(FManagers, [](const auto& m) { return !m->Panel(); });
    FManagers.push_back(std::make_unique<TChevronManager>(panel));
    FManagers.back()->Arrange();
}

void TChevronManagers::Unregister(QWidget* panel) {
    auto it = std::find_if(FManagers.begin(), FManagers.end(),
                           [panel](const auto& m) { return m->Panel() == panel; });
    // Erasing frees the manager and its chevron. The panel keeps its colour, and buttons that were
    // hidden stay hidden.
    if (it != FManagers.end()) FManagers.erase(it);
}

TChevronManager* TChevronManagers::Find(QWidget* panel) const {
    for (const auto& m : FManagers)
        if (m->Panel() == panel) return m.get();
    return nullptr;
}

void RegisterChevronPanel(QWidget* panel) {
    if (TChevronManagers* managers = TRegistered<TChevronManagers>::Current())
        managers->Register(panel);
}

void UnregisterChevronPanel(QWidget* panel) {
    if (TChevronManagers* managers = TRegistered<TChevronManagers>::Current())
        managers->Unregister(panel);
}

TChevronManager* FindChevronManager(QWidget* panel) {
    TChevronManagers* managers = TRegistered<TChevronManagers>::Current();
    return managers ? managers->Find(panel) : nullptr;
}

}  // namespace orinthe
