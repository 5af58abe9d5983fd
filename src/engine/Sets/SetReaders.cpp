/*
 * Makes the volumes of a set answer as one book by numbering their sections, positions, contents
 * entries and dates straight through. The manager takes each volume's counts from a cache, or
 * opens the volume once to count, and sums them into a base per volume. The set reader turns a set
 * number into a volume and a local number, asks that volume's reader, which is opened on first
 * use, and adds the base to the numbers it converts back. The opened volumes share one reader
 * state, and fetching a page sets the volume that later verse entry lookups refer to. The headword
 * list joins the volumes' rows and must be dropped before the volumes are closed.
 */
#include "engine/Sets/SetReaders.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/Books/FileOpeners.h"
#include "engine/Books/MapFiles.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Readers/ContentsReaders.h"
#include "engine/Readers/Readers.h"
#include "engine/Sets/SetFeatureReaders.h"
#include "engine/Sets/SetTOCReaders.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/LittleEndian.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/MorvaPaths.h"
#include "foundation/Text/LetterReplacement.h"
#include "foundation/Text/Unicode.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// Marked as not returning, so a function with a result may end on a call of it, as
// VolIndexFromPointer does.
[[noreturn]] void Fail(const std::string& message) {
    throw EInternalException(message);
}

[[noreturn]] void AssertionFailure() {
    Fail("Assertion failure");
}

// The DOS date-time of a file's last change, -1 when it is missing.
int32_t FileAge(const std::string& fileName) {
    const auto date = platform::FileDate(fileName);
    // The DOS form packs date and time into one 32-bit number, the size of the record's age field.
    return date ? platform::DateTimeToDosDateTime(*date) : -1;
}

// A record read from a file is used only when its counts can be summed as the bases need.
bool CountsAreSound(const TSetVolumeRecord& r) {
    // A negative count would make a later volume's base smaller than an earlier one's, and the
    // search in ToVolume needs bases that never fall. Dates, verses and the file age are not
    // summed, so they are not tested.
    for (int32_t count : {r.SectionCount, r.PositionCount, r.DateCount, r.EntryCount,
                          r.TopLevelCount, r.TourCount, r.StrongsCount})
        if (count < 0) return false;
    return true;
}

// Takes an unsigned char because a plain char may be signed: the UTF-8 byte 0xC3 would then read
// as -61, count as below 0x20 and be replaced.
bool IsUnsafeNameByte(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\';
}

// One file name made of the text: separators and control bytes become "_"; a name that is
// empty, only dots, or too long for the folder is refused (empty result).
std::string SafeFileNamePart(const std::string& text) {
    // Counted in bytes, not letters, and without the extension that SetCacheFileName adds
    // afterwards.
    constexpr size_t kMaxNameBytes = 200;
    std::string name;
    // Replacement comes before the tests: "a/b" becomes "a_b", and "../x" becomes ".._x", which is
    // kept because it is no longer only dots.
    for (char c : text) name += IsUnsafeNameByte(static_cast<unsigned char>(c)) ? '_' : c;
    if (name.empty() || name.size() > kMaxNameBytes) return {};
    // Catches "." and "..", which name folders.
    if (name.find_first_not_of('.') == std::string::npos) return {};
    return name;
}

// The sum arrives in 64 bits so that an overflow is seen before narrowing: two volumes of
// 2,000,000,000 positions give 4,000,000,000, above the 32-bit limit of 2,147,483,647.
int32_t CheckedSum(int64_t sum) {
    if (sum > std::numeric_limits<int32_t>::max())
        Fail("TSetVolumeMgr: the volumes of the set are too large to be numbered as one");
    return static_cast<int32_t>(sum);
}

// Year in the upper 16 bits, then a byte each for month and day, so comparing two packed numbers
// compares the dates. 15 March 2024 is 2024 * 65536 + 3 * 256 + 15 = 132645647.
int32_t PackDate(int32_t year, int32_t month, int32_t day) {
    return static_cast<int32_t>((static_cast<uint32_t>(year) << 16) |
                                ((static_cast<uint32_t>(month) & 0xFF) << 8) |
                                (static_cast<uint32_t>(day) & 0xFF));
}

// Book in the upper bits, then chapter and verse in a byte each: book 40 gives 40 * 65536 + 256 +
// 1 = 2621697.
TVerseRef VerseOne(int32_t book) {
    return static_cast<TVerseRef>((book << 16) | (1 << 8) | 1);
}

}  // namespace

// ---- The cache record

bool TSetVolumeRecord::HoldsBibleBook(int32_t book) const {
    if (book < 0 || book >= static_cast<int32_t>(kSetBibleBookBytes * 8)) return false;
    // One bit per book, lowest bit first: book 43 is bit 3 of byte 5, since 43 / 8 is 5 with 3
    // left over.
    return (BibleBooks[static_cast<size_t>(book / 8)] >> (book % 8) & 1) != 0;
}

void TSetVolumeRecord::AddBibleBook(int32_t book) {
    // A book outside the bit field is dropped silently, so MakeRecord can pass on whatever book a
    // reference normalises to.
    if (book < 0 || book >= static_cast<int32_t>(kSetBibleBookBytes * 8)) return;
    BibleBooks[static_cast<size_t>(book / 8)] |= static_cast<uint8_t>(1u << (book % 8));
}

// The order written here is the file format and must agree with the offsets in
// DecodeSetVolumeRecord. A change to one without the other makes old and new caches decode into
// the wrong fields.
std::string EncodeSetVolumeRecord(const TSetVolumeRecord& r) {
    std::string out;
    out.reserve(kSetVolumeRecordSize);
    for (int32_t v :
         {r.BookID.Pub, r.BookID.Book, r.FileAge, r.SectionCount, r.PositionCount, r.DateCount,
          r.FirstDate, r.EntryCount, r.TopLevelCount, r.FirstVerse, r.TourCount})
        AppendInt32(out, v);
    // The eleven numbers before take 44 bytes, so the book bits start at offset 44 and the number
    // after them at 55.
    for (uint8_t b : r.BibleBooks) out += static_cast<char>(b);
    AppendInt32(out, r.StrongsCount);
    return out;
}

TSetVolumeRecord DecodeSetVolumeRecord(std::string_view bytes) {
    // The length is tested before the reads at fixed offsets below; bytes beyond one record are
    // ignored.
    if (bytes.size() < kSetVolumeRecordSize) Fail("TSetVolumeMgr: a volume record is cut short");
    TSetVolumeRecord r;
    r.BookID.Pub = Int32At(bytes, 0);
    r.BookID.Book = Int32At(bytes, 4);
    r.FileAge = Int32At(bytes, 8);
    r.SectionCount = Int32At(bytes, 12);
    r.PositionCount = Int32At(bytes, 16);
    r.DateCount = Int32At(bytes, 20);
    r.FirstDate = Int32At(bytes, 24);
    r.EntryCount = Int32At(bytes, 28);
    r.TopLevelCount = Int32At(bytes, 32);
    r.FirstVerse = Int32At(bytes, 36);
    r.TourCount = Int32At(bytes, 40);
    for (size_t i = 0; i < kSetBibleBookBytes; ++i)
        r.BibleBooks[i] = static_cast<uint8_t>(bytes[44 + i]);
    r.StrongsCount = Int32At(bytes, 55);
    return r;
}

