// Time to put the bookmark markers into a page of 2,000 unit anchors that has just loaded, every
// tenth one bookmarked: from the call until the page has answered (anchors asked, markers chosen,
// markers placed), on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "OffscreenBenchmarks.h"
#include "platform/Files.h"
#include "reading/BookReading/BookmarkMarkerPages.h"
#include "ui/BrowserView.h"

namespace {

using namespace orinthe;

constexpr int32_t kAnchors = 2000;

std::string LongPage() {
    std::string html = "<!DOCTYPE html><html><head><title>Book</title></head><body>";
    for (int32_t i = 0; i < kAnchors; ++i)
        html += "<a name=\"fssm\" id=\"fs" + std::to_string(i) + "\"></a><p>Unit " +
                std::to_string(i) + " of the long page</p>\n";
    return html + "</body></html>";
}

// Runs the event loop until done is set.
void Until(const bool& done) {
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

void BM_MarkersInto2000AnchorPage(benchmark::State& state) {
    const std::string folder = platform::TempFolder() + "orinthe-bench-marker-pages/";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    auto list = std::make_shared<TBookmarkList>(folder, 1, 1);
    for (int32_t p = 0; p < kAnchors; p += 10) list->Add(p, "x", 0);

    TBrowserView view;
    view.resize(800, 600);
    view.show();
    TBookmarkMarkerPage markers(view);
    markers.SetBookmarkList(list);
    const std::string page = LongPage();

    int32_t placed = 0;
    for (auto _ : state) {
        // Each round a freshly loaded page, as the page fix-ups see it.
        state.PauseTiming();
        view.LoadHtml(page, QUrl("file:///tmp/"), TPageTrust::ptContent);
        bool ready = false;
        view.WhenReady([&](bool) { ready = true; });
        Until(ready);
        state.ResumeTiming();
        bool done = false;
        markers.InsertBookmarkMarkers([&](int32_t n) {
            placed = n;
            done = true;
        });
        Until(done);
    }
    if (placed != kAnchors) state.SkipWithError("not every anchor got its marker");
    state.counters["markers"] = placed;
}
BENCHMARK(BM_MarkersInto2000AnchorPage)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    return orinthe::bench::RunOffscreenBenchmarks(argc, argv);
}
