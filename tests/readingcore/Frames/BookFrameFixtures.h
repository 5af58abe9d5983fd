// Word books and dated books for the word-book and dated-book frame tests, made with the book
// writer.
#pragma once

#include <time.h>

#include <chrono>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "platform/Clock.h"

namespace orinthe::test {

// Publisher 11, book 2, a Strong's dictionary of two groups, one text block per unit. Units: 0
// title, 1 H1, 2 H430, 3 H7225, 4 G25, 5 G26, 6 G27. Contents: "Hebrew" (1) holding the topic
// entries "1", "430", "7225"; "Greek" (4) holding "25", "26", "27". Groups "Hebrew" (entries 0-3)
// and "Greek" (4-7).
inline TBookDesc StrongsWordBook() {
    TBookDesc book;
    book.Pub = 11;
    book.Book = 2;
    book.BookType = TBookType::btWordIndexed;
    book.UTF8 = true;
    THeadBlockDesc head;
    const char* const units[] = {"Lexicon", "H1", "H430", "H7225", "G25", "G26", "G27"};
    for (const char* unit : units)
        head.Blocks.push_back(
            TTextBlockDesc{{TUnitDesc{std::string("<h3>") + unit + "</h3>", {}, {}, {}}}});
    book.HeadBlocks = {head};
    const auto entry = [](uint32_t position, uint8_t level, bool topic, const char* name) {
        TContentsEntryDesc e;
        e.Position = position;
        e.Level = level;
        e.Topic = topic;
        e.Name = name;
        return e;
    };
    book.Contents.Entries = {entry(1, 1, false, "Hebrew"), entry(1, 2, true, "1"),
                             entry(2, 2, true, "430"),     entry(3, 2, true, "7225"),
                             entry(4, 1, false, "Greek"),  entry(4, 2, true, "25"),
                             entry(5, 2, true, "26"),      entry(6, 2, true, "27")};
    book.Contents.Groups = {{"Hebrew", 0, 3}, {"Greek", 4, 7}};
    return book;
}

// Publisher 12, book 3, a devotional of the 366 days of a leap year, one text block per day
// after the title (unit 0). Each day has one reading ("Reading M/D"), 14 March three (units
// "Morning", "Noon", "Evening"). With Year, every entry carries that year; year 0 is a book
// without years.
inline TBookDesc DevotionalBook(int32_t year = 0) {
    static const int32_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    TBookDesc book;
    book.Pub = 12;
    book.Book = 3;
    book.BookType = TBookType::btDateIndexed;
    book.UTF8 = true;
    THeadBlockDesc head;
    head.Blocks.push_back(TTextBlockDesc{{TUnitDesc{"<h1>Daily</h1>", {}, {}, {}}}});
    uint32_t next = 1;
    for (int32_t m = 1; m <= 12; ++m)
        for (int32_t d = 1; d <= kDays[m - 1]; ++d) {
            TTextBlockDesc block;
            TDateDesc date;
            date.Month = static_cast<uint8_t>(m);
            date.Day = static_cast<uint8_t>(d);
            date.Year = static_cast<uint16_t>(year);
            const std::string day = std::to_string(m) + "/" + std::to_string(d);
            const std::vector<std::string> readings =
                m == 3 && d == 14 ? std::vector<std::string>{"Morning", "Noon", "Evening"}
                                  : std::vector<std::string>{"Reading " + day};
            for (const std::string& reading : readings) {
                block.Units.push_back({"<p>" + day + " " + reading + "</p>", {}, {}, {}});
                date.Items.push_back({next++, reading});
            }
            head.Blocks.push_back(std::move(block));
            book.Dates.push_back(std::move(date));
        }
    book.HeadBlocks = {head};
    book.Contents.Entries = {{1, 1, false, "Days", "", {}}};
    return book;
}

// The text position of a day of DevotionalBook.
inline uint32_t DevotionalPosition(int32_t month, int32_t day) {
    static const int32_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    uint32_t position = 1;
    for (int32_t m = 1; m <= 12; ++m)
        for (int32_t d = 1; d <= kDays[m - 1]; ++d) {
            if (m == month && d == day) return position;
            position += m == 3 && d == 14 ? 3 : 1;
        }
    return 0;
}

// Sets the clock to noon of the day, local time.
inline void SetDay(platform::TManualClock& clock, int32_t year, int32_t month, int32_t day) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    clock.SetNow(std::chrono::system_clock::from_time_t(mktime(&t)));
}

}  // namespace orinthe::test
