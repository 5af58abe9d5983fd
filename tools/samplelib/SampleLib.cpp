// orinthe_samplelib: builds the bundled sample library from the SWORD modules of Debian's
// packages.
//
//   orinthe_samplelib --out FOLDER [--sword FOLDER] [--stamp FILE]
//
// FOLDER receives a complete library: "Library/" with one folder per book, "Shared/" with the
// font cache "FCH/fontcache.zip" (one face of Debian's DejaVu fonts), "Documents/" with one study
// document, the empty "Downloads/" folder, and "registry.ini", the registry file that
// points the program at them (use it with ORINTHE_REGISTRY). The library is made in
// FOLDER.new and put in place when every book is written, so a failed run leaves the old one.
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bookwriter/TSKWriter.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"
#include "samplelib/SampleBooks.h"
#include "samplelib/SampleMarkup.h"
#include "samplelib/SwordSource.h"

namespace orinthe::samplelib {
namespace {

// The sample library's own publisher number; its books are numbered in the order below.
constexpr int32_t kSamplePublisher = 500;

using TClock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system's time during a run cannot falsify a
// duration.
double Seconds(TClock::time_point since) {
    return std::chrono::duration<double>(TClock::now() - since).count();
}

// Only "en" becomes a name. A code without a line here is returned as it is and appears so in the
// book's properties.
std::string LanguageName(const std::string& code) {
    if (code == "en") return "English";
    return code;
}

TSampleBookInfo InfoOf(const TSwordSource& source, TSampleModule module, int32_t book,
                       const char* shortName, const char* category,
                       std::vector<TAuthor> authors = {}) {
    const TModuleInfo m = source.Info(module);
    TSampleBookInfo info;
    info.Pub = kSamplePublisher;
    info.Book = book;
    info.ShortName = shortName;
    info.Title = m.Description.empty() ? shortName : m.Description;
    info.Summary = PlainAbout(m.About);
    info.Copyright = m.Copyright.empty() ? "Public Domain" : m.Copyright;
    info.Language = LanguageName(m.Language);
    info.Category = category;
    info.Authors = std::move(authors);
    // The brackets limit the choice to the version, because + binds tighter than ?:. A module
    // without a version gives just "SWORD module" and its name.
    info.Source = "SWORD module " + m.Name + (m.Version.empty() ? "" : ", version " + m.Version);
    return info;
}

// Adds up the regular files at every depth; the folders themselves count nothing.
uint64_t FolderSize(const std::filesystem::path& folder) {
    uint64_t size = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) size += entry.file_size();
    return size;
}

// The time counts from since, which the callers take before they read a module, so it covers
// reading, building and writing.
void Report(const TSampleBook& book, TClock::time_point since) {
    std::printf("orinthe_samplelib: %-13s %6d text positions  %5.1f s\n", book.Folder.c_str(),
                UnitCount(book.Text), Seconds(since));
    // Output to a pipe or a file is buffered; flushing shows each book as soon as it is done.
    std::fflush(stdout);
}

// The cross-reference collection of the sample library, a few verses of it.
constexpr int32_t kSampleXRefBook = 8;
constexpr const char* kSampleXRefTitle = "Sample Cross References";

// Each entry holds captioned groups of references, written as book, chapter, first and last verse:
// {62, 4, 9, 10} is 1 John 4:9-10, and equal verses mean a single one. The key list ties a verse
// to an entry by its index.
void WriteSampleCrossReferences(const std::string& library) {
    // The order matters to the keys below: Genesis 1:1 uses entry 1, John 3:3 entry 2 and John
    // 3:16 entry 0. Moving an entry means changing its index there.
    std::vector<TTSKEntry> entries(3);
    entries[0].Groups = {{"The love of God", {{45, 5, 8, 8}, {62, 4, 9, 10}, {43, 1, 14, 14}}},
                         {"Eternal life", {{43, 3, 36, 36}, {62, 5, 11, 12}}}};
    entries[1].Groups = {{"Creation", {{43, 1, 1, 3}, {58, 11, 3, 3}, {19, 33, 6, 6}}}};
    entries[2].Groups = {{"Born again", {{43, 1, 13, 13}, {60, 1, 23, 23}}}};
    TXRefPropertiesDesc properties;
    properties.Pub = kSamplePublisher;
    properties.Book = kSampleXRefBook;
    properties.Title = kSampleXRefTitle;
    properties.Books = "1-66";
    // The keys sorted by verse.
    WriteTSKCollection(library + "SampleXRefs/SampleXRefs.mxp", properties,
                       {{{1, 1, 1}, 1}, {{43, 3, 3}, 2}, {{43, 3, 16}, 0}}, entries);
    std::printf("orinthe_samplelib: SampleXRefs   %6zu verses\n", entries.size());
}

// A study document of My Documents that cites John 3:16.
void WriteStudyDocument(const std::filesystem::path& documents) {
    std::filesystem::create_directories(documents / "Studies");
    platform::WriteFileAtomic(
        (documents / "Studies" / "The Love of God.html").string(),
        "<html><head><title>The Love of God</title></head><body>\n"
        "<h1>The Love of God</h1>\n"
        "<p>The best known verse of the Bible is John 3:16: God gave his only Son.</p>\n"
        "<p>Paul says the same in Romans 5:8.</p>\n"
        "</body></html>\n");
}

// The font cache the font manager opens, with its default password.
void WriteFontCache(const std::filesystem::path& shared) {
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::filesystem::create_directories(shared / "FCH");
    platform::TZipWriter zip((shared / "FCH" / "fontcache.zip").string());
    zip.SetPassword("mervo");
    // The name after "=" is the name under which the face is added next; the two must stay the
    // same.
    zip.AddBytes("fonts.ini", "DejaVu Sans=DejaVuSans.ttf\r\n");
    zip.AddFile("DejaVuSans.ttf", face);
    zip.Commit();
}

// Makes the whole library in the work folder, then the registry, and swaps the folders last. Steps
// report failure by throwing, which leaves the function before the swap. The order of the books is
// mostly free, but the devotional needs the KJV's verses, and the atlas names the topical index by
// its number.
void BuildLibrary(const std::string& swordFolder, const std::filesystem::path& target) {
    const auto start = TClock::now();
    const TSwordSource source(swordFolder);
    // A sibling of the target, so the final rename stays within one parent folder. The target must
    // have no trailing separator: "/tmp/lib/" would give "/tmp/lib/.new", a folder inside the
    // target itself.
    const std::filesystem::path work = target.string() + ".new";
    // Clears what a failed run left behind, so no old file gets into the new library. It is no
    // error when the folder does not exist.
    std::filesystem::remove_all(work);
    for (const char* folder : {"Library", "Shared", "Documents", "Downloads"})
        std::filesystem::create_directories(work / folder);
    // The trailing slash is needed because file names are appended to this text directly.
    const std::string library = (work / "Library").string() + "/";
    WriteFontCache(work / "Shared");

    auto write = [&](const TSampleBook& book, TClock::time_point since) {
        WriteSampleBook(library, book);
        Report(book, since);
    };
    {
        const auto t = TClock::now();
        TBibleReadStats stats;
        // Kept for the length of this block because the devotional takes its readings from the
        // same verses. They are freed before the next Bible is read.
        const TBibleVerses verses = source.ReadBible(TSampleModule::smKJV, &stats);
        write(BuildBible(InfoOf(source, TSampleModule::smKJV, 1, "KJV", "Bibles"), verses, true),
              t);
        // Book 7: the daily devotional, its readings from the KJV.
        const auto d = TClock::now();
        TSampleBookInfo daily;
        daily.Pub = kSamplePublisher;
        daily.Book = 7;
        daily.ShortName = "Daily";
        daily.Title = "Daily Psalms and Proverbs";
        daily.Summary = "A psalm and a chapter of Proverbs for every day of the year.";
        daily.Copyright = "Public Domain";
        daily.Language = "English";
        daily.Category = "Devotionals";
        daily.Source = "Made from the KJV of the sample library";
        write(BuildDevotional(daily, verses), d);
    }
    {
        const auto t = TClock::now();
        TBibleReadStats stats;
        const TBibleVerses verses = source.ReadBible(TSampleModule::smWEB, &stats);
        // The last argument is false here, so this Bible is built without Strong's numbers, unlike
        // the KJV above.
        write(BuildBible(InfoOf(source, TSampleModule::smWEB, 2, "WEB", "Bibles"), verses, false),
              t);
        std::printf(
            "orinthe_samplelib: WEB: %d verses outside books 1-66 left out, %d verses "
            "joined to the last verse of their chapter\n",
            stats.OutsideCanon, stats.Joined);
    }
    {
        const auto t = TClock::now();
        write(BuildCommentary(InfoOf(source, TSampleModule::smMHCC, 3, "MHCC", "Commentaries",
                                     {{"Henry", "Matthew"}}),
                              source.ReadCommentary(TSampleModule::smMHCC)),
              t);
    }
    {
        const auto t = TClock::now();
        write(BuildStrongsDictionary(InfoOf(source, TSampleModule::smStrongsGreek, 4,
                                            "StrongsGreek", "Word Studies", {{"Strong", "James"}}),
                                     source.ReadLexicon(TSampleModule::smStrongsGreek), 'G'),
              t);
    }
    {
        const auto t = TClock::now();
        write(BuildStrongsDictionary(InfoOf(source, TSampleModule::smStrongsHebrew, 5,
                                            "StrongsHebrew", "Word Studies", {{"Strong", "James"}}),
                                     source.ReadLexicon(TSampleModule::smStrongsHebrew), 'H'),
              t);
    }
    {
        const auto t = TClock::now();
        write(BuildTopicalIndex(InfoOf(source, TSampleModule::smNave, 6, "Nave", "Topics",
                                       {{"Nave", "Orville J."}}),
                                source.ReadLexicon(TSampleModule::smNave)),
              t);
    }

    WriteSampleCrossReferences(library);
    WriteStudyDocument(work / "Documents");

    // Books of the program's own making.
    const auto ownInfo = [](int32_t book, const char* shortName, const char* title,
                            const char* summary, const char* category) {
        TSampleBookInfo info;
        info.Pub = kSamplePublisher;
        info.Book = book;
        info.ShortName = shortName;
        info.Title = title;
        info.Summary = summary;
        info.Copyright = "Public Domain";
        info.Language = "English";
        info.Category = category;
        return info;
    };
    {
        // The atlas finds its cities in Nave's topics.
        const auto t = TClock::now();
        // The second number of the lookup book must be the one given to Nave's topics above, now
        // 6. Renumber both together, or the cities are looked up in another book.
        const TSampleBook atlas =
            BuildAtlas(ownInfo(20, "Atlas", "Sample Bible Atlas",
                               "A map of the land of the Bible whose cities lead to Nave's topics.",
                               "Maps & Atlases"),
                       {kSamplePublisher, 6});
        WriteSampleAtlas(library, atlas);
        Report(atlas, t);
    }
    {
        const auto t = TClock::now();
        const TSampleBook media = BuildMediaBook(
            ownInfo(21, "Media", "Sample Media",
                    "Links to a picture, an HTML page and a recorded passage.", "Media"));
        WriteSampleMedia(library, media);
        Report(media, t);
    }

    // The registry file names the folders where they will be, not where they are made.
    const std::string registry = (work / "registry.ini").string();
    // Set before the paths are reset and changed, so that they are written to the new registry.ini
    // rather than to a registry the caller's environment names. The last argument replaces a value
    // that is already set.
    if (setenv("ORINTHE_REGISTRY", registry.c_str(), 1) != 0)
        throw std::runtime_error("cannot set ORINTHE_REGISTRY");
    ResetMorvaPaths();
    // The four folders are set between Begin and End as one update, and End tells whether it was
    // written.
    BeginMorvaPathsUpdate();
    SetMorvaPath(cpShared, (target / "Shared").string());
    SetMorvaPath(cpLibrary, (target / "Library").string());
    SetMorvaPath(cpMyDocuments, (target / "Documents").string());
    SetMorvaPath(cpMyDownloads, (target / "Downloads").string());
    if (!EndMorvaPathsUpdate()) throw std::runtime_error("cannot write " + registry);

    // The old library goes only now, when all that can fail in the making is behind. It has to go
    // first, because a rename does not replace a folder that has files in it.
    std::filesystem::remove_all(target);
    std::filesystem::rename(work, target);
    std::printf("orinthe_samplelib: %s: %.1f MB in %.1f s\n", target.string().c_str(),
                static_cast<double>(FolderSize(target)) / (1024.0 * 1024.0), Seconds(start));
}

// Returns 2, so a caller can tell a wrong command line from a failed build, which returns 1.
int Usage() {
    std::cerr << "usage: orinthe_samplelib --out FOLDER [--sword FOLDER] [--stamp FILE]\n";
    return 2;
}

}  // namespace
}  // namespace orinthe::samplelib

