// The search engine of one book, user document or notes file: turns one search word (with at
// most one "*" wildcard) or one phrase into a list of hits from the file's word index, narrows a
// Bible or commentary search to a verse range, and answers the keys the query operators compare
// (paragraphs, verses, sections) from the file's content reader.
//
// TBookIndex searches a book through its ".idx" and reads it through an IBookReader (a
// TBookReader unless the caller gives one); TDocIndex and TNotesIndex search user documents and
// notes files, read through their document readers.
//
// An engine lives for the search of one file and belongs to the thread that searches. The
// cancel flag may be set from any other thread: long loops read it and end the search with
// ESearchCancelled.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Books/MMFTypes.h"
#include "engine/Documents/DocReaders.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Index/ReadIdx.h"
#include "engine/Readers/ReaderIntf.h"
#include "engine/Search/QueryTypes.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Scripture/BibleTypes.h"

namespace orinthe {

// The silent end of a search: the cancel flag was set, or a progress handler gave up.
class ESearchCancelled : public std::exception {
  public:
    const char* what() const noexcept override { return "Search cancelled"; }
};

// Makes the hits of a search (TSearchHit, or a descendant a caller wants).
using THitFactory = std::function<TSearchHitPtr(const TOccurrence&, const TBookID&)>;
// Plain TSearchHits, made in blocks of many hits to an allocation. Each call gives a factory of
// its own, which belongs to one thread at a time (its copies share its blocks).
THitFactory DefaultHitFactory();

// The search form of a search word: lower-cased with the full case mapping, then in
// compatibility decomposition (NFKD), in UTF-8.
std::string PrepareSearchWord(std::string_view word);

// The sequences of index words a prepared query word stands for, cut by the word scanner as it
// cuts book text: "beth-lehem" is two words. A word with an apostrophe has two spellings, whole
// ("david's", as an index of ASCII apostrophes holds it) and split ("david", "s", as a text of
// U+2019 gives it). Patterns and Strong's tags stay one word; a word of no letters gives none.
std::vector<std::vector<std::string>> QueryWordForms(std::string_view word);

// OR of two hit lists sorted by text position: the hits move into Result, one per position,
// those of equal positions absorbed into one.
void OrHitLists(TSearchHitList& left, TSearchHitList& right, TSearchHitList& result);
// ORs every list into Hits (which may hold hits already) and empties Lists.
void MergeHitLists(TResultsLists& lists, TSearchHitList& hits);

class TBookReader;

class TBookIndex {
  public:
    // Opens the index: FileName with the extension ".idx". The opener's error propagates for a
    // missing or unreadable index, EBookReadError for a damaged one.
    TBookIndex(const std::string& fileName, const TBookID& bookID,
               std::shared_ptr<IFileOpener> opener);
    virtual ~TBookIndex();
    TBookIndex(const TBookIndex&) = delete;
    TBookIndex& operator=(const TBookIndex&) = delete;

    TSearchFlags Flags() const { return FFlags; }
    void SetFlags(TSearchFlags flags) { FFlags = flags; }
    // Added to the term numbers given to lookups.
    int32_t TermIndexBase() const { return FTermIndexBase; }
    void SetTermIndexBase(int32_t base) { FTermIndexBase = base; }
    void SetHitFactory(THitFactory factory);
    // Read inside long loops; null for none.
    void SetCancelFlag(const std::atomic<bool>* cancel) { FCancel = cancel; }

    const TBookID& BookID() const { return FBookID; }
    const std::string& FileName() const { return FFileName; }
    TIDXReader& IndexReader() { return FIndex; }

    // Creates and opens the content reader once.
    virtual void EnsureReader();
    // The book section that holds a text position.
    virtual int32_t SectionOfPosition(int32_t position);
    // The paragraph of a text position (a commentary's AND key).
    virtual int32_t ParagraphOf(int32_t position);
    // The packed verse reference (24 bits) of the verse entry that covers the position, or the
    // position itself when there is none (a Bible's NEAR key).
    virtual int32_t VerseKeyOf(int32_t position);
    // The book reader; null before EnsureReader and for documents.
    const std::shared_ptr<IBookReader>& Reader() const { return FReader; }
    // Uses an already open reader in place of a new TBookReader (a set's volume, a test's).
    void SetReader(std::shared_ptr<IBookReader> reader);

