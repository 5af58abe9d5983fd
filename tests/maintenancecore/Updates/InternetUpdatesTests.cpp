/*
 * Checks an update run and its automatic start, with the real work replaced by callbacks in Steps.
 * The program and news callbacks log themselves in Calls and return what the test has preset, and
 * the time is frozen in Now. A test can thus compare which steps ran and in what order, the result
 * bits, and whether the time of the last check was stamped in the settings. The last test hands
 * over copies of the brands and its own callbacks, and checks that the shared state is left alone.
 */
#include "maintenance/Updates/Core/InternetUpdates.h"

#include <gtest/gtest.h>

#include "foundation/Program/Brands.h"
#include "foundation/Program/BrandTypes.h"
#include "maintenancecore/Downloads/OnlineFixture.h"

namespace orinthe {
namespace {

using namespace std::chrono;

class InternetUpdatesTest : public test::OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The file has to exist before InitBrands, which loads the two brands from it.
        Dir.Write("Data/brands.ini", "[100]\nName=First\nPath=a\n[200]\nName=Second\nPath=b\n");
        InitBrands(0, 0);
        // The status is read when the step is called, so a test can change ProgramStatus after
        // SetUp.
        Steps.ProgramUpdate = [this](bool force, bool noPrompt) {
            Calls.push_back(std::string("program") + (force ? " force" : "") +
                            (noPrompt ? " noprompt" : ""));
            return ProgramStatus;
        };
        Steps.NewsUpdate = [this](TBrand& brand) {
            Calls.push_back("news " + brand.Name);
            return brand.ID == NewsBrand ? nsUpdated : nsUpToDate;
        };
        // One fixed time for the whole test, so that a stamp can be compared exactly.
        Steps.Now = [this] { return Now; };
        Settings().LastUpdateCheck = TSettings::DefaultDate();
    }
    void TearDown() override {
        // The reverse of SetUp: the brands go before the base fixture is taken down.
        FreeBrands();
        OnlineFixture::TearDown();
    }
    bool Stamped() const { return Settings().LastUpdateCheck == Now; }

    TInternetUpdateSteps Steps;
    std::vector<std::string> Calls;
    TProgramUpdateStatus ProgramStatus = usUpToDate;
    // 0 matches neither brand, so no news arrives unless a test asks for it.
    int32_t NewsBrand = 0;
    system_clock::time_point Now = system_clock::now();
};

