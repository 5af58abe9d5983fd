/*
 * Drives the update check's runner, its download window and the connection notices against a
 * running Qt event loop. A run takes a work lambda, called on a worker thread with the prompts,
 * and a done lambda, called on the GUI thread with the result bits and an error text. The test
 * body is itself on the GUI thread, so it has to let events through with WaitFor before a result,
 * a window or a worker's message can appear. Blocking there on a worker that still needs the GUI
 * thread would hang both. Two tests use a loopback server to show that a slow or silent reply
 * delays neither Start nor Stop.
 */
#include "maintenance/MaintenanceLayers.h"
#include "maintenance/Updates/UpdateChecks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "maintenance/Connections/ConnectionDialogs.h"
#include "maintenance/Connections/ConnectionUIs.h"
#include "maintenance/Updates/UpdatePrompts.h"
#include "platform/HttpTransfers.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/Startup/Core/StartupStages.h"
#include "support/LayerFakes.h"
#include "support/LoopbackServer.h"
#include "support/RegisteredInstances.h"
#include "support/TopLevels.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// One runner serves both cases in turn, so this also shows that it can be started again once a
// result was delivered.
TEST(UpdateChecks, TheRunIsOffTheGuiThreadAndItsResultComesBackOnIt) {
    struct TCase {
        const char* name;
        bool raises;
        uint8_t bits;
        std::string error;
    } cases[] = {
        {"bits", false, 0x12, ""},
        {"exception", true, 0, "no route to host"},
    };
    TUpdateCheckRunner runner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QThread* workerThread = nullptr;
        bool done = false;
        // Starts at a value neither case expects (0x12 and 0), so a done call that passed no bits
        // on would be noticed.
        uint8_t bits = 0xFF;
        std::string error;
        bool doneOnGui = false;
        runner.Start(
            [&](IUpdatePrompts&) -> uint8_t {
                workerThread = QThread::currentThread();
                if (c.raises) throw std::runtime_error("no route to host");
                return c.bits;
            },
            [&](uint8_t b, const std::string& e) {
                done = true, bits = b, error = e;
                doneOnGui = QThread::currentThread() == qApp->thread();
            });
        // Must hold even if the worker has already returned, because no event was handled since
        // Start and the run counts until its result is delivered.
        EXPECT_TRUE(runner.Running());
        // A runner takes one run at a time. The refused Start leaves the first run alone, whose
        // result still arrives below.
        EXPECT_THROW(runner.Start([](IUpdatePrompts&) { return uint8_t(0); }, nullptr),
                     EInternalException);
        EXPECT_FALSE(done) << "the result waits for the event loop";
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }));
        // Read without a lock: the worker wrote it before returning, and its result has reached
        // this thread since.
        EXPECT_NE(workerThread, qApp->thread());
        EXPECT_TRUE(doneOnGui);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(runner.Running());
    }
}

// The worker reports progress and then loops until it sees the cancel, so the window stays up for
// as long as the test needs to look at it.
TEST(UpdateChecks, TheDownloadWindowShowsTheWorkersProgressAndItsCancel) {
    TUpdateCheckRunner runner;
    std::promise<void> cancelSeen;
    auto cancelled = cancelSeen.get_future();
    bool done = false;
    runner.Start(
        [&](IUpdatePrompts& prompts) -> uint8_t {
            prompts.BeginFileDownloads(3);
            prompts.SetTotalProgress(1, 3);
            // Half of the file: 5,000,000 of 10,000,000 on a bar of 1000 steps is the value 500
            // awaited below.
            prompts.SetFileProgress(5'000'000, 10'000'000);
            while (!prompts.CancelRequested()) QThread::msleep(5);
            cancelSeen.set_value();
            prompts.EndFileDownloads();
            return 0x20;
        },
        [&](uint8_t, const std::string&) { done = true; });
    TUpdateDownloadDlg* window = nullptr;
    ASSERT_TRUE(orinthe::test::WaitFor([&] {
        // The window is created for the worker's request on this thread, so it can be missing at
        // first. Waiting for both bar values as well makes sure that all three reports have
        // arrived, not just the first.
        window = runner.Prompts() ? runner.Prompts()->DownloadWindow() : nullptr;
        return window && window->isVisible() && window->TotalProgress()->value() == 1 &&
               window->FileProgress()->value() == 500;
    }));
    EXPECT_EQ(window->windowTitle(), "Downloading Update Files");
    EXPECT_EQ(window->TotalProgress()->maximum(), 3);
    EXPECT_EQ(window->FileProgress()->maximum(), 1000);
    QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
    // The button goes grey with the click itself, while the worker notices the cancel only on its
    // next look, up to about 5 ms later.
    EXPECT_FALSE(window->CancelButton()->isEnabled());
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }));
    // Returns at once, since the worker sets the promise before it returns and done has already
    // been called.
    cancelled.get();
    // Prompts() is used here after the run has ended, so the runner has to keep its prompts beyond
    // the result.
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return !runner.Prompts()->DownloadWindow(); }));
}

