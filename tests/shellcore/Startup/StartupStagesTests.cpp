/*
 * Runs the start-up stages against a fake host, a fake shell and replaceable services, then checks
 * the start-up log, the posted messages, the prompts and the files left on disk. A test builds a
 * TStartupStages and runs stage 0, which posts stage 1; stage 1 posts stage 2, and the start-up
 * checks come behind that. Some tests let the shell's queue deliver these messages, while others
 * clear the queue and call stage 1 directly to look at it alone. Callbacks such as the restore,
 * the update check or the offers can be kept and answered later, which shows what waits for them.
 * Log folder, paths, settings, brands and library access are process-wide, so the tests and the
 * fixture put them back by hand.
 */
#include "shell/Startup/Core/StartupStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Library/LibraryManagers.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/ProgramStrings.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/MorvaPaths.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "support/FakeShell.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Records what the stages ask of the main window. The flags only ever go from false to true in
// here, so a test that runs several cases either makes a new host for each or resets the flag it
// checks.
class TFakeHost : public IStartupHost {
  public:
    void SetCaption(const std::string& caption) override { Caption = caption; }
    void SetGenericIcon() override { GenericIcon = true; }
    void LoadWindowPosition() override {}
    void ShowMainWindow() override { Shown = true; }
    void PrepareMainWindow() override {
        // The one way to make a host call fail: the text thrown here is expected to reach the user
        // as a prompt, while stage 2 carries on.
        if (PrepareThrows) throw EInternalException("menus broke");
    }
    void CloseMainWindow() override { Closed = true; }
    void Terminate() override { Terminated = true; }

    std::string Caption;
    bool GenericIcon = false;
    bool Shown = false;
    bool Closed = false;
    bool Terminated = false;
    bool PrepareThrows = false;
};

// Services a test gives one by one: an empty slot is not there. The maintenance services are
// there once one of them is given; the others then answer at once with nothing.
class TServiceSlots : public IStartupServices, public IStartupMaintenance {
  public:
    // The slots are looked at when a call arrives, not when the object is built, so a test may
    // fill them at any moment before the step that uses them. What a slot captures by reference
    // has to live as long as the stages can call it.
    std::function<void()> Detect;
    std::function<std::optional<TStartPage>(const TBrand&, int32_t)> Page;
    std::function<TStartScreenResult(const std::vector<TStartPage>&, int32_t)> Screen;
    std::function<void(TLibraryManager&)> LibraryServices;
    std::function<void(const TActivityCommand&)> Activity;
    std::function<void(const std::vector<std::string>&, TRestoreDone)> Restore;
    std::function<void()> Recover;
    std::function<void(std::function<void()>)> RecoverLater;
    std::function<void(bool, TUpdateCheckDone)> UpdateCheck;
    std::function<void(bool, bool, TOffersDone)> Offers;

    void DetectLibraryAccess() override {
        // An empty slot falls back to the base class instead of doing nothing, so tests without it
        // still get the normal detection. The call names the base class because a plain call would
        // come back to this override and recurse without end.
        if (Detect)
            Detect();
        else
            IStartupServices::DetectLibraryAccess();
    }
    std::optional<TStartPage> StartPage(const TBrand& brand, int32_t index) override {
        // No page for any index means there is nothing to put on a start screen; a test that wants
        // the screen has to fill Page as well as Screen.
        return Page ? Page(brand, index) : std::nullopt;
    }
    TStartScreenResult ShowStartScreen(const std::vector<TStartPage>& pages,
                                       int32_t index) override {
        return Screen ? Screen(pages, index) : TStartScreenResult{};
    }
    void InitLibraryServices(TLibraryManager& library) override {
        if (LibraryServices) LibraryServices(library);
    }
    bool RunActivity(const TActivityCommand& command) override {
        // False tells the caller that nobody took the command, as opposed to a command that ran.
        if (!Activity) return false;
        Activity(command);
        return true;
    }
    IStartupMaintenance* Maintenance() override {
        // The object is its own maintenance service. Page, Screen, Activity, Detect and
        // LibraryServices do not count here: with only Activity set the result is null, while with
        // only Recover set the restore, the update check and the offers exist too and answer at
        // once.
        return Restore || Recover || RecoverLater || UpdateCheck || Offers ? this : nullptr;
    }
    void RestoreData(const std::vector<std::string>& lines, TRestoreDone done) override {
        // The text given to done is the error, and an empty one means success. A slot may also
        // keep done and call it later, or throw instead of calling it.
        if (Restore)
            Restore(lines, std::move(done));
        else
            done("");
    }
    void RecoverInstalls(std::function<void()> done) override {
        // Recover only watches the call, and done still follows in the same call. RecoverLater
        // takes done over and must call it itself, or the start stays where it is. With both set,
        // Recover runs first.
        if (Recover) Recover();
        if (RecoverLater)
            RecoverLater(std::move(done));
        else
            done();
    }
    void AutoCheckForUpdates(bool restarted, TUpdateCheckDone done) override {
        if (UpdateCheck)
            UpdateCheck(restarted, std::move(done));
        else
            done(0, "");
    }
    void ShowOffers(bool ask, bool all, TOffersDone done) override {
        if (Offers)
            Offers(ask, all, std::move(done));
        else
            done(-1);
    }
    void RefreshFontStates() override {}
};

