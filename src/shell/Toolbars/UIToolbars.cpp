/*
 * Runs a toolbar whose items are simply its direct child widgets, found by object name, with no
 * separate list to keep in step. The horizontal position carries meaning: it gives the layout the
 * items' order, and a negative one marks an item as hidden for good. Every resize, hide or move
 * goes through ArrangeItems, which measures the children, has the places worked out, applies them
 * and records what did not fit for the chevron's menu. The chevron is a child only while it shows
 * and is left out wherever items are listed.
 */
#include "shell/Toolbars/UIToolbars.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "shell/Controls/ScriptureCombos.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Toolbars/ChevronManagers.h"
#include "shell/Toolbars/Core/ToolbarDefinitions.h"
#include "shell/Toolbars/Core/ToolbarLayouts.h"
#include "shell/Toolbars/GrabHandles.h"

namespace orinthe {

namespace {

constexpr const char* kModule = "shell/Toolbars/UIToolbars";

bool SameName(const QWidget* control, std::string_view name) {
    return SameTextNoCase(control->objectName().toStdString(), name);
}

// Never returns, so callers can use the cast pointer after it without another check. The message
// shows the item's own spelling of its name, not the caller's.
[[noreturn]] void InvalidConversion(const QWidget* control, const char* what) {
    throw EInternalException(std::string(kModule) + ": the item \"" +
                             control->objectName().toStdString() + "\" is not " + what);
}

}  // namespace

int32_t ToolbarKindRowOf(const QWidget* control) {
    // In the order of the kind table: a blank is laid out as the shape class it shares with
    // the spacer.
    if (qobject_cast<const TToolbarShape*>(control))
        return static_cast<int32_t>(TItemKind::ikSpacer);
    if (qobject_cast<const TImageButton*>(control))
        return static_cast<int32_t>(TItemKind::ikImageButton);
    if (qobject_cast<const TGrabHandle*>(control))
        return static_cast<int32_t>(TItemKind::ikGrabHandle);
    if (qobject_cast<const TScriptureCombo*>(control))
        return static_cast<int32_t>(TItemKind::ikScriptureCombo);
    if (qobject_cast<const TVirtualCombo*>(control))
        return static_cast<int32_t>(TItemKind::ikVirtualCombo);
    if (qobject_cast<const QComboBox*>(control)) return static_cast<int32_t>(TItemKind::ikComboBox);
    if (qobject_cast<const QDateEdit*>(control))
        return static_cast<int32_t>(TItemKind::ikDatePicker);
    if (qobject_cast<const QLabel*>(control)) return static_cast<int32_t>(TItemKind::ikLabel);
    // A foreign child still takes part in ArrangeItems, with -1 as its kind row.
    return -1;
}

// One bit for each character code, so ":" sets bit 58. The unsigned loop variable keeps a code a
// valid index where plain char is signed.
std::bitset<256> ScriptureNavigatorChars() {
    std::bitset<256> chars;
    for (unsigned char c : std::string_view(" .0123456789:")) chars.set(c);
    return chars;
}

// TToolbarShape --------------------------------------------------------------------------------

TToolbarShape::TToolbarShape(bool visibleBar, QWidget* parent) : QWidget(parent), FBar(visibleBar) {
    // Clicks on a spacer or blank pass through to the toolbar beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TToolbarShape::paintEvent(QPaintEvent* /*event*/) {
    // A blank draws nothing, so the toolbar's background shows through and only its width counts.
    if (!FBar) return;
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
}

// TUIToolbar -----------------------------------------------------------------------------------

TUIToolbar::TUIToolbar(int32_t height, const QColor& colour, QWidget* parent) : QWidget(parent) {
    // With the height fixed, later resizes change only the width.
    setFixedHeight(height);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    // Without this the palette's window colour would not be painted once the toolbar is a child of
    // another widget. Color() reads the same palette entry back.
    setAutoFillBackground(true);
    FChevron = CreateChevronButton();
    connect(FChevron, &QToolButton::clicked, this, &TUIToolbar::ShowChevronMenu);
}

// Deleting the chevron while it is a child also takes it out of the child list, so QWidget does
// not delete it again; the QPointer is null if it has already gone.
TUIToolbar::~TUIToolbar() {
    // The chevron is a child only while it shows.
    delete FChevron.data();
}

// Lists hidden items too, in the order of the child list, which need not be the order on screen
// after a move.
std::vector<QWidget*> TUIToolbar::Items() const {
    std::vector<QWidget*> items;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != FChevron) items.push_back(child);
    return items;
}

// When names repeat, the first in the child list is found and the others cannot be reached by
// name.
QWidget* TUIToolbar::FindItem(std::string_view name) const {
    for (QWidget* item : Items())
        if (SameName(item, name)) return item;
    return nullptr;
}

