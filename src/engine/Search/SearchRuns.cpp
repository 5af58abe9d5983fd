/*
 * Runs a prepared query on a worker thread and brings its hits, its progress and its end back to
 * the starting thread as posted calls. StartQueryDefinition settles the poster, the handler, the
 * container and the opener, prepares the query, gives the run to the container and only then
 * starts the thread. The query's progress callback cuts the hits into batches, and each posted
 * call shares ownership of the link, so it may outlive the run. The link's container pointer needs
 * no lock, because the worker never reads it.
 */
#include "engine/Search/SearchRuns.h"

#include <utility>

#include "engine/Books/FileOpeners.h"
#include "engine/Search/Queries.h"
#include "foundation/Containers/GlobalTypes.h"
#include "platform/Clock.h"

namespace orinthe {
namespace {

TSearchStartOptions& InstalledStart() {
    static TSearchStartOptions start;
    return start;
}

}  // namespace

// What the posted calls reach, on the starting thread only; the run cuts it off as it goes.
struct TSearchRun::TLink {
    TResultContainer* Container = nullptr;
    // The installed sink at the time of each call when null.
    ISearchProgress* Progress = nullptr;
    TSearchEndHandler OnEnded;
    std::function<void()> OnShow;
    bool Shown = false;

    ISearchProgress* Sink() const { return Progress ? Progress : SearchProgress(); }
    void Show() {
        if (Shown) return;
        // Set before the handler runs, so a call that comes in from inside the handler does not
        // show twice.
        Shown = true;
        // The handler may do anything, this run's end included.
        if (const std::function<void()> show = OnShow) show();
    }
};

TSearchRun::TSearchRun(std::unique_ptr<TQuery> query, TResultContainer& container,
                       ISearchProgress* progress, TSearchStartOptions start)
    : FQuery(std::move(query)), FLink(std::make_shared<TLink>()), FPost(std::move(start.Post)) {
    if (!FQuery || !FPost) throw EInternalException("SearchRuns: a run needs a query and a poster");
    FLink->Container = &container;
    FLink->Progress = progress;
    FLink->OnEnded = std::move(start.OnEnded);
    FLink->OnShow = std::move(start.OnShow);
    // Kept here because the worker uses the query once it runs.
    FBookCount = FQuery->GetBookCount();
}

TSearchRun::~TSearchRun() {
    // The order matters: with the pointer null, calls already posted and those posted during the
    // join do nothing. The join comes last, as the worker uses the query, the poster and this
    // object until it ends.
    FLink->Container = nullptr;
    FCancel = true;
    if (FWorker.joinable()) FWorker.join();
}

void TSearchRun::Start() {
    if (FWorker.joinable()) return;
    FQuery->SetCancelFlag(&FCancel);
    FQuery->SetOnProgress([this](TQuery& query, TQueryProgressKind kind, int32_t index) {
        switch (kind) {
            case TQueryProgressKind::qpStart:
                // The count is taken now, by value: when the call runs, the query may be in use or
                // gone.
                FPost([link = FLink, count = query.GetBookCount()] {
                    if (link->Container == nullptr) return;
                    if (ISearchProgress* sink = link->Sink()) sink->SearchStarted(count);
                });
                break;
            case TQueryProgressKind::qpBook:
                // The hits of the books before this one.
                Hand(index, false);
                FBooksBegun = index + 1;
                break;
            case TQueryProgressKind::qpEnd:
                // With three books the hand-overs carry 0, 1 and 2 as each book begins, then 3
                // here with the last book's hits.
                Hand(FBooksBegun, true);
                break;
        }
    });
    FStartedNs = platform::Clock().MonotonicNanoseconds();
    FWorker = std::thread([this] { Work(); });
}

void TSearchRun::Hand(int32_t booksSearched, bool ended) {
    auto batch = std::make_shared<TSearchResults>();
    FQuery->TakeCollected(*batch);
    std::string fileName;
    if (!ended) fileName = FQuery->GetBookFileName(booksSearched);
    const bool overdue = platform::Clock().MonotonicNanoseconds() - FStartedNs >
                         kSearchShowAfterMs * 1000000;
    FPost([link = FLink, batch, booksSearched, ended, overdue, fileName = std::move(fileName)] {
        TResultContainer* container = link->Container;
        if (container == nullptr) return;
        // An empty batch is passed on only when it raises the book count, so the views are not
        // told to grow for nothing.
        if (!batch->Hits().empty() || !batch->DocumentFiles().empty() ||
            booksSearched > container->BooksSearched())
            container->AppendHits(*batch, booksSearched);
        if (overdue || (container->Results() && container->Results()->GetHitCount() > 0))
            link->Show();
        // Show may have ended this run, so the link is asked again and the local container pointer
        // is not used any more.
        if (link->Container == nullptr) return;
        ISearchProgress* sink = link->Sink();
        if (sink == nullptr) return;
        if (ended)
            sink->SearchEnded();
        else
            sink->SearchingBook(booksSearched, fileName);
    });
}

void TSearchRun::Work() {
    TSearchEnd end = TSearchEnd::seDone;
    std::exception_ptr error;
    try {
        FQuery->Search();
        if (FQuery->Interrupted()) end = TSearchEnd::seStopped;
    } catch (...) {
        // An exception that left the thread function would terminate the program, so it travels to
        // the starting thread as a value.
        error = std::current_exception();
        end = TSearchEnd::seFailed;
    }
    FPost([link = FLink, end, error] {
        TResultContainer* container = link->Container;
        if (container == nullptr) return;
        // The container frees this run; the handlers stay with the link.
        const TSearchEndHandler onEnded = link->OnEnded;
        // This destroys the run, so the lines after it use only the link and the captured values.
        container->EndSearch(end);
        link->Show();
        if (onEnded) onEnded(end, error);
    });
}

void SetSearchStart(TSearchStartOptions start) {
    InstalledStart() = std::move(start);
}

void StartQueryDefinition(const TQueryDefinition& definition, const TSearchRunOptions& options,
                          TSearchStartOptions start) {
    if (!start.Post) start.Post = InstalledStart().Post;
    if (!start.OnEnded) start.OnEnded = InstalledStart().OnEnded;
    if (!start.Post) throw EInternalException("SearchRuns: no poster for a search on a worker");
    TResultContainer* container = options.Results ? options.Results : ResultContainer();
    if (container == nullptr) throw EInternalException("SearchRuns: there is no result container");
    TSearchRunOptions run = options;
    run.Cancel = nullptr;
    if (!run.Opener) run.Opener = NewFileOpener();

    auto query = std::make_unique<TQuery>(run.Opener);
    SetUpQuery(definition, *query, run);
    const std::string normalized = query->GetNormalizedText();
    const int32_t books = query->GetBookCount();

    auto searchRun =
        std::make_unique<TSearchRun>(std::move(query), *container, run.Progress, std::move(start));
    // Taken before the move empties the pointer; the run itself stays at its address.
    TSearchRun& started = *searchRun;
    container->BeginSearch(std::move(searchRun), normalized, books);
    started.Start();
}

}  // namespace orinthe
