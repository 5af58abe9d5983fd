#include "engine/Search/SrchEng.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <queue>
#include <utility>
#include <vector>

#include "engine/Books/FileTypes.h"
#include "engine/Readers/Readers.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Text/ParseUtils.h"
#include "foundation/Text/Unicode.h"

namespace orinthe {

namespace {

constexpr int32_t kNoPosition = std::numeric_limits<int32_t>::max();
// How many loop steps pass between two reads of the cancel flag.
constexpr uint32_t kCancelCheckInterval = 1024;

const char* const kPhraseWildcardMessage = "Wildcards are not allowed in phrases";

// Lookup's answer when nothing matched: one null element.
bool NothingMatched(const TIStaticOccurrencesArray& streams) {
    return streams.empty() || (streams.size() == 1 && streams[0] == nullptr);
}

int64_t TotalSize(const TIStaticOccurrencesArray& streams) {
    int64_t total = 0;
    for (const auto& s : streams)
        if (s) total += s->GetSize();
    return total;
}

}  // namespace

namespace {

struct THitSlot {
    alignas(TSearchHit) std::byte Bytes[sizeof(TSearchHit)];
    TSearchHit* Hit() { return std::launder(reinterpret_cast<TSearchHit*>(Bytes)); }
};

// Blocks grow from a few hits (a rare word's) to this many.
constexpr size_t kFirstHitBlock = 8;
constexpr size_t kLargestHitBlock = 256;
// The hit slots the pool keeps at most (about 4 MB): the hits of a frequent word several times.
constexpr size_t kPooledHitSlots = 96 * kLargestHitBlock;

// The slot arrays of released hit blocks, kept for the next search: a search that finds
// thousands of hits then writes to memory it has used before, where fresh memory from the
// system would cost a page fault for every few hits. Hits may be released on any thread.
class THitSlotPool {
  public:
    std::unique_ptr<THitSlot[]> Take(size_t capacity) {
        {
            const std::lock_guard lock(FLock);
            std::vector<std::unique_ptr<THitSlot[]>>& free = FFree[ClassOf(capacity)];
            if (!free.empty()) {
                std::unique_ptr<THitSlot[]> slots = std::move(free.back());
                free.pop_back();
                FPooled -= capacity;
                return slots;
            }
        }
        return std::make_unique_for_overwrite<THitSlot[]>(capacity);
    }
    void Give(size_t capacity, std::unique_ptr<THitSlot[]> slots) {
        const std::lock_guard lock(FLock);
        if (FPooled + capacity > kPooledHitSlots) return;
        FFree[ClassOf(capacity)].push_back(std::move(slots));
        FPooled += capacity;
    }
    // Never destroyed: hits held by static objects may outlive every other static.
    static THitSlotPool& Instance() {
        static THitSlotPool* pool = new THitSlotPool;
        return *pool;
    }

  private:
    // Capacities are kFirstHitBlock times a power of two up to kLargestHitBlock.
    static constexpr size_t kClasses = 6;
    static_assert(kFirstHitBlock << (kClasses - 1) == kLargestHitBlock);
    static size_t ClassOf(size_t capacity) {
        size_t c = 0;
        while (c + 1 < kClasses && (kFirstHitBlock << c) < capacity) ++c;
        return c;
    }

    std::mutex FLock;
    std::array<std::vector<std::unique_ptr<THitSlot[]>>, kClasses> FFree;
    size_t FPooled = 0;
};

// Hits made in blocks: one allocation for many hits. Each hit shares the ownership of its
// block, which destroys its hits when the last of them is released.
class THitBlock {
  public:
    explicit THitBlock(size_t capacity)
        : FSlots(THitSlotPool::Instance().Take(capacity)), FCapacity(capacity) {}
    ~THitBlock() {
        for (size_t i = FUsed; i > 0; --i) FSlots[i - 1].Hit()->~TSearchHit();
        THitSlotPool::Instance().Give(FCapacity, std::move(FSlots));
    }
    THitBlock(const THitBlock&) = delete;
    THitBlock& operator=(const THitBlock&) = delete;

