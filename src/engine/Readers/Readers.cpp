/*
 * Reads an opened book from two mapped files, the text (.dat) and its map (.map), and turns
 * sections into HTML pages, excerpts with highlighted hits, and translations between verse
 * references and text positions. Open builds the file objects and the scan options, and calls that
 * need an open book raise through RequireOpen otherwise; Close drops whatever reads the mapped
 * files before it hands them back. Positions are the common currency: a position leads to a
 * section by binary search over the blocks' last positions, and to a verse through the map's
 * sorted position index. Page building takes its hits, markup and display options from the shared
 * FState object, and GetHitsText does the marking. Block texts may lie in the shared FCache, so a
 * view of one should be used up before another block is read.
 */
#include "engine/Readers/Readers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/Index/ReadIdx.h"
#include "engine/Readers/ContentsReaders.h"
#include "engine/Readers/DateIndexedTypes.h"
#include "foundation/Books/MorvaAnchors.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

using namespace MapFormat;

// Line: the caller's (a builtin both gcc and clang fill in at the call).
[[noreturn]] void ReaderAssert(const std::string& message, int line = __builtin_LINE()) {
    // The caller's place is part of the message because several checks below raise the same words,
    // "Assertion failure", and could not be told apart without it.
    throw EInternalException(message + " (Readers, line " + std::to_string(line) + ")");
}

[[noreturn]] void NotAvailable(const char* operation) {
    throw EInternalException(std::string(operation) +
                             " is not available for book readers yet (Readers)");
}

// The note marker picture, served by the program's own URL scheme.
constexpr const char* kNoteImageURL = "orinthe://resources/NoteGIF";
// The occurrence kind of a note marker.
constexpr uint8_t kOccNoteMarker = 4;
// How every unit anchor begins (MorvaAnchors), where the next unit starts.
constexpr std::string_view kUnitAnchorStart = "<a name=\"fssm\"";

constexpr const char* kFsHideStyle = "<style>.fsHide{display:none}</style>\r\n";
constexpr const char* kHitStyle =
    "<style TYPE=\"text/css\">.fsst {color:purple; font-weight:bold}</style>";
constexpr const char* kJesusWordsStyle =
    "<style> .JesusWords {color:windowtext ! important;} </style>\r\n";
constexpr const char* kStrongsShownStyle =
    "<style>.fsstrongs{color:green ! important; font-size: .9em ! important; font-family: "
    "Courier New ! important; text-decoration:none ! important;} .fsstrongs:hover {color:blue "
    "! important;};</style>\r\n";
constexpr const char* kStrongsHiddenStyle =
    "<style>.fsstrongs{display:none ! important;}</style>\r\n";
constexpr const char* kVerseLayoutLink =
    "<link rel=\"stylesheet\" href=\"Linked/verse.css\" type=\"text/css\">\r\n";
constexpr const char* kParagraphLayoutLink =
    "<link rel=\"stylesheet\" href=\"Linked/paragraph.css\" type=\"text/css\">\r\n";
constexpr std::string_view kHrefQuote = "href=\"";
constexpr std::string_view kStylesheetLinkStart = "<link rel=\"stylesheet\"";
constexpr const char* kPageEnd = "\r\n</body></html>";
// What GetPageSize adds for the page's fixed end and the hit style.
constexpr int32_t kPageSizeExtra = 15;
// Equals the length of kHitStyle: 23 characters for the opening tag, 38 for the rule and 8 for the
// closing tag. A change to that text needs the same change here, or GetPageSize reserves the wrong
// amount.
constexpr int32_t kHitStyleSize = 69;

// Writers before this version leave the apostrophe mode to the book's word index.
constexpr uint8_t kApostropheVersion[4] = {3, 0, 5, 0};
// Writers after this version use the newer format.
constexpr uint8_t kNewerFormatVersion[4] = {3, 8, 4, 62};

// Inserts Prefix behind every href=" of Text.
std::string InsertAfterHrefs(std::string_view text, std::string_view prefix) {
    std::string out;
    size_t from = 0;
    for (size_t at = FindNoCase(text, kHrefQuote); at != std::string_view::npos;
         at = FindNoCase(text, kHrefQuote, from)) {
        const size_t end = at + kHrefQuote.size();
        out.append(text.substr(from, end - from));
        out.append(prefix);
        from = end;
    }
    out.append(text.substr(from));
    return out;
}

std::string WithExtension(const std::string& fileName, const char* extension) {
    // Replaces only the last extension: "x.y.map" with ".dat" gives "x.y.dat". The text, map and
    // word index of a book are all found this way from one file name.
    return std::filesystem::path(fileName).replace_extension(extension).string();
}

std::shared_ptr<const TOccurrenceList> CopyHitList(const TOccurrenceList* list) {
    // An empty list is stored as null, so users need only test the pointer before they read the
    // first and last record. The copy keeps later changes to the caller's list out of the reader.
    if (list == nullptr || list->Count() == 0) return nullptr;
    return std::make_shared<const TOccurrenceList>(*list);
}

constexpr uint32_t Ref24Of(TVerseRef ref) {
    // Drops the top byte; what stays is book, chapter and verse, one byte each, which is the form
    // the map's tables are searched with.
    return ref & 0xFFFFFFu;
}
// Book and chapter as one value.
constexpr uint32_t BookChapter(uint32_t ref) {
    // Drops the verse byte: 0x010203 gives 0x0102, so two references of one chapter compare equal.
    return ref >> 8;
}
int32_t Distance(uint32_t a, uint32_t b) {
    // With 24-bit references the signed subtraction cannot overflow. The distance is numeric, not
    // a count of verses: from 0x010203 to 0x010301 it is 254, so a neighbour in the same chapter
    // is normally nearer than one in the next.
    return std::abs(static_cast<int32_t>(a) - static_cast<int32_t>(b));
}

// The scroll units: the byte of the reference that a scroll kind compares.
enum class TScrollUnit { Book, Chapter, Verse };

TScrollUnit ScrollUnitOf(int32_t kind) {
    // Kinds come in pairs, backward then forward, and the units repeat every six: 0 and 1 are
    // Book, 2 and 3 Chapter, 4 and 5 Verse, then 6 and 7 Book again and 8 and 9 Chapter.
    switch ((kind / 2) % 3) {
        case 0:
            return TScrollUnit::Book;
        case 1:
            return TScrollUnit::Chapter;
        default:
            return TScrollUnit::Verse;
    }
}

bool SameScrollUnit(uint32_t a, uint32_t b, TScrollUnit unit) {
    // The book is compared for each unit, so that chapter 3 of one book is not taken for chapter 3
    // of the next.
    if (Ref24Book(a) != Ref24Book(b)) return false;
    switch (unit) {
        case TScrollUnit::Book:
            return true;
        case TScrollUnit::Chapter:
            return Ref24Chapter(a) == Ref24Chapter(b);
        default:
            return Ref24Verse(a) == Ref24Verse(b);
    }
}

}  // namespace

std::string FileURLOfFolder(const std::string& folder) {
    // An empty folder gives an empty URL, which Open turns into no base tag and the stylesheet
    // methods into links without a prefix.
    if (folder.empty()) return {};
    // The trailing slash matters: a browser resolves relative links against everything up to the
    // last slash, so without it the book's own folder would be cut off.
    const std::string path = platform::IncludeTrailingSlash(
        std::filesystem::absolute(std::filesystem::path(folder)).string());
    std::string url = "file://";
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : path) {
        // As an unsigned value a byte from 0x80 up gives hex digits from 8 to 15; a negative char
        // would index outside kHex. A blank (0x20) becomes %20 and the byte 0xC3 becomes %C3.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            b == '-' || b == '.' || b == '_' || b == '~' || b == '/') {
            url += c;
        } else {
            url += '%';
            url += kHex[b >> 4];
            url += kHex[b & 15];
        }
    }
    return url;
}

// TMorvaReader ----------------------------------------------------------------------------------

void TMorvaReader::SetHitList(const TOccurrenceList* list) {
    FHitList = CopyHitList(list);
}

std::string TMorvaReader::GetSearchTermHiLiteOff() {
    return FHitEndMarkup;
}

std::string TMorvaReader::GetSearchTermHiLiteOn() {
    return FHitStartMarkup;
}

void TMorvaReader::SetSearchTermHiLiteOff(std::string_view markup) {
    FHitEndMarkup = markup;
}

void TMorvaReader::SetSearchTermHiLiteOn(std::string_view markup) {
    FHitStartMarkup = markup;
}

bool TMorvaReader::IsUTF8() {
    return false;
}

void TMorvaReader::SetSearchTerms(std::string_view terms) {
    // One term per line. Their order matters, because GetHitsText uses a hit record's Index to
    // look up its term here.
    FSearchTerms = TextToLines(terms);
}

// TBookReaderState ------------------------------------------------------------------------------

void TBookReaderState::SetSearchTerms(std::string_view terms) {
    FSearchTerms = TextToLines(terms);
}

void TBookReaderState::SetHitList(const TOccurrenceList* list) {
    FHitList = CopyHitList(list);
}

void TBookReaderState::SetSearchTermHiLiteOff(std::string_view markup) {
    FHitEndMarkup = markup;
}

void TBookReaderState::SetSearchTermHiLiteOn(std::string_view markup) {
    FHitStartMarkup = markup;
}

void TBookReaderState::SetHighlightColors(std::span<const uint32_t> colors) {
    // The new list replaces the old one whole, and its order is kept because a highlight record's
    // Index picks its colour from it.
    FHighlightColors.clear();
    for (const uint32_t color : colors) {
        char text[8];
        // Eight characters hold the "#", six digits and the closing null exactly; the mask keeps
        // the value from needing more digits. The precision pads with zeros, so 255 becomes
        // "#0000ff".
        std::snprintf(text, sizeof text, "#%6.6x", static_cast<unsigned>(color & 0xFFFFFFu));
        FHighlightColors.emplace_back(text);
    }
}

// TBookReader: life cycle -----------------------------------------------------------------------

TBookReader::TBookReader(std::shared_ptr<IBookReaderState> state)
    : FState(state ? std::move(state) : std::make_shared<TBookReaderState>()),
      FScanner(std::make_unique<TWordScanner>(0)),
      FTOCReader(std::make_shared<TTOCReader>(this)),
      FToursReader(std::make_shared<TToursReader>(this)) {}

TBookReader::~TBookReader() {
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; the opener keeps the file until the manager goes.
    }
}

