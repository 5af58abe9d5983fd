// A toolbar built from its definition: a panel whose child controls are the items of the
// definition (image buttons, grab handle, scripture and virtual combos, combo boxes, date
// pickers, labels, spacers and blanks), laid out left to right, with a chevron for the items
// that do not fit. Owners address items by name without regard to letter case; a name that
// matches no item is no error (null, false, an empty text or the default comes back, and
// setters do nothing). Item events come to the toolbar's four relays, whose sender's name the
// owner dispatches on.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Toolbars/ImageButtons.h"

#include <QToolButton>

namespace orinthe {

class IListManager;
class TNavigatorEdit;

class TUIToolbar : public QWidget {
    Q_OBJECT
  public:
    explicit TUIToolbar(int32_t height, const QColor& colour, QWidget* parent = nullptr);
    ~TUIToolbar() override;

    QColor Color() const { return palette().color(QPalette::Window); }

    QWidget* FindItem(std::string_view name) const;
    bool IsItemEnabled(std::string_view name) const;
    void SetItemEnabled(std::string_view name, bool value);
    // Null when there is no such item; raises EInternalException for an item of another kind.
    TImageButton* FindButton(std::string_view name) const;
    // The scripture or virtual combo; as FindButton.
    TNavigatorEdit* FindEdit(std::string_view name) const;
    std::string GetEditText(std::string_view name) const;
    TButtonState GetButtonState(std::string_view name, TButtonState defaultState) const;
    void SetButtonState(std::string_view name, TButtonState state);
    // The screen point of the item's bottom-left corner; Point unchanged and false when there
    // is no such item.
    bool GetDropDownPoint(std::string_view name, QPoint& point) const;
    void SetLabelText(std::string_view name, const std::string& text);
    // Hides the item for good.
    void HideItem(std::string_view name);
    // Puts the item directly after the other one. Nothing when either is missing or hidden for
    // good.
    void MoveItemAfter(std::string_view name, std::string_view otherName);
    using TClickHandler = std::function<void(TImageButton* sender)>;
    // Each named image button gets the handler at the same place instead of the relay; missing
    // names are passed over. Raises EInternalException, changing nothing, when the lengths
    // differ.
    void SetClickHandlers(const std::vector<std::string>& names,
                          const std::vector<TClickHandler>& handlers);
    // For every virtual combo (and, for the list manager, every scripture combo).
    void SetAllowedChars(const std::bitset<256>& chars);
    void SetListManager(std::shared_ptr<IListManager> manager);
    void SetSpaceSelects(bool value);
    void ArrangeItems();

    // The items the last layout hid for lack of room, left to right.
    const std::vector<QPointer<QWidget>>& HiddenItems() const { return FHiddenItems; }
    QToolButton* Chevron() const { return FChevron; }
    void ShowChevronMenu();

    std::function<void(TImageButton* sender)> OnButtonClick;
    std::function<void(QWidget* sender)> OnNavigate;
    std::function<void(TImageButton* sender)> OnMenuClick;
    std::function<void(TImageButton* sender, std::string& hint)> OnGetHintText;

    // Hooks an image button's events to the relays (the factory does it for every button).
    void RelayButton(TImageButton* button);
    void RelayNavigate(QWidget* combo);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::vector<QWidget*> Items() const;

    QPointer<QToolButton> FChevron;
    std::vector<QPointer<QWidget>> FHiddenItems;
};

// The small painted bar of a spacer, or the invisible gap of a blank.
class TToolbarShape : public QWidget {
    Q_OBJECT
  public:
    TToolbarShape(bool visibleBar, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool FBar;
};

// The characters a scripture navigator takes: space, ".", the digits and ":".
std::bitset<256> ScriptureNavigatorChars();

// The row of the kind table whose control class the control is; -1 for none.
int32_t ToolbarKindRowOf(const QWidget* control);

}  // namespace orinthe
