// The main of a Google Benchmark program whose benchmarks show pages in the browser engine,
// offscreen: the engine prepared, the application object made, then the benchmarks run.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include "OffscreenBrowsers.h"

namespace orinthe::bench {

inline int RunOffscreenBenchmarks(int argc, char** argv) {
    PrepareOffscreenBrowser();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace orinthe::bench
