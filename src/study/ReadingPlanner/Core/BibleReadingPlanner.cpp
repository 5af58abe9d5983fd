/*
 * Holds a reading plan as an XML document and makes, reschedules, queries and measures it. A new
 * plan takes its steps in order: the book lists and reading days are filled, ComputeEndDate and
 * BuildChapterLists prepare the span and the chapters, and BuildSchedule deals the chapters out
 * over the reading days. CatchUp deals unread chapters out again with the same rate-and-carry
 * steps. Queries by date go through a sorted index, which has to be rebuilt whenever the readings
 * in the document change. Closing writes a loaded plan back to its file and then resets the
 * manager.
 */
#include "study/ReadingPlanner/Core/BibleReadingPlanner.h"

#include <algorithm>
#include <cmath>

#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

using std::chrono::days;

// The first stream's step of a schedule: how many chapters today, carrying the rest over. Below
// one chapter a day the carry is compared rounded to three decimals.
int32_t FirstStreamStep(float rate, float& carry) {
    if (rate >= 1.0f) {
        // At 1.5 chapters a day the steps alternate: 0 + 1.5 takes 1 and carries 0.5, then 0.5 +
        // 1.5 takes 2 and carries 0.
        const float t = rate + carry;
        const auto take = static_cast<int32_t>(t);
        carry = t - static_cast<float>(take);
        return take;
    }
    // The carry grows by 1 - rate a day, and a full unit of it costs a day without a chapter. At
    // rate 0.25 the start carry 0.75 gives a chapter, and the carries 1.5, 1.25 and 1.0 that
    // follow give three empty days. The rounding lets a sum that float arithmetic left just under
    // one, such as 0.9999, still count as one.
    if (std::nearbyint(carry * 1000.0f) >= 1000.0f) {
        carry = (1.0f - rate) + (carry - 1.0f);
        return 0;
    }
    carry = (1.0f - rate) + carry;
    return 1;
}

// The second stream's step: the same, except that below one chapter a day only a carry above
// one (unrounded) skips a day.
int32_t SecondStreamStep(float rate, float& carry) {
    if (rate >= 1.0f) return FirstStreamStep(rate, carry);
    // At rate 0.5 the carry runs 0.5, 1.0, 1.5, 1.0, so the days take 1, 1, 0, 1: a carry of
    // exactly one still deals a chapter, where the first stream would skip.
    if (carry > 1.0f) {
        carry = (1.0f - rate) + (carry - 1.0f);
        return 0;
    }
    carry = (1.0f - rate) + carry;
    return 1;
}

// Below one chapter a day the carry starts as if one day had passed, so at rate 0.5, for example,
// the first reading day gets a chapter and not the second.
float StartCarry(float rate) {
    return rate < 1.0f ? 1.0f - rate : 0.0f;
}

// The slots must not be zero; both callers turn that case away first.
float Rate(size_t chapters, int32_t slots) {
    return static_cast<float>(chapters) / static_cast<float>(slots);
}

bool IsDayIn(uint8_t mask, TPlanDate date) {
    return (mask >> WeekDayOf(date)) & 1;
}

void AddChapter(TXMLReadingType& reading, int32_t packed, bool withStartVerse) {
    TXMLBibleLocType loc = reading.Add();
    loc.SetBook(PackedBook(packed));
    loc.SetChapter(PackedChapter(packed));
    if (withStartVerse) loc.SetStartVerse(0);
}

// Moves up to count chapters from pos on into the reading; returns how many it moved.
size_t Deal(TXMLReadingType& reading, const std::vector<int32_t>& chapters, size_t& pos,
            size_t count, bool withStartVerse) {
    // Needs pos to be within the list, as the unsigned subtraction would wrap otherwise. That
    // holds because pos advances only by what was dealt. A count larger than the rest simply takes
    // the rest.
    const size_t n = std::min(count, chapters.size() - pos);
    for (size_t i = 0; i < n; ++i) AddChapter(reading, chapters[pos++], withStartVerse);
    return n;
}

}  // namespace

