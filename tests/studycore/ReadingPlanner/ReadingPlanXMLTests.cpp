/*
 * Drives the reading plan's date helpers and its XML classes: dates are formatted and parsed
 * first, then plans are built, saved, loaded and compared. Plans come from NewPlanDocument, from
 * literal text through LoadPlanFromBytes, or from a file in a temporary folder through
 * LoadPlanDocument. The date format handed to the loaders says how to read a date that is not in
 * ISO form, while saving writes ISO. Readings, reading days and locations are handles into the
 * plan's document, so a value set through one shows up in what SaveToFile and XML() write.
 * Unreadable content is expected as EPlanFileError, a bad index as EInternalException.
 */
#include "study/ReadingPlanner/Core/ReadingPlanXML.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/Files.h"
#include "support/StrictXml.h"
#include "support/TempDir.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

using namespace std::chrono;

TPlanDate Day(int y, unsigned m, unsigned d) {
    return local_days{year{y} / month{m} / day{d}};
}

// Month first, so a text such as "13/1/2008" has no valid reading under it. ISO dates are read
// whatever this says.
constexpr const char* kUsFormat = "%m/%d/%y";

TEST(PlanDates, IsoIsWrittenAndReadInEveryLocale) {
    EXPECT_EQ(FormatPlanDate(Day(2008, 1, 5)), "2008-01-05");
    TPlanDate date;
    // The ISO form is recognised without help from the format, even from an empty one. A plan
    // saved under one locale therefore loads under another.
    for (const char* format : {"%m/%d/%y", "%d.%m.%Y", "%Y-%m-%d", ""}) {
        ASSERT_TRUE(ParsePlanDate("2008-01-15", format, date)) << format;
        EXPECT_EQ(date, Day(2008, 1, 15));
    }
}

// The format supplies the order of the parts and little else. A four-digit year is taken where the
// format says %y, two digits are completed (99 to 1999, 08 to 2008), blanks around the date are
// ignored, and %D stands for %m/%d/%y.
TEST(PlanDates, NumericDatesReadInTheLocaleOrder) {
    struct Case {
        const char* text;
        const char* format;
        TPlanDate expected;
    };
    const Case cases[] = {
        {"1/15/2008", "%m/%d/%y", Day(2008, 1, 15)},  {"01/15/08", "%D", Day(2008, 1, 15)},
        {"15.01.2008", "%d.%m.%Y", Day(2008, 1, 15)}, {"15/1/99", "%d/%m/%y", Day(1999, 1, 15)},
        {"2008/1/15", "%Y/%m/%d", Day(2008, 1, 15)},  {" 29.2.2008 ", "%d.%m.%Y", Day(2008, 2, 29)},
    };
    for (const Case& c : cases) {
        TPlanDate date;
        ASSERT_TRUE(ParsePlanDate(c.text, c.format, date)) << c.text;
        EXPECT_EQ(date, c.expected) << c.text;
    }
}

// Well-formed numbers are not enough, the day must exist: 2007 has no 29 February and no month is
// numbered 0 or 13. Two or four parts are refused, and so is a number too large for an int.
TEST(PlanDates, TextsThatNameNoDayAreRefused) {
    TPlanDate date;
    for (const char* text : {"", "soon", "2008-02-30", "2007-02-29", "13/1/2008", "1/15",
                             "1/15/2008/3", "0/1/2008", "99999999999/1/2008"})
        EXPECT_FALSE(ParsePlanDate(text, kUsFormat, date)) << text;
    // The same text reads under the US format. %A names a weekday and gives no order of day, month
    // and year, so there is nothing to read it by.
    EXPECT_FALSE(ParsePlanDate("1/15/2008", "%A", date));
}