std::string SetCacheFileName(const TLibrarySet& set) {
    // The short name comes from a downloaded ".set" file: it names the cache only when it is a
    // plain file name, so the cache can never be written outside its folder.
    std::string name = SafeFileNamePart(set.ShortName);
    if (name.empty()) {
        // The set file's own name is the second choice and goes through the same cleaning as the
        // short name.
        const std::string stem = std::filesystem::path(set.FileName).stem().string();
        name = SafeFileNamePart(stem);
    }
    // Sets that end up with the same name share one cache file. IsCacheValid compares the book
    // ids, so records of another set's books are not taken over but counted anew.
    if (name.empty()) name = "set";
    return name + kSetCacheFileExt;
}

std::string SetCachePath(const TLibrarySet& set) {
    return SharedFilePath(kSetCacheFolderName, SetCacheFileName(set));
}

// ---- TSetVolumeMgr

TSetVolumeMgr::TSetVolumeMgr(TLibrarySetPtr set, std::shared_ptr<IBookReaderState> state,
                             const TLibraryBookList& books, TFileOpenerFactory openers)
    : FSet(std::move(set)), FState(std::move(state)), FOpeners(std::move(openers)) {
    if (!FSet) Fail("TSetVolumeMgr: no set");
    // OpenVolume hands this state to each volume's reader, so there must be one even when the
    // caller brings none.
    if (!FState) FState = std::make_shared<TBookReaderState>();
    FCachePath = SetCachePath(*FSet);
    for (const TBookID& id : FSet->Books) {
        // A book that the library does not list, or lists without a file, is skipped, and volume
        // indexes count only the rest: with books A, B and C and no B, C is volume 1.
        const TLibraryBookPtr book = books.FindByID(id);
        if (book && !book->FileName.empty()) AddBook(id, books);
    }
    // Comes after the last AddBook, because the cache is checked against the full list of volumes
    // and the bases are sums over it.
    InitCache(books);
}

namespace {
// Runs while the constructor's arguments are being worked out, so without a manager nothing of the
// object has been built when this throws. The constructor uses the list only until it returns.
const TLibraryBookList& ManagerBooks() {
    TLibraryManager* manager = LibraryManager();
    if (!manager) Fail("TSetVolumeMgr: there is no library manager");
    return manager->Books();
}
}  // namespace

TSetVolumeMgr::TSetVolumeMgr(TLibrarySetPtr set, std::shared_ptr<IBookReaderState> state)
    : TSetVolumeMgr(std::move(set), std::move(state), ManagerBooks()) {}

TSetVolumeMgr::~TSetVolumeMgr() {
    try {
        CloseVolumes();
    } catch (...) {
        // A destructor must not throw; the readers release their files as they go.
    }
}

// Called once for each reader that is opened, both for counting and for use. An empty factory
// means the ordinary file opener.
std::shared_ptr<IFileOpener> TSetVolumeMgr::NewOpener() const {
    return FOpeners ? FOpeners() : NewFileOpener();
}

// Fills in only the file name, the id and the age, which is what IsCacheValid compares with the
// stored records; the counts follow in LoadCacheFile. The order of the calls fixes the order of
// the volumes and so their share of the numbering.
void TSetVolumeMgr::AddBook(const TBookID& bookID, const TLibraryBookList& books) {
    const TLibraryBookPtr book = books.FindByID(bookID);
    if (!book) Fail("Bad BookID: TSetVolumeMgr.AddBook");
    TSetVolumeData volume;
    volume.FileName = book->FileName;
    volume.Stored.BookID = bookID;
    volume.Stored.FileAge = FileAge(book->FileName);
    FVolumes.push_back(std::move(volume));
}

// Either way FRecords is filled before LoadCacheFile runs: by the check when the file is good, by
// the counting when it is not. LoadCacheFile therefore reads memory, not the disk.
void TSetVolumeMgr::InitCache(const TLibraryBookList& books) {
    FCacheWasValid = IsCacheValid();
    if (!FCacheWasValid) CreateCacheFile(books);
    LoadCacheFile();
}

// Does more than test: on success it leaves the decoded records in FRecords, on failure it leaves
// FRecords empty. A cache passes only when size, book ids, file ages and counts all fit.
bool TSetVolumeMgr::IsCacheValid() {
    FRecords.clear();
    if (FVolumes.empty() || !platform::FileExists(FCachePath)) return false;
    std::string bytes;
    try {
        bytes = platform::ReadWholeFile(FCachePath);
    } catch (const platform::EFileError& e) {
        AddAppLog(std::string("The set cache could not be read and is made anew: ") + e.what());
        return false;
    }
    // Each record takes 55 + 4 = 59 bytes, so three volumes need 177. A set that gained or lost a
    // book fails here, before anything is decoded.
    if (bytes.size() != FVolumes.size() * kSetVolumeRecordSize) return false;
    std::vector<TSetVolumeRecord> records;
    for (size_t k = 0; k < FVolumes.size(); ++k) {
        const TSetVolumeRecord r = DecodeSetVolumeRecord(
            std::string_view(bytes).substr(k * kSetVolumeRecordSize, kSetVolumeRecordSize));
        const TSetVolumeRecord& expected = FVolumes[k].Stored;
        // Compared volume by volume, so the same books in another order are refused too: the bases
        // would belong to the wrong volumes. A changed file shows in its age.
        if (r.BookID != expected.BookID || r.FileAge != expected.FileAge) return false;
        if (!CountsAreSound(r)) return false;
        records.push_back(r);
    }
    // Handed over only after the last record has passed, so a cache that is good in part leaves
    // nothing behind.
    FRecords = std::move(records);
    return true;
}

// Opens the volume, counts, and closes it again. The id and the age are copied from AddBook's
// values, so a later IsCacheValid compares like with like.
TSetVolumeRecord TSetVolumeMgr::MakeRecord(const TSetVolumeData& volume,
                                           const TLibraryBookList& books) {
    if (!books.FindByID(volume.Stored.BookID)) Fail("Bad BookID: TSetVolumeMgr.AddBook");
    // A reader of its own: counting must not touch the shared state.
    TBookReader reader(std::make_shared<TBookReaderState>());
    reader.Open(volume.FileName, NewOpener(), volume.Stored.BookID);

    TSetVolumeRecord r;
    r.BookID = volume.Stored.BookID;
    r.FileAge = volume.Stored.FileAge;
    r.SectionCount = reader.GetSectionCount();
    r.PositionCount = reader.MapFile().TotalPositions();
    r.DateCount = reader.Dates().GetDateCount();
    // Without dates the packed first date keeps its default, and VolumeOfDate skips such a volume
    // by its count.
    if (r.DateCount > 0) {
        const TDateEntryRef first = reader.Dates().GetDateEntry(0);
        r.FirstDate = PackDate(reader.Dates().GetDateYear(first), first.Month, first.Day);
    }
    const std::shared_ptr<ITOCReader> toc = reader.GetTOCReader();
    r.EntryCount = toc->GetCount();
    // The parent -1 stands for the root of the contents, so this counts the entries without a
    // parent.
    r.TopLevelCount = toc->GetChildCount(-1);
    // Starts from book 1, 1:1 and lets the volume move it to a verse of its own; the result also
    // gives the lower end of the range of books tested below.
    TVerseRef firstVerse = VerseOne(1);
    reader.NormalizeLocation(firstVerse);
    r.FirstVerse = static_cast<int32_t>(firstVerse);
    r.TourCount = reader.GetToursReader()->GetTourCount();
    r.StrongsCount = reader.Strongs().GetStrongsCount();

    // The Bible books: those between the books that the first and the last reference
    // normalise to, where a book's own first verse stays in that book.
    const int32_t first = VerseRefBook(firstVerse);
    TVerseRef lastRef = VerseOne(kSetLastBibleBook);
    reader.NormalizeLocation(lastRef);
    const int32_t last = VerseRefBook(lastRef);
    // The two ends come out of normalising and need no further test; when they are the same book,
    // the same bit is set twice.
    r.AddBibleBook(first);
    r.AddBibleBook(last);
    // With ends 40 and 43 only 41 and 42 are tried. A book missing in between normalises into some
    // other book and gets no bit.
    for (int32_t b = first + 1; b < last; ++b) {
        TVerseRef ref = VerseOne(b);
        reader.NormalizeLocation(ref);
        if (VerseRefBook(ref) == b) r.AddBibleBook(b);
    }
    reader.Close();
    return r;
}

