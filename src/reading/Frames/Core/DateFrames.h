// The dated-book frame's rules that need no window: today's date by the program's clock, the
// date format without its year, the span of dates a book covers, the readings of a position,
// stepping over sections without a date, the entry a picked date opens and where the frame
// opens (today's reading, also for a window restored from a saved desktop).
//
// A book without a year table (NoYears) has its dates in the current year; its 29 February is
// left out in a year that is not a leap year. A book with an empty date table has no dates: no
// rule reads an entry of it.
//
// Thread-safety: GUI thread only, like the readers they read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Readers/ReaderIntf.h"
#include "shell/Content/Core/ContentLinks.h"

namespace orinthe {

struct TCivilDate {
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;
    friend bool operator==(const TCivilDate&, const TCivilDate&) = default;
    friend auto operator<=>(const TCivilDate&, const TCivilDate&) = default;
};

bool IsLeapYear(int32_t year);
bool IsValidDate(const TCivilDate& date);
// Today's local date by platform::Clock().
TCivilDate TodaysDate();

// The short date format (Qt's format letters) without its year: the text before the last
// separator when the format does not begin with the year, else the text after the first one;
// a format without a separator gives day and month ("d MMM").
std::string YearlessDateFormat(const std::string& format);
// The date picker's format: the user's short date, without its year for a book without years.
std::string PickerDateFormat(bool noYears);

// Whether the book has no year table; true for a book without dates.
bool BookHasNoYears(IBookReader& reader);

// The dates of a book.
class TBookDates {
  public:
    TBookDates(IBookReader& reader, int32_t currentYear);

    bool NoYears() const { return FNoYears; }
    bool Empty() const { return FCount == 0; }
    // The entry's year: the current year without a year table.
    int32_t EntryYear(const TDateEntryRef& entry) const;
    TCivilDate EntryDate(const TDateEntryRef& entry) const;

    // The earliest and latest dates that can exist; false for a book without them.
    bool Range(TCivilDate& first, TCivilDate& last) const;
    // Whether the position lies under a date entry whose date can exist.
    bool IsDatedSection(int32_t position) const;
    // The start of the section Count steps away from Section, passing over sections without a
    // date; -1 when there is none (the frame then stays).
    int32_t StepDatedSection(int32_t section, int32_t count) const;
    // The position of the entry of the picked date, -1 when the book has none for it.
    int32_t PickedDatePosition(const TCivilDate& date) const;
    // The entry of the date, empty when the book has none.
    TDateEntryRef FindDay(const TCivilDate& date) const;

    // The date and readings of a position.
    struct TReadings {
        bool Found = false;
        TCivilDate Date;
        bool DateValid = false;
        TDateItemArray Items;
        // The last reading at or before the position, -1 when none.
        int32_t Selected = -1;
    };
    TReadings ReadingsAt(int32_t position) const;

    // Where the frame opens, from the book frame's start position.
    struct TStart {
        int32_t Position = 1;
        // A restored window: the saved reading goes into the history first.
        int32_t HistoryPosition = -1;
    };
    TStart StartPosition(int32_t basePosition, bool firstCall, bool restored,
                         const TCivilDate& today) const;

  private:
    IBookReader& FReader;
    // Null for a book without dates.
    IDatesReader* FDates;
    int32_t FCurrentYear;
    int32_t FCount;
    bool FNoYears;
};

}  // namespace orinthe
