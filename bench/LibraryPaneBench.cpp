// The library pane over 2,000 books (in 40 categories two levels deep, 200 authors, 20 sets of
// three volumes, one of them not installed in every other set), on the offscreen platform:
// a pane made, bound and drawn; a change of view drawn; every node expanded and drawn.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryBuilderIntf.h"
#include "engine/Library/LibraryManagers.h"
#include "study/Library/LibraryFrames.h"

namespace {

using namespace orinthe;

constexpr int32_t kBookCount = 2000;
// The sets take their volumes from the first kSetCount * 3 = 60 books, so kBookCount must not fall
// below that.
constexpr int32_t kSetCount = 20;

// The manager needs a path supplier, but TBenchBuilder ignores the folders it is handed, so one
// made-up path for every index is enough.
class TNoPaths : public IPathSupplier {
  public:
    std::string GetPath(int32_t) override { return "/nowhere/"; }
};

class TBenchBuilder : public ILibraryBuilder {
  public:
    // Makes the books and sets once, so that Build only has to hand out the finished objects.
    TBenchBuilder() {
        for (int32_t i = 0; i < kBookCount; ++i) {
            auto book = std::make_shared<TLibraryBook>();
            book->PubNum = 1 + i / 500;
            book->BookNum = 1 + i;
            // 7919 shares no factor with 2000, so each title number comes up once, in scattered
            // order: book 1 gets 1919, book 2 gets 1838. The pane therefore gets its titles
            // unsorted.
            book->Title = "Book number " + std::to_string((i * 7919) % kBookCount);
            // 8 and 5 have no common factor, so the pairs run through all 40 combinations before
            // repeating. Book 13 lands in "Category 5\Part 3".
            book->Category =
                "Category " + std::to_string(i % 8) + "\\Part " + std::to_string(i % 5);
            book->AddAuthor("Author" + std::to_string(i % 200), "A.");
            book->FileName = "/nowhere/" + std::to_string(i) + ".mbp";
            if (i < kSetCount * 3) {
                // An empty file name marks a volume that is not installed. It hits books 5, 11, 17
                // and so on to 59, the third volume of every second set.
                if (i % 6 == 5) book->FileName.clear();
                // A new set starts at books 0, 3, 6 and so on. It has to be pushed before the line
                // below that adds the book to Sets.back(), which would otherwise be the previous
                // set or, for book 0, nothing.
                if (i % 3 == 0) {
                    auto set = std::make_shared<TLibrarySet>();
                    set->LongName = "Set " + std::to_string(i / 3);
                    set->Category = "Sets";
                    Sets.push_back(set);
                }
                Sets.back()->Books.push_back(book->GetBookID());
            }
            Books.push_back(std::move(book));
        }
    }
    void Build(TLibraryBookList& books, TXRefBookList& xrefBooks, bool, const TLibraryPathSet&,
               TLibrarySetList& sets) override {
        // The lists are emptied first so that a repeated build does not add the same books twice.
        books.Clear();
        xrefBooks.Clear();
        sets.Clear();
        for (const auto& b : Books) books.Add(b);
        for (const auto& s : Sets) sets.Add(s);
    }
    bool AddsPlannerBook() override { return false; }

    std::vector<TLibraryBookPtr> Books;
    std::vector<TLibrarySetPtr> Sets;
};

TLibraryManager& BenchLibrary() {
    // The builder is declared before the library and so is destroyed after it. The static flag
    // makes the rebuild run on the first call only, which keeps it out of the timed loops that
    // share this library.
    static TBenchBuilder builder;
    static TLibraryManager library(std::make_shared<TNoPaths>());
    static const bool built = [] {
        library.Rebuild(&builder, true);
        return true;
    }();
    (void)built;
    return library;
}

// Draws the pane now, as a first show or a change would.
void Draw(TLibraryFrame& pane) {
    // Grabbing renders the widget into a pixmap at once, without waiting for the event loop.
    // DoNotOptimize keeps the otherwise unused picture.
    benchmark::DoNotOptimize(pane.grab());
}

void BM_PaneBoundAndDrawn(benchmark::State& state) {
    TLibraryManager& library = BenchLibrary();
    for (auto _ : state) {
        TLibraryFrame pane;
        pane.resize(260, 800);
        pane.OnBookClick = [](const TLibraryBookPtr&) {};
        pane.SetLibraryManager(&library, kMainLibraryDesktopKey);
        pane.show();
        Draw(pane);
        state.PauseTiming();
        // The pane lets go of the shared library before it is destroyed, with the clock stopped so
        // that unbinding is not measured.
        pane.SetLibraryManager(nullptr, "");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaneBoundAndDrawn)->Unit(benchmark::kMillisecond);

void BM_ViewChange(benchmark::State& state) {
    TLibraryFrame pane;
    pane.resize(260, 800);
    pane.SetLibraryManager(&BenchLibrary(), kMainLibraryDesktopKey);
    pane.show();
    Draw(pane);
    int32_t mode = 0;
    for (auto _ : state) {
        // Steps through 1, 2, 0, so each iteration asks for another mode than the one before and
        // never repeats a view already set.
        mode = (mode + 1) % 3;
        pane.SetViewMode(mode);
        Draw(pane);
    }
    pane.SetLibraryManager(nullptr, "");
}
BENCHMARK(BM_ViewChange)->Unit(benchmark::kMillisecond);

void BM_ExpandAll(benchmark::State& state) {
    TLibraryFrame pane;
    pane.resize(260, 800);
    pane.SetLibraryManager(&BenchLibrary(), kMainLibraryDesktopKey);
    pane.show();
    Draw(pane);
    for (auto _ : state) {
        pane.ExpandAll();
        Draw(pane);
        state.PauseTiming();
        // Collapsing and drawing again with the clock stopped puts the tree back to its closed
        // state, so the next ExpandAll has the full work to do.
        pane.CollapseAll();
        Draw(pane);
        state.ResumeTiming();
    }
    pane.SetLibraryManager(nullptr, "");
}
BENCHMARK(BM_ExpandAll)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while the application object is constructed, so the variable
    // must be set before that. Widgets in turn need the application object, hence a main of its
    // own here.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