void TBookReader::Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                       const TBookID& bookID) {
    // Comes before FOpener is replaced, so that files still open go back to the opener they came
    // from. Close leaves the file name, opener and book ID as they are, which lets
    // NormalizeLocation pass these very members in to open the book again.
    Close();
    if (!opener) ReaderAssert("Open needs a file opener");
    FOpener = std::move(opener);
    FFileName = fileName;
    FBaseFolder = platform::FolderOf(fileName);
    FBaseURL = FileURLOfFolder(FBaseFolder);
    FBaseTag = FBaseURL.empty() ? std::string() : "<base href=\"" + FBaseURL + "\">\r\n";

    FTextFileName = WithExtension(fileName, ".dat");
    FTextView = FOpener->Open(FTextFileName);
    // Checks the format level: a book for a newer program raises here.
    auto text = std::make_unique<TTextFile>(FTextView->View());

    FMapFileName = WithExtension(fileName, ".map");
    FMapView = FOpener->Open(FMapFileName);
    FMapSize = FMapView->Size();

    // A book ID whose Book is 0 counts as not given; the numbers stored in the text file then
    // stand in.
    FBookID = bookID.Book != 0 ? bookID : TBookID{text->FilePubNum(), text->FileBookNum()};
    FCompressed = text->Compressed();
    // The map is read with the help of the text file's header, so the text file has to be opened
    // first.
    FMap = std::make_unique<TMapFile>(FMapView->View(), text->Header());
    FDates = std::make_unique<TDatesReader>(*FMap);
    FStrongs = std::make_unique<TStrongsReader>(*this, *FMap);
    // Set only after the map and the readers built on it exist: if one of them raises, FText stays
    // null and RequireOpen refuses the half-opened book. The views already held are released by
    // the next Close.
    FText = std::move(text);

    if (FTOCReader) FTOCReader->SetData(FMap->Contents());
    if (FToursReader) FToursReader->SetData(*FMap);
    // Needs FText and FMap in place, since it calls RequireOpen and asks the text file for its
    // type and version.
    ComputeScanOptions();
    FCache.Reset();
    if (FTOCReader) FTOCReader->SetTourFilter({});
    FStylesheetPrefix = FBaseURL;
}

void TBookReader::Close() {
    // Makes WordScanner and GetScanOptions work the options out anew, as the next book may have
    // another type or version.
    FOptionsReady = false;
    // The headword list reads the mapped file in place; a reopened book builds a new one.
    FMainTopics.reset();
    // The date and Strong's readers were built on the map object, so they go before it, and the
    // map goes before the view it reads.
    FDates.reset();
    FStrongs.reset();
    FMap.reset();
    // These samples describe the closed book's position index. Empty vectors are also the sign for
    // the next lookup to read them again.
    FFloorSamples.clear();
    FFloorBuckets.clear();
    FUnits.reset();
    FText.reset();
    // Each file is released once, and only when it was opened.
    if (FTextView) {
        // The view is given up before its file is handed back. A null view means not opened, so a
        // second Close, or one after an Open that failed halfway, does not release a file twice.
        FTextView.reset();
        FOpener->Close(FTextFileName);
    }
    if (FMapView) {
        FMapView.reset();
        FOpener->Close(FMapFileName);
    }
    FMapSize = 0;
}

void TBookReader::RequireOpen() const {
    if (!FText || !FMap) ReaderAssert("The book is not open");
}

const TTextFile& TBookReader::TextFile() const {
    RequireOpen();
    return *FText;
}

const TMapFile& TBookReader::MapFile() const {
    RequireOpen();
    return *FMap;
}

TWordScanner& TBookReader::WordScanner() {
    // One scanner is shared by the callers and keeps its word count between calls, so a user such
    // as GetHitsText sets WordIndex itself before it scans a unit.
    if (!FOptionsReady) ComputeScanOptions();
    return *FScanner;
}

bool TBookReader::IsBible() const {
    // Reads FText without a check, so callers have to make sure first that the book is open.
    return FText->BookType() == static_cast<uint8_t>(TBookType::btBible);
}

std::string TBookReader::GetBaseName() {
    const size_t slash = FFileName.rfind('/');
    std::string name = slash == std::string::npos ? FFileName : FFileName.substr(slash + 1);
    // Cuts at the first dot, unlike WithExtension, which replaces only the last extension:
    // "/b/x.y.map" gives "x". A name without a dot stays whole.
    return name.substr(0, name.find('.'));
}

TBookPointer TBookReader::MakeBookPointer(int32_t position) {
    RequireOpen();
    return {FText->FilePubNum(), FText->FileBookNum(), position};
}

bool TBookReader::IndexContainsApostrophe() {
    TIDXReader index;
    try {
        index.Open(WithExtension(FFileName, ".idx"), FOpener);
    } catch (const EFileAccessError&) {
        // Without a readable word index nothing can be looked up, and the apostrophe mode counts
        // as on.
        return true;
    }
    const TIStaticOccurrencesArray streams = index.Lookup("'", kDefaultSearchFlags, 0);
    index.Close(true);
    // More than one stream counts as found without a look at their sizes; a single one has to
    // exist and hold something.
    return streams.size() > 1 ||
           (streams.size() == 1 && streams[0] != nullptr && streams[0]->GetSize() > 0);
}

// The options decide how text is cut into words. Hit records name words by number, so a scanner
// with other options would count differently and the marks would land on the wrong words.
void TBookReader::ComputeScanOptions() {
    RequireOpen();
    const uint8_t bible = IsBible() ? 1 : 0;
    uint8_t apostrophe = FText->CompareVersion(kApostropheVersion[0], kApostropheVersion[1],
                                               kApostropheVersion[2], kApostropheVersion[3]) < 0
                             ? 1
                             : 0;
    if (apostrophe != 0) apostrophe = IndexContainsApostrophe() ? 1 : 0;
    const uint8_t newer = FText->CompareVersion(kNewerFormatVersion[0], kNewerFormatVersion[1],
                                                kNewerFormatVersion[2], kNewerFormatVersion[3]) > 0
                              ? 1
                              : 0;
    const uint8_t utf8 = FText->IsUTF8() ? 1 : 0;
    FScanOptions = MakeScanOptions(bible, apostrophe, utf8, newer);
    FScanner = std::make_unique<TWordScanner>(FScanOptions);
    FOptionsReady = true;
}

int32_t TBookReader::GetScanOptions(uint8_t firstByte) {
    if (!FOptionsReady) ComputeScanOptions();
    // Swaps only the lowest byte for the caller's and keeps the others: options of 0x010101 with a
    // first byte of 5 give 0x010105.
    return static_cast<int32_t>((FScanOptions & ~TWordScanOptions{0xFF}) | firstByte);
}

// Sections --------------------------------------------------------------------------------------

int32_t TBookReader::GetSectionCount() {
    RequireOpen();
    return FText->BlockCount();
}

int32_t TBookReader::GetHeadSection(int32_t section) {
    RequireOpen();
    return FText->HeadBlockOf(section);
}

void TBookReader::CheckTextSection(int32_t section) const {
    // Section 0 is refused because a section's start is worked out from the block before it, and
    // block 0 has none.
    if (section < 1 || section >= FText->BlockCount()) ReaderAssert("Assertion failure");
}

int32_t TBookReader::SectionFromPosition(int32_t position) {
    RequireOpen();
    // The last positions of the blocks never decrease; beyond the book's end the last block.
    int32_t low = 0;
    // Finds the first block whose last position is not below the one asked for. With last
    // positions 0, 100 and 250, position 100 gives block 1 and 101 gives block 2, while 300 runs
    // off the end and is brought back to block 2.
    int32_t high = FText->BlockCount();
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (FMap->LastPositionOfBlock(middle) < position)
            low = middle + 1;
        else
            high = middle;
    }
    return std::min(low, FText->BlockCount() - 1);
}

int32_t TBookReader::SectionFromPosition(int32_t position, int32_t& first, int32_t& last) {
    const int32_t section = SectionFromPosition(position);
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const int32_t before = section > 0 ? FMap->LastPositionOfBlock(section - 1) : kMin;
    // The smallest value means that no block comes before, so the span is open downward and
    // nothing is added. The largest value is left alone because adding 1 would overflow.
    first = before == kMin || before == kMax ? before : before + 1;
    // The last block also answers for positions beyond the book's end, so its span is open upward.
    last = section < FText->BlockCount() - 1 ? FMap->LastPositionOfBlock(section) : kMax;
    // Blocks out of order (a damaged map) give no span beyond the position itself.
    if (first > position || position > last) first = last = position;
    return section;
}

int32_t TBookReader::GetSectionStart(int32_t section) {
    RequireOpen();
    CheckTextSection(section);
    // Sections follow one another without a gap: if the block before ends at position 100, this
    // one starts at 101.
    return FMap->LastPositionOfBlock(section - 1) + 1;
}

int32_t TBookReader::GetSectionEnd(int32_t section) {
    RequireOpen();
    CheckTextSection(section);
    return FMap->LastPositionOfBlock(section);
}

std::string TBookReader::GetAnchorName(int32_t position) {
    return MatchAnchorID(position);
}

bool TBookReader::StepSections(int32_t& section, int32_t count) {
    RequireOpen();
    // The sign of Count gives the direction. A Count of 0 leaves the section as it is and returns
    // true.
    const int32_t direction = count > 0 ? 1 : -1;
    const int32_t blocks = FText->BlockCount();
    while (count != 0 && (direction < 0 ? section > 0 : section < blocks - 1)) {
        section += direction;
        // Head blocks are passed over but not counted. From section 3 with a Count of 2, where
        // block 4 is a head block, the walk goes through 4 and 5 and ends at 6.
        if (!FText->IsHeadBlock(section)) count -= direction;
    }
    // False means that the book's first or last block came too early. Section then holds that
    // block, which may be a head block, so callers should not use it without looking at the
    // result.
    return count == 0;
}

