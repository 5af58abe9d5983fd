/*
 * Keeps one array of integers per book on disk and hands it back only while it can be matched to
 * the library's present files. Load and Store both go through FilesOf, which turns a book into its
 * file names, and IsCurrent compares what Store left behind with the library: a file date for a
 * single book, a stamp of all present volumes for a set. CheckVersion has to run before the first
 * Store, since it creates the folder; GetTOCCache does this before it gives out the shared
 * instance.
 */
#include "engine/Readers/UnicodeCaches.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/LibraryScanners.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/LittleEndian.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/DosDateTimes.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

// Only the name's letters are lowered, so ext has to be given in lower case. A name that is
// nothing but the extension, such as ".toc", does not count as having it.
bool HasExtensionNoCase(const std::string& name, std::string_view ext) {
    if (name.size() <= ext.size()) return false;
    const std::string_view tail = std::string_view(name).substr(name.size() - ext.size());
    for (size_t i = 0; i < ext.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != ext[i]) return false;
    }
    return true;
}

// The name without its last extension (the part from the last "." on).
std::string WithoutExtension(const std::string& name) {
    // "a.b.toc" gives "a.b"; a name whose one dot comes first stays whole, so the result is not
    // emptied.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

void CreateFolder(const std::string& folder) {
    std::error_code error;
    // The return value is no test of failure: it is false for a folder that already exists, while
    // error stays clear.
    std::filesystem::create_directories(folder, error);
    if (error)
        throw platform::EFileError("Cannot create the folder " + folder + ": " + error.message(),
                                   folder, error.value());
}

std::shared_ptr<TTOCCache>& ProgramCache() {
    static std::shared_ptr<TTOCCache> cache;
    return cache;
}

}  // namespace

TTOCCache::TTOCCache(std::string folder, const TLibraryManager* library)
    : FFolder(platform::WithTrailingSlash(folder)), FLibrary(library) {}

const TLibraryManager* TTOCCache::Library() const {
    return FLibrary ? FLibrary : LibraryManager();
}

// A version file shorter than 4 bytes leaves version empty, which differs from any number, so it
// is handled like another version and rewritten.
void TTOCCache::CheckVersion() {
    const std::string versionFile = FFolder + kTOCCacheVersionFileName;
    std::optional<int32_t> version;
    if (platform::FileExists(versionFile)) {
        const std::string bytes = platform::ReadWholeFile(versionFile);
        if (bytes.size() >= 4) version = Int32At(bytes, 0);
    } else {
        CreateFolder(FFolder);
    }
    if (version == kTOCCacheVersion) return;
    // The arrays go first: a version file written before them would vouch for stale arrays.
    for (const platform::TFolderEntry& entry : platform::ListFolder(FFolder)) {
        if (entry.Kind != platform::TEntryKind::File) continue;
        // The ".svc" stamps may stay: IsCurrent looks for the array first and does not reach a
        // stamp whose array is gone.
        if (HasExtensionNoCase(entry.Name, kTOCCacheExt))
            platform::RemoveFile(FFolder + entry.Name);
    }
    std::string record;
    AppendInt32(record, kTOCCacheVersion);
    for (int k = 0; k < 3; ++k) AppendInt32(record, 0);
    platform::WriteFileAtomic(versionFile, record);
}

// A null Book in the result tells the callers to do nothing; this covers a missing library manager
// as well as an unknown book.
TTOCCache::TCacheFiles TTOCCache::FilesOf(const TBookID& book) const {
    TCacheFiles files;
    const TLibraryManager* library = Library();
    if (library == nullptr) return files;
    files.Book = library->Books().FindByID(book);
    if (!files.Book) return files;
    files.Set = library->Sets().FindSetOfBook(book);
    if (files.Set) {
        // A set's name comes with its package: only its own name part is used.
        const std::string base = WithoutExtension(ExtractFileNamePart(files.Set->FileName));
        files.Array = FFolder + base + kTOCCacheExt;
        files.Stamp = FFolder + base + kTOCSetStampExt;
    } else {
        // Pub 7 and Book 12 give "7-12.toc" in the cache folder. Stamp stays empty, and so does
        // Set, by which callers tell the two cases apart.
        files.Array =
            FFolder + std::to_string(book.Pub) + "-" + std::to_string(book.Book) + kTOCCacheExt;
    }
    return files;
}

