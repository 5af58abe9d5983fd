// A library of 1,000 books (50 of them whole Bibles, the others small), written by the book
// writer into a temporary folder, offscreen:
//   - the start-up's library step over a valid cache, beside the same step over the bundled
//     sample library (when it has been made);
//   - the library pane made, shown and every group expanded and drawn;
//   - a search of "lord" over every book on its worker, from its start to the first rows of the
//     results window drawn while it still runs and to the search's end; beside it the same search
//     run whole on the calling thread;
//   - the process's peak memory, its open file descriptors and the book files mapped, after the
//     search and again over a library of 5,000 small books searched whole.
// Each figure is printed once, in milliseconds, with the aim it is held to.
//
//   bench_LargeLibraryBench [runs] [books] [bibles]   (defaults 5, 1000, 50; times are medians)
// ORINTHE_BENCH_NO_5000=1 leaves out the library of 5,000 books.
#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "OffscreenBrowsers.h"
#include "SampleLibraries.h"
#include "bookwriter/LargeLibraries.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Search/QueryDefinitions.h"
#include "engine/Search/QueryUtils.h"
#include "engine/Search/SearchResults.h"
#include "engine/Search/SearchRuns.h"
#include "platform/Files.h"
#include "study/Controls/VariableLists.h"
#include "study/Library/LibraryFrames.h"
#include "study/Search/SearchResultFrames.h"
#include "study/StyledText/Core/MCGlobals.h"
#include "ui/PostedCalls.h"

#ifndef ORINTHE_SOURCE_DATA_DIR
#define ORINTHE_SOURCE_DATA_DIR ""
#endif

namespace {

using namespace orinthe;
namespace fs = std::filesystem;

class TFolders : public IPathSupplier {
  public:
    explicit TFolders(std::string root) : FRoot(std::move(root)) {}
    std::string GetPath(int32_t index) override {
        static const char* const names[] = {"Library/", "Documents/", "Downloads/", "Documents/"};
        return index >= 0 && index < 4 ? FRoot + names[index] : std::string();
    }