// Index 0 of the name arrays and weekday 0 both mean Sunday, so a WeekDayOf result can index the
// names directly. 1 February 2015 was a Sunday.
TEST(PlanDates, CLocaleNamesDaysFromSunday) {
    const TDateLocale c = CDateLocale();
    EXPECT_EQ(c.ShortDayNames[0], "Sun");
    EXPECT_EQ(c.LongDayNames[6], "Saturday");
    EXPECT_EQ(c.DateFormat, "%m/%d/%y");
    EXPECT_EQ(WeekDayOf(Day(2015, 2, 1)), 0);
    EXPECT_EQ(WeekDayOf(Day(2015, 2, 7)), 6);
}

// An unknown locale gives the same answers as "C": English names and the ISO order. Under "C" the
// user's format is thus %Y-%m-%d, while CDateLocale() has %m/%d/%y; the two are not
// interchangeable.
TEST(PlanDates, TheUsersNamesAndDateOrderFollowTheirLocale) {
    struct Case {
        const char* locale;
        const char* sunday;
        const char* saturdayShort;
        const char* format;
    };
    const Case cases[] = {
        {"en_US", "Sunday", "Sat", "%m/%d/%Y"},
        {"en_GB", "Sunday", "Sat", "%d/%m/%Y"},
        {"de_DE", "Sonntag", "Sa.", "%d.%m.%Y"},
        {"C", "Sunday", "Sat", "%Y-%m-%d"},
        {"xx_NOWHERE.UTF-8", "Sunday", "Sat", "%Y-%m-%d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        // Has to be in place before UserDateLocale() is called, which reads the locale set here.
        test::TScopedDateLocale dates(c.locale);
        const TDateLocale user = UserDateLocale();
        EXPECT_EQ(user.LongDayNames[0], c.sunday);
        EXPECT_EQ(user.ShortDayNames[6], c.saturdayShort);
        EXPECT_EQ(user.DateFormat, c.format);
        // A date typed in the user's order reads back.
        TPlanDate date;
        // The letter after the first % tells which part leads, and that picks the sample to type.
        // For en_GB the sample has dots though the format has slashes, so the separators need not
        // agree.
        const std::string typed = c.format[1] == 'Y'   ? "2008-01-15"
                                  : c.format[1] == 'm' ? "1/15/2008"
                                                       : "15.1.2008";
        ASSERT_TRUE(ParsePlanDate(typed, user.DateFormat, date));
        EXPECT_EQ(date, Day(2008, 1, 15));
    }
    // Quoted words are carried over without their quotes, a month written as a name (MMMM) becomes
    // the numeric %m, and a literal percent sign is doubled so that strftime does not take it for
    // a field.
    EXPECT_EQ(StrftimeDateFormat("d 'de' MMMM 'of' y"), "%d de %m of %Y");
    EXPECT_EQ(StrftimeDateFormat("dd.MM.yyyy '%'"), "%d.%m.%Y %%");
}

// A plan with two reading days and two readings, one done, one holding a remainder chapter.
TXMLPlanType SamplePlan() {
    TXMLPlanType plan = NewPlanDocument();
    plan.SetPlanType("Entire Bible");
    plan.SetStartDate(Day(2008, 1, 1));
    plan.SetEndDate(Day(2008, 12, 31));
    for (int dayValue : {1, 3}) plan.ReadingDays().Add().SetDayValue(dayValue);
    TXMLReadingType first = plan.Readings().Add();
    first.SetDate(Day(2008, 1, 7));
    first.SetCompleted(true);
    for (int chapter : {1, 2}) {
        TXMLBibleLocType loc = first.Add();
        loc.SetBook(1);
        loc.SetChapter(chapter);
    }
    TXMLReadingType second = plan.Readings().Add();
    second.SetDate(Day(2008, 12, 31));
    second.SetCompleted(false);
    TXMLBibleLocType loc = second.Add();
    loc.SetBook(66);
    loc.SetChapter(22);
    // Setting 0 writes the attribute, which differs from leaving it out: it marks the remainder
    // chapter even though StartVerse() gives 0 in both cases.
    loc.SetStartVerse(0);
    return plan;
}

TEST(ReadingPlanXML, ALoadedPlanIsSavedWithOneDeclaration) {
    test::TTempDir dir;
    const std::string file = dir.Folder() + kReadingPlanFileName;
    SamplePlan().SaveToFile(file);
    // Cuts the declaration from the saved text and puts another in its place, with a different
    // encoding and a standalone flag. The sample holds plain ASCII, so its bytes mean the same in
    // both encodings.
    const std::string body = dir.Read(kReadingPlanFileName).substr(std::string("<?xml").size());
    const std::string old = "<?xml version=\"1.0\" encoding=\"windows-1252\" standalone=\"yes\"?>" +
                            body.substr(body.find("?>") + 2);
    LoadPlanFromBytes(old, file, kUsFormat).SaveToFile(file);
    // If the loaded declaration were kept and a new one written before it, the file would have
    // two, and a strict parser refuses that.
    EXPECT_TRUE(test::IsStrictXml(file));
    EXPECT_EQ(LoadPlanDocument(file, kUsFormat).Readings().Count(), 2);
}

TEST(ReadingPlanXML, RoundTripsThroughAFile) {
    test::TTempDir dir;
    const std::string file = dir.Folder() + kReadingPlanFileName;
    SamplePlan().SaveToFile(file);
    const std::string text = dir.Read(kReadingPlanFileName);
    // Searching backwards from position 0 can match just there, so this demands that the text
    // begins with the declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    EXPECT_TRUE(test::IsStrictXml(file));
    EXPECT_NE(text.find("<Plan PlanType=\"Entire Bible\" StartDate=\"2008-01-01\" "
                        "EndDate=\"2008-12-31\">"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<Reading Date=\"2008-01-07\" Completed=\"True\">"), std::string::npos);
    EXPECT_NE(text.find("<BibleLoc Book=\"66\" Chapter=\"22\" StartVerse=\"0\" />"),
              std::string::npos)
        << text;
    EXPECT_LT(text.find("<ReadingDays>"), text.find("<Readings>"));

    const TXMLPlanType plan = LoadPlanDocument(file, kUsFormat);
    EXPECT_EQ(plan.PlanType(), "Entire Bible");
    EXPECT_EQ(plan.StartDate(), Day(2008, 1, 1));
    EXPECT_EQ(plan.EndDate(), Day(2008, 12, 31));
    ASSERT_EQ(plan.ReadingDays().Count(), 2);
    EXPECT_EQ(plan.ReadingDays().ReadingDay(1).DayValue(), 3);
    ASSERT_EQ(plan.Readings().Count(), 2);
    const TXMLReadingType first = plan.Readings().Reading(0);
    EXPECT_EQ(first.Date(), Day(2008, 1, 7));
    EXPECT_TRUE(first.Completed());
    ASSERT_EQ(first.Count(), 2);
    EXPECT_EQ(first.BibleLoc(1).Chapter(), 2);
    EXPECT_EQ(first.BibleLoc(1).StartVerse(), 0);
    const TXMLReadingType second = plan.Readings().Reading(1);
    EXPECT_FALSE(second.Completed());
    EXPECT_EQ(second.BibleLoc(0).Book(), 66);
    // StartVerse() cannot tell a stored 0 from a missing attribute, as the first reading shows, so
    // the node itself is asked.
    EXPECT_TRUE(second.BibleLoc(0).Node().attribute("StartVerse"));
    // Written again, the file is the same.
    EXPECT_EQ(plan.XML(), text);
}

TEST(ReadingPlanXML, MissingCollectionsAreCreatedInTheirPlace) {
    TXMLPlanType plan = LoadPlanFromBytes(
        "<Plan PlanType=\"x\" StartDate=\"2008-01-01\" EndDate=\"2008-01-02\"/>", "p", kUsFormat);
    // Readings is asked for before ReadingDays, yet ReadingDays must end up as the first child, in
    // the order a saved plan has.
    EXPECT_EQ(plan.Readings().Count(), 0);
    EXPECT_EQ(plan.ReadingDays().Count(), 0);
    EXPECT_STREQ(plan.Node().first_child().name(), "ReadingDays");
    EXPECT_STREQ(plan.Node().last_child().name(), "Readings");
}

// The plan's elements hold only elements; text among them (a line break or a carriage return
// written as a reference) would not read back as it was written.
TEST(ReadingPlanXML, TextBetweenElementsIsDroppedSoTheFileWritesBackTheSame) {
    struct Case {
        const char* body;
        const char* without;  // the same elements without the text
    };
    const Case cases[] = {
        {"&#xA;", ""},
        {"&#xD;<ReadingDays/>", "<ReadingDays/>"},
        {"<Readings>x&#xD;y<Reading Date=\"2008-01-01\" Completed=\"True\">&#x9;</Reading>"
         "</Readings>",
         "<Readings><Reading Date=\"2008-01-01\" Completed=\"True\"/></Readings>"},
        {"<ReadingDays><![CDATA[\r]]></ReadingDays>", "<ReadingDays/>"},
    };
    // PlanType is left out, and the plan still loads; the two dates are enough here.
    const std::string plan = "<Plan StartDate=\"2008-01-01\" EndDate=\"2008-01-02\">";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string text = LoadPlanFromBytes(plan + c.body + "</Plan>", "p", kUsFormat).XML();
        // Comparing with the plan that had no text shows that the text alone was dropped. Loading
        // the result once more shows that nothing changes on a second pass.
        EXPECT_EQ(text, LoadPlanFromBytes(plan + c.without + "</Plan>", "p", kUsFormat).XML());
        EXPECT_EQ(LoadPlanFromBytes(text, "p", kUsFormat).XML(), text);
    }
}