// The progress bar takes int values, but sizes are 64-bit. A small maximum is kept as it is and a
// large one becomes 1000 steps: 3,000,000,000 of 4,000,000,000 gives 750, and 1 of 4,000,000,000
// rounds down to 0. Positions outside the range are clamped, so 12 of 10 gives 10 and -1 gives 0.
// A maximum of 0 must not be divided by; it gives the range 0 to 0, which QProgressBar shows as a
// busy indicator.
TEST(UpdateChecks, ProgressFitsTheBarForEveryCount) {
    struct TCase {
        int64_t position, maximum;
        int barMaximum, value;
    } cases[] = {
        {0, 0, 0, 0},
        {3, 10, 10, 3},
        {12, 10, 10, 10},
        {-1, 10, 10, 0},
        {1, 4'000'000'000, 1000, 0},
        {3'000'000'000, 4'000'000'000, 1000, 750},
    };
    for (const auto& c : cases) {
        const TProgressSteps steps = ScaleProgress(c.position, c.maximum);
        EXPECT_EQ(steps.Maximum, c.barMaximum) << c.position << "/" << c.maximum;
        EXPECT_EQ(steps.Value, c.value) << c.position << "/" << c.maximum;
    }
}

TEST(UpdateChecks, ConnectionNoticesFromTheWorkerAreShownOnTheGuiThread) {
    TRecordingPrompter prompter;
    // Takes the plain messages, so they are recorded instead of opening a box. The internet-denied
    // notice is still a real dialog, which the test has to close.
    TScopedUserPrompter scoped(prompter);
    int settingsOpened = 0;
    QThread* settingsThread = nullptr;
    TQtConnectionUI ui([&] {
        ++settingsOpened;
        settingsThread = QThread::currentThread();
    });
    auto worker = std::async(std::launch::async, [&] {
        ui.ShowMessage("Orinthe has not been configured for Internet access.");
        ui.OpenConnectionSettings();
        // Blocks the worker until the dialog is closed, and its answer becomes the future's value.
        return ui.ShowInternetDenied("Orinthe is ready to check for updates.");
    });
    TInternetDeniedDlg* denied = test::OpenTopLevel<TInternetDeniedDlg>();
    ASSERT_NE(denied, nullptr);
    denied->CloseButton()->click();
    // Polls with a zero timeout so that events keep running. Calling get() straight away would
    // block the thread that the worker's calls are waiting for.
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_FALSE(worker.get());
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Text, "Orinthe has not been configured for Internet access.");
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(settingsThread, qApp->thread());
    // From the GUI thread the call runs at once.
    ui.ShowMessage("now");
    // Checked without any waiting in between, which holds only if the call was not posted.
    EXPECT_EQ(prompter.Prompts.size(), 2u);
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST(UpdateChecks, ANestedBusyStepLeavesTheOuterBoxUp) {
    test::TRegisteredInstance<TBusyBox> busy;
    TQtConnectionUI ui([] {});
    QString shownInside;
    bool upInside = false;
    auto worker = std::async(std::launch::async, [&] {
        ui.BeginBusy("Downloading book list...");
        // The connection check inside the step.
        ui.BeginBusy("Checking server availability...");
        ui.EndBusy();
        // Looks at the box between the inner and the outer end. Widgets may be touched on the GUI
        // thread only, and Qt handles events of equal priority in posting order, so anything the
        // inner EndBusy posted has run before this.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                upInside = BusyDialog() != nullptr;
                if (upInside) shownInside = BusyDialog()->findChild<QLabel*>("MsgLabel")->text();
            },
            Qt::BlockingQueuedConnection);
        ui.EndBusy();
    });
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    worker.get();
    EXPECT_TRUE(upInside);
    // The inner step must not leave its own text behind either.
    EXPECT_EQ(shownInside, "Downloading book list...");
    // A worker does not wait for the box: the last end arrives posted.
    EXPECT_TRUE(orinthe::test::WaitFor([] { return BusyDialog() == nullptr; }));

    // A box the wizard showed is the wizard's to hide.
    ShowBusyDialog("Creating files...");
    ui.BeginBusy("Checking server availability...");
    ui.EndBusy();
    EXPECT_NE(BusyDialog(), nullptr);
    // The box belongs to this test now, so it has to be taken down before the next one looks for a
    // busy box.
    HideBusyDialog();
}

