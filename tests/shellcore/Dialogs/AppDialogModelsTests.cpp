// The Qt-free halves of the application dialogs: wizard navigation, the program settings model,
// the video page, reminders, support text and the diagnostics report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/Core/HelpVideosModels.h"
#include "shell/Dialogs/Core/OptionsModels.h"
#include "shell/Dialogs/Core/Reminders.h"
#include "shell/Dialogs/Core/SupportInfos.h"
#include "shell/Dialogs/Core/WizardNavigators.h"
#include "shellcore/ShellCoreFixtures.h"

namespace orinthe {
namespace {

using ::testing::ElementsAre;

// Wizard navigation ------------------------------------------------------------------------------

class TRecordingWizard : public TWizardNavigator {
  public:
    using TWizardNavigator::TWizardNavigator;
    // The hooks share one log with the page switch a test may install, so a single comparison
    // checks both which calls were made and their order.
    void PageShown(int32_t page) override { Log.push_back("shown " + std::to_string(page)); }
    // The attempt is logged before the answer is given, so a refused page still leaves its
    // "validate" entry.
    bool ValidatePage(int32_t page) override {
        Log.push_back("validate " + std::to_string(page));
        return page != RefusedPage;
    }
    // The base class is asked first and its answer is replaced only for a forward step from
    // LastPage. Backward steps keep the base order, so Back works the same in a shortened wizard.
    int32_t GetNextPage(int32_t page, TWizardDirection direction) override {
        const int32_t next = TWizardNavigator::GetNextPage(page, direction);
        return direction == TWizardDirection::wdForward && page == LastPage ? kWizardPastLast
                                                                            : next;
    }
    // Puts page, caption and Back state in one string, so one comparison covers all three: "1 Next
    // >> back" is page 1 with Back enabled, "0 Finish" is page 0 with Back disabled.
    std::string State() const {
        const TWizardButtons& b = Buttons();
        return std::to_string(Current()) + " " + b.NextCaption + (b.BackEnabled ? " back" : "");
    }
    std::vector<std::string> Log;
    // Pages count from 0, so -1 matches none: by default no page is refused and none is made the
    // last.
    int32_t RefusedPage = -1;
    int32_t LastPage = -1;
};

TEST(WizardNavigator, ButtonsFollowThePageOrder) {
    TRecordingWizard one(1);
    one.Show();
    EXPECT_EQ(one.State(), "0 Finish");
    EXPECT_TRUE(one.Buttons().IsFinish);
    // Next returns true only when it finishes the wizard. A plain move gives false, and so does a
    // refused page further down, so the result alone does not tell those two apart.
    EXPECT_TRUE(one.Next());  // Finish

    TRecordingWizard three(3);
    three.Show();
    EXPECT_EQ(three.State(), "0 Next >>");
    EXPECT_FALSE(three.Next());
    EXPECT_EQ(three.State(), "1 Next >> back");
    EXPECT_FALSE(three.Next());
    EXPECT_EQ(three.State(), "2 Finish back");
    three.Back();
    EXPECT_EQ(three.State(), "1 Next >> back");
    // The step back from page 2 adds just "shown 1": going back shows the page again but validates
    // nothing.
    EXPECT_THAT(three.Log, ElementsAre("shown 0", "validate 0", "shown 1", "validate 1", "shown 2",
                                       "shown 1"));

    // 255 on page 1 of four makes page 1 the last.
    TRecordingWizard four(4);
    four.LastPage = 1;
    four.Show();
    four.Next();
    EXPECT_EQ(four.State(), "1 Finish back");
}

TEST(WizardNavigator, PageShownRunsAfterThePageIsOnTheScreen) {
    TRecordingWizard w(3);
    int32_t onScreen = -1;
    w.SetPageSwitch([&](int32_t page) {
        onScreen = page;
        // The caption is read at the moment of the switch, not afterwards. On the first Show it is
        // still empty, which is why the first expected entry ends in a space.
        w.Log.push_back("switch " + std::to_string(page) + " " + w.Buttons().NextCaption);
    });
    w.LastPage = 1;
    w.Show();
    w.Next();
    w.Back();
    // The buttons are already those of the new page when it goes on the screen.
    EXPECT_THAT(w.Log, ElementsAre("switch 0 ", "shown 0", "validate 0", "switch 1 Finish",
                                   "shown 1", "switch 0 Next >>", "shown 0"));
    EXPECT_EQ(onScreen, 0);
}

TEST(WizardNavigator, ARefusedPageStaysAndBackNeverValidates) {
    TRecordingWizard w(3);
    w.Show();
    w.Next();
    // The refusal is set once page 1 is reached, and the log is cleared so that it holds the
    // refused attempt alone: "validate 1" with no "shown" after it.
    w.RefusedPage = 1;
    w.Log.clear();
    EXPECT_FALSE(w.Next());
    EXPECT_EQ(w.State(), "1 Next >> back");
    EXPECT_THAT(w.Log, ElementsAre("validate 1"));
    w.Log.clear();
    // RefusedPage is still 1 here, so leaving the page shows that Back does not ask ValidatePage.
    w.Back();
    EXPECT_THAT(w.Log, ElementsAre("shown 0"));
    w.Back();  // -1: nothing
    EXPECT_EQ(w.State(), "0 Next >>");
}

// Program settings -------------------------------------------------------------------------------

TEST(OptionsModel, LoadsStoresAndKeepsWhatThisSystemCannotUse) {
    TSettings s;
    s.StartupAction = saDailyReading;
    s.CheckUpdates = false;
    s.UpdateInterval = 12;
    // Both 99 here and the login value 7 below are out of range. Loading brings them down to
    // kMaxInterval and 2, and the stored settings then carry the corrected login value.
    s.OfferInterval = 99;
    s.ConnectionType = ctAOL;
    s.AOLLogin = 7;
    s.AOLParams = "/x";
    s.InetConfig = false;
    TOptionsModel m = LoadOptionsModel(s, "/lib/");
    EXPECT_EQ(m.OfferInterval, kMaxInterval);
    EXPECT_EQ(m.AOLLogin, 2);
    // CheckUpdates is off, so the interval cannot be edited, yet its value 12 must still survive
    // the round trip.
    EXPECT_FALSE(m.UpdateIntervalEnabled());
    EXPECT_FALSE(m.LibraryChanged());
    // The target starts as a copy of the source, so a field that storing leaves alone also
    // compares equal. InetConfig and AOLLogin are the ones that differ from the source and so
    // prove a write.
    TSettings stored = s;
    StoreOptionsModel(m, stored);
    EXPECT_TRUE(stored.InetConfig);
    EXPECT_EQ(stored.ConnectionType, ctAOL);
    EXPECT_EQ(stored.AOLParams, "/x");
    EXPECT_EQ(stored.AOLLogin, 2);
    EXPECT_EQ(stored.UpdateInterval, 12);
    EXPECT_EQ(stored.StartupAction, saDailyReading);
}

TEST(OptionsModel, LibraryFoldersCompareExactly) {
    struct Case {
        const char* chosen;
        const char* shown;
        bool changed;
    } cases[] = {
        {"/lib", "/lib/", false},    {"/lib/", "/lib/", false},
        {"/Lib", "/Lib/", true},  // another case is another folder here
        {"/other", "/other/", true}, {"", "/lib/", false},
    };
    for (const Case& c : cases) {
        // Choosing a folder changes the model, so each case loads a fresh one with "/lib/" as the
        // folder to compare against.
        TOptionsModel m = LoadOptionsModel(TSettings(), "/lib/");
        // A chosen folder gains its closing slash before the comparison: "/lib" becomes "/lib/"
        // and counts as unchanged. An empty choice keeps the folder already shown.
        m.ChooseLibraryFolder(c.chosen, m.LibraryFolder);
        EXPECT_EQ(m.LibraryFolder, c.shown) << c.chosen;
        EXPECT_EQ(m.LibraryChanged(), c.changed) << c.chosen;
    }
}

// Videos ---------------------------------------------------------------------------------------

constexpr const char* kVideosXml = R"(<helpvideos>
  <options>
    <extensions><extension name="webm" player="a"/><extension name="mp4" player="b"/></extensions>
    <baseurl>videos.example.org/help/</baseurl>
  </options>
  <videos>
    <video filename="Intro Tour"><title>Intro &amp; Tour</title><description>First</description></video>
    <video filename="intro"><title>Online</title><description>Second</description></video>
  </videos>
</helpvideos>)";

TEST(HelpVideos, ThePageUsesTheFirstExtensionFoundAndOnlineLinksOtherwise) {
    const THelpVideos v = ParseHelpVideos(kVideosXml, "helpvideos.xml");
    EXPECT_THAT(ExtensionLines(v), ElementsAre("webm=a", "mp4=b"));
    // Both files exist, and the set sorts mp4 before webm. The page must still link the webm,
    // because the order of the extensions in the XML decides. No file exists for "intro", so that
    // video gets the online link.
    const std::set<std::string> files = {"Intro Tour.mp4", "Intro Tour.webm"};
    const std::string page =
        ProduceVideoPage("<h1><#ProgramName></h1><#videolist><#Unknown x=1>.", v,
                         [&](const std::string& name) { return files.count(name) > 0; });
    EXPECT_EQ(page,
              "<h1>Orinthe</h1>"
              "<p><span class=\"videotitle\"><a href=\"play://Intro Tour.webm\">Intro &amp; "
              "Tour</a></span><br><span class=\"videodescription\">First</span></p>\r\n"
              "<p><span class=\"videotitle\">Online</span>&nbsp; <span class=\"sm\">(<a "
              "href=\"http://videos.example.org/help/intro.html\" target=\"blank\">Watch "
              "online.</a>)</span><br><span class=\"videodescription\">Second</span></p>\r\n.");
}

TEST(HelpVideos, BadListsRaiseAndLinksAreClassified) {
    // An unclosed root, a list without videos and a foreign root element must all end in the same
    // exception type.
    for (const char* bad :
         {"<helpvideos><options/>", "<helpvideos><options/></helpvideos>", "<other/>"})
        EXPECT_THROW(ParseHelpVideos(bad, "x.xml"), EInternalException) << bad;
    struct Case {
        const char* href;
        TVideoLinkKind kind;
        const char* file;
    } cases[] = {
        {"play://Intro Tour.webm", TVideoLinkKind::vlPlay, "Intro Tour.webm"},
        {"exit:", TVideoLinkKind::vlExit, ""},
        {"http://x/y.html", TVideoLinkKind::vlFollow, ""},
    };
    for (const Case& c : cases) {
        const TVideoLink link = ClassifyVideoLink(c.href);
        EXPECT_EQ(link.Kind, c.kind) << c.href;
        EXPECT_EQ(link.File, c.file) << c.href;
    }
}

// Reminders -----------------------------------------------------------------------------------

TEST(Reminders, TheSwitchIsStoredOnlyAfterOKWithTheBoxChecked) {
    test::TUserFolderFixture user;
    struct Case {
        bool ok, checked, stored;
    } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    // The order of the cases matters: the one that stores the switch comes last, because the file
    // read after the loop must still contain it.
    for (const Case& c : cases) {
        TDesktop desktop("Reminding");
        desktop.SaveSettings();
        auto reminders = desktop.OpenCategory(kRemindersCategory);
        // The cases share one desktop name and so one stored section; erasing it makes each case
        // start with the reminder on.
        reminders->EraseSection();
        EXPECT_FALSE(ReminderSwitchedOff(*reminders, TReminderMessage::rmReplaceBook));
        ReminderClosed(*reminders, TReminderMessage::rmReplaceBook, c.ok, c.checked);
        // The category is opened again instead of asking the object that took the change.
        EXPECT_EQ(ReminderSwitchedOff(*desktop.OpenCategory(kRemindersCategory),
                                      TReminderMessage::rmReplaceBook),
                  c.stored);
    }
    EXPECT_NE(user.Read("Desktops/Reminding/Reminders.ini").find("rmReplaceBook=1"),
              std::string::npos);
    // The switch belongs to one desktop: turning the reminder off in "Reminding" leaves it on
    // here.
    TDesktop other("Other");
    other.SaveSettings();
    EXPECT_FALSE(ReminderSwitchedOff(*other.OpenCategory(kRemindersCategory),
                                     TReminderMessage::rmReplaceBook));
    // The key is the enumerator's own name, and it is what the ini file holds. A changed key would
    // no longer find switches users have already stored.
    EXPECT_EQ(ReminderKey(TReminderMessage::rmPendingBookInstalls), "rmPendingBookInstalls");
}

// Support information and diagnostics ------------------------------------------------------------

TEST(SupportInfo, LinesInOrderWithUnknownsMarked) {
    TSupportFacts f;
    f.ProgramFile = "orinthe";
    f.Version = "4.0.0.0";
    f.InstallID = "ID";
    f.ExePath = "/opt/o/";
    f.CatalogFormat = 3;
    f.Interface = "resources";
    f.OSName = "Linux 6.1";
    f.OSExtra = "Debian";
    auto lines = SupportInfoLines(f);
    // A fact left unset keeps its line, as index 8 shows with "(not found)", so the later indexes
    // stay put. The free space line is the exception: it appears once a folder is given.
    EXPECT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "orinthe 4.0.0.0");
    EXPECT_EQ(lines[2], "Exe path = /opt/o/");
    EXPECT_EQ(lines[8], "Expected catalog format = (not found)");
    EXPECT_EQ(lines[9], "Catalog format = 3");
    EXPECT_EQ(lines[11], "Interface: resources");
    EXPECT_EQ(lines[12], "------ System Information ------");
    EXPECT_EQ(lines[13], "OS version = Linux 6.1");
    EXPECT_EQ(lines[14], "OS extra = Debian");
    f.FreeSpaceFolder = "/opt/o/";
    // 5 * 1048576 + 12 bytes is a little over 5 MB; the division drops the remaining 12 bytes.
    f.FreeBytes = 5ull * 1048576 + 12;
    EXPECT_EQ(SupportInfoLines(f).back(), "Free space on /opt/o/ = 5 MB");
}

