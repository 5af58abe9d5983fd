/*
 * Serves an HTML document or notes file from mapped memory and returns its text with search hits
 * marked. Opening scans the head once; where it ends and which charset it names then steer the
 * later reads. For hits, each occurrence is reached in two steps, first its position and then its
 * word, while the text passed on the way is copied whole or cut to excerpts. The cursor, the
 * position count and the scanner's word count carry over from one occurrence to the next, and the
 * numbering has to match that of the compiler which made the index.
 */
#include "engine/Documents/DocReaders.h"

#include <algorithm>
#include <cctype>

#include "engine/Documents/NoteFiles.h"
#include "foundation/Books/MorvaAnchors.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {
namespace {

constexpr const char* kExcerptGap = " <b>...</b> ";

// Line: the caller's (a builtin both gcc and clang fill in at the call).
[[noreturn]] void DocAssert(const std::string& message, int line = __builtin_LINE()) {
    throw EInternalException(message + " (DocReaders, line " + std::to_string(line) + ")");
}

// At text[pos] "charset": whether a declaration follows, and whether it names UTF-8.
bool ReadCharset(std::string_view text, size_t pos, bool& utf8) {
    size_t p = pos + 7;
    while (p < text.size() && IsXmlSpace(text[p])) ++p;
    // Without "=" the word is ordinary text, and the caller goes on looking for a declaration.
    if (p >= text.size() || text[p] != '=') return false;
    ++p;
    while (p < text.size() && IsXmlSpace(text[p])) ++p;
    if (p < text.size() && (text[p] == '"' || text[p] == '\'')) ++p;
    size_t q = p;
    // The name ends at the first other character, so charset="UTF-8"> gives "utf-8" without its
    // quote.
    while (q < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[q])) || text[q] == '-' || text[q] == '_'))
        ++q;
    std::string name;
    for (size_t i = p; i < q; ++i) name += LowerCaseAscii(text[i]);
    utf8 = name == "utf-8" || name == "utf8";
    return true;
}

// Scans to the word numbered target (scanner.WordIndex counts), pos left at its start.
void ScanToWord(TWordScanner& scanner, std::string_view text, size_t& pos, int32_t target,
                size_t& sentenceStart) {
    sentenceStart = kNoPos;
    // ScanWords also stops at references and Strong's tags, so it is called again until it stops
    // for another reason. The last sentence start met in these calls is kept, since the word
    // itself may come several calls later.
    while (pos < text.size()) {
        scanner.ScanWords(text, pos, target);
        if (scanner.SentenceStart != kNoPos) sentenceStart = scanner.SentenceStart;
        if (!scanner.RefFound && !scanner.MarkedRefFound && !scanner.StrongsFound) break;
    }
}

}  // namespace

TDocumentHead ScanDocumentHead(std::string_view text) {
    TDocumentHead head;
    // The casts matter where char is signed: 0xEF would otherwise be compared as a negative
    // number.
    head.ByteOrderMark = text.size() >= 3 && static_cast<uint8_t>(text[0]) == 0xEF &&
                         static_cast<uint8_t>(text[1]) == 0xBB &&
                         static_cast<uint8_t>(text[2]) == 0xBF;
    for (size_t p = 0; p < text.size(); ++p) {
        const char c = text[p];
        // Either tag ends the scan, so a charset named in the body is not considered. A text with
        // neither leaves Found false, which makes Open refuse it.
        if (c == '<' && (StartsNoCase(text, p, "</head") || StartsNoCase(text, p, "<body"))) {
            head.Found = true;
            head.HeadEnd = p;
            break;
        }
        // The first real declaration wins; a "charset" without a value leaves CharsetSeen false,
        // and the search goes on.
        if (!head.CharsetSeen && (c == 'c' || c == 'C') && StartsNoCase(text, p, "charset")) {
            bool utf8 = false;
            if (ReadCharset(text, p, utf8)) {
                head.CharsetSeen = true;
                head.CharsetUTF8 = utf8;
            }
        }
    }
    return head;
}

// Tells whether the tag at pos, which must be at its "<", begins a new position. Only the start of
// the name is compared, so <pre> counts like <p>, while closing tags do not count because "/"
// comes first. Changing the set shifts the position numbers, and indexes already made would no
// longer fit.
bool IsDocumentUnitTag(std::string_view text, size_t pos) {
    const size_t n = pos + 1;
    if (n >= text.size()) return false;
    const char c = text[n];
    if (c == 'p' || c == 'P') return true;
    if ((c == 'h' || c == 'H') && n + 1 < text.size() && text[n + 1] >= '1' && text[n + 1] <= '9')
        return true;
    return StartsNoCase(text, n, "blockquote") || StartsNoCase(text, n, "li") ||
           StartsNoCase(text, n, "div") || StartsNoCase(text, n, "br");
}

