// The Qt-free rules of the "Topic Search" window (study/Search/TopicSearchFrames.h): the headword
// lists of the library's word-indexed books are filtered by the typed prefix (at least two
// characters) as the user types, and every match of every book shows in one list, sorted by
// headword, ties by the book's short name; a click opens the match in its book.
//
// The books come from a scope (all word-indexed books with a file, dictionaries, topics, or
// both), in library order, the volumes of a set once, through the set's reader. The first search
// of a window reports its progress to the shell, one step per book.
//
// Thread-safety: GUI thread only (it reads the library manager and the TOC cache).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/Readers/ReaderIntf.h"

namespace orinthe {

class IShell;

enum class TTopicScope : uint8_t {
    tsAll,
    tsDictionaries,
    tsTopics,
    tsDictionariesAndTopics,
};

inline constexpr const char* kTopicSearchCaption = "Topic Search";
inline constexpr const char* kTopicScopeNames[] = {"All compatible books", "Dictionaries",
                                                   "Topics", "Dictionaries and topics"};
inline constexpr const char* kDictionaryCategory = "Dictionaries & Encyclopedias";
inline constexpr const char* kTopicsCategory = "Topics";
// The fewest characters a search starts with.
inline constexpr size_t kTopicSearchMinLength = 2;

// Whether the scope searches the book (a word-indexed book with a file; categories compared
// without regard to case).
bool TopicScopeTakes(TTopicScope scope, const TLibraryBook& book);
// The scope's books in library order, of each set only the first volume met.
std::vector<TLibraryBookPtr> TopicScopeBooks(const TLibraryManager& library, TTopicScope scope);

// One searched book: its headword list under the prefix applied.
class TBookResults {
  public:
    TBookResults(TLibraryBookPtr book, std::shared_ptr<IBookReader> reader);

    // A text under two characters applies the empty filter; a filter equal to the one applied
    // (without regard to case) changes nothing.
    void SetFilter(const std::string& text);
    int32_t GetCount();
    // The headword of a filtered row (UTF-8) and its set-wide position.
    std::string GetText(int32_t row);
    int32_t GetPosition(int32_t row);

    const TLibraryBookPtr& Book() const { return FBook; }
    IBookReader& Reader() const { return *FReader; }
    const std::string& Filter() const { return FFilter; }

  private:
    TLibraryBookPtr FBook;
    std::shared_ptr<IBookReader> FReader;
    std::shared_ptr<IMainTopics> FTopics;
    std::string FFilter;
};

struct TTopicResult {
    TBookResults* Book = nullptr;
    int32_t Row = 0;
    std::string Text;      // the headword
    std::string BookName;  // the book's set short name
};

class TTopicSearch {
  public:
    // Opens a book's reader (a set reader for a set volume); raises when it cannot.
    using TReaderOpener = std::function<std::shared_ptr<IBookReader>(const TLibraryBookPtr&)>;

    // Over the program's library manager with OpenBookReader, when none are given.
    TTopicSearch(const TLibraryManager* library = nullptr, TReaderOpener opener = {});

    // Chooses the scope's books, applies Text to each and rebuilds the results. A book that
    // cannot be opened is logged and left out.
    void SetScope(TTopicScope scope, const std::string& text);
    TTopicScope Scope() const { return FScope; }
    // Searches when the text differs from the last one without regard to case; whether it did.
    // Progress goes to the shell when one is given, for the first search only.
    bool SetSearchText(const std::string& text, IShell* shell);
    const std::string& SearchText() const { return FSearchText; }

    int32_t BookCount() const { return static_cast<int32_t>(FBooks.size()); }
    const std::vector<TTopicResult>& Results() const { return FResults; }
    // "(Searching %d books)" and "(Found %d topics)".
    std::string BookCountLabel() const;
    std::string ResultCountLabel() const;
    // The book link of a result: its volume and the position inside it for a set.
    std::string ResultLink(int32_t index) const;

  private:
    void Search(IShell* shell);
    void Rebuild();

    const TLibraryManager* FLibrary;
    TReaderOpener FOpener;
    TTopicScope FScope = TTopicScope::tsAll;
    std::vector<std::unique_ptr<TBookResults>> FBooks;
    std::vector<TTopicResult> FResults;
    std::string FSearchText;
    bool FProgressDone = false;
};

}  // namespace orinthe
