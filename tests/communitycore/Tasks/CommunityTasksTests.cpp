/*
 * Drives a runner that takes one work at a time on another thread and posts each result to a queue
 * the test empties by hand. A result thus arrives at RunNext, so the runner can be looked at
 * between a work's start and its result. An exception's text comes back as the result's error;
 * plain success gives an empty one.
 */
#include "community/Tasks/Core/CommunityTasks.h"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/PostQueues.h"

namespace orinthe {
namespace {

using test::TPostQueue;

TEST(CommunityTaskRunner, OneWorkAtATimeAndItsResultByThePoster) {
    TPostQueue queue;
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::vector<std::string> results;
    {
        TCommunityTaskRunner runner(queue.Poster());
        const auto caller = std::this_thread::get_id();
        std::thread::id worker;
        ASSERT_TRUE(runner.Run(
            [gate, &worker] {
                worker = std::this_thread::get_id();
                gate.wait();
            },
            [&results](const std::string& error) { results.push_back("done:" + error); }));
        EXPECT_TRUE(runner.Busy());
        EXPECT_FALSE(runner.Run([] {}, {})) << "a second work while one runs";
        // The gate has held the first work open until here, so the Busy check and the refused Run
        // above can't race with its end.
        release.set_value();
        ASSERT_TRUE(queue.RunNext());
        EXPECT_NE(worker, caller);
        EXPECT_FALSE(runner.Busy());

        ASSERT_TRUE(runner.Run(
            [] { throw std::runtime_error("Server gone"); },
            [&results](const std::string& error) { results.push_back("done:" + error); }));
        ASSERT_TRUE(queue.RunNext());
        // The runner goes while its last result is still on its way.
        ASSERT_TRUE(
            runner.Run([] {}, [&results](const std::string&) { results.push_back("late"); }));
    }
    // The queue and results are declared outside the block, so they outlive the runner and the
    // posted result can still run.
    ASSERT_TRUE(queue.RunNext());
    EXPECT_EQ(results, (std::vector<std::string>{"done:", "done:Server gone", "late"}));
}

}  // namespace
}  // namespace orinthe