// Reads the options, makes the target path absolute, builds the library and writes the stamp last.
// Each option may come in any order, and a repeated one replaces the earlier value.
int main(int argc, char** argv) {
    using namespace orinthe::samplelib;
    std::string out;
    std::string sword = "/usr/share/sword";
    std::string stamp;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes a value, so an argument in the last place cannot be complete: "--out"
        // alone ends here, and argv[++i] below stays within the array.
        if (i + 1 >= argc) return Usage();
        if (arg == "--out")
            out = argv[++i];
        else if (arg == "--sword")
            sword = argv[++i];
        else if (arg == "--stamp")
            stamp = argv[++i];
        else
            return Usage();
    }
    if (out.empty()) return Usage();
    try {
        std::filesystem::path target = std::filesystem::absolute(out).lexically_normal();
        // A path given as "lib/" keeps an empty file name after its last slash even when
        // normalized. Its parent is the same folder without the slash, as BuildLibrary needs it
        // for the ".new" name.
        if (!target.has_filename()) target = target.parent_path();
        BuildLibrary(sword, target);
        // Written after the library is in place, so a new stamp stands for a finished run; a
        // failed one leaves the stamp as it was.
        if (!stamp.empty()) orinthe::platform::WriteFileAtomic(stamp, "built\n");
    } catch (const std::exception& e) {
        std::cerr << "orinthe_samplelib: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
