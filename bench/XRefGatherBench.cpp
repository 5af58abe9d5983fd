// The cross-reference pane's work for one verse: gathering John 3:16 from a collection with an
// entry for every verse of the Bible and from 200 compiled user documents (each citing John 3:16
// and two other verses), then walking the pane's whole tree (every node read and its caption and
// kind made), as the pane does when the user opens every folder. The data is made in a temporary
// folder when the benchmark starts. Once with every file freed at its last close, once with
// closed files kept mapped.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bookwriter/TSKWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Documents/DocIndexes.h"
#include "engine/Links/CrossReferences.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"
#include "reading/XRefs/Core/XRefPaneNodes.h"

namespace {

using namespace orinthe;

constexpr int32_t kDocumentCount = 200;

struct TGatherData {
    std::filesystem::path Folder;
    TLibraryBookList Books;
    TXRefBookList XRefBooks;

    TGatherData() {
        Folder = std::filesystem::temp_directory_path() /
                 ("orinthe-xref-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(Folder / "docs");
        WriteCollection();
        WriteDocuments();
    }
    ~TGatherData() {
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }

    void WriteCollection() {
        TTSKKeys keys;
        std::vector<TTSKEntry> entries;
        for (uint8_t book = 1; book <= 66; ++book)
            for (int32_t chapter = 1; chapter <= ChapterCount(book); ++chapter)
                for (int32_t verse = 1; verse <= VerseCount(book, chapter); ++verse) {
                    keys.push_back(
                        {{book, static_cast<uint8_t>(chapter), static_cast<uint8_t>(verse)},
                         static_cast<uint32_t>(entries.size())});
                    TTSKEntry entry;
                    entry.Groups = {{"See", {{43, 1, 1, 3}, {45, 5, 8, 8}, {book, 1, 1, 1}}}};
                    entries.push_back(std::move(entry));
                }
        const std::string mxp = (Folder / "tsk.mxp").string();
        WriteTSKCollection(mxp, {0, 893, "Treasury", "1-66"}, keys, entries);
        auto xref = std::make_shared<TXRefBook>();
        xref->BookID = {0, 893};
        xref->FileName = mxp;
        xref->Title = "Treasury";
        XRefBooks.Add(xref);
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = 0;
        book->BookNum = 893;
        book->BookType = TBookType::btCrossReference;
        book->Title = "Treasury";
        book->Category = "Cross References";
        book->FileName = mxp;
        Books.Add(book);
    }

    void WriteDocuments() {
        for (int32_t i = 1; i <= kDocumentCount; ++i) {
            const std::string file =
                (Folder / "docs" / ("Study " + std::to_string(i) + ".html")).string();
            platform::WriteFileAtomic(file, "<html><body><h1>Study " + std::to_string(i) +
                                                "</h1><p>Read John 3:16 with Romans 5:8 and "
                                                "Genesis " +
                                                std::to_string(1 + i % 50) +
                                                ":1.</p></body></html>");
            auto book = std::make_shared<TLibraryBook>();
            book->PubNum = -1;
            book->BookNum = i;
            book->BookType = TBookType::btUnstructured;
            book->Origin = TBookOrigin::boMyDocument;
            book->Title = "Study " + std::to_string(i);
            book->Category = "Studies " + std::to_string(i % 10);
            book->FileName = file;
            Books.Add(book);
            IndexIfNeeded(file, -1, i);
        }
    }
};

TGatherData& Data() {
    static TGatherData data;
    return data;
}

int32_t Walk(TXRefPaneTree& pane, TXRefPaneNode& node) {
    int32_t shown = 0;
    for (int32_t i = 0; i < pane.ChildCount(node); ++i) {
        TXRefPaneNode& child = *pane.Child(node, i);
        benchmark::DoNotOptimize(pane.Display(child));
        ++shown;
        shown += Walk(pane, child);
    }
    return shown;
}

// Arg 0: every file freed at its last close; 1: closed files kept mapped (the program's way).
void BM_GatherJohn316AndWalk(benchmark::State& state) {
    TGatherData& data = Data();
    TFileManager manager(platform::SystemFileMapper(),
                         state.range(0) ? TFileManager::kDefaultMappedFileCeiling : 0);
    TCrossReferenceTree tree(&data.Books, &data.XRefBooks, nullptr,
                             std::make_shared<TDocumentIndexUpkeep>(""), NewFileOpener(manager));
    const TVerseRef john316 = MakeVerseRef(43, 3, 16);
    int32_t shown = 0;
    for (auto _ : state) {
        tree.SetVerse(john316);
        TXRefPaneTree pane;
        pane.Reset(tree.GetRootNode());
        shown = Walk(pane, pane.Root());
    }
    state.counters["nodes"] = shown;
}
BENCHMARK(BM_GatherJohn316AndWalk)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
