/*
 * Serves as the view of a combo controller: it passes keys, clicks and text changes to the
 * controller, which calls back through the view methods to set the text, move the list's selection
 * and open or close the list. A typed character goes to the controller before the edit, so it can
 * be refused while the text is still unchanged.
 */
#include "shell/Controls/VirtualCombos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "shell/Controls/VirtualListBoxes.h"

namespace orinthe {

namespace {
constexpr int kButtonWidth = 15;
}

TVirtualCombo::TVirtualCombo(QWidget* Parent)
    : TNavigatorEdit(Parent),
      Button_(new TComboDropButton(this)),
      List_(new TVirtualListBox(this)) {
    setFrame(false);
    List_->SetDropButton(Button_);
    connect(Button_, &TComboDropButton::Clicked, this, [this] { Controller_.ButtonClick(); });
    connect(List_, &TVirtualListBox::Clicked, this, [this] { Controller_.ListClick(); });
    // textChanged also fires for text set by the program, so a SetText from the controller leads
    // back into its TextChanged before SetText returns.
    connect(this, &QLineEdit::textChanged, this, [this] { Controller_.TextChanged(); });
}

TVirtualCombo::~TVirtualCombo() {
    // Goes before the controller and the edit itself, so the list never outlives what its signals
    // lead to.
    delete List_;
}

QWidget* TVirtualCombo::DropButton() const {
    return Button_;
}

void TVirtualCombo::SetListManager(std::shared_ptr<IListManager> Manager) {
    Controller_.SetListManager(std::move(Manager));
}

std::string TVirtualCombo::Text() {
    return text().toStdString();
}

void TVirtualCombo::SetText(const std::string& Text) {
    setText(QString::fromStdString(Text));
}

bool TVirtualCombo::HasFocus() {
    // An open list counts as focus, whether or not the edit itself holds it.
    return hasFocus() || List_->isVisible();
}

bool TVirtualCombo::ListShowing() {
    return List_->isVisible();
}

int32_t TVirtualCombo::ListItemIndex() {
    return List_->ItemIndex();
}

void TVirtualCombo::ListSetItemIndex(int32_t Index) {
    List_->SetItemIndex(Index);
}

void TVirtualCombo::ListShowItem(int32_t Index) {
    List_->ShowItem(Index);
}

void TVirtualCombo::Beep() {
    QApplication::beep();
}

void TVirtualCombo::DropDown() {
    // Set before the visibility test so that an open list counts its rows again and repaints.
    List_->SetListManager(Controller_.ListManager());
    if (List_->isVisible()) return;
    setFocus();
    List_->setFont(font());
    // The font comes first because the list fits its height to it; only the width changes here, so
    // an edit 200 wide gets a list 205 wide.
    List_->resize(width() + 5, List_->height());
    PlacePopupUnder(*this, *List_, -2, 1);
    List_->show();
    List_->raise();
}

void TVirtualCombo::CloseUp() {
    List_->hide();
}

void TVirtualCombo::Navigate() {
    selectAll();
    emit Navigated();
}

void TVirtualCombo::keyPressEvent(QKeyEvent* Event) {
    TComboKey key = TComboKey::ckOther;
    switch (Event->key()) {
        case Qt::Key_Escape:
            key = TComboKey::ckEscape;
            break;
        case Qt::Key_Space:
            key = TComboKey::ckSpace;
            break;
        case Qt::Key_Up:
            key = TComboKey::ckUp;
            break;
        case Qt::Key_Down:
            key = TComboKey::ckDown;
            break;
        default:
            break;
    }
    // Every key is offered here first, those mapped to ckOther included; true means that nothing
    // more is to be done.
    if (Controller_.KeyDown(key)) return;
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        // 13 is the carriage return character. The line edit never sees this key, so it does not
        // emit returnPressed.
        Controller_.KeyPress(13, Text());
        return;
    }
    const QString typed = Event->text();
    if (typed.size() == 1 && typed[0].unicode() >= 32) {
        const char32_t ch = typed[0].unicode();
        // Builds the text as it would stand after the key. With "en" selected in "Gen", typing "o"
        // gives "Go"; with nothing selected and the cursor at the end, "e" gives "Gene".
        QString candidate = text();
        if (hasSelectedText())
            candidate.replace(selectionStart(), selectedText().size(), typed);
        else
            candidate.insert(cursorPosition(), typed);
        if (!Controller_.KeyPress(ch, candidate.toStdString())) return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TVirtualCombo::resizeEvent(QResizeEvent* Event) {
    QLineEdit::resizeEvent(Event);
    PlaceDropButton(*this, *Button_, kButtonWidth);
}

void CloseVirtualComboList(TVirtualCombo& Combo) {
    Combo.CloseUp();
}

}  // namespace orinthe