    bool Full() const { return FUsed == FCapacity; }
    TSearchHit* Make(const TOccurrence& occurrence, const TBookID& bookID) {
        auto* hit = ::new (static_cast<void*>(FSlots[FUsed].Bytes)) TSearchHit(occurrence, bookID);
        ++FUsed;
        return hit;
    }

  private:
    std::unique_ptr<THitSlot[]> FSlots;
    size_t FCapacity;
    size_t FUsed = 0;
};

}  // namespace

THitFactory DefaultHitFactory() {
    struct TBlocks {
        std::shared_ptr<THitBlock> Current;
        size_t NextSize = kFirstHitBlock;
    };
    auto blocks = std::make_shared<TBlocks>();
    return [blocks](const TOccurrence& occurrence, const TBookID& bookID) {
        if (!blocks->Current || blocks->Current->Full()) {
            blocks->Current = std::make_shared<THitBlock>(blocks->NextSize);
            blocks->NextSize = std::min(2 * blocks->NextSize, kLargestHitBlock);
        }
        return TSearchHitPtr(blocks->Current, blocks->Current->Make(occurrence, bookID));
    };
}

std::string PrepareSearchWord(std::string_view word) {
    return SearchForm(word);
}

namespace {

// Query text is UTF-8 whatever the book's encoding; Strong's tags and references are no words.
constexpr TWordScanOptions kQueryScanOptions = MakeScanOptions(0, 0, 1, 1);

// How many spellings of a phrase are searched at most; past that, words take their split form.
constexpr size_t kMaxPhraseSpellings = 32;

// The words the scanner makes of a text, as it makes them of book text.
std::vector<std::string> ScanQueryText(std::string_view text) {
    TWordScanner scanner(kQueryScanOptions);
    std::vector<std::string> words;
    scanner.OnWord = [&words](const std::string& word, int32_t) {
        if (!word.empty()) words.push_back(word);
    };
    size_t pos = 0;
    while (pos < text.size() && text[pos] != 0) {
        const size_t before = pos;
        scanner.ScanWords(text, pos, std::numeric_limits<int32_t>::max());
        if (pos == before) break;
    }
    return words;
}

// The text with every apostrophe (ASCII, U+2018, U+2019, U+02BC) replaced.
std::string ReplaceApostrophes(std::string_view text, std::string_view by) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        size_t length = 0;
        if (rest[0] == '\'') {
            length = 1;
        } else if (rest.starts_with("\u2018") || rest.starts_with("\u2019")) {
            length = 3;
        } else if (rest.starts_with("\u02bc")) {
            length = 2;
        }
        if (length > 0) {
            out += by;
            i += length;
        } else {
            out += rest[0];
            ++i;
        }
    }
    return out;
}

bool SameSearchForms(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const std::string& x, const std::string& y) {
                          return IndexSearchForm(x) == IndexSearchForm(y);
                      });
}

}  // namespace

std::vector<std::vector<std::string>> QueryWordForms(std::string_view word) {
    // A pattern or a Strong's tag is one index word as it stands, and so is a word of small
    // ASCII letters, which the scanner reads as one word whole.
    if (word.find('*') != std::string_view::npos || word.find('<') != std::string_view::npos ||
        (!word.empty() &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })))
        return {{std::string(word)}};
    std::vector<std::vector<std::string>> forms;
    std::vector<std::string> whole = ScanQueryText(ReplaceApostrophes(word, "'"));
    std::vector<std::string> split = ScanQueryText(ReplaceApostrophes(word, " "));
    if (!whole.empty()) forms.push_back(std::move(whole));
    if (!split.empty() && (forms.empty() || !SameSearchForms(forms[0], split)))
        forms.push_back(std::move(split));
    return forms;
}

