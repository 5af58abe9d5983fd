/*
 * Joins a line edit to a drop-down picker: a reference completed in the picker becomes the edit's
 * text, and Navigated tells the listeners. The button and the drop keys open the picker. While it
 * is open, a key press is offered to its grid first and reaches the edit only if the grid declines
 * it. Whether the picker is open is not stored but read from its visibility, so hiding it by other
 * means leaves no stale state.
 */
#include "shell/Controls/ScriptureCombos.h"

#include <QKeyEvent>
#include <QStyle>

#include "shell/Controls/DrillDownDlgs.h"

namespace orinthe {

TScriptureCombo::TScriptureCombo(QWidget* Parent)
    : TNavigatorEdit(Parent),
      Button_(new TComboDropButton(this)),
      Picker_(new TDrillDownWindow(this)) {
    setFrame(false);
    Picker_->SetDropButton(Button_);
    connect(Button_, &TComboDropButton::Clicked, this, [this] {
        if (IsDropped())
            CloseUp();
        else
            DropDown();
    });
    connect(Picker_->Frame(), &TDrillDownFrame::ReferenceChanged, this,
            &TScriptureCombo::FrameChange);
    connect(Picker_->Frame(), &TDrillDownFrame::CloseRequested, this, &TScriptureCombo::CloseUp);
    // A hidden picker needs no placing here, since DropDown places it before each show.
    connect(Picker_->Frame(), &TDrillDownFrame::LayoutChanged, this, [this] {
        if (IsDropped()) PlacePicker();
    });
}

TScriptureCombo::~TScriptureCombo() {
    // Deleted here rather than with the other child widgets, which go in the QWidget destructor
    // after this class's members are gone. Deleting a child also takes it off its parent's list,
    // so it is not deleted twice.
    delete Picker_;
}

bool TScriptureCombo::IsDropped() const {
    return Picker_->isVisible();
}

void TScriptureCombo::SetDropped(bool Dropped) {
    if (Dropped)
        DropDown();
    else
        CloseUp();
}

void TScriptureCombo::PlacePicker() {
    PlacePopupUnder(*this, *Picker_);
}

void TScriptureCombo::DropDown() {
    setFocus();
    Picker_->setFont(font());
    Picker_->Frame()->setFont(font());
    Picker_->Frame()->SetListManager(Manager_);
    // Each opening starts the picker over from reference 0 instead of from the text in the edit.
    Picker_->Frame()->SetReference(0);
    PlacePicker();
    Picker_->show();
    Picker_->raise();
}

void TScriptureCombo::CloseUp() {
    Picker_->hide();
}

void TScriptureCombo::Navigate() {
    CloseUp();
    // With the whole text selected, the next character typed replaces it.
    selectAll();
    emit Navigated();
}

void TScriptureCombo::FrameChange() {
    const TDrillDownModel& model = Picker_->Frame()->Model();
    // The frame also reports changes on the way to a choice; only a complete reference may replace
    // the text.
    if (model.State() != TDrillDownState::dsComplete) return;
    setText(QString::fromStdString(model.DisplayText()));
    Navigate();
}

bool TScriptureCombo::PickerKey(int Key) {
    TDrillDownFrame& frame = *Picker_->Frame();
    // Left, Right and Backspace belong to the grid only while one of its key cells is hot;
    // otherwise they return false and edit the text. Up and Down are taken in either case, which
    // is how the user gets into the grid.
    const bool keyCell = frame.KeyCellHot();
    switch (Key) {
        case Qt::Key_Up:
            frame.MoveHotCell(TCellMove::cmUp);
            return true;
        case Qt::Key_Down:
            frame.MoveHotCell(TCellMove::cmDown);
            return true;
        case Qt::Key_Left:
            if (keyCell) frame.MoveHotCell(TCellMove::cmLeft);
            return keyCell;
        case Qt::Key_Right:
            if (keyCell) frame.MoveHotCell(TCellMove::cmRight);
            return keyCell;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return frame.ChooseHotCell();
        case Qt::Key_Backspace:
            if (keyCell) frame.BackUp();
            return keyCell;
        default:
            return false;
    }
}

namespace {

bool IsDropKey(const QKeyEvent& key) {
    // Qt adds KeypadModifier to keys from the number pad; it is masked out so that it does not
    // count as a held modifier.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_F4 && mods == Qt::NoModifier) ||
           (key.key() == Qt::Key_Down && mods == Qt::AltModifier);
}

}  // namespace

bool TScriptureCombo::event(QEvent* Event) {
    // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead of
    // firing a shortcut. The type test must come first, because it is what makes the cast to
    // QKeyEvent valid.
    if (Event->type() == QEvent::ShortcutOverride && !IsDropped() &&
        IsDropKey(*static_cast<QKeyEvent*>(Event))) {
        Event->accept();
        return true;
    }
    return TNavigatorEdit::event(Event);
}

void TScriptureCombo::keyPressEvent(QKeyEvent* Event) {
    if (Event->key() == Qt::Key_Escape && IsDropped()) CloseUp();
    const bool altDown = Event->key() == Qt::Key_Down && (Event->modifiers() & Qt::AltModifier);
    if (!IsDropped() && (Event->key() == Qt::Key_F4 || altDown)) {
        DropDown();
        Event->accept();
        return;
    }
    // Keys with a modifier skip the grid, so Shift+Left still extends the selection in the edit.
    if (IsDropped() && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        PickerKey(Event->key())) {
        Event->accept();
        return;
    }
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        if (IsDropped()) {
            // Reached when the grid did not take Enter. The picker's own text wins if it has one;
            // if it is empty, the typed text stands.
            const std::string text = Picker_->Frame()->Model().EnterText();
            if (!text.empty()) setText(QString::fromStdString(text));
        }
        Navigate();
        Event->accept();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TScriptureCombo::resizeEvent(QResizeEvent* Event) {
    QLineEdit::resizeEvent(Event);
    PlaceDropButton(*this, *Button_, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

void TScriptureCombo::focusOutEvent(QFocusEvent* Event) {
    TNavigatorEdit::focusOutEvent(Event);
    // Opening the picker takes the focus for the pop-up; any other loss closes it.
    if (Event->reason() != Qt::PopupFocusReason) CloseUp();
}

void CloseScriptureDropDown(TScriptureCombo& Combo) {
    Combo.CloseUp();
}

}  // namespace orinthe
