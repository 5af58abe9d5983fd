/*
 * Compares TSettings with the text of the program's ini file in both directions, and startup
 * actions with their names and captions. The fixture tests run in a fake environment whose user
 * folder is a temporary one; they write file text or set fields, call Load or Save, and check the
 * other side. Two of them go through InitSettings and the shared Settings() object, which would
 * outlive the test and is therefore freed in TearDown. Loading and saving use property streams, so
 * SetUp registers those beforehand.
 */
#include "foundation/Settings/GlobalSettings.h"

#include <gtest/gtest.h>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "platform/DosDateTimes.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TTempDir;

// The program's ini file in a temporary user folder.
class OptionsStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // The last part of this path names the ini file, orinthe.ini, and ORINTHE_USER_HOME gives
        // its folder, so Dir.Read and Dir.Write below reach the same file as the settings do.
        Env.Executable = "/opt/orinthe/orinthe";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder();
        InitPropertyStreams();
        // Damaged files make the streams report errors; this handler drops the reports.
        SetPropertyStreamErrorHandler([](const std::string&, const std::string&) {});
    }
    void TearDown() override {
        FreeSettings();
        SetPropertyStreamErrorHandler({});
    }

    TTempDir Dir;
    platform::TFakeEnvironment Env;
    // Built before SetUp fills Env, yet the settings see those values, so it refers to Env instead
    // of copying it. Env is declared first and is therefore destroyed after it.
    platform::TScopedEnvironment Scoped{Env};
};

TEST_F(OptionsStore, MissingFileGivesEveryDefault) {
    TSettings s;
    s.Load();
    EXPECT_EQ(s.StartupAction, saShowDawnpage);
    EXPECT_FALSE(s.InetConfig);
    EXPECT_EQ(s.ConnectionType, 0);
    EXPECT_TRUE(s.AOLPrompt);
    EXPECT_EQ(s.AOLProgram, "");
    EXPECT_EQ(s.AOLParams, "/s");
    EXPECT_EQ(s.AOLLogin, 0);
    EXPECT_TRUE(s.CheckUpdates);
    EXPECT_EQ(s.UpdateInterval, 1);
    EXPECT_EQ(s.LastUpdateCheck, TSettings::DefaultDate());
    EXPECT_TRUE(s.ShowOffers);
    EXPECT_EQ(s.OfferInterval, 3);
    EXPECT_EQ(s.LastOffer, TSettings::DefaultDate());
    // 0x210000 is date word 33 with time word 0. 33 = 0 << 9 | 1 << 5 | 1, which in DOS format is
    // 1 January 1980 at midnight.
    EXPECT_EQ(platform::DateTimeToDosDateTime(TSettings::DefaultDate()), 0x210000);
}

TEST_F(OptionsStore, SaveWritesAllThirteenKeysInOrder) {
    TSettings s;
    s.StartupAction = saDailyReading;
    s.ConnectionType = 3;
    s.AOLProgram = "C:\\AOL\\aol.exe";
    s.Save();
    // Fields left at their defaults are written too. 2162688 is 0x210000 in decimal, the packed
    // default date.
    EXPECT_EQ(Dir.Read("orinthe.ini"),
              "[GeneralSettings]\nStartupAction=saDailyReading\n\n"
              "[Connections]\nConnectionType=3\nAOLPrompt=1\nAOLProgram=C:\\AOL\\aol.exe\n"
              "AOLParams=/s\nAOLLogin=0\nCheckUpdates=1\nUpdateInterval=1\nShowOffers=1\n"
              "OfferInterval=3\nInetConfig=0\nLastUpdateCheck=2162688\nLastOffer=2162688\n");
}

TEST_F(OptionsStore, SavedOptionsLoadBack) {
    TSettings s;
    s.StartupAction = saDiscussionGroups;
    s.InetConfig = true;
    s.AOLPrompt = false;
    s.AOLLogin = 1;
    s.CheckUpdates = false;
    s.UpdateInterval = 30;
    s.ShowOffers = false;
    s.OfferInterval = 14;
    // Year 1980 + 24, month 2, day 29: a leap day. Time 600 = 18 << 5 | 24 is 00:18:48, because
    // seconds are counted in twos. An even second survives the format, so the exact comparison
    // below can hold.
    s.LastUpdateCheck = *platform::DosDateTimeToDateTime((24 << 9 | 2 << 5 | 29) << 16 | 600);
    s.Save();
    TSettings t;
    t.Load();
    EXPECT_EQ(t.StartupAction, saDiscussionGroups);
    EXPECT_TRUE(t.InetConfig);
    EXPECT_FALSE(t.AOLPrompt);
    EXPECT_EQ(t.AOLLogin, 1);
    EXPECT_FALSE(t.CheckUpdates);
    EXPECT_EQ(t.UpdateInterval, 30);
    EXPECT_FALSE(t.ShowOffers);
    EXPECT_EQ(t.OfferInterval, 14);
    EXPECT_EQ(t.LastUpdateCheck, s.LastUpdateCheck);
    EXPECT_EQ(t.LastOffer, TSettings::DefaultDate());
}