TReadPlanMgr::TReadPlanMgr(const std::string& FileName)
    : TReadPlanMgr(FileName, UserDateLocale()) {}

TReadPlanMgr::TReadPlanMgr(const std::string& FileName, TDateLocale Locale)
    : FFileName(FileName), FLocale(std::move(Locale)) {
    // A missing file is no error and leaves a manager without a plan; a damaged one raises out of
    // the constructor.
    if (platform::FileExists(FileName)) Load(FileName);
}

// Never looks at the file, so a manager can be had even when the file is damaged.
TReadPlanMgr::TReadPlanMgr(const std::string& FileName, TUnread)
    : FFileName(FileName), FLocale(UserDateLocale()) {}

std::unique_ptr<TReadPlanMgr> OpenReadPlanMgr(const std::string& FileName, std::string& Damage) {
    Damage.clear();
    try {
        return std::make_unique<TReadPlanMgr>(FileName);
    } catch (const EPlanFileError& e) {
        // Only a damaged plan is turned into a message; other errors pass to the caller. Damage is
        // cleared at the start, so an old message cannot survive a successful opening.
        Damage = e.what();
        return std::make_unique<TReadPlanMgr>(FileName, TReadPlanMgr::TUnread{});
    }
}

TReadPlanMgr::~TReadPlanMgr() {
    // An exception leaving a destructor would end the program, so a failed save only reaches the
    // log. Code that has to tell the user must call ClosePlan itself beforehand.
    try {
        ClosePlan();
    } catch (const std::exception& e) {
        AddAppLog("The reading plan " + FFileName + " could not be saved: " + e.what());
    }
}

void TReadPlanMgr::Load(const std::string& FileName) {
    // Parsed into a local first, so a damaged file raises before any member has changed. FPlan
    // must be set before the index and the day mask, since both are read from it.
    TXMLPlanType plan = LoadPlanDocument(FileName, FLocale.DateFormat);
    FStartDate = plan.StartDate();
    FEndDate = plan.EndDate();
    FPlan = std::move(plan);
    IndexReadings();
    FReadingDays = PlanDayMask();
    FLoaded = true;
}

void TReadPlanMgr::Save(const std::string& FileName) {
    if (!FPlan) throw EInternalException("ReadingPlanner: there is no plan to save");
    // The members hold the current dates, so they are put into the document before it is written.
    FPlan->SetStartDate(FStartDate);
    FPlan->SetEndDate(FEndDate);
    FPlan->SaveToFile(FileName);
}

void TReadPlanMgr::ClosePlan() {
    if (!FLoaded) return;
    // Saving comes first: if it raises, the plan stays loaded and nothing is lost from memory.
    Save(FFileName);
    Forget();
}

void TReadPlanMgr::Forget() {
    ClearBooks();
    FStartDate = {};
    FEndDate = {};
    FSectionKind = skEntireBible;
    FReadingPref = rpBookOrder;
    FDurationKind = dkOneYear;
    FWeeks = 1;
    FReadingDays = 0;
    FLoaded = false;
    FPlan.reset();
    // Runs after the document is dropped, which empties the index; otherwise FindReading would
    // still return readings of the old plan.
    IndexReadings();
}

void TReadPlanMgr::NewPlan() {
    // Writes a loaded plan first, and a failure there stops the new one. On a manager without a
    // loaded plan ClosePlan returns early, so the books and days are cleared here as well, while
    // the other choices stay as they were.
    ClosePlan();
    FStartDate = Today();
    ClearBooks();
    FReadingDays = 0;
}

void TReadPlanMgr::ClearBooks() {
    FBooks1.Clear();
    FBooks2.Clear();
}

