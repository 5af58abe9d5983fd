/*
 * Turns a saved definition into a query, runs it and hands the hits to a result container.
 * RunQueryDefinition fills in the defaults and attaches a monitor, SetUpQuery parses the text and
 * sets the limits, and TQueryBookAdder walks the book records in order. Indexes are brought up to
 * date during that walk, so documents and notes may be compiled before the search itself starts.
 * The container is touched only after the query has ended without an error.
 */
#include "engine/Search/QueryUtils.h"

#include <filesystem>
#include <optional>
#include <utility>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/FileTypes.h"
#include "engine/Documents/DocIndexes.h"
#include "engine/Documents/NoteFiles.h"
#include "engine/Search/SearchResults.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

std::string WithExtension(const std::string& fileName, const char* extension) {
    std::filesystem::path path(fileName);
    path.replace_extension(extension);
    return path.string();
}

bool IsDocumentOrigin(TBookOrigin origin) {
    return origin == TBookOrigin::boDownload || origin == TBookOrigin::boMyDocument;
}

bool IsBible(const TBookRecord& record) {
    return record.BookType == TBookType::btBible;
}

// Holds references to the definition, the query and the options, so it must not outlive them;
// AddQueryBooks uses it as a temporary within one call.
class TQueryBookAdder {
  public:
    TQueryBookAdder(const TQueryDefinition& definition, TQuery& query,
                    const TSearchRunOptions& options)
        : FDefinition(definition), FQuery(query), FOptions(options) {}

    // With both scopes on, the records Bible, Bible, commentary add the first Bible, the second
    // Bible, the shared notes, the commentary and then the commentary's own notes.
    void Run() {
        const TBookArray& books = FDefinition.Books();
        const bool searchBooks = FDefinition.Scope.Has(TSearchScopeFlag::scfBooks);
        const bool searchNotes = FDefinition.Scope.Has(TSearchScopeFlag::scfNotes);
        bool bibleSeen = false;
        for (size_t i = 0; i < books.size(); ++i) {
            const TBookRecord& record = books[i];
            // This check comes before the scopes are looked at, so a document without an index
            // adds nothing to the query.
            if (IsDocumentOrigin(record.Origin) &&
                !IndexIfNeeded(record.FileName, record.Pub, record.Book)) {
                AddAppLog("Search: " + record.FileName + " has no usable index and is left out");
                continue;
            }
            if (IsBible(record)) bibleSeen = true;
            if (searchBooks) AddBook(record);
            // Looks one record ahead to find the end of a run of Bibles. The size test must stay
            // first, as it keeps books[i + 1] from being read past the end.
            const bool lastOfBibles = i + 1 == books.size() || !IsBible(books[i + 1]);
            if (bibleSeen && searchNotes && lastOfBibles) {
                // One notes file serves every Bible; searched twice, its hits would be listed
                // twice.
                if (!FBibleNotesAdded) AddNotes(record, false);
                // Set even when AddNotes found no file, so a later run of Bibles does not look
                // again. bibleSeen is cleared so that the records after this run do not count as
                // part of it.
                FBibleNotesAdded = true;
                bibleSeen = false;
            }
            if (searchNotes && !IsBible(record) && record.BookType != TBookType::btUnstructured)
                AddNotes(record, true);
        }
    }

  private:
    void AddBook(const TBookRecord& record) {
        if (record.FileName.empty()) return;
        // A library record names the book's own file, but the query is given the ".dat" file
        // beside it: "x.mbp" becomes "x.dat". Files of other origins are passed under their own
        // names.
        const std::string fileName = record.Origin == TBookOrigin::boLibrary
                                         ? WithExtension(record.FileName, ".dat")
                                         : record.FileName;
        if (!platform::FileExists(fileName)) return;
        FQuery.AddBook(fileName, static_cast<uint8_t>(record.BookType), {record.Pub, record.Book},
                       record.WholeBook);
    }

    // With perBook false the file is looked up and added under publisher 0 and book 0, whichever
    // Bible the record is; otherwise under the record's own numbers.
    void AddNotes(const TBookRecord& record, bool perBook) {
        if (FOptions.Desktop == nullptr)
            throw EInternalException("QueryUtils: notes are searched without a desktop");
        const int32_t pub = perBook ? record.Pub : 0;
        const int32_t book = perBook ? record.Book : 0;
        const std::string notesFile =
            GetNoteFileName(FOptions.Desktop->GetFolder(), pub, book, perBook);
        if (!platform::FileExists(notesFile)) return;
        // Compiles only when the index is old. If that gives no usable index, the notes are logged
        // and skipped, and the rest of the search goes on.
        if (IndexIsOld(notesFile, pub) && !IndexNotesFile(notesFile, record, perBook)) {
            AddAppLog("Search: the notes " + notesFile + " have no usable index and are left out");
            return;
        }
        FQuery.AddBook(notesFile, kSearchBookNotes, {pub, book}, record.WholeBook);
    }

