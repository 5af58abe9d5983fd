// A worker's wait for the user ends with the box's answer, or with cancel at a stop, at the
// worker's own stop, or when the box goes without an answer; never by hanging.
#include "ui/GuiWaits.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/HttpTransfers.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using namespace std::chrono;

TEST(GuiWaitsTest, AWaitEndsWithTheAnswerOrCancel) {
    struct TCase {
        const char* Name;
        // What the GUI side does with the box's Done.
        std::function<void(TGuiWaits::TDone done)> Box;
        // What happens to the wait meanwhile (after 100 ms).
        std::function<void(TGuiWaits& waits, std::atomic<bool>& own)> Meanwhile;
        int Answer;
    };
    const TCase cases[] = {
        {"answered", [](TGuiWaits::TDone done) { QTimer::singleShot(50, [done] { done(7); }); },
         nullptr, 7},
        {"answered twice", [](TGuiWaits::TDone done) { done(3), done(4); }, nullptr, 3},
        {"the box goes unanswered", [](TGuiWaits::TDone) {}, nullptr, -1},
        {"the box fails to open", [](TGuiWaits::TDone) { throw std::runtime_error("no"); },
         nullptr, -1},
        {"stopped", [](TGuiWaits::TDone done) { QTimer::singleShot(5000, [done] { done(1); }); },
         [](TGuiWaits& waits, std::atomic<bool>&) { waits.Stop(); }, -1},
        {"the worker's own stop",
         [](TGuiWaits::TDone done) { QTimer::singleShot(5000, [done] { done(1); }); },
         [](TGuiWaits&, std::atomic<bool>& own) { own.store(true); }, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QObject context;
        TGuiWaits waits(&context);
        std::atomic<bool> own{false};
        std::atomic<int> answer{-100};
        std::atomic<bool> ended{false};
        std::thread worker([&] {
            const platform::TThreadCancel scope(&own);
            answer = waits.Ask(c.Box, -1);
            ended = true;
        });
        QTest::qWait(100);
        if (c.Meanwhile) c.Meanwhile(waits, own);
        const auto start = steady_clock::now();
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return ended.load(); }));
        EXPECT_LT(steady_clock::now() - start, milliseconds(1000));
        worker.join();
        EXPECT_EQ(answer.load(), c.Answer);
    }
}

TEST(GuiWaitsTest, AfterAStopNothingOpens) {
    QObject context;
    TGuiWaits waits(&context);
    waits.Stop();
    bool opened = false;
    int answer = 0;
    std::thread worker([&] {
        answer = waits.Ask([&](TGuiWaits::TDone done) { opened = true, done(1); }, -1);
    });
    worker.join();
    QTest::qWait(20);
    EXPECT_EQ(answer, -1);
    EXPECT_FALSE(opened);
}

TEST(GuiWaitsTest, RunAndRunDialogGoToTheGuiThreadAndWait) {
    QObject context;
    TGuiWaits waits(&context);
    // On the GUI thread itself: at once.
    bool ran = false;
    waits.Run([&] { ran = true; });
    EXPECT_TRUE(ran);

    // From a worker: on the GUI thread, and the worker goes on once it has run.
    std::atomic<bool> onGui{false};
    std::atomic<bool> ended{false};
    bool ranBeforeEnd = false;
    std::thread worker([&] {
        waits.Run([&] { onGui = QThread::currentThread() == context.thread(); });
        ranBeforeEnd = onGui.load();
        ended = true;
    });
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return ended.load(); }));
    worker.join();
    EXPECT_TRUE(ranBeforeEnd);

    // A dialog, from a worker (opened without a loop, freed as it closes) and on the GUI thread
    // (its own loop): Read takes the answer from the finished dialog.
    for (const bool fromWorker : {true, false}) {
        SCOPED_TRACE(fromWorker ? "from a worker" : "on the GUI thread");
        QPointer<QDialog> made;
        auto make = [&made] {
            made = new QDialog;
            return made.data();
        };
        auto read = [](QDialog& dialog, int result) {
            return result * 10 + (dialog.isVisible() ? 1 : 0);
        };
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&made] {
            if (made && made->isVisible()) made->done(4);
        });
        closer.start();
        std::atomic<int> answer{-100};
        if (fromWorker) {
            ended = false;
            std::thread dialogWorker([&] {
                answer = waits.RunDialog(make, read, -1);
                ended = true;
            });
            EXPECT_TRUE(orinthe::test::WaitFor([&] { return ended.load(); }));
            dialogWorker.join();
            EXPECT_TRUE(orinthe::test::WaitFor([&] { return made.isNull(); }));
        } else {
            answer = waits.RunDialog(make, read, -1);
        }
        EXPECT_EQ(answer.load(), 40);
    }

    // On the GUI thread a dialog its parent frees meanwhile answers cancel.
    {
        auto parent = std::make_unique<QWidget>();
        QTimer::singleShot(50, parent.get(), [&parent] { parent.reset(); });
        const int answer = waits.RunDialog([&parent] { return new QDialog(parent.get()); },
                                           [](QDialog&, int) { return 1; }, -1);
        EXPECT_EQ(answer, -1);
    }

    // After a stop a worker's dialog answers cancel.
    waits.Stop();
    std::atomic<int> answer{-100};
    std::thread stopped([&] {
        answer = waits.RunDialog([] { return new QDialog; }, [](QDialog&, int) { return 1; }, -1);
    });
    stopped.join();
    EXPECT_EQ(answer.load(), -1);
}

}  // namespace
}  // namespace orinthe