// A program folder, a user folder and a library on disk, with a registry file naming them.
class StartupFixture : public ::testing::Test {
  protected:
    StartupFixture() {
        // The folder strings keep their trailing slash, because tests and log lines append file
        // names to them directly.
        Program = Dir.Folder() + "prog/";
        User = Dir.Folder() + "user/";
        Lib = Dir.Folder() + "lib/";
        for (const auto& f : {Program, User, Lib}) std::filesystem::create_directories(f);
        Env.Variables["ORINTHE_HOME"] = Program;
        Env.Variables["ORINTHE_USER_HOME"] = User;
        Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
        Env.Executable = Program + "orinthe";
        // Has to follow the assignment of Lib, whose path goes into the registry file.
        WriteRegistry();
        // Sends the start-up log to the user folder, which is where LogLines reads it.
        SetLogFolder(User);
    }
    // Undoes the process-wide state a start leaves behind, since the next test may run in the same
    // process. The body runs before the members are destroyed, so the fake environment is still in
    // place while the paths are reset.
    ~StartupFixture() override {
        SetLogFolder("");
        ResetMorvaPaths();
        SetLinkServerHost("");
        SetLibraryAccess(laWritable);
    }

    // Names the library folder the constructor made, and shared, documents and downloads folders
    // that it did not make. Tests for a start without a registry delete this file again.
    void WriteRegistry() {
        Dir.Write("registry.ini", "[Morva]\nSharedFolder=" + Dir.Folder() +
                                      "shared/\nLibraryFolder=" + Lib +
                                      "\nMyDocumentsFolder=" + Dir.Folder() +
                                      "docs/\nMyDownloadsFolder=" + Dir.Folder() + "dl/\n");
    }

    // Runs a whole start: stage 0, then every posted stage.
    void Start(TStartupStages& stages) {
        // The handlers hold the stages by reference while the shell belongs to the fixture, so no
        // message may be delivered once the test's stages are gone.
        Shell.Handlers[TShellMessage::smStartupStage1] = [&] { stages.RunStage1(); };
        Shell.Handlers[TShellMessage::smStartupStage2] = [&] { stages.RunStage2(); };
        Shell.Handlers[TShellMessage::smStartupChecks] = [&] { stages.RunStartupChecks(); };
        // When stage 0 reports failure nothing is delivered. A message without a handler, such as
        // the desktop load, can still be counted afterwards.
        if (stages.RunStage0()) Shell.RunQueued();
    }