bool TUIToolbar::IsItemEnabled(std::string_view name) const {
    const QWidget* item = FindItem(name);
    // Also false while the toolbar or a parent of it is disabled, even if the item itself was
    // enabled.
    return item && item->isEnabled();
}

void TUIToolbar::SetItemEnabled(std::string_view name, bool value) {
    if (QWidget* item = FindItem(name)) item->setEnabled(value);
}

TImageButton* TUIToolbar::FindButton(std::string_view name) const {
    QWidget* item = FindItem(name);
    if (!item) return nullptr;
    auto* button = qobject_cast<TImageButton*>(item);
    if (!button) InvalidConversion(item, "an image button");
    return button;
}

TNavigatorEdit* TUIToolbar::FindEdit(std::string_view name) const {
    QWidget* item = FindItem(name);
    if (!item) return nullptr;
    // The cast below is unchecked and rests on both combo classes deriving from TNavigatorEdit; a
    // class admitted here must do so too.
    if (!qobject_cast<TScriptureCombo*>(item) && !qobject_cast<TVirtualCombo*>(item))
        InvalidConversion(item, "an edit");
    return static_cast<TNavigatorEdit*>(item);
}

// An empty text may mean an empty edit or no such item; an item of another kind raises through
// FindEdit.
std::string TUIToolbar::GetEditText(std::string_view name) const {
    const TNavigatorEdit* edit = FindEdit(name);
    return edit ? edit->text().toStdString() : std::string();
}

TButtonState TUIToolbar::GetButtonState(std::string_view name, TButtonState defaultState) const {
    const TImageButton* button = FindButton(name);
    return button ? button->State() : defaultState;
}

void TUIToolbar::SetButtonState(std::string_view name, TButtonState state) {
    if (TImageButton* button = FindButton(name)) button->SetState(state);
}

bool TUIToolbar::GetDropDownPoint(std::string_view name, QPoint& point) const {
    const QWidget* item = FindItem(name);
    if (!item) return false;
    // Local y equal to the height is the first row below the item: for a button 24 high, rows 0 to
    // 23 are its own and a menu opens at 24.
    point = item->mapToGlobal(QPoint(0, item->height()));
    return true;
}

void TUIToolbar::SetLabelText(std::string_view name, const std::string& text) {
    // The cast passes null through, so a missing item and one that is no label are both ignored,
    // where FindButton would raise. No layout runs here, so the neighbours keep their places at
    // least until the next ArrangeItems.
    if (auto* label = qobject_cast<QLabel*>(FindItem(name))) {
        label->setText(QString::fromStdString(text));
        label->adjustSize();
    }
}

void TUIToolbar::HideItem(std::string_view name) {
    QWidget* item = FindItem(name);
    if (!item) return;
    // The -1 is the lasting mark: ArrangeItems gives no new position to an item left of 0, so
    // later layouts keep finding it there. The item stays a child and can still be found by name.
    item->move(-1, item->y());
    ArrangeItems();
}

void TUIToolbar::MoveItemAfter(std::string_view name, std::string_view otherName) {
    QWidget* item = FindItem(name);
    const QWidget* other = FindItem(otherName);
    // An item hidden for good stays hidden, and nothing follows one.
    if (!item || !other || item == other || item->x() < 0 || other->x() < 0) return;
    // One pixel past the other's left edge ranks the item between it and the next one: with the
    // other at 40 and its neighbour at 64 it goes to 41, and the layout then gives out the real
    // places.
    item->move(other->x() + 1, item->y());
    ArrangeItems();
}

void TUIToolbar::SetClickHandlers(const std::vector<std::string>& names,
                                  const std::vector<TClickHandler>& handlers) {
    // Checked before the first assignment, so a mismatch leaves all handlers as they were.
    if (names.size() != handlers.size())
        throw EInternalException(std::string(kModule) + ": " + std::to_string(names.size()) +
                                 " names for " + std::to_string(handlers.size()) +
                                 " click handlers");
    // Replaces only the click relay; the button's menu and hint events still reach the toolbar.
    // Names of items that are not image buttons are passed over as well.
    for (size_t i = 0; i < names.size(); ++i)
        if (auto* button = qobject_cast<TImageButton*>(FindItem(names[i])))
            button->OnClick = handlers[i];
}

// Reaches the combos present at the time of the call; one added later needs another call. The same
// holds for the two setters below.
void TUIToolbar::SetAllowedChars(const std::bitset<256>& chars) {
    for (TVirtualCombo* combo : findChildren<TVirtualCombo*>(Qt::FindDirectChildrenOnly))
        combo->Controller().AllowedChars = chars;
}