TEST_F(OptionsStore, StoredValuesAsTheyComeFromHandEditedFiles) {
    Dir.Write("orinthe.ini",
              "[GeneralSettings]\nStartupAction=saenterlibrary\n"
              "[Connections]\nAOLLogin=2\nAOLParams=\nConnectionType=300\n"
              "LastUpdateCheck=12345\nLastOffer=banana\nUpdateInterval=7days\n");
    TSettings s;
    s.Load();
    EXPECT_EQ(s.StartupAction, saEnterLibrary);
    EXPECT_EQ(s.AOLLogin, 2);
    EXPECT_EQ(s.AOLParams, "/s");
    EXPECT_EQ(s.ConnectionType, 0);
    // 12345 leaves the upper 16 bits zero, so month and day are both 0 and there is no such date.
    EXPECT_EQ(s.LastUpdateCheck, TSettings::DefaultDate());
    EXPECT_EQ(s.LastOffer, TSettings::DefaultDate());
    // The text must be a number as a whole: 7days is not cut down to 7.
    EXPECT_EQ(s.UpdateInterval, 1);
}

TEST_F(OptionsStore, EmptyStartupActionKeepsTheDefault) {
    Dir.Write("orinthe.ini", "[GeneralSettings]\nStartupAction=\n");
    TSettings s;
    // Differs from the program default, saShowDawnpage, so a field that Load left alone can be
    // told from one it reset.
    s.StartupAction = saDailyDevotional;
    s.Load();
    EXPECT_EQ(s.StartupAction, saDailyDevotional);
}

TEST_F(OptionsStore, UnknownStartupActionRaisesAndLeavesTheFile) {
    const std::string text = "[GeneralSettings]\nStartupAction=saNothing\n[Connections]\n";
    Dir.Write("orinthe.ini", text);
    try {
        InitSettings();
        FAIL() << "no exception";
    } catch (const EInternalException& e) {
        EXPECT_STREQ(e.what(), "\"saNothing\" is not a valid Startup Action");
    }
    // The failed InitSettings left no shared object behind, so asking for it raises as well.
    EXPECT_THROW(Settings(), EInternalException);
    EXPECT_EQ(Dir.Read("orinthe.ini"), text);
}

TEST_F(OptionsStore, DamagedFileGivesDefaultsAndSaveRefusesToOverwriteIt) {
    const std::string damaged = "[Connections]\nUpdateInterval=9\n" + std::string(3, '\0');
    Dir.Write("orinthe.ini", damaged);
    InitSettings();
    // The NUL bytes spoil the file as a whole: the readable 9 before them is not used.
    EXPECT_EQ(Settings().UpdateInterval, 1);
    Settings().UpdateInterval = 5;
    EXPECT_THROW(Settings().Save(), EIniFileError);
    EXPECT_EQ(Dir.Read("orinthe.ini"), damaged);
}

TEST(StartupActions, NamesAndCaptions) {
    struct Case {
        TStartupAction Action;
        const char* Name;
        const char* Caption;
    };
    const Case cases[] = {
        {saShowDawnpage, "saShowDawnpage", "Show Dawnpage Screen"},
        {saEnterLibrary, "saEnterLibrary", "Enter the Library"},
        {saDailyDevotional, "saDailyDevotional", "Daily Devotional"},
        {saDiscussionGroups, "saDiscussionGroups", "Discussion Groups"},
        {saDailyReading, "saDailyReading", "Daily Bible Reading"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartupActionToStr(c.Action), c.Name);
        EXPECT_EQ(StartupActionCaption(c.Action), c.Caption);
        EXPECT_EQ(StrToStartupAction(c.Name), c.Action);
    }
    EXPECT_EQ(StrToStartupAction("SADAILYREADING"), saDailyReading);
    EXPECT_THROW(StrToStartupAction(""), EInternalException);
    // Case is ignored, but blanks are not trimmed.
    EXPECT_THROW(StrToStartupAction("saDailyReading "), EInternalException);
}

}  // namespace
}  // namespace orinthe
