// The word-book frame's contents pane and headword box over the sample library's StrongsHebrew
// (one folder of 8,674 entries), on the offscreen platform: a move to the last entry selected in
// the shown pane and drawn; the big folder expanded and drawn; a headword keystroke after the
// first (the list narrowed and its first rows read, as the drop-down shows them). Skipped when
// the library has not been made.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <memory>

#include "SampleLibraries.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Readers/BookReadingUtils.h"
#include "reading/Frames/Core/WordListManagers.h"
#include "reading/Frames/TOCManagers.h"
#include "shell/Controls/CaptionTreeViews.h"

namespace {

using namespace orinthe;

struct THebrew {
    std::shared_ptr<IBookReader> Reader;
    int32_t FirstPosition = 0;
    int32_t LastPosition = 0;
};

THebrew& Hebrew() {
    static THebrew hebrew = [] {
        THebrew h;
        const std::string root = bench::SampleLibraryRoot("strongshebrew");
        if (root.empty()) return h;
        CreateFileManager();
        TLibraryManager& library = bench::CreateSampleLibrary(root, "bench_bookframes.cache");
        const TLibraryBookPtr book = bench::FindSampleBook(library, "strongshebrew.mbp");
        if (!book) return h;
        h.Reader = OpenBookReader(book);
        auto toc = h.Reader->GetTOCReader();
        h.FirstPosition = toc->GetEntryPosition(1);
        h.LastPosition = toc->GetEntryPosition(toc->GetCount() - 1);
        return h;
    }();
    return hebrew;
}

struct TShownPane {
    TShownPane() {
        Pane.resize(230, 600);
        Pane.show();
        Pane.SetReader(Hebrew().Reader);
        QCoreApplication::processEvents();
    }
    TTOCManager Pane;
};

void BM_MoveToTheLastEntry(benchmark::State& state) {
    if (!Hebrew().Reader) {
        state.SkipWithError("no sample library");
        return;
    }
    TShownPane shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.Pane.CollapseAll();
        shown.Pane.SelectPosition(Hebrew().FirstPosition);
        shown.Pane.repaint();
        state.ResumeTiming();
        shown.Pane.SelectPosition(Hebrew().LastPosition);
        shown.Pane.repaint();
    }
}
BENCHMARK(BM_MoveToTheLastEntry)->Unit(benchmark::kMillisecond);

void BM_OpenTheBigFolder(benchmark::State& state) {
    if (!Hebrew().Reader) {
        state.SkipWithError("no sample library");
        return;
    }
    TShownPane shown;
    TCaptionTreeView* tree = shown.Pane.Tree();
    const QModelIndex folder = tree->model()->index(0, 0);
    for (auto _ : state) {
        state.PauseTiming();
        tree->collapse(folder);
        shown.Pane.repaint();
        state.ResumeTiming();
        tree->expand(folder);
        shown.Pane.repaint();
    }
    state.counters["entries"] = tree->model()->rowCount(folder);
}
BENCHMARK(BM_OpenTheBigFolder)->Unit(benchmark::kMillisecond);

void BM_HeadwordKeystroke(benchmark::State& state) {
    if (!Hebrew().Reader) {
        state.SkipWithError("no sample library");
        return;
    }
    TWordListManager list(Hebrew().Reader);
    list.Topics().SetGroup(0);
    list.SetFilter("7");  // the first keystroke
    bool longer = true;
    for (auto _ : state) {
        list.SetFilter(longer ? "72" : "7");
        const int32_t count = list.GetCount();
        for (int32_t i = 0; i < count && i < 20; ++i) benchmark::DoNotOptimize(list.GetItem(i));
        longer = !longer;
    }
}
BENCHMARK(BM_HeadwordKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