std::string_view TBookReader::GetSectionText(int32_t section) {
    RequireOpen();
    // A book copied over the open one must give an error here, not a read past its end.
    FText->View().CheckUnchanged();
    FMap->View().CheckUnchanged();
    // The bytes may lie in FCache, which the next block read may fill anew. The returned view is
    // therefore for use at once or until another block is asked for.
    const std::span<const uint8_t> bytes = FText->GetBlock(section, FCache);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Pages -----------------------------------------------------------------------------------------

std::string TBookReader::LayoutStylesheetLink() const {
    // Only Bibles offer the choice between verse and paragraph layout; for other books the pages
    // get no such link.
    if (!IsBible()) return {};
    const char* link = FState->GetParagraphLayout() ? kParagraphLayoutLink : kVerseLayoutLink;
    if (FStylesheetPrefix.empty()) return link;
    return InsertAfterHrefs(link, FStylesheetPrefix);
}

std::string TBookReader::WithAbsoluteStylesheets(std::string_view headText) const {
    if (!FAbsoluteStylesheets || FStylesheetPrefix.empty()) return std::string(headText);
    std::string out;
    size_t from = 0;
    for (size_t tag = FindNoCase(headText, kStylesheetLinkStart); tag != std::string_view::npos;
         tag = FindNoCase(headText, kStylesheetLinkStart, from)) {
        const size_t close = headText.find('>', tag);
        const size_t tagEnd = close == std::string_view::npos ? headText.size() : close;
        // Cutting the text at the tag's end keeps an href of some later tag from being taken for
        // this one. A stylesheet tag without an href is copied unchanged.
        const size_t href = FindNoCase(headText.substr(0, tagEnd), kHrefQuote, tag);
        if (href != std::string_view::npos) {
            const size_t at = href + kHrefQuote.size();
            out.append(headText.substr(from, at - from));
            out.append(FStylesheetPrefix);
            from = at;
        }
        out.append(headText.substr(from, tagEnd - from));
        // The next search starts at the end of this tag, so each round moves forward even when the
        // tag had no href. A tag that is never closed reaches to the end of the text.
        from = tagEnd;
    }
    out.append(headText.substr(from));
    return out;
}

int32_t TBookReader::WriteHeadBlock(int32_t headSection, std::string& buffer) {
    RequireOpen();
    if (headSection < 0 || headSection >= FText->BlockCount() || !FText->IsHeadBlock(headSection))
        ReaderAssert("Assertion failure");
    const size_t before = buffer.size();
    // The base tag goes before the links and styles, since it governs how the relative addresses
    // behind it are resolved.
    buffer += FBaseTag;
    buffer += LayoutStylesheetLink();
    buffer += kFsHideStyle;
    const THeadBlockParts parts =
        FText->HeadBlockParts(FText->GetBlock(headSection, FCache), headSection);
    buffer += WithAbsoluteStylesheets(parts.SecondHead);
    // Returns what was added, not the buffer's whole length, because GetPage calls this with text
    // already in the buffer.
    return static_cast<int32_t>(buffer.size() - before);
}

int32_t TBookReader::GetPage(int32_t section, std::string& page, std::string_view headExtra,
                             std::string_view /*bodyAttributes*/) {
    RequireOpen();
    if (section < 0 || section >= FText->BlockCount()) ReaderAssert("Assertion failure");
    const int32_t head = FText->HeadBlockOf(section);
    // A head block holds only the page's head and the open body tag, so it cannot be shown as a
    // page itself; its text sections use it.
    if (head == section) ReaderAssert("A head block was requested for a BlockPage");
    const std::shared_ptr<const TOccurrenceList> hits = FState->GetHitList();

    page.clear();
    page.reserve(FText->BlockSize(section) + 4096);
    FText->HeadPartCopy(head, FCache, page);
    WriteHeadBlock(head, page);
    if (hits) page += kHitStyle;
    page.append(headExtra);
    if (!FState->GetColorJesusWords()) page += kJesusWordsStyle;
    // Only a Bible follows the Strong's option; in other books the numbers are styled as shown
    // whatever the option says.
    page += FState->GetShowStrongs() || !IsBible() ? kStrongsShownStyle : kStrongsHiddenStyle;
    page += "</head>\r\n";
    FText->BodyTagCopy(head, FCache, page);
    // The copied body tag comes without its closing bracket, which is written here before the
    // section's text.
    page += '>';
    // GetHitsText marks a whole section only when the first and last record lie in the same one,
    // and raises otherwise. A list that belongs elsewhere or spans several sections therefore
    // leaves this page unmarked instead of failing it.
    if (hits && SectionFromPosition((*hits)[0].Position) == section &&
        SectionFromPosition((*hits)[hits->Count() - 1].Position) == section)
        page += GetHitsText(*hits, true, false);
    else
        page += GetSectionText(section);
    page += kPageEnd;
    return static_cast<int32_t>(page.size());
}

std::string TBookReader::GetPageHead(int32_t section, std::string_view headExtra,
                                     std::string_view bodyAttributes) {
    RequireOpen();
    if (section < 0 || section >= FText->BlockCount()) ReaderAssert("Assertion failure");
    const int32_t head = FText->HeadBlockOf(section);
    std::string text;
    FText->HeadPartCopy(head, FCache, text);
    text += FBaseTag;

    const std::span<const uint8_t> block = FText->GetBlock(head, FCache);
    const std::string_view bytes(reinterpret_cast<const char*>(block.data()), block.size());
    const THeadBlockParts parts = FText->HeadBlockParts(block, head);
    // The second head part is a view into the same block, so the difference of the two addresses
    // is its offset. The search for the body tag begins there and passes over everything before
    // it.
    const size_t headEnd = static_cast<size_t>(parts.SecondHead.data() - bytes.data());
    const size_t body = FindNoCase(bytes, "<body", headEnd);
    if (body == std::string_view::npos)
        ReaderAssert("Missing <body> tag in headbock:" + std::to_string(head));
    text += WithAbsoluteStylesheets(bytes.substr(headEnd, body - headEnd));
    text += FState->GetShowStrongs() || !IsBible() ? kStrongsShownStyle : kStrongsHiddenStyle;
    if (!FState->GetColorJesusWords()) text += kJesusWordsStyle;
    text += LayoutStylesheetLink();
    text += kFsHideStyle;
    text.append(headExtra);
    // The head block ends inside its body tag, with the closing bracket still missing. That is why
    // the caller's attributes can simply be added behind it before the tag is closed.
    text.append(bytes.substr(body));
    if (!bodyAttributes.empty()) {
        text += ' ';
        text.append(bodyAttributes);
    }
    text += ">\r\n";
    return text;
}

int32_t TBookReader::GetPageSize(int32_t section, std::string_view headExtra,
                                 std::string_view bodyAttributes) {
    RequireOpen();
    // Adds up in 64 bits, so that a large section with many hits cannot overflow; the result is
    // capped at 2147483647 on return.
    int64_t size = static_cast<int64_t>(GetPageHead(section, headExtra, bodyAttributes).size()) +
                   FText->BlockSize(section) + kPageSizeExtra;
    if (const auto hits = FState->GetHitList()) {
        const std::string on = FState->GetSearchTermHiLiteOn();
        const std::string off = FState->GetSearchTermHiLiteOff();
        // Empty hit markup raises here, since a page with hits but no marking would be sized, and
        // shown, as if nothing had been found.
        if (on.empty()) ReaderAssert("Reader.SearchTermHiLiteOn not set");
        if (off.empty()) ReaderAssert("Reader.SearchTermHiLiteOff not set");
        // Takes the length of an anchor for a large position and word number as the measure for
        // each hit. If markup and anchor come to 60 characters, ten hits add 69 + 600.
        const int64_t perHit =
            static_cast<int64_t>(on.size() + OccurrenceAnchorTag(99999, 999).size() + off.size());
        size += kHitStyleSize + hits->Count() * perHit;
    }
    return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

// Hits, markup and display options --------------------------------------------------------------

std::string TBookReader::GetRangeText(const TVerseRange& range) {
    return GetRangeTextEx(range, false, true);
}

namespace {

// Scans to the word numbered target, pos left at its start; returns the last sentence start.
size_t ScanToBookWord(TWordScanner& scanner, std::string_view text, size_t& pos, int32_t target) {
    size_t sentence = kNoPos;
    while (pos < text.size()) {
        scanner.ScanWords(text, pos, target);
        if (scanner.SentenceStart != kNoPos) sentence = scanner.SentenceStart;
        // The scanner also stops at references and Strong's tags on the way. Only a stop for none
        // of these means that the wanted word, or the end of the text, is reached; otherwise the
        // scan goes on from Pos.
        if (!scanner.RefFound && !scanner.MarkedRefFound && !scanner.StrongsFound) break;
    }
    return sentence;
}

size_t SkipBlanks(std::string_view text, size_t pos, size_t limit) {
    while (pos < limit && IsXmlSpace(text[pos])) ++pos;
    return pos;
}

// Links in excerpts must not work: "<a" and "</a" tags become "<z" and "</z".
void DisableLinks(std::string& text) {
    for (size_t p = text.find('<'); p != std::string::npos; p = text.find('<', p + 1)) {
        size_t n = p + 1;
        if (n < text.size() && text[n] == '/') ++n;
        if (n >= text.size() || (text[n] != 'a' && text[n] != 'A')) continue;
        // The character after the letter tells a link from other tags that begin with a: "<a href"
        // and "</a>" are changed, "<abbr>" is not. One letter replaces another, so the text keeps
        // its length and the loop its place.
        const char after = n + 1 < text.size() ? text[n + 1] : '>';
        if (after == '>' || IsXmlSpace(after)) text[n] = text[n] == 'a' ? 'z' : 'Z';
    }
}

// Whether a highlight's stored context (a length byte and up to 8 bytes) agrees with the text
// at its mark: forward from the mark for a start, backward from it for an end. A book edited
// since the highlight was made may have moved the words by a few characters, so shifts of up
// to 8 either way are tried as well.
bool HighlightContextMatches(std::string_view text, size_t mark, const TOccurrence& record,
                             bool forward) {
    // The length byte comes from stored data, so it is limited to the bytes that the record can
    // hold. A length of 0 leaves nothing to compare and raises.
    const size_t length = std::min<size_t>(record.Context[0], record.Context.size() - 1);
    if (length == 0) ReaderAssert("Empty Highlight Context");
    const auto size = static_cast<int64_t>(text.size());
    const auto matchesAt = [&](int64_t at) {
        for (size_t k = 0; k < length; ++k) {
            const int64_t p =
                forward ? at + static_cast<int64_t>(k) : at - 1 - static_cast<int64_t>(k);
            if (p < 0 || p >= size) return k > 0;
            const char c = text[static_cast<size_t>(p)];
            if (c == '&' || c == ';' || c == '<' || c == '>') return k > 0;
            // The context is stored in reading order. Going backward it is therefore read from its
            // end: with a length of 4, the byte just before the mark is compared with Context[4],
            // the one before that with Context[3].
            const uint8_t wanted = record.Context[forward ? 1 + k : length - k];
            if (static_cast<uint8_t>(c) != wanted) return k > 0;
        }
        return true;
    };
    const auto at = static_cast<int64_t>(mark);
    if (matchesAt(at)) return true;
    // Tries the nearest shifts first, one forward and one back, then two, up to eight.
    for (int64_t shift = 1; shift <= 8; ++shift)
        if (matchesAt(at + shift) || matchesAt(at - shift)) return true;
    return false;
}

// The Strong's number of a search term such as "<g430>", in capitals; empty for other terms.
std::string StrongsTermNumber(const TStringArray& terms, uint8_t index) {
    if (index >= terms.size()) return {};
    const std::string& term = terms[index];
    if (term.size() < 3 || term.front() != '<') return {};
    // Takes off the first and last character: "<g430>" has six characters, the middle four are
    // "g430", and the loop makes them "G430". An index outside the list or a term without the
    // opening bracket has returned empty before this.
    std::string number = term.substr(1, term.size() - 2);
    for (char& c : number)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return number;
}

// The first Strong's tag of the number that a scanner meets from From on, before Limit (kNoPos:
// the end of the text).
bool FindStrongsTag(std::string_view text, size_t from, size_t limit, const std::string& number,
                    TWordScanOptions options, TStrongsRef& tag) {
    // Uses a scanner of its own, so that looking ahead for a tag does not disturb the word count
    // and sentence start of the shared one.
    TWordScanner scanner(options);
    scanner.StrongsRef = &tag;
    limit = std::min(limit, text.size());
    size_t pos = from;
    while (pos < limit) {
        // The largest word number as target keeps any word from ending the scan, so that tags are
        // what it stops for. A tag with another number is passed and the scan goes on behind it.
        scanner.ScanWords(text, pos, INT32_MAX, limit);
        if (!scanner.StrongsFound) return false;
        if (CompareTextNoCase(tag.TagText, number) == 0) return true;
    }
    return false;
}

}  // namespace

// Walks from the first record's position to the last, finds each position's anchor in the section
// text, copies the text up to each record and writes the record's markup there. Records have to be
// ordered by position and, within one, by word, because the index i only moves forward. With
// wholeSection the walk goes from record to record and the text between is copied in one piece.
std::string TBookReader::GetHitsText(const TOccurrenceList& list, bool wholeSection, bool keep) {
    RequireOpen();
    TWordScanner& scanner = WordScanner();
    const bool utf8 = FText->IsUTF8();
    // The apostrophe mode sits in the second byte of the scan options.
    const bool apostrophes = ((FScanOptions >> 8) & 0xFF) != 0;
    const bool bible = IsBible();
    FContextMismatch = false;
    std::string out;
    const int32_t count = list.Count();
    if (count == 0) return out;

    int32_t spanStart = list[0].Position;
    // One past the last position, so that the final round finds the next unit's anchor and copies
    // up to it. With hits at 120 and 125 the walk ends at 126.
    int32_t spanEnd = list[count - 1].Position + 1;
    if (wholeSection) {
        const int32_t section = SectionFromPosition(spanStart);
        // The result is one section's page, so records from different sections cannot share it.
        if (section != SectionFromPosition(list[count - 1].Position))
            ReaderAssert("Assertion failure");
        spanStart = GetSectionStart(section);
        spanEnd = GetSectionEnd(section) + 1;
    }
    // In a commentary a range asked for with keep is copied in whole units; without keep only the
    // sentences around the hits are taken.
    const bool unitsKept = keep && GetBookType() == static_cast<uint8_t>(TBookType::btCommentary);
    const TStringArray colors = FState->GetHighlightColors();
    const std::string on = FState->GetSearchTermHiLiteOn();
    const std::string off = FState->GetSearchTermHiLiteOff();

    int32_t i = 0;
    int32_t section = -1;
    std::string_view text;
    size_t copyFrom = 0;
    const auto copyTo = [&](size_t to) {
        // Copying only moves forward: a call with an offset already passed adds nothing. After a
        // section change copyFrom is kNoPos, so nothing is copied until a unit has set it.
        if (to > copyFrom) out.append(text.substr(copyFrom, to - copyFrom));
        copyFrom = std::max(copyFrom, to);
    };
    // A Bible copies its verses whole and excerpts the hits that lie outside every verse; the
    // units between hits are copied as they are.
    const auto excerptsAt = [&](int32_t position) {
        if (wholeSection) return false;
        if (!bible) return !unitsKept;
        return i < count && list[i].Position == position && !IsVersePosition(position);
    };
    bool excerpting = false;
    // Whether the context of the last highlight start matched the text.
    bool startMatched = true;
    for (int32_t j = spanStart;;) {
        // The final position may already belong to the next section. Staying in the current one
        // means that its anchor is not found here, and the rest of this text is copied instead.
        const int32_t next = j == spanEnd && section >= 0 ? section : SectionFromPosition(j);
        if (next != section) {
            // The rest of the old section goes out before the view is replaced by the new
            // section's text.
            if (section >= 0 && !excerpting) copyTo(text.size());
            section = next;
            text = GetSectionText(section);
            copyFrom = kNoPos;
        }
        const std::string anchor = MatchAnchorTag(j);
        const size_t found = text.find(anchor);
        const size_t unitStart = found == std::string_view::npos ? text.size() : found;
        // Without an anchor both offsets point to the end of the text, so the records of this
        // position find nothing more to mark in it.
        size_t cursor = found == std::string_view::npos ? text.size() : found + anchor.size();
        if (j == spanEnd) {
            if (!excerpting) copyTo(unitStart);
            break;
        }
        const bool wasExcerpting = excerpting;
        excerpting = excerptsAt(j);
        // What the whole units before an excerpt left uncopied goes out first.
        if (excerpting && !wasExcerpting) copyTo(unitStart);
        // Copying begins at the unit's anchor when a section is new or an excerpt has just ended.
        // Between whole units copyFrom is left alone, so the text runs on without a gap.
        if (copyFrom == kNoPos || excerpting || wasExcerpting) copyFrom = unitStart;
        // An excerpt starts behind the anchor, so the anchor itself does not appear in it.
        if (excerpting) copyFrom = cursor;

        // Word numbers in the records count from the start of their unit, so the shared scanner
        // begins anew for each position.
        scanner.WordIndex = 0;
        scanner.PrevWordStart = kNoPos;
        bool consumed = false;
        bool excerptHasRecord = false;
        size_t wordStart = cursor;
        for (; i < count && list[i].Position == j; ++i) {
            const TOccurrence& record = list[i];
            // Several records can share one word, such as a highlight start, a hit and a highlight
            // end. Only a record for another word moves the scanner on; the others act where the
            // cursor already stands.
            if (i == 0 || record.Word != list[i - 1].Word ||
                record.Position != list[i - 1].Position) {
                // The last word was passed by the copying code, not by the scanner, which has
                // therefore not counted it. Without this step each later mark in the unit would be
                // one word late.
                if (consumed) ++scanner.WordIndex;
                consumed = false;
                // With keep no words are looked for: the cursor stays behind the anchor and the
                // records only say where the range begins and ends.
                if (!keep) {
                    const size_t sentence = ScanToBookWord(scanner, text, cursor, record.Word);
                    wordStart = cursor;
                    // The word lies in a later sentence than the text copied so far. The earlier
                    // excerpt is closed at its sentence end, three dots are written, and copying
                    // starts again with the new sentence.
                    if (excerpting && sentence != kNoPos && sentence > copyFrom &&
                        sentence <= cursor) {
                        // An excerpt without a record yet is dropped, not shown.
                        if (excerptHasRecord) {
                            copyTo(SentenceExcerptEnd(text, copyFrom, utf8));
                            out += " <b>...</b> ";
                        }
                        copyFrom = SkipBlanks(text, sentence, cursor);
                    }
                }
            }
            // A Strong's search term marks the number inside its tag, which shares the word
            // number of the word before it.
            bool onTag = false;
            if (record.Kind == kOccHit && bible) {
                const std::string number = StrongsTermNumber(FSearchTerms, record.Index);
                TStrongsRef tag;
                if (!number.empty() &&
                    FindStrongsTag(text, cursor, text.find(kUnitAnchorStart, cursor), number,
                                   FScanOptions, tag)) {
                    // The cursor goes behind the tag's opening delimiter, so that the markup
                    // encloses the number alone. The search stopped at the next unit's anchor, so
                    // a tag of the following verse is not taken.
                    cursor = tag.Start +
                             kStrongsDelimPairs[static_cast<size_t>(tag.DelimPair)].Open.size();
                    // The scanner did not walk to the tag, so its count is set by hand to the word
                    // that the tag belongs to.
                    scanner.WordIndex = record.Word;
                    onTag = true;
                }
            }
            excerptHasRecord = true;
            if (wholeSection && record.Kind == kOccHit) {
                // The hit's anchor is written at the start of the word. For a Strong's hit the
                // cursor already stands inside the tag, where an anchor would break it up, so the
                // smaller offset is used.
                copyTo(std::min(wordStart, cursor));
                out += OccurrenceAnchorTag(record.Position, record.Word);
            }
            copyTo(cursor);
            switch (record.Kind) {
                case kOccHighlightStart: {
                    // Moves to the word's first character, so that the highlight does not begin
                    // with blanks or tags before it.
                    SkipToWordStart(text, cursor, utf8);
                    copyTo(cursor);
                    const std::string color =
                        record.Index < colors.size() ? colors[record.Index] : std::string();
                    out += "<u style=\"text-decoration:none;BACKGROUND-COLOR:" + color + "\">";
                    // Kept until the matching end record, because a mismatch is reported only when
                    // the contexts at both ends disagree.
                    startMatched = HighlightContextMatches(text, cursor, record, true);
                    break;
                }
                case kOccHit: {
                    // A word can be marked as a hit once. Two hit records for the same word would
                    // put one pair of markup behind the other, so they raise.
                    if (consumed) ReaderAssert("Assertion failure");
                    SkipToWordStart(text, cursor, utf8);
                    copyTo(cursor);
                    out += on;
                    // UTF-8 words are decoded to find their end; the decoded word itself is not
                    // needed, only the cursor that moves behind it. A number inside a tag is
                    // skipped as plain characters, without the apostrophe rule.
                    if (utf8 && !onTag) {
                        std::string word;
                        ReadDecodedWord(text, cursor, word);
                    } else {
                        SkipWordChars(text, cursor, apostrophes && !onTag, false);
                    }
                    copyTo(cursor);
                    out += off;
                    consumed = true;
                    break;
                }
                case kOccHighlightEnd:
                    // A highlight ends behind its last word. If a hit record on the same word has
                    // already copied it, the cursor is there and must not skip another word.
                    if (!consumed) {
                        SkipWordChars(text, cursor, apostrophes, utf8);
                        copyTo(cursor);
                        consumed = true;
                    }
                    // startMatched begins as true, so a highlight end without a start before it
                    // does not report a mismatch.
                    if (!startMatched && !HighlightContextMatches(text, cursor, record, false))
                        FContextMismatch = true;
                    out += "</u>";
                    break;
                case kOccNoteMarker:
                    out += "<IMG class=pointer id=VerseHasNotesID alt=" + std::to_string(j) +
                           " title=\"Click to view note for this verse\" style=\"cursor:pointer\""
                           " src=\"" +
                           std::string(kNoteImageURL) + "\">";
                    break;
                default:
                    break;
            }
        }
        if (excerpting) {
            // Each excerpt runs to the end of its sentence, and dots follow only when more records
            // are to come.
            copyTo(SentenceExcerptEnd(text, copyFrom, utf8));
            if (i < count) out += " <b>...</b> ";
        }
        if (wholeSection || excerpting) {
            if (i >= count && excerpting) break;
            // Goes straight to the next record's position, or to the final one when none is left.
            // An excerpt with no records left has ended the loop just before, so nothing behind
            // its sentence is copied.
            j = i < count ? list[i].Position : spanEnd;
        } else {
            // Outside excerpts each position is visited in turn, so that the units between two
            // hits are copied whole and section changes are noticed.
            ++j;
        }
    }
    if (!wholeSection && !keep) DisableLinks(out);
    // Done last, because all marks were placed by offsets into the text with its numbers.
    if (bible && !FState->GetShowStrongs()) out = StripStrongsNumbers(out);
    return out;
}

std::string TBookReader::GetRangeTextEx(const TVerseRange& range, bool wholeSection, bool keep) {
    RequireOpen();
    int32_t start = 0;
    // A start that the book does not contain gives an empty text. A stop that is missing or not
    // found makes the range a single verse.
    if (!LocationToPosition(range.Start, start)) return {};
    TOccurrenceList list(FBookID);
    list.AddOccurrence(start, 0, 1);
    int32_t end = start;
    int32_t stop = 0;
    if (VerseRefBook(range.Stop) != 0 && LocationToPosition(range.Stop, stop)) {
        end = stop;
        const int32_t section = SectionFromPosition(start);
        // The text comes from one section only, so a range that reaches into another is cut at the
        // end of the section it starts in.
        if (SectionFromPosition(end) != section) end = GetSectionEnd(section);
    }
    // The stop is the start of its verse; this moves it to the last position before the next unit.
    // For verses at 120 and 125 with the next unit at 131, the records are 120 and 130, and
    // GetHitsText copies up to the anchor of 131.
    end = GetVerseEnd(end);
    if (end != start) list.AddOccurrence(end, 0, 5);
    return GetHitsText(list, wholeSection, keep);
}

std::string TBookReader::GetHitCaption(int32_t firstPosition, int32_t lastPosition) {
    return BuildSRLinkInfo(*this, firstPosition, lastPosition).Caption;
}

std::string StripStrongsNumbers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Tags can only start where one of their opening delimiters does.
    std::string opens;
    for (const auto& pair : kStrongsDelimPairs) opens += pair.Open.front();
    size_t pos = 0;
    while (pos < text.size()) {
        // Jumps to the next character that could open a tag; when there is none, the smaller value
        // is the text's length and the rest is copied at once.
        const size_t next = std::min(text.find_first_of(opens, pos), text.size());
        out.append(text.substr(pos, next - pos));
        pos = next;
        if (pos >= text.size()) break;
        TStrongsRef tag;
        size_t after = pos;
        if (MatchStrongsTag(text, after, tag)) {
            // The character before a tag goes with it, so that a word, a blank, a tag and another
            // blank leave a single blank. A closing bracket stays because it ends markup, and a
            // byte from 0x80 up stays because it may be part of a longer character.
            if (!out.empty() && out.back() != '>' && static_cast<uint8_t>(out.back()) < 0x80)
                out.pop_back();
            pos = after;
            continue;
        }
        // An opening delimiter that begins no tag is ordinary text. Copying one character of it
        // also moves the loop on.
        out += text[pos++];
    }
    return out;
}

TSRLinkInfo BuildSRLinkInfo(IBookReader& reader, int32_t firstPosition, int32_t lastPosition) {
    TSRLinkInfo info;
    const auto type = static_cast<TBookType>(reader.GetBookType());
    const std::shared_ptr<ITOCReader> toc = reader.GetTOCReader();
    // A book without contents has no entry to name.
    const int32_t entry = toc->GetCount() > 0 ? toc->FindByPosition(firstPosition, true) : -1;
    const auto entryCaption = [&] { return entry >= 0 ? toc->GetCaption(entry) : std::string(); };
    const auto addLine = [&](const std::string& text) {
        if (!info.Caption.empty()) info.Caption += "<br>";
        info.Caption += text;
    };
    const bool verses = type == TBookType::btBible || type == TBookType::btCommentary;
    IScriptureReader* scripture = reader.Feature<IScriptureReader>();
    if (verses && scripture) {
        // A copy, because PositionToLocation moves the position it is given to the start of its
        // unit.
        int32_t position = firstPosition;
        TVerseRange range = scripture->PositionToLocation(position, false);
        if (VerseRefBook(range.Start) != 0) {
            position = lastPosition;
            const TVerseRange last = scripture->PositionToLocation(position, false);
            // A hit that ends in a later single verse runs to that verse.
            const TVerseRef stop = last.Stop != 0 ? last.Stop : last.Start;
            // A stop equal to the start is stored as 0, the form of a single verse; otherwise the
            // caption would name the same verse twice.
            range.Stop = stop == range.Start ? 0 : stop;
            info.Caption = "<b>" + RangeToText(range, 2, false) + "</b>";
            info.Location = VerseRefToText(range.Start, 2, false);
        }
    }
    if (type == TBookType::btDateIndexed) {
        TDateItemComplete date;
        IDatesReader* dates = reader.Feature<IDatesReader>();
        if (dates && dates->GetDateOfPosition(firstPosition, date)) {
            // In books that are not UTF-8 the date's caption is code-page text and is converted,
            // since the result is built as UTF-8.
            const std::string caption =
                reader.IsUTF8() ? date.Item.Caption : Windows1252ToUtf8(date.Item.Caption);
            addLine(DateText(date.Entry, caption));
            info.Location = std::to_string(date.Entry.Month) + "/" + std::to_string(date.Entry.Day);
        } else {
            // A day that the date table does not know is named by its contents entry, for caption
            // and location alike.
            info.Caption = entryCaption();
            info.Location = info.Caption;
        }
    }
    const bool paths = type == TBookType::btWordIndexed || type == TBookType::btLiterature;
    if (verses || paths) {
        // Word-indexed books and literature show the whole path through the contents, while Bibles
        // and commentaries show the entry's own caption below the verse line.
        addLine(paths ? (entry >= 0 ? toc->GetPath(entry, " - ") : std::string()) : entryCaption());
        if (info.Location.empty()) info.Location = entryCaption();
    }
    return info;
}

void TBookReader::SetHitList(const TOccurrenceList* list) {
    // Set in both places, because GetPage and GetPageSize take the hits from FState while the base
    // class keeps its own copy.
    TMorvaReader::SetHitList(list);
    FState->SetHitList(list);
}

void TBookReader::SetSearchTerms(std::string_view terms) {
    // GetHitsText reads the terms from this reader, not from FState, so the base class has to
    // receive them as well.
    TMorvaReader::SetSearchTerms(terms);
    FState->SetSearchTerms(terms);
}

std::string TBookReader::GetSearchTermHiLiteOff() {
    // Answers from FState, the same place that the page methods read, so markup set on a shared
    // state directly is seen here too.
    return FState->GetSearchTermHiLiteOff();
}

std::string TBookReader::GetSearchTermHiLiteOn() {
    return FState->GetSearchTermHiLiteOn();
}

void TBookReader::SetSearchTermHiLiteOff(std::string_view markup) {
    TMorvaReader::SetSearchTermHiLiteOff(markup);
    FState->SetSearchTermHiLiteOff(markup);
}

void TBookReader::SetSearchTermHiLiteOn(std::string_view markup) {
    TMorvaReader::SetSearchTermHiLiteOn(markup);
    FState->SetSearchTermHiLiteOn(markup);
}

// Verse lookups ---------------------------------------------------------------------------------

struct TBookReader::TVerseCandidate {
    // Where Entry was read in the map's verse table. Without any verse entries it stays 0 beside a
    // default Entry, so users must check the count first.
    int32_t Index = 0;
    TVerseEntry Entry;
};

// Gives the first entry not below the reference, or the last entry when all lie below, so the
// result can still be smaller than the reference. With entries 0x010101 and 0x010103, 0x010102
// gives index 1 and so does 0x010200. An empty table gives -1, which callers avoid by checking the
// count.
int32_t TBookReader::VerseLowerBound(uint32_t ref) const {
    const int32_t count = FMap->VerseCount();
    int32_t low = 0;
    int32_t high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (FMap->VerseEntry(middle).Ref < ref)
            low = middle + 1;
        else
            high = middle;
    }
    return std::min(low, count - 1);
}

