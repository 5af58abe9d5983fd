#include "samplesearch/SampleSearch.h"

#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>

#include "engine/Library/LibraryBuilders.h"
#include "engine/Readers/Readers.h"
#include "engine/Search/Queries.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// Origins: 0 the library folder, 1 and 3 the documents folder, 2 the downloads folder.
TLibraryPathSet FoldersOf(const std::string& root) {
    const std::string folder = WithSlash(root);
    if (!platform::FolderExists(folder))
        throw platform::EFileError("The library folder \"" + folder + "\" does not exist", folder,
                                   ENOENT);
    const std::string registry = folder + "registry.ini";
    if (!platform::FileExists(registry)) return {folder, "", "", ""};
    const TIniFile ini(platform::ReadWholeFile(registry));
    auto value = [&](const char* key) {
        return WithSlash(ini.ReadValue("Morva", key).value_or(""));
    };
    const std::string documents = value("MyDocumentsFolder");
    return {value("LibraryFolder"), documents, value("MyDownloadsFolder"), documents};
}

class TFixedFolders final : public IPathSupplier {
  public:
    explicit TFixedFolders(TLibraryPathSet folders) : FFolders(std::move(folders)) {}
    std::string GetPath(int32_t index) override {
        return index >= 0 && index < kBookOriginCount ? FFolders[static_cast<size_t>(index)]
                                                      : std::string();
    }

  private:
    TLibraryPathSet FFolders;
};

}  // namespace

TSampleLibrary::TSampleLibrary(const std::string& root) {
    FCacheFile = (std::filesystem::temp_directory_path() /
                  ("orinthe-samplesearch-" + std::to_string(getpid()) + ".cache"))
                     .string();
    FManager = std::make_unique<TLibraryManager>(std::make_shared<TFixedFolders>(FoldersOf(root)));
    TLibraryBuilderOptions options;
    options.CacheFileName = FCacheFile;
    options.UKLocale = false;
    TLibraryBuilder builder(options);
    FManager->Rebuild(&builder, true);
}

TSampleLibrary::~TSampleLibrary() {
    FManager.reset();
    std::error_code ignored;
    std::filesystem::remove(FCacheFile, ignored);
}

std::shared_ptr<IFileOpener> TSampleLibrary::NewOpener() {
    return NewFileOpener(FFiles);
}

TLibraryBookPtr TSampleLibrary::Book(const std::string& shortName) const {
    for (const auto& book : FManager->Books())
        if (book->ShortName == shortName && !book->FileName.empty()) return book;
    throw EInternalException("The library has no book \"" + shortName + "\"");
}

TSampleSearch TSampleLibrary::Search(const TLibraryBook& book, const std::string& text,
                                     int32_t nearDistance, TSearchFlags flags) {
    TSampleSearch result;
    const auto start = std::chrono::steady_clock::now();
    TQuery query(NewOpener());
    query.SetText(text);
    if (!query.IsValid())
        throw EInternalException("\"" + text + "\": " + TQuery::GetErrorText(query.ErrorCode()));
    query.SetNearDistance(nearDistance);
    query.SetFlags(flags);
    query.AddBook(book.FileName, static_cast<uint8_t>(book.BookType), book.GetBookID(), true);
    query.Search();
    result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.Hits = query.HitCount();

    std::set<int32_t> verses;
    std::unique_ptr<TBookReader> reader;
    // A Bible's hits count by verse; a commentary's (whose entries cover verse ranges) and
    // other books' by the unit they fall in.
    if (book.BookType == TBookType::btBible) {
        reader = std::make_unique<TBookReader>();
        reader->Open(book.FileName, NewOpener(), book.GetBookID());
    }
    for (const auto& hit : query.Results()->Hits()) {
        if (!hit) continue;
        const int32_t position = hit->GetPosition();
        if (!reader) {
            verses.insert(position);
            continue;
        }
        // A heading belongs to the verse it heads; the title page to none.
        int32_t unit = position;
        const TVerseRef ref = reader->PositionToLocation(unit, false).Start;
        if (ref == 0 || unit > position) continue;
        if (verses.insert(reader->GetVerseEntryIndex(position)).second) result.Refs.push_back(ref);
    }
    result.Verses = static_cast<int32_t>(verses.size());
    return result;
}

}  // namespace orinthe