// Mixed order keeps the testaments in two lists, so BuildSchedule can deal from both on the same
// day. Neither list is emptied here.
void TReadPlanMgr::SetupBibleBooks() {
    if (FRangeManager.Count() < 3)
        throw EReadingPlanError(std::string("The list of Bible ranges (\"") + kBibleRangesFileName +
                                "\") does not name the whole Bible and the two testaments, so a "
                                "plan for the entire Bible cannot be made.");
    if (FReadingPref == rpMixed) {
        AddRangeBooks(1);
        const TBibleRange second = FRangeManager.GetRange(2);
        for (int32_t book = RangeLocBook(second.StartLoc); book <= RangeLocBook(second.EndLoc);
             ++book)
            FBooks2.Add(book);
    } else {
        AddRangeBooks(0);
    }
}

// Works in whole books: only the book bytes of the range count, so locations in books 40 and 43
// add all of 40, 41, 42 and 43.
void TReadPlanMgr::AddRangeBooks(int32_t Index) {
    const TBibleRange range = FRangeManager.GetRange(Index);
    for (int32_t book = RangeLocBook(range.StartLoc); book <= RangeLocBook(range.EndLoc); ++book)
        AddBook(book);
}

void TReadPlanMgr::RemoveWholeBibleBooks() {
    const TBibleRange range = FRangeManager.GetRange(0);
    for (int32_t book = RangeLocBook(range.StartLoc); book <= RangeLocBook(range.EndLoc); ++book)
        FBooks1.Remove(book);
}

// A day outside the tested bounds is ignored without an error. Day 3 turns a mask of 1 into 9.
void TReadPlanMgr::IncludeDay(int32_t Day) {
    if (Day >= 0 && Day <= 7) FReadingDays = static_cast<uint8_t>(FReadingDays | (1u << Day));
}

void TReadPlanMgr::ExcludeDay(int32_t Day) {
    if (Day >= 0 && Day <= 7) FReadingDays = static_cast<uint8_t>(FReadingDays & ~(1u << Day));
}

// Flattens the books into one run of packed chapters per stream. It has to run again after the
// book lists change, because BuildSchedule reads only these runs.
void TReadPlanMgr::BuildChapterLists() {
    auto build = [](const TNumberList& books, std::vector<int32_t>& chapters) {
        chapters.clear();
        for (int32_t book : books)
            for (int32_t chapter = 1; chapter <= ChapterCount(book); ++chapter)
                chapters.push_back(PackChapter(book, chapter));
    };
    build(FBooks1, FChapters1);
    build(FBooks2, FChapters2);
}

void TReadPlanMgr::ComputeEndDate() {
    const std::chrono::year_month_day start{FStartDate};
    int32_t year = static_cast<int32_t>(start.year());
    int32_t month = static_cast<int32_t>(static_cast<unsigned>(start.month()));
    int32_t day = static_cast<int32_t>(static_cast<unsigned>(start.day()));
    TPlanDate end{};
    if (FDurationKind == dkWeeks) {
        // Multiplied in 64 bits so that a huge week count cannot overflow before it is compared
        // with the days left in the calendar.
        const int64_t count = int64_t{7} * FWeeks;
        TPlanDate last{};
        MakePlanDate(9999, 12, 31, last);
        if (count < 0 || count > (last - FStartDate).count())
            throw EInternalException("ReadingPlanner: a plan of " + std::to_string(FWeeks) +
                                     " weeks does not fit the calendar");
        end = FStartDate + days(count);
    } else {
        if (FDurationKind == dkOneYear) {
            year += 1;
        } else if (FDurationKind == dkTwoYears) {
            year += 2;
        } else if (FDurationKind == dkSixMonths) {
            // June plus six is December of the same year; July becomes January of the next.
            if (month <= 6) {
                month += 6;
            } else {
                month -= 6;
                year += 1;
            }
        } else {
            throw EInternalException("ReadingPlanner: unknown duration kind " +
                                     std::to_string(FDurationKind));
        }
        if (year > 9999)
            throw EInternalException("ReadingPlanner: the plan does not fit the calendar");
        // Cuts the day to the length of the target month: six months from 31 August give 28 or 29
        // February.
        day = std::min(day, DaysInMonth(year, month));
        MakePlanDate(year, month, day, end);
    }
    // The end date is the last day of the plan itself, so two weeks cover the start date and the
    // 13 days after it.
    FEndDate = end - days(1);
}