// Queues each check instead of answering it, so a test can look at the report while an answer is
// outstanding and then release the answers with AnswerAll.
class TFakeChecker : public IConnectionChecker {
  public:
    void Check(const std::string& url, std::function<void(bool)> done) override {
        Asked.push_back(url);
        // The result is fixed when the check is asked, by whether the address contains "good". The
        // callback is captured by copy, since it runs after Check has returned.
        Pending.push_back([done, ok = url.find("good") != std::string::npos] { done(ok); });
    }
    void AnswerAll() {
        // An answer may start the next check, which adds to Pending during the call. The entry is
        // therefore copied out and erased before it runs, and the loop tests the queue afresh:
        // with two addresses it holds one entry, twice.
        while (!Pending.empty()) {
            auto next = Pending.front();
            Pending.erase(Pending.begin());
            next();
        }
    }
    std::vector<std::string> Asked;
    std::vector<std::function<void()>> Pending;
};

TEST(Diagnostics, TheConnectionTestChecksEachAddressInTurn) {
    for (uint8_t type : {0, 1, 2, 3}) {
        auto report = std::make_shared<TDiagnosticReport>("4.0.0.0", "Linux");
        TFakeChecker checker;
        std::vector<std::string> messages;
        // The clock always gives "T", which makes the begin and end lines predictable.
        RunConnectionTest(
            report, type, {"http://good/", "http://bad/"}, checker, [] { return std::string("T"); },
            [&](const std::string& m) { messages.push_back(m); });
        // The first check waits for its answer: nothing blocks, the second is not asked yet.
        EXPECT_EQ(checker.Asked.size(), 1u);
        EXPECT_TRUE(report->Running());
        // Copying is allowed even while the test is still running.
        EXPECT_TRUE(report->CopyEnabled());
        checker.AnswerAll();
        // Three heading lines come first, then the block of the test, closed by an empty line.
        // Each result ends up on the same line as its attempt.
        EXPECT_THAT(report->Lines(),
                    ElementsAre("Orinthe 4.0.0.0", "Linux", "",
                                "**** Begin: Internet Connection Test - T ****",
                                "Connection Type: " + ConnectionTypeName(type),
                                "Attempting to connect to http://good/: Pass",
                                "Attempting to connect to http://bad/: Fail",
                                "**** End: Internet Connection Test - T ****", ""));
        EXPECT_THAT(messages, ElementsAre("Internet Connection Test complete."));
        EXPECT_FALSE(report->Running());
    }
    EXPECT_EQ(ConnectionTypeName(1), "Dial-up");
    EXPECT_EQ(ConnectionTypeName(3), "None");
}

TEST(Diagnostics, TwoTestsInARowEachAddTheirOwnLines) {
    auto report = std::make_shared<TDiagnosticReport>("4", "L");
    TFakeChecker checker;
    for (int i = 0; i < 2; ++i) {
        // The empty last argument is a run without a message callback; it must complete all the
        // same.
        RunConnectionTest(report, 0, {"http://good/"}, checker, [] { return std::string("T"); },
                          {});
        checker.AnswerAll();
    }
    // Three heading lines are written once, then each run adds five: begin, connection type, one
    // address, end and an empty line, 13 in all.
    EXPECT_EQ(report->Lines().size(), 3u + 2 * 5);
    EXPECT_TRUE(report->CopyEnabled());
    // The second argument is the indent level, two spaces for each, so level 2 puts four spaces
    // before the text.
    report->Add("x", 2);
    EXPECT_EQ(report->Lines().back(), "    x");
}

}  // namespace
}  // namespace orinthe
