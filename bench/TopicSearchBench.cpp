// The "Topic Search" window over the sample library's three word books (StrongsGreek,
// StrongsHebrew, Nave), offscreen: one keystroke is the edit's change, the search of every book
// and the result list painted. The text goes "jeru", "jerus" and back, so that every keystroke
// searches again; "je" and "jer" give longer lists. Skipped when the sample library has not been
// made.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <memory>

#include "SampleLibraries.h"
#include "engine/Books/FileOpeners.h"
#include "study/Controls/VariableLists.h"
#include "study/Search/TopicSearchFrames.h"

namespace {

using namespace orinthe;

void Keystrokes(benchmark::State& state, const char* first, const char* second) {
    const std::string root = bench::SampleLibraryRoot("nave");
    if (root.empty()) {
        state.SkipWithError("the sample library has not been made");
        return;
    }
    if (!FileManager()) CreateFileManager();
    TLibraryManager& library = bench::CreateSampleLibrary(root, "topicsearchbench.cache");
    {
        TTopicSearchFrame frame;
        frame.resize(600, 500);
        frame.show();
        QApplication::processEvents();
        frame.SearchEdit()->setText(first);
        bool odd = false;
        for (auto _ : state) {
            frame.SearchEdit()->setText(odd ? first : second);
            frame.ResultList()->viewport()->repaint();
            odd = !odd;
        }
        state.counters["books"] = frame.Search().BookCount();
        state.counters["rows"] = static_cast<double>(frame.Search().Results().size());
    }
    (void)library;
    FreeLibraryManager();
}

void BM_TopicKeystroke(benchmark::State& state) {
    Keystrokes(state, "jeru", "jerus");
}
BENCHMARK(BM_TopicKeystroke)->Unit(benchmark::kMillisecond);

void BM_TopicKeystrokeBroad(benchmark::State& state) {
    Keystrokes(state, "je", "jer");
}
BENCHMARK(BM_TopicKeystrokeBroad)->Unit(benchmark::kMillisecond);

// The first search of a new window: each book's headword order is worked out (or read from the
// cache) on the way.
void BM_TopicFirstKeystroke(benchmark::State& state) {
    const std::string root = bench::SampleLibraryRoot("nave");
    if (root.empty()) {
        state.SkipWithError("the sample library has not been made");
        return;
    }
    if (!FileManager()) CreateFileManager();
    bench::CreateSampleLibrary(root, "topicsearchbench.cache");
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<TTopicSearchFrame>();
        frame->resize(600, 500);
        frame->show();
        QApplication::processEvents();
        state.ResumeTiming();
        frame->SearchEdit()->setText("jerus");
        frame->ResultList()->viewport()->repaint();
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
    FreeLibraryManager();
}
BENCHMARK(BM_TopicFirstKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