void OrHitLists(TSearchHitList& left, TSearchHitList& right, TSearchHitList& result) {
    auto moveAll = [&result](TSearchHitList& from) {
        result.reserve(result.size() + from.size());
        for (TSearchHitPtr& hit : from) result.push_back(std::move(hit));
    };
    if (left.empty() || right.empty()) {
        moveAll(left.empty() ? right : left);
        left.clear();
        right.clear();
        return;
    }
    // The short list has fewer hits; on equal counts it is the right operand's.
    TSearchHitList* shortList = left.size() < right.size() ? &left : &right;
    TSearchHitList* longList = shortList == &left ? &right : &left;
    result.reserve(result.size() + left.size() + right.size());
    size_t j = 0;
    for (TSearchHitPtr& s : *shortList) {
        const int32_t key = s->GetPosition();
        while (j < longList->size() && (*longList)[j]->GetPosition() < key)
            result.push_back(std::move((*longList)[j++]));
        TSearchHit& kept = *s;
        result.push_back(std::move(s));
        if (j < longList->size() && (*longList)[j]->GetPosition() == key) {
            kept.Absorb(*(*longList)[j]);
            (*longList)[j++].reset();
        }
    }
    while (j < longList->size()) result.push_back(std::move((*longList)[j++]));
    left.clear();
    right.clear();
}

void MergeHitLists(TResultsLists& lists, TSearchHitList& hits) {
    if (lists.empty()) return;
    TSearchHitList merged = std::move(lists[0]);
    for (size_t k = 1; k < lists.size(); ++k) {
        TSearchHitList next;
        OrHitLists(merged, lists[k], next);
        merged = std::move(next);
    }
    lists.clear();
    if (hits.empty()) {
        hits = std::move(merged);
    } else {
        TSearchHitList next;
        OrHitLists(hits, merged, next);
        hits = std::move(next);
    }
}

// ---- TBookIndex

TBookIndex::TBookIndex(const std::string& fileName, const TBookID& bookID,
                       std::shared_ptr<IFileOpener> opener)
    : TBookIndex(fileName, bookID, std::move(opener), -1) {}

TBookIndex::TBookIndex(const std::string& fileName, const TBookID& bookID,
                       std::shared_ptr<IFileOpener> opener, int32_t documentNumber)
    : FOpener(std::move(opener)),
      FFileName(fileName),
      FBookID(bookID),
      FIndex(documentNumber),
      FHitFactory(DefaultHitFactory()) {
    OpenIndex();
}

void TBookIndex::OpenIndex() {
    // Documents and downloads: "Sermon.htm.idx"; books and notes: "Book.idx".
    FIndex.Open(IndexFileNameFor(FFileName, FBookID.Pub), FOpener);
}

TBookIndex::~TBookIndex() {
    // Closing only releases files; nothing to report from a destructor.
    try {
        FIndex.Close(true);
        if (FReader) FReader->Close();
    } catch (...) {
    }
}

void TBookIndex::SetHitFactory(THitFactory factory) {
    FHitFactory = factory ? std::move(factory) : DefaultHitFactory();
}

void TBookIndex::CheckCancel() {
    if (FCancel == nullptr) return;
    if (++FCancelTick % kCancelCheckInterval != 0) return;
    if (FCancel->load(std::memory_order_relaxed)) throw ESearchCancelled();
}

void TBookIndex::CheckCancel(size_t steps) {
    if (FCancel == nullptr) return;
    const uint32_t before = FCancelTick;
    FCancelTick += static_cast<uint32_t>(steps);
    if (FCancelTick / kCancelCheckInterval == before / kCancelCheckInterval) return;
    if (FCancel->load(std::memory_order_relaxed)) throw ESearchCancelled();
}

void TBookIndex::EnsureReader() {
    if (FReader) return;
    auto reader = std::make_shared<TBookReader>();
    reader->Open(FFileName, FOpener, FBookID);
    SetReader(std::move(reader));
}