int32_t TReadPlanMgr::CountReadingDays() const {
    int32_t count = 0;
    for (TPlanDate date = FStartDate; date <= FEndDate; date += days(1))
        if (IsDayIn(FReadingDays, date)) ++count;
    return count;
}

void TReadPlanMgr::BuildSchedule() {
    // Without a slot the rates would divide by zero, so this is refused before anything is built.
    const int32_t slots = CountReadingDays();
    if (slots == 0)
        throw EReadingPlanError(
            "The plan has no reading day between its start and its end date; choose more days "
            "or a longer duration.");
    const std::string planType = FRangeManager.GetRange(FRangeIndex).Name;

    // Built in a local document, so an error on the way leaves the present plan untouched.
    TXMLPlanType plan = NewPlanDocument();
    plan.SetPlanType(planType);
    plan.SetStartDate(FStartDate);
    plan.SetEndDate(FEndDate);
    TXMLReadingDaysType readingDays = plan.ReadingDays();
    for (int32_t day = 0; day <= 6; ++day)
        if ((FReadingDays >> day) & 1) readingDays.Add().SetDayValue(day);

    const float rate1 = Rate(FChapters1.size(), slots);
    const float rate2 = Rate(FChapters2.size(), slots);
    float carry1 = StartCarry(rate1);
    float carry2 = StartCarry(rate2);
    size_t pos1 = 0;
    size_t pos2 = 0;
    TXMLReadingsType readings = plan.Readings();
    std::optional<TXMLReadingType> last;
    // Ends when the first stream is used up, even if the second still has chapters; those go to
    // the last reading below.
    for (TPlanDate date = FStartDate; date <= FEndDate && pos1 < FChapters1.size();
         date += days(1)) {
        if (!IsDayIn(FReadingDays, date)) continue;
        const int32_t take1 = FirstStreamStep(rate1, carry1);
        // The size test matters for an empty second list too: its rate is 0 and its start carry 1,
        // for which SecondStreamStep would still return 1 and create a reading with no chapter in
        // it.
        const int32_t take2 = pos2 < FChapters2.size() ? SecondStreamStep(rate2, carry2) : 0;
        if (take1 <= 0 && take2 <= 0) continue;
        TXMLReadingType reading = readings.Add();
        reading.SetDate(date);
        reading.SetCompleted(false);
        Deal(reading, FChapters1, pos1, static_cast<size_t>(std::max(take1, 0)), false);
        Deal(reading, FChapters2, pos2, static_cast<size_t>(std::max(take2, 0)), false);
        last = reading;
    }
    // Rounding can leave a chapter over (a stream can also end a day early): the last reading
    // takes what is left, so no chapter is dropped.
    if (last) {
        Deal(*last, FChapters1, pos1, FChapters1.size(), true);
        Deal(*last, FChapters2, pos2, FChapters2.size(), true);
    }
    // FLoaded is not set here, so on a manager that was not loaded ClosePlan will not write this
    // schedule; it takes a call to Save.
    FPlan = std::move(plan);
    IndexReadings();
}

