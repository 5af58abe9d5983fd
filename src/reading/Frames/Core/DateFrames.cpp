/*
 * Works out dates for a dated book: which ones can exist, which entry belongs to a day, and where
 * the frame opens. TBookDates reads the book's date table once for its size and whether it has
 * years, then turns entries into full dates, using the current year where the book has none. The
 * other methods build on that conversion and on IsValidDate, so a 29 February without a leap year
 * drops out of the range and of section stepping. An entry count of 0 also stands for a reader
 * without dates, and the methods test it before they touch the table.
 */
#include "reading/Frames/Core/DateFrames.h"

#include <time.h>

#include <chrono>

#include "foundation/Text/UserDates.h"
#include "platform/Clock.h"

namespace orinthe {

namespace {

bool IsFormatLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string TrimSeparators(std::string text) {
    while (!text.empty() && !IsFormatLetter(text.front())) text.erase(text.begin());
    while (!text.empty() && !IsFormatLetter(text.back())) text.pop_back();
    return text;
}

}  // namespace

// 2024 and 2000 are leap years; 1900 is not, being divisible by 100 but not by 400.
bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool IsValidDate(const TCivilDate& d) {
    static const int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is checked before it serves as an index into kDays.
    if (d.Year < 1 || d.Month < 1 || d.Month > 12 || d.Day < 1) return false;
    const int32_t days = d.Month == 2 && IsLeapYear(d.Year) ? 29 : kDays[d.Month - 1];
    return d.Day <= days;
}

TCivilDate TodaysDate() {
    const time_t now = std::chrono::system_clock::to_time_t(platform::Clock().Now());
    tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string YearlessDateFormat(const std::string& format) {
    size_t first = std::string::npos, last = std::string::npos;
    for (size_t i = 0; i < format.size(); ++i)
        if (!IsFormatLetter(format[i])) {
            if (first == std::string::npos) first = i;
            last = i;
        }
    if (first == std::string::npos) return "d MMM";
    // "dd.MM.yyyy" is cut at its last separator and gives "dd.MM"; "yyyy-MM-dd" starts after its
    // first one and gives "MM-dd". Trimming handles separators of several characters: "d. M. yyyy"
    // is cut to "d. M." and ends as "d. M".
    const bool yearFirst = !format.empty() && (format.front() == 'y' || format.front() == 'Y');
    std::string result = yearFirst ? format.substr(first + 1) : format.substr(0, last);
    result = TrimSeparators(result);
    return result.empty() ? "d MMM" : result;
}

std::string PickerDateFormat(bool noYears) {
    const std::string format = ShortDatePattern();
    return noYears ? YearlessDateFormat(format) : format;
}

bool BookHasNoYears(IBookReader& reader) {
    IDatesReader* dates = reader.Feature<IDatesReader>();
    // Returns before entry 0 is read, as an empty table has none. Otherwise the first entry
    // decides for the whole book: year 0 means no years.
    if (!dates || dates->GetDateCount() <= 0) return true;
    return dates->GetDateYear(dates->GetDateEntry(0)) == 0;
}

// Keeps a reference to the reader, which must outlive this object.
TBookDates::TBookDates(IBookReader& reader, int32_t currentYear)
    : FReader(reader),
      FDates(reader.Feature<IDatesReader>()),
      FCurrentYear(currentYear),
      FCount(FDates ? FDates->GetDateCount() : 0),
      FNoYears(BookHasNoYears(reader)) {}

int32_t TBookDates::EntryYear(const TDateEntryRef& entry) const {
    return FNoYears ? FCurrentYear : FDates->GetDateYear(entry);
}

TCivilDate TBookDates::EntryDate(const TDateEntryRef& entry) const {
    return {EntryYear(entry), entry.Month, entry.Day};
}

// When no entry has a possible date, both output values are left as they were.
bool TBookDates::Range(TCivilDate& first, TCivilDate& last) const {
    bool any = false;
    for (int32_t n = 0; n < FCount; ++n) {
        const TCivilDate d = EntryDate(FDates->GetDateEntry(n));
        if (!IsValidDate(d)) continue;
        if (!any || d < first) first = d;
        if (!any || last < d) last = d;
        any = true;
    }
    return any;
}

bool TBookDates::IsDatedSection(int32_t position) const {
    if (FCount == 0) return false;
    TDateItemComplete date;
    if (!FDates->GetDateOfPosition(position, date) || !date.Entry) return false;
    return IsValidDate(EntryDate(date.Entry));
}

int32_t TBookDates::StepDatedSection(int32_t section, int32_t count) const {
    if (section < 0) return -1;
    const int32_t sections = FReader.GetSectionCount();
    // The guard ends the search after as many tries as the book has sections. A further try steps
    // by count again, not by one.
    for (int32_t guard = 0; guard < sections; ++guard) {
        if (!FReader.StepSections(section, count)) return -1;
        const int32_t start = FReader.GetSectionStart(section);
        if (IsDatedSection(start)) return start;
    }
    return -1;
}

TDateEntryRef TBookDates::FindDay(const TCivilDate& date) const {
    if (FCount == 0) return {};
    const TDateEntryRef entry = FDates->FindDate(date.Month, date.Day, FNoYears ? 0 : date.Year);
    // The entry found is compared with the wanted day, and with the year if the book has years, so
    // an entry for another date counts as none.
    if (!entry || entry.Month != date.Month || entry.Day != date.Day) return {};
    if (!FNoYears && FDates->GetDateYear(entry) != date.Year) return {};
    return entry;
}

int32_t TBookDates::PickedDatePosition(const TCivilDate& date) const {
    const TDateEntryRef entry = FindDay(date);
    return entry ? FDates->GetDatePosition(entry) : -1;
}

TBookDates::TReadings TBookDates::ReadingsAt(int32_t position) const {
    TReadings r;
    if (FCount == 0 || position < 0) return r;
    TDateItemComplete date;
    if (!FDates->GetDateOfPosition(position, date) || !date.Entry) return r;
    r.Found = true;
    r.Date = EntryDate(date.Entry);
    // Found can be true with an invalid date, as for 29 February in a book without years when the
    // current year is not a leap year.
    r.DateValid = IsValidDate(r.Date);
    if (date.Entry.ItemCount == 0) return r;
    r.Items = FDates->GetDateItems(date.Entry);
    for (size_t i = 0; i < r.Items.size(); ++i) {
        // Stopping here relies on the items being in ascending position. With readings at 100, 140
        // and 180, position 150 selects index 1.
        if (static_cast<int64_t>(r.Items[i].Position) > position) break;
        r.Selected = static_cast<int32_t>(i);
    }
    return r;
}

TBookDates::TStart TBookDates::StartPosition(int32_t basePosition, bool firstCall, bool restored,
                                             const TCivilDate& today) const {
    TStart start;
    int32_t p = basePosition;
    const TDateEntryRef todays = FindDay(today);
    const int32_t todayPosition = todays ? FDates->GetDatePosition(todays) : -1;
    // A restored window moves to today's reading unless it already shows that entry. Saved at 500
    // with today at 900, it opens at 900 and 500 goes to the history. If the book has no entry for
    // today, the saved position stays.
    if (firstCall && p > 0 && restored && todays) {
        TDateItemComplete shown;
        const bool dated = FDates->GetDateOfPosition(p, shown) && shown.Entry;
        if (!dated || !(shown.Entry == todays)) {
            start.HistoryPosition = p;
            p = todayPosition;
        }
    }
    if (p < 0 && todays) p = todayPosition;
    // Position 1 is the last resort, when there is neither a start position nor an entry for
    // today.
    start.Position = p < 0 ? 1 : p;
    return start;
}

}  // namespace orinthe
