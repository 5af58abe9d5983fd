// The reading plan manager: owns the reading plan of a desktop ("readingplan.xml" in the
// desktop folder). It turns the new-plan choices (which part of the Bible, in which order, on
// which week days, for how long) into a schedule that deals the chapters out evenly over the
// reading days, answers the calendar's questions (is there a reading on a day, what is to be
// read, is it done), computes the figures of the plan page and spreads missed chapters over the
// days left ("Catch up").
//
// The schedule arithmetic is single precision on purpose: rates and carries are floats, Trunc
// cuts toward zero and Round rounds halves to even, so that plans come out as they always have.
// Dates are local calendar days; "today" comes from the program's clock (platform/Clock.h).
//
// A held plan (Loaded) is written back when it is closed, also from the destructor; a failure
// there is only logged, so callers that must know call ClosePlan first. Every write goes through
// a temporary file, and a file that cannot be read is never written over.
//
// Thread-safety: one manager belongs to one thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "study/ReadingPlanner/Core/BibleRangeManagers.h"
#include "study/ReadingPlanner/Core/PlanDates.h"
#include "study/ReadingPlanner/Core/ReadingPlanXML.h"

namespace orinthe {

// A plan that cannot be made as asked (no reading day in its dates, no whole-Bible ranges).
class EReadingPlanError : public std::runtime_error {
  public:
    explicit EReadingPlanError(const std::string& message) : std::runtime_error(message) {}
};

// A chapter packed as book shl 16 or chapter shl 8.
inline constexpr int32_t PackChapter(int32_t Book, int32_t Chapter) {
    return (Book << 16) | (Chapter << 8);
}
inline constexpr int32_t PackedBook(int32_t Packed) {
    return (Packed >> 16) & 0xFF;
}
inline constexpr int32_t PackedChapter(int32_t Packed) {
    return (Packed >> 8) & 0xFF;
}

// SectionKind
inline constexpr uint8_t skEntireBible = 0;
inline constexpr uint8_t skSection = 1;
inline constexpr uint8_t skNothing = 2;
// ReadingPref
inline constexpr uint8_t rpBookOrder = 0;
inline constexpr uint8_t rpMixed = 1;
// DurationKind
inline constexpr uint8_t dkOneYear = 0;
inline constexpr uint8_t dkTwoYears = 1;
inline constexpr uint8_t dkSixMonths = 2;
inline constexpr uint8_t dkWeeks = 3;

// The figures of the plan page, valid after ComputeStatistics.
struct TPlanStatistics {
    int32_t TotalChapters = 0;
    int32_t CompletedChapters = 0;
    int32_t CompletedReadings = 0;
    int32_t ElapsedDays = 0;  // readings dated before today
    int32_t PastUnreadReadings = 0;
    int32_t PastUnreadChapters = 0;
    std::string BookCountText;     // the number of BookNames
    std::string ReadingCountText;  // the number of readings
    // Books first met in a completed reading, or in an open one.
    TNumberList BooksRead;
    TNumberList BooksToGo;
    // Full names of the plan's books in order of first appearance.
    std::vector<std::string> BookNames;
};

class TReadPlanMgr {
  public:
    // Loads the plan when the file exists; reads the named ranges of the Data folder. A damaged
    // plan file raises EPlanFileError (and is left as it is). Day names and the date form of
    // older files come from the user's locale, or from Locale.
    explicit TReadPlanMgr(const std::string& FileName);
    TReadPlanMgr(const std::string& FileName, TDateLocale Locale);
    // Over the file without reading it: no plan, nothing written.
    struct TUnread {};
    TReadPlanMgr(const std::string& FileName, TUnread);
    // Closes a held plan, so it is written back; a failure is logged.
    ~TReadPlanMgr();
    TReadPlanMgr(const TReadPlanMgr&) = delete;
    TReadPlanMgr& operator=(const TReadPlanMgr&) = delete;

    // Loads and checks the plan file; on failure nothing changes.
    void Load(const std::string& FileName);
    // Writes StartDate and EndDate into the plan and saves it. Without a plan document it raises
    // EInternalException; a failed write raises platform::EFileError.
    void Save(const std::string& FileName);
    // When Loaded: saves to FileName, then forgets the plan and the choices. When the save
    // fails it raises and the plan stays held.
    void ClosePlan();
    // Closes a held plan; the start date becomes today; no books, no reading days.
    void NewPlan();
    // For the entire Bible: book order takes the books of range 0 into Books1, mixed order
    // those of range 1 into Books1 and of range 2 into Books2. Raises EReadingPlanError when
    // the ranges have no entries 0 to 2.
    void SetupBibleBooks();
    // Every book from the book byte of the range's StartLoc to that of its EndLoc into Books1.
    void AddRangeBooks(int32_t Index);
    // Removes the books of range 0 from Books1.
    void RemoveWholeBibleBooks();
    void AddBook(int32_t Book) { FBooks1.Add(Book); }
    // Day 0 (Sunday) to 7; other values are ignored.
    void IncludeDay(int32_t Day);
    void ExcludeDay(int32_t Day);
    void SetLoaded(bool Value) { FLoaded = Value; }

