// The frame of dated books (daily devotionals): a book frame with a date picker limited to the
// dates the book covers and a box of the current day's readings when a day has several. It
// opens at today's reading (by the program's clock), also when a saved desktop restores it at
// another day, with that day one step back in the history; section steps pass over sections
// without a date. The date rules are Qt-free (reading/Frames/Core/DateFrames.h), and so is the
// list of the book's dates (reading/Frames/Core/DateListManagers.h).
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/Core/DateFrames.h"

class QComboBox;
class QDateEdit;

namespace orinthe {

class TDateListManager;
class TUIToolbar;

class TDateContentFrame : public TBookContentFrame {
    Q_OBJECT

  public:
    explicit TDateContentFrame(IBookFrameParts* parts = nullptr, QWidget* parent = nullptr);
    ~TDateContentFrame() override;

    // The picker's date was chosen: to its reading.
    void DatePicked();
    // A reading of the day was chosen.
    void ReadingChosen(int index);

    TUIToolbar* Toolbar() const { return FToolbar; }
    QDateEdit* Picker() const { return FPicker; }
    QComboBox* SubCombo() const { return FSubCombo; }
    TDateListManager* ListManager() const { return FListManager.get(); }
    bool NoYears() const { return FNoYears; }

    // TBookContentFrame
    void SetupView() override;
    void NextSection() override;
    void PreviousSection() override;
    int32_t GetStartPosition() override;
    using TBookContentFrame::UpdateNavigationButtons;
    void UpdateNavigationButtons(int32_t position) override;
    void FocusNavigator() override;

  protected:
    QWidget* NavigatorWidget() override;

  private:
    TBookDates Dates();
    void ShowReadingCombo(bool show);

    TUIToolbar* FToolbar = nullptr;
    QDateEdit* FPicker = nullptr;
    QComboBox* FSubCombo = nullptr;
    std::shared_ptr<TDateListManager> FListManager;
    const IBookReader* FListReader = nullptr;
    bool FNoYears = true;
    bool FStartDone = false;
    // The frame sets the picker itself: its change is no pick.
    int FSettingPicker = 0;
};

}  // namespace orinthe
