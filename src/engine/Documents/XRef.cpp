/*
 * Finds the cross-references to a verse in a memory-mapped file and turns their texts into UTF-8.
 * A reader must be opened first: opening reads version and encoding from section 0, and later
 * lookups go from the per-book slots and verse records of section 1 to the entries and places of
 * section 2. The items are copied into a list that no longer needs the mapping. For old-format
 * files the list takes the file name along and settles the encoding at its first text, through a
 * cache shared by the whole process.
 */
#include "engine/Documents/XRef.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <utility>

#include "engine/Books/ByteViews.h"
#include "engine/Documents/XRefTypes.h"
#include "foundation/Books/MorvaTypes.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Text/LetterReplacement.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"
#include "platform/MappedFiles.h"

namespace orinthe {

namespace {

// Sections are found through the table at the file start.
constexpr size_t kSectionMask = 127;
constexpr uint32_t kLastOldFormatVersion = 1;

constexpr const char* kCouldNotRead = "Cross References could not read ";
constexpr const char* kUpdateAdvice = "Update the associated book in the Library to correct this.";

std::string CouldNotReadMessage(const std::string& fileName) {
    return kCouldNotRead + fileName + "\r" + kUpdateAdvice;
}

// The table holds four-byte offsets, so section 2 is read from byte 8; the mask keeps N within
// 0..127. The range check covers no element, only the offset itself, so callers check whatever
// they read from there.
size_t SectionStart(const TByteView& file, size_t n) {
    const size_t start = file.U32(4 * (n & kSectionMask));
    file.CheckRange(start, 0, 1);
    return start;
}

TXRefVerseRecord ReadVerseRecord(const TByteView& file, size_t at) {
    const auto bytes = file.Bytes(at, kXRefVerseRecordSize);
    return DecodeXRefVerseRecord(std::span<const uint8_t, kXRefVerseRecordSize>(
        reinterpret_cast<const uint8_t*>(bytes.data()), kXRefVerseRecordSize));
}

TXRefEntryRecord ReadEntry(const TByteView& file, size_t at) {
    const auto bytes = file.Bytes(at, kXRefEntrySize);
    return DecodeXRefEntry(std::span<const uint8_t, kXRefEntrySize>(
        reinterpret_cast<const uint8_t*>(bytes.data()), kXRefEntrySize));
}

std::mutex& EncodingLock() {
    static std::mutex lock;
    return lock;
}

std::map<std::string, bool>& EncodingCache() {
    static std::map<std::string, bool> cache;
    return cache;
}

bool ReadBookFileIsUTF8(const std::string& xrefFileName) {
    std::filesystem::path dat(xrefFileName);
    dat.replace_extension(".dat");
    const std::string datName = dat.string();
    if (!platform::FileExists(datName)) return false;
    try {
        const auto mapping = platform::SystemFileMapper().MapReadOnly(datName);
        // Without this test the span below would reach past the end of a shorter file.
        if (mapping->Size() < kBookFileHeaderSize) return false;
        return IsUTF8BookHeader(std::span<const uint8_t>(mapping->Data(), kBookFileHeaderSize));
    } catch (const platform::EFileError&) {
        // An unreadable book file leaves the texts in the 8-bit code page, as a missing one.
        return false;
    }
}

}  // namespace

// TXRefList -------------------------------------------------------------------------------------

TXRefList::TXRefList(TXRefArray items, std::string fileName, bool utf8)
    : FItems(std::move(items)), FUTF8(utf8), FFileName(std::move(fileName)) {}

// A non-empty FFileName means the encoding is still open. Clearing it makes FUTF8 final, so a
// later change to the cache does not affect this list.
bool TXRefList::IsUTF8() {
    if (!FFileName.empty()) {
        FUTF8 = IsUTF8XRefBook(FFileName);
        FFileName.clear();
    }
    return FUTF8;
}

TXRefItemW TXRefList::GetItem(int32_t index) {
    if (index < 0 || index >= GetCount())
        throw EInternalException("TXRefList.GetItem: index " + std::to_string(index) +
                                 " out of range (XRef)");
    const TXRefItem& item = FItems[static_cast<size_t>(index)];
    TXRefItemW result;
    result.Start = item.Start;
    result.Stop = item.Stop;
    result.Text = IsUTF8() ? ReplaceUnsupportedLetters(item.Text) : Windows1252ToUtf8(item.Text);
    return result;
}

// File names and the encoding cache -------------------------------------------------------------

bool IsUTF8XRefBook(const std::string& xrefFileName) {
    {
        std::lock_guard<std::mutex> guard(EncodingLock());
        const auto found = EncodingCache().find(xrefFileName);
        if (found != EncodingCache().end()) return found->second;
    }
    // The file is read outside the lock, so a slow disk does not hold up other threads. Two
    // threads may then read the same file; emplace keeps the answer stored first.
    const bool utf8 = ReadBookFileIsUTF8(xrefFileName);
    std::lock_guard<std::mutex> guard(EncodingLock());
    EncodingCache().emplace(xrefFileName, utf8);
    return utf8;
}

// A "false" for a missing book file is cached too, so a book file that is added or replaced later
// counts only after this call.
void ClearXRefEncodingCache() {
    std::lock_guard<std::mutex> guard(EncodingLock());
    EncodingCache().clear();
}

// TXRFReader ------------------------------------------------------------------------------------

TXRFReader::~TXRFReader() {
    Close();
}

bool TXRFReader::Open(const std::string& xrefName, std::shared_ptr<IFileOpener> opener) {
    Close();
    if (!opener) throw EInternalException("TXRFReader.Open: no file opener (XRef)");
    if (!platform::FileExists(xrefName)) return false;

    FMapping = opener->Open(xrefName);
    // Set only once the opener has succeeded: if it throws, the reader is still as Close left it.
    // From here on Close has the opener and name it needs to undo the opening.
    FOpener = std::move(opener);
    FFileName = xrefName;
    try {
        if (FMapping->Base() == nullptr)
            throw EBookReadError(CouldNotReadMessage(xrefName), EBookReadError::DamagedFile);
        const TByteView& file = FMapping->View();
        const size_t header = SectionStart(file, 0);
        FOldFormat = true;
        FUTF8 = false;
        // Version 1 keeps FOldFormat, and its FUTF8 of false is no answer, since the book file
        // decides; from version 2 on the encoding byte is read.
        if (file.U32(file.Add(header, XRefHeader::Version)) > kLastOldFormatVersion) {
            FUTF8 = file.U8(header + XRefHeader::Encoding) == kXRefEncodingUTF8;
            FOldFormat = false;
        }
    } catch (...) {
        Close();
        throw;
    }
    return true;
}

void TXRFReader::Close() {
    // The opener is told first, while the name and the mapping still exist; the resets after it
    // make a second call do nothing.
    if (FMapping && FOpener) FOpener->Close(FFileName);
    FMapping.reset();
    FOpener.reset();
    FFileName.clear();
    FUTF8 = false;
    FOldFormat = true;
}

int32_t TXRFReader::GetXRefs(IXRefListPtr& list, TVerseRef verse) {
    list.reset();
    if (!FMapping) return 0;
    const int32_t book = VerseRefBook(verse);
    // Checked before book - 1 is used as an unsigned slot number, where book 0 would wrap to a
    // huge value.
    if (book < 1 || book > kXRefBookCount)
        throw EInternalException("GetBookVersesPtr(): BibleLoc out of range (XRef)");
    const auto chapter = static_cast<uint8_t>(VerseRefChapter(verse));
    const auto verseNum = static_cast<uint8_t>(VerseRefVerse(verse));

    const TByteView& file = FMapping->View();
    const size_t verses = SectionStart(file, 1);
    // Book 3 has the slot at index 2: first the offset of its records, counted from the section's
    // start, then their number.
    const size_t bookEntry = file.Add(verses, kXRefBookSlotSize * static_cast<size_t>(book - 1));
    const size_t first = file.Add(verses, file.U32(bookEntry));
    const size_t count = file.U32(bookEntry + 4);
    if (count == 0) return 0;
    // One check of the whole array covers the reads of both the search and the scan below.
    file.CheckRange(first, count, kXRefVerseRecordSize);
    const size_t entries = SectionStart(file, 2);

    // Records are sorted by chapter first; within the chapter ranges of different lengths
    // interleave, so every record of the chapter is looked at.
    size_t low = 0;
    // Finds the first record whose chapter is not below the wanted one. With chapters 1, 1, 2, 2,
    // 5 a search for 2 ends at index 2; a search for 3 ends at index 4, where the scan stops at
    // once.
    size_t high = count;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (file.U8(first + middle * kXRefVerseRecordSize + XRefVerse::Chapter) < chapter)
            low = middle + 1;
        else
            high = middle;
    }