    // The start-up log without its two header lines.
    std::vector<std::string> LogLines() {
        // Reads the file again at each call, so a test can look at the log in the middle of a
        // start. A log with fewer than two lines comes back as it is.
        std::istringstream in(Dir.Read("user/startup.log"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= 2) lines.erase(lines.begin(), lines.begin() + 2);
        return lines;
    }

    // The order of these members matters: each scoped override is declared after the fake it
    // refers to and so is destroyed first. The folder comes first and outlives all that may still
    // use files in it.
    test::TTempDir Dir;
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment UseEnv{Env};
    TRecordingPrompter Prompter;
    TScopedUserPrompter UsePrompter{Prompter};
    test::TFakeShell Shell;
    TFakeHost Host;
    std::string Program, User, Lib;
};

// Pins down the complete log of a start with no services given. A step that is added, dropped or
// moved has to be changed in this list too. The line "  (not available)" follows a step for which
// no work was provided.
TEST_F(StartupFixture, EveryStageWritesItsLinesInOrder) {
    TStartupStages stages(Host, Shell);
    Start(stages);
    const std::string shared = Dir.Folder() + "shared/";
    // The paths come from the fixture's registry file, except for the program folder, which comes
    // from the environment, and the catalog, which is the shared folder plus "Products/".
    const std::vector<std::string> expected = {
        "Version = 4.0.0.0",
        "InitMorvaPaths (1)",
        "Internal Updates - 1",
        "Internal Updates - 2",
        "Internal Updates - 3",
        "Internal Updates - 4",
        "Reg Updates Needed:",
        "InitMorvaPaths (2)",
        "Exe path = " + Program,
        "Lib path = " + Lib,
        "Shared path = " + shared,
        "Catalog path = " + shared + "Products/",
        "MyDocs path = " + Dir.Folder() + "docs/",
        "MyDlds path = " + Dir.Folder() + "dl/",
        "InitAppLog",
        "InitPropertyStreams()",
        "InitSettings()",
        "InitBrands()",
        "Active brand = Fennick Software",
        "InitServers()",
        "No Internet config detected.",
        "  (not available)",
        "Init Smartlink browser",
        "InitCurrentUsers()",
        "InitAppData()",
        "InitWindowing()",
        "InitContentSyncing()",
        "InitFileNotifiers()",
        "InitFontManager()",
        "  (not available)",
        "VerifyLibraryMedia()",
        "InitLibrary()",
        "InitGlobalEvents()",
        "InitFileOpeners()",
        "InitURLs()",
        "  (not available)",
        "InitMonitors()",
        "InitHistory()",
        "InitBookmarks()",
        "  (not available)",
        "InitSmartLinks()",
        "  (not available)",
        "InitStrongsMap()",
        "  (not available)",
        "InitContentServices()",
        "InitDownloadManager()",
        "  (not available)",
        "VerifyInstallID()",
        "InitToolbarManager - " + Program + "resources",
        "  (not available)",
        "InitHighlighting()",
        "  (not available)",
        "InitDesktops()",
        "InitQueries()",
        "InitBibleServer()",
        "ShowStartupScreen()",
        "Startup Activity = read",
        "LoadWindowPosition",
        "InitToolBars",
        "  (not available)",
        "Creating main toolbar",
        "  (not available)",
        "Show",
        "CreateNavigator",
        "  (not available)",
        "CreateCommunityPages",
        "  (not available)",
        "ApplyDesktopView",
        "  (not available)",
        "LoadDesktopSettings",
        "  (not available)",
        "Creating cache folder",
        "TextSize",
        "  (not available)",
        "CheckOR2Conversion",
        "Checking installed fonts.",
    };
    EXPECT_EQ(LogLines(), expected);
    EXPECT_EQ(Host.Caption, "Orinthe 4 - ");
    EXPECT_TRUE(Host.Shown);
    EXPECT_EQ(stages.Stage1End(), TStage1End::seShown);
    EXPECT_TRUE(stages.Initialized());
    EXPECT_TRUE(std::filesystem::is_directory(User + "Cache"));
    // Reports the text of each unexpected prompt first, as the check below would only say that the
    // list is not empty.
    for (const auto& p : Prompter.Prompts) ADD_FAILURE() << p.Text;
    EXPECT_TRUE(Prompter.Prompts.empty());
    // Stage 2 asked for the desktop load.
    EXPECT_EQ(Shell.CountOf(TShellMessage::smLoadDesktop), 1);
    // Comes after the checks, since it takes down what the start has built.
    stages.FreeManagers();
}

// Steps are provided by their key: a name does not compile.
template <typename Key>
concept ProvidedBy = requires(TStartupSequencer& s, Key key) {
    s.Provide(key, std::function<void()>());
};
// The positive case gives the two negative ones their meaning: if Provide changed its signature,
// the concept would be false for any key and the negatives would pass without proving anything.
static_assert(ProvidedBy<TStartupStep>);
static_assert(!ProvidedBy<const char*>);
static_assert(!ProvidedBy<std::string>);

// Stage 0 alone decides about the icon. The queue is never run here, so the stage 1 messages left
// in the shared shell do not reach stages that are already destroyed.
TEST_F(StartupFixture, OnlyTheGenericSwitchSetsTheStockIcon) {
    for (const bool generic : {false, true}) {
        SCOPED_TRACE(generic ? "-generic" : "no switch");
        // Has to be alive while stage 0 runs, and puts the command line back at the end of each
        // round.
        TScopedCommandLine line(generic ? std::vector<std::string>{"-generic"}
                                        : std::vector<std::string>{});
        TFakeHost host;
        TStartupStages stages(host, Shell);
        ASSERT_TRUE(stages.RunStage0());
        EXPECT_EQ(host.GenericIcon, generic);
        stages.FreeManagers();
    }
}

// Work is provided before the start, as a step looks for it when its turn comes.
TEST_F(StartupFixture, AProvidedStepRunsInPlaceOfTheMissingOne) {
    TStartupStages stages(Host, Shell);
    bool ran = false;
    stages.Sequencer().Provide(TStartupStep::ssInitBookmarks, [&] { ran = true; });
    // A bare sequencer has no steps registered, so even a valid key is refused with an exception
    // instead of being kept for later.
    TStartupSequencer unregistered;
    EXPECT_THROW(unregistered.Provide(TStartupStep::ssInitBookmarks, [] {}), EInternalException);
    Start(stages);
    EXPECT_TRUE(ran);
    const auto lines = LogLines();
    const auto at = std::find(lines.begin(), lines.end(), "InitBookmarks()");
    ASSERT_NE(at, lines.end());
    // In a start without this step's work the next line is "  (not available)". Finding the
    // following step there shows that the provided function took its place.
    EXPECT_EQ(*(at + 1), "InitSmartLinks()");
    stages.FreeManagers();
}

// The question about downloaded books runs on a worker: the update check and the offers wait
// for its answer instead of opening under it.
TEST_F(StartupFixture, TheStartupChecksWaitForTheDownloadedBooksQuestion) {
    // Holds one completed download, so stage 2 has something to ask about. The answer is false,
    // given at once or through the kept callback.
    class TPendingQueue : public IDownloadQueue {
      public:
        int32_t Count() override { return 1; }
        bool Completed(int32_t) override { return true; }
        void ShowDownloads() override {}
        void BeginUpdate() override {}
        void EndUpdate() override {}
        bool Install(int32_t) override { return true; }
        void DeleteCompleted() override {}
        void ShowPendingReminder() override {}
        void RunPrompt(IUserPrompter&, std::function<void(bool)> done) override {
            if (Immediate)
                done(false);
            else
                Done = std::move(done);
        }
        bool Immediate = false;
        std::function<void(bool)> Done;
    };
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered at once" : "answered later");
        // Declared before the stages, which keep a pointer to it, so that it is destroyed after
        // them.
        TPendingQueue queue;
        queue.Immediate = answered;
        test::TFakeShell shell;
        TFakeHost host;
        TStartupStages stages(host, shell);
        stages.SetDownloadQueue(&queue);
        int checks = 0;
        shell.Handlers[TShellMessage::smStartupStage1] = [&] { stages.RunStage1(); };
        shell.Handlers[TShellMessage::smStartupStage2] = [&] { stages.RunStage2(); };
        // Counts the message instead of running the checks: the test is about when it is posted,
        // not about what the checks do.
        shell.Handlers[TShellMessage::smStartupChecks] = [&] { ++checks; };
        ASSERT_TRUE(stages.RunStage0());
        shell.RunQueued();
        if (!answered) {
            // Proves that the question was really opened. Without this, a count of zero checks
            // could also mean that the start never got so far.
            ASSERT_TRUE(queue.Done);
            EXPECT_EQ(checks, 0) << "no check while the question is open";
            queue.Done(false);
            // The answer only posts the message, so the queue has to run a second time to deliver
            // it.
            shell.RunQueued();
        }
        EXPECT_EQ(checks, 1);
        stages.FreeManagers();
    }
}