size_t NextDocumentUnitTag(std::string_view text, size_t pos) {
    while (pos < text.size()) {
        pos = text.find('<', pos);
        if (pos == std::string_view::npos) break;
        if (IsDocumentUnitTag(text, pos)) return pos;
        // Jumping to the end of a raw text element keeps anything like a tag inside it from being
        // counted.
        const size_t raw = RawTextElementEnd(text, pos);
        if (raw != kNoPos) {
            pos = raw;
            continue;
        }
        // Going on after the tag's end passes over a "<" inside the tag. A tag that is never
        // closed ends the search, and the text's size means that no unit tag is left.
        const size_t close = FindTagEnd(text, pos);
        if (close == kNoPos) break;
        pos = close + 1;
    }
    return text.size();
}

TWordScanOptions DocumentScanOptions(const TDocumentHead& head, bool notes) {
    return MakeScanOptions(0, notes ? 0 : 1, head.IsUTF8() ? 1 : 0, 0);
}

// TDocReader ------------------------------------------------------------------------------------

TDocReader::TDocReader(int32_t index) : TDocReader(-1, index, false) {}

TDocReader::TDocReader(int32_t pub, int32_t book, bool notes)
    : FNotes(notes), FPub(pub), FBook(book) {}

TDocReader::~TDocReader() {
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the opener's count is lost with the reader.
    }
}

void TDocReader::Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                      const TBookID&) {
    // Checked before Close, so a null opener leaves the document now open untouched.
    if (!opener) DocAssert("Assertion failure");
    Close();
    // The members are set only after the opener has succeeded; if it throws, Close later finds no
    // file name and does not give back a file that was never opened.
    std::unique_ptr<TMemoryMappedObject> view = opener->Open(fileName);
    FOpener = std::move(opener);
    FFileName = fileName;
    FView = std::move(view);
    FHead = ScanDocumentHead(Text());
    if (!FHead.Found) {
        Close();
        throw EDocumentOpenError("Could not open " + fileName + ". Not a valid html file.");
    }
}

void TDocReader::Close() {
    // The view goes before the opener is told to close the file. The name is cleared before that
    // call too, so a second Close, even after an exception, does not close the same file twice.
    FView.reset();
    if (!FFileName.empty() && FOpener) {
        const std::string name = std::move(FFileName);
        FFileName.clear();
        FOpener->Close(name);
    }
    FFileName.clear();
    FHead = {};
}

std::string_view TDocReader::Text() const {
    if (!FView || FView->Base() == nullptr) return {};
    return {reinterpret_cast<const char*>(FView->Base()), FView->Size()};
}

bool TDocReader::IsUTF8() {
    return FHead.IsUTF8();
}

std::string TDocReader::GetPageHead(int32_t, std::string_view headExtra, std::string_view) {
    // The copy stops just before "</head" or "<body", so headExtra lands ahead of that tag.
    std::string text(Text().substr(0, FHead.HeadEnd));
    text.append(headExtra);
    return text;
}

// Moves pos to the start of the wanted position, or to the end of the text when there is none.
// Documents are walked forward from pos, with count as the position reached and words as the
// number of words already passed in it. Notes look the position up among their anchors and leave
// count alone.
void TDocReader::SeekPosition(std::string_view text, size_t& pos, int32_t& count, int32_t position,
                              int32_t words) const {
    if (!FNotes) {
        TWordScanner scanner(DocumentScanOptions(FHead, FNotes));
        scanner.WordIndex = words;
        while (count < position && pos < text.size()) {
            const size_t unit = NextDocumentUnitTag(text, pos);
            // A position full of words goes on in the next one.
            while (count < position) {
                scanner.ScanWords(text, pos, kDocumentPositionWords, unit);
                if (pos >= unit || scanner.WordIndex != kDocumentPositionWords) break;
                ++count;
                scanner.WordIndex = 0;
            }
            if (count >= position || unit >= text.size()) break;
            ++count;
            scanner.WordIndex = 0;
            const size_t close = FindTagEnd(text, unit);
            // Stepping behind the tag keeps it from being found and counted again. From count 2 to
            // position 4, with no full position between, two unit tags are passed and pos ends
            // after the second.
            pos = close == kNoPos ? text.size() : close + 1;
        }
        if (count < position) pos = text.size();
        return;
    }
    if (FNoteAnchorsText.data() != text.data() || FNoteAnchorsText.size() != text.size()) {
        FNoteAnchors = IndexedNoteAnchors(text, FHead.HeadEnd);
        FNoteAnchorsText = text;
    }
    pos = text.size();
    // Without this test -1 would become the key 4294967295.
    if (position < 0) return;
    const auto key = static_cast<uint32_t>(position);
    // The binary search needs the anchors in ascending order of key. It gives the first key not
    // below the wanted one, so looking for 7 may give 9; hence the equality test.
    const auto found = std::lower_bound(
        FNoteAnchors.begin(), FNoteAnchors.end(), key,
        [](const std::pair<uint32_t, size_t>& anchor, uint32_t k) { return anchor.first < k; });
    if (found != FNoteAnchors.end() && found->first == key) pos = found->second;
}