void TBookIndex::SetReader(std::shared_ptr<IBookReader> reader) {
    FReader = std::move(reader);
    FBookReader = dynamic_cast<TBookReader*>(FReader.get());
    FSectionSpan = {};
    FVerseSample = 0;
}

int32_t TBookIndex::SectionOfPosition(int32_t position) {
    EnsureReader();
    // Hits come in ascending order: most fall in the section of the one before.
    if (FSectionSpan.First <= position && position <= FSectionSpan.Last)
        return FSectionSpan.Section;
    if (!FBookReader) return FReader->SectionFromPosition(position);
    FSectionSpan.Section =
        FBookReader->SectionFromPosition(position, FSectionSpan.First, FSectionSpan.Last);
    return FSectionSpan.Section;
}

int32_t TBookIndex::ParagraphOf(int32_t position) {
    EnsureReader();
    // Only a single book has a paragraph table; other readers key by position.
    if (FBookReader) return FBookReader->MapFile().ParagraphEntry(position);
    return position;
}

int32_t TBookIndex::VerseKeyOf(int32_t position) {
    if (!FReader) EnsureReader();
    uint32_t start = 0;
    if (FBookReader) {
        start = FBookReader->UnitReference(position, FVerseSample);
    } else {
        int32_t unit = position;
        if (IScriptureReader* verses = FReader->Feature<IScriptureReader>())
            start = verses->PositionToLocation(unit, false).Start;
    }
    const int32_t key = static_cast<int32_t>(start & 0xFFFFFF);
    return key != 0 ? key : position;
}

bool TBookIndex::ContainsWord(const std::string& word) {
    TIStaticOccurrencesArray streams;
    FIndex.Lookup(PrepareSearchWord(word), kDefaultSearchFlags, streams, FTermIndexBase);
    return streams.size() > 1 ||
           (streams.size() == 1 && streams[0] != nullptr && streams[0]->GetSize() > 0);
}

void TBookIndex::AddOccurrence(TSearchHitList& hits, const TOccurrence& occurrence) {
    if (!hits.empty() && hits.back()->GetPosition() == occurrence.Position) {
        hits.back()->Occurrences().Add(occurrence);
        return;
    }
    hits.push_back(FHitFactory(occurrence, FBookID));
}

template <class TAdd>
void TBookIndex::MergeStreams(TIStaticOccurrencesArray& streams, const TAdd& add) {
    // A heap of the live streams by their current position: each pass drains the lowest stream
    // while it stays at or below the next one, so equal positions end in one hit.
    using TEntry = std::pair<int32_t, size_t>;
    std::priority_queue<TEntry, std::vector<TEntry>, std::greater<>> heap;
    TOccurrence occurrence;
    for (size_t i = 0; i < streams.size(); ++i) {
        IStaticOccurrences* s = streams[i].get();
        if (s == nullptr || s->GetCurrent(occurrence)) continue;
        heap.emplace(occurrence.Position, i);
    }
    while (!heap.empty()) {
        const size_t b = heap.top().second;
        heap.pop();
        const int32_t threshold = heap.empty() ? kNoPosition : heap.top().first;
        IStaticOccurrences& stream = *streams[b];
        stream.GetCurrent(occurrence);
        for (;;) {
            CheckCancel();
            add(occurrence);
            if (!stream.Advance()) break;
            // Advance stopped on an accepted occurrence: this only hands it out.
            stream.GetCurrent(occurrence);
            if (occurrence.Position > threshold) {
                heap.emplace(occurrence.Position, b);
                break;
            }
        }
    }
}

