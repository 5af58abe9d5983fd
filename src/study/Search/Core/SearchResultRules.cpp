/*
 * Turns search hits into row texts, jump-bar entries and book links, each time starting from the
 * kind that the hit's book identifier encodes. A request for a description or context runs through
 * ComputeTexts to GetHitReader, which keeps the current reader while the book stays the same and
 * otherwise opens another; the texts are then stored in the hit. The readers, the failed books and
 * the computed hits are state shared between calls and belong to one result set, so Reset has to
 * run before new results are shown. Exceptions met while reading for the texts are caught and
 * logged once per book.
 */
#include "study/Search/Core/SearchResultRules.h"

#include <exception>
#include <utility>

#include "engine/Books/FileOpeners.h"
#include "engine/Documents/DocReaders.h"
#include "engine/Documents/NoteFiles.h"
#include "engine/Readers/Readers.h"
#include "engine/Search/SearchResults.h"
#include "foundation/Books/MorvaAnchors.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Text/Unicode.h"
#include "reading/Frames/Core/BookFrameCore.h"
#include "reading/Frames/Core/ScriptureFrameCore.h"
#include "reading/Pages/Core/HTMLFilters.h"
#include "shell/Content/Core/ContentLinks.h"

namespace orinthe {

namespace {

constexpr const char* kNotesForText = "Notes for ";
constexpr const char* kBiblesText = "Bibles";
constexpr const char* kNotesBookPrefix = "NOTES: ";
constexpr const char* kBibleNotesBookText = "NOTES: Bible";
constexpr const char* kIdViewParam = "idview";

std::string BookIDText(TBookID id) {
    return std::to_string(id.Pub) + "/" + std::to_string(id.Book);
}

// Why a hit has no book to be read against.
std::string MissingBookText(TBookID id) {
    return SearchHitKind(id) == TSearchHitKind::shkBibleNotes ? "no default Bible"
                                                              : "not in the library";
}

// Null stands for an index outside the list as well as for an empty slot, so callers need only one
// check.
const TSearchHit* HitAt(const TSearchResults& results, int32_t index) {
    if (index < 0 || index >= results.GetHitCount()) return nullptr;
    return results.Hits()[static_cast<size_t>(index)].get();
}

// Puts CR LF between lines. The separator depends on the text so far, so empty lines at the start
// vanish: {"", "a"} gives "a", while {"a", "", "b"} keeps the blank line in the middle.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += "\r\n";
        text += line;
    }
    return text;
}

// Book HTML of the reader's encoding as compact markup.
std::string ToVerseMarkup(std::string_view html, bool utf8) {
    const THTMLFilter filter(true);
    return utf8 ? filter.ExtractVerseMarkup(html)
                : filter.ExtractVerseMarkup(Windows1252ToUtf8(html));
}

}  // namespace

// The order of the tests matters. Publisher -1 is tested first, so {-1, -3} counts as a document
// and not as book notes. After that {0, 0} is the Bible notes, {5, -12} the notes of a book and
// {5, 12} the book itself.
TSearchHitKind SearchHitKind(TBookID id) {
    if (id.Pub == -1) return TSearchHitKind::shkDocument;
    if (id.Pub == 0 && id.Book == 0) return TSearchHitKind::shkBibleNotes;
    if (id.Book < 0) return TSearchHitKind::shkBookNotes;
    return TSearchHitKind::shkBook;
}

std::string HitCountText(int64_t occurrences, int32_t hits) {
    return std::to_string(occurrences) + " occurrences in " + std::to_string(hits) + " sections.";
}