// Store writes the stamp from this list and IsCurrent compares against it, so both must see the
// volumes in the same order, that of set.Books.
std::vector<TLibraryBookPtr> TTOCCache::PresentVolumes(const TLibrarySet& set) const {
    std::vector<TLibraryBookPtr> volumes;
    const TLibraryManager* library = Library();
    if (library == nullptr) return volumes;
    for (const TBookID& id : set.Books) {
        TLibraryBookPtr volume = library->Books().FindByID(id);
        if (volume && !volume->FileName.empty()) volumes.push_back(std::move(volume));
    }
    return volumes;
}

bool TTOCCache::IsCurrent(const TCacheFiles& files) const {
    if (!platform::FileExists(files.Array)) return false;
    if (!files.Set) {
        // An unknown date vouches for nothing.
        if (!platform::DosDateTimeToDateTime(files.Book->FileDate)) return false;
        return FileDosDate(files.Array) == files.Book->FileDate;
    }
    if (!platform::FileExists(files.Stamp)) return false;
    const std::string stamp = platform::ReadWholeFile(files.Stamp);
    const std::vector<TLibraryBookPtr> volumes = PresentVolumes(*files.Set);
    // Two volumes need exactly 24 bytes. A volume added or removed since the stamp was written
    // shows here, and the reads below cannot pass the end.
    if (stamp.size() != volumes.size() * kTOCSetStampRecordSize) return false;
    for (size_t j = 0; j < volumes.size(); ++j) {
        const size_t at = j * kTOCSetStampRecordSize;
        if (Int32At(stamp, at) != volumes[j]->PubNum ||
            Int32At(stamp, at + 4) != volumes[j]->BookNum ||
            Int32At(stamp, at + 8) != volumes[j]->FileDate)
            return false;
    }
    return true;
}

// Every miss gives an empty vector, and so does a valid array for a rowCount of 0; the caller
// cannot tell the two apart.
std::vector<int32_t> TTOCCache::Load(const TBookID& book, int32_t rowCount) {
    std::vector<int32_t> values;
    const TCacheFiles files = FilesOf(book);
    if (!files.Book || rowCount < 0 || !IsCurrent(files)) return values;
    const std::string bytes = platform::ReadWholeFile(files.Array);
    if (bytes.size() != static_cast<size_t>(rowCount) * 4) return values;
    values.resize(static_cast<size_t>(rowCount));
    for (size_t i = 0; i < values.size(); ++i) values[i] = Int32At(bytes, i * 4);
    return values;
}

void TTOCCache::Store(const TBookID& book, const std::vector<int32_t>& order) {
    const TCacheFiles files = FilesOf(book);
    if (!files.Book) return;
    const std::optional<platform::TFileTime> date =
        platform::DosDateTimeToDateTime(files.Book->FileDate);
    // A set can do without the date, as it is judged by its stamp and not by the date of the array
    // file.
    if (!files.Set && !date) return;
    std::string bytes;
    bytes.reserve(order.size() * 4);
    for (int32_t value : order) AppendInt32(bytes, value);
    platform::WriteFileAtomic(files.Array, bytes);
    // Must follow the write, which gives the file the present time as its date.
    if (date) platform::SetFileDate(files.Array, *date);
    if (!files.Set) return;
    std::string stamp;
    for (const TLibraryBookPtr& volume : PresentVolumes(*files.Set)) {
        AppendInt32(stamp, volume->PubNum);
        AppendInt32(stamp, volume->BookNum);
        AppendInt32(stamp, volume->FileDate);
    }
    platform::WriteFileAtomic(files.Stamp, stamp);
}

std::shared_ptr<ITOCCache> GetTOCCache() {
    std::shared_ptr<TTOCCache>& cache = ProgramCache();
    if (!cache) {
        // Without a shared folder the cache would land in (and clear) the working folder.
        const std::string folder = SharedFolderPath(kTOCCacheFolderName);
        if (folder.empty())
            throw EInternalException(
                "The shared folder is not set, so the contents cache "
                "cannot be used (UnicodeCaches)");
        auto created = std::make_shared<TTOCCache>(folder);
        // The static pointer is set only after the check has passed; if it throws, the pointer
        // stays null and no half-prepared cache is given out.
        created->CheckVersion();
        cache = std::move(created);
    }
    return cache;
}

void FreeTOCCache() {
    // Drops only this reference: a caller still holding the shared_ptr keeps the object alive, and
    // a later GetTOCCache makes a new one.
    ProgramCache().reset();
}

}  // namespace orinthe