// Gathers the chapters of all uncompleted readings and spreads them evenly from today to the
// plan's last reading. Completed readings keep their chapters and dates. The reading days come
// from the plan document, not from FReadingDays.
void TReadPlanMgr::CatchUp() {
    if (!FPlan) return;
    const TPlanDate today = Today();
    const uint8_t mask = PlanDayMask();
    TXMLReadingsType readings = FPlan->Readings();
    const std::vector<TXMLReadingType> items = readings.Items();

    // Work out the slots and what is open before changing anything.
    int32_t slots = 0;
    size_t open = 0;
    TPlanDate previous = today;
    for (const TXMLReadingType& reading : items) {
        const bool completed = reading.Completed();
        if (!completed) open += static_cast<size_t>(reading.Count());
        const TPlanDate date = reading.Date();
        if (date < today) continue;
        // Reading days in the gaps between readings are slots too, beginning with tomorrow. If
        // today is Monday, every day is a reading day, Wednesday is unread and Friday completed,
        // then Tuesday, Wednesday and Thursday make 3 slots.
        for (TPlanDate d = previous + days(1); d < date; d += days(1))
            if (IsDayIn(mask, d)) ++slots;
        if (!completed) ++slots;
        previous = date;
    }
    // Leaves the plan as it is when it lies wholly in the past or nothing is unread.
    if (slots == 0 || open == 0) return;

    std::vector<int32_t> pending;
    pending.reserve(open);
    for (TXMLReadingType reading : items) {
        if (reading.Completed()) continue;
        for (const TXMLBibleLocType& loc : reading.Items())
            pending.push_back(PackChapter(loc.Book(), loc.Chapter()));
        // Emptied readings from today on stay to be refilled, while past ones are removed. The
        // loop runs over the list taken earlier, so removing does not disturb it.
        reading.Clear();
        if (reading.Date() < today) readings.Remove(reading);
    }

    const float rate = Rate(pending.size(), slots);
    float carry = StartCarry(rate);
    size_t pos = 0;
    std::optional<TXMLReadingType> last;
    auto place = [&](TXMLReadingType& reading) {
        Deal(reading, pending, pos, static_cast<size_t>(std::max(FirstStreamStep(rate, carry), 0)),
             true);
        last = reading;
    };
    TPlanDate h = today;
    for (TXMLReadingType reading : readings.Items()) {
        const TPlanDate date = reading.Date();
        if (date < today) continue;
        // Walks the same gaps as the count above; the two must agree, or the rate would not fit
        // the number of places. Inserting before the later reading keeps the document in date
        // order.
        while (date > h + days(1)) {
            h += days(1);
            if (!IsDayIn(mask, h)) continue;
            TXMLReadingType added = readings.InsertBefore(reading);
            added.SetDate(h);
            added.SetCompleted(false);
            place(added);
        }
        h = date;
        if (!reading.Completed()) place(reading);
    }
    // Whatever rounding left over goes to the last reading filled, so no chapter is lost.
    if (last) Deal(*last, pending, pos, pending.size(), true);
    IndexReadings();
}