    // Whether the index has the word (both kinds of text, the TermIndex base).
    bool ContainsWord(const std::string& word);
    // Appends the word's hits in ascending order; returns the total stream size in bytes. A
    // leading wildcard raises EInvalidSearchWord.
    int32_t SearchWord(const std::string& word, TSearchHitList& hits);
    // SearchWord's occurrences with no hits made: appended in the order SearchWord adds them to
    // its hits, and true. False, with nothing read, for a word searched as several index words
    // or spellings (SearchWord answers those).
    bool SearchWordOccurrences(const std::string& word, std::vector<TOccurrence>& occurrences);
    // A hit from the hit factory holding a run of occurrences of one text position.
    TSearchHitPtr MakeHit(const TOccurrence* begin, const TOccurrence* end);
    // One hit list per combination of matching index entries that produced hits; no lists
    // when a word does not occur. Word i gets the term number TermIndex base + i. A wildcard
    // in a phrase of several words raises EInvalidSearchWord.
    void SearchPhrase(const std::vector<std::string>& words, TResultsLists& lists);

    // Narrows the search to the text positions of a verse range. A start of book 0 leaves the
    // whole book; a range the book has no verse of leaves nothing to find.
    void RestrictToRange(const TVerseRange& range);
    // The whole book again (an engine kept open for many searches).
    void ClearRange();
    // False after RestrictToRange found no verse of its range.
    bool HasSearchRange() const { return !FEmptyRange; }

    // The index header's book type byte.
    uint8_t GetBookType() const { return FIndex.GetBookType(); }

  protected:
    // For documents and notes: the index reader for that document number.
    TBookIndex(const std::string& fileName, const TBookID& bookID,
               std::shared_ptr<IFileOpener> opener, int32_t documentNumber);

    void CheckCancel();
    // CheckCancel after Steps steps of work done in one go.
    void CheckCancel(size_t steps);
    std::shared_ptr<IFileOpener> FOpener;
    std::string FFileName;
    TBookID FBookID;

  private:
    void OpenIndex();
    // Hands the streams' occurrences to Add in ascending text position.
    template <class TAdd>
    void MergeStreams(TIStaticOccurrencesArray& streams, const TAdd& add);
    // The term number of each word of a phrase.
    using TPhraseForm = std::vector<int32_t>;
    // One index word's hits; returns its total stream size.
    int32_t LookupWord(const std::string& word, int32_t termIndex, TSearchHitList& hits);
    // One spelling of a phrase: index words, each with its term number.
    void SearchPhraseForm(const TPhraseForm& terms, const std::vector<std::string>& words,
                          TResultsLists& lists);
    void AddOccurrence(TSearchHitList& hits, const TOccurrence& occurrence);

    TIDXReader FIndex;
    TSearchFlags FFlags = kDefaultSearchFlags;
    int32_t FTermIndexBase = 0;
    THitFactory FHitFactory;
    const std::atomic<bool>* FCancel = nullptr;
    uint32_t FCancelTick = 0;
    std::shared_ptr<IBookReader> FReader;
    // FReader when it is a TBookReader, whose sections answer a span of positions at once.
    TBookReader* FBookReader = nullptr;
    // The positions of the section last answered, while First <= Last.
    struct TSectionSpan {
        int32_t Section = 0;
        int32_t First = 0;
        int32_t Last = -1;
    } FSectionSpan;
    // Where the last verse key was found in the reader's position index (see VerseKeyOf).
    size_t FVerseSample = 0;
    bool FEmptyRange = false;
};

class TDocIndex : public TBookIndex {
  public:
    // BookID (-1, DocumentNumber).
    TDocIndex(const std::string& fileName, int32_t documentNumber,
              std::shared_ptr<IFileOpener> opener);
    ~TDocIndex() override;

    void EnsureReader() override;
    // Documents are one section.
    int32_t SectionOfPosition(int32_t) override { return 1; }
    int32_t ParagraphOf(int32_t position) override { return position; }
    int32_t VerseKeyOf(int32_t position) override { return position; }
    TDocReader* DocReader() const { return FDocReader.get(); }

  protected:
    TDocIndex(const std::string& fileName, const TBookID& bookID,
              std::shared_ptr<IFileOpener> opener);
    virtual std::unique_ptr<TDocReader> NewReader() const;

  private:
    int32_t FDocumentNumber;
    std::unique_ptr<TDocReader> FDocReader;
};

class TNotesIndex : public TDocIndex {
  public:
    // BookID (publisher, -book) of the book the notes belong to.
    TNotesIndex(const std::string& fileName, const TBookID& bookID,
                std::shared_ptr<IFileOpener> opener);

  protected:
    std::unique_ptr<TDocReader> NewReader() const override;
};

}  // namespace orinthe