// Opens the volumes one after another, which makes the first opening of a large set slow; later
// openings use the file.
void TSetVolumeMgr::CreateCacheFile(const TLibraryBookList& books) {
    if (FVolumes.empty()) Fail("Addbook must be called before CreateCacheFile");
    std::vector<TSetVolumeRecord> records;
    std::string bytes;
    for (const TSetVolumeData& volume : FVolumes) {
        records.push_back(MakeRecord(volume, books));
        bytes += EncodeSetVolumeRecord(records.back());
    }
    // Set before any attempt to write, so LoadCacheFile works whether or not a file results.
    FRecords = std::move(records);
    // Without a shared folder the counts stay in memory.
    if (FCachePath.empty()) return;
    try {
        // The error code is not looked at: the write that follows decides whether there is a
        // cache.
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(FCachePath).parent_path(), ec);
        platform::WriteFileAtomic(FCachePath, bytes);
    } catch (const platform::EFileError& e) {
        // The counts are in memory; the next opening counts again.
        AddAppLog(std::string("The set cache was not written: ") + e.what() + " " + FCachePath);
    }
}

// Turns counts into bases. Two volumes of 100 and 50 sections get the bases 0 and 100, so section
// 20 of the second is section 120 of the set.
void TSetVolumeMgr::LoadCacheFile() {
    if (FRecords.size() != FVolumes.size()) AssertionFailure();
    int64_t sections = 0, positions = 0, entries = 0, topLevel = 0, dates = 0, strongs = 0;
    for (auto& list : FBookVolumes) list.clear();
    for (size_t k = 0; k < FVolumes.size(); ++k) {
        TSetVolumeData& v = FVolumes[k];
        const TSetVolumeRecord& r = FRecords[k];
        v.Stored = r;
        // The bases are taken before this volume's own counts are added below; the other way round
        // each volume would start at its own end.
        v.SectionBase = CheckedSum(sections);
        v.PositionBase = CheckedSum(positions);
        v.EntryBase = CheckedSum(entries);
        v.TopLevelBase = CheckedSum(topLevel);
        v.DateBase = CheckedSum(dates);
        v.StrongsBase = CheckedSum(strongs);
        v.FirstVerse = static_cast<TVerseRef>(r.FirstVerse);
        v.FirstDate = r.FirstDate;
        // The volumes are visited in rising order, so each book's list is rising too, and
        // VolumeOfVerse relies on that for its first and last choice. Book 0 is never listed.
        for (int32_t b = 1; b <= kSetLastBibleBook; ++b)
            if (r.HoldsBibleBook(b)) FBookVolumes[static_cast<size_t>(b)].push_back(int32_t(k));
        sections += r.SectionCount;
        positions += r.PositionCount;
        entries += r.EntryCount;
        topLevel += r.TopLevelCount;
        dates += r.DateCount;
        strongs += r.StrongsCount;
    }
    // The last volume's counts went into no base, so the totals are tested on their own. That lets
    // SectionCount and its kin add base and count without overflow.
    for (int64_t total : {sections, positions, entries, topLevel, dates, strongs})
        CheckedSum(total);
}

// Gives -1 for a book that is not a volume, including a book of the set that the constructor
// skipped.
int32_t TSetVolumeMgr::IndexOfVolume(const TBookID& bookID) const {
    for (size_t k = 0; k < FVolumes.size(); ++k)
        if (FVolumes[k].Stored.BookID == bookID) return static_cast<int32_t>(k);
    return -1;
}

const TSetVolumeData& TSetVolumeMgr::GetVolumeData(int32_t index) const {
    if (index < 0 || index >= VolumeCount())
        Fail("Volumes Index out of range " + std::to_string(index));
    return FVolumes[static_cast<size_t>(index)];
}

void TSetVolumeMgr::OpenVolume(int32_t index) {
    // Called only for its range check, before the index is used on the list below.
    GetVolumeData(index);
    TSetVolumeData& v = FVolumes[static_cast<size_t>(index)];
    if (v.Reader) return;
    auto reader = std::make_shared<TBookReader>(FState);
    // The reader goes into the volume's fields only after Open has succeeded, so a failed opening
    // leaves the volume closed and the next request tries again.
    reader->Open(v.FileName, NewOpener(), v.Stored.BookID);
    // A reader opened late has missed earlier calls of SetAbsoluteStylesheets, so it gets the
    // remembered setting here.
    reader->SetAbsoluteStylesheets(FAbsoluteStylesheets);
    // Both fields hold the same reader: one as the book reader, for verses and the map file, the
    // other as the general interface. CloseVolumes must clear both.
    v.BookReader = reader;
    v.Reader = reader;
}

std::shared_ptr<IBookReader> TSetVolumeMgr::GetVolumeReader(int32_t index) {
    OpenVolume(index);
    return FVolumes[static_cast<size_t>(index)].Reader;
}

std::shared_ptr<TBookReader> TSetVolumeMgr::GetVolumeBookReader(int32_t index) {
    OpenVolume(index);
    return FVolumes[static_cast<size_t>(index)].BookReader;
}

std::shared_ptr<ITOCReader> TSetVolumeMgr::GetVolumeTOCReader(int32_t index) {
    return GetVolumeReader(index)->GetTOCReader();
}

void TSetVolumeMgr::CloseVolumes() {
    for (TSetVolumeData& v : FVolumes) {
        if (!v.Reader) continue;
        // The local pointer keeps the reader alive until it is closed, while the volume already
        // counts as closed. A later request opens a new reader.
        const std::shared_ptr<IBookReader> reader = std::move(v.Reader);
        v.Reader.reset();
        v.BookReader.reset();
        reader->Close();
    }
}

// Answers from the stored counts, so no volume is opened for it.
bool TSetVolumeMgr::HasTours() const {
    return std::any_of(FVolumes.begin(), FVolumes.end(),
                       [](const TSetVolumeData& v) { return v.Stored.TourCount > 0; });
}

// Changes the volumes that are open now and keeps the value for those OpenVolume opens later.
void TSetVolumeMgr::SetAbsoluteStylesheets(bool on) {
    FAbsoluteStylesheets = on;
    for (TSetVolumeData& v : FVolumes)
        if (v.Reader) v.Reader->SetAbsoluteStylesheets(on);
}

int32_t TSetVolumeMgr::SectionCount() const {
    // The last volume's base plus its own count is the total: base 100 and 50 sections make 150.
    // The totals below work the same way.
    return FVolumes.empty() ? 0 : FVolumes.back().SectionBase + FVolumes.back().Stored.SectionCount;
}