TEST_F(StartupFixture, StageOneEndsInOneOfFourWays) {
    // A row fills the services, may do something between stage 0 and stage 1, and names the end
    // that stage 1 must report. Window, termination and stage 2 message all follow from that end:
    // only seShown shows the window and posts stage 2, and the other ends terminate the program.
    struct {
        const char* name;
        std::function<void(TServiceSlots&)> setUp;
        std::function<void()> before;
        TStage1End end;
    } cases[] = {
        {"library disc missing",
         [](TServiceSlots& s) { s.Detect = [] { SetLibraryAccess(laDisc); }; }, [] {},
         TStage1End::seNoLibraryMedia},
        {"start screen exits",
         [](TServiceSlots& s) {
             s.Page = [](const TBrand&, int32_t i) {
                 return std::optional<TStartPage>(TStartPage{i, 77, "startup.html"});
             };
             s.Screen = [](const std::vector<TStartPage>&, int32_t) {
                 return TStartScreenResult{true, "Exit", -1};
             };
         },
         [] {}, TStage1End::seNoActivity},
        {"window shown", [](TServiceSlots&) {}, [] {}, TStage1End::seShown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeHost host;
        test::TFakeShell shell;
        TServiceSlots services;
        c.setUp(services);
        // Answers the request for the library disc with a refusal. Only the first row gets that
        // far, which is why a single prompt is expected after the loop.
        Prompter.Answers = {TPromptAnswer::paCancel};
        TStartupStages stages(host, shell, services);
        ASSERT_TRUE(stages.RunStage0());
        c.before();
        // Drops the stage 1 message that stage 0 posted, because stage 1 is called directly on the
        // next line and must run once.
        shell.Queue.clear();
        stages.RunStage1();
        EXPECT_EQ(stages.Stage1End(), c.end);
        const bool shown = c.end == TStage1End::seShown;
        EXPECT_EQ(host.Shown, shown);
        EXPECT_EQ(host.Terminated, !shown);
        EXPECT_EQ(shell.Posted(TShellMessage::smStartupStage2), shown);
        // A start screen that ends the program leaves one hold on loading. The missing disc and
        // the normal start leave none.
        EXPECT_EQ(stages.LoadHold().Count(), c.end == TStage1End::seNoActivity ? 1 : 0);
        stages.FreeManagers();
        // The first row sets the process-wide access to laDisc, which the next row would otherwise
        // start with.
        SetLibraryAccess(laWritable);
    }
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, ProgramString(TProgramString::psInsertDisc));
}

// The check runs off the GUI thread and starts only behind the first desktop load: the window
// and the page never wait for it, and the offers come after its result.
TEST_F(StartupFixture, TheUpdateCheckStartsAfterTheFirstDesktopLoadAndHoldsNothing) {
    // Each row gives the check's answer as result bits and an error, and then what must follow
    // from it. In the last row both are set: the error wins, so the news bit opens no start
    // screen, a prompt shows the error, and the offers still come.
    struct {
        const char* name;
        uint8_t bits;
        std::string error;
        bool terminated;
        std::vector<TActivityKind> activities;  // after the start's own "read"
        size_t prompts;
    } cases[] = {
        {"nothing new", 0, "", false, {}, 0},
        {"news show the start screen", urNewsDownloaded, "", false, {TActivityKind::akShop}, 0},
        {"installer started", urProgramUpdated, "", true, {}, 0},
        {"the check raised", urNewsDownloaded, "no route", false, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeHost host;
        test::TFakeShell shell;
        TServiceSlots services;
        TUpdateCheckDone pending;
        bool loaded = false;
        bool loadedBeforeCheck = false;
        // Notes whether the desktop load had been delivered when the check began, and keeps the
        // callback so that the test chooses the moment of the answer.
        services.UpdateCheck = [&](bool, TUpdateCheckDone done) {
            loadedBeforeCheck = loaded;
            pending = std::move(done);
        };
        std::vector<TActivityKind> activities;
        services.Activity = [&](const TActivityCommand& a) { activities.push_back(a.Kind); };
        int32_t offers = 0;
        services.Offers = [&](bool, bool, std::function<void(int32_t)> done) {
            ++offers;
            done(-1);
        };
        services.Page = [](const TBrand&, int32_t i) {
            return std::optional<TStartPage>(TStartPage{i, 77, "startup.html"});
        };
        // Chooses "shop" when the start screen is shown. An akShop activity after the answer
        // therefore shows that the news brought the screen up.
        services.Screen = [](const std::vector<TStartPage>&, int32_t) {
            return TStartScreenResult{true, "shop", -1};
        };
        Prompter.Prompts.clear();
        TStartupStages stages(host, shell, services);
        ASSERT_TRUE(stages.RunStage0());
        // Set after stage 0, which loads the settings and would replace these values. Entering the
        // library directly keeps the start's own activity at "read", although the Screen slot
        // would answer "shop".
        Settings().InetConfig = true;
        Settings().StartupAction = saEnterLibrary;
        Settings().ShowOffers = true;
        Settings().OfferInterval = 0;
        shell.Handlers[TShellMessage::smStartupStage2] = [&] { stages.RunStage2(); };
        shell.Handlers[TShellMessage::smStartupChecks] = [&] { stages.RunStartupChecks(); };
        shell.Handlers[TShellMessage::smLoadDesktop] = [&] { loaded = true; };
        shell.Queue.clear();
        stages.RunStage1();
        shell.RunQueued();
        ASSERT_TRUE(pending);
        EXPECT_TRUE(host.Shown);
        EXPECT_EQ(stages.Stage1End(), TStage1End::seShown);
        EXPECT_TRUE(loadedBeforeCheck) << "the desktop load runs before the check starts";
        EXPECT_EQ(offers, 0) << "the offers wait for the check's result";
        // Remembers how many activities the start itself ran, so that only those caused by the
        // check's answer are compared.
        const auto started = activities.size();
        pending(c.bits, c.error);
        // Uses the bit that would end the program, so a second answer that got through would show
        // as a terminated host in the rows that expect none.
        pending(urProgramUpdated, "");  // a second answer is ignored
        EXPECT_EQ(host.Terminated, c.terminated);
        EXPECT_EQ(offers, c.terminated ? 0 : 1);
        EXPECT_EQ(std::vector<TActivityKind>(activities.begin() + started, activities.end()),
                  c.activities);
        // The bits count only without an error: the last row passes urNewsDownloaded with "no
        // route" and must read 0.
        EXPECT_EQ(stages.UpdateResult(), c.error.empty() ? c.bits : 0);
        ASSERT_EQ(Prompter.Prompts.size(), c.prompts);
        if (!c.error.empty()) {
            EXPECT_NE(Prompter.Prompts[0].Text.find("no route"), std::string::npos);
        }
        const auto lines = LogLines();
        // The installer row writes this line once and the row after it expects none, so each start
        // has to begin the log anew.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Restarting due to updates."),
                  c.terminated ? 1 : 0);
        stages.FreeManagers();
    }
}