// An entry that contains the reference counts as equal to it, one that ends before it as below.
int32_t TBookReader::RangeLowerBound(uint32_t ref) const {
    const int32_t count = FMap->RangeCount();
    int32_t low = 0;
    int32_t high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        if (FMap->RangeEntry(middle).LastForCompare() < ref)
            low = middle + 1;
        else
            high = middle;
    }
    // As with the verses, a reference behind every range gets the last entry, and an empty table
    // would give -1.
    return std::min(low, count - 1);
}

// The verse entry that stands for a reference: the entry itself, or a neighbour that does not
// leave the reference's book or chapter when the other one would.
TBookReader::TVerseCandidate TBookReader::VerseCandidate(uint32_t ref) const {
    TVerseCandidate c;
    c.Index = VerseLowerBound(ref);
    c.Entry = FMap->VerseEntry(c.Index);
    // Takes the entry before when the exact one is missing. With entries 0x01011F and 0x010202,
    // the reference 0x010120 goes back to 0x01011F, but 0x010201 keeps 0x010202, because the entry
    // before lies in another chapter.
    if (c.Entry.Ref > ref && c.Index > 0) {
        const TVerseEntry before = FMap->VerseEntry(c.Index - 1);
        const bool sameBook = Ref24Book(c.Entry.Ref) == Ref24Book(ref);
        const bool keepFound = Ref24Book(before.Ref) == 0 ||
                               (sameBook && Ref24Book(before.Ref) < Ref24Book(ref)) ||
                               (BookChapter(c.Entry.Ref) == BookChapter(ref) &&
                                BookChapter(before.Ref) < BookChapter(ref));
        if (!keepFound) {
            --c.Index;
            c.Entry = before;
        }
    }
    return c;
}