int32_t TSetVolumeMgr::PositionCount() const {
    return FVolumes.empty() ? 0
                            : FVolumes.back().PositionBase + FVolumes.back().Stored.PositionCount;
}

int32_t TSetVolumeMgr::EntryCount() const {
    return FVolumes.empty() ? 0 : FVolumes.back().EntryBase + FVolumes.back().Stored.EntryCount;
}

int32_t TSetVolumeMgr::DateCount() const {
    return FVolumes.empty() ? 0 : FVolumes.back().DateBase + FVolumes.back().Stored.DateCount;
}

int32_t TSetVolumeMgr::StrongsCount() const {
    return FVolumes.empty() ? 0 : FVolumes.back().StrongsBase + FVolumes.back().Stored.StrongsCount;
}

int32_t TSetVolumeMgr::TopLevelCount() const {
    return FVolumes.empty() ? 0
                            : FVolumes.back().TopLevelBase + FVolumes.back().Stored.TopLevelCount;
}

// The member pointer picks the numbering to search. With bases 0 and 100, number 120 gives volume
// 1 and is changed to 20. The callers make sure first that there is a volume, since the result is
// used as an index at once.
int32_t TSetVolumeMgr::ToVolume(int32_t& number, int32_t TSetVolumeData::*base) const {
    const int32_t v = FloorIndex(VolumeCount(), number,
                                 [&](int32_t i) { return FVolumes[static_cast<size_t>(i)].*base; });
    number -= FVolumes[static_cast<size_t>(v)].*base;
    return v;
}

// Replaces the argument by the volume's own number; a caller that still needs the set number must
// pass a copy. A set without volumes has the count 0, so every number is refused. The position,
// entry and date versions follow the same rule.
int32_t TSetVolumeMgr::SectionToVolume(int32_t& section) const {
    if (section < 0 || section >= SectionCount()) AssertionFailure();
    return ToVolume(section, &TSetVolumeData::SectionBase);
}

int32_t TSetVolumeMgr::PositionToVolume(int32_t& position) const {
    if (position < 0 || position >= PositionCount()) AssertionFailure();
    return ToVolume(position, &TSetVolumeData::PositionBase);
}

int32_t TSetVolumeMgr::EntryToVolume(int32_t& entry) const {
    if (entry < 0 || entry >= EntryCount()) AssertionFailure();
    return ToVolume(entry, &TSetVolumeData::EntryBase);
}

int32_t TSetVolumeMgr::DateToVolume(int32_t& dateIndex) const {
    if (dateIndex < 0 || dateIndex >= DateCount()) AssertionFailure();
    return ToVolume(dateIndex, &TSetVolumeData::DateBase);
}

int32_t TSetVolumeMgr::TopLevelToVolume(int32_t& index) const {
    // No upper limit is applied here: an index past the total falls into the last volume, with a
    // local number past that volume's count.
    if (index < 0 || FVolumes.empty()) AssertionFailure();
    return ToVolume(index, &TSetVolumeData::TopLevelBase);
}

const std::vector<int32_t>& TSetVolumeMgr::BookVolumes(int32_t book) const {
    // Gives the function something to refer to for numbers that have no list.
    static const std::vector<int32_t> none;
    if (book < 1 || book > kSetLastBibleBook) return none;
    return FBookVolumes[static_cast<size_t>(book)];
}

// A book held by several volumes (a Bible book split across volumes) is served by the volume in
// which the verse normalises to itself; failing that, by the last volume that still keeps the
// book. A book no volume holds, and a reference to no book or to a book beyond 84 (links in
// pages may carry anything), go to volume 0, which answers as any single book would.
int32_t TSetVolumeMgr::VolumeOfVerse(TVerseRef ref) {
    const int32_t book = VerseRefBook(ref);
    const std::vector<int32_t>& list = BookVolumes(book);
    if (list.empty()) return 0;
    // With a single holder the answer is known without opening a volume.
    if (list.size() == 1) return list.front();
    int32_t candidate = -1;
    for (int32_t v : list) {
        // Normalising changes its argument, so each volume gets a fresh copy of the reference that
        // was asked for.
        TVerseRef copy = ref;
        GetVolumeBookReader(v)->NormalizeLocation(copy);
        if (VerseRefBook(copy) != book) continue;
        // Overwritten in each round that keeps the book, which is why the last such volume wins
        // when there is no exact match.
        candidate = v;
        if (VerseRefChapter(copy) == VerseRefChapter(ref) &&
            VerseRefVerse(copy) == VerseRefVerse(ref))
            return v;
    }
    return candidate >= 0 ? candidate : list.front();
}

int32_t TSetVolumeMgr::VolumeOfDate(int32_t year, int32_t month, int32_t day) const {
    // Volumes of a devotional without years store year 0 in their first dates; the caller's
    // year (today's) must not push every date into the last volume then.
    bool years = false;
    // One volume whose first date carries a year is enough for years to count in the whole set.
    for (const TSetVolumeData& v : FVolumes)
        if (v.Stored.DateCount > 0 && (v.FirstDate >> 16) != 0) years = true;
    // Without years 15 March becomes 3 * 256 + 15 = 783. Against first dates of 1 January (257)
    // and 1 July (1793) that picks the first volume.
    const int32_t key = years ? PackDate(year, month, day) : PackDate(0, month, day);
    // A day before all the first dates stays with volume 0.
    int32_t found = 0;
    for (int32_t i = 0; i < VolumeCount(); ++i) {
        const TSetVolumeData& v = FVolumes[static_cast<size_t>(i)];
        if (v.Stored.DateCount <= 0) continue;
        const int32_t first = years ? v.FirstDate : (v.FirstDate & 0xFFFF);
        // There is no early end: the highest volume that starts at or before the day is taken, so
        // volumes are expected in the order of their dates.
        if (first <= key) found = i;
    }
    return found;
}

// Entries carry an address inside the file of the volume that made them, and that identifies the
// volume. Only open volumes are asked, so an entry kept past CloseVolumes can no longer be placed.
int32_t TSetVolumeMgr::VolIndexFromPointer(const void* address) {
    for (size_t k = 0; k < FVolumes.size(); ++k)
        if (FVolumes[k].Reader && FVolumes[k].Reader->ContainsPointer(address))
            return static_cast<int32_t>(k);
    Fail("VolIndexFromPointer matched no volume!");
}

int32_t TSetVolumeMgr::VolumeSectionToSet(int32_t section, int32_t volume) const {
    const TSetVolumeData& v = GetVolumeData(volume);
    // -1 is the readers' answer for "none" and must stay -1; with a base added it would look like
    // a real section of the volume before.
    if (section == -1) return -1;
    if (section < 0 || section >= v.Stored.SectionCount) AssertionFailure();
    return section + v.SectionBase;
}

int32_t TSetVolumeMgr::VolumePositionToSet(int32_t position, int32_t volume) const {
    const TSetVolumeData& v = GetVolumeData(volume);
    if (position == -1) return -1;
    // A position equal to the volume's count is refused as well, because after conversion it would
    // be the first position of the next volume.
    if (position < 0 || position >= v.Stored.PositionCount) AssertionFailure();
    return position + v.PositionBase;
}

int32_t TSetVolumeMgr::VolumeEntryToSet(int32_t entry, int32_t volume) const {
    const TSetVolumeData& v = GetVolumeData(volume);
    if (entry == -1) return -1;
    if (entry < 0 || entry >= v.Stored.EntryCount) AssertionFailure();
    return entry + v.EntryBase;
}

