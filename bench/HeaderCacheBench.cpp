// Speed of a group's header cache of 100,000 headers (1,000 conversations of 100 messages, every
// other one read): saved whole, as every read flag change rewrites it, and loaded whole, as
// every opening of the group reads it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "community/Discussion/Core/HeaderTrees.h"
#include "platform/Files.h"

namespace {

using namespace orinthe;

// Starts from an emptied folder, so a cache left behind by an interrupted run can't be loaded or
// added to. The caller removes it again at the end.
std::string BenchFolder() {
    const std::string folder = platform::TempFolder() + "orinthe-bench-headers/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::unique_ptr<THeaderNode> BigTree() {
    auto root = std::make_unique<THeaderNode>();
    for (int32_t c = 1; c <= 1000; ++c) {
        for (int32_t m = 1; m <= 100; ++m) {
            auto h = std::make_unique<THeaderNode>();
            h->ConversationID = c;
            h->MessageID = m;
            // Integer division makes a binary tree of replies: messages 2 and 3 get parents 1 and
            // 2, message 100 gets 50. The parent's number is always lower, so it has been added
            // before its reply.
            h->ParentID = m == 1 ? 0 : (m - 1) / 2 + 1;
            // Unique over the whole tree: conversation 1 ends at 200 and conversation 2 begins at
            // 201.
            h->PostID = c * 100 + m;
            h->Subject = "Re: a question about verse " + std::to_string(m);
            h->From = "Reader " + std::to_string(m % 37);
            h->Date = 39000.0 + m;
            h->SetRead(m % 2 == 0);
            if (m == 1)
                root->AddHeader(std::move(h));
            else
                root->GetChild(static_cast<size_t>(c - 1))->AddReply(std::move(h));
        }
    }
    return root;
}

void BM_Save100000Headers(benchmark::State& state) {
    const std::string folder = BenchFolder();
    const auto root = BigTree();
    for (auto _ : state) SaveHeaderCache(folder, 1, *root);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Save100000Headers)->Unit(benchmark::kMillisecond);

void BM_Load100000Headers(benchmark::State& state) {
    const std::string folder = BenchFolder();
    // The tree is a temporary, gone before the loop starts, so only the saved file can supply the
    // headers.
    SaveHeaderCache(folder, 1, *BigTree());
    for (auto _ : state) {
        auto root = ReadHeaderCache(folder, 1);
        // A load that dropped headers would look fast, so a wrong count is reported as an error.
        if (root->MessageCount() != 100000) state.SkipWithError("headers lost");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_Load100000Headers)->Unit(benchmark::kMillisecond);

}  // namespace
