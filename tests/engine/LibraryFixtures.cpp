/*
 * Builds a small library on disk for tests: the constructor makes the folders in a temporary
 * directory and points the program's paths there, and the Add methods write books, sets,
 * cross-reference properties and HTML pages into them. The fake environment is in place before the
 * constructor body fills in its variables. The paths are held outside the fixture, so two fixtures
 * alive at once would overwrite each other's; the destructor resets them.
 */
#include "engine/LibraryFixtures.h"

#include <ctime>
#include <filesystem>

#include "engine/Library/LibraryCaches.h"
#include "engine/Library/LibrarySets.h"
#include "foundation/Settings/MorvaPaths.h"

namespace orinthe::test {

namespace {

TBookDesc OneUnitText(int32_t pub, int32_t book) {
    TBookDesc text;
    text.Pub = pub;
    text.Book = book;
    THeadBlockDesc head;
    head.Blocks.push_back(TTextBlockDesc{{TUnitDesc{"<p>In the beginning</p>", {}, {}, {}}}});
    text.HeadBlocks.push_back(head);
    return text;
}

}  // namespace

TLibraryFixture::TLibraryFixture() {
    Lib = Dir.Folder() + "lib/";
    Docs = Dir.Folder() + "docs/";
    Downloads = Dir.Folder() + "downloads/";
    Shared = Dir.Folder() + "shared/";
    User = Dir.Folder() + "user/";
    for (const std::string& f : {Lib, Docs, Downloads, Shared, User})
        std::filesystem::create_directories(f);
    Env.Variables["ORINTHE_USER_HOME"] = User;
    Env.Variables["ORINTHE_REGISTRY"] = Dir.Folder() + "registry.ini";
    // The reset comes before the SetMorvaPath calls, as resetting afterwards would undo them.
    ResetMorvaPaths();
    SetMorvaPath(cpShared, Shared);
    SetMorvaPath(cpLibrary, Lib);
    SetMorvaPath(cpMyDocuments, Docs);
    SetMorvaPath(cpMyDownloads, Downloads);
}

TLibraryFixture::~TLibraryFixture() {
    // The destructor body runs before the members go, so the temporary folder and the fake
    // environment still exist here.
    ResetMorvaPaths();
}

TLibraryPathSet TLibraryFixture::Folders() const {
    return {Lib, Docs, Downloads, Docs};
}

std::string TLibraryFixture::AddBook(const std::string& folder, int32_t pub, int32_t book,
                                     const std::string& title, const std::string& type) {
    TBookPropertiesDesc p;
    p.Pub = pub;
    p.Book = book;
    p.Title = title;
    p.BookType = type;
    return AddBook(folder, p);
}

std::string TLibraryFixture::AddBook(const std::string& folder,
                                     const TBookPropertiesDesc& properties) {
    const TBookDesc text = OneUnitText(properties.Pub, properties.Book);
    // The last part of the folder names the files: "a/b" gives the base "b". A trailing slash
    // would give an empty base.
    const std::string base = std::filesystem::path(folder).filename().string();
    return WriteLibraryBook(Lib + folder, base, properties, &text);
}

std::string TLibraryFixture::AddXRef(const std::string& relative, int32_t pub, int32_t book,
                                     const std::string& title) {
    const std::string file = Lib + relative;
    WriteXRefProperties({pub, book, title, "1-66"}, file);
    return file;
}

void TLibraryFixture::AddSet(const std::string& name, const std::vector<TBookID>& volumes,
                             const std::string& shortName, const std::string& longName) {
    TSetFileDesc set;
    set.Volumes = volumes;
    set.ShortName = shortName;
    set.LongName = longName;
    WriteSetFile(set, Lib + kSetsFolderName + "/" + name);
}

std::string TLibraryFixture::AddDocument(const std::string& relative, const std::string& html) {
    return Dir.Write("docs/" + relative, "<html><body>" + html + "</body></html>");
}

std::string TLibraryFixture::AddDownload(const std::string& relative, const std::string& html) {
    return Dir.Write("downloads/" + relative, "<html><body>" + html + "</body></html>");
}

std::string TLibraryFixture::CacheFile() const {
    return LibraryCacheFileName();
}

platform::TFileTime LocalTime(int year, unsigned month, unsigned day, int hour) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so March 2004 becomes 104 and 2.
    tm.tm_year = year - 1900;
    tm.tm_mon = static_cast<int>(month) - 1;
    tm.tm_mday = static_cast<int>(day);
    tm.tm_hour = hour;
    // A negative value lets mktime work out whether daylight saving time applies on that date; a
    // fixed 0 could shift a summer time by an hour.
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

}  // namespace orinthe::test