bool TSetVolumeMgr::IsPositionInVolume(int32_t position, int32_t volume) const {
    // Expects a position local to the volume, not one of the set; a negative one is simply not in
    // it.
    return position >= 0 && position < GetVolumeData(volume).Stored.PositionCount;
}

// ---- TSetReader

TSetReader::TSetReader(TLibrarySetPtr set, TLibraryBookPtr book, const TLibraryBookList& books,
                       TFileOpenerFactory openers)
    : FSet(std::move(set)), FBook(std::move(book)), FState(std::make_shared<TBookReaderState>()) {
    // Built first, because each companion below takes a share in the manager and so keeps it
    // alive.
    FVolumeMgr = std::make_shared<TSetVolumeMgr>(FSet, FState, books, std::move(openers));
    FTOCReader = std::make_shared<TSetTOCReader>(FVolumeMgr);
    FToursReader = std::make_shared<TSetToursReader>(FVolumeMgr);
    FDates = NewSetDatesReader(FVolumeMgr);
    FStrongs = NewSetStrongsReader(FVolumeMgr);
}

TSetReader::TSetReader(TLibrarySetPtr set, TLibraryBookPtr book)
    : TSetReader(std::move(set), std::move(book), ManagerBooks()) {}

TSetReader::~TSetReader() = default;

// The reference points to a reader the manager owns and is good only until the volumes are closed.
IBookReader& TSetReader::Volume(int32_t index) {
    return *FVolumeMgr->GetVolumeReader(index);
}

IScriptureReader& TSetReader::Verses(int32_t index) {
    return *FVolumeMgr->GetVolumeBookReader(index);
}

// Only remembers the name and the opener. The volumes are opened by the manager, with its own
// openers, when they are first needed.
void TSetReader::Open(const std::string& fileName, std::shared_ptr<IFileOpener> opener,
                      const TBookID& /*bookID*/) {
    FFileName = fileName;
    FOpener = std::move(opener);
}

void TSetReader::Close() {
    // The headword list reads the volumes' files in place.
    FMainTopics.reset();
    // The manager keeps its records and bases, so the set can still be numbered, and its volumes
    // open again on the next request.
    FVolumeMgr->CloseVolumes();
}

// Sections and pages

int32_t TSetReader::GetSectionCount() {
    return FVolumeMgr->SectionCount();
}

int32_t TSetReader::SectionFromPosition(int32_t position) {
    // Has to be a statement of its own: it changes the position to the volume's number, which the
    // next line passes on. Most methods below follow this pattern.
    const int32_t v = FVolumeMgr->PositionToVolume(position);
    return FVolumeMgr->VolumeSectionToSet(Volume(v).SectionFromPosition(position), v);
}

int32_t TSetReader::GetHeadSection(int32_t section) {
    const int32_t v = FVolumeMgr->SectionToVolume(section);
    return FVolumeMgr->VolumeSectionToSet(Volume(v).GetHeadSection(section), v);
}

int32_t TSetReader::GetSectionStart(int32_t section) {
    const int32_t v = FVolumeMgr->SectionToVolume(section);
    return FVolumeMgr->VolumePositionToSet(Volume(v).GetSectionStart(section), v);
}

int32_t TSetReader::GetSectionEnd(int32_t section) {
    const int32_t v = FVolumeMgr->SectionToVolume(section);
    return FVolumeMgr->VolumePositionToSet(Volume(v).GetSectionEnd(section), v);
}

int32_t TSetReader::GetPageSize(int32_t section, std::string_view headExtra,
                                std::string_view bodyAttributes) {
    const int32_t v = FVolumeMgr->SectionToVolume(section);
    // A size is the same in both numberings, so nothing is converted back.
    return Volume(v).GetPageSize(section, headExtra, bodyAttributes);
}

int32_t TSetReader::GetPage(int32_t section, std::string& page, std::string_view headExtra,
                            std::string_view bodyAttributes) {
    const int32_t v = FVolumeMgr->SectionToVolume(section);
    const int32_t length = Volume(v).GetPage(section, page, headExtra, bodyAttributes);
    // Set only after the page has been delivered, so a failure leaves the former volume in place
    // for GetVerseEntryLocation.
    FCurrentVolume = v;
    return length;
}

std::string TSetReader::GetAnchorName(int32_t position) {
    const int32_t v = FVolumeMgr->PositionToVolume(position);
    return Volume(v).GetAnchorName(position);
}

bool TSetReader::StepSections(int32_t& section, int32_t count) {
    const int32_t last = FVolumeMgr->VolumeCount() - 1;
    while (count != 0) {
        int32_t local = section;
        const int32_t v = FVolumeMgr->SectionToVolume(local);
        const bool done = Volume(v).StepSections(local, count);
        section = FVolumeMgr->VolumeSectionToSet(local, v);
        if (done) return true;
        if (count > 0) {
            // The next volume begins with a head block, which is no step.
            if (v == last || section + 1 >= FVolumeMgr->SectionCount()) return false;
            section += 1;
        } else {
            // The last section of the volume before is one step.
            if (v == 0 || section < 1) return false;
            section -= 1;
            count += 1;
        }
    }
    return true;
}

int32_t TSetReader::WriteHeadBlock(int32_t headSection, std::string& buffer) {
    const int32_t v = FVolumeMgr->SectionToVolume(headSection);
    return Volume(v).WriteHeadBlock(headSection, buffer);
}

TBibleRanges TSetReader::GetSectionRanges(int32_t section) {
    const int32_t v = FVolumeMgr->SectionToVolume(section);
    // The result holds verse references, which mean the same in each volume and need no base.
    return Verses(v).GetSectionRanges(section);
}

// Verses and positions

bool TSetReader::LocationToPosition(TVerseRef ref, int32_t& position) {
    const int32_t v = FVolumeMgr->VolumeOfVerse(ref);
    // Starts as "none", which passes through the conversion below unchanged if the volume does not
    // set it.
    int32_t local = -1;
    const bool found = Verses(v).LocationToPosition(ref, local);
    // Written even when the verse was not found, so the caller receives whatever position the
    // volume gave.
    position = FVolumeMgr->VolumePositionToSet(local, v);
    return found;
}

bool TSetReader::GetRangePositions(const TBibleRanges& ranges, std::vector<int32_t>& positions,
                                   bool onlyTest) {
    bool result = false;
    // A range may run across several volumes, so each one is asked. The results are added to the
    // caller's list, which is not emptied first.
    for (int32_t v = 0; v < FVolumeMgr->VolumeCount(); ++v) {
        std::vector<int32_t> found;
        if (!Verses(v).GetRangePositions(ranges, found, onlyTest)) continue;
        // For a mere test the first volume that has something settles it, and the caller's list
        // stays untouched.
        if (onlyTest) return true;
        for (int32_t p : found) positions.push_back(FVolumeMgr->VolumePositionToSet(p, v));
        result = true;
    }
    return result;
}

bool TSetReader::ContainsRanges(const TBibleRanges& ranges) {
    std::vector<int32_t> unused;
    return GetRangePositions(ranges, unused, true);
}

// Here n counts within the volume of the page fetched last, so GetPage has to come first. The
// version below picks the volume by a section instead.
TVerseRef TSetReader::GetVerseEntryLocation(int32_t n) {
    return Verses(FCurrentVolume).GetVerseEntryLocation(n);
}

