// The query language and its executor. TQuery turns the user's search text into a tree of
// query nodes (QueryTypes.h), reports a syntax error with a code, a message and the offending
// span, and runs the tree over a list of books, user documents and notes files, one after
// another, collecting the hits into a TSearchResults.
//
// The language: words, each with at most one "*" wildcard that is not first; phrases in double
// quotes; the operators AND, OR and NEAR (any letter case), all of one precedence and grouped
// from the left; parentheses. Two operands with nothing between them are joined by AND. A word
// with a hyphen is searched as the phrase of its parts. A wildcard with nothing searchable before
// it, parentheses nested more than kMaxQueryNesting deep and more than kMaxQueryWords words are
// syntax errors, so that the search dialog's check refuses what a search would.
//
// A query runs on the calling thread. The cancel flag may be set from any other thread; the
// search then ends with error 101 and no results.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Books/MMFTypes.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Search/QueryTypes.h"
#include "engine/Search/SrchEng.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// The error codes of a query.
inline constexpr int32_t kQueryErrorSequentialOperators = 1;
inline constexpr int32_t kQueryErrorUnterminatedPhrase = 2;
inline constexpr int32_t kQueryErrorTooFrequent = 3;
inline constexpr int32_t kQueryErrorNotFound = 4;
inline constexpr int32_t kQueryErrorPhraseTooFrequent = 5;
inline constexpr int32_t kQueryErrorTwoWildcards = 6;
inline constexpr int32_t kQueryErrorWildcardInPhrase = 7;
inline constexpr int32_t kQueryErrorOperatorFirst = 8;
inline constexpr int32_t kQueryErrorIncomplete = 9;
inline constexpr int32_t kQueryErrorUnmatchedRight = 10;
inline constexpr int32_t kQueryErrorMisplacedRight = 11;
inline constexpr int32_t kQueryErrorLeadingWildcard = 12;
inline constexpr int32_t kQueryErrorTooDeep = 13;
inline constexpr int32_t kQueryErrorTooManyWords = 14;
inline constexpr int32_t kQueryErrorInterrupted = 101;
inline constexpr int32_t kQueryErrorSyntax = 255;

// The deepest nesting of parentheses and the most words (phrase words included) a query may
// have.
inline constexpr int32_t kMaxQueryNesting = 32;
inline constexpr int32_t kMaxQueryWords = 1000;

inline constexpr const char* kInvalidQueryMessage = "Attempted to execute an invalid query";

// Book types with a meaning of their own to the executor.
inline constexpr uint8_t kSearchBookDocument = 7;
inline constexpr uint8_t kSearchBookNotes = 8;

// One file to search.
struct TSearchBook {
    std::string FileName;
    uint8_t BookType = 0;    // TBookType; 7 a user document, 8 a notes file
    bool WholeBook = false;  // the verse range does not apply
    TBookID BookID;
};

enum class TQueryProgressKind : uint8_t { qpStart = 0, qpEnd = 1, qpBook = 2 };

class TQuery;
// Start (index 0), before book Index, end (index 0). A handler may throw ESearchCancelled to
// stop the search and keep the hits found so far.
using TQueryProgressEvent = std::function<void(TQuery&, TQueryProgressKind, int32_t)>;

class TQuery final {
  public:
    explicit TQuery(std::shared_ptr<IFileOpener> opener);
    ~TQuery();
    TQuery(const TQuery&) = delete;
    TQuery& operator=(const TQuery&) = delete;

    // Stores a text that differs from the current one (ASCII letters lower-cased), clears the
    // error and parses it.
    void SetText(std::string_view text);
    const std::string& Text() const { return FText; }
    // The text is not empty and parsed without error.
    bool IsValid() const { return !FText.empty() && FErrorCode == 0; }
    // The tokens in canonical form: "(a AND b) OR c".
    const std::string& GetNormalizedText();

    int32_t ErrorCode() const { return FErrorCode; }
    // Offsets into the parsed text (after the hyphen rewrite); -1 when unknown.
    int32_t ErrorStart() const { return FErrorStart; }
    int32_t ErrorEnd() const { return FErrorEnd; }
    static std::string GetErrorText(int32_t code);
    // Every code has help context 0.
    static int32_t GetHelpContext(int32_t) { return 0; }

    int32_t NearDistance() const { return FNearDistance; }
    void SetNearDistance(int32_t distance) { FNearDistance = distance; }
    TSearchFlags Flags() const { return FFlags; }
    void SetFlags(TSearchFlags flags) { FFlags = flags; }
    // Applied to Bibles and commentaries that are not searched whole.
    const TVerseRange& Range() const { return FRange; }
    void SetRange(const TVerseRange& range) { FRange = range; }

