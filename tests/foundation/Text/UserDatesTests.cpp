/*
 * Checks how dates, times and the names of months and days are written for the user's locale.
 * LoadUserDateLocale picks the locale from the environment variables and keeps it for the
 * formatting functions, which take no locale themselves. The fixture puts a fake environment in
 * place, so each change of variables must be followed by a load before anything is formatted. The
 * tests of moments outside the fixture use a scoped locale instead.
 */
#include "foundation/Text/UserDates.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/Environment.h"
#include "support/LocalTimes.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

class UserDates : public ::testing::Test {
  protected:
    // The locale as the program reads it from an environment holding only LC_TIME.
    void UseLcTime(const std::string& value) {
        // The whole map is replaced, so no LANG or LC_ALL of an earlier case can win over this
        // value.
        FEnvironment.Variables = {{"LC_TIME", value}};
        LoadUserDateLocale();
    }
    void TearDown() override {
        // The fake environment has to go first; the load after it then reads the real one, and
        // later tests don't inherit this test's locale.
        FScope.reset();
        LoadUserDateLocale();
    }

    // Declared before FScope, which is built from it and must be destroyed before it.
    platform::TFakeEnvironment FEnvironment;
    std::unique_ptr<platform::TScopedEnvironment> FScope =
        std::make_unique<platform::TScopedEnvironment>(FEnvironment);
};

// Month, day, minute and second are below ten, which shows where a locale pads with zeros, and 14
// hours tells the 12-hour from the 24-hour clock.
const TCivilDateTime kAfternoon{2024, 3, 5, 14, 7, 9};
// Day 31 can't be taken for a month, so a swapped order would show.
const TCivilDateTime kMidnight{2024, 12, 31, 0, 0, 0};

TEST_F(UserDates, FormsFollowTheLocaleOfTheEnvironment) {
    struct Case {
        const char* lcTime;
        const char* shortDate;
        const char* longTime;
        const char* atMidnight;
        const char* pattern;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "3/5/2024", "2:07:09 PM", "12/31/2024", "M/d/yyyy"},
        {"en_GB.UTF-8", "05/03/2024", "14:07:09", "31/12/2024", "dd/MM/yyyy"},
        {"de_DE.UTF-8", "05.03.2024", "14:07:09", "31.12.2024", "dd.MM.yyyy"},
        {"C", "2024-03-05", "14:07:09", "2024-12-31", "yyyy-MM-dd"},
        {"POSIX", "2024-03-05", "14:07:09", "2024-12-31", "yyyy-MM-dd"},
        {"C.UTF-8", "2024-03-05", "14:07:09", "2024-12-31", "yyyy-MM-dd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcTime);
        UseLcTime(c.lcTime);
        EXPECT_EQ(FormatShortDate(kAfternoon), c.shortDate);
        using namespace std::chrono;
        // The overload for a calendar date without a time must give the same text.
        EXPECT_EQ(FormatShortDate(year(2024) / March / 5), c.shortDate);
        EXPECT_EQ(FormatLongTime(kAfternoon), c.longTime);
        EXPECT_EQ(FormatDateTimeC(kAfternoon), std::string(c.shortDate) + " " + c.longTime);
        // FormatDateTimeC drops the time at midnight, while FormatShortDateLongTime below keeps
        // it.
        EXPECT_EQ(FormatDateTimeC(kMidnight), c.atMidnight);
        EXPECT_EQ(FormatShortDateLongTime(kMidnight),
                  std::string(c.atMidnight) + " " + FormatLongTime(kMidnight));
        EXPECT_EQ(ShortDatePattern(), c.pattern);
    }
}

