// "Manage and Use Bookmarks" opened offscreen over 5,000 bookmarks of 50 books filed in 200
// folders: the folder file and the book files read, the tree sorted and shown with every folder
// expanded.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Library/LibraryBuilderIntf.h"
#include "engine/Library/LibraryManagers.h"
#include "reading/BookReading/Core/BookMarks.h"
#include "study/Bookmarks/BookmarkDlgs.h"
#include "study/Bookmarks/Core/BookmarkTrees.h"

namespace {

using namespace orinthe;

// Times how long TBookmarkDlg takes to be made, shown and fully expanded over invented data.
// Before the timing starts, TBookmarkDesktop writes the folder tree and one bookmark list per book
// to a temporary folder and fills the library through TBooksBuilder. Each round then gives the
// dialog that desktop, that library and a new manager.
constexpr int kBooks = 50;
constexpr int kFolders = 200;
constexpr int kPerBook = 100;

class TFolderDesktop : public IDesktopSettings {
  public:
    explicit TFolderDesktop(std::string folder) : FFolder(std::move(folder)) {}
    std::shared_ptr<IPropertyCategory> OpenCategory(const std::string&) override { return {}; }
    std::string GetFolder() const override { return FFolder; }

  private:
    std::string FFolder;
};

class TNoPaths : public IPathSupplier {
  public:
    std::string GetPath(int32_t) override { return "/nowhere/"; }
};

class TBooksBuilder : public ILibraryBuilder {
  public:
    void Build(TLibraryBookList& books, TXRefBookList& xrefBooks, bool, const TLibraryPathSet&,
               TLibrarySetList& sets) override {
        books.Clear();
        xrefBooks.Clear();
        sets.Clear();
        for (int i = 1; i <= kBooks; ++i) {
            auto book = std::make_shared<TLibraryBook>();
            // TBookmarkDesktop makes its lists with the same 7 and the same numbers 1 to 50;
            // change them together, or the marks match no book.
            book->PubNum = 7;
            book->BookNum = i;
            book->Title = "Book " + std::to_string(i);
            book->FileName = "/nowhere/" + std::to_string(i) + ".mbp";
            books.Add(book);
        }
    }
    bool AddsPlannerBook() override { return false; }
};

struct TBookmarkDesktop {
    TBookmarkDesktop() {
        std::filesystem::create_directories(Folder);
        TTreeNode root(kBookmarkRootName, nullptr);
        for (int i = 0; i < kFolders; ++i) root.AddChild("Folder " + std::to_string(i));
        SaveBookmarkFolders(root, Desktop);
        for (int book = 1; book <= kBooks; ++book) {
            TBookmarkList list(Folder, 7, book);
            // Folder numbers run from 1 to 200: book 1 gives 1 + (100 + i) % 200, so 101 to 200,
            // book 2 gives 1 to 100, and so on by turns. Every folder gets 25 marks.
            for (int i = 0; i < kPerBook; ++i)
                list.Add(i * 10, "Mark " + std::to_string(i), 1 + (book * kPerBook + i) % kFolders);
        }
        Library.Rebuild(&Builder, true);
    }
    ~TBookmarkDesktop() { std::filesystem::remove_all(Folder); }

    const std::string Folder =
        (std::filesystem::temp_directory_path() / "orinthe-bookmark-bench/").string();
    // Initialised from Folder, so it must stay declared below it.
    TFolderDesktop Desktop{Folder};
    TBooksBuilder Builder;
    TLibraryManager Library{std::make_shared<TNoPaths>()};
};

void BM_OpenManageDialog(benchmark::State& state) {
    TBookmarkDesktop desktop;
    for (auto _ : state) {
        // A fresh manager: the book files are read as on the first opening.
        TBookmarkManager manager(desktop.Desktop);
        // Declared after the manager, so it is destroyed first, still within the timed round.
        TBookmarkDlg dialog(nullptr, desktop.Desktop, desktop.Library, manager);
        dialog.show();
        dialog.BookmarkTree()->Tree()->expandAll();
        // Handles the events that showing and expanding have queued, so that their cost is
        // measured too.
        QApplication::processEvents();
        benchmark::DoNotOptimize(dialog.BookmarkTree()->Tree()->model()->rowCount());
    }
}
BENCHMARK(BM_OpenManageDialog)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the QApplication, which picks its platform plugin when constructed. A platform
    // already set is kept; an empty value counts as unset.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