void TReadPlanMgr::IndexReadings() {
    FReadingsByDate.clear();
    if (!FPlan) return;
    for (const TXMLReadingType& reading : FPlan->Readings().Items())
        FReadingsByDate.emplace_back(reading.Date(), reading);
    // A stable sort keeps readings of the same date in document order, so FindReading returns the
    // first of them.
    std::stable_sort(FReadingsByDate.begin(), FReadingsByDate.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

std::optional<TXMLReadingType> TReadPlanMgr::FindReading(TPlanDate Date) const {
    const auto found =
        std::lower_bound(FReadingsByDate.begin(), FReadingsByDate.end(), Date,
                         [](const auto& entry, TPlanDate date) { return entry.first < date; });
    if (found == FReadingsByDate.end() || found->first != Date) return std::nullopt;
    return found->second;
}

bool TReadPlanMgr::HasReading(TPlanDate Date) const {
    // Also asks for a loaded plan, which FindReading and IsDayCompleted do not.
    return FLoaded && FindReading(Date).has_value();
}

bool TReadPlanMgr::IsDayCompleted(TPlanDate Date) const {
    const std::optional<TXMLReadingType> reading = FindReading(Date);
    return reading && reading->Completed();
}

std::vector<std::string> TReadPlanMgr::GetDayReadingText(TPlanDate Date) const {
    std::vector<std::string> lines;
    const std::optional<TXMLReadingType> reading = FindReading(Date);
    if (!reading) return lines;
    int32_t book = 0, first = 0, previous = 0;
    auto flush = [&] {
        // Book 0 means that no run has begun, which spares the first chapter an empty line.
        if (book == 0) return;
        std::string line = GetBibleName(book, 1) + " " + std::to_string(first);
        if (previous != first) line += "-" + std::to_string(previous);
        lines.push_back(std::move(line));
    };
    for (const TXMLBibleLocType& loc : reading->Items()) {
        const int32_t locBook = loc.Book();
        const int32_t chapter = loc.Chapter();
        // Joins consecutive chapters of one book: chapters 1, 2, 3 and 5 give two lines, one
        // ending in "1-3" and one in "5". A new book or any jump, backwards too, starts a new
        // line.
        if (locBook == book && chapter == previous + 1) {
            previous = chapter;
            continue;
        }
        flush();
        book = locBook;
        first = previous = chapter;
    }
    // The last run is still open when the loop ends.
    flush();
    return lines;
}

uint8_t TReadPlanMgr::PlanDayMask() const {
    uint8_t mask = 0;
    if (FPlan)
        for (const TXMLReadingDayType& day : FPlan->ReadingDays().Items())
            mask = static_cast<uint8_t>(mask | (1u << day.DayValue()));
    return mask;
}

bool TReadPlanMgr::HasWeekendDay() const {
    // Answers true without a plan; otherwise Sunday (bit 0) or Saturday (bit 6) is enough.
    if (!FLoaded || !FPlan) return true;
    const uint8_t mask = PlanDayMask();
    return (mask & 1u) || (mask & (1u << 6));
}

std::string TReadPlanMgr::GetReadingDaysText() const {
    if (!FLoaded || !FPlan) return {};
    // 0x7F has the seven bits 0 to 6 set. Only a plan using all seven days gets the short names.
    const bool all = PlanDayMask() == 0x7F;
    std::string text;
    for (const TXMLReadingDayType& day : FPlan->ReadingDays().Items()) {
        if (!text.empty()) text += ", ";
        const auto index = static_cast<size_t>(day.DayValue());
        text += all ? FLocale.ShortDayNames[index] : FLocale.LongDayNames[index];
    }
    return text;
}

void TReadPlanMgr::ComputeStatistics() {
    FStatistics = {};
    if (!FLoaded || !FPlan) return;
    const TPlanDate today = Today();
    const std::vector<TXMLReadingType> items = FPlan->Readings().Items();
    for (const TXMLReadingType& reading : items) {
        // Today's reading is not past yet, so it counts neither as elapsed nor as overdue.
        const bool past = reading.Date() < today;
        const bool completed = reading.Completed();
        const std::vector<TXMLBibleLocType> locs = reading.Items();
        if (past) ++FStatistics.ElapsedDays;
        if (completed) {
            ++FStatistics.CompletedReadings;
        } else if (past) {
            ++FStatistics.PastUnreadReadings;
            FStatistics.PastUnreadChapters += static_cast<int32_t>(locs.size());
        }
        for (const TXMLBibleLocType& loc : locs) {
            ++FStatistics.TotalChapters;
            if (completed) ++FStatistics.CompletedChapters;
            const int32_t book = loc.Book();
            const std::string name = GetBibleName(book, 0);
            std::vector<std::string>& names = FStatistics.BookNames;
            // A book is entered once, so the first reading that names it decides which of the two
            // lists it joins.
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            (completed ? FStatistics.BooksRead : FStatistics.BooksToGo).Add(book);
        }
    }
    FStatistics.BookCountText = std::to_string(FStatistics.BookNames.size());
    FStatistics.ReadingCountText = std::to_string(items.size());
}

void TReadPlanMgr::DeletePlan() {
    if (!FLoaded) return;
    // The file goes, so the plan is dropped without writing it first.
    Forget();
    // The manager now counts as unloaded, so its destructor will not write the file again. A file
    // that is already gone is no error.
    if (platform::FileExists(FFileName)) platform::RemoveFile(FFileName);
}

}  // namespace orinthe