TVerseRef TSetReader::GetVerseEntryLocation(int32_t section, int32_t n) {
    const int32_t v = FVolumeMgr->SectionToVolume(section);
    return Verses(v).GetVerseEntryLocation(n);
}

int32_t TSetReader::GetVerseEntryIndex(int32_t position) {
    const int32_t v = FVolumeMgr->PositionToVolume(position);
    // The index stays the volume's own; no base is added to it.
    return Verses(v).GetVerseEntryIndex(position);
}

// The position goes in as the place to look up and, with advance, comes out as the next unit, or
// -1 when no volume has one left. The range returned belongs to the place that was passed in.
TVerseRange TSetReader::PositionToLocation(int32_t& position, bool advance) {
    int32_t local = position;
    const int32_t v = FVolumeMgr->PositionToVolume(local);
    const TVerseRange range = Verses(v).PositionToLocation(local, advance);
    position = FVolumeMgr->VolumePositionToSet(local, v);
    // After a volume's last unit the next unit is the first one of a later volume.
    if (advance && local == -1) {
        for (int32_t w = v + 1; w < FVolumeMgr->VolumeCount(); ++w) {
            // A volume without indexed units is passed over. If volume 0 is at its end, volume 1
            // has no units and volume 2 starts at 1500, position 0 of volume 2 gives 1500.
            if (FVolumeMgr->GetVolumeBookReader(w)->MapFile().PositionIndexCount() == 0) continue;
            int32_t first = 0;
            Verses(w).PositionToLocation(first, false);
            position = FVolumeMgr->VolumePositionToSet(first, w);
            break;
        }
    }
    return range;
}

int32_t TSetReader::FindVersePosition(TVerseRef ref) {
    const int32_t v = FVolumeMgr->VolumeOfVerse(ref);
    return FVolumeMgr->VolumePositionToSet(Verses(v).FindVersePosition(ref), v);
}

bool TSetReader::NormalizeLocation(TVerseRef& ref) {
    // The volume is chosen first and the reference is moved only within it, not on into a
    // neighbouring volume.
    const int32_t v = FVolumeMgr->VolumeOfVerse(ref);
    return Verses(v).NormalizeLocation(ref);
}

TVerseLocation TSetReader::GetScrollRange(int32_t position, int32_t kind) {
    const int32_t v = FVolumeMgr->PositionToVolume(position);
    TVerseLocation location = Verses(v).GetScrollRange(position, kind);
    // Only this field is a position of the set; the rest of the location is passed on as it came.
    location.Position = FVolumeMgr->VolumePositionToSet(location.Position, v);
    return location;
}

int32_t TSetReader::GetVerseEnd(int32_t position) {
    const int32_t v = FVolumeMgr->PositionToVolume(position);
    return FVolumeMgr->VolumePositionToSet(Verses(v).GetVerseEnd(position), v);
}

// Hits and markup

std::string TSetReader::GetRangeText(const TVerseRange& range) {
    // The start of the range alone chooses the volume, and that volume gets the whole range,
    // wherever it ends.
    const int32_t v = FVolumeMgr->VolumeOfVerse(range.Start);
    return Verses(v).GetRangeText(range);
}

std::string TSetReader::GetRangeTextEx(const TVerseRange& range, bool wholeSection, bool keep) {
    const int32_t v = FVolumeMgr->VolumeOfVerse(range.Start);
    return Verses(v).GetRangeTextEx(range, wholeSection, keep);
}

std::string TSetReader::GetHitsText(const TOccurrenceList& list, bool wholeSection, bool keep) {
    std::string text;
    int32_t i = 0;
    const int32_t count = list.Count();
    // Cuts the list into runs of neighbouring hits in one volume. If volume 0 has 1000 positions,
    // the hits 10, 990 and 1005 become 10 and 990 for volume 0, then 5 for volume 1. The text
    // keeps the order of the list.
    while (i < count) {
        int32_t local = list[i].Position;
        const int32_t v = FVolumeMgr->PositionToVolume(local);
        const int32_t base = FVolumeMgr->GetVolumeData(v).PositionBase;
        TOccurrenceList part(FVolumeMgr->GetVolumeID(v));
        for (; i < count; ++i) {
            // A copy, so the caller's list keeps its set positions.
            TOccurrence occurrence = list[i];
            // The first hit of a run chose the volume and so always belongs to it; each round
            // therefore takes at least one hit and the outer loop comes to an end.
            if (!FVolumeMgr->IsPositionInVolume(occurrence.Position - base, v)) break;
            occurrence.Position -= base;
            part.Add(occurrence);
        }
        text += Volume(v).GetHitsText(part, wholeSection, keep);
    }
    return text;
}

// Companions

std::shared_ptr<ITOCReader> TSetReader::GetTOCReader() {
    return FTOCReader;
}

std::shared_ptr<IToursReader> TSetReader::GetToursReader() {
    return FToursReader;
}

std::shared_ptr<IMainTopics> TSetReader::GetMainTopics() {
    // Made on first request because building it opens all the volumes. It refers back to this
    // reader, so it must not be used after the reader is gone.
    if (!FMainTopics) FMainTopics = std::make_shared<TSetMainTopics>(*this, FVolumeMgr);
    return FMainTopics;
}

int32_t TSetReader::GetBookmarkPosition(std::string_view name) {
    for (int32_t v = 0; v < FVolumeMgr->VolumeCount(); ++v) {
        const int32_t position = Volume(v).GetBookmarkPosition(name);
        if (position >= 0) return position;
    }
    return -1;
}

IReaderFeature* TSetReader::FindFeature(TReaderFeature feature) {
    switch (feature) {
        case TReaderFeature::rfScripture:
            // One book held by any volume makes the whole set scripture. The lists come from the
            // stored records, so asking opens nothing.
            for (int32_t book = 1; book <= kSetLastBibleBook; ++book)
                if (!FVolumeMgr->BookVolumes(book).empty())
                    return static_cast<IScriptureReader*>(this);
            return nullptr;
        case TReaderFeature::rfDates:
            return FVolumeMgr->DateCount() > 0 ? FDates.get() : nullptr;
        case TReaderFeature::rfStrongs:
            return FVolumeMgr->StrongsCount() > 0 ? FStrongs.get() : nullptr;
    }
    return nullptr;
}

// Gives a reader even when the set has no dates; FindFeature is the call that tells whether there
// are any.
IDatesReader& TSetReader::Dates() {
    return *FDates;
}

IStrongsReader& TSetReader::Strongs() {
    return *FStrongs;
}

// ISetReader

int32_t TSetReader::VolumeIndexOf(const TBookID& bookID) {
    return FVolumeMgr->IndexOfVolume(bookID);
}

TBookID TSetReader::GetVolumeIDAt(int32_t position) {
    return FVolumeMgr->GetVolumeID(FVolumeMgr->PositionToVolume(position));
}

// Takes the volume first, while the manager takes it second. Both are plain numbers, so the
// compiler does not notice a mix-up; the same goes for IsPositionInVolume below.
int32_t TSetReader::VolumeToSetPosition(int32_t volume, int32_t position) {
    return FVolumeMgr->VolumePositionToSet(position, volume);
}

bool TSetReader::IsPositionInVolume(int32_t volume, int32_t position) {
    return FVolumeMgr->IsPositionInVolume(position, volume);
}

int32_t TSetReader::SetToVolumePosition(int32_t position) {
    // Called for its effect on the argument, which becomes the volume's own position; the volume
    // index is not needed.
    FVolumeMgr->PositionToVolume(position);
    return position;
}

