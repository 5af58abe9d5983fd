// A saved search run on a thread of its own, its hits handed to the result container book by
// book while it runs, so that a window shows the first rows long before a search of a large
// library ends.
//
// StartQueryDefinition does on the calling thread what must happen there: the text is checked
// (a text that does not parse raises, as RunQueryDefinition does) and the documents and notes
// files among the books are brought up to date (the compiler runs on the GUI thread). Only the
// search itself runs on the worker. What the worker reads is safe there: the books through their
// own opener over the locked file manager, the mapped files, which a rewrite of a file never
// changes under a reader (files are renamed over), and the query's own list of files, made
// before the worker starts. The hits it hands on are the GUI thread's from then on.
//
// The worker tells the calling thread through the poster: after each book the hits found in it
// (appended to the container in search order, so a finished search holds exactly what
// RunQueryDefinition would publish), the progress, and once at the end how it ended. A stop, a
// new search and the container's end stop the worker; calls it posted after that do nothing.
//
// Thread-safety: StartQueryDefinition, TSearchRun and the posted calls belong to the thread that
// started the search (the GUI thread); the poster is called from the worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "engine/Search/QueryUtils.h"
#include "engine/Search/SearchResults.h"

namespace orinthe {

class TQuery;
class TSearchResults;

// Runs a call later on the thread that started the search, calls in posting order.
using TSearchPoster = std::function<void(std::function<void()>)>;

// How a search ended, on the starting thread, after the container knows: the error of a failed
// search (a damaged or missing index) for the caller to show.
using TSearchEndHandler = std::function<void(TSearchEnd, const std::exception_ptr&)>;

// A search that has found nothing for this long asks for its results window all the same.
inline constexpr int64_t kSearchShowAfterMs = 100;

struct TSearchStartOptions {
    // The installed ones when empty (SetSearchStart).
    TSearchPoster Post;
    TSearchEndHandler OnEnded;
    // Once, on the starting thread, when the first hits are in the container, when the search
    // has run kSearchShowAfterMs without any, or at its end: the time to show the results, so
    // that a short search is shown once, whole.
    std::function<void()> OnShow;
};

class TSearchRun {
  public:
    // Takes a query with its text and books set; nothing runs until Start.
    TSearchRun(std::unique_ptr<TQuery> query, TResultContainer& container,
               ISearchProgress* progress, TSearchStartOptions start);
    // Stops the worker and waits for it; nothing it posted runs afterwards.
    ~TSearchRun();
    TSearchRun(const TSearchRun&) = delete;
    TSearchRun& operator=(const TSearchRun&) = delete;

    void Start();
    // Asks the worker to stop at its next check; the end arrives through the poster.
    void Stop() { FCancel = true; }
    int32_t BookCount() const { return FBookCount; }

  private:
    struct TLink;
    void Work();
    void Hand(int32_t booksSearched, bool ended);

    std::unique_ptr<TQuery> FQuery;
    std::shared_ptr<TLink> FLink;
    TSearchPoster FPost;
    std::atomic<bool> FCancel{false};
    int32_t FBookCount = 0;
    // Worker only.
    int32_t FBooksBegun = 0;
    int64_t FStartedNs = 0;
    std::thread FWorker;
};

// What searches started without a poster of their own use; the main window installs its event
// loop's and its command guard's here, as it installs the progress sink.
void SetSearchStart(TSearchStartOptions start);

// Prepares the definition as RunQueryDefinition does (options.Cancel is not used: the run has
// its own), then hands the search to a worker; the container (options.Results or the global
// one) empties at once and fills as books are searched. A text that does not parse raises
// EInternalException (kInvalidQueryMessage), with the container untouched; so does a start
// without a poster.
void StartQueryDefinition(const TQueryDefinition& definition, const TSearchRunOptions& options,
                          TSearchStartOptions start = {});

}  // namespace orinthe
