/*
 * Describes three small Bible volumes, writes them to a library folder with a set file, and has a
 * library manager find them there. Volume supplies the parts common to the descriptions, and each
 * SetVolume function adds its text, contents, dates, tours and Strong's numbers in volume
 * positions, counted from 0 at the title page. The fixture writes the files before its first
 * Rebuild, since the manager finds the books by way of the folders. Managers and readers made here
 * open files through the fixture's own file manager, so the fixture must outlive them.
 */
#include "engine/SetFixtures.h"

#include "bookwriter/LibraryWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MapFiles.h"
#include "engine/Library/LibraryBuilders.h"

namespace orinthe::test {
namespace {

constexpr uint32_t R(uint32_t book, uint32_t chapter, uint32_t verse) {
    return MakeRef24(book, chapter, verse);
}

TUnitDesc U(std::string html, std::vector<uint32_t> verses = {}) {
    TUnitDesc u;
    u.Html = std::move(html);
    u.Verses = std::move(verses);
    return u;
}

// The title page is a text block of its own under the first head block, so section 0 is the head,
// section 1 the title, and the text a caller appends starts at section 2 and position 1.
TBookDesc Volume(int32_t book, const std::string& title) {
    TBookDesc d;
    d.Pub = 50;
    d.Book = book;
    d.BookType = TBookType::btBible;
    // Writers before 3.7.0.0 keep no year table.
    d.Version = {3, 6, 0, 0};
    d.MinMapSections = 12;
    THeadBlockDesc head;
    head.SecondHead = "<title>" + title + "</title>\r\n";
    head.Blocks.push_back({{U("<h1>" + title + "</h1>")}});
    d.HeadBlocks.push_back(head);
    return d;
}

TTourDesc Tour(uint8_t kind, const std::string& title, std::vector<TContentsEntryDesc> entries) {
    TTourDesc t;
    t.Kind = kind;
    t.GroupingLevel = 1;
    t.Title = title;
    t.Image = title + ".bmp";
    t.Contents.Entries = std::move(entries);
    return t;
}

}  // namespace

TBookDesc SetVolume0() {
    TBookDesc d = Volume(1, "Volume One");
    d.HeadBlocks[0].Blocks.push_back(
        {{U("<p>In the beginning</p>", {R(1, 1, 1)}), U("<p>And the earth</p>", {R(1, 1, 2)})}});
    d.HeadBlocks[0].Blocks.push_back({{U("<p>Thus the heavens</p>", {R(1, 2, 1)}),
                                       U("<p>These are the names</p>", {R(2, 1, 1)})}});
    // Each entry starts with its position, its level, the main topic mark and its caption: Exodus
    // begins at position 4, after the title and three earlier verses.
    d.Contents.Entries = {{0, 1, false, "Genesis", "", {}},
                          {1, 2, true, "Creation", "", {}},
                          {4, 1, false, "Exodus", "", {}}};
    // The numbers are the first and last entry of the group, counted within this volume and both
    // included.
    d.Contents.Groups = {{"Law", 0, 2}};
    d.Dates = {{1, 1, 0, {{1, "New Year"}}}, {2, 1, 0, {{3, "February"}}}};
    d.Tours = {Tour(1, "Creation", {{1, 1, false, "Light", "", {}}})};
    d.Strongs = {{25, ' ', 2, {}}};
    return d;
}

TBookDesc SetVolume1() {
    TBookDesc d = Volume(2, "Volume Two");
    d.HeadBlocks[0].Blocks.push_back(
        {{U("<p>Now there arose</p>", {R(2, 2, 1)}), U("<p>And a man of Levi</p>", {R(2, 2, 2)})}});
    d.HeadBlocks[0].Blocks.push_back({{U("<p>And the Lord called</p>", {R(3, 1, 1)})}});
    d.Contents.Entries = {{0, 1, false, "Exodus continued", "", {}},
                          {1, 2, true, "Bondage", "", {}},
                          {3, 1, false, "Leviticus", "", {}}};
    // The same group as volume 0 stands second here.
    d.Contents.Groups = {{"History", 0, 0}, {"Law", 1, 2}};
    d.Dates = {{7, 1, 0, {{1, "July"}}}, {8, 1, 0, {{3, "August"}}}};
    d.Tours = {Tour(2, "Exodus", {{1, 1, false, "Moses", "", {}}})};
    d.Strongs = {{25, ' ', 0, {}}};
    // Position 2 is Exodus 2:2, which is position 7 of the set.
    d.Bookmarks = {{"mark", 2}};
    return d;
}

TBookDesc SetVolume2() {
    TBookDesc d = Volume(3, "Volume Three");
    THeadBlockDesc second;
    second.SecondHead = "<title>Gospels</title>\r\n";
    second.Blocks.push_back({{U("<p>The book of the generation</p>", {R(40, 1, 1)}),
                              U("<p>Abraham begat Isaac</p>", {R(40, 1, 2)})}});
    d.HeadBlocks.push_back(second);
    d.Contents.Entries = {{0, 1, false, "Matthew", "", {}}, {1, 2, true, "Genealogy", "", {}}};
    // Differs from "Law" only in case: a group of its own.
    d.Contents.Groups = {{"law", 0, 1}};
    d.Dates = {{12, 1, 0, {{1, "December"}}}};
    d.Tours = {Tour(1, "Creation",
                    {{1, 1, false, "Generations", "", {}}, {2, 1, false, "Isaac", "", {}}})};
    // Hebrew numbers are written as the complement, ~7225 = -7226, so the sign keeps them apart
    // from Greek ones such as 25.
    d.Strongs = {{static_cast<int16_t>(~7225), ' ', 1, {}}};
    return d;
}

TSetFixture::TSetFixture() {
    VolumeFiles = {WriteVolume(0, SetVolume0()), WriteVolume(1, SetVolume1()),
                   WriteVolume(2, SetVolume2())};
    Library.AddSet("tvs.set", {{50, 1}, {50, 2}, {50, 3}}, "TVS", "The Three Volumes");
    Manager =
        std::make_unique<TLibraryManager>(std::make_shared<TFixedPathSupplier>(Library.Folders()));
    Rebuild();
}

TSetFixture::~TSetFixture() = default;

void TSetFixture::Rebuild() {
    TLibraryBuilderOptions options;
    options.UKLocale = false;
    options.CacheFileName = Library.Dir.Folder() + "librarycache.dat";
    TLibraryBuilder builder(options);
    Manager->Rebuild(&builder, true);
}

std::string TSetFixture::WriteVolume(int n, const TBookDesc& text) {
    TBookPropertiesDesc p;
    p.Pub = text.Pub;
    p.Book = text.Book;
    p.BookType = "btBible";
    p.Title = "Volume " + std::to_string(n);
    const std::string name = "vol" + std::to_string(n);
    return WriteLibraryBook(Library.Lib + name, name, p, &text);
}

// Asks the manager at each call, so the set is the one from the last Rebuild.
TLibrarySetPtr TSetFixture::Set() const {
    return Manager->Sets().GetSet(0);
}

// Looks up by id and not by place in the set: volume n is book n + 1, so volume 2 is still found
// after volume 1 is removed.
TLibraryBookPtr TSetFixture::VolumeBook(int n) const {
    return Manager->Books().FindByID(TBookID{50, n + 1});
}

TFileOpenerFactory TSetFixture::Openers() {
    return [this] { return NewFileOpener(Files); };
}

std::unique_ptr<TSetVolumeMgr> TSetFixture::NewMgr() {
    return std::make_unique<TSetVolumeMgr>(Set(), nullptr, Manager->Books(), Openers());
}

std::shared_ptr<TSetReader> TSetFixture::NewReader() {
    auto reader = std::make_shared<TSetReader>(Set(), VolumeBook(0), Manager->Books(), Openers());
    // The set is opened under volume 0's file name and id, and the reader then reports that file
    // name as its own.
    reader->Open(VolumeBook(0)->FileName, NewFileOpener(Files), VolumeBook(0)->GetBookID());
    return reader;
}

}  // namespace orinthe::test
