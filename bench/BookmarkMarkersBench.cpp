// Speed of choosing the bookmark markers of a long page: 2,000 unit anchors, every tenth
// bookmarked, each marker's text made; and of a bookmark list of 2,000 entries written and read
// back, as every change rewrites the book's file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Files.h"
#include "reading/BookReading/Core/BookMarks.h"
#include "reading/BookReading/Core/BookmarkMarkers.h"

namespace {

using namespace orinthe;

std::string BenchFolder() {
    const std::string folder = platform::TempFolder() + "orinthe-bench-bookmarks/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

void BM_MarkersOf2000Anchors(benchmark::State& state) {
    const std::string folder = BenchFolder();
    TBookmarkList list(folder, 1, 1);
    std::vector<int32_t> anchors;
    for (int32_t p = 1; p <= 2000; ++p) anchors.push_back(p);
    for (int32_t p = 10; p <= 2000; p += 10) list.Add(p, "Bookmark " + std::to_string(p), 0);
    for (auto _ : state) benchmark::DoNotOptimize(BookmarkMarkers(anchors, &list));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_MarkersOf2000Anchors)->Unit(benchmark::kMicrosecond);

void BM_ListOf2000WrittenAndRead(benchmark::State& state) {
    const std::string folder = BenchFolder();
    {
        TBookmarkList list(folder, 1, 1);
        for (int32_t p = 1; p < 2000; ++p) list.Add(p, "Bookmark " + std::to_string(p), 0);
    }
    int32_t p = 2000;
    for (auto _ : state) {
        TBookmarkList list(folder, 1, 1);
        list.Add(p, "one more", 0);
        list.Delete(p);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ListOf2000WrittenAndRead)->Unit(benchmark::kMillisecond);

}  // namespace