  private:
    std::string FRoot;
};

double Ms(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

int32_t OpenDescriptors() {
    int32_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// The files below the folder that the process has mapped.
int32_t MappedFilesBelow(const std::string& folder) {
    std::set<std::string> files;
    const std::string maps = platform::ReadWholeFile("/proc/self/maps");
    size_t at = 0;
    while ((at = maps.find(folder, at)) != std::string::npos) {
        const size_t end = maps.find('\n', at);
        files.insert(maps.substr(at, end - at));
        at = end;
    }
    return static_cast<int32_t>(files.size());
}

double PeakMemoryMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A library folder of the benchmark's own, with its cache.
struct TBenchLibrary {
    explicit TBenchLibrary(const std::string& root) : Root(root) {
        fs::create_directories(Root + "Documents/");
        Cache = Root + "library.cache";
    }
    TLibraryManager& Build(bool force) {
        if (!Manager) Manager = std::make_unique<TLibraryManager>(std::make_shared<TFolders>(Root));
        TLibraryBuilderOptions options;
        options.CacheFileName = Cache;
        Manager->Rebuild(CreateLibraryBuilder(options).get(), force);
        return *Manager;
    }
    // The start-up's step: a new manager over the folders, rebuilt over the cache.
    double StartupStep() {
        Manager.reset();
        QElapsedTimer timer;
        timer.start();
        Build(false);
        return Ms(timer);
    }

    std::string Root;
    std::string Cache;
    std::unique_ptr<TLibraryManager> Manager;
};

std::shared_ptr<TQueryDefinition> WholeLibrary(const TLibraryManager& library) {
    auto definition = std::make_shared<TQueryDefinition>();
    definition->Text = "lord";
    TLibraryBookList books;
    for (const TLibraryBookPtr& book : library.Books())
        if (!book->FileName.empty()) books.Add(book);
    definition->SetBooks(books);
    return definition;
}

struct TSearchFigures {
    double FirstRows = -1;
    // The first rows were drawn before the search ended.
    bool FirstRowsWhileSearching = false;
    double End = -1;
    double Synchronous = 0;
    int32_t Hits = 0;
    int32_t SynchronousHits = 0;
};

// The search as the program starts it: on its worker, its hits handed to the window as books are
// done. The first draw of a row and the end are timed from the start.
void SearchAndShow(const TLibraryManager& library, TResultContainer& container,
                   TSearchResultsFrame& frame, TSearchFigures& figures,
                   std::function<void()>& onDraw) {
    const auto definition = WholeLibrary(library);
    figures = {};
    QElapsedTimer timer;
    onDraw = [&] {
        if (figures.FirstRows >= 0) return;
        figures.FirstRows = Ms(timer);
        figures.FirstRowsWhileSearching = container.Searching();
    };
    TSearchRunOptions options;
    options.Results = &container;
    TSearchStartOptions start;
    start.Post = [](std::function<void()> call) {
        PostCall(QCoreApplication::instance(), "search", std::move(call));
    };
    start.OnEnded = [&](TSearchEnd, const std::exception_ptr&) { figures.End = Ms(timer); };
    timer.start();
    StartQueryDefinition(*definition, options, std::move(start));
    // The end, then the window's last rows, which join at its next turn.
    while (figures.End < 0 || figures.FirstRows < 0 ||
           frame.ResultView()->ItemCount() < container.Results()->GetHitCount())
        QCoreApplication::processEvents();
    onDraw = nullptr;
    figures.Hits = frame.ResultView()->ItemCount();

    // The same search whole on this thread, into a container of its own.
    TResultContainer whole;
    options.Results = &whole;
    timer.restart();
    RunQueryDefinition(*definition, options);
    figures.Synchronous = Ms(timer);
    figures.SynchronousHits = whole.Results()->GetHitCount();
}

void Line(const char* what, double value, const char* unit, double aim) {
    std::printf("%-58s %10.1f %-3s (aim %g)\n", what, value, unit, aim);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int32_t books = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    const int32_t bibles = argc > 3 ? std::clamp(std::atoi(argv[3]), 0, books) : 50;
    const std::string root =
        platform::CreateTempFile(platform::TempFolder(), "orinthe-bench-large-") + ".d/";
    fs::create_directories(root + "user/Data");
    fs::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + "mcstyles.ini",
                  root + "user/Data/mcstyles.ini", fs::copy_options::overwrite_existing);
    qputenv("ORINTHE_USER_HOME", (root + "user/").c_str());
    bench::PrepareOffscreenBrowser();
    QApplication app(argc, argv);
    CreateFileManager();

    QElapsedTimer made;
    made.start();
    WriteLargeLibrary(root + "large/Library/", {books, bibles, 12});
    std::printf("library of %d books (%d Bibles) written in %.1f s\n", books, bibles,
                Ms(made) / 1000);

    // The start-up's step.
    TBenchLibrary large(root + "large/");
    large.Build(true);
    std::vector<double> steps;
    for (int i = 0; i < runs; ++i) steps.push_back(large.StartupStep());
    const double largeStep = Median(steps);
    double sampleStep = 0;
    if (const std::string sample = bench::SampleLibraryRoot("kjv"); !sample.empty()) {
        TBenchLibrary small(sample + "/");
        small.Cache = root + "sample.cache";
        small.Build(true);
        steps.clear();
        for (int i = 0; i < runs; ++i) steps.push_back(small.StartupStep());
        sampleStep = Median(steps);
        std::printf("%-58s %10.1f ms\n", "library step over a valid cache, the sample library",
                    sampleStep);
    }
    std::printf("%-58s %10.1f ms\n", "library step over a valid cache, the large library", largeStep);
    Line("  added to the sample's", largeStep - sampleStep, "ms", 100);
    TLibraryManager& library = *large.Manager;
    std::printf("books in the library: %d\n", library.Books().Count());

    // The pane.
    std::vector<double> panes;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        TLibraryFrame pane;
        pane.resize(260, 800);
        pane.OnBookClick = [](const TLibraryBookPtr&) {};
        pane.SetLibraryManager(&library, kMainLibraryDesktopKey);
        pane.show();
        pane.ExpandAll();
        (void)pane.grab();
        panes.push_back(Ms(timer));
        pane.SetLibraryManager(nullptr, "");
    }
    Line("library pane made, shown, every group expanded and drawn", Median(panes), "ms", 100);

    // The search.
    {
        TResultContainer container;
        TSearchResultSources sources;
        sources.Library = &library;
        TMCGlobals styles;
        TSearchResultsFrame frame(styles, {}, sources, container);
        std::function<void()> onDraw;
        TVariableListBox& list = *frame.ResultView();
        const auto draw = list.OnDrawItem;
        list.OnDrawItem = [&onDraw, draw](QPainter& painter, int index, const QRect& cell,
                                          bool selected) {
            draw(painter, index, cell, selected);
            if (onDraw) onDraw();
        };
        frame.resize(1000, 700);
        frame.show();
        QCoreApplication::processEvents();
        std::vector<double> firsts, ends, wholes;
        TSearchFigures figures;
        int whileSearching = 0;
        for (int i = 0; i < runs; ++i) {
            SearchAndShow(library, container, frame, figures, onDraw);
            firsts.push_back(figures.FirstRows);
            ends.push_back(figures.End);
            wholes.push_back(figures.Synchronous);
            if (figures.FirstRowsWhileSearching) ++whileSearching;
        }
        std::printf("search of \"lord\" over every book: %d rows (run whole: %d)\n", figures.Hits,
                    figures.SynchronousHits);
        Line("  to the first rows drawn", Median(firsts), "ms", 100);
        std::printf("%-58s %7d of %d\n", "  runs whose first rows came before the end",
                    whileSearching, runs);
        Line("  to its end", Median(ends), "ms", 1000);
        std::printf("%-58s %10.1f ms\n", "  the same search whole on the calling thread",
                    Median(wholes));
        // Held to the same figure at 100 books and at 1,000: the search is linear in its rows.
        std::printf("%-58s %10.3f us\n", "  per row, run whole",
                    figures.SynchronousHits > 0 ? Median(wholes) * 1000 / figures.SynchronousHits
                                                : 0.0);
        Line("  peak memory", PeakMemoryMB(), "MB", 500);
        std::printf("%-58s %10d\n", "  open file descriptors", OpenDescriptors());
        std::printf("%-58s %10d\n", "  book files mapped", MappedFilesBelow(root + "large/"));
    }

    // 5,000 books.
    large.Manager.reset();
    if (!std::getenv("ORINTHE_BENCH_NO_5000")) {
        made.restart();
        WriteLargeLibrary(root + "huge/Library/", {5000, 0, 40});
        std::printf("library of 5,000 books written in %.1f s\n", Ms(made) / 1000);
        TBenchLibrary huge(root + "huge/");
        TLibraryManager& many = huge.Build(true);
        TResultContainer container;
        TSearchRunOptions options;
        options.Results = &container;
        QElapsedTimer timer;
        timer.start();
        RunQueryDefinition(*WholeLibrary(many), options);
        std::printf("%-58s %10.1f ms\n", "search of \"lord\" over 5,000 books", Ms(timer));
        Line("  open file descriptors", OpenDescriptors(), "", 1000);
        Line("  book files mapped", MappedFilesBelow(root + "huge/"), "",
             static_cast<double>(TFileManager::kDefaultMappedFileCeiling));
    }
    FreeFileManager();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::remove(root.substr(0, root.size() - 3), ignored);
    return 0;
}