TEST_F(InternetUpdatesTest, ResultBitsOfTheRun) {
    // The calls are compared in order. A started installer or an incomplete program update ends
    // the run before the news; a declined update or a failed check does not. A run for news alone
    // skips the program step and leaves the stamp untouched, so it does not put off the next full
    // check.
    struct TCase {
        const char* name;
        TProgramUpdateStatus program;
        int32_t newsBrand;
        bool newsOnly;
        uint8_t bits;
        std::vector<std::string> calls;
        bool stamped;
    } cases[] = {
        {"up to date", usUpToDate, 0, false, 0, {"program", "news First", "news Second"}, true},
        {"news of the second brand", usUpToDate, 200, false, kUpdateNewsArrived,
         {"program", "news First", "news Second"}, true},
        // The caller ends the program: nothing else runs and nothing is stamped.
        {"installer started", usUpdated, 200, false, kUpdateInstallerStarted, {"program"}, false},
        {"incomplete", usIncomplete, 0, false, kUpdateIncomplete, {"program"}, false},
        {"declined", usUnwanted, 0, false, kUpdateDeclined,
         {"program", "news First", "news Second"}, true},
        // A failed program check still stamps the run, or every start would run it again.
        {"check failed", usCheckFailed, 0, false, kUpdateCheckFailed,
         {"program", "news First", "news Second"}, true},
        {"news only", usUpToDate, 100, true, kUpdateNewsArrived, {"news First", "news Second"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calls.clear();
        // Takes back the stamp of the case before, which would otherwise pass for one made by this
        // case.
        Settings().LastUpdateCheck = TSettings::DefaultDate();
        ProgramStatus = c.program;
        NewsBrand = c.newsBrand;
        EXPECT_EQ(CheckForUpdates(false, false, c.newsOnly, Steps), c.bits);
        EXPECT_EQ(Calls, c.calls);
        EXPECT_EQ(Stamped(), c.stamped);
    }
    NewsBrand = 0;
    // A fetched catalogue sets a bit, while an incomplete one adds none and so looks like an
    // up-to-date one. The zeros are written as uint8_t because a braced list needs pairs of one
    // type.
    for (const auto& [status, bits] :
         {std::pair{csUpdated, kUpdateCatalogFetched}, std::pair{csUpToDate, uint8_t{0}},
          std::pair{csIncomplete, uint8_t{0}}}) {
        // Copies the structured binding, so that the stored step does not refer to the loop's
        // variable.
        Steps.CatalogUpdate = [status = status] { return status; };
        EXPECT_EQ(CheckForUpdates(false, false, false, Steps), bits) << CatalogStatusName(status);
    }

    // Bits 2 and 4, alone or together, still allow the up-to-date report. The higher ones tried
    // below do not, and 0x42 shows that a lower bit beside one changes nothing.
    for (uint8_t bits : {0, 2, 4, 6}) EXPECT_TRUE(ReportsUpToDate(bits)) << int(bits);
    for (uint8_t bits : {0x10, 0x20, 0x40, 0x42}) EXPECT_FALSE(ReportsUpToDate(bits)) << int(bits);
}

TEST_F(InternetUpdatesTest, TheAutomaticCheckHonoursShiftTheOptionsAndTheInterval) {
    // A held shift key or the switched-off option stops the check even after ten days. A restart
    // overrides both the option and the interval: the last case runs with the check switched off
    // and a check made a minute ago.
    struct TCase {
        const char* name;
        bool shift;
        bool checkUpdates;
        int32_t interval;
        int32_t daysAgo;
        bool restarted;
        bool runs;
    } cases[] = {
        {"shift held", true, true, 1, 10, false, false},
        {"switched off", false, false, 1, 10, false, false},
        {"two of three days", false, true, 3, 2, false, false},
        {"three of three days", false, true, 3, 3, false, true},
        {"restarted within the interval", false, false, 3, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Calls.clear();
        Settings().CheckUpdates = c.checkUpdates;
        Settings().UpdateInterval = c.interval;
        // The extra minute puts the last check just past the whole days: 72 hours and a minute
        // reach an interval of three days, 48 hours and a minute do not.
        Settings().LastUpdateCheck = Now - hours(24 * c.daysAgo) - minutes(1);
        AutoCheckForUpdates(c.restarted, false, c.shift, Steps);
        EXPECT_EQ(!Calls.empty(), c.runs);
        if (c.runs) {
            // After a restart the program step runs without prompting; neither case forces it.
            EXPECT_EQ(Calls[0], c.restarted ? "program noprompt" : "program");
        }
    }
    // No dialog: only the busy text of the server test.
    for (const auto& call : UI.Calls) EXPECT_TRUE(call.rfind("busy", 0) == 0 || call == "idle") << call;
}

TEST_F(InternetUpdatesTest, NoConnectionTypeTellsOnceAndFails) {
    Settings().ConnectionType = 3;
    // With this connection type the automatic check gives up silently, with no failure bit and no
    // message.
    EXPECT_EQ(AutoCheckForUpdates(false, false, false, Steps), 0);
    EXPECT_TRUE(UI.Calls.empty());
    // An asked-for check fails both times, but the user is told just once. No step runs and
    // nothing is stamped, so the interval does not start.
    EXPECT_EQ(CheckForUpdates(false, false, false, Steps), kUpdateCheckFailed);
    EXPECT_EQ(CheckForUpdates(false, false, false, Steps), kUpdateCheckFailed);
    ASSERT_EQ(UI.Calls.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this tests for a
    // prefix.
    EXPECT_EQ(UI.Calls[0].rfind("denied: ", 0), 0u);
    EXPECT_TRUE(Calls.empty());
    EXPECT_FALSE(Stamped());
}

TEST_F(InternetUpdatesTest, SkippingForTheIntervalStampsTheCheck) {
    Settings().UpdateInterval = 1;
    auto down = ServerDown();
    // Keeps the wait for the unreachable server short.
    SetServerTestTimeout(milliseconds(500));
    // The user puts the check off to the next interval: no step runs, yet the time is stamped, or
    // the next start would ask again.
    UI.RequiredChoice = TConnectionChoice::TryNextInterval;
    EXPECT_EQ(AutoCheckForUpdates(false, false, false, Steps), 0);
    EXPECT_TRUE(Stamped());
    EXPECT_TRUE(Calls.empty());
}

// A run off the GUI thread: what it finds goes to the caller, the shared state stays as it was.
TEST_F(InternetUpdatesTest, ARunOnACopyOfTheBrandsChangesNoSharedState) {
    Steps.NewsUpdate = [this](TBrand& brand) {
        Calls.push_back("news " + brand.Name);
        // Marks the brand the step was given, which has to be the copy and not the shared one.
        if (brand.ID == 200) brand.NewsArrived = true;
        return brand.ID == 200 ? nsUpdated : nsUpToDate;
    };
    std::vector<TBrand> copies = {BrandList()->GetBrand(0), BrandList()->GetBrand(1)};
    // The changed name shows up in Calls and so proves that the run works on the copies.
    copies[0].Name = "First (copy)";
    Steps.Brands = copies;
    std::vector<int32_t> arrived;
    std::vector<system_clock::time_point> stamps;
    Steps.NewsArrived = [&](int32_t index) { arrived.push_back(index); };
    // With this callback set, the time goes to the caller and the setting stays as it was.
    Steps.Stamp = [&](system_clock::time_point checked) { stamps.push_back(checked); };
    EXPECT_EQ(CheckForUpdates(false, false, false, Steps), kUpdateNewsArrived);
    EXPECT_EQ(Calls, (std::vector<std::string>{"program", "news First (copy)", "news Second"}));
    // The callback gets the position in the list, not the brand's number: brand 200 is at index 1.
    EXPECT_EQ(arrived, std::vector<int32_t>{1});
    EXPECT_EQ(stamps, std::vector<system_clock::time_point>{Now});
    EXPECT_FALSE(BrandList()->GetBrand(1).NewsArrived);
    EXPECT_FALSE(Stamped());
}

}  // namespace
}  // namespace orinthe
