/*
 * Drives the connection dialogs through calls that block a worker thread until the user has
 * answered. A test starts the call with std::async, finds the dialog from the test's own thread
 * with OpenTopLevel, clicks in it, and collects the answer once Ready says it is there. The error
 * dialog is handled differently: it is built and shown directly on the test's thread.
 */
#include "maintenance/Connections/ConnectionDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <chrono>
#include <future>

#include "maintenance/Connections/ConnectionUIs.h"
#include "support/TopLevels.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using test::OpenTopLevel;

// Asks the future with a zero timeout, so the waiting is done by WaitFor and not inside the
// future. The tests call this before get(), which would otherwise block the thread that has to
// serve the dialog.
template <class T>
bool Ready(std::future<T>& future) {
    return orinthe::test::WaitFor(
        [&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

class ConnectionDialogs : public ::testing::Test {
  protected:
    // Counts the runs of the callback given to UI, so a test can see that the settings were asked
    // for once and not again.
    int SettingsOpened = 0;
    TQtConnectionUI UI{[this] { ++SettingsOpened; }};
};

TEST_F(ConnectionDialogs, TheRequiredChoiceAnswersTheWaitingWorker) {
    struct TCase {
        bool Interval;
        TConnectionChoice Choice;
    };
    // TryNextRun is checked when the dialog opens, so the first case just presses Continue, while
    // the second must click the interval choice first.
    for (const TCase c : {TCase{false, TConnectionChoice::TryNextRun},
                          TCase{true, TConnectionChoice::TryNextInterval}}) {
        auto worker = std::async(std::launch::async, [this] {
            return UI.ShowConnectionRequired("Orinthe is ready to check for updates.", 7);
        });
        TConnectionDlg* dialog = OpenTopLevel<TConnectionDlg>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Internet Connection Required");
        EXPECT_EQ(dialog->InfoLabel()->text(), "Orinthe is ready to check for updates.");
        EXPECT_EQ(dialog->TryNextInterval()->text(), "Try again in 7 days");
        EXPECT_TRUE(dialog->findChild<QLabel*>("IntervalLabel")->text().contains("in 7 days."));
        EXPECT_TRUE(dialog->findChild<QLabel*>("ProductLabel")->text().endsWith("run Orinthe."));
        EXPECT_TRUE(dialog->TryNextRun()->isChecked());
        EXPECT_TRUE(dialog->TryNextRun()->font().bold());
        // The worker waits while the GUI thread goes on.
        EXPECT_EQ(worker.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
        if (c.Interval) dialog->TryNextInterval()->click();
        dialog->ContinueButton()->click();
        ASSERT_TRUE(Ready(worker));
        EXPECT_EQ(worker.get(), c.Choice);
    }
}

// The interval choice counts its days: one day, N days.
TEST_F(ConnectionDialogs, TheIntervalChoiceSaysOneDayOrNDays) {
    const struct {
        int32_t Days;
        const char* Caption;
        const char* Hint;
    } cases[] = {
        {1, "Try again in 1 day", "will try again in 1 day."},
        {2, "Try again in 2 days", "will try again in 2 days."},
        {30, "Try again in 30 days", "will try again in 30 days."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Days);
        // The captured c refers to an element of cases, which outlives the worker.
        auto worker = std::async(std::launch::async, [this, &c] {
            return UI.ShowConnectionRequired("Orinthe is ready to check for updates.", c.Days);
        });
        TConnectionDlg* dialog = OpenTopLevel<TConnectionDlg>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->TryNextInterval()->text(), c.Caption);
        EXPECT_TRUE(dialog->findChild<QLabel*>("IntervalLabel")->text().contains(c.Hint));
        // Continue is pressed with the choice untouched, so the answer is TryNextRun whatever the
        // number of days.
        dialog->ContinueButton()->click();
        ASSERT_TRUE(Ready(worker));
        EXPECT_EQ(worker.get(), TConnectionChoice::TryNextRun);
    }
}

TEST_F(ConnectionDialogs, TheOfflineLinkOpensTheConnectionSettings) {
    // The free function ShowServersOffline takes no UI argument and finds this one through
    // SetConnectionUI. The pointer is set back to null below because UI is a member of the fixture
    // and ends with the test.
    SetConnectionUI(&UI);
    auto worker = std::async(std::launch::async, [] { ShowServersOffline(); });
    TServersOfflineDlg* dialog = OpenTopLevel<TServersOfflineDlg>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Servers Offline");
    EXPECT_EQ(dialog->MessageLabel()->text(),
              "The Orinthe servers appear to be offline. Please try again later.");
    EXPECT_TRUE(
        dialog->OptionsLabel()->text().contains("Click here to configure your connection now."));
    // Emitting the signal stands for a click on the link. No button is pressed afterwards, so the
    // link alone must end the dialog and release the worker.
    emit dialog->OptionsLabel()->linkActivated("#");
    ASSERT_TRUE(Ready(worker));
    worker.get();
    SetConnectionUI(nullptr);
    EXPECT_EQ(SettingsOpened, 1);

    // The same dialog left by OK answers false.
    auto plain = std::async(std::launch::async, [this] { return UI.ShowServersOffline("x"); });
    dialog = OpenTopLevel<TServersOfflineDlg>();
    ASSERT_NE(dialog, nullptr);
    dialog->OKButton()->click();
    ASSERT_TRUE(Ready(plain));
    EXPECT_FALSE(plain.get());
}

TEST_F(ConnectionDialogs, DeniedAndErrorBoxes) {
    // The flag picks the button and is also the expected answer: Configure gives true, Close gives
    // false.
    for (bool configure : {true, false}) {
        auto worker = std::async(std::launch::async, [this] {
            return UI.ShowInternetDenied("Orinthe is ready to start downloading the books.");
        });
        TInternetDeniedDlg* dialog = OpenTopLevel<TInternetDeniedDlg>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "No Connection Available");
        EXPECT_EQ(dialog->FeatureLabel()->text(),
                  "Orinthe is ready to start downloading the books.");
        (configure ? dialog->ConfigureButton() : dialog->CloseButton())->click();
        ASSERT_TRUE(Ready(worker));
        EXPECT_EQ(worker.get(), configure);
    }

    std::string opened;
    // The callback writes to opened, which is declared first and so outlives the dialog. Following
    // the link reports a page name and leaves the dialog open; OK is what hides it.
    TInternetErrorDlg error("The server could not be reached.", "",
                            [&](const std::string& page) { opened = page; });
    error.show();
    EXPECT_EQ(error.windowTitle(), "Error");
    EXPECT_EQ(error.ErrorMemo()->toPlainText(), "The server could not be reached.");
    EXPECT_TRUE(error.ErrorMemo()->isReadOnly());
    emit error.WebLink()->linkActivated("#");
    EXPECT_EQ(opened, "errorhelp");
    EXPECT_TRUE(error.isVisible());
    error.OKButton()->click();
    EXPECT_FALSE(error.isVisible());
}

}  // namespace
}  // namespace orinthe