// An exception in one stage 2 step is shown to the user and does not end the stage: the desktop
// load is still posted, and the activity runs once.
TEST_F(StartupFixture, AFailingStageTwoStepStillLoadsTheDesktopAndRunsTheActivity) {
    Host.PrepareThrows = true;
    std::vector<TActivityKind> activities;
    TServiceSlots services;
    services.Activity = [&](const TActivityCommand& c) { activities.push_back(c.Kind); };
    TStartupStages stages(Host, Shell, services);
    Start(stages);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, "menus broke");
    EXPECT_EQ(Shell.CountOf(TShellMessage::smLoadDesktop), 1);
    EXPECT_EQ(activities, std::vector<TActivityKind>{TActivityKind::akRead});
    EXPECT_EQ(LogLines().back(), "Checking installed fonts.");  // the steps after it ran
    stages.FreeManagers();
}

// Calls the activity directly, without running any stage. Rows with an empty Run never reach the
// services: "exit" closes the window, "update" posts a message, "dd" shows a prompt, and "prod=0"
// does nothing, while "prod=7" is passed on as a product. "Discuss" shows that capitals make no
// difference.
TEST_F(StartupFixture, EachActivityRowReachesItsWork) {
    using K = TActivityKind;
    const struct {
        const char* Activity;
        std::vector<TActivityKind> Run;  // what the other parts were asked
        bool Closed, Update, NoDevotional;
    } cases[] = {
        {"read", {K::akRead}, false, false, false},
        {"Discuss", {K::akDiscuss}, false, false, false},
        {"community", {K::akCommunity}, false, false, false},
        {"videos", {K::akVideos}, false, false, false},
        {"shop", {K::akShop}, false, false, false},
        {"prod=7", {K::akProduct}, false, false, false},
        {"prod=0", {}, false, false, false},
        {"exit", {}, true, false, false},
        {"update", {}, false, true, false},
        {"dd", {}, false, false, true},
        {"open pub=2&book=7", {}, false, false, false},  // no library here
        {"bogus", {}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Activity);
        std::vector<TActivityKind> run;
        TServiceSlots services;
        services.Activity = [&](const TActivityCommand& a) { run.push_back(a.Kind); };
        TStartupStages stages(Host, Shell, services);
        Host.Closed = false;
        Prompter.Prompts.clear();
        // The shell keeps counting over all rows, so the difference is what matters: after the
        // "update" row the count is 1, and the "dd" row has to get 1 - 1 = 0.
        const int32_t updates = Shell.CountOf(TShellMessage::smCheckForUpdates);
        stages.RunStartupActivity(c.Activity);
        EXPECT_EQ(run, c.Run);
        EXPECT_EQ(Host.Closed, c.Closed);
        EXPECT_EQ(Shell.CountOf(TShellMessage::smCheckForUpdates) - updates, c.Update ? 1 : 0);
        EXPECT_EQ(Prompter.Prompts.size(), c.NoDevotional ? 1u : 0u);
    }
}