bool TBookReader::LocationToPosition(TVerseRef reference, int32_t& position) {
    RequireOpen();
    const uint32_t ref = Ref24Of(reference);
    position = -1;
    const bool hasCandidate = FMap->VerseCount() > 0;
    TVerseCandidate v;
    if (hasCandidate) {
        v = VerseCandidate(ref);
        // In a book without a range table only this exact match counts. With ranges the choice is
        // made again below, and a nearby entry can answer too.
        if (v.Entry.Ref == ref) position = static_cast<int32_t>(v.Entry.Position);
    }
    const int32_t ranges = FMap->RangeCount();
    if (ranges > 0) {
        int32_t i = RangeLowerBound(ref);
        // The search finds the first range that does not end before the reference. If that one
        // begins only behind it, the range before is the starting point.
        if (FMap->RangeEntry(i).First > ref && i > 0) --i;
        TRangeEntry r = FMap->RangeEntry(i);
        // Moves on to the last range that begins at or before the reference; an entry without a
        // book ends the search.
        for (int32_t k = i; k < ranges; ++k) {
            const TRangeEntry e = FMap->RangeEntry(k);
            if (e.First > ref || Ref24Book(e.First) == 0) break;
            r = e;
        }
        const uint32_t vRef = v.Entry.Ref;
        // The verse is taken when the range lies in another book or chapter, when the verse is
        // nearer than both ends of the range, or when both begin with the same verse and the verse
        // stands earlier in the text. For 0x010105 an exact verse has distance 0 and beats a range
        // from 0x010101 to 0x01010A, with distances 4 and 5.
        const bool verseWins = hasCandidate && (Ref24Chapter(ref) < Ref24Chapter(r.First) ||
                                                Ref24Chapter(r.Last) < Ref24Chapter(ref) ||
                                                Ref24Book(r.First) != Ref24Book(ref) ||
                                                (Distance(vRef, ref) < Distance(r.First, ref) &&
                                                 Distance(vRef, ref) < Distance(r.Last, ref)) ||
                                                (vRef == r.First && v.Entry.Position < r.Position));
        position = static_cast<int32_t>(verseWins ? v.Entry.Position : r.Position);
    }
    // Position 0 counts as not found, just like the -1 set at the beginning.
    return position > 0;
}