TVerseRef TSetReader::GetVolumeFirstVerse(int32_t volume) {
    return FVolumeMgr->GetFirstVerse(volume);
}

int32_t TSetReader::VolumeOfTOCEntry(int32_t& entry) {
    // The caller's variable is changed too and holds the volume's own entry number afterwards.
    return FVolumeMgr->EntryToVolume(entry);
}

std::string TSetReader::GetVolumeHitsText(int32_t volume, const TOccurrenceList& list) {
    // The list must already hold the volume's own positions; unlike GetHitsText, nothing is
    // converted here.
    return Volume(volume).GetHitsText(list, false, false);
}

// ---- TSetMainTopics

namespace {

bool SameNameNoCase(const std::string& a, const std::string& b) {
    return CaseFold(a) == CaseFold(b);
}

}  // namespace

TSetMainTopics::TSetMainTopics(TSetReader& reader, std::shared_ptr<TSetVolumeMgr> mgr)
    : FReader(reader), FMgr(std::move(mgr)), FBookID(reader.GetBookID()) {
    FFromContents = true;
    // A single volume with headwords turns the whole list to headwords, and the volumes without
    // any then add no rows. Only when none has them do the rows come from the contents.
    for (int32_t v = 0; v < FMgr->VolumeCount(); ++v)
        if (FMgr->GetVolumeBookReader(v)->MapFile().HasHeadwords()) FFromContents = false;
    if (FFromContents) {
        // A selected group counts the set contents' groups, so the list shows those; each is
        // named, as a single book's are, by the caption of its first entry.
        const std::shared_ptr<ITOCReader> toc = FReader.GetTOCReader();
        for (int32_t g = 0; g < toc->GetGroupCount(); ++g)
            FGroups.push_back({toc->GetCaption(static_cast<int32_t>(toc->GetGroup(g).FirstEntry)),
                               0, FMgr->VolumeCount() - 1});
    } else {
        for (int32_t v = 0; v < FMgr->VolumeCount(); ++v) {
            const std::shared_ptr<IMainTopics> topics = FMgr->GetVolumeReader(v)->GetMainTopics();
            for (int32_t g = 0; g < topics->GetGroupCount(); ++g) {
                const std::string name = topics->GetGroupName(g);
                const auto it = std::find_if(FGroups.begin(), FGroups.end(), [&](const TGroup& e) {
                    return SameNameNoCase(e.Name, name);
                });
                // Groups of the same name become one across volumes. With "A" and "B" in volume 0
                // and "b" and "C" in volume 1, the list is A for volume 0, B for 0 to 1 and C for
                // 1; the first spelling stays.
                if (it != FGroups.end())
                    it->LastVolume = v;
                else
                    FGroups.push_back({name, v, v});
            }
        }
    }
    // Comes last, because loading the rows reads the groups and the choice of source made above.
    Load();
}

std::string TSetMainTopics::RowText(const TRow& row) const {
    return HeadwordText(row.Name, row.UTF8);
}

// Returns the rows instead of storing them, so FindByPosition can read the other groups without
// disturbing the list on show. A negative group means all rows.
TSetMainTopics::TLoadedRows TSetMainTopics::LoadRows(int32_t group) {
    TLoadedRows result;
    bool groups = false;
    if (FFromContents) {
        const std::shared_ptr<ITOCReader> toc = FReader.GetTOCReader();
        const int32_t groupCount = toc->GetGroupCount();
        groups = groupCount > 0;
        int64_t first = 0, last = INT64_MAX;
        if (groups && group >= 0) {
            if (group >= groupCount) Fail("GroupIndex out of range");
            const TTOCGroup g = toc->GetGroup(group);
            first = g.FirstEntry;
            last = g.LastEntry;
        }
        // Each volume's topic entries in the order of its name index.
        for (int32_t v = 0; v < FMgr->VolumeCount(); ++v) {
            const std::shared_ptr<TBookReader> volume = FMgr->GetVolumeBookReader(v);
            const TContentsBlock contents = volume->MapFile().Contents();
            const int32_t base = FMgr->GetVolumeData(v).EntryBase;
            const bool utf8 = volume->IsUTF8();
            for (int32_t k = 0; k < contents.Count(); ++k) {
                const auto entry = static_cast<int32_t>(contents.NameIndex(k));
                // The group's limits are set numbers and inclusive, while the entry is the
                // volume's own. With base 300 and a group from 300 to 349, local entry 10 counts
                // as 310 and is taken.
                if (entry + base < first || entry + base > last) continue;
                if (!contents.Entry(entry).IsTopic()) continue;
                const auto position = static_cast<int32_t>(contents.EntryPosition(entry));
                result.Rows.push_back(
                    {FMgr->VolumePositionToSet(position, v), contents.EntryName(entry), utf8});
            }
        }
    } else {
        groups = !FGroups.empty();
        const bool selected = groups && group >= 0;
        if (selected && group >= static_cast<int32_t>(FGroups.size()))
            Fail("GroupIndex out of range");
        for (int32_t v = 0; v < FMgr->VolumeCount(); ++v) {
            const std::shared_ptr<TBookReader> volume = FMgr->GetVolumeBookReader(v);
            const TMapFile& map = volume->MapFile();
            if (!map.HasHeadwords()) continue;
            // With no headwords the last index is -1 and the loop below does not run.
            int64_t first = 0, last = map.HeadwordCount() - 1;
            // A volume without groups of its own is not narrowed down and adds all its headwords,
            // whichever group is selected.
            if (selected && map.SyncGroupCount() > 0) {
                const std::string& wanted = FGroups[static_cast<size_t>(group)].Name;
                int32_t own = -1;
                for (int32_t g = 0; g < volume->GetSyncWordGroupCount() && own < 0; ++g)
                    if (SameNameNoCase(volume->GetSyncWordGroup(g).Name, wanted)) own = g;
                // The volume has groups, but not this one, so it adds nothing.
                if (own < 0) continue;
                const TSyncWordGroup g = map.SyncGroup(own);
                first = g.First;
                // Keeps a group that claims more rows than there are headwords from reading past
                // the last one.
                last = std::min<int64_t>(g.Last, last);
            }
            const bool utf8 = volume->IsUTF8();
            for (int64_t i = first; i <= last; ++i) {
                const THeadwordEntry h = map.Headword(static_cast<int32_t>(i));
                result.Rows.push_back(
                    {FMgr->VolumePositionToSet(static_cast<int32_t>(h.Position), v), h.Text, utf8});
            }
        }
    }
    std::vector<std::string_view> names;
    names.reserve(result.Rows.size());
    for (const TRow& row : result.Rows) names.push_back(row.Name);
    result.Numbered = std::any_of(names.begin(), names.end(), IsNumberedHeadword);
    // An empty sort order means that the rows are shown as loaded. That is the case without
    // numbered headwords, and for the full list of a set that has groups.
    if (!result.Numbered || (groups && group < 0)) return result;

    std::vector<std::string> texts;
    texts.reserve(result.Rows.size());
    for (const TRow& row : result.Rows) texts.push_back(RowText(row));
    result.SortOrder = NumberedHeadwordOrder(names, texts);
    return result;
}

