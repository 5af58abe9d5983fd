// The parsed form of a search and what a search finds: query nodes (words, phrases, operators
// and parentheses), search hits and the result set of a whole search.
//
// A hit is one text position of one book in which the query matched, with every matching
// occurrence in it. Hit lists are kept in ascending order of text position, one hit per text
// position; the operators of the query executor rely on that.
//
// Nodes and hits are shared through std::shared_ptr. A hit of a single word keeps its word node
// alive, so the hits in a result set stay valid after the query that made them is gone. Term
// numbers come from a counter that the caller owns (the query resets it at each parse), never
// from a process-wide one. Value types; an object belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Index/IDXTypes.h"
#include "foundation/Books/MorvaTypes.h"

namespace orinthe {

class TQueryOperand;

// ---- Search hits

class TSearchHit {
  public:
    // A hit holding the one occurrence record, in a list of that book.
    TSearchHit(const TOccurrence& occurrence, const TBookID& bookID)
        : FOccurrences(bookID, occurrence) {}
    virtual ~TSearchHit() = default;
    TSearchHit(const TSearchHit&) = delete;
    TSearchHit& operator=(const TSearchHit&) = delete;

    // The text position of the first occurrence record (0 when the list is empty).
    int32_t GetPosition() const {
        return FOccurrences.Count() > 0 ? FOccurrences.begin()->Position : 0;
    }
    TBookID GetBookID() const { return FOccurrences.BookID(); }
    // Gives the occurrences to another book identifier (a document's line in the result set).
    void SetBookID(const TBookID& bookID);

    // The word that found the hit; null for phrase hits.
    const std::shared_ptr<TQueryOperand>& Operand() const { return FOperand; }
    void SetOperand(std::shared_ptr<TQueryOperand> operand) { FOperand = std::move(operand); }

    // Adds every occurrence of Other; true when each one was new.
    bool Absorb(const TSearchHit& other);

    TOccurrenceList& Occurrences() { return FOccurrences; }
    const TOccurrenceList& Occurrences() const { return FOccurrences; }

    // The book section that holds the hit, filled when the results are collected.
    int32_t Section = 0;
    // Display texts (UTF-8) cached by the search-results view.
    std::string Caption;
    std::string Location;
    bool CachedUTF8 = false;

  private:
    std::shared_ptr<TQueryOperand> FOperand;
    TOccurrenceList FOccurrences;
};

using TSearchHitPtr = std::shared_ptr<TSearchHit>;
// Ascending by text position, one hit per position.
using TSearchHitList = std::vector<TSearchHitPtr>;
// The hit lists of a phrase search, one per combination of index entries that produced hits.
using TResultsLists = std::vector<TSearchHitList>;

// Appends the hit to the list.
void AddToList(TSearchHitList& list, TSearchHitPtr hit);
// Empties the hit's slot when the list holds it; false when it does not.
bool RemoveFromList(TSearchHitList& list, const TSearchHit* hit);

// ---- The result set

class TSearchResults {
  public:
    TSearchHitList& Hits() { return FHits; }
    const TSearchHitList& Hits() const { return FHits; }
    // The text of term number i at line i.
    std::vector<std::string>& Terms() { return FTerms; }
    const std::vector<std::string>& Terms() const { return FTerms; }
    // The user documents that have hits; a document hit's book identifier is (-1, line here).
    std::vector<std::string>& DocumentFiles() { return FDocumentFiles; }
    const std::vector<std::string>& DocumentFiles() const { return FDocumentFiles; }

    // Hit I (0..count-1); anything else raises EInternalException.
    const TSearchHitPtr& GetHit(int32_t i) const;
    int32_t GetHitCount() const { return static_cast<int32_t>(FHits.size()); }

