// Posted calls, plain and guarded: later, on the receiver's thread, in posting order across both
// forms; never for a receiver gone first; a guarded call's failure shown by the command guard,
// a plain one's only logged, and neither stops the calls after it.
#include "shell/MainWindow/GuardedPosts.h"

#include <gtest/gtest.h>

#include <QObject>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "ui/PostedCalls.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(GuardedPostsTest, CallsRunLaterInOrderAndFailuresGoToTheGuard) {
    TRecordingPrompter prompter;
    const TScopedUserPrompter scope(prompter);
    QObject first;
    QObject second;
    auto gone = std::make_unique<QObject>();
    std::vector<std::string> ran;
    PostGuarded(&first, "guarded", [&] { ran.push_back("guarded"); });
    PostCall(&second, "plain", [&] { ran.push_back("plain"); });
    PostGuarded(gone.get(), "gone", [&] { ran.push_back("gone"); });
    PostCall(gone.get(), "plain gone", [&] { ran.push_back("plain gone"); });
    PostGuarded(&second, "failing", [&] {
        ran.push_back("failing");
        throw EInternalException("The file is locked.");
    });
    PostCall(&first, "plain failing", [&] {
        ran.push_back("plain failing");
        throw std::runtime_error("only logged");
    });
    PostGuarded(nullptr, "no receiver", [&] { ran.push_back("no receiver"); });
    PostGuarded(&first, "last", [&] { ran.push_back("last"); });
    // Nothing runs inside the post.
    EXPECT_TRUE(ran.empty());
    gone.reset();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !ran.empty() && ran.back() == "last"; }));
    EXPECT_EQ(ran,
              (std::vector<std::string>{"guarded", "plain", "failing", "plain failing", "last"}));
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_EQ(prompter.Prompts[0].Text, "The file is locked.");
    // Shown without a loop of its own.
    EXPECT_TRUE(prompter.Prompts[0].Later);
}

TEST(GuardedPostsTest, ACallFromAWorkerRunsOnTheReceiversThread) {
    QObject receiver;
    std::atomic<bool> onGui{false};
    std::atomic<bool> ran{false};
    std::thread worker([&] {
        PostGuarded(&receiver, "from a worker", [&] {
            onGui = QThread::currentThread() == receiver.thread();
            ran = true;
        });
    });
    worker.join();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return ran.load(); }));
    EXPECT_TRUE(onGui.load());
}

}  // namespace
}  // namespace orinthe