// The setters run end date, type, start date, but the attributes must come out as type, start,
// end. The order of calls must not show in the file.
TEST(ReadingPlanXML, AttributesAddedLaterKeepTheirOrder) {
    TXMLPlanType plan = NewPlanDocument();
    plan.SetEndDate(Day(2009, 1, 1));
    plan.SetPlanType("Gospels");
    plan.SetStartDate(Day(2008, 1, 1));
    std::string order;
    for (const pugi::xml_attribute a : plan.Node().attributes())
        order += a.name() + std::string(" ");
    EXPECT_EQ(order, "PlanType StartDate EndDate ");
}

TEST(ReadingPlanXML, CollectionsInsertDeleteAndCheckIndexes) {
    // The plan object is a temporary and is gone after this line, so the collection has to keep
    // the document alive on its own.
    TXMLReadingsType readings = NewPlanDocument().Readings();
    readings.Add().SetDate(Day(2008, 1, 3));
    readings.Insert(0).SetDate(Day(2008, 1, 1));
    readings.Insert(1).SetDate(Day(2008, 1, 2));
    // An index equal to the count appends. The steps give 3, then 1 3, then 1 2 3, then 1 2 3 4 as
    // days of January.
    readings.Insert(3).SetDate(Day(2008, 1, 4));
    ASSERT_EQ(readings.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(readings.Reading(i).Date(), Day(2008, 1, 1 + i));
    readings.Delete(1);
    EXPECT_EQ(readings.Reading(1).Date(), Day(2008, 1, 3));
    // After the deletion three readings remain, at 0 to 2, so index 3 was valid a moment ago and
    // now throws.
    EXPECT_THROW(readings.Reading(3), EInternalException);
    EXPECT_THROW(readings.Reading(-1), EInternalException);
    readings.Clear();
    EXPECT_EQ(readings.Count(), 0);
}

// Dates in the order of the given format are accepted in attributes, with or without leading
// zeros. The flag is read in lower case too, although saving writes "True".
TEST(ReadingPlanXML, LocaleDatesOfOlderFilesRead) {
    const TXMLPlanType plan = LoadPlanFromBytes(
        "<Plan PlanType=\"x\" StartDate=\"15.01.2008\" EndDate=\"14.1.2009\"><ReadingDays/>"
        "<Readings><Reading Date=\"16.01.2008\" Completed=\"true\"/></Readings></Plan>",
        "p", "%d.%m.%Y");
    EXPECT_EQ(plan.StartDate(), Day(2008, 1, 15));
    EXPECT_EQ(plan.EndDate(), Day(2009, 1, 14));
    EXPECT_EQ(plan.Readings().Reading(0).Date(), Day(2008, 1, 16));
    EXPECT_TRUE(plan.Readings().Reading(0).Completed());
}

TEST(ReadingPlanXML, BadValuesFailNamingFileElementAndValue) {
    struct Case {
        const char* what;
        std::string readings;
        const char* start;
        std::string message;
    };
    // Holds a valid date and flag, so in the book and chapter cases the location is the one thing
    // that can fail.
    const std::string good = "Date=\"2008-01-02\" Completed=\"False\"";
    const Case cases[] = {
        {"start date", "", "someday", "a \"Plan\" has the \"StartDate\" \"someday\""},
        {"reading date", "<Reading Date=\"2008-02-30\" Completed=\"False\"/>", "2008-01-01",
         "a \"Reading\" has the \"Date\" \"2008-02-30\", which is not a date"},
        {"Boolean", "<Reading Date=\"2008-01-02\" Completed=\"maybe\"/>", "2008-01-01",
         "\"Completed\" \"maybe\", which is neither"},
        {"missing flag", "<Reading Date=\"2008-01-02\"/>", "2008-01-01",
         "a \"Reading\" has no \"Completed\""},
        {"book", "<Reading " + good + "><BibleLoc Book=\"85\" Chapter=\"1\"/></Reading>",
         "2008-01-01", "\"Book\" \"85\", which is not a whole number from 1 to 84"},
        {"chapter", "<Reading " + good + "><BibleLoc Book=\"1\" Chapter=\"1x\"/></Reading>",
         "2008-01-01", "\"Chapter\" \"1x\""},
    };
    test::TTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file =
            dir.Write("readingplan.xml", std::string("<Plan PlanType=\"x\" StartDate=\"") +
                                             c.start + "\" EndDate=\"2008-12-31\"><ReadingDays/>" +
                                             "<Readings>" + c.readings + "</Readings></Plan>");
        // A plain EXPECT_THROW would not show the message. It has to name the element, the
        // attribute and the value, and also the file, so that a user can find the place.
        try {
            LoadPlanDocument(file, kUsFormat);
            ADD_FAILURE() << "no error";
        } catch (const EPlanFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos) << e.what();
        }
    }
}

TEST(ReadingPlanXML, DamagedDocumentsFail) {
    // In turn nothing at all, a tag cut off, a root with another name, and a plan whose reading
    // day is 7, one past Saturday's 6.
    for (const char* text : {"", "<Plan", "<Plans/>",
                             "<Plan><ReadingDays><ReadingDay "
                             "DayValue=\"7\"/></ReadingDays></Plan>"})
        EXPECT_THROW(LoadPlanFromBytes(text, "p", kUsFormat), EPlanFileError) << text;
    // Beside a plan that reads, a second document element or a CDATA section makes no document.
    const std::string plan = "<Plan StartDate=\"2008-01-01\" EndDate=\"2008-01-02\"/>";
    for (const std::string& text : {plan + "<Plan>&#xD;</Plan>", "<![CDATA[x]]>" + plan}) {
        EXPECT_THROW(LoadPlanFromBytes(text, "p", kUsFormat), EPlanFileError) << text;
    }
    test::TTempDir dir;
    // A file that is not there fails in reading, before there is content to judge, and so comes as
    // the platform's file error.
    EXPECT_THROW(LoadPlanDocument(dir.Folder() + "none.xml", kUsFormat), platform::EFileError);
}

}  // namespace
}  // namespace orinthe