TEST_F(UserDates, NamesOfMonthsAndDays) {
    struct Case {
        const char* lcTime;
        const char* march;
        const char* marchShort;
        const char* sunday;
        const char* saturdayShort;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "March", "Mar", "Sunday", "Sat"},
        {"en_GB.UTF-8", "March", "Mar", "Sunday", "Sat"},
        {"de_DE.UTF-8", "März", "März", "Sonntag", "Sa."},
        {"C", "March", "Mar", "Sunday", "Sat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcTime);
        UseLcTime(c.lcTime);
        EXPECT_EQ(MonthName(3, false), c.march);
        // The third argument makes no difference to March in these four locales.
        EXPECT_EQ(MonthName(3, false, true), c.march);
        EXPECT_EQ(MonthName(3, true), c.marchShort);
        EXPECT_EQ(DayName(0, false), c.sunday);
        EXPECT_EQ(DayName(6, true), c.saturdayShort);
        // Months count from 1 to 12 and days from 0, Sunday, to 6. A number outside gives an empty
        // name instead of an error.
        EXPECT_EQ(MonthName(0, false), "");
        EXPECT_EQ(MonthName(13, true), "");
        EXPECT_EQ(DayName(7, false), "");
        EXPECT_EQ(DayName(-1, false), "");
    }
}

TEST_F(UserDates, LcAllAndLcTimeWinOverLang) {
    const std::map<std::string, std::string> LangOnly = {{"LANG", "de_DE.UTF-8"}};
    FEnvironment.Variables = LangOnly;
    EXPECT_EQ(LoadUserDateLocale(), "de_DE");
    FEnvironment.Variables = {{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "en_GB.UTF-8"}};
    EXPECT_EQ(LoadUserDateLocale(), "en_GB");
    // LC_ALL beats LC_TIME, which beats LANG. With none of them set, or with a locale that isn't
    // known, the result is "C".
    FEnvironment.Variables = {
        {"LANG", "de_DE.UTF-8"}, {"LC_TIME", "en_GB.UTF-8"}, {"LC_ALL", "C"}};
    EXPECT_EQ(LoadUserDateLocale(), "C");
    FEnvironment.Variables = {};
    EXPECT_EQ(LoadUserDateLocale(), "C");
    FEnvironment.Variables = {{"LANG", "xx_NOWHERE.UTF-8"}};
    EXPECT_EQ(LoadUserDateLocale(), "C");
    EXPECT_EQ(FormatShortDate(kAfternoon), "2024-03-05");
}

TEST(DateLocaleFromPosix, StripsCodesetAndModifier) {
    // The name is cut at the first period or at-sign, so "fr_FR.ISO-8859-15@euro" loses both
    // parts. POSIX and an empty value both mean "C".
    const std::pair<const char*, const char*> cases[] = {
        {"de_DE.UTF-8", "de_DE"}, {"de_DE@euro", "de_DE"}, {"fr_FR.ISO-8859-15@euro", "fr_FR"},
        {"en_GB", "en_GB"},       {"C", "C"},              {"POSIX", "C"},
        {"C.UTF-8", "C"},         {"", "C"},
    };
    for (auto [posix, icu] : cases) EXPECT_EQ(DateLocaleFromPosix(posix), icu) << posix;
}

TEST(UserDateMoments, MidnightLeavesTheTimeOutOnlyWhenExact) {
    test::TScopedDateLocale locale("C");
    const auto midnight = test::LocalTime(2023, 12, 31, 0, 0, 0);
    EXPECT_EQ(FormatDateTimeC(midnight), "2023-12-31");
    EXPECT_EQ(FormatDateTimeC(test::LocalTime(2023, 12, 31, 0, 0, 1)), "2023-12-31 00:00:01");
    // The text shows 00:00:00 although 5 ms have passed: the time is left out by the exact moment,
    // not by what would be printed.
    EXPECT_EQ(FormatDateTimeC(midnight + std::chrono::milliseconds(5)), "2023-12-31 00:00:00");
    EXPECT_EQ(FormatShortDateLongTime(midnight), "2023-12-31 00:00:00");
    EXPECT_EQ(LocalCivilTime(test::LocalTime(2024, 2, 29, 23, 59, 58)),
              (TCivilDateTime{2024, 2, 29, 23, 59, 58}));
}

}  // namespace
}  // namespace orinthe