void TUIToolbar::SetListManager(std::shared_ptr<IListManager> manager) {
    for (TVirtualCombo* combo : findChildren<TVirtualCombo*>(Qt::FindDirectChildrenOnly))
        combo->SetListManager(manager);
    for (TScriptureCombo* combo : findChildren<TScriptureCombo*>(Qt::FindDirectChildrenOnly))
        combo->SetListManager(manager);
}

void TUIToolbar::SetSpaceSelects(bool value) {
    for (TVirtualCombo* combo : findChildren<TVirtualCombo*>(Qt::FindDirectChildrenOnly))
        combo->Controller().SpaceSelects = value;
}

// The toolbar's handlers are looked up when the event comes, so an owner can set or change them
// after the toolbar is built. While one is unset the event is dropped, and a hint stays as it was
// passed in.
void TUIToolbar::RelayButton(TImageButton* button) {
    button->OnClick = [this](TImageButton* sender) {
        if (OnButtonClick) OnButtonClick(sender);
    };
    button->OnMenuClick = [this](TImageButton* sender) {
        if (OnMenuClick) OnMenuClick(sender);
    };
    button->OnGetHintText = [this](TImageButton* sender, std::string& hint) {
        if (OnGetHintText) OnGetHintText(sender, hint);
    };
}

// The sender is captured because the relay takes no arguments from the signal. With the toolbar as
// context, the connection ends when either the toolbar or the combo is destroyed. Any other widget
// is left unconnected.
void TUIToolbar::RelayNavigate(QWidget* combo) {
    auto relay = [this, combo] {
        if (OnNavigate) OnNavigate(combo);
    };
    if (auto* scripture = qobject_cast<TScriptureCombo*>(combo))
        connect(scripture, &TScriptureCombo::Navigated, this, relay);
    else if (auto* virtualCombo = qobject_cast<TVirtualCombo*>(combo))
        connect(virtualCombo, &TVirtualCombo::Navigated, this, relay);
}

void TUIToolbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeItems();
}

// Items, places and the layout's results share one index, so every child gets a place, even one
// the layout leaves alone. Tops and heights are measured but never changed.
void TUIToolbar::ArrangeItems() {
    FHiddenItems.clear();
    const std::vector<QWidget*> items = Items();
    std::vector<TLayoutItem> places;
    places.reserve(items.size());
    for (QWidget* item : items) {
        TLayoutItem place;
        place.KindRow = ToolbarKindRowOf(item);
        place.Left = item->x();
        place.Width = item->width();
        place.Top = item->y();
        place.Height = item->height();
        if (auto* button = qobject_cast<TImageButton*>(item)) {
            place.ImageButton = true;
            if (!button->Caption().empty()) place.CaptionWidth = button->CaptionWidth();
        }
        places.push_back(place);
    }
    const TToolbarLayout layout = ArrangeToolbarItems(places, width(), kChevronWidth);
    for (size_t i = 0; i < items.size(); ++i) {
        QWidget* item = items[i];
        if (layout.Visibility[i] == TItemVisibility::ivUntouched) continue;
        // An item hidden for good keeps its negative x, since a new position would erase the mark;
        // its visibility is still set.
        if (item->x() >= 0)
            item->setGeometry(layout.Left[i], item->y(), layout.Width[i], item->height());
        item->setVisible(layout.Visibility[i] == TItemVisibility::ivShown);
    }
    // Held as guarded pointers, so an item deleted before the next layout reads as null instead of
    // dangling.
    for (size_t i : layout.Hidden) FHiddenItems.emplace_back(items[i]);
    if (!layout.ChevronShown) {
        FChevron->hide();
        // Without a parent the chevron is no longer freed with the children, which is why the
        // destructor deletes it.
        FChevron->setParent(nullptr);
        return;
    }
    // Setting a parent hides a widget, so this is skipped while the chevron is already in place.
    if (FChevron->parentWidget() != this) FChevron->setParent(this);
    // Fills the toolbar's height unless the layout names an item to copy. The measured values
    // still hold, as the loop above kept each item's top and height.
    int top = 0, h = height();
    if (layout.ChevronModel >= 0) {
        top = places[static_cast<size_t>(layout.ChevronModel)].Top;
        h = places[static_cast<size_t>(layout.ChevronModel)].Height;
    }
    FChevron->setGeometry(layout.ChevronLeft, top, kChevronWidth, h);
    FChevron->show();
    // Keeps the chevron above items it may overlap.
    FChevron->raise();
}

void TUIToolbar::ShowChevronMenu() {
    std::vector<TImageButton*> buttons;
    // Only image buttons go into the menu; a hidden combo or label is left out, and so is an item
    // deleted since the layout.
    for (const auto& item : FHiddenItems)
        if (auto* button = qobject_cast<TImageButton*>(item.data())) buttons.push_back(button);
    // The namespace is needed: the bare name would find this method, which hides the free
    // function.
    orinthe::ShowChevronMenu(FChevron, buttons);
}

}  // namespace orinthe