    TXRefArray items;
    for (size_t i = low; i < count; ++i) {
        const TXRefVerseRecord record = ReadVerseRecord(file, first + i * kXRefVerseRecordSize);
        if (record.Chapter != chapter) break;
        if (!record.Covers(chapter, verseNum)) continue;
        // FirstEntry and PlaceOffset are both byte offsets from the start of section 2, not
        // indexes.
        const size_t entry = file.Add(entries, record.FirstEntry);
        file.CheckRange(entry, record.EntryCount, kXRefEntrySize);
        for (size_t e = 0; e < record.EntryCount; ++e) {
            const TXRefEntryRecord found = ReadEntry(file, entry + e * kXRefEntrySize);
            const size_t place = file.Add(entries, found.PlaceOffset);
            TXRefItem item;
            item.Start = file.I32(place);
            item.Stop = static_cast<int32_t>(found.Value);
            item.Text = std::string(file.CStr(place + 4));
            // Nothing removes duplicates: a place reached through two covering records is listed
            // twice.
            items.push_back(std::move(item));
        }
    }
    if (items.empty()) return 0;
    std::stable_sort(items.begin(), items.end(),
                     [](const TXRefItem& a, const TXRefItem& b) { return a.Start < b.Start; });
    // Counted before the items are moved into the list.
    const int32_t result = static_cast<int32_t>(items.size());
    list = std::make_shared<TXRefList>(std::move(items), FOldFormat ? FFileName : std::string(),
                                       FUTF8);
    return result;
}

}  // namespace orinthe
