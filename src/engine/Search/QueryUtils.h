// Running a saved search. RunQueryDefinition brings the user's documents and notes files among
// the definition's books up to date, puts the books and notes files into a query in the search
// order, runs it and publishes the hits in the result container. While it runs, a TQueryMonitor
// passes the query's progress to an ISearchProgress (the shell shows it in the main window).
//
// Search order, for each book record in turn: the book itself (scope "books", when its file
// exists); after the last of a run of Bibles, the notes all Bibles share (once per search); the
// book's own notes (scope "notes", books that are neither Bibles nor user documents).
//
// A search runs on the calling thread. Its cancel flag may be set from any thread (a progress
// handler on the calling thread may set it too): the search then ends, the user is told that it
// was interrupted, and the container keeps its previous results.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Books/MMFTypes.h"
#include "engine/Search/Queries.h"
#include "engine/Search/QueryDefinitions.h"
#include "engine/Search/SearchProgress.h"

namespace orinthe {

class TResultContainer;

// Connects the query's progress to the sink while it lives.
class TQueryMonitor {
  public:
    TQueryMonitor(TQuery& query, ISearchProgress& progress);
    ~TQueryMonitor();
    TQueryMonitor(const TQueryMonitor&) = delete;
    TQueryMonitor& operator=(const TQueryMonitor&) = delete;

  private:
    TQuery& FQuery;
};

struct TSearchRunOptions {
    // The folder of the notes files; a search of notes without a desktop raises
    // EInternalException.
    IDesktopSettings* Desktop = nullptr;
    // The installed sink when null.
    ISearchProgress* Progress = nullptr;
    const std::atomic<bool>* Cancel = nullptr;
    // A new opener over the global file manager when null.
    std::shared_ptr<IFileOpener> Opener;
    // The global container when null.
    TResultContainer* Results = nullptr;
};

// Adds the definition's files to the query in the search order, compiling documents and notes
// files whose index is old. Files that are missing, and documents or notes whose index cannot
// be made, are left out.
void AddQueryBooks(const TQueryDefinition& definition, TQuery& query,
                   const TSearchRunOptions& options);

// The query set to the definition's text, flags and ranges, its books added (AddQueryBooks). A
// text that does not parse raises EInternalException (kInvalidQueryMessage) before any document
// is compiled.
void SetUpQuery(const TQueryDefinition& definition, TQuery& query,
                const TSearchRunOptions& options);

// Runs the definition and publishes its hits; true when it did. An interrupted search is shown
// to the user (UserPrompts.h) and gives false. A text that does not parse raises
// EInternalException (kInvalidQueryMessage); the errors of a book (a missing index, a damaged
// file) propagate.
bool RunQueryDefinition(const TQueryDefinition& definition, const TSearchRunOptions& options = {});

}  // namespace orinthe
