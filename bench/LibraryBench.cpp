// Rebuilding the library: a library folder of 1,000 small books, each in a folder of its own
// with its properties file, text, map and index, and 50 documents, rebuilt through the library
// manager as the program does at start-up: once with Force (every properties file parsed and
// the cache rewritten), once over the valid cache (one listing of the first level, the cache
// read, the documents scanned).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "bookwriter/LibraryWriter.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "platform/Environment.h"
#include "platform/Files.h"

namespace {

using namespace orinthe;

constexpr int32_t kBookCount = 1000;
constexpr int32_t kDocumentCount = 50;

class TFixedPaths : public IPathSupplier {
  public:
    explicit TFixedPaths(TLibraryPathSet folders) : FFolders(std::move(folders)) {}
    std::string GetPath(int32_t index) override {
        return index >= 0 && index < kBookOriginCount ? FFolders[static_cast<size_t>(index)]
                                                      : std::string();
    }

  private:
    TLibraryPathSet FFolders;
};

// The library, made once for all benchmarks of the run and removed at exit.
class TBenchLibrary {
  public:
    TBenchLibrary() {
        namespace fs = std::filesystem;
        Root = platform::CreateTempFile(platform::TempFolder(), "orinthe-bench-");
        platform::RemoveFile(Root);
        Root += "/";
        Lib = Root + "lib/";
        Docs = Root + "docs/";
        fs::create_directories(Lib);
        fs::create_directories(Docs);
        Env.Variables["ORINTHE_USER_HOME"] = Root + "user/";
        platform::SetEnvironment(&Env);

        static const char* const kTypes[] = {"btBible", "btCommentary", "btWordIndexed",
                                             "btLiterature"};
        for (int32_t i = 0; i < kBookCount; ++i) {
            TBookPropertiesDesc p;
            p.Pub = 1 + i / 100;
            p.Book = 1 + i;
            p.BookType = kTypes[i % 4];
            p.Title = "Book number " + std::to_string(i);
            p.ShortName = "B" + std::to_string(i);
            p.Category = std::string("Category ") + std::to_string(i % 12);
            p.Authors = {{"Author", std::to_string(i)}};
            p.Summary = "A small book for the library benchmark.";
            TBookDesc text;
            text.Pub = p.Pub;
            text.Book = p.Book;
            THeadBlockDesc head;
            head.Blocks.push_back(
                TTextBlockDesc{{TUnitDesc{"<p>In the beginning was the word.</p>", {}, {}, {}}}});
            text.HeadBlocks.push_back(head);
            const std::string name = "book" + std::to_string(i);
            WriteLibraryBook(Lib + name, name, p, &text);
        }
        for (int32_t i = 0; i < kDocumentCount; ++i)
            platform::WriteFileAtomic(Docs + "doc" + std::to_string(i) + ".html",
                                      "<html><body><p>Notes</p></body></html>");
        Manager = std::make_unique<TLibraryManager>(
            std::make_shared<TFixedPaths>(TLibraryPathSet{Lib, Docs, "", Docs}));
    }
    ~TBenchLibrary() {
        Manager.reset();
        platform::SetEnvironment(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }

    void Rebuild(bool force) {
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        TLibraryBuilder builder(options);
        Manager->Rebuild(&builder, force);
        if (Manager->Books().Count() != kBookCount + kDocumentCount + 1)
            throw std::runtime_error("the benchmark library lost books");
    }

    std::string Root, Lib, Docs;
    platform::TFakeEnvironment Env;
    std::unique_ptr<TLibraryManager> Manager;
};

TBenchLibrary& Library() {
    static TBenchLibrary library;
    return library;
}

void BM_RebuildWithoutCache(benchmark::State& state) {
    TBenchLibrary& library = Library();
    for (auto _ : state) library.Rebuild(true);
    state.counters["books"] = kBookCount;
}
BENCHMARK(BM_RebuildWithoutCache)->Unit(benchmark::kMillisecond);

void BM_RebuildWithValidCache(benchmark::State& state) {
    TBenchLibrary& library = Library();
    library.Rebuild(true);  // a cache valid for the folder
    for (auto _ : state) library.Rebuild(false);
    state.counters["books"] = kBookCount;
}
BENCHMARK(BM_RebuildWithValidCache)->Unit(benchmark::kMillisecond);

}  // namespace
