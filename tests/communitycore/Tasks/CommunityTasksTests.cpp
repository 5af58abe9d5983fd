#include "community/Tasks/Core/CommunityTasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <stdexcept>

namespace orinthe {
namespace {

// The calls the worker posts, run when the test takes them, as the GUI thread would.
class TPostQueue {
  public:
    TCommunityTaskRunner::TPoster Poster() {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(FLock);
            FCalls.push_back(std::move(call));
            FArrived.notify_all();
        };
    }
    // Waits for a posted call and runs it; false when none came in time.
    bool RunNext() {
        std::function<void()> call;
        {
            std::unique_lock<std::mutex> lock(FLock);
            if (!FArrived.wait_for(lock, std::chrono::seconds(20),
                                   [this] { return !FCalls.empty(); }))
                return false;
            call = std::move(FCalls.front());
            FCalls.pop_front();
        }
        call();
        return true;
    }

  private:
    std::mutex FLock;
    std::condition_variable FArrived;
    std::deque<std::function<void()>> FCalls;
};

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
    ASSERT_TRUE(queue.RunNext());
    EXPECT_EQ(results, (std::vector<std::string>{"done:", "done:Server gone", "late"}));
}

}  // namespace
}  // namespace orinthe
