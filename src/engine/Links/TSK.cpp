/*
 * Finds the cross-references of one verse by reading two mapped files. LookupTSKEntries gets an
 * entry number from LookupTSKIndex, which searches the index file by halves, then uses it to
 * locate a record in the data file's entry table and decodes the groups that record points to.
 * Offsets and lengths are compared with the file or the entry before the bytes behind them are
 * read. Nothing is kept between calls.
 */
#include "engine/Links/TSK.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "engine/Books/ByteCodings.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"
#include "platform/MappedFiles.h"

namespace orinthe {

namespace {

std::string WithExtension(const std::string& fileName, const char* ext) {
    std::filesystem::path path(fileName);
    path.replace_extension(ext);
    return path.string();
}

// The bytes of a file that exists; null when it does not.
std::shared_ptr<const platform::IMappedFile> MapIfExists(const std::string& fileName) {
    if (!platform::FileExists(fileName)) return nullptr;
    return platform::SystemFileMapper().MapReadOnly(fileName);
}

uint32_t U16At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}

void LogBadEntry(const std::string& fileName, int64_t entry, const std::string& problem) {
    AddAppLog("Cross-reference collection " + fileName + ", entry " + std::to_string(entry) + ": " +
              problem + "; the rest of the entry was not read");
}

// The fourth byte is the last verse of the range: with 16 in the third byte and 18 in the fourth
// the text gets "-18", with 16 in both it gets no suffix.
std::string ReferenceText(const uint8_t* ref) {
    const TVerseRef r = MakeVerseRef(ref[0], ref[1], ref[2]);
    std::string text = VerseRefToText(r, 2, false);
    if (ref[3] != ref[2]) text += "-" + std::to_string(ref[3]);
    return text;
}

}  // namespace

int64_t LookupTSKIndex(const TXRefBook& xrefBook, TVerseRef verse) {
    const auto index = MapIfExists(WithExtension(xrefBook.FileName, ".idx"));
    if (!index) return -1;
    const uint8_t* data = index->Data();
    const int64_t key = verse & 0xFFFFFF;
    int64_t low = 0;
    // A file of 20 bytes gives 20 / 8 - 1 = 1, so records 0 and 1 are searched; an empty file
    // gives -1 and the loop is skipped.
    int64_t high = static_cast<int64_t>(index->Size() / kTSKIndexRecordSize) - 1;
    while (high >= low) {
        const int64_t middle = (low + high) / 2;
        const uint8_t* record = data + middle * static_cast<int64_t>(kTSKIndexRecordSize);
        // The three bytes form one number with the book highest, so 1, 2, 3 becomes 0x010203. The
        // search relies on the records ascending by that number.
        const int64_t d = ((record[0] << 16) + (record[1] << 8) + record[2]) - key;
        if (d < 0)
            low = middle + 1;
        else if (d > 0)
            high = middle - 1;
        else
            return LoadU32(record + 4);
    }
    return -1;
}

void LookupTSKEntries(const TXRefBook& xrefBook, TXRefArray& items, TVerseRef verse) {
    const int64_t entry = LookupTSKIndex(xrefBook, verse);
    if (entry < 0) return;
    const std::string fileName = WithExtension(xrefBook.FileName, ".dat");
    const auto file = MapIfExists(fileName);
    if (!file) return;

    // All arithmetic in 64 bits: every value below comes from the file.
    const uint64_t size = file->Size();
    const uint8_t* data = file->Data();
    if (size < 4) return LogBadEntry(fileName, entry, "the file has no entry table");
    const uint64_t tableSize = LoadU32(data);
    const uint64_t entryAt = 4 + kTSKEntrySize * static_cast<uint64_t>(entry);
    // With a table of 24 bytes, entry 1 starts at 16 and ends at 28 = 4 + 24, which fits; entry 2
    // would end at 40. The second test is needed because the table size comes from the file too
    // and may exceed its real length.
    if (entryAt + kTSKEntrySize > 4 + tableSize || entryAt + kTSKEntrySize > size)
        return LogBadEntry(fileName, entry, "the entry lies outside the entry table");
    const uint64_t dataAt = 4 + tableSize + LoadU32(data + entryAt);
    const uint64_t end = dataAt + U16At(data + entryAt + 4);
    const size_t count = U16At(data + entryAt + 8);
    if (end > size) return LogBadEntry(fileName, entry, "its data runs past the end of the file");

    TXRefArray result;
    result.reserve(count);
    // Every exit from here on goes through this, so items decoded before a bad length or count
    // still reach the caller; the earlier returns leave items as they were.
    auto finish = [&](const char* problem) {
        if (problem) LogBadEntry(fileName, entry, problem);
        items = std::move(result);
    };
    uint64_t at = dataAt;
    while (at < end) {
        const uint64_t headingLength = data[at];
        // The two extra bytes are the reference count behind the heading, so this one test covers
        // both reads.
        if (at + 1 + headingLength + 2 > end)
            return finish("a heading runs past the end of the entry");
        if (headingLength > 0) {
            if (result.size() == count) return finish("it holds more items than its count");
            result.push_back(TXRefItem{0, 0,
                                       std::string(reinterpret_cast<const char*>(data + at + 1),
                                                   static_cast<size_t>(headingLength))});
        }
        at += 1 + headingLength;
        const uint64_t refCount = U16At(data + at);
        at += 2;
        if (at + 4 * refCount > end) return finish("its references run past the end of the entry");
        for (uint64_t i = 0; i < refCount; ++i, at += 4) {
            const uint8_t* ref = data + at;
            if (ref[0] < 1 || ref[0] > kBibleBookCount)
                return finish("a reference names no book of the Bible");
            if (result.size() == count) return finish("it holds more items than its count");
            const auto r = static_cast<int32_t>(MakeVerseRef(ref[0], ref[1], ref[2]));
            result.push_back(TXRefItem{r, r, ReferenceText(ref)});
        }
    }
    finish(nullptr);
}

}  // namespace orinthe
