// Time of the editor's Reparse over a document of 1 MB holding 5,000 references, the renderer
// running (offscreen platform): from the command until every link is in the page (the text
// scanned in the page, the references found, the links put into the text).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>

#include <cstdint>
#include <string>

#include "OffscreenBenchmarks.h"
#include "reading/Editing/EditorFrames.h"
#include "ui/BrowserView.h"

namespace {

using namespace orinthe;

constexpr int32_t kReferences = 5000;

// Paragraphs of filler, each of the first 5,000 holding a reference, until the text is 1 MB.
std::string LongDocument() {
    const std::string filler = "and the words of the letter went on for a while before the next ";
    std::string html = "<!DOCTYPE html><html><head><title>Letter</title></head><body>";
    int32_t refs = 0;
    std::size_t text = 0;
    while (text < 1000000 || refs < kReferences) {
        std::string p = "<p>" + filler + filler;
        if (refs < kReferences) {
            p += "John " + std::to_string(1 + refs % 21) + ":" + std::to_string(1 + refs % 25) +
                 " ";
            ++refs;
        }
        p += filler + "</p>\n";
        text += p.size() - 8;
        html += p;
    }
    return html + "</body></html>";
}

void Until(const bool& done) {
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_Reparse1MBWith5000References(benchmark::State& state) {
    TEditorFrame frame;
    frame.resize(900, 700);
    frame.show();
    const std::string document = LongDocument();
    int32_t linked = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame.LoadHTML(document);
        bool ready = false;
        frame.WhenReady([&](bool) { ready = true; });
        Until(ready);
        state.ResumeTiming();
        bool done = false;
        frame.OnLinked = [&](int32_t n) {
            linked = n;
            done = true;
        };
        frame.ReparseSelection();
        Until(done);
    }
    if (linked != kReferences)
        state.SkipWithError(("not every reference was linked: " + std::to_string(linked)).c_str());
    state.counters["links"] = linked;
    state.counters["bytes"] = static_cast<double>(document.size());
}
BENCHMARK(BM_Reparse1MBWith5000References)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    return orinthe::bench::RunOffscreenBenchmarks(argc, argv);
}
