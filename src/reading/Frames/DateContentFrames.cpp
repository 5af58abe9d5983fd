/*
 * Ties a date picker and a box of readings to the position shown in a dated book. User choices go
 * through DatePicked and ReadingChosen to MoveToPosition, while UpdateNavigationButtons carries
 * the shown position back into both controls. FSettingPicker is raised around the frame's own
 * changes to the picker, so that they do not come back as picks. SetupView prepares the list and
 * the picker's range once per reader, and the date calculations are left to TBookDates.
 */
#include "reading/Frames/DateContentFrames.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QSignalBlocker>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Text/Unicode.h"
#include "reading/Frames/Core/DateListManagers.h"
#include "reading/Frames/ScriptureContentFrames.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/Toolbars/UIToolbars.h"

namespace orinthe {

namespace {

constexpr const char* kPickerItem = "DateNavigator";
constexpr const char* kSubComboItem = "SubCombo";

QDate ToQDate(const TCivilDate& d) {
    return QDate(d.Year, d.Month, d.Day);
}

}  // namespace

TDateContentFrame::TDateContentFrame(IBookFrameParts* parts, QWidget* parent)
    : TBookContentFrame(parts, parent) {
    FToolbar = MakeFrameToolbar(*this, "DateToolbar");
    if (!FToolbar) return;
    FPicker = qobject_cast<QDateEdit*>(FToolbar->FindItem(kPickerItem));
    FSubCombo = qobject_cast<QComboBox*>(FToolbar->FindItem(kSubComboItem));
    // From here on a non-null FToolbar implies that both controls exist, which is why later
    // methods test only the toolbar before using them.
    if (!FPicker || !FSubCombo)
        throw EInternalException(
            "The DateToolbar lacks its DateNavigator or SubCombo (DateContentFrames)");
    FToolbar->OnNavigate = [this](QWidget*) { RunGuarded("DatePicked", [this] { DatePicked(); }); };
    FToolbar->SetSpaceSelects(false);
    // Qt emits activated for the user's choice only, so filling the box or setting its index from
    // code moves nothing.
    connect(FSubCombo, &QComboBox::activated, this, [this](int index) {
        RunGuarded("ReadingChosen", [this, index] { ReadingChosen(index); });
    });
    // dateChanged also comes from setDate and setDateRange, hence the test of the counter.
    connect(FPicker, &QDateEdit::dateChanged, this, [this] {
        if (FSettingPicker == 0) RunGuarded("DatePicked", [this] { DatePicked(); });
    });
    // The calendar's choice, once it has closed.
    if (QCalendarWidget* calendar = FPicker->calendarWidget())
        connect(calendar, &QCalendarWidget::clicked, this,
                [this] { PostGuarded(this, "DatePicked", [this] { DatePicked(); }); });
    FPicker->setFixedHeight(FSubCombo->height());
    // Centres the picker in the toolbar: heights of 30 and 22 put it at y = 4.
    FPicker->move(FPicker->x(), (FToolbar->height() - FPicker->height()) / 2);
    FSubCombo->move(FSubCombo->x(), FPicker->y());
}

TDateContentFrame::~TDateContentFrame() {
    // The handler captures this, so it must not stay callable once the frame is being destroyed.
    if (FToolbar) FToolbar->OnNavigate = nullptr;
}

TBookDates TDateContentFrame::Dates() {
    // Built afresh at each call, so the year follows the clock when a session runs past New Year.
    return TBookDates(Core().Reader(), TodaysDate().Year);
}

void TDateContentFrame::ShowReadingCombo(bool show) {
    if (FToolbar) ShowToolbarItem(*FToolbar, kSubComboItem, kPickerItem, show);
}

void TDateContentFrame::SetupView() {
    TBookContentFrame::SetupView();
    // The same reader keeps its list and range; only a different reader object sets them up again.
    if (!Core().HasReader() || FListReader == &Core().Reader()) return;
    FListReader = &Core().Reader();
    FListManager = std::make_shared<TDateListManager>(Core().ReaderPtr());
    const TBookDates dates = Dates();
    FNoYears = dates.NoYears();
    if (!FToolbar) return;
    FToolbar->SetListManager(FListManager);
    FToolbar->SetSpaceSelects(false);
    // setDateRange moves a date outside the new range into it and emits dateChanged, which would
    // otherwise jump to a reading before the view is ready.
    ++FSettingPicker;
    FPicker->setDisplayFormat(QString::fromStdString(PickerDateFormat(FNoYears)));
    TCivilDate first, last;
    const bool any = dates.Range(first, last);
    FPicker->setEnabled(any);
    if (any) FPicker->setDateRange(ToQDate(first), ToQDate(last));
    --FSettingPicker;
    ShowReadingCombo(false);
}

int32_t TDateContentFrame::GetStartPosition() {
    const int32_t base = TBookContentFrame::GetStartPosition();
    // Must be read before RemoveParam below. As the parameter is then gone, a later call does not
    // count as a restored desktop unless it is set again.
    const bool restored = GetParamValue(Params, kDesktopParam) == "1";
    const TBookDates::TStart start =
        Dates().StartPosition(base, !FStartDone, restored, TodaysDate());
    FStartDone = true;
    // A negative HistoryPosition means there is no position to put into the history.
    if (start.HistoryPosition >= 0) AddToHistory(BookID, start.HistoryPosition);
    RemoveParam(Params, kDesktopParam);
    return start.Position;
}

void TDateContentFrame::UpdateNavigationButtons(int32_t position) {
    TBookContentFrame::UpdateNavigationButtons(position);
    if (!FToolbar || !Core().HasReader()) return;
    // Cleared before the early return, so readings of the previous position never linger.
    FSubCombo->clear();
    const TBookDates::TReadings readings = Dates().ReadingsAt(position);
    if (!readings.Found) {
        ShowReadingCombo(false);
        return;
    }
    if (readings.DateValid) {
        ++FSettingPicker;
        FPicker->setDate(ToQDate(readings.Date));
        --FSettingPicker;
    }
    ShowReadingCombo(readings.Items.size() > 1);
    // QString::fromStdString expects UTF-8, so captions of other books are converted from
    // Windows-1252 first.
    const bool utf8 = Core().Reader().IsUTF8();
    for (const TDateItem& item : readings.Items)
        FSubCombo->addItem(
            QString::fromStdString(utf8 ? item.Caption : Windows1252ToUtf8(item.Caption)),
            static_cast<int>(item.Position));
    // Qt selects the first item added to an empty box; this moves the selection to the reading
    // actually shown.
    if (readings.Selected >= 0) FSubCombo->setCurrentIndex(readings.Selected);
}

void TDateContentFrame::NextSection() {
    if (!Core().HasReader()) return;
    // A negative start means no dated section lies that way, and the view stays put.
    const int32_t start = Dates().StepDatedSection(Core().Section, 1);
    if (start >= 0) MoveToPosition(start, false);
}

void TDateContentFrame::PreviousSection() {
    if (!Core().HasReader()) return;
    const int32_t start = Dates().StepDatedSection(Core().Section, -1);
    if (start >= 0) MoveToPosition(start, false);
}

void TDateContentFrame::DatePicked() {
    if (!FPicker || !Core().HasReader()) return;
    // While the calendar is open a change of date is not yet a choice; the call posted on the
    // calendar's click does the move once it has closed.
    if (QCalendarWidget* calendar = FPicker->calendarWidget(); calendar && calendar->isVisible())
        return;
    const QDate date = FPicker->date();
    const int32_t position = Dates().PickedDatePosition({date.year(), date.month(), date.day()});
    if (position >= 0) MoveToPosition(position, true);
}

void TDateContentFrame::ReadingChosen(int index) {
    if (!FSubCombo || index < 0 || index >= FSubCombo->count()) return;
    // The item data is the position that UpdateNavigationButtons stored with the caption.
    MoveToPosition(FSubCombo->itemData(index).toInt(), true);
}

QWidget* TDateContentFrame::NavigatorWidget() {
    return FPicker;
}

void TDateContentFrame::FocusNavigator() {
    if (FPicker) FPicker->setFocus();
}

}  // namespace orinthe