    void AddBook(const std::string& fileName, uint8_t bookType, const TBookID& bookID,
                 bool wholeBook);
    int32_t GetBookCount() const { return static_cast<int32_t>(FBooks.size()); }
    // Book I (0..count-1); anything else raises EInternalException.
    const std::string& GetBookFileName(int32_t i) const;
    const std::vector<TSearchBook>& Books() const { return FBooks; }

    void SetOnProgress(TQueryProgressEvent handler) { FOnProgress = std::move(handler); }
    // Read between books and inside long loops; null for none.
    void SetCancelFlag(const std::atomic<bool>* cancel) { FCancel = cancel; }

    // Runs the query over the books (once: a second call does nothing). Raises
    // EInternalException (kInvalidQueryMessage) for an invalid query; errors of a book (a
    // missing index, a damaged file, a leading wildcard) propagate. A cancelled search clears
    // the query and sets error 101.
    void Search();
    // Search over the one book of the list through an engine the caller keeps open for many
    // queries (made for that book): nothing is opened or closed. Progress events do not fire.
    void SearchWith(TBookIndex& engine);
    bool Executed() const { return FExecuted; }
    bool Interrupted() const { return FInterrupted; }

    // The results; null after TakeResults.
    TSearchResults* Results() const { return FResults.get(); }
    std::unique_ptr<TSearchResults> TakeResults();
    int32_t HitCount() const { return FHitCount; }
    // For a caller that hands the hits on while the search runs (from the progress event, on
    // the searching thread): moves the hits collected since the last call into Batch, gives it
    // the terms so far and appends the documents named since the last call. Document lines keep
    // counting over all calls, so batches appended in order make the results of one search.
    void TakeCollected(TSearchResults& batch);

    // Empties the text, drops the tokens and the tree, and empties the results' hit list.
    void ClearAll();

    const std::vector<TQueryNodePtr>& Tokens() const { return FTokens; }
    TQueryOperand* Root() const { return FRoot; }

  private:
    struct TToken;
    void Parse();
    TToken NextToken(size_t pos) const;
    void SetError(int32_t code, int32_t start, int32_t end);
    void BuildTree();
    void ReleaseTokens();
    void ReleaseNodeHits();

    // Runs a search: results made, Executed set, a cancel turned into error 101.
    void Execute(const std::function<void()>& run);
    void RunBooks();
    void SearchBook(int32_t i);
    void SearchEngine(TBookIndex& engine, int32_t i);
    void EvaluateTree(TBookIndex& engine, const TSearchBook& book);
    void Evaluate(TBookIndex& engine, const TSearchBook& book, TQueryOperand& node);
    void Combine(TBookIndex& engine, const TSearchBook& book, TQueryOperator& node);
    // AND or NEAR of two words over their occurrences, hits made for the results only; false
    // (nothing searched) when the left word needs hits of its own.
    bool CombineWords(TBookIndex& engine, const TSearchBook& book, TQueryOperator& node);
    // The word's term at its line of the results' terms, when the line is new.
    void AddTerm(const TQueryWord& word);
    void Collect(TBookIndex& engine, int32_t i);
    void Progress(TQueryProgressKind kind, int32_t index);
    void CheckCancel();

    std::shared_ptr<IFileOpener> FOpener;
    std::string FText;
    std::string FParsedText;
    std::string FNormalizedText;
    bool FNormalized = false;
    std::vector<TQueryNodePtr> FTokens;
    TQueryOperand* FRoot = nullptr;
    int32_t FTermCounter = 0;
    int32_t FErrorCode = 0;
    int32_t FErrorStart = -1;
    int32_t FErrorEnd = -1;
    int32_t FNearDistance = 3;
    TSearchFlags FFlags = kDefaultSearchFlags;
    std::vector<TSearchBook> FBooks;
    TVerseRange FRange;
    std::unique_ptr<TSearchResults> FResults;
    int32_t FHitCount = 0;
    bool FExecuted = false;
    bool FInterrupted = false;
    size_t FDocumentsTaken = 0;
    TQueryProgressEvent FOnProgress;
    const std::atomic<bool>* FCancel = nullptr;
};

// The search text with each hyphenated word made the phrase of its parts: the last hyphen of a
// word becomes a space and, outside a phrase, the word is put in double quotes. Spaces, double
// quotes and parentheses end a word.
std::string RewriteHyphens(std::string_view text);

// AND and NEAR over two hit lists sorted by text position (OR: SrchEng.h); the hits move (or are
// absorbed) into Result. Key gives a hit's key (its text position by default).
using THitKey = std::function<int32_t(const TSearchHit&)>;
void AndHitLists(TSearchHitList& left, TSearchHitList& right, TSearchHitList& result,
                 const THitKey& key = {});
void NearHitLists(TSearchHitList& left, TSearchHitList& right, TSearchHitList& result,
                  int32_t distance, const THitKey& key = {});

}  // namespace orinthe