  private:
    TSearchHitList FHits;
    std::vector<std::string> FTerms;
    std::vector<std::string> FDocumentFiles;
};

// ---- Query nodes

// The node kinds, as GetKind answers them.
inline constexpr uint8_t kNodeOperator = 2;
inline constexpr uint8_t kNodeWord = 3;
inline constexpr uint8_t kNodePhrase = 4;
inline constexpr uint8_t kNodeOpenGroup = 6;
inline constexpr uint8_t kNodeCloseGroup = 7;

// The operators, with the numbers the query nodes have always had. A switch over them names
// every one (no default), so a new operator shows the compiler each place that must take it.
enum class TQueryOperatorKind : uint8_t { qoNone = 0, qoAnd = 1, qoOr = 2, qoNear = 3 };

// The one table of the operators' words: what the parser recognises without regard to case and
// what the search dialog inserts and looks for.
struct TQueryOperatorWord {
    TQueryOperatorKind Operator;
    std::string_view Word;
};
inline constexpr TQueryOperatorWord kQueryOperatorWords[] = {
    {TQueryOperatorKind::qoAnd, "AND"},
    {TQueryOperatorKind::qoOr, "OR"},
    {TQueryOperatorKind::qoNear, "NEAR"},
};

// The operator's word; "" for none.
std::string_view QueryOperatorWord(TQueryOperatorKind op);
// The operator the word names (ASCII letters without regard to case); qoNone when none.
TQueryOperatorKind QueryOperatorOfWord(std::string_view word);

class TQueryNode : public std::enable_shared_from_this<TQueryNode> {
  public:
    TQueryNode() = default;
    virtual ~TQueryNode() = default;
    TQueryNode(const TQueryNode&) = delete;
    TQueryNode& operator=(const TQueryNode&) = delete;

    virtual uint8_t GetKind() const = 0;
    virtual std::string GetText() const = 0;

    // Where the token starts in the parsed search text.
    int32_t TextOffset = 0;
    // The node's hits while one book is searched.
    TSearchHitList& Hits() { return FHits; }
    const TSearchHitList& Hits() const { return FHits; }

  private:
    TSearchHitList FHits;
};

using TQueryNodePtr = std::shared_ptr<TQueryNode>;

// What can stand as an operand.
class TQueryOperand : public TQueryNode {};

class TQueryWord : public TQueryOperand {
  public:
    // Takes the counter's value as its term number and adds one.
    TQueryWord(std::string text, int32_t& termCounter);

    uint8_t GetKind() const override { return kNodeWord; }
    std::string GetText() const override { return Text; }

    std::string Text;
    int32_t TermIndex = 0;
};

// The words of a phrase: a "-" is a word by itself; otherwise a word begins with a letter, a
// digit or "*" (letters and digits by the word scanner's rule, so accented, Greek and Hebrew
// letters count) and runs on over letters, digits, apostrophes and "*". Everything else
// separates words.
std::vector<std::string> SplitPhraseWords(std::string_view text);

class TQueryPhrase : public TQueryOperand {
  public:
    explicit TQueryPhrase(std::string text) : Text(std::move(text)) {}

    uint8_t GetKind() const override { return kNodePhrase; }
    std::string GetText() const override { return Text; }

    // Fills Words from Text; the first word takes the counter's value as its term number and
    // the counter grows by the number of words.
    void SplitWords(int32_t& termCounter);

    std::string Text;
    std::vector<std::string> Words;
    int32_t FirstTermIndex = 0;
};

class TQueryOperator : public TQueryOperand {
  public:
    explicit TQueryOperator(TQueryOperatorKind op) : Operator(op) {}

    uint8_t GetKind() const override { return kNodeOperator; }
    // The operator's word; none gives "".
    std::string GetText() const override;

    // The operands, owned by the query's token list.
    TQueryOperand* Left = nullptr;
    TQueryOperand* Right = nullptr;
    TQueryOperatorKind Operator = TQueryOperatorKind::qoNone;
};

class TQueryGrouping : public TQueryNode {
  public:
    // Kind kNodeOpenGroup or kNodeCloseGroup.
    explicit TQueryGrouping(uint8_t kind) : Kind(kind) {}

    uint8_t GetKind() const override { return Kind; }
    std::string GetText() const override { return Kind == kNodeOpenGroup ? "(" : ")"; }

    uint8_t Kind;
};

}  // namespace orinthe