    // Chapters1 and Chapters2 from the books, chapter 1 to the last of each book.
    void BuildChapterLists();
    // EndDate from StartDate and the duration.
    void ComputeEndDate();
    // Days from StartDate to EndDate, both included, whose week day is a reading day.
    int32_t CountReadingDays() const;
    // A new plan document with the schedule. Raises EReadingPlanError before anything changes
    // when there is no reading day between the dates.
    void BuildSchedule();
    // Spreads the chapters of every open reading, missed ones included, over the reading days
    // from today on. With no open slot left, or nothing open, the plan stays as it was.
    void CatchUp();

    bool HasReading(TPlanDate Date) const;
    bool IsDayCompleted(TPlanDate Date) const;
    // The first reading of the date (readings are in date order), for marking it done.
    std::optional<TXMLReadingType> FindReading(TPlanDate Date) const;
    // One line per run of consecutive chapters of one book: "Gen 1-3", "Exod 1".
    std::vector<std::string> GetDayReadingText(TPlanDate Date) const;
    // True without a plan, or when Sunday or Saturday is a reading day of the plan.
    bool HasWeekendDay() const;
    // The plan's reading days joined with ", ": short names when all seven are, long names
    // otherwise; empty without a plan.
    std::string GetReadingDaysText() const;
    void ComputeStatistics();
    // Forgets a held plan and deletes its file.
    void DeletePlan();

    const std::string& FileName() const { return FFileName; }
    bool Loaded() const { return FLoaded; }
    // The plan document; nullptr before one is loaded or built.
    const TXMLPlanType* Plan() const { return FPlan ? &*FPlan : nullptr; }
    const TBibleRangeManager& RangeManager() const { return FRangeManager; }
    const TPlanStatistics& Statistics() const { return FStatistics; }

    TPlanDate StartDate() const { return FStartDate; }
    void SetStartDate(TPlanDate Value) { FStartDate = Value; }
    TPlanDate EndDate() const { return FEndDate; }
    void SetEndDate(TPlanDate Value) { FEndDate = Value; }
    uint8_t SectionKind() const { return FSectionKind; }
    void SetSectionKind(uint8_t Value) { FSectionKind = Value; }
    uint8_t ReadingPref() const { return FReadingPref; }
    void SetReadingPref(uint8_t Value) { FReadingPref = Value; }
    int32_t RangeIndex() const { return FRangeIndex; }
    void SetRangeIndex(int32_t Value) { FRangeIndex = Value; }
    uint8_t DurationKind() const { return FDurationKind; }
    void SetDurationKind(uint8_t Value) { FDurationKind = Value; }
    int32_t Weeks() const { return FWeeks; }
    void SetWeeks(int32_t Value) { FWeeks = Value; }
    // Bit n set: week day n is a reading day.
    uint8_t ReadingDays() const { return FReadingDays; }
    const TNumberList& Books1() const { return FBooks1; }
    const TNumberList& Books2() const { return FBooks2; }
    void ClearBooks();
    const std::vector<int32_t>& Chapters1() const { return FChapters1; }
    const std::vector<int32_t>& Chapters2() const { return FChapters2; }

  private:
    // Drops the plan and the choices, as after closing it.
    void Forget();
    // The reading days of the held plan document, as a bit set.
    uint8_t PlanDayMask() const;
    // Rebuilds FReadingsByDate from the plan document; called whenever the plan changes.
    void IndexReadings();

    std::vector<int32_t> FChapters1;
    std::vector<int32_t> FChapters2;
    std::string FFileName;
    bool FLoaded = false;
    TPlanStatistics FStatistics;
    TBibleRangeManager FRangeManager;
    TDateLocale FLocale;
    TPlanDate FStartDate{};
    TPlanDate FEndDate{};
    uint8_t FSectionKind = skEntireBible;
    uint8_t FReadingPref = rpBookOrder;
    int32_t FRangeIndex = 0;
    uint8_t FDurationKind = dkOneYear;
    int32_t FWeeks = 1;
    TNumberList FBooks1;
    TNumberList FBooks2;
    uint8_t FReadingDays = 0;
    std::optional<TXMLPlanType> FPlan;
    // The readings of FPlan by date (each date parsed once), the first of a date first.
    std::vector<std::pair<TPlanDate, TXMLReadingType>> FReadingsByDate;
};

// What a damaged plan file is renamed to when a new plan is made (its name followed by this).
inline constexpr const char* kDamagedPlanSuffix = ".damaged";

// The plan of the file. A damaged file gives a manager without a plan instead, and Damage the
// error's text naming the file and its fault; the file stays as it is.
std::unique_ptr<TReadPlanMgr> OpenReadPlanMgr(const std::string& FileName, std::string& Damage);

}  // namespace orinthe