bool TBookReader::GetRangePositions(const TBibleRanges& ranges, std::vector<int32_t>& positions,
                                    bool onlyTest) {
    RequireOpen();
    std::vector<int32_t> found;
    const int32_t verses = FMap->VerseCount();
    const int32_t rangeCount = FMap->RangeCount();
    for (const TVerseRange& range : ranges) {
        const uint32_t start = Ref24Of(range.Start);
        // A stop of 0, or one without a book, means a single verse, so the range ends where it
        // starts.
        const uint32_t stop =
            range.Stop == 0 || Ref24Book(Ref24Of(range.Stop)) == 0 ? start : Ref24Of(range.Stop);
        if (verses > 0) {
            for (int32_t i = VerseLowerBound(start); i < verses; ++i) {
                const TVerseEntry e = FMap->VerseEntry(i);
                // VerseLowerBound can return an entry below the start when all entries are
                // smaller, hence the check on both sides.
                if (e.Ref < start || e.Ref > stop) break;
                if (onlyTest) return true;
                found.push_back(static_cast<int32_t>(e.Position));
            }
        }
        // From the first entry that does not end before the start, every entry that begins
        // inside the range and overlaps it.
        if (rangeCount > 0) {
            for (int32_t i = RangeLowerBound(start); i < rangeCount; ++i) {
                const TRangeEntry e = FMap->RangeEntry(i);
                if (e.First > stop) break;
                // Ranges are ordered for the search but can be nested, so one behind the first
                // match may still end before the start. It is skipped without ending the loop.
                if (e.LastForCompare() < start) continue;
                if (onlyTest) return true;
                found.push_back(static_cast<int32_t>(e.Position));
            }
        }
    }
    if (onlyTest) return false;
    std::sort(found.begin(), found.end());
    // One position can come from both tables or from ranges that overlap; sorting first brings the
    // equal ones together so that they can be dropped.
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // Adds to what the caller's list already holds; only the new positions are sorted among
    // themselves.
    positions.insert(positions.end(), found.begin(), found.end());
    return !found.empty();
}

bool TBookReader::ContainsRanges(const TBibleRanges& ranges) {
    std::vector<int32_t> unused;
    return GetRangePositions(ranges, unused, true);
}

TVerseRef TBookReader::GetVerseEntryLocation(int32_t n) {
    RequireOpen();
    if (!IsBible()) ReaderAssert("GetContext() functions only good for bibles");
    return FMap->VerseEntry(n).Ref;
}

int32_t TBookReader::IndexFloor(int32_t position, size_t* sample) const {
    return IndexFloor(FMap->IndexPositions(), position, sample);
}

int32_t TBookReader::IndexFloor(const TMapFile::TIndexPositions& positions, int32_t position,
                                size_t* sample) const {
    // Searches in two steps: the samples, one for each kFloorStride entries, pick the stride, and
    // only that stride of the mapped table is searched. A position before the first entry gives 0,
    // and so does an empty table, so callers check the count first.
    const int32_t stride = FloorStride(positions, position, sample);
    if (stride < 0) return 0;
    const int32_t first = stride * kFloorStride;
    const int32_t length = std::min(kFloorStride, positions.Count() - first);
    return first + FloorIndex(length, position, [&](int32_t i) { return positions[first + i]; });
}

void TBookReader::ReadFloorSamples(const TMapFile::TIndexPositions& positions) const {
    const int32_t count = positions.Count();
    FFloorSamples.reserve(static_cast<size_t>((count - 1) / kFloorStride + 1));
    for (int32_t i = 0; i < count; i += kFloorStride) FFloorSamples.push_back(positions[i]);
    // Samples out of order leave the buckets empty, which tells FloorStride to search the samples
    // instead of looking them up by span.
    if (!std::is_sorted(FFloorSamples.begin(), FFloorSamples.end())) return;
    // Spans as wide as the samples lie apart on average, or less: a position's span holds
    // about one sample.
    const size_t samples = FFloorSamples.size();
    const uint32_t last = FFloorSamples.back();
    // The shift grows until the last sample falls below twice the number of samples. For the
    // samples 0, 300, 600 and 1000 it becomes 7, because 1000 shifted by 7 is 7, which is less
    // than 8; each span is then 128 positions wide.
    FFloorShift = 0;
    while ((last >> FFloorShift) >= 2 * samples) ++FFloorShift;
    const size_t buckets = (last >> FFloorShift) + 1;
    // One bucket more than there are spans, so that the last span also finds its end in the entry
    // behind it.
    FFloorBuckets.resize(buckets + 1);
    size_t below = 0;
    for (size_t b = 0; b <= buckets; ++b) {
        // Worked out in 64 bits, since the start behind the last span can lie beyond the 32-bit
        // range.
        const uint64_t start = uint64_t{b} << FFloorShift;
        while (below < samples && FFloorSamples[below] < start) ++below;
        // Holds how many samples lie below the span's start, which is also the index of the first
        // sample in or behind the span.
        FFloorBuckets[b] = static_cast<uint32_t>(below);
    }
}

inline int32_t TBookReader::SpanStride(int32_t position) const {
    // A negative position lies before every sample; -1 says that no stride holds it.
    if (position < 0) return -1;
    const auto limit = static_cast<uint32_t>(position);
    const size_t span =
        std::min(static_cast<size_t>(limit >> FFloorShift), FFloorBuckets.size() - 2);
    // The span's samples, mostly none or one, counted on while not above Position.
    size_t low = FFloorBuckets[span];
    // With the samples 0, 300, 600 and 1000 and a shift of 7, position 620 lies in span 4, from
    // 512 to 639. Two samples are below it and 600 is counted on, so low becomes 3 and the stride
    // is 2. A position behind the last sample uses the last span.
    const size_t high = FFloorBuckets[span + 1];
    while (low < high && FFloorSamples[low] <= limit) ++low;
    return static_cast<int32_t>(low) - 1;
}

int32_t TBookReader::FloorStride(const TMapFile::TIndexPositions& positions, int32_t position,
                                 size_t* sample) const {
    if (FFloorSamples.empty() && positions.Count() > 0) ReadFloorSamples(positions);
    // The last stride whose first position is not above Position holds the answer. Its sample
    // lies in the position's span; out of order samples are searched from the sample of the
    // lookup before, galloping on or back (lookups of nearby positions, as two merged lists ask
    // them, move a little way either side).
    if (!FFloorBuckets.empty()) {
        const int32_t stride = SpanStride(position);
        if (sample != nullptr && stride >= 0) *sample = static_cast<size_t>(stride);
        return stride;
    }
    const auto notAbove = [position](uint32_t key) {
        // The stored keys are unsigned and the position is signed; compared in 64 bits, a large
        // key does not turn negative and a negative position does not turn large.
        return static_cast<int64_t>(key) <= static_cast<int64_t>(position);
    };
    size_t low = 0;
    size_t high = FFloorSamples.size();
    if (sample != nullptr && *sample < high) {
        size_t step = 1;
        if (notAbove(FFloorSamples[*sample])) {
            low = *sample;
            // Doubles the step while the samples stay at or below the position. From sample 5 it
            // looks at 6, 8 and 12, and the halving below then searches only the last gap.
            while (low + step < high && notAbove(FFloorSamples[low + step])) {
                low += step;
                step *= 2;
            }
            high = std::min(high, low + step);
        } else {
            high = *sample;
            // The same backward: high stays on a sample known to be above the position, and the
            // loop ends at one that is not, or near the beginning of the list.
            while (high >= step && !notAbove(FFloorSamples[high - step])) {
                high -= step;
                step *= 2;
            }
            low = high >= step ? high - step : 0;
        }
    }
    // The first sample above Position in [low, high), halving with conditional moves (a branch
    // would be mispredicted half the time).
    size_t left = high - low;
    while (left > 0) {
        const size_t half = left / 2;
        const bool right = notAbove(FFloorSamples[low + half]);
        low = right ? low + half + 1 : low;
        left = right ? left - half - 1 : half;
    }
    // Low counts the samples not above the position; none means that the position lies before the
    // first stride.
    if (low == 0) return -1;
    const size_t found = low - 1;
    if (sample != nullptr) *sample = found;
    return static_cast<int32_t>(found);
}

