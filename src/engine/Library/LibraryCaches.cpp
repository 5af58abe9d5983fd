/*
 * Turns the scanned library books into one file image and back, holding the image in memory while
 * it is open. LoadLibraryCache goes through Open, IsValid and Load in that order: Open copies the
 * header fields without judging them, IsValid decides whether the file applies to this folder and
 * stamp, and Load checks the record ranges before it parses. Save goes the other way and builds
 * the entire image in memory before it writes. TLibraryCache raises on a file failure, and the two
 * helper functions turn it into a log line and false, so a build can fall back on a scan.
 */
#include "engine/Library/LibraryCaches.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/Library/LibraryStreams.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/LittleEndian.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// Writes the low byte first whatever the machine's byte order; 14 becomes 0E 00 00 00. The
// unsigned copy gives a negative value its two's complement bytes, so -1 is stored as four FF. The
// four bytes at the offset must already exist in the string.
void StoreInt32(std::string& data, size_t offset, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i) data[offset + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool SameMagic(const std::array<char, 5>& magic) {
    return SameTextNoCase(std::string_view(magic.data(), magic.size()), kLibraryCacheMagic);
}

[[noreturn]] void Damaged(const std::string& fileName, const std::string& problem) {
    throw ELibraryCacheError("The library cache " + fileName + " is damaged (" + problem +
                             "); the library will be scanned again.");
}

// Where the records of a count begin: inside the file, with room for that many records.
void CheckRecords(const std::string& fileName, size_t fileSize, int32_t offset, int32_t count,
                  int32_t minRecordSize, const char* what) {
    // The sign is checked first, since a negative count would pass the size test below as a
    // negative product.
    if (count < 0) Damaged(fileName, std::string("negative count of ") + what);
    // Negative offsets are rejected here before the cast to size_t could make them huge. An offset
    // equal to the file size is allowed, because an empty block at the end begins there.
    if (offset < kLibraryCacheHeaderSize || static_cast<size_t>(offset) > fileSize)
        Damaged(fileName, std::string("the ") + what + " begin outside the file");
    // The product is taken in 64 bits so that a large count cannot wrap round. With 1000 bytes, an
    // offset of 900 and a minimum of 20, 5 records pass (100 bytes) and 6 do not (120).
    if (static_cast<int64_t>(count) * minRecordSize >
        static_cast<int64_t>(fileSize) - static_cast<int64_t>(offset))
        Damaged(fileName, std::to_string(count) + " " + what + " cannot fit in the file");
}

// Save and IsValid both pass their folder through here, so "/books" and "/books/" name the same
// library. An empty folder stays empty and does not become the root.
std::string FolderKey(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

TLibraryCache::TLibraryCache(std::string fileName) : FFileName(std::move(fileName)) {}

void TLibraryCache::Open() {
    FHeader = TLibraryCacheHeader{};
    FData.reset();
    if (!platform::FileExists(FFileName)) return;
    FData = platform::ReadWholeFile(FFileName);
    const std::string& data = *FData;
    // A file shorter than a header still counts as open; its zero version then fails IsValid.
    if (data.size() < static_cast<size_t>(kLibraryCacheHeaderSize)) return;
    std::memcpy(FHeader.Magic.data(), data.data() + LibraryCacheHeader::Magic, 5);
    FHeader.Version = Int32At(data, LibraryCacheHeader::Version);
    FHeader.BookCount = Int32At(data, LibraryCacheHeader::BookCount);
    FHeader.BookOffset = Int32At(data, LibraryCacheHeader::BookOffset);
    FHeader.XRefCount = Int32At(data, LibraryCacheHeader::XRefCount);
    FHeader.XRefOffset = Int32At(data, LibraryCacheHeader::XRefOffset);
    FHeader.Stamp = Int32At(data, LibraryCacheHeader::Stamp);
}

bool TLibraryCache::IsValid(int32_t stamp, const std::string& folder) const {
    if (!IsOpen() || !SameMagic(FHeader.Magic) || FHeader.Version != kLibraryCacheVersion ||
        FHeader.Stamp != stamp)
        return false;
    // A cache without a folder trailer is refused even when the caller passes an empty folder: an
    // absent name is not the same as an empty one.
    const std::optional<std::string> written = Folder();
    return written && *written == FolderKey(folder);
}

std::optional<std::string> TLibraryCache::Folder() const {
    if (!IsOpen()) return std::nullopt;
    const std::string& data = *FData;
    const size_t tag = std::strlen(kLibraryCacheFolderTag);
    if (data.size() < kLibraryCacheHeaderSize + kLibraryCacheTrailerSize) return std::nullopt;
    if (data.compare(data.size() - tag, tag, kLibraryCacheFolderTag) != 0) return std::nullopt;
    // The trailer is read from the back: the tag fills the last 5 bytes and the length the 2
    // before it. In a file of 100 bytes the length stands at 93, and a length of 20 places the
    // folder name at 73 to 92.
    const size_t lengthAt = data.size() - kLibraryCacheTrailerSize;
    const size_t length = static_cast<uint8_t>(data[lengthAt]) |
                          (static_cast<size_t>(static_cast<uint8_t>(data[lengthAt + 1])) << 8);
    // The name may not reach back into the header; in a file of 100 bytes it can have at most 93 -
    // 29 = 64 bytes.
    if (length > lengthAt - kLibraryCacheHeaderSize) return std::nullopt;
    return data.substr(lengthAt - length, length);
}

void TLibraryCache::Load(TLibraryBookList& books, TXRefBookList& xrefBooks) {
    if (!IsOpen()) throw EInternalException("LibraryCaches: Load needs an open cache");
    // The records end where the folder trailer begins.
    const std::optional<std::string> folder = Folder();
    // Cutting the trailer off keeps the folder's bytes from being counted as room for records or
    // read as one.
    const std::string data =
        folder ? FData->substr(0, FData->size() - kLibraryCacheTrailerSize - folder->size())
               : *FData;
    CheckRecords(FFileName, data.size(), FHeader.BookOffset, FHeader.BookCount, kMinBookRecordSize,
                 "book records");
    CheckRecords(FFileName, data.size(), FHeader.XRefOffset, FHeader.XRefCount, kMinXRefRecordSize,
                 "cross-reference records");

    std::istringstream stream(data);
    std::vector<TLibraryBookPtr> newBooks;
    std::vector<TXRefBookPtr> newXRefs;
    try {
        stream.seekg(FHeader.BookOffset);
        for (int32_t i = 0; i < FHeader.BookCount; ++i) {
            auto book = std::make_shared<TLibraryBook>();
            book->LoadFromStream(stream);
            newBooks.push_back(std::move(book));
        }
        stream.seekg(FHeader.XRefOffset);
        for (int32_t i = 0; i < FHeader.XRefCount; ++i) {
            auto xref = std::make_shared<TXRefBook>();
            xref->LoadFromStream(stream);
            newXRefs.push_back(std::move(xref));
        }
    } catch (const EStreamError& e) {
        Damaged(FFileName, e.what());
    }
    for (auto& b : newBooks) books.Add(std::move(b));
    for (auto& x : newXRefs) xrefBooks.Add(std::move(x));
}

void TLibraryCache::Close() {
    FData.reset();
}

void TLibraryCache::Save(const TLibraryBookList& books, const TXRefBookList& xrefBooks,
                         int32_t stamp, const std::string& folder) {
    Close();
    std::ostringstream body;
    int32_t bookCount = 0;
    for (const auto& book : books) {
        if (book->Origin != TBookOrigin::boLibrary || book->BookNum <= 0 || book->FileName.empty())
            continue;
        book->SaveToStream(body);
        ++bookCount;
    }
    // Only the books are in the body so far, so its length plus the header is where the
    // cross-references begin. The value stays in 64 bits until the size check below has shown that
    // it fits the header's int32.
    const auto xrefOffset =
        static_cast<int64_t>(kLibraryCacheHeaderSize) + static_cast<int64_t>(body.tellp());
    for (const auto& xref : xrefBooks) xref->SaveToStream(body);
    if (static_cast<int64_t>(body.tellp()) > INT32_MAX - kLibraryCacheHeaderSize)
        throw EInternalException("LibraryCaches: the library is too large for its cache");

    std::string data(static_cast<size_t>(kLibraryCacheHeaderSize), '\0');
    std::memcpy(data.data() + LibraryCacheHeader::Magic, kLibraryCacheMagic, 5);
    StoreInt32(data, LibraryCacheHeader::Version, kLibraryCacheVersion);
    StoreInt32(data, LibraryCacheHeader::BookCount, bookCount);
    StoreInt32(data, LibraryCacheHeader::BookOffset, kLibraryCacheHeaderSize);
    StoreInt32(data, LibraryCacheHeader::XRefCount, xrefBooks.Count());
    StoreInt32(data, LibraryCacheHeader::XRefOffset, static_cast<int32_t>(xrefOffset));
    StoreInt32(data, LibraryCacheHeader::Stamp, stamp);
    data += body.str();
    const std::string key = FolderKey(folder);
    if (key.size() > UINT16_MAX)
        throw EInternalException("LibraryCaches: the library folder's name is too long");
    data += key;
    // Low byte first, as Folder reads it: a length of 300 is stored as 2C 01.
    data += static_cast<char>(key.size() & 0xFF);
    data += static_cast<char>(key.size() >> 8);
    data += kLibraryCacheFolderTag;

    const std::filesystem::path parent = std::filesystem::path(FFileName).parent_path();
    if (!parent.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        // A failure shows in the write below, with the file's name.
    }
    platform::WriteFileAtomic(FFileName, data);

    std::memcpy(FHeader.Magic.data(), kLibraryCacheMagic, 5);
    FHeader.Version = kLibraryCacheVersion;
    FHeader.BookCount = bookCount;
    FHeader.BookOffset = kLibraryCacheHeaderSize;
    FHeader.XRefCount = xrefBooks.Count();
    FHeader.XRefOffset = static_cast<int32_t>(xrefOffset);
    FHeader.Stamp = stamp;
}

bool TLibraryCache::Delete() {
    Close();
    return platform::RemoveFile(FFileName);
}

std::string LibraryCacheFileName() {
    return GetUserDataFile(dfData, kLibraryCacheFileName);
}

int32_t LibraryCacheStamp(const std::string& libraryFolder) {
    try {
        int32_t count = 0;
        for (const auto& entry : platform::ListFolder(libraryFolder))
            if (!entry.Name.empty() && entry.Name[0] != '.') ++count;
        return count;
    } catch (const platform::EFileError&) {
        return 0;
    }
}

bool LoadLibraryCache(const std::string& fileName, int32_t stamp, TLibraryBookList& books,
                      TXRefBookList& xrefBooks, const std::string& folder) {
    TLibraryCache cache(fileName);
    try {
        cache.Open();
    } catch (const platform::EFileError& e) {
        // The file is left in place here, unlike a damaged one below; a read failure does not show
        // that its contents are bad.
        AddAppLog(std::string("Library cache not read: ") + e.what());
        return false;
    }
    if (!cache.IsValid(stamp, folder)) return false;
    try {
        cache.Load(books, xrefBooks);
    } catch (const ELibraryCacheError& e) {
        AddAppLog(e.what());
        cache.Delete();
        return false;
    }
    return true;
}

bool SaveLibraryCache(const std::string& fileName, const TLibraryBookList& books,
                      const TXRefBookList& xrefBooks, int32_t stamp, const std::string& folder) {
    try {
        TLibraryCache(fileName).Save(books, xrefBooks, stamp, folder);
        return true;
    } catch (const std::exception& e) {
        AddAppLog(std::string("Library cache not written: ") + e.what());
        return false;
    }
}

}  // namespace orinthe