// Written in capitals, the command still matches. It goes out as a posted message, and the
// Activity slot is not asked.
TEST_F(StartupFixture, TheUpdateActivityPostsTheCheckForUpdatesCommand) {
    std::vector<TActivityKind> activities;
    TServiceSlots services;
    services.Activity = [&](const TActivityCommand& c) { activities.push_back(c.Kind); };
    TStartupStages stages(Host, Shell, services);
    stages.RunStartupActivity("UPDATE");
    EXPECT_EQ(Shell.CountOf(TShellMessage::smCheckForUpdates), 1);
    EXPECT_TRUE(activities.empty());
}

// The dialog answers later; a chosen offer opens the shop at it, none tells only the command.
TEST_F(StartupFixture, TheOffersAnswerOpensTheShopAtTheChosenOffer) {
    // The answer 12 opens product 12, 0 opens nothing, and -1 means there was nothing to offer.
    // Only a user who asked by command is told about that last case, so only that row expects a
    // prompt.
    struct Case {
        const char* what;
        bool manual;
        int32_t answer;
        std::vector<int32_t> products;
        size_t prompts;
    };
    const Case cases[] = {
        {"chosen from the command", true, 12, {12}, 0},
        {"chosen at start-up", false, 12, {12}, 0},
        {"none chosen", true, 0, {}, 0},
        {"no offers, the command", true, -1, {}, 1},
        {"no offers at start-up", false, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Prompter.Prompts.clear();
        std::vector<int32_t> products;
        std::function<void(int32_t)> pending;
        bool asked = false;
        TServiceSlots services;
        services.Activity = [&](const TActivityCommand& a) {
            EXPECT_EQ(a.Kind, TActivityKind::akProduct);
            products.push_back(a.Product);
        };
        services.Offers = [&](bool ask, bool all, std::function<void(int32_t)> done) {
            asked = ask;
            EXPECT_EQ(all, c.manual);
            pending = std::move(done);
        };
        TStartupStages stages(Host, Shell, services);
        // Returns while the dialog is still open. The manual flag is passed as both arguments and
        // has to arrive in the slot as both ask and all.
        stages.ShowOffers(c.manual, c.manual);
        ASSERT_TRUE(pending);
        EXPECT_EQ(asked, c.manual);
        EXPECT_TRUE(products.empty()) << "nothing happens while the dialog is open";
        pending(c.answer);
        EXPECT_EQ(products, c.products);
        ASSERT_EQ(Prompter.Prompts.size(), c.prompts);
        // Guards the index below, as the other rows leave the prompt list empty.
        if (c.prompts) {
            EXPECT_EQ(Prompter.Prompts[0].Text,
                      "There are no Special Offers available at this time.");
        }
    }
}

// A restore list is taken out of the way even when the restore throws and never calls done.
// Otherwise the next start would find the same list, fail in the same way and never reach the
// library. The content survives under the new name, and the prompt names both the error and that
// file.
TEST_F(StartupFixture, AFailedRestoreIsSetAsideSoTheNextStartRuns) {
    Dir.Write("user/restore.dat", "group1\ngroup2\n");
    // Declared outside the inner block because it is checked after the first stages are gone; they
    // end there so that the second start stands on its own.
    std::vector<std::string> restored;
    {
        TServiceSlots services;
        services.Restore = [&](const std::vector<std::string>& lines, TRestoreDone) {
            restored = lines;
            throw std::runtime_error("backup archive damaged");
        };
        TStartupStages stages(Host, Shell, services);
        Start(stages);
        // The restore runs in stage 0, which ends the program.
        EXPECT_EQ(stages.Stage1End(), TStage1End::seNotRun);
        EXPECT_TRUE(Host.Terminated);
        EXPECT_FALSE(Host.Shown);
        stages.FreeManagers();
    }
    EXPECT_EQ(restored, (std::vector<std::string>{"group1", "group2"}));
    EXPECT_FALSE(std::filesystem::exists(User + "restore.dat"));
    EXPECT_EQ(Dir.Read("user/restore.dat.failed"), "group1\ngroup2\n");
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_NE(Prompter.Prompts[0].Text.find("backup archive damaged"), std::string::npos);
    EXPECT_NE(Prompter.Prompts[0].Text.find("restore.dat.failed"), std::string::npos);

    TFakeHost next;
    test::TFakeShell shell;
    TServiceSlots services;
    // The slot is filled so that the maintenance services exist. With none given, a list left
    // behind would not reach any callback and the test could not notice it.
    services.Restore = [](const std::vector<std::string>&, TRestoreDone) {
        FAIL() << "nothing to restore";
    };
    TStartupStages stages(next, shell, services);
    shell.Handlers[TShellMessage::smStartupStage1] = [&] { stages.RunStage1(); };
    ASSERT_TRUE(stages.RunStage0());
    shell.RunQueued();
    EXPECT_EQ(stages.Stage1End(), TStage1End::seShown);
    stages.FreeManagers();
}

// Success is reported inside the call itself, so the start runs through to the window without a
// second push. The list is deleted, not renamed.
TEST_F(StartupFixture, ARestoreThatSucceedsRemovesItsList) {
    Dir.Write("user/restore.dat", "group1\n");
    TServiceSlots services;
    services.Restore = [](const std::vector<std::string>&, TRestoreDone done) { done(""); };
    TStartupStages stages(Host, Shell, services);
    Start(stages);
    EXPECT_EQ(stages.Stage1End(), TStage1End::seShown);
    EXPECT_FALSE(std::filesystem::exists(User + "restore.dat"));
    EXPECT_FALSE(std::filesystem::exists(User + "restore.dat.failed"));
    stages.FreeManagers();
}

// The restore runs off the GUI thread: stage 0 waits at its step, before any setting is read,
// and goes on once the result comes back.
TEST_F(StartupFixture, StageZeroWaitsForTheRestoreBeforeTheSettingsAreRead) {
    struct {
        const char* name;
        std::string error;
        bool shown;
    } cases[] = {{"restored", "", true}, {"failed", "disk full", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each row, because the row before has used the list up. Removing a file
        // that is not there is no error, so the first row passes the next line too.
        Dir.Write("user/restore.dat", "sys\n");
        std::filesystem::remove(User + "restore.dat.failed");
        TFakeHost host;
        test::TFakeShell shell;
        TServiceSlots services;
        TRestoreDone pending;
        services.Restore = [&](const std::vector<std::string>&, TRestoreDone done) {
            pending = std::move(done);
        };
        TStartupStages stages(host, shell, services);
        shell.Handlers[TShellMessage::smStartupStage1] = [&] { stages.RunStage1(); };
        shell.Handlers[TShellMessage::smStartupStage2] = [&] { stages.RunStage2(); };
        // True here does not mean that stage 0 is complete: it is also the result while the
        // sequencer is paused. Only a failed start gives false.
        ASSERT_TRUE(stages.RunStage0());
        ASSERT_TRUE(pending);
        EXPECT_TRUE(stages.Sequencer().Paused());
        EXPECT_TRUE(shell.Queue.empty()) << "stage 1 waits for the rest of stage 0";
        // In the full order InitPropertyStreams() and InitSettings() come next, so a log that ends
        // here shows that no setting has been read yet.
        EXPECT_EQ(LogLines().back(), "InitAppLog");
        // Resumes the paused stage. With an error the host is told to end within this call, before
        // the queue runs again.
        pending(c.error);
        EXPECT_EQ(host.Terminated, !c.shown);
        shell.RunQueued();
        EXPECT_EQ(host.Shown, c.shown);
        EXPECT_FALSE(std::filesystem::exists(User + "restore.dat"));
        EXPECT_EQ(std::filesystem::exists(User + "restore.dat.failed"), !c.shown);
        stages.FreeManagers();
    }
    // The prompts are not cleared between the rows, so this counts both: the good restore shows
    // none and the failed one shows one.
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_NE(Prompter.Prompts[0].Text.find("disk full"), std::string::npos);
}

// The restore writes the settings file in the middle of stage 0, and the value 9 has to come from
// there.
TEST_F(StartupFixture, RestoredSettingsAreTheOnesTheOptionsStoreLoads) {
    Dir.Write("user/restore.dat", "sys\n");
    TServiceSlots services;
    services.Restore = [](const std::vector<std::string>&, TRestoreDone done) {
        platform::WriteFileAtomic(ProgramSettingsFileName(), "[Connections]\nUpdateInterval=9\n");
        done("");
    };
    TStartupStages stages(Host, Shell, services);
    Start(stages);
    EXPECT_EQ(stages.Stage1End(), TStage1End::seShown);
    EXPECT_EQ(Settings().UpdateInterval, 9);
    // Saving checks the other direction: a store loaded before the restore would write its old
    // values over the restored file.
    Settings().Save();
    EXPECT_NE(
        Dir.Read("user/" + std::filesystem::path(ProgramSettingsFileName()).filename().string())
            .find("UpdateInterval=9"),
        std::string::npos);
    stages.FreeManagers();
}

// Differs from the next test in one point: the program folder has no library folder to fall back
// on, so a missing registry file ends the start.
TEST_F(StartupFixture, AnUnreadableRegistryEndsStageZeroWithAMessageAndWritesNothing) {
    std::filesystem::remove(Dir.Folder() + "registry.ini");
    TStartupStages stages(Host, Shell);
    EXPECT_FALSE(stages.RunStage0());
    EXPECT_TRUE(Host.Terminated);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    // A find from the end limited to position 0 asks whether the text begins with the message;
    // more may follow it.
    EXPECT_EQ(
        Prompter.Prompts[0].Text.rfind(ProgramString(TProgramString::psRegistryUnreadable), 0), 0u);
    EXPECT_TRUE(Shell.Queue.empty());
    EXPECT_EQ(LogLines().back(), "InitMorvaPaths (2)");
    // Nothing but the start-up log was written.
    std::vector<std::string> files;
    // The iterator also lists folders, so a new empty folder would fail the comparison just as a
    // new file would.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(User))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"startup.log"});
    EXPECT_FALSE(std::filesystem::exists(Dir.Folder() + "registry.ini"));
}

// A first start without a registry file opens the library that ships with the program, reads it
// as a library that cannot be written, and writes no registry.
TEST_F(StartupFixture, WithoutARegistryTheShippedLibraryServesReadOnly) {
    std::filesystem::remove(Dir.Folder() + "registry.ini");
    std::filesystem::create_directories(Program + "library/");
    TStartupStages stages(Host, Shell);
    ASSERT_TRUE(stages.RunStage0());
    EXPECT_TRUE(Prompter.Prompts.empty());
    EXPECT_FALSE(Host.Terminated);
    EXPECT_EQ(GetMorvaPath(cpLibrary), Program + "library/");
    EXPECT_EQ(GetMorvaPath(cpShared), User + "Shared/");
    const auto lines = LogLines();
    EXPECT_NE(
        std::find(lines.begin(), lines.end(), "Using the shipped library " + Program + "library/"),
        lines.end());
    Shell.Queue.clear();
    stages.RunStage1();
    // Checked only after stage 1, the stage in which the access to the library is found out.
    EXPECT_EQ(LibraryAccess(), laReadOnly);
    EXPECT_FALSE(std::filesystem::exists(Dir.Folder() + "registry.ini"));
    stages.FreeManagers();
}

// An installation a killed run left half done is mended before the first scan reads the library.
TEST_F(StartupFixture, InterruptedInstallsAreRecoveredBeforeTheLibraryIsRead) {
    TServiceSlots services;
    std::vector<std::string> calls;
    services.Recover = [&] { calls.push_back("recover"); };
    services.LibraryServices = [&](TLibraryManager&) { calls.push_back("library"); };
    TStartupStages stages(Host, Shell, services);
    ASSERT_TRUE(stages.RunStage0());
    Shell.Queue.clear();
    stages.RunStage1();
    EXPECT_EQ(calls, (std::vector<std::string>{"recover", "library"}));
    stages.FreeManagers();
}

// A recovery that ends later holds the library's first read until it is done.
TEST_F(StartupFixture, ARecoveryEndingLaterHoldsTheLibraryUntilItIsDone) {
    TServiceSlots services;
    std::vector<std::string> calls;
    std::function<void()> recovered;
    services.RecoverLater = [&](std::function<void()> done) { recovered = std::move(done); };
    services.LibraryServices = [&](TLibraryManager&) { calls.push_back("library"); };
    TStartupStages stages(Host, Shell, services);
    ASSERT_TRUE(stages.RunStage0());
    Shell.Queue.clear();
    stages.RunStage1();
    EXPECT_TRUE(calls.empty());
    ASSERT_TRUE(recovered);
    recovered();
    EXPECT_EQ(calls, (std::vector<std::string>{"library"}));
    stages.FreeManagers();
}

// An unknown value is refused, not replaced by a default. The log stops at the settings step, the
// options file keeps its exact text, and the brands file, whose step comes next, is not created.
TEST_F(StartupFixture, ABadStartupActionEndsStageZeroWithAMessageAndWritesNothing) {
    const std::string options = "[GeneralSettings]\nStartupAction=saShowEverything\n";
    Dir.Write("user/orinthe.ini", options);
    TStartupStages stages(Host, Shell);
    EXPECT_FALSE(stages.RunStage0());
    EXPECT_TRUE(Host.Terminated);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_NE(Prompter.Prompts[0].Text.find("saShowEverything"), std::string::npos);
    EXPECT_EQ(LogLines().back(), "InitSettings()");
    EXPECT_EQ(Dir.Read("user/orinthe.ini"), options);
    EXPECT_FALSE(std::filesystem::exists(User + "Data/brands.ini"));
    EXPECT_TRUE(Shell.Queue.empty());
    // This test does not call FreeManagers, so the process-wide settings are dropped here before
    // the next test loads its own.
    FreeSettings();
}

// A failed stage's box is answered before the program is told to end: the end is not queued
// behind a box that has yet to show. A bad setting fails stage 0, an empty brand list stage 1.
TEST_F(StartupFixture, AFailedStageEndsTheProgramOnlyOnceItsBoxIsAnswered) {
    // Stage says which stage has to fail, File and Content are what makes it fail, and Shown is a
    // part of the message. For row 1 stage 0 must still succeed, since the brand list is only
    // missed in stage 1.
    struct TCase {
        int Stage;
        const char* File;
        const char* Content;
        const char* Shown;
    };
    const TCase cases[] = {
        {0, "user/orinthe.ini", "[GeneralSettings]\nStartupAction=saBogus\n", "saBogus"},
        {1, "user/Data/brands.ini", "", "unable to load any brand information"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Stage);
        Dir.Write(c.File, c.Content);
        Host.Terminated = false;
        Prompter.Prompts.clear();
        // Calling the front entry does not remove it, so the answered callback of the round before
        // is still in the list. It belongs to stages that are gone and would spoil the count of 1.
        Prompter.Held.clear();
        // Prompts now keep their answer callbacks in Held instead of answering, which stands for a
        // box that is still open.
        Prompter.HoldAnswers = true;
        {
            TStartupStages stages(Host, Shell);
            EXPECT_EQ(stages.RunStage0(), c.Stage != 0);
            if (c.Stage == 1) stages.RunStage1();
            ASSERT_EQ(Prompter.Prompts.size(), 1u);
            EXPECT_NE(Prompter.Prompts[0].Text.find(c.Shown), std::string::npos);
            EXPECT_TRUE(stages.Failed());
            // The stage already counts as failed while the box is open, but the host has not been
            // told to end. Both change places only through the answer below.
            EXPECT_FALSE(Host.Terminated);
            ASSERT_EQ(Prompter.Held.size(), 1u);
            Prompter.Held.front()(TPromptAnswer::paOK);
            EXPECT_TRUE(Host.Terminated);
            EXPECT_TRUE(stages.Terminating());
            stages.FreeManagers();
        }
        // A bad options file left here would make stage 0 fail in the next round, where only stage
        // 1 may fail. Settings and brands are process-wide and are freed for the same reason.
        std::filesystem::remove(Dir.Path() / c.File);
        Shell.Queue.clear();
        FreeSettings();
        FreeBrands();
    }
}

}  // namespace
}  // namespace orinthe
