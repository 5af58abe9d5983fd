// The search results window over "lord" in the KJV of the bundled sample library (6,752 hits),
// offscreen, 1000 x 700: from the container's change to the first rows drawn, from End to the
// last rows drawn, and one Page Down to its rows drawn (median over the pages). Each reports
// the rows measured that were never drawn ("unseen"), which must stay 0: rows are measured only
// as they show. Times in milliseconds, from the event to the end of the paint that drew the
// rows. Skipped when the library has not been made. ORINTHE_SHOT=<file.png> keeps a picture of the
// window scrolled to its end.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "OffscreenBrowsers.h"
#include "SampleLibraries.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Search/Queries.h"
#include "engine/Search/SearchResults.h"
#include "study/Controls/VariableLists.h"
#include "study/Search/SearchResultFrames.h"
#include "study/StyledText/Core/MCGlobals.h"

#ifndef ORINTHE_SOURCE_DATA_DIR
#define ORINTHE_SOURCE_DATA_DIR ""
#endif

namespace {

using namespace orinthe;

struct TBench {
    TLibraryBookPtr Kjv;
    TResultContainer Container;
    std::unique_ptr<TSearchResultsFrame> Frame;
    std::set<int> Measured;
    std::set<int> Drawn;
    // The rows drawn since the last key.
    std::set<int> Fresh;
};

TBench* gBench = nullptr;

std::unique_ptr<TSearchResults> SearchLord(std::string& text) {
    TQuery query(NewFileOpener());
    query.SetText("lord");
    query.AddBook(std::filesystem::path(gBench->Kjv->FileName).replace_extension(".dat").string(),
                  static_cast<uint8_t>(gBench->Kjv->BookType), gBench->Kjv->GetBookID(), true);
    query.Search();
    text = query.GetNormalizedText();
    return query.TakeResults();
}

// Runs the event loop until a paint has drawn the row.
double UntilDrawn(const QElapsedTimer& timer, int row) {
    while (gBench->Drawn.count(row) == 0) QCoreApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

int Unseen() {
    int unseen = 0;
    for (int row : gBench->Measured) unseen += gBench->Drawn.count(row) == 0 ? 1 : 0;
    return unseen;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

void Report(benchmark::State& state, const std::vector<double>& times) {
    state.counters["median_ms"] = Median(times);
    state.counters["max_ms"] = times.empty() ? 0 : *std::max_element(times.begin(), times.end());
    state.counters["measured"] = static_cast<double>(gBench->Measured.size());
    state.counters["unseen"] = Unseen();
}

// A new result set announced and shown.
void Refill(benchmark::State& state, std::vector<double>* times) {
    std::string text;
    auto results = SearchLord(text);
    gBench->Measured.clear();
    gBench->Drawn.clear();
    QElapsedTimer timer;
    timer.start();
    gBench->Container.SetResults(std::move(results));
    gBench->Container.SetQueryText(text);
    const double ms = UntilDrawn(timer, 0);
    if (times) {
        times->push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
}

void BM_ChangeToFirstRows(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) Refill(state, &times);
    Report(state, times);
    state.counters["hits"] = gBench->Frame->ResultView()->ItemCount();
    state.counters["occurrences"] = static_cast<double>(gBench->Container.OccurrenceCount());
}

void BM_EndToLastRows(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        Refill(state, nullptr);
        TVariableListBox& list = *gBench->Frame->ResultView();
        list.SetItemIndex(0);
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(list.viewport(), Qt::Key_End);
        const double ms = UntilDrawn(timer, list.ItemCount() - 1);
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    Report(state, times);
}

void BM_PageDown(benchmark::State& state) {
    std::vector<double> times;
    TVariableListBox& list = *gBench->Frame->ResultView();
    Refill(state, nullptr);
    list.SetItemIndex(0);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        gBench->Fresh.clear();
        QElapsedTimer timer;
        timer.start();
        QTest::keyClick(list.viewport(), Qt::Key_PageDown);
        // The page shows once its top row and the selected row at its bottom are drawn anew.
        while (gBench->Fresh.count(list.TopIndex()) == 0 ||
               gBench->Fresh.count(list.ItemIndex()) == 0)
            QCoreApplication::processEvents();
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        times.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    Report(state, times);
}

BENCHMARK(BM_ChangeToFirstRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EndToLastRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PageDown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) {
    const std::string root = bench::SampleLibraryRoot("kjv");
    if (root.empty()) {
        std::printf("no sample library; skipped\n");
        return 0;
    }
    // The styles of the window from the source tree, in a user folder of the benchmark's own.
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / "orinthe_bench_searchresults";
    std::filesystem::create_directories(user / "Data");
    std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + "mcstyles.ini",
                               user / "Data" / "mcstyles.ini",
                               std::filesystem::copy_options::overwrite_existing);
    qputenv("ORINTHE_USER_HOME", user.string().c_str());
    bench::PrepareOffscreenBrowser();
    QApplication app(argc, argv);
    auto styles = std::make_unique<TMCGlobals>();
    CreateFileManager();
    TLibraryManager& library = bench::CreateSampleLibrary(root, "bench_searchresults.cache");
    TBench state;
    gBench = &state;
    state.Kjv = bench::FindSampleBook(library, "kjv.mbp");
    if (!state.Kjv) return 1;

    TSearchResultSources sources;
    sources.Library = &library;
    state.Frame = std::make_unique<TSearchResultsFrame>(*styles, TExportContainerFactory{}, sources,
                                                         state.Container);
    TVariableListBox& list = *state.Frame->ResultView();
    const auto measure = list.OnMeasureItem;
    list.OnMeasureItem = [&state, measure](const QFont& font, int index, int width) {
        state.Measured.insert(index);
        return measure(font, index, width);
    };
    const auto draw = list.OnDrawItem;
    list.OnDrawItem = [&state, draw](QPainter& painter, int index, const QRect& cell,
                                     bool selected) {
        state.Drawn.insert(index);
        state.Fresh.insert(index);
        draw(painter, index, cell, selected);
    };
    state.Frame->resize(1000, 700);
    state.Frame->show();
    QCoreApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // ORINTHE_SHOT=<file.png> keeps the window as End leaves it.
    if (const QByteArray shot = qgetenv("ORINTHE_SHOT"); !shot.isEmpty()) {
        std::string text;
        state.Container.SetResults(SearchLord(text));
        state.Container.SetQueryText(text);
        state.Drawn.clear();
        QElapsedTimer shown;
        shown.start();
        UntilDrawn(shown, 0);
        list.SetItemIndex(0);
        QTest::keyClick(list.viewport(), Qt::Key_End);
        QElapsedTimer timer;
        timer.start();
        UntilDrawn(timer, list.ItemCount() - 1);
        state.Frame->grab().save(QString::fromUtf8(shot));
    }
    state.Frame.reset();
    gBench = nullptr;
    styles.reset();
    FreeLibraryManager();
    FreeFileManager();
    std::filesystem::remove_all(user);
    return 0;
}