int32_t TBookIndex::LookupWord(const std::string& word, int32_t termIndex, TSearchHitList& hits) {
    TIStaticOccurrencesArray streams;
    FIndex.Lookup(word, FFlags, streams, termIndex);
    const int64_t total = TotalSize(streams);
    if (!FEmptyRange) {
        // The stream sizes bound the occurrence count, so filling never reallocates.
        hits.reserve(hits.size() + static_cast<size_t>(total));
        MergeStreams(streams, [this, &hits](const TOccurrence& o) { AddOccurrence(hits, o); });
    }
    return static_cast<int32_t>(std::min<int64_t>(total, kNoPosition));
}

namespace {

// The prepared word's index words; a leading wildcard raises EInvalidSearchWord.
std::vector<std::vector<std::string>> SearchedForms(const std::string& word) {
    const std::string prepared = PrepareSearchWord(word);
    if (prepared.find('*') == 0) throw EInvalidSearchWord(kLeadingWildcardMessage);
    return QueryWordForms(prepared);
}

bool OneIndexWord(const std::vector<std::vector<std::string>>& forms) {
    return forms.size() == 1 && forms[0].size() == 1;
}

}  // namespace

bool TBookIndex::SearchWordOccurrences(const std::string& word,
                                       std::vector<TOccurrence>& occurrences) {
    const std::vector<std::vector<std::string>> forms = SearchedForms(word);
    if (!OneIndexWord(forms)) return false;
    TIStaticOccurrencesArray streams;
    FIndex.Lookup(forms[0][0], FFlags, streams, FTermIndexBase);
    if (FEmptyRange) return true;
    occurrences.reserve(occurrences.size() + static_cast<size_t>(TotalSize(streams)));
    if (streams.size() == 1) {
        // One stream is in order already: decoded in one go, with no merge.
        if (streams[0] != nullptr) CheckCancel(streams[0]->AppendRest(occurrences));
        return true;
    }
    MergeStreams(streams, [&occurrences](const TOccurrence& o) { occurrences.push_back(o); });
    return true;
}

TSearchHitPtr TBookIndex::MakeHit(const TOccurrence* begin, const TOccurrence* end) {
    TSearchHitPtr hit = FHitFactory(*begin, FBookID);
    for (const TOccurrence* o = begin + 1; o < end; ++o) hit->Occurrences().Add(*o);
    return hit;
}

int32_t TBookIndex::SearchWord(const std::string& word, TSearchHitList& hits) {
    const std::vector<std::vector<std::string>> forms = SearchedForms(word);
    if (OneIndexWord(forms)) return LookupWord(forms[0][0], FTermIndexBase, hits);
    // A word the scanner cuts in two ("david's" in a text that writes "David’s") is the phrase
    // of its parts; a word with an apostrophe is found in either spelling.
    TResultsLists lists;
    int32_t total = 0;
    for (const std::vector<std::string>& form : forms) {
        if (form.size() == 1) {
            lists.emplace_back();
            total = std::max(total, LookupWord(form[0], FTermIndexBase, lists.back()));
            if (lists.back().empty()) lists.pop_back();
        } else {
            SearchPhraseForm(TPhraseForm(form.size(), FTermIndexBase), form, lists);
        }
    }
    MergeHitLists(lists, hits);
    return total;
}