// The filter and the search order hold indexes into the rows, so they must be dropped whenever the
// rows change. The position index stays, since it covers all groups whichever one is shown.
void TSetMainTopics::Load() {
    TLoadedRows loaded = LoadRows(FGroup);
    FRows = std::move(loaded.Rows);
    FSortOrder = std::move(loaded.SortOrder);
    FFilter = "*";
    FFilteredRows.clear();
    FSearchOrder.clear();
    FSearchOrderReady = false;
}

void TSetMainTopics::SetGroup(int32_t group) {
    // Choosing the current group again does nothing, so its filter survives; a real change goes
    // through Load, which clears it.
    if (group != FGroup) ReloadWithGroup(FGroup, group, [this] { Load(); });
}

int32_t TSetMainTopics::GetCount() {
    if (FFilter == "*") return static_cast<int32_t>(FRows.size());
    return static_cast<int32_t>(FFilteredRows.size());
}

// Turns a row as shown into an index into FRows, or -1 when it is out of range. With the sort
// order 2, 0, 1, shown row 0 is index 2. Raw order leaves out the sort order, not the filter.
int32_t TSetMainTopics::MapRow(int32_t row, bool rawOrder) const {
    if (!FSortOrder.empty() && FFilter == "*" && !rawOrder) {
        if (row < 0 || row >= static_cast<int32_t>(FSortOrder.size())) return -1;
        row = FSortOrder[static_cast<size_t>(row)];
    }
    // Filtered rows already hold indexes into FRows, so the sort order plays no part while a
    // filter is set.
    if (FFilter != "*") {
        if (row < 0 || row >= static_cast<int32_t>(FFilteredRows.size())) return -1;
        row = FFilteredRows[static_cast<size_t>(row)];
    }
    if (row < 0 || row >= static_cast<int32_t>(FRows.size())) return -1;
    return row;
}

std::string_view TSetMainTopics::GetName(int32_t row) {
    const int32_t r = MapRow(row, false);
    return r < 0 ? std::string_view() : FRows[static_cast<size_t>(r)].Name;
}

std::string TSetMainTopics::GetCaption(int32_t row, bool rawOrder) {
    const int32_t r = MapRow(row, rawOrder);
    return r < 0 ? std::string() : ReplaceUnsupportedLetters(RowText(FRows[size_t(r)]));
}

int32_t TSetMainTopics::GetPosition(int32_t row) {
    const int32_t r = MapRow(row, false);
    return r < 0 ? -1 : FRows[static_cast<size_t>(r)].Position;
}

// Goes from a filtered row back to its place in the unfiltered list. With the sort order 2, 0, 1,
// a match at index 0 is shown there as row 1. Without a filter the row is returned unchecked.
int32_t TSetMainTopics::GetFullListRow(int32_t row) {
    if (FFilter == "*") return row;
    if (row < 0 || row >= static_cast<int32_t>(FFilteredRows.size())) return -1;
    row = FFilteredRows[static_cast<size_t>(row)];
    if (!FSortOrder.empty()) {
        const auto it = std::find(FSortOrder.begin(), FSortOrder.end(), row);
        return it == FSortOrder.end() ? -1 : static_cast<int32_t>(it - FSortOrder.begin());
    }
    return row;
}

void TSetMainTopics::PrepareSearchOrder(ITOCCache* cache) {
    if (FSearchOrderReady) return;
    FSearchOrder = CachedSearchOrder(cache, FBookID, static_cast<int32_t>(FRows.size()), [this] {
        std::vector<std::u32string> keys;
        keys.reserve(FRows.size());
        for (const TRow& row : FRows) keys.push_back(TMainTopics::SearchKey(row.Name, row.UTF8));
        return SearchKeyOrder(keys);
    });
    // A flag of its own, because an empty list has an empty order that is nevertheless ready.
    FSearchOrderReady = true;
}

void TSetMainTopics::SetFilter(std::string_view text, ITOCCache* cache) {
    if (text == FFilter) return;
    FFilter = std::string(text);
    FFilteredRows.clear();
    // "*" shows the full list without the filtered rows, while an empty text leaves them empty and
    // so shows none.
    if (FFilter == "*" || FFilter.empty()) return;
    // The full list is matched by search keys and gives its hits in search order. A single group
    // is matched by the plain text, letter for letter, and keeps the loaded order.
    if (FGroup < 0) {
        PrepareSearchOrder(cache);
        const std::u32string prefix = TMainTopics::SearchKey(FFilter, true);
        for (int32_t row : FSearchOrder) {
            const TRow& r = FRows[static_cast<size_t>(row)];
            if (TMainTopics::SearchKey(r.Name, r.UTF8).starts_with(prefix))
                FFilteredRows.push_back(row);
        }
    } else {
        for (size_t i = 0; i < FRows.size(); ++i)
            if (RowText(FRows[i]).starts_with(FFilter))
                FFilteredRows.push_back(static_cast<int32_t>(i));
    }
}

int32_t TSetMainTopics::FindByPosition(int32_t position, int32_t& group) {
    // Built once, from all groups, on the first search; later calls only look up.
    if (!FSectionIndex) {
        auto index = std::make_unique<TSectionIndex>();
        const auto groups = static_cast<int32_t>(FGroups.size());
        // Three groups give the rounds 0, 1 and 2; without groups there is a single round with -1,
        // which loads everything.
        for (int32_t g = groups > 0 ? 0 : -1; g < std::max(groups, 0) || g == -1; ++g) {
            const TLoadedRows loaded = LoadRows(g);
            for (size_t i = 0; i < loaded.Rows.size(); ++i) {
                // Each entry stores the row as shown, i, with the position of the row the sort
                // order puts there. Storing the loaded index instead would point to the wrong line
                // in a sorted list.
                const size_t r =
                    loaded.SortOrder.empty() ? i : static_cast<size_t>(loaded.SortOrder[i]);
                index->Add(loaded.Rows[r].Position, static_cast<int32_t>(i), g);
            }
            if (g == -1) break;
        }
        index->Sort();
        FSectionIndex = std::move(index);
    }
    return FSectionIndex->FindRow(position, group, !FGroups.empty(),
                                  [this](int32_t p) { return FReader.SectionFromPosition(p); });
}

std::string TSetMainTopics::GetGroupName(int32_t group) {
    if (group < 0 || group >= static_cast<int32_t>(FGroups.size())) Fail("GroupIndex out of range");
    return FGroups[static_cast<size_t>(group)].Name;
}

std::pair<int32_t, int32_t> TSetMainTopics::GetGroupRange(int32_t group) {
    if (FFromContents) {
        const TTOCGroup g = FReader.GetTOCReader()->GetGroup(group);
        return {static_cast<int32_t>(g.FirstEntry), static_cast<int32_t>(g.LastEntry)};
    }
    // A headword group may draw on several volumes and has no range of contents entries to report.
    return {-1, -1};
}

// ---- GetSetReader

std::shared_ptr<ISetReader> GetSetReader(const std::shared_ptr<IBookReader>& reader) {
    // A null pointer fails in the same way as a reader of another kind, since the cast gives null
    // for both.
    auto set = std::dynamic_pointer_cast<ISetReader>(reader);
    if (!set) Fail("The reader is not a set reader (GetSetReader)");
    return set;
}

ISetReader& GetSetReader(IBookReader& reader) {
    // The cast uses pointers so that a mismatch gives null and the message below, where a
    // reference cast would throw std::bad_cast.
    auto* set = dynamic_cast<ISetReader*>(&reader);
    if (!set) Fail("The reader is not a set reader (GetSetReader)");
    return *set;
}

}  // namespace orinthe