uint32_t TBookReader::UnitReference(int32_t position, size_t& sample) const {
    // Closing the book frees the table: while it is there, the book is open.
    if (!FUnits) {
        RequireOpen();
        const TMapFile::TIndexPositions positions = FMap->IndexPositions();
        if (positions.Count() == 0) return 0;
        // SpanStride and the stride number both rest on the samples, so they are read before the
        // first lookup uses them.
        if (FFloorSamples.empty()) ReadFloorSamples(positions);
        // Only each stride's flags are set here; its copies are filled as they are read.
        const auto strides = static_cast<size_t>((positions.Count() - 1) / kFloorStride + 1);
        FUnits.reset(
            new TUnitTable{positions, std::unique_ptr<TUnitStride[]>(new TUnitStride[strides])});
    }
    const TMapFile::TIndexPositions& positions = FUnits->Positions;
    const int32_t stride =
        FFloorBuckets.empty() ? FloorStride(positions, position, &sample) : SpanStride(position);
    // Before the first stride the first entry answers.
    TUnitStride& state = FUnits->Strides[static_cast<size_t>(std::max(stride, 0))];
    int32_t k = 0;
    if (stride >= 0) {
        int32_t* units = state.Positions;
        if (!state.Read) {
            // A short last stride is filled up with positions above every text position.
            const int32_t first = stride * kFloorStride;
            const int32_t length = std::min(kFloorStride, positions.Count() - first);
            // Flipping the top bit of both sides lets signed compares give the unsigned order: 0
            // becomes the smallest signed value and 0x80000000 becomes 0.
            for (int32_t e = 0; e < kFloorStride; ++e)
                units[e] = FlipTopBit(e < length ? positions[first + e]
                                                 : std::numeric_limits<uint32_t>::max());
            state.Read = true;
        }
        // The stride's first position is not above Position (so Position is not negative):
        // the answer is the last of those not above it, counted in a loop of fixed length,
        // which the compiler turns into vector compares.
        const int32_t limit = FlipTopBit(static_cast<uint32_t>(position));
        int32_t above = 0;
        for (int32_t e = 0; e < kFloorStride; ++e) above += units[e] > limit ? 1 : 0;
        // The entries not above the position come first, so their number less one is the index of
        // the last. The lower limit of 1 keeps the index at 0 or more even when the entries are
        // out of order.
        k = std::max(kFloorStride - above, 1) - 1;
    }
    // Each entry's reference is read when first asked for, and kept only once read whole: a
    // damaged entry fails every lookup that reaches it.
    const uint32_t bit = uint32_t{1} << k;
    if ((state.Known & bit) == 0) {
        const int32_t i = std::max(stride, 0) * kFloorStride + k;
        const uint32_t unit = positions[i];
        // Entries can share a position, and the first of them names the unit. The walk uses the
        // whole table because equal positions may begin in an earlier stride.
        int32_t j = i;
        while (j > 0 && positions[j - 1] == unit) --j;
        state.References[k] = FMap->IndexedVerse(j).First;
        state.Known |= bit;
    }
    return state.References[k];
}

void TBookReader::PositionsToVerses(std::span<const int32_t> positions,
                                    std::vector<TPositionVerse>& verses) const {
    // Answers many positions in one pass over the index. The list must not decrease, because the
    // search only moves forward from the entry found last; a position out of order raises.
    RequireOpen();
    verses.clear();
    verses.reserve(positions.size());
    const int32_t count = FMap->PositionIndexCount();
    if (count == 0) {
        // Without a position index each position becomes its own unit, with no reference and entry
        // -1.
        for (const int32_t position : positions) verses.push_back({position, 0, -1});
        return;
    }
    // The whole table is checked once; its entries are then read as they lie.
    const TByteView& file = FMap->View();
    const size_t table = FMap->SectionStart(PositionIndex) + CountSize;
    file.CheckRange(table, static_cast<size_t>(count), PositionIndexEntrySize);
    const uint8_t* entries = file.Data() + table;
    const auto field = [entries](int32_t i, size_t at) {
        // Puts the number together byte by byte, lowest first, so neither the alignment of the
        // mapped file nor the machine's byte order matters. The position stands at offset 0 of an
        // entry, the offset into the verse section at 4.
        const uint8_t* p = entries + PositionIndexEntrySize * static_cast<size_t>(i) + at;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    };
    const auto unitOf = [&field](int32_t i) { return field(i, 0); };
    const auto notAbove = [](uint32_t unit, int32_t position) {
        return static_cast<int64_t>(unit) <= static_cast<int64_t>(position);
    };
    const size_t verseTable = FMap->SectionStart(Verses);
    // The last entry whose position is not above the current one (entry 0 when every entry is
    // above), and the answer for it.
    int32_t at = 0;
    int32_t answered = -1;
    TPositionVerse answer;
    int32_t previous = std::numeric_limits<int32_t>::min();
    // Where the stride after the one of the entry found last begins. The strides are used once
    // another lookup has read their samples: reading them here would cost a short list more than
    // it saves.
    int64_t nextStride = 0;
    for (const int32_t position : positions) {
        if (position < previous) ReaderAssert("PositionsToVerses: positions out of order");
        previous = position;
        // From the stride that holds the position when that lies ahead, then galloping from the
        // entry before: 1, 2, 4, ... entries on, then halving back.
        if (position >= nextStride && !FFloorBuckets.empty()) {
            // The larger value keeps the search from going back, also when SpanStride gives -1 for
            // a position before the first sample.
            at = std::max(at, SpanStride(position) * kFloorStride);
            const size_t next = static_cast<size_t>(at / kFloorStride) + 1;
            nextStride = next < FFloorSamples.size() ? int64_t{FFloorSamples[next]}
                                                     : std::numeric_limits<int64_t>::max();
        }
        int32_t step = 1;
        // From entry 10 the steps 1, 2 and 4 lead to 11, 13 and 17; if entry 25 is already above
        // the position, the loop below tries 4, 2 and 1 more from 17. Short moves between
        // neighbouring positions therefore cost only a few reads.
        while (at + step < count && notAbove(unitOf(at + step), position)) {
            at += step;
            step *= 2;
        }
        for (step /= 2; step > 0; step /= 2)
            if (at + step < count && notAbove(unitOf(at + step), position)) at += step;
        // Positions in the same unit reuse the last answer, so its reference is read once.
        if (at != answered) {
            answered = at;
            const uint32_t unit = unitOf(at);
            // The reference comes from the first of several entries at one position, as in
            // PositionToLocation without advance, while Entry comes from the last, as in
            // GetVerseEntryIndex.
            int32_t first = at;
            while (first > 0 && unitOf(first - 1) == unit) --first;
            answer.Unit = static_cast<int32_t>(unit);
            // As IndexedVerse reads it: verse and range entries both start with their verse.
            answer.Ref = file.Ref24(file.Add(verseTable, field(first, 4)));
            answer.Entry = static_cast<int32_t>(field(at, 4) / VerseEntrySize);
        }
        verses.push_back(answer);
    }
}

bool TBookReader::IsVersePosition(int32_t position) const {
    if (FMap->PositionIndexCount() == 0) return false;
    const int32_t i = IndexFloor(position);
    // True only when a unit begins exactly here and its reference names a book; a position in the
    // middle of a verse gives false.
    return static_cast<int64_t>(FMap->PositionIndexEntry(i).Position) == position &&
           Ref24Book(IndexedRef(i)) != 0;
}

uint32_t TBookReader::IndexedRef(int32_t i) const {
    return FMap->IndexedVerse(i).First;
}

int32_t TBookReader::GetVerseEntryIndex(int32_t position) {
    RequireOpen();
    if (!IsBible()) ReaderAssert("GetContext() functions only good for bibles");
    if (FMap->PositionIndexCount() == 0) return -1;
    // The index stores byte offsets into the verse section, so dividing by the size of an entry
    // gives its number. This holds for Bibles, and other books have been refused above.
    return static_cast<int32_t>(FMap->PositionIndexEntry(IndexFloor(position)).Offset /
                                VerseEntrySize);
}

TVerseRange TBookReader::PositionToLocation(int32_t& position, bool advance) {
    RequireOpen();
    TVerseRange range;
    const int32_t count = FMap->PositionIndexCount();
    if (count == 0) return range;
    int32_t i = IndexFloor(position);
    const uint32_t unit = FMap->PositionIndexEntry(i).Position;
    position = static_cast<int32_t>(unit);
    // With entries at 100, 100 and 110, position 105 first finds the second one. Without advance
    // it goes back to the first and returns position 100; with advance it stays, so the entry
    // behind it is 110 and not another 100.
    if (!advance)
        while (i > 0 && FMap->PositionIndexEntry(i - 1).Position == unit) --i;
    const TIndexedVerse v = FMap->IndexedVerse(i);
    range.Start = v.First;
    // A stop of 0 marks a single verse.
    range.Stop = v.IsRange ? v.Last : 0;
    if (advance)
        position =
            i + 1 < count ? static_cast<int32_t>(FMap->PositionIndexEntry(i + 1).Position) : -1;
    return range;
}

int32_t TBookReader::FindVersePosition(TVerseRef reference) {
    TVerseRef copy = reference;
    NormalizeLocation(copy);
    // The nearest verse may lie in another book when this one lacks the book asked for; that
    // counts as not found.
    if (VerseRefBook(copy) != VerseRefBook(reference)) return -1;
    int32_t position = -1;
    return LocationToPosition(copy, position) ? position : -1;
}