// A server that drips its reply holds neither the caller nor the event loop: the run starts at
// once, the loop keeps turning while the worker waits, and the transfer's deadline ends it.
TEST(UpdateChecks, ADrippingServerHoldsNeitherTheStartNorTheEventLoop) {
    using namespace std::chrono;
    // The HTTP settings are global to the program, so they are kept here and put back at the end.
    const platform::THttpSettings saved = platform::HttpSettings();
    platform::THttpSettings settings = saved;
    settings.Deadline = seconds(2);
    platform::SetHttpSettings(settings);
    test::TLoopbackServer server;
    // 200 bytes at one byte per 200 ms would take 40 seconds, far beyond the 2 second deadline, so
    // only the deadline can end the transfer in time.
    test::TReply drip = test::TReply::Text(std::string(200, 'x'));
    drip.BlockSize = 1;
    drip.BlockDelay = milliseconds(200);
    server.Serve("/news.asp", drip);

    TUpdateCheckRunner runner;
    int ticks = 0;
    // Stays at -1 until done is called, which makes it the end mark of the wait as well as the
    // count.
    int ticksBeforeDone = -1;
    std::string error;
    const auto start = steady_clock::now();
    runner.Start(
        [&](IUpdatePrompts&) -> uint8_t {
            std::vector<std::string> lines;
            THTTPDownloadResult result;
            try {
                HTTPGetStrings(server.URL("/news.asp"), lines, result);
            } catch (const std::exception&) {
                // A failed fetch can show as an exception or as an unset Success; both are brought
                // to the one error text the test expects.
                result.Success = false;
            }
            if (!result.Success) throw std::runtime_error("the news did not come");
            return urNewsDownloaded;
        },
        [&](uint8_t, const std::string& e) {
            // Needs no lock, as the timer's slot and done both run on the GUI thread.
            ticksBeforeDone = ticks;
            error = e;
        });
    EXPECT_LT(steady_clock::now() - start, milliseconds(500)) << "Start returns at once";
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return ticksBeforeDone >= 0; }));
    // Two seconds of a 50 ms timer allow about 40 ticks; asking for 5 leaves room for a slow
    // machine.
    EXPECT_GE(ticksBeforeDone, 5) << "the event loop turned while the server dripped";
    EXPECT_EQ(error, "the news did not come");
    EXPECT_LT(steady_clock::now() - start, seconds(20)) << "the deadline ends the transfer";
    platform::SetHttpSettings(saved);
}

// The program's end while the check waits, on a box or on a server that holds its reply back:
// the runner's stop returns at once and nothing of the run comes back.
TEST(UpdateChecks, AStopEndsARunWaitingOnABoxOrAHeldBackServer) {
    using namespace std::chrono;
    test::TLoopbackServer server;
    test::TReply held = test::TReply::Text("version=4\nfilename=cat.zip\n");
    // Cut before the first byte and stalled there: the request is accepted, but nothing of the
    // reply arrives.
    held.CutAfter = 0;
    held.StallAtCut = true;
    server.Serve("/or3/catalogs/catalogversion2.asp", held);
    const struct {
        const char* name;
        std::function<void(IUpdatePrompts&)> wait;
        // Tells when the worker has really reached its wait, so that Stop does not merely catch a
        // run that has not begun.
        std::function<bool()> waiting;
    } cases[] = {
        {"box", [](IUpdatePrompts& prompts) { prompts.ShowMessage("A new version is ready."); },
         [] { return test::OpenTopLevel<QMessageBox>() != nullptr; }},
        {"held-back fetch",
         [&](IUpdatePrompts&) {
             std::vector<std::string> lines;
             THTTPDownloadResult result;
             HTTPGetStrings(server.URL("/or3/catalogs/catalogversion2.asp"), lines, result);
             if (!result.Success) throw std::runtime_error("no catalogue");
         },
         [&] { return !server.RequestsTo("/or3/catalogs/catalogversion2.asp").empty(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        {
            // The runner's scope ends before the checks below, so they cover its destruction as
            // well as Stop.
            TUpdateCheckRunner runner;
            runner.Start(
                [&](IUpdatePrompts& prompts) -> uint8_t {
                    c.wait(prompts);
                    return 0;
                },
                [&](uint8_t, const std::string&) { done = true; });
            ASSERT_TRUE(orinthe::test::WaitFor(c.waiting));
            const auto start = steady_clock::now();
            runner.Stop();
            EXPECT_LT(steady_clock::now() - start, milliseconds(1500));
            EXPECT_FALSE(runner.Running());
        }
        // Gives a result that was posted despite the stop the time to be delivered.
        QTest::qWait(100);
        EXPECT_FALSE(done);
        // The box stays for the main window to take; answering it now reaches nobody.
        if (QMessageBox* box = test::OpenTopLevel<QMessageBox>()) box->button(QMessageBox::Ok)->click();
        QTest::qWait(0);
        EXPECT_FALSE(done);
    }
}

// The start-up's check runs while the window is up: "Check for Updates" meanwhile says so and
// stays usable.
TEST(UpdateChecks, CheckForUpdatesDuringTheStartupCheckSaysSoAndStaysUsable) {
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    TMainForm form(nullptr);
    TMaintenanceLayer maintenance(form);
    test::TConnectedLayers layers(form, nullptr, nullptr, &maintenance);
    TUpdateCheckRunner& runner = maintenance.UpdateChecks();
    // Holds the worker until the test lets it go. If an ASSERT leaves the test early, destroying
    // the promise makes the future ready too, so the worker does not wait forever.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool done = false;
    runner.Start(
        [released](IUpdatePrompts&) {
            released.wait();
            return uint8_t(0);
        },
        [&](uint8_t, const std::string&) { done = true; });
    QAction* action = form.Menus()->Action("CheckUpdateAction");
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
    // The trigger runs its slot directly on this thread, so the message is there without waiting.
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Text, kUpdateCheckRunningText);
    EXPECT_TRUE(action->isEnabled());
    release.set_value();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }));
}

}  // namespace
}  // namespace orinthe