    // True when a usable index exists afterwards.
    bool IndexNotesFile(const std::string& notesFile, const TBookRecord& record, bool perBook) {
        // The Bibles' notes are compiled without a Bible.
        if (!perBook) return IndexIfNeeded(notesFile, 0, 0);
        // A book's notes need the book for its contents; without it the old index serves.
        if (record.FileName.empty() ||
            !platform::FileExists(WithExtension(record.FileName, ".dat")))
            return platform::FileExists(IndexFileNameFor(notesFile, record.Pub));
        return IndexNotes(notesFile, record.FileName, record.Pub, record.Book, FOptions.Opener);
    }

    const TQueryDefinition& FDefinition;
    TQuery& FQuery;
    const TSearchRunOptions& FOptions;
    // Belongs to one adder, so the shared notes are added at most once per AddQueryBooks call.
    bool FBibleNotesAdded = false;
};

}  // namespace

// The handler keeps a reference to the sink, which must therefore live at least as long as the
// monitor. The book count and file names are read from the query at the time of each report.
TQueryMonitor::TQueryMonitor(TQuery& query, ISearchProgress& progress) : FQuery(query) {
    query.SetOnProgress([&progress](TQuery& sender, TQueryProgressKind kind, int32_t index) {
        switch (kind) {
            case TQueryProgressKind::qpStart:
                progress.SearchStarted(sender.GetBookCount());
                break;
            case TQueryProgressKind::qpBook:
                progress.SearchingBook(index, sender.GetBookFileName(index));
                break;
            case TQueryProgressKind::qpEnd:
                progress.SearchEnded();
                break;
        }
    });
}

TQueryMonitor::~TQueryMonitor() {
    // The query may live longer than the monitor, so the handler and its reference to the sink are
    // taken away here.
    FQuery.SetOnProgress({});
}

void AddQueryBooks(const TQueryDefinition& definition, TQuery& query,
                   const TSearchRunOptions& options) {
    TQueryBookAdder(definition, query, options).Run();
}

void SetUpQuery(const TQueryDefinition& definition, TQuery& query,
                const TSearchRunOptions& options) {
    query.SetText(definition.Text);
    // Before any document is compiled for nothing; Search would raise the same.
    if (!query.IsValid()) throw EInternalException(kInvalidQueryMessage);
    query.SetFlags(definition.Flags);
    query.SetRange(definition.BibleRange);
    query.SetNearDistance(definition.NearRange);
    AddQueryBooks(definition, query, options);
}

bool RunQueryDefinition(const TQueryDefinition& definition, const TSearchRunOptions& options) {
    // Settled before any work is done, so a call with nowhere to put its hits fails before books
    // are compiled or searched.
    TResultContainer* container = options.Results ? options.Results : ResultContainer();
    if (container == nullptr) throw EInternalException("QueryUtils: there is no result container");
    // A copy, so that the default opener can be filled in without changing the caller's options.
    // The query and the compiling of notes then share that one opener.
    TSearchRunOptions run = options;
    if (!run.Opener) run.Opener = NewFileOpener();

    TQuery query(run.Opener);
    query.SetCancelFlag(run.Cancel);
    ISearchProgress* progress = run.Progress ? run.Progress : SearchProgress();
    // Declared after the query so that it is destroyed first, also when an exception passes
    // through: its destructor still calls the query. It stays empty when there is no sink.
    std::optional<TQueryMonitor> monitor;
    if (progress != nullptr) monitor.emplace(query, *progress);

    SetUpQuery(definition, query, run);
    query.Search();

    // A text that does not parse has already raised in SetUpQuery, so an error found here arose
    // during the search. Returning now leaves the container's earlier results in place.
    if (!query.IsValid()) {
        UserPrompter().ShowMessage(TPromptKind::pkError, TQuery::GetErrorText(query.ErrorCode()));
        return false;
    }
    const std::string normalized = query.GetNormalizedText();
    // Both calls fire OnChange: listeners see the new hits at the first and the new query text at
    // the second.
    container->SetResults(query.TakeResults());
    container->SetQueryText(normalized);
    return true;
}

}  // namespace orinthe