void TBookIndex::SearchPhrase(const std::vector<std::string>& words, TResultsLists& lists) {
    lists.clear();
    if (words.empty()) return;
    if (words.size() == 1) {
        lists.emplace_back();
        SearchWord(words[0], lists.back());
        return;
    }
    // Each word as the scanner cuts it: a "-" or a mark is no index word, a word with an
    // apostrophe has two spellings. Every spelling of the phrase is searched.
    std::vector<std::vector<std::vector<std::string>>> forms;
    std::vector<int32_t> terms;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string prepared = PrepareSearchWord(words[i]);
        // Every entry of a wildcard would be combined with every entry of the other words.
        if (prepared.find('*') != std::string::npos)
            throw EInvalidSearchWord(kPhraseWildcardMessage);
        auto wordForms = QueryWordForms(prepared);
        if (wordForms.empty()) continue;
        forms.push_back(std::move(wordForms));
        terms.push_back(FTermIndexBase + static_cast<int32_t>(i));
    }
    std::vector<size_t> choice(forms.size(), 0);
    size_t spellings = 1;
    for (auto& wordForms : forms) {
        // Past the bound a word keeps only its last (split) spelling.
        if (spellings * wordForms.size() > kMaxPhraseSpellings)
            wordForms.erase(wordForms.begin(), wordForms.end() - 1);
        spellings *= wordForms.size();
    }
    for (size_t n = 0; n < spellings; ++n) {
        std::vector<std::string> spelled;
        TPhraseForm spelledTerms;
        for (size_t i = 0; i < forms.size(); ++i) {
            for (const std::string& part : forms[i][choice[i]]) {
                spelled.push_back(part);
                spelledTerms.push_back(terms[i]);
            }
        }
        if (spelled.size() == 1) {
            lists.emplace_back();
            LookupWord(spelled[0], spelledTerms[0], lists.back());
            if (lists.back().empty()) lists.pop_back();
        } else if (!spelled.empty()) {
            SearchPhraseForm(spelledTerms, spelled, lists);
        }
        for (size_t k = forms.size(); k > 0; --k) {
            if (++choice[k - 1] < forms[k - 1].size()) break;
            choice[k - 1] = 0;
        }
    }
}

void TBookIndex::SearchPhraseForm(const TPhraseForm& terms, const std::vector<std::string>& words,
                                  TResultsLists& lists) {
    const size_t n = words.size();
    std::vector<TIStaticOccurrencesArray> entries(n);
    for (size_t i = 0; i < n; ++i) {
        FIndex.Lookup(words[i], FFlags, entries[i], terms[i]);
        if (NothingMatched(entries[i])) return;
    }
    if (FEmptyRange) return;

    std::vector<size_t> choice(n, 0);
    std::vector<IStaticOccurrences*> streams(n);
    std::vector<TOccurrence> current(n);
    for (;;) {
        for (size_t i = 0; i < n; ++i) {
            streams[i] = entries[i][choice[i]].get();
            streams[i]->Reset();
        }
        TSearchHitList list;
        // The stream of the rarest word drives; the others are sought at its word's neighbours.
        size_t d = 0;
        for (size_t i = 1; i < n; ++i)
            if (streams[i]->GetSize() < streams[d]->GetSize()) d = i;
        IStaticOccurrences& driver = *streams[d];
        const auto offset = static_cast<int32_t>(d);
        TOccurrence& o = current[d];
        bool more = !driver.GetCurrent(o);
        while (more) {
            CheckCancel();
            const int32_t base = o.Word - offset;
            bool all = base >= 0;
            bool over = false;
            // Where the driver must go at least, when a word was found only further on.
            int32_t toPosition = o.Position;
            int32_t toWord = o.Word;
            for (size_t j = 0; j < n && all; ++j) {
                if (j == d) continue;
                const int32_t word = base + static_cast<int32_t>(j);
                if (streams[j]->Seek(current[j], o.Position, word)) continue;
                all = false;
                if (streams[j]->AtEnd() || streams[j]->Rejected()) {
                    over = true;
                } else {
                    toPosition = current[j].Position;
                    toWord = current[j].Word - static_cast<int32_t>(j) + offset;
                }
            }
            if (over) break;
            if (all) {
                if (!list.empty() && list.back()->GetPosition() == o.Position) {
                    for (size_t k = 0; k < n; ++k) list.back()->Occurrences().Add(current[k]);
                } else {
                    list.push_back(FHitFactory(current[0], FBookID));
                    for (size_t k = 1; k < n; ++k) list.back()->Occurrences().Add(current[k]);
                }
            }
            if (toPosition > o.Position || (toPosition == o.Position && toWord > o.Word)) {
                driver.Seek(o, toPosition, toPosition > o.Position && toWord < 0 ? -1 : toWord);
                more = !driver.AtEnd() && !driver.Rejected();
            } else {
                more = driver.Advance();
                if (more) driver.GetCurrent(o);
            }
        }
        if (!list.empty()) lists.push_back(std::move(list));
        // The odometer: the last word's choice advances fastest.
        size_t k = n;
        while (k > 0) {
            --k;
            if (++choice[k] < entries[k].size()) break;
            choice[k] = 0;
            if (k == 0) return;
        }
    }
}