// Returns false only when the verse table holds the exact reference. True covers the other
// outcomes, even a reference that lies inside a range and stays as it was.
bool TBookReader::NormalizeLocation(TVerseRef& reference) {
    if (!IsOpen()) {
        if (!FOpener || FFileName.empty()) ReaderAssert("The book is not open");
        // Opens a closed book again with the name, opener and ID that Close has left in place; a
        // reader that was never opened raises.
        Open(FFileName, FOpener, FBookID);
    }
    const uint32_t ref = Ref24Of(reference);
    const int32_t verses = FMap->VerseCount();
    TVerseCandidate v;
    if (verses > 0) {
        v = VerseCandidate(ref);
        if (v.Entry.Ref == ref) return false;
    }
    const int32_t ranges = FMap->RangeCount();
    if (ranges == 0) {
        // With neither verses nor ranges there is nothing near, and the reference becomes 0.
        reference = verses > 0 ? v.Entry.Ref : 0;
        return true;
    }
    int32_t i = RangeLowerBound(ref);
    if (Ref24Book(ref) < Ref24Book(FMap->RangeEntry(i).First) && i > 0) --i;
    TRangeEntry r = FMap->RangeEntry(i);
    bool contained = false;
    for (int32_t k = i; k < ranges; ++k) {
        const TRangeEntry e = FMap->RangeEntry(k);
        if (!e.Contains(ref)) break;
        const uint32_t span = e.LastForCompare() - e.First;
        // Of the ranges that contain the reference the narrowest is kept; between two of equal
        // width a later one that begins exactly at the reference wins.
        if (!contained || span < r.LastForCompare() - r.First ||
            (span == r.LastForCompare() - r.First && e.First == ref))
            r = e;
        contained = true;
    }
    bool rangeWins = contained || verses == 0;
    if (!rangeWins) {
        const int32_t verseDistance = Distance(v.Entry.Ref, ref);
        // One nearer end is enough for the range to win over the verse.
        rangeWins = Distance(r.First, ref) < verseDistance || Distance(r.Last, ref) < verseDistance;
    }
    if (rangeWins) {
        // A reference inside the range is left alone, otherwise it moves to the range's first
        // verse.
        if (!r.Contains(ref)) reference = r.First;
    } else {
        reference = v.Entry.Ref;
    }
    return true;
}

TVerseLocation TBookReader::GetScrollRange(int32_t position, int32_t kind) {
    RequireOpen();
    if (kind < 0 || kind == 10 || kind == 11)
        ReaderAssert("unsupported ScrollAmt: " + std::to_string(kind));
    TVerseLocation location{position, 0};
    const int32_t count = FMap->PositionIndexCount();
    if (count == 0) return location;
    const TScrollUnit unit = ScrollUnitOf(kind);
    // Odd kinds go forward through the position index, even ones backward.
    const int32_t direction = kind % 2 == 1 ? 1 : -1;

    int32_t i = IndexFloor(position);
    location.Reference = IndexedRef(i);
    TVerseLocation previous = location;
    // Walks through the unit of the current location: afterwards Location is the first entry
    // met outside it and Previous the last entry inside it.
    auto walk = [&]() {
        const uint32_t saved = location.Reference;
        // The first round reads the entry of the current unit itself, so Previous holds a proper
        // entry of the unit even when the very next one lies outside.
        while (i >= 0 && i < count && SameScrollUnit(location.Reference, saved, unit)) {
            previous = location;
            location = {static_cast<int32_t>(FMap->PositionIndexEntry(i).Position), IndexedRef(i)};
            i += direction;
        }
        return saved;
    };
    const uint32_t saved = walk();
    if (kind == 0 || kind == 2) {
        // The first walk ends at the last entry of the unit before; this second one runs through
        // that unit to its beginning, which Previous then holds. If entries 3 to 5 are chapter 2
        // and the start is entry 6 in chapter 3, the result is entry 3. When the index runs out,
        // Location already stands on entry 0 and is kept.
        walk();
        if (i >= 0) location = previous;
    } else if (kind == 1 || kind == 3) {
        if (i >= count) location.Reference = saved;
    } else if (kind >= 6 && kind <= 9) {
        // These kinds stay inside the unit and go to its first or last entry, so a step across the
        // border is taken back. Kinds 4 and 5 keep the result of the walk as it is.
        if (!SameScrollUnit(location.Reference, saved, unit)) location = previous;
    }
    return location;
}

int32_t TBookReader::GetVerseEnd(int32_t position) {
    RequireOpen();
    int32_t next = position;
    // Moves next to the start of the following unit, or to -1 behind the last one. With units at
    // 100 and 110, position 100 gives 110 and the verse ends at 109.
    PositionToLocation(next, true);
    const int32_t section = SectionFromPosition(position);
    // No later unit in the same section: the verse runs to the section's end.
    if (next > position && SectionFromPosition(next) == section) return next - 1;
    return FMap->LastPositionOfBlock(section);
}

TBibleRanges TBookReader::GetSectionRanges(int32_t section) {
    RequireOpen();
    const int32_t start = GetSectionStart(section);
    const int32_t end = GetSectionEnd(section);
    TBibleRanges sorted;
    const int32_t count = FMap->PositionIndexCount();
    if (count == 0) return sorted;
    int32_t i = IndexFloor(start);
    const uint32_t first = FMap->PositionIndexEntry(i).Position;
    while (i > 0 && FMap->PositionIndexEntry(i - 1).Position == first) --i;
    for (; i < count; ++i) {
        const int64_t p = FMap->PositionIndexEntry(i).Position;
        if (p > end) break;
        // The search begins at the unit that holds the section's start, which may have begun
        // earlier; its entries before the section do not count.
        if (p < start) continue;
        const TIndexedVerse v = FMap->IndexedVerse(i);
        const TVerseRange r{v.First, v.IsRange ? v.Last : 0};
        const auto at = std::lower_bound(
            sorted.begin(), sorted.end(), r.Start,
            [](const TVerseRange& a, TVerseRef startRef) { return a.Start < startRef; });
        // Two entries with the same start count once, and the one met first in the text is kept.
        if (at != sorted.end() && at->Start == r.Start) continue;
        sorted.insert(at, r);
    }
    // Merge what overlaps, a stop of 0 taking part as 0.
    auto within = [](uint32_t x, uint32_t low, uint32_t high) { return x >= low && x <= high; };
    TBibleRanges merged;
    for (const TVerseRange& r : sorted) {
        if (!merged.empty()) {
            TVerseRange& kept = merged.back();
            // Overlap is tested from both sides, so it does not matter which range holds the
            // other. The range 0x010101 to 0x010105 takes in the single verse 0x010103; two
            // different single verses, both with a stop of 0, stay apart.
            if (within(kept.Start, r.Start, r.Stop) || within(kept.Stop, r.Start, r.Stop) ||
                within(r.Start, kept.Start, kept.Stop) || within(r.Stop, kept.Start, kept.Stop)) {
                kept.Start = std::min(kept.Start, r.Start);
                kept.Stop = std::max(kept.Stop, r.Stop);
                continue;
            }
        }
        merged.push_back(r);
    }
    // One remaining entry without a reference means that the section belongs to no verse, so the
    // result is empty.
    if (merged.size() == 1 && merged[0].Start == 0) merged.clear();
    return merged;
}

// Bookmarks, sync-word groups and companions ----------------------------------------------------

int32_t TBookReader::GetBookmarkPosition(std::string_view name) {
    RequireOpen();
    if (!FMap->HasBookmarks()) return -1;
    const int32_t count = FMap->BookmarkCount();
    int32_t low = 0;
    int32_t high = count;
    while (low < high) {
        const int32_t middle = low + (high - low) / 2;
        // The names are searched without regard to case, so the table has to be sorted the same
        // way. Of several equal names the first is found.
        if (CompareTextNoCase(FMap->Bookmark(middle).Name, name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == count) return -1;
    const TBookmarkEntry mark = FMap->Bookmark(low);
    // The search only gives the first name not below the one asked for, so it is compared once
    // more; a name that is not there returns -1.
    return CompareTextNoCase(mark.Name, name) == 0 ? static_cast<int32_t>(mark.Position) : -1;
}

int32_t TBookReader::GetSyncWordGroupCount() {
    RequireOpen();
    return FMap->SyncGroupCount();
}

TSyncWordGroupData TBookReader::GetSyncWordGroup(int32_t i) {
    RequireOpen();
    const TSyncWordGroup g = FMap->SyncGroup(i);
    // Unlike the book's other texts, group names are code-page text in a UTF-8 book too.
    return {Windows1252ToUtf8(g.Name), g.First, g.Last};
}

std::shared_ptr<ITOCReader> TBookReader::GetTOCReader() {
    if (!FTOCReader) NotAvailable("GetTOCReader");
    return FTOCReader;
}

std::shared_ptr<IToursReader> TBookReader::GetToursReader() {
    if (!FToursReader) NotAvailable("GetToursReader");
    return FToursReader;
}

std::shared_ptr<IMainTopics> TBookReader::GetMainTopics() {
    // Built when first asked for and then shared. Close drops the reader's copy, so the list is
    // built again for the next book.
    if (!FMainTopics) {
        RequireOpen();
        FMainTopics = std::make_shared<TMainTopics>(this);
    }
    return FMainTopics;
}

IReaderFeature* TBookReader::FindFeature(TReaderFeature feature) {
    switch (feature) {
        case TReaderFeature::rfScripture:
            // A closed reader answers as before: it opens again or raises.
            if (FMap && FMap->VerseCount() == 0 && FMap->RangeCount() == 0 &&
                FMap->PositionIndexCount() == 0)
                return nullptr;
            return static_cast<IScriptureReader*>(this);
        case TReaderFeature::rfDates:
            // Null means that the book has no dates. Otherwise the object still belongs to this
            // reader and goes with the next Close, so callers should ask again rather than keep
            // the pointer.
            return FDates && FDates->GetDateCount() > 0 ? FDates.get() : nullptr;
        case TReaderFeature::rfStrongs:
            return FStrongs && FStrongs->GetStrongsCount() > 0 ? FStrongs.get() : nullptr;
    }
    return nullptr;
}

IDatesReader& TBookReader::Dates() {
    RequireOpen();
    return *FDates;
}

IStrongsReader& TBookReader::Strongs() {
    RequireOpen();
    return *FStrongs;
}

bool TBookReader::ContainsPointer(const void* address) {
    // Tests the map file only, not the text file; a closed book contains no address.
    return FMapView != nullptr && address != nullptr && FMapView->View().Contains(address);
}

}  // namespace orinthe
