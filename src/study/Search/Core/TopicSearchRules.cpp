/*
 * Keeps one filtered headword list per searched book and merges the matching rows into a single
 * sorted list. SetScope opens the books and SetSearchText refilters them; both end in Rebuild when
 * there is something to search. A result stores a pointer to its book and a row number, which hold
 * only while that book exists and its filter is unchanged. For this reason the results must be
 * cleared or rebuilt whenever books or filters change. ResultLink goes back through that pointer
 * and row to find the place to open.
 */
#include "study/Search/Core/TopicSearchRules.h"

#include <algorithm>
#include <exception>
#include <set>

#include "engine/Links/JumpManagers.h"
#include "engine/Readers/BookReadingUtils.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Text/Unicode.h"
#include "reading/Frames/Core/TopicFrames.h"
#include "shell/MainWindow/Core/ShellMessages.h"

namespace orinthe {

namespace {

bool SameFolded(const std::string& a, const std::string& b) {
    return CaseFold(a) == CaseFold(b);
}

// Characters, not bytes: UTF-8 continuation bytes are not counted.
size_t CharCount(const std::string& text) {
    // Continuation bytes have the form 10xxxxxx. For "é", stored as C3 A9, only C3 is counted, so
    // the result is 1 and the letter alone is too short for a search.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Ends the shell's progress display however the search ends.
class TProgressEnd {
  public:
    // A null shell is allowed and means that no progress is shown.
    explicit TProgressEnd(IShell* shell) : FShell(shell) {}
    ~TProgressEnd() {
        if (FShell) FShell->SearchProgressEnd();
    }
    TProgressEnd(const TProgressEnd&) = delete;
    TProgressEnd& operator=(const TProgressEnd&) = delete;

  private:
    IShell* FShell;
};

}  // namespace

// The type and file tests come first, so even the scope for all books leaves out a book that is
// not word-indexed or has no file.
bool TopicScopeTakes(TTopicScope scope, const TLibraryBook& book) {
    if (book.BookType != TBookType::btWordIndexed || book.FileName.empty()) return false;
    const bool dictionary = SameTextNoCase(book.Category, kDictionaryCategory);
    const bool topics = SameTextNoCase(book.Category, kTopicsCategory);
    switch (scope) {
        case TTopicScope::tsAll:
            return true;
        case TTopicScope::tsDictionaries:
            return dictionary;
        case TTopicScope::tsTopics:
            return topics;
        case TTopicScope::tsDictionariesAndTopics:
            return dictionary || topics;
    }
    return false;
}

std::vector<TLibraryBookPtr> TopicScopeBooks(const TLibraryManager& library, TTopicScope scope) {
    std::vector<TLibraryBookPtr> books;
    std::set<const TLibrarySet*> sets;
    for (const TLibraryBookPtr& book : library.Books()) {
        // The scope is tested before the set is noted, so a volume the scope rejects does not keep
        // a later, accepted volume of the same set out.
        if (!book || !TopicScopeTakes(scope, *book)) continue;
        if (const TLibrarySetPtr set = library.Sets().FindSetOfBook(book->GetBookID()))
            if (!sets.insert(set.get()).second) continue;
        books.push_back(book);
    }
    return books;
}

// ---- TBookResults

TBookResults::TBookResults(TLibraryBookPtr book, std::shared_ptr<IBookReader> reader)
    : FBook(std::move(book)), FReader(std::move(reader)) {
    // These exceptions reach SetScope, which logs the book and goes on with the next one.
    if (!FBook || !FReader)
        throw EInternalException("Book results need a book and its reader (TopicSearchRules)");
    FTopics = FReader->GetMainTopics();
    if (!FTopics) throw EInternalException("The book has no headword list (TopicSearchRules)");
    // Nothing shows before a filter is applied.
    FTopics->SetFilter("", nullptr);
}

void TBookResults::SetFilter(const std::string& text) {
    // Lengths count characters, so "a" is replaced by the empty filter and "ab" is applied as
    // typed.
    const std::string filter = CharCount(text) >= kTopicSearchMinLength ? text : std::string();
    if (SameFolded(filter, FFilter)) return;
    SetHeadwordFilter(*FTopics, filter);
    // Recorded only after the list has taken the filter; if that call raises, the old value stays
    // and the same text can be tried again.
    FFilter = filter;
}

// Answers 0 for a short filter without asking the list, so Rebuild takes no rows from this book.
int32_t TBookResults::GetCount() {
    return CharCount(FFilter) < kTopicSearchMinLength ? 0 : FTopics->GetCount();
}

std::string TBookResults::GetText(int32_t row) {
    return FTopics->GetCaption(row, true);
}

int32_t TBookResults::GetPosition(int32_t row) {
    return FTopics->GetPosition(row);
}

// ---- TTopicSearch

TTopicSearch::TTopicSearch(const TLibraryManager* library, TReaderOpener opener)
    : FLibrary(library ? library : LibraryManager()), FOpener(std::move(opener)) {
    // The default is set here so that SetScope can call FOpener without checking it.
    if (!FOpener)
        FOpener = [](const TLibraryBookPtr& book) { return OpenBookReader(book); };
}

void TTopicSearch::SetScope(TTopicScope scope, const std::string& text) {
    FScope = scope;
    // Results point into the books, so they are cleared before the books are destroyed.
    FResults.clear();
    FBooks.clear();
    if (!FLibrary) return;
    for (const TLibraryBookPtr& book : TopicScopeBooks(*FLibrary, scope)) {
        // The try block surrounds a single book, so a failure in opening, reading headwords or
        // filtering costs only that book.
        try {
            auto results = std::make_unique<TBookResults>(book, FOpener(book));
            results->SetFilter(text);
            FBooks.push_back(std::move(results));
        } catch (const std::exception& e) {
            AddAppLog("Topic search leaves out " + book->Title + ": " + e.what());
        }
    }
    Rebuild();
}

bool TTopicSearch::SetSearchText(const std::string& text, IShell* shell) {
    // A change of case alone is no new search: "Aaron" after "aaron" returns false and leaves the
    // stored text as it was.
    if (SameFolded(text, FSearchText)) return false;
    FSearchText = text;
    Search(shell);
    return true;
}

void TTopicSearch::Search(IShell* shell) {
    // Only the results are cleared; the books keep their last filter. Going from "ab" to "a" and
    // back to "ab" finds the filter already applied and just rebuilds the list.
    if (FBooks.empty() || CharCount(FSearchText) < kTopicSearchMinLength) {
        FResults.clear();
        return;
    }
    IShell* progress = FProgressDone ? nullptr : shell;
    {
        // Created before the progress starts, so its destructor ends the display even if a filter
        // raises. The block closes before Rebuild, so the merging and sorting happen after the
        // display has ended.
        TProgressEnd end(progress);
        if (progress) progress->SearchProgressStart(BookCount());
        for (size_t i = 0; i < FBooks.size(); ++i) {
            if (progress) progress->SearchProgressStep(static_cast<int32_t>(i), {});
            FBooks[i]->SetFilter(FSearchText);
        }
    }
    // Reached only after every book was filtered, so a search that was too short or that raised
    // does not use up the one progress display.
    if (progress) FProgressDone = true;
    Rebuild();
}

// Folded keys are made once per row so that sorting does not fold them at each comparison. If
// "Aaron" comes from "Beta" and "aaron" from "Alpha", the headword keys are equal and the row from
// "Alpha" goes first.
void TTopicSearch::Rebuild() {
    FResults.clear();
    struct TKeyed {
        std::string Key, BookKey;
        TTopicResult Result;
    };
    std::vector<TKeyed> keyed;
    for (auto& book : FBooks) {
        const int32_t count = book->GetCount();
        const std::string bookName = book->Book()->GetSetShortName();
        const std::string bookKey = CaseFold(bookName);
        for (int32_t row = 0; row < count; ++row) {
            std::string text = book->GetText(row);
            std::string key = CaseFold(text);
            // The pointer stays valid when FBooks grows, because the vector holds owning pointers
            // and the book objects do not move.
            keyed.push_back({std::move(key), bookKey, {book.get(), row, std::move(text), bookName}});
        }
    }
    // The sort is stable, so rows equal in both keys keep the order of the books and of the rows
    // within a book.
    std::stable_sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
        if (a.Key != b.Key) return a.Key < b.Key;
        return a.BookKey < b.BookKey;
    });
    FResults.reserve(keyed.size());
    for (TKeyed& k : keyed) FResults.push_back(std::move(k.Result));
}

std::string TTopicSearch::BookCountLabel() const {
    return "(Searching " + std::to_string(BookCount()) + " books)";
}

std::string TTopicSearch::ResultCountLabel() const {
    // Counts rows, so a headword found in two books counts twice.
    return "(Found " + std::to_string(FResults.size()) + " topics)";
}

std::string TTopicSearch::ResultLink(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(FResults.size()))
        throw EInternalException("Topic result " + std::to_string(index) +
                                 " is out of range (TopicSearchRules)");
    const TTopicResult& result = FResults[static_cast<size_t>(index)];
    int32_t position = result.Book->GetPosition(result.Row);
    TBookID book = result.Book->Book()->GetBookID();
    // Through a set reader the row's position is set-wide, while the link needs a volume and a
    // position inside it. The volume has to be looked up first, because the next line overwrites
    // the position. For any other reader the book and position are used as they are.
    if (auto* set = dynamic_cast<ISetReader*>(&result.Book->Reader())) {
        book = set->GetVolumeIDAt(position);
        position = set->SetToVolumePosition(position);
    }
    return CreateExtendedBookURL(book.Pub, book.Book, {{kSecParam, int64_t{position}}});
}

}  // namespace orinthe