void TBookIndex::ClearRange() {
    FEmptyRange = false;
    FIndex.SetFirstPosition(0);
    FIndex.SetLastPosition(kNoPosition);
}

void TBookIndex::RestrictToRange(const TVerseRange& range) {
    ClearRange();
    EnsureReader();
    if (VerseRefBook(range.Start) == 0) return;
    TVerseRef start = range.Start & 0xFFFFFF;
    TVerseRef stop = VerseRefBook(range.Stop) != 0 ? range.Stop & 0xFFFFFF : start;
    int32_t book = VerseRefBook(stop);
    if (book == 0) book = VerseRefBook(start);
    int32_t chapter = VerseRefChapter(stop);
    int32_t verse = VerseRefVerse(stop);
    if (chapter == 0) chapter = 255;
    if (verse == 0) verse = 255;
    stop = static_cast<TVerseRef>((book << 16) | (chapter << 8) | verse);

    // Moving an uncovered range to the nearest verse would report hits outside it.
    IScriptureReader* verses = FReader->Feature<IScriptureReader>();
    if (!verses || !verses->ContainsRanges({TVerseRange{start, stop}})) {
        FEmptyRange = true;
        FIndex.SetFirstPosition(1);
        FIndex.SetLastPosition(0);
        return;
    }

    verses->NormalizeLocation(start);
    int32_t first = 0;
    verses->LocationToPosition(start, first);
    verses->NormalizeLocation(stop);
    int32_t last = 0;
    verses->LocationToPosition(stop, last);
    int32_t next = last;
    verses->PositionToLocation(next, true);
    if (next > 0) {
        last = next - 1;
    } else {
        last = FReader->GetSectionEnd(FReader->GetSectionCount() - 1);
    }
    FIndex.SetFirstPosition(std::max(first, 0));
    FIndex.SetLastPosition(last);
}

// ---- Documents and notes

TDocIndex::TDocIndex(const std::string& fileName, int32_t documentNumber,
                     std::shared_ptr<IFileOpener> opener)
    : TBookIndex(fileName, TBookID{-1, documentNumber}, std::move(opener), documentNumber),
      FDocumentNumber(documentNumber) {}

TDocIndex::TDocIndex(const std::string& fileName, const TBookID& bookID,
                     std::shared_ptr<IFileOpener> opener)
    : TBookIndex(fileName, bookID, std::move(opener), -1), FDocumentNumber(-1) {}

TDocIndex::~TDocIndex() {
    if (FDocReader) {
        try {
            FDocReader->Close();
        } catch (...) {
            // Closing only releases the file.
        }
    }
}

std::unique_ptr<TDocReader> TDocIndex::NewReader() const {
    return std::make_unique<TDocReader>(FDocumentNumber);
}

void TDocIndex::EnsureReader() {
    if (FDocReader) return;
    auto reader = NewReader();
    reader->Open(FFileName, FOpener, FBookID);
    FDocReader = std::move(reader);
}

TNotesIndex::TNotesIndex(const std::string& fileName, const TBookID& bookID,
                         std::shared_ptr<IFileOpener> opener)
    : TDocIndex(fileName, TBookID{bookID.Pub, -bookID.Book}, std::move(opener)) {}

std::unique_ptr<TDocReader> TNotesIndex::NewReader() const {
    return std::make_unique<TNotesReader>();
}

}  // namespace orinthe