std::string TDocReader::GetHitsText(const TOccurrenceList& list, bool wholeSection, bool) {
    const std::string_view text = Text();
    const TWordScanOptions options = DocumentScanOptions(FHead, FNotes);
    const bool utf8 = FHead.IsUTF8();
    TWordScanner scanner(options);
    std::string out;
    size_t cursor = FHead.HeadEnd;
    size_t copyFrom = cursor;
    bool excerptOpen = false;
    bool excerptHasHit = false;
    int32_t paragraphs = 0;
    int32_t current = -1;
    const int32_t count = list.Count();

    const auto closeExcerpt = [&](bool more) {
        // An end before copyFrom would make the unsigned length wrap, and substr would then copy
        // the rest of the text.
        const size_t end = std::max(SentenceExcerptEnd(text, copyFrom, utf8), copyFrom);
        out.append(text.substr(copyFrom, end - copyFrom));
        copyFrom = end;
        if (more) out += kExcerptGap;
        excerptOpen = false;
    };

    for (int32_t i = 0; i < count; ++i) {
        const TOccurrence& record = list[i];
        if (i == 0 || record.Position != current) {
            // The walk through a document cannot go back, so its records must come in ascending
            // position. Notes are exempt because they are looked up.
            if (!FNotes && record.Position < paragraphs) DocAssert("Assertion failure");
            if (excerptOpen) closeExcerpt(true);
            current = record.Position;
            SeekPosition(text, cursor, paragraphs, current, scanner.WordIndex);
            // Words are numbered from 0 within each position.
            scanner.WordIndex = 0;
            scanner.PrevWordStart = kNoPos;
            // Excerpts drop the text skipped by the seek; a whole section keeps copyFrom where it
            // was, so that text is still copied.
            if (!wholeSection) copyFrom = cursor;
        }
        size_t sentence = kNoPos;
        const size_t before = cursor;
        ScanToWord(scanner, text, cursor, record.Word, sentence);
        // Raised when the index names a word the text does not have, as when the file no longer
        // matches its index.
        if (scanner.WordIndex != record.Word || cursor >= text.size())
            DocAssert("HiLitedText: end of section before word found");
        if (!wholeSection) {
            if (!excerptOpen) {
                excerptOpen = true;
                excerptHasHit = false;
                copyFrom = std::max(copyFrom, before);
            }
            // A sentence that began between the last hit and this one starts a new excerpt; hits
            // in the same sentence share one.
            if (sentence != kNoPos && sentence > copyFrom && sentence <= cursor) {
                // An excerpt without a hit yet is dropped, not shown.
                if (excerptHasHit) closeExcerpt(true);
                copyFrom = sentence;
                while (copyFrom < cursor && IsXmlSpace(text[copyFrom])) ++copyFrom;
                excerptOpen = true;
            }
            excerptHasHit = true;
        } else {
            out.append(text.substr(copyFrom, cursor - copyFrom));
            // Makes the shared copy below add nothing, since the text up to the hit is already
            // out.
            copyFrom = cursor;
            out += OccurrenceAnchorTag(record.Position, record.Word);
        }
        out.append(text.substr(copyFrom, cursor - copyFrom));
        out += FHitStartMarkup;
        const size_t wordStart = cursor;
        SkipWordChars(text, cursor, false, utf8);
        // Takes at least one byte, so the marked hit is not empty.
        if (cursor == wordStart) ++cursor;
        out.append(text.substr(wordStart, cursor - wordStart));
        out += FHitEndMarkup;
        copyFrom = cursor;
        // The hit was passed without the scanner, so it is counted here: after word 4 the count is
        // 5, and word 7 is reached from there.
        ++scanner.WordIndex;
    }
    if (!wholeSection) {
        if (excerptOpen) closeExcerpt(false);
    } else {
        // With an empty list this returns everything from HeadEnd on, while excerpts return an
        // empty string.
        out.append(text.substr(std::min(copyFrom, text.size())));
    }
    return out;
}

std::string TDocReader::GetRangeTextEx(const TVerseRange&, bool, bool) {
    throw EInternalException("GetRangeTextEx is not available for document readers (DocReaders)");
}

std::string TDocReader::GetBaseName() {
    std::string name = FFileName;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // Cuts at the first dot, not the last: "/a/my.notes.htm" gives "my".
    const size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

TBookPointer TDocReader::MakeBookPointer(int32_t position) {
    return {FPub, FBook, position};
}

uint8_t TDocReader::GetBookType() {
    return static_cast<uint8_t>(FNotes ? TBookType::btNotes : TBookType::btUnstructured);
}

// TNotesReader ----------------------------------------------------------------------------------

TNotesReader::TNotesReader() : TDocReader(0, 0, true) {}

}  // namespace orinthe
