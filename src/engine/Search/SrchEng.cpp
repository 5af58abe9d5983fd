#include "engine/Search/SrchEng.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

#include "engine/Books/FileTypes.h"
#include "engine/Readers/Readers.h"
#include "foundation/Scripture/BibleUtils.h"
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

THitFactory DefaultHitFactory() {
    return [](const TOccurrence& occurrence, const TBookID& bookID) {
        return std::make_shared<TSearchHit>(occurrence, bookID);
    };
}

std::string PrepareSearchWord(std::string_view word) {
    return SearchForm(word);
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

void TBookIndex::EnsureReader() {
    if (FReader) return;
    auto reader = std::make_shared<TBookReader>();
    reader->Open(FFileName, FOpener, FBookID);
    FReader = std::move(reader);
}

int32_t TBookIndex::SectionOfPosition(int32_t position) {
    EnsureReader();
    return FReader->SectionFromPosition(position);
}

int32_t TBookIndex::ParagraphOf(int32_t position) {
    EnsureReader();
    // Only a single book has a paragraph table; other readers key by position.
    if (auto* book = dynamic_cast<TBookReader*>(FReader.get()))
        return book->MapFile().ParagraphEntry(position);
    return position;
}

int32_t TBookIndex::VerseKeyOf(int32_t position) {
    EnsureReader();
    int32_t unit = position;
    const TVerseRange location = FReader->PositionToLocation(unit, false);
    const int32_t key = static_cast<int32_t>(location.Start & 0xFFFFFF);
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

void TBookIndex::MergeStreams(TIStaticOccurrencesArray& streams, TSearchHitList& hits) {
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
        for (;;) {
            CheckCancel();
            stream.GetCurrent(occurrence);
            AddOccurrence(hits, occurrence);
            if (!stream.Advance()) break;
            stream.GetCurrent(occurrence);
            if (occurrence.Position > threshold) {
                heap.emplace(occurrence.Position, b);
                break;
            }
        }
    }
}

int32_t TBookIndex::SearchWord(const std::string& word, TSearchHitList& hits) {
    const std::string prepared = PrepareSearchWord(word);
    const size_t star = prepared.find('*');
    if (star == 0) throw EInvalidSearchWord(kLeadingWildcardMessage);
    TIStaticOccurrencesArray streams;
    FIndex.Lookup(prepared, FFlags, streams, FTermIndexBase);
    const int64_t total = TotalSize(streams);
    if (FEmptyRange) return static_cast<int32_t>(std::min<int64_t>(total, kNoPosition));
    // The stream sizes bound the occurrence count, so filling never reallocates.
    hits.reserve(hits.size() + static_cast<size_t>(total));
    MergeStreams(streams, hits);
    return static_cast<int32_t>(std::min<int64_t>(total, kNoPosition));
}

void TBookIndex::SearchPhrase(const std::vector<std::string>& words, TResultsLists& lists) {
    lists.clear();
    if (words.empty()) return;
    if (words.size() == 1) {
        lists.emplace_back();
        SearchWord(words[0], lists.back());
        return;
    }
    const size_t n = words.size();
    std::vector<TIStaticOccurrencesArray> entries(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string prepared = PrepareSearchWord(words[i]);
        // Every entry of a wildcard would be combined with every entry of the other words.
        if (prepared.find('*') != std::string::npos)
            throw EInvalidSearchWord(kPhraseWildcardMessage);
        FIndex.Lookup(prepared, FFlags, entries[i], FTermIndexBase + static_cast<int32_t>(i));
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
        TOccurrence& first = current[0];
        if (!streams[0]->GetCurrent(first)) {
            int32_t p = first.Position;
            int32_t w = first.Word;
            size_t j = 1;
            for (;;) {
                CheckCancel();
                const bool found = streams[j]->Seek(current[j], p, w + static_cast<int32_t>(j));
                if (found && j == n - 1) {
                    if (!list.empty() && list.back()->GetPosition() == p) {
                        for (size_t k = 0; k < n; ++k) list.back()->Occurrences().Add(current[k]);
                    } else {
                        list.push_back(FHitFactory(current[0], FBookID));
                        for (size_t k = 1; k < n; ++k) list.back()->Occurrences().Add(current[k]);
                    }
                    if (!streams[0]->Advance()) break;
                    streams[0]->GetCurrent(current[0]);
                    p = current[0].Position;
                    w = current[0].Word;
                    j = 1;
                } else if (found) {
                    ++j;
                } else {
                    if (streams[j]->AtEnd() || streams[j]->Rejected()) break;
                    p = current[j].Position;
                    w = current[j].Word;
                    if (w >= static_cast<int32_t>(j)) w -= static_cast<int32_t>(j);
                    j = 0;
                }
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

void TBookIndex::RestrictToRange(const TVerseRange& range) {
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
    if (!FReader->ContainsRanges({TVerseRange{start, stop}})) {
        FEmptyRange = true;
        FIndex.SetFirstPosition(1);
        FIndex.SetLastPosition(0);
        return;
    }

    FReader->NormalizeLocation(start);
    int32_t first = 0;
    FReader->LocationToPosition(start, first);
    FReader->NormalizeLocation(stop);
    int32_t last = 0;
    FReader->LocationToPosition(stop, last);
    int32_t next = last;
    FReader->PositionToLocation(next, true);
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