// The folder is cut off before the last dot is looked for, so a dot in a folder name does no harm:
// "/a.b/file" gives "file". With firstDot false, "x/a.b.txt" gives "a.b".
std::string DocumentTitle(const std::string& fileName, bool firstDot) {
    if (firstDot) return ExtractFileTitle(fileName);
    const size_t slash = fileName.find_last_of("/\\");
    std::string name = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

TSearchResultRules::TSearchResultRules(TSearchResultSources sources)
    : FSources(std::move(sources)) {}

TSearchResultRules::~TSearchResultRules() {
    FreeReaders();
}

// FComputed holds hit addresses. If it outlived its results, a new hit allocated at an old address
// would pass for computed and keep its empty texts.
void TSearchResultRules::Reset() {
    FreeReaders();
    FFailed.clear();
    FComputed.clear();
}

void TSearchResultRules::FreeReaders() {
    // Close quietly: a destructor path must not raise.
    try {
        if (FHitReader) FHitReader->Close();
        if (FBookReader) FBookReader->Close();
    } catch (const std::exception& e) {
        AddAppLog(std::string("Search results: closing a reader failed: ") + e.what());
    }
    FHitReader.reset();
    // This pointer only borrows the object FHitReader owns, so the two must be cleared together.
    FHitBookReader = nullptr;
    FBookReader.reset();
    FHasHitReader = false;
}

std::shared_ptr<IFileOpener> TSearchResultRules::NewOpener() const {
    return FSources.Openers ? FSources.Openers() : NewFileOpener();
}

// Does more than log: an identifier put into FFailed also stops GetHitReader from opening that
// book again until Reset.
void TSearchResultRules::LogFailure(TBookID id, const std::string& what) {
    if (!FFailed.insert(id).second) return;
    AddAppLog("Search results: book " + BookIDText(id) + ": " + what);
}

TLibraryBookPtr TSearchResultRules::FindBook(TBookID id) const {
    return FSources.Library ? FSources.Library->Books().FindByID(id) : nullptr;
}

bool TSearchResultRules::DefaultBible(TBookID& bible) const {
    return FSources.DefaultBible && FSources.DefaultBible(bible);
}

TLibraryBookPtr TSearchResultRules::OwnerBook(TBookID id) const {
    switch (SearchHitKind(id)) {
        case TSearchHitKind::shkDocument:
            return nullptr;
        case TSearchHitKind::shkBibleNotes: {
            TBookID bible;
            return DefaultBible(bible) ? FindBook(bible) : nullptr;
        }
        case TSearchHitKind::shkBookNotes:
            // Undoes the sign that marks notes: {5, -12} is looked up as {5, 12}.
            return FindBook({id.Pub, -id.Book});
        case TSearchHitKind::shkBook:
            break;
    }
    return FindBook(id);
}

// An empty caption tells QuickJumpEntries to leave the book out. Documents lose only their last
// extension here, whereas BookText cuts at the first dot.
std::string TSearchResultRules::QuickJumpCaption(const TSearchResults& results, TBookID id) const {
    if (SearchHitKind(id) == TSearchHitKind::shkDocument) {
        if (id.Book < 0 || static_cast<size_t>(id.Book) >= results.DocumentFiles().size())
            return {};
        return DocumentTitle(results.DocumentFiles()[static_cast<size_t>(id.Book)], false);
    }
    const TLibraryBookPtr book = OwnerBook(id);
    // The Bible notes caption does not name the default Bible, but it is still given only when
    // that Bible can be found.
    if (!book) return {};
    if (SearchHitKind(id) == TSearchHitKind::shkBibleNotes)
        return std::string(kNotesForText) + kBiblesText;
    // Finding a book implies that FindBook had a library, so the pointer needs no check of its
    // own.
    const std::string title = FSources.Library->GetBookTitle(*book, false);
    return SearchHitKind(id) == TSearchHitKind::shkBookNotes ? kNotesForText + title : title;
}

// An entry starts where a hit's book differs from that of the hit before it, unless both are
// volumes of one set. With hits A, A, S1, S2, A, where S1 and S2 share a set, the entries point to
// hits 0, 2 and 4. A book that comes back later gets a second entry.
std::vector<TQuickJumpEntry> TSearchResultRules::QuickJumpEntries(const TSearchResults& results,
                                                                  int32_t from) {
    std::vector<TQuickJumpEntry> entries;
    bool first = true;
    TBookID previous{};
    int32_t previousSet = -1;
    // Only hits in book text are grouped by set. Notes give -1, so the notes on two volumes of one
    // set form separate runs.
    const auto setOf = [this](TBookID id) {
        const TLibraryBookPtr book =
            SearchHitKind(id) == TSearchHitKind::shkBook ? FindBook(id) : nullptr;
        return book ? book->SetIndex : -1;
    };
    from = std::max(from, 0);
    // Picks up the state left by the nearest hit before the starting index, so that a run going on
    // across the boundary gets no second entry. In the example above, starting at 3 finds S1 at
    // index 2, and S2 adds nothing.
    for (int32_t i = from - 1; i >= 0; --i) {
        if (const TSearchHit* hit = HitAt(results, i)) {
            first = false;
            previous = hit->GetBookID();
            previousSet = setOf(previous);
            break;
        }
    }
    for (int32_t i = from; i < results.GetHitCount(); ++i) {
        const TSearchHit* hit = HitAt(results, i);
        if (hit == nullptr) continue;
        const TBookID id = hit->GetBookID();
        const int32_t set = setOf(id);
        const bool starts = first || (id != previous && !(set >= 0 && set == previousSet));
        first = false;
        // The previous book is recorded even if its caption turns out empty, so the remaining hits
        // of a missing book's run are passed over without another lookup of the caption.
        previous = id;
        previousSet = set;
        if (!starts) continue;
        std::string caption = QuickJumpCaption(results, id);
        if (caption.empty()) {
            // A book gone from the library, or Bible notes without a Bible: nothing to jump to.
            LogFailure(id, MissingBookText(id));
            continue;
        }
        entries.push_back({std::move(caption), i});
    }
    if (from == 0) FreeReaders();
    return entries;
}

// Needs no reader, only the library and the document list, so it can be called for a row without
// disturbing the readers that are open.
std::string TSearchResultRules::BookText(const TSearchResults& results, TBookID id) const {
    switch (SearchHitKind(id)) {
        case TSearchHitKind::shkDocument:
            if (id.Book < 0 || static_cast<size_t>(id.Book) >= results.DocumentFiles().size())
                return {};
            return DocumentTitle(results.DocumentFiles()[static_cast<size_t>(id.Book)], true);
        case TSearchHitKind::shkBibleNotes:
            return OwnerBook(id) ? kBibleNotesBookText : std::string();
        case TSearchHitKind::shkBookNotes:
        case TSearchHitKind::shkBook:
            break;
    }
    const TLibraryBookPtr book = OwnerBook(id);
    if (!book) return {};
    const std::string title = FSources.Library->GetBookTitle(*book, false);
    return SearchHitKind(id) == TSearchHitKind::shkBookNotes ? kNotesBookPrefix + title : title;
}

// Raises when anything cannot be opened; GetHitReader catches this and clears whatever was set by
// then. Each reader goes into its field only after Open has returned, so a failed Open leaves that
// field null.
void TSearchResultRules::OpenHitReader(const TSearchResults& results, TBookID id) {
    const TSearchHitKind kind = SearchHitKind(id);
    if (kind == TSearchHitKind::shkDocument) {
        if (id.Book < 0 || static_cast<size_t>(id.Book) >= results.DocumentFiles().size())
            throw EInternalException("the results list no document " + std::to_string(id.Book));
        auto reader = std::make_unique<TDocReader>(id.Book);
        reader->Open(results.DocumentFiles()[static_cast<size_t>(id.Book)], NewOpener(), id);
        FHitReader = std::move(reader);
    } else {
        const TLibraryBookPtr book = OwnerBook(id);
        if (!book) throw EInternalException(MissingBookText(id));
        // A set's volume is read alone: its hits carry the volume's own positions.
        auto reader = std::make_unique<TBookReader>();
        // The book's own identifier is passed because for notes the hit's identifier has a negated
        // or zero book number.
        reader->Open(book->FileName, NewOpener(), book->GetBookID());
        if (kind == TSearchHitKind::shkBook) {
            // The pointer is taken before the move, which empties the local variable.
            FHitBookReader = reader.get();
            FHitReader = std::move(reader);
        } else {
            // For notes two readers stay open: the notes reader supplies the context, and the book
            // reader lets Description turn positions into a reference.
            FBookReader = std::move(reader);
            const bool bible = kind == TSearchHitKind::shkBibleNotes;
            const std::string folder = FSources.DesktopFolder ? FSources.DesktopFolder() : "";
            auto notes = std::make_unique<TNotesReader>();
            notes->Open(GetNoteFileName(folder, book->PubNum, book->BookNum, !bible), NewOpener(),
                        id);
            FHitReader = std::move(notes);
        }
    }
    // Done after the branches so that documents, books and notes all get the same markup and the
    // same terms, one term per line.
    FHitReader->SetSearchTermHiLiteOn(kHitMarkupOn);
    FHitReader->SetSearchTermHiLiteOff(kHitMarkupOff);
    FHitReader->SetSearchTerms(JoinLines(results.Terms()));
}

// Holds the readers of one book at a time, so going through rows grouped by book opens each run
// once, while alternating between two books reopens at every change.
TMorvaReader* TSearchResultRules::GetHitReader(const TSearchResults& results, TBookID id) {
    if (FHasHitReader && FHitReaderID == id) return FHitReader.get();
    FreeReaders();
    // The identifier is recorded before the attempt to open, so a failure is remembered too and
    // the next row of that book gets null at once.
    FHasHitReader = true;
    FHitReaderID = id;
    if (FFailed.count(id) != 0) return nullptr;
    try {
        OpenHitReader(results, id);
    } catch (const std::exception& e) {
        // Opening notes may have set FBookReader before the notes file failed, so all three fields
        // are cleared.
        FHitReader.reset();
        FHitBookReader = nullptr;
        FBookReader.reset();
        LogFailure(id, e.what());
    }
    return FHitReader.get();
}

// Relies on GetHitReader having been called for this hit's book. A document needs only its
// occurrence count, such as "Found 1 hit" or "Found 3 hits"; the other kinds give a reference
// built from the first and the last occurrence.
std::string TSearchResultRules::Description(TSearchHit& hit) {
    const TOccurrenceList& list = hit.Occurrences();
    const TBookID id = hit.GetBookID();
    if (SearchHitKind(id) == TSearchHitKind::shkDocument) {
        const int32_t count = list.Count();
        return "Found " + std::to_string(count) + " hit" + (count > 1 ? "s" : "");
    }
    if (list.Count() == 0) return {};
    int32_t first = list[0].Position;
    int32_t last = list[list.Count() - 1].Position;
    IBookReader* reader = FHitBookReader;
    if (SearchHitKind(id) != TSearchHitKind::shkBook) {
        // Positions of notes refer to the annotated book, so the book's reader is used and not the
        // notes reader.
        reader = FBookReader.get();
        if (reader == nullptr) return {};
        if (SearchHitKind(id) == TSearchHitKind::shkBibleNotes) {
            // Bible notes are keyed by verse.
            IScriptureReader* verses = reader->Feature<IScriptureReader>();
            int32_t position = 0;
            // Without a position for the first verse there is nothing to build a reference from,
            // so the description stays empty.
            if (!verses || !verses->LocationToPosition(static_cast<TVerseRef>(first), position))
                return {};
            first = position;
            if (verses->LocationToPosition(static_cast<TVerseRef>(last), position)) last = position;
        }
    }
    if (reader == nullptr) return {};
    return ToVerseMarkup(BuildSRLinkInfo(*reader, first, last).Caption, true);
}

std::string TSearchResultRules::Context(TSearchHit& hit) {
    TMorvaReader* reader = FHitReader.get();
    if (reader == nullptr) return {};
    const std::string html = reader->GetHitsText(hit.Occurrences(), false, false);
    // The flag is stored with the hit and also decides whether the text is converted from
    // Windows-1252 before the markup is extracted.
    hit.CachedUTF8 = reader->IsUTF8();
    return ToVerseMarkup(html, hit.CachedUTF8);
}

void TSearchResultRules::ComputeTexts(const TSearchResults& results, TSearchHit& hit) {
    const TBookID id = hit.GetBookID();
    // Marked before any work is done, so a row that fails counts as computed and is not tried
    // again each time its text is asked for.
    FComputed.insert(&hit);
    const bool document = SearchHitKind(id) == TSearchHitKind::shkDocument;
    // A missing book, or Bible notes without a Bible, shows nothing at all.
    if (!document && !OwnerBook(id)) {
        LogFailure(id, MissingBookText(id));
        return;
    }
    if (GetHitReader(results, id) == nullptr) {
        // The count of hits comes from the occurrence list, so a document that cannot be opened
        // still gets its description, with the context left empty.
        if (document) hit.Caption = Description(hit);
        return;
    }
    try {
        // The caption is stored first, so it survives if building the context raises.
        hit.Caption = Description(hit);
        hit.Location = Context(hit);
    } catch (const std::exception& e) {
        LogFailure(id, e.what());
    }
}

// An index without a hit counts as cached because nothing would have to be computed for it.
bool TSearchResultRules::HasCachedTexts(const TSearchResults& results, int32_t index) const {
    const TSearchHit* hit = HitAt(results, index);
    return hit == nullptr || FComputed.count(hit) != 0;
}

std::string TSearchResultRules::GetColumnText(const TSearchResults& results, int32_t index,
                                              int32_t column) {
    // Checked before the index, so an unknown column raises even for a row that does not exist.
    if (column != kBookColumn && column != kDescriptionColumn && column != kContextColumn)
        throw EInternalException("Missing case " + std::to_string(column));
    const TSearchHit* found = HitAt(results, index);
    if (found == nullptr) return {};
    // The texts are kept in the hit itself, so constness is dropped to fill them on first use.
    auto& hit = const_cast<TSearchHit&>(*found);
    if (column == kBookColumn) return BookText(results, hit.GetBookID());
    if (FComputed.count(&hit) == 0) ComputeTexts(results, hit);
    return column == kDescriptionColumn ? hit.Caption : hit.Location;
}

std::string TSearchResultRules::HitLink(const TResultContainer& container, int32_t index) {
    FreeReaders();
    const TSearchResults* results = container.Results();
    if (results == nullptr) return {};
    const TSearchHit* hit = HitAt(*results, index);
    if (hit == nullptr || hit->Occurrences().Count() == 0) return {};
    const TBookID id = hit->GetBookID();
    const TOccurrence& first = hit->Occurrences()[0];
    const std::string hits = container.GetHitText(hit);
    const TSearchHitKind kind = SearchHitKind(id);
    if (kind == TSearchHitKind::shkDocument) {
        if (id.Book < 0 || static_cast<size_t>(id.Book) >= results->DocumentFiles().size())
            return {};
        // A document can be linked only when the library has a book with the same file name;
        // otherwise the link is empty.
        const TLibraryBookPtr book =
            FSources.Library ? FSources.Library->Books().FindByFileName(
                                   results->DocumentFiles()[static_cast<size_t>(id.Book)])
                             : nullptr;
        if (!book) return {};
        return CreateExtendedBookURL(
            book->PubNum, book->BookNum,
            {{kHighlightParam, hits},
             {kIdViewParam, OccurrenceAnchorName(first.Position, first.Word)}});
    }
    const TLibraryBookPtr book = OwnerBook(id);
    if (!book) return {};
    std::string strongs;
    // Only the first term that begins with "<" is passed on; with none, the parameter is an empty
    // string.
    for (const std::string& term : results->Terms())
        if (!term.empty() && term[0] == '<') {
            strongs = term;
            break;
        }
    // Bible notes are keyed by verse, and the link carries that key negated: 1001 becomes -1001.
    // The value is widened first so that the negation cannot overflow.
    const int64_t section = kind == TSearchHitKind::shkBibleNotes
                                ? -static_cast<int64_t>(first.Position)
                                : first.Position;
    return CreateExtendedBookURL(book->PubNum, book->BookNum,
                                 {{kSecParam, section},
                                  {kNotesParam, kind != TSearchHitKind::shkBook},
                                  {kHighlightParam, hits},
                                  {kStrongsSearchedParam, strongs}});
}

}  // namespace orinthe
