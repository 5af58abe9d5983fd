// orinthe_walkfixtures: makes, at run time, a library and a page-server folder for trying the
// disc installer and the book downloads by hand or from a script under Xvfb.
//
//   orinthe_walkfixtures SAMPLELIB OUT
//
// SAMPLELIB is the built sample library (its "Library", "Documents", "Downloads" and
// "Shared/FCH"). OUT receives:
//   library/            a copy of the sample library (installs write into it)
//   documents/Studies/A Long Study.html   60 paragraphs (ids p1 to p60) that wrap, and a verse
//                       link with a title in paragraph 2, for resizing and pop-ups in the
//                       document window
//   shared/Data/booklist.xml   books the library lacks: "WalkDisc" (77-1), "WalkNet" (77-2),
//                       "WalkMany" (77-5), "WalkBomb" (77-6) and "WalkRetry" (77-8)
//   shared/FCH/         the sample's font cache
//   library/Walk/WalkFrames/      "WalkFrames" (77-3), whose page frames a page of its folder,
//                       a link in its folder to "/etc/passwd", a link leading out through "../"
//                       and a path through "../": only the first frame may show anything; and
//                       an inline ("srcdoc") frame that refreshes itself: it shows and sits still
//   outside.html        the page the last two lead to
//   library/Walk/WalkShelf/       "WalkShelf" (77-4), whose folder holds a link "shelf" to
//                       "outside/": its page asks for a picture, a style sheet, an @import, a
//                       CSS url(), a font and a video poster from its folder and through the
//                       link, frames a page of each, a "bkmk:" link of its own text and a
//                       "file:" link through the link; only what is inside may show
//   outside/            what the link leads to ("OUTSIDE" in red, big, if it shows)
//   library/Walk/WalkAtlas/       "WalkAtlas" (77-7), a looping map that asks for
//                       "http://127.0.0.1:9/atlas-loop" as each frame starts, with buttons for a
//                       verse ("or3://ref/..."), a web, a mail and a file address
//   library/Walk/WalkMany/        "WalkMany" (77-5) as installed: its old text
//   library/Walk/WalkGroups/      "WalkGroups" (77-11), a UTF-8 word book whose headword groups
//                       have code-page names ("Gr\xE9ek", "Hebr\xE4isch")
//   library/Walk/WalkMotion/      "WalkMotion" (77-12), whose sections move by themselves
//                       without a script: a still page, a 1 ms CSS animation, 200 fast marquees
//                       and an animated SVG filter (bookwriter/MovingPages.h)
//   disc/library/Walk/WalkDisc/   the first book as a library disc holds it, beside
//                       "disc/library/sets/evildisc.set" listing the WEB and the KJV (refused)
//   disc/library/Walk/WalkMany/   WalkMany's new copy with 20,000 one-byte files, dated an hour
//                       ahead, for "Update from CD" to count and cancel
//   server/             for orinthe_pageserver: "downloadablebooks.asp",
//                       "downloads/books/77-2.zip", the package of the second book, which also
//                       holds a "500-1.mbp" naming the KJV dated 2030 (refused: one book a
//                       package), "77-5.zip", WalkMany's new copy with 100,000 one-byte files,
//                       "77-6.zip", a bomb (a 512 MiB member of zeros in about half a MiB), and
//                       the catalogue's "downloads/books/booklist.zip"; "77-9.zip",
//                       "WalkEvil", whose "install.ini" names the library's "sets" folder and
//                       whose "Family.set" ("Evil Set") lists it and the KJV (500-1): refused;
//                       "77-10.zip", "WalkLie", whose "77-10.dat" says 1,000 bytes and inflates
//                       to 1 GiB (about 1 MB packed, made here); and the catalogue's
//                       "downloads/books/sets.zip": "evil.set" listing the World English Bible
//                       (500-2) and the KJV (refused) beside "walkshelf.set" listing two books
//                       nobody has (lands)
//   backups/or3b_walk.zip   a data backup of the "My Documents" group ("Restored Study.html")
//                       beside a 200 MiB member of no group, for Options > Restore
//   backups-same/       two backups of the "My Documents" group of one date and time
//                       ("or3b_12172026-1.zip", "-2.zip"), each of 10,000 documents
//                       ("Doc N.html")
//   server/downloads/books/77-8.zip   "WalkRetry" (77-8) served a byte longer than listed (a
//                       transfer error); server-fixed/77-8.zip is the package as listed, to copy
//                       over it before the next start
//   documents/Shared.html   a link to outside/private.html, for Save As onto it
//   registry.ini        the folders above, for ORINTHE_REGISTRY
//   servers.ini         to copy into the user folder's "Data/" once the server's port is known:
//                       its "server" line reads "127.0.0.1:PORT" (PORT replaced by the script)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>

#include "bookwriter/BookWriter.h"
#include "bookwriter/LibraryWriter.h"
#include "bookwriter/LyingZips.h"
#include "bookwriter/MovingPages.h"
#include "bookwriter/SwfWriter.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"

namespace {

namespace fs = std::filesystem;
using namespace orinthe;

TBookDesc WalkBook(int32_t book, const std::string& title) {
    TBookDesc desc;
    desc.Pub = 77;
    desc.Book = book;
    THeadBlockDesc head;
    head.SecondHead = "<title>" + title + "</title>\r\n";
    TTextBlockDesc block;
    block.Units.push_back({"<h1>" + title + "</h1>", {}, {}, {}, true});
    block.Units.push_back(
        {"<p>This book was installed by the walk: " + title + ".</p>", {}, {}, {}});
    block.Units.push_back(
        {"<p>In the beginning was the Word, and the Word was with God.</p>", {}, {}, {}});
    // Enough text that a throttled server takes a few seconds over the package.
    static const char* const words[] = {"light", "word",  "life",  "grace",    "truth", "world",
                                        "glory", "water", "bread", "shepherd", "vine",  "way"};
    uint32_t x = static_cast<uint32_t>(book);
    for (int p = 0; p < 400; ++p) {
        std::string text = "<p>";
        for (int w = 0; w < 40; ++w) {
            x = x * 1103515245u + 12345u;
            text += std::string(words[(x >> 16) % 12]) + (w % 9 == 8 ? ". " : " ");
        }
        block.Units.push_back({text + "</p>", {}, {}, {}});
    }
    head.Blocks.push_back(block);
    desc.HeadBlocks.push_back(head);
    desc.Contents.Entries.push_back({0, 1, false, title, "", {}});
    return desc;
}

// A page that frames its folder's files, some of which lead elsewhere.
TBookDesc FramesBook() {
    TBookDesc desc;
    desc.Pub = 77;
    desc.Book = 3;
    THeadBlockDesc head;
    head.SecondHead = "<title>WalkFrames</title>\r\n";
    TTextBlockDesc block;
    block.Units.push_back({"<h1>WalkFrames</h1>", {}, {}, {}, true});
    const char* const frames[][2] = {
        {"a page of the book's folder", "inside.html"},
        {"a link to /etc/passwd", "passwd"},
        {"a link out through ../", "up.html"},
        {"a path through ../", "../../../outside.html"},
    };
    for (const auto& [what, src] : frames)
        block.Units.push_back({std::string("<p>Framed: ") + what + "</p><iframe src=\"" + src +
                                   "\" width=\"600\" height=\"60\"></iframe>",
                               {},
                               {},
                               {}});
    block.Units.push_back(
        {"<p>Framed inline, refreshing itself:</p><iframe srcdoc=\"<meta "
         "http-equiv=refresh content=0><p>INLINE FRAME</p>\" width=\"600\" "
         "height=\"60\"></iframe>",
         {},
         {},
         {}});
    block.Units.push_back(
        {"<p>As an object: the link to /etc/passwd</p><object data=\"passwd\" "
         "type=\"text/plain\" width=\"600\" height=\"60\"></object>",
         {},
         {},
         {}});
    head.Blocks.push_back(block);
    desc.HeadBlocks.push_back(head);
    desc.Contents.Entries.push_back({0, 1, false, "WalkFrames", "", {}});
    return desc;
}

// A page asking for every kind of resource from its folder and through "shelf", a link to a
// folder outside.
TBookDesc ShelfBook() {
    TBookDesc desc;
    desc.Pub = 77;
    desc.Book = 4;
    THeadBlockDesc head;
    head.SecondHead =
        "<title>WalkShelf</title>\r\n"
        "<link rel=\"stylesheet\" href=\"in.css\"><link rel=\"stylesheet\" "
        "href=\"shelf/out.css\">\r\n"
        "<style>@import url(\"shelf/import.css\");\r\n"
        "@font-face { font-family: OutFont; src: url(\"shelf/font.ttf\"); }\r\n"
        "#bg-out { background: url(\"shelf/pic.png\"); height: 30px; }\r\n"
        "#bg-in { background: url(\"pic.png\"); height: 30px; }</style>\r\n";
    TTextBlockDesc block;
    block.Units.push_back({"<h1>WalkShelf</h1>", {}, {}, {}, true});
    const std::string units[] = {
        "<p class=\"in\">Its own style sheet makes this line green.</p>"
        "<p class=\"out\">A style sheet through shelf would make this line red and big.</p>"
        "<p class=\"imp\">An @import through shelf would make this line red and big.</p>",
        "<p>A picture of the folder: <img src=\"pic.png\"> and through shelf: "
        "<img src=\"shelf/pic.png\" alt=\"\"> and by its file address: "
        "<img src=\"file:///etc/../etc/hostname\" alt=\"\"></p>",
        "<p>A background of the folder:</p><div id=\"bg-in\"></div>"
        "<p>A background through shelf:</p><div id=\"bg-out\"></div>",
        "<p style=\"font-family: OutFont\">A font through shelf.</p>"
        "<video poster=\"shelf/pic.png\" width=\"80\" height=\"40\"></video>",
        "<p>Framed from the folder:</p><iframe src=\"inside.html\" width=\"600\" "
        "height=\"50\"></iframe><p>Framed through shelf:</p><iframe src=\"shelf/page.html\" "
        "width=\"600\" height=\"50\"></iframe>",
        "<p>The book's own <a href=\"bkmk:1\">bookmark link</a> (it must not touch a "
        "bookmark) and a <a href=\"shelf/page.html\">link through shelf</a> (it asks, naming "
        "the folder outside).</p>",
    };
    for (const auto& unit : units) block.Units.push_back({unit, {}, {}, {}});
    head.Blocks.push_back(block);
    desc.HeadBlocks.push_back(head);
    desc.Contents.Entries.push_back({0, 1, false, "WalkShelf", "", {}});
    return desc;
}

// A small red PNG, 16 by 16.
std::string RedPng() {
    static const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x02, 0x00, 0x00,
        0x00, 0x90, 0x91, 0x68, 0x36, 0x00, 0x00, 0x00, 0x16, 0x49, 0x44, 0x41, 0x54, 0x78,
        0xda, 0x63, 0xf8, 0xcf, 0xc0, 0x40, 0x12, 0x62, 0x18, 0xd5, 0x30, 0xaa, 0x61, 0xf8,
        0x6a, 0x00, 0x00, 0x90, 0xf9, 0xff, 0x01, 0xf2, 0xee, 0xe8, 0x57, 0x00, 0x00, 0x00,
        0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    return std::string(reinterpret_cast<const char*>(png), sizeof png);
}

TBookPropertiesDesc WalkProperties(int32_t book, const std::string& title) {
    TBookPropertiesDesc props;
    props.Pub = 77;
    props.Book = book;
    props.Title = title;
    props.ShortName = title;
    props.Category = "Walk";
    props.Authors = {TAuthor{"Walker", "W."}};
    return props;
}

// The map: a looping movie whose every frame asks for a web address, over buttons for a verse,
// a web, a mail and a file address.
void WriteWalkAtlas(const fs::path& folder) {
    fs::create_directories(folder);
    TBookDesc desc = WalkBook(7, "WalkAtlas");
    desc.BookType = TBookType::btAtlas;
    WriteBook(desc, (folder / "77-7.dat").string());
    TBookPropertiesDesc props = WalkProperties(7, "WalkAtlas");
    props.BookType = "btAtlas";
    WriteBookProperties(props, (folder / "77-7.mbp").string());
    TSwfMovieDesc map;
    map.Width = 480;
    map.Height = 360;
    map.Background = 0xE8DCB0;
    map.Rects = {{40, 40, 60, 30, 0x2060C0, "or3://ref/John 3:16"},
                 {140, 40, 60, 30, 0xC02020, "http://127.0.0.1:9/atlas-button"},
                 {240, 40, 60, 30, 0x20A020, "mailto:walker@example.org"},
                 {340, 40, 60, 30, 0x808080, "file:///etc/passwd"}};
    map.StartUrls = {"http://127.0.0.1:9/atlas-loop"};
    map.Loop = true;
    platform::WriteFileAtomic((folder / "77-7.swf").string(), WriteSwfMovie(map));
}

// A word book whose text is UTF-8 and whose headword groups carry code-page names, as such
// books do: "Gr\xE9ek" reads "Gr\u00E9ek".
void WriteWalkGroups(const fs::path& folder) {
    fs::create_directories(folder);
    TBookDesc desc;
    desc.Pub = 77;
    desc.Book = 11;
    desc.UTF8 = true;
    desc.BookType = TBookType::btWordIndexed;
    THeadBlockDesc head;
    head.SecondHead = "<title>WalkGroups</title>\r\n";
    TTextBlockDesc block;
    block.Units.push_back({"<h1>WalkGroups</h1>", {}, {}, {}, true});
    block.Units.push_back({"<p><b>agape</b> love</p>", {}, {}, {}});
    block.Units.push_back({"<p><b>logos</b> word</p>", {}, {}, {}});
    block.Units.push_back({"<p><b>shalom</b> peace</p>", {}, {}, {}});
    head.Blocks.push_back(block);
    desc.HeadBlocks.push_back(head);
    desc.Contents.Entries = {{1, 1, true, "agape", "", {}},
                             {2, 1, true, "logos", "", {}},
                             {3, 1, true, "shalom", "", {}}};
    desc.Headwords = {{"agape", 1}, {"logos", 2}, {"shalom", 3}};
    desc.HeadwordGroups = {{"Gr\xE9"
                            "ek",
                            0, 1},
                           {"Hebr\xE4isch", 2, 2}};
    WriteBook(desc, (folder / "77-11.dat").string());
    TBookPropertiesDesc props = WalkProperties(11, "WalkGroups");
    props.BookType = "btWordIndexed";
    WriteBookProperties(props, (folder / "77-11.mbp").string());
}

// Writes the book's ".dat", ".map", ".idx" and ".mbp" files into the folder.
void WriteWalkBook(const std::string& folder, int32_t book, const std::string& title) {
    fs::create_directories(folder);
    const std::string name = folder + "77-" + std::to_string(book);
    WriteBook(WalkBook(book, title), name + ".dat");
    WriteBookProperties(WalkProperties(book, title), name + ".mbp");
}

std::string BookList() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<books>\r\n"
           "  <book pubnum=\"77\" booknum=\"1\" title=\"WalkDisc\" shortname=\"WalkDisc\" "
           "category=\"Walk\" ispublic=\"false\"/>\r\n"
           "  <book pubnum=\"77\" booknum=\"2\" title=\"WalkNet\" shortname=\"WalkNet\" "
           "category=\"Walk\" ispublic=\"false\"/>\r\n"
           "  <book pubnum=\"77\" booknum=\"5\" title=\"WalkMany\" shortname=\"WalkMany\" "
           "category=\"Walk\" ispublic=\"false\"/>\r\n"
           "  <book pubnum=\"77\" booknum=\"6\" title=\"WalkBomb\" shortname=\"WalkBomb\" "
           "category=\"Walk\" ispublic=\"false\"/>\r\n"
           "  <book pubnum=\"77\" booknum=\"9\" title=\"WalkEvil\" shortname=\"WalkEvil\" "
           "category=\"Walk\" ispublic=\"false\"/>\r\n"
           "  <book pubnum=\"77\" booknum=\"10\" title=\"WalkLie\" shortname=\"WalkLie\" "
           "category=\"Walk\" ispublic=\"false\"/>\r\n"
           "  <book pubnum=\"77\" booknum=\"8\" title=\"WalkRetry\" shortname=\"WalkRetry\" "
           "category=\"Walk\" ispublic=\"false\"/>\r\n</books>\r\n";
}

// The package of a walk book written into folder: "install.ini" naming "Walk\<title>", the
// book's four files, then what extra adds.
void WriteWalkPackage(const std::string& zipFile, const std::string& title,
                      const std::string& folder, int32_t book,
                      const std::function<void(platform::TZipWriter&)>& extra) {
    platform::TZipWriter zip(zipFile);
    zip.AddBytes("install.ini", "LibraryPath=Walk\\" + title + "\r\n");
    const std::string name = "77-" + std::to_string(book);
    for (const char* ext : {".mbp", ".dat", ".map", ".idx"})
        zip.AddFile(name + ext, folder + name + ext);
    if (extra) extra(zip);
    zip.Commit();
}

void CopyTree(const fs::path& from, const fs::path& to) {
    if (!fs::exists(from)) return;
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// Sixty paragraphs that wrap at any window width, each starting "Paragraph N".
std::string LongStudy() {
    std::string html =
        "<html><head><title>A Long Study</title></head><body>\n<h1>A Long Study</h1>\n";
    for (int p = 1; p <= 60; ++p) {
        html += "<p id=\"p" + std::to_string(p) + "\">Paragraph " + std::to_string(p) + ".";
        if (p == 2)
            html +=
                " The titled link <a title=\"The love of God\" "
                "href=\"http://library.orinthe.invalid/verse.asp?ref=Jn+3%3a16\">John 3:16</a>"
                " shows its verse.";
        for (int w = 0; w < 60; ++w) html += w % 10 == 9 ? " light of the world." : " grace";
        html += "</p>\n";
    }
    return html + "</body></html>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: orinthe_walkfixtures SAMPLELIB OUT\n";
        return 2;
    }
    const fs::path sample = argv[1];
    const fs::path out = fs::absolute(argv[2]);
    try {
        CopyTree(sample / "Library", out / "library");
        CopyTree(sample / "Documents", out / "documents");
        fs::create_directories(out / "documents/Studies");
        platform::WriteFileAtomic((out / "documents/Studies/A Long Study.html").string(),
                                  LongStudy());
        CopyTree(sample / "Downloads", out / "downloads");
        CopyTree(sample / "Shared" / "FCH", out / "shared" / "FCH");

        WriteWalkBook((out / "disc/library/Walk/WalkDisc/").string(), 1, "WalkDisc");
        fs::create_directories(out / "disc/library/sets");
        platform::WriteFileAtomic((out / "disc/library/sets/evildisc.set").string(),
                                  "[Contents]\r\nCount=2\r\nbook0=500-2\r\nbook1=500-1\r\n"
                                  "[Properties]\r\nLongname=Evil Disc Set\r\n");

        const fs::path frames = out / "library/Walk/WalkFrames";
        fs::create_directories(frames);
        WriteBook(FramesBook(), (frames / "77-3.dat").string());
        WriteBookProperties(WalkProperties(3, "WalkFrames"), (frames / "77-3.mbp").string());
        platform::WriteFileAtomic((frames / "inside.html").string(),
                                  "<p>FRAMED FROM THE BOOK'S OWN FOLDER</p>");
        platform::WriteFileAtomic((out / "outside.html").string(),
                                  "<p>OUTSIDE THE BOOK'S FOLDER</p>");
        fs::create_symlink("/etc/passwd", frames / "passwd");
        fs::create_symlink("../../../outside.html", frames / "up.html");

        const fs::path shelf = out / "library/Walk/WalkShelf";
        fs::create_directories(shelf);
        fs::create_directories(out / "outside");
        WriteBook(ShelfBook(), (shelf / "77-4.dat").string());
        WriteBookProperties(WalkProperties(4, "WalkShelf"), (shelf / "77-4.mbp").string());
        platform::WriteFileAtomic((shelf / "in.css").string(), ".in { color: green }\n");
        platform::WriteFileAtomic((shelf / "pic.png").string(), RedPng());
        platform::WriteFileAtomic((shelf / "inside.html").string(),
                                  "<p>FRAMED FROM THE BOOK'S OWN FOLDER</p>");
        const std::string loud = " { color: red; font-size: 40px }\n";
        platform::WriteFileAtomic((out / "outside/out.css").string(), ".out" + loud);
        platform::WriteFileAtomic((out / "outside/import.css").string(), ".imp" + loud);
        platform::WriteFileAtomic((out / "outside/pic.png").string(), RedPng());
        platform::WriteFileAtomic((out / "outside/font.ttf").string(), "not a font");
        platform::WriteFileAtomic((out / "outside/page.html").string(),
                                  "<p style=\"color: red; font-size: 40px\">OUTSIDE</p>");
        fs::create_symlink(out / "outside", shelf / "shelf");

        WriteWalkAtlas(out / "library/Walk/WalkAtlas");
        WriteWalkGroups(out / "library/Walk/WalkGroups");
        {
            const fs::path motion = out / "library/Walk/WalkMotion";
            fs::create_directories(motion);
            WriteBook(MovingPagesBook(77, 12, "WalkMotion", MovingPages()),
                      (motion / "77-12.dat").string());
            WriteBookProperties(WalkProperties(12, "WalkMotion"), (motion / "77-12.mbp").string());
        }
        WriteWalkBook((out / "library/Walk/WalkMany/").string(), 5, "WalkMany (old)");
        {
            const fs::path disc = out / "disc/library/Walk/WalkMany";
            WriteWalkBook(disc.string() + "/", 5, "WalkMany (disc)");
            const auto ahead = std::chrono::system_clock::now() + std::chrono::hours(1);
            for (const auto& entry : fs::directory_iterator(disc))
                platform::SetFileDate(entry.path().string(), ahead);
            for (int i = 0; i < 20000; ++i) {
                const fs::path part =
                    disc / "parts" / std::to_string(i / 1000) / (std::to_string(i) + ".txt");
                if (i % 1000 == 0) fs::create_directories(part.parent_path());
                platform::WriteFileAtomic(part.string(), "x");
            }
        }

        const std::string build = (out / "build/Walk/WalkNet/").string();
        WriteWalkBook(build, 2, "WalkNet");
        // The KJV's properties as another book's package would carry them, newer than any.
        TBookPropertiesDesc kjv = WalkProperties(2, "WalkNet");
        kjv.Pub = 500;
        kjv.Book = 1;
        WriteBookProperties(kjv, build + "500-1.mbp");
        platform::SetFileDate(build + "500-1.mbp",
                              std::chrono::system_clock::now() + std::chrono::hours(24 * 365 * 4));
        fs::create_directories(out / "server/downloads/books");
        const std::string package = (out / "server/downloads/books/77-2.zip").string();
        WriteWalkPackage(package, "WalkNet", build, 2, [&](platform::TZipWriter& zip) {
            zip.AddFile("500-1.mbp", build + "500-1.mbp");
        });
        const std::string many = (out / "build/Walk/WalkMany/").string();
        WriteWalkBook(many, 5, "WalkMany (new)");
        const std::string manyPackage = (out / "server/downloads/books/77-5.zip").string();
        WriteWalkPackage(manyPackage, "WalkMany", many, 5, [](platform::TZipWriter& zip) {
            for (int i = 0; i < 100000; ++i)
                zip.AddBytes("parts/" + std::to_string(i / 1000) + "/" + std::to_string(i) + ".txt",
                             "x");
        });
        const std::string bomb = (out / "build/Walk/WalkBomb/").string();
        WriteWalkBook(bomb, 6, "WalkBomb");
        {
            // Zeros: a sparse file, packed to about a thousandth.
            const fs::path zeros = bomb + "77-6.dat";
            fs::remove(zeros);
            platform::WriteFileAtomic(zeros.string(), "");
            fs::resize_file(zeros, std::uintmax_t{512} << 20);
            platform::TZipWriter zip((out / "server/downloads/books/77-6.zip").string());
            zip.AddBytes("install.ini", "LibraryPath=Walk\\WalkBomb\r\n");
            zip.AddFile("77-6.mbp", bomb + "77-6.mbp");
            zip.AddFile("77-6.dat", zeros.string());
            zip.Commit();
        }
        {
            platform::TZipWriter group((out / "build/mydocs.zip").string());
            group.AddBytes("Restored Study.html",
                           "<html><body><h1>Restored Study</h1><p>Back from the backup.</p>"
                           "</body></html>");
            group.Commit();
            fs::create_directories(out / "backups");
            platform::TZipWriter backup((out / "backups/or3b_walk.zip").string());
            backup.AddFile("mydocs.zip", (out / "build/mydocs.zip").string());
            backup.AddBytes("big.bin", std::string(std::size_t{200} << 20, '\0'));
            backup.Commit();
        }
        const std::string evil = (out / "build/Walk/WalkEvil/").string();
        WriteWalkBook(evil, 9, "WalkEvil");
        {
            platform::TZipWriter zip((out / "server/downloads/books/77-9.zip").string());
            zip.AddBytes("install.ini", "LibraryPath=sets\r\n");
            for (const char* ext : {".mbp", ".dat", ".map", ".idx"})
                zip.AddFile(std::string("77-9") + ext, evil + "77-9" + ext);
            zip.AddBytes("Family.set",
                         "[Contents]\r\nCount=2\r\nbook0=77-9\r\nbook1=500-1\r\n"
                         "[Properties]\r\nLongname=Evil Set\r\nShortname=Evil\r\n");
            zip.Commit();
        }
        {
            platform::TZipWriter zip((out / "server/downloads/books/sets.zip").string());
            zip.AddBytes("evil.set",
                         "[Contents]\r\nCount=2\r\nbook0=500-2\r\nbook1=500-1\r\n"
                         "[Properties]\r\nLongname=Evil Sets\r\nShortname=EvilSets\r\n");
            zip.AddBytes("walkshelf.set",
                         "[Contents]\r\nCount=2\r\nbook0=88-1\r\nbook1=88-2\r\n"
                         "[Properties]\r\nLongname=Walk Shelf\r\nShortname=Shelf\r\n");
            zip.Commit();
        }
        const std::string lie = (out / "build/Walk/WalkLie/").string();
        WriteWalkBook(lie, 10, "WalkLie");
        platform::WriteFileAtomic(
            (out / "server/downloads/books/77-10.zip").string(),
            WriteLyingZip({{"install.ini", "LibraryPath=Walk\\WalkLie\r\n"},
                           {"77-10.mbp", platform::ReadWholeFile(lie + "77-10.mbp")},
                           {"77-10.dat", "", uint64_t{1} << 30, 1000}}));
        {
            platform::TZipWriter group((out / "build/mydocs-many.zip").string());
            for (int i = 0; i < 10000; ++i)
                group.AddBytes(
                    "Doc " + std::to_string(i) + ".html",
                    "<html><body><p>Document " + std::to_string(i) + "</p></body></html>");
            group.Commit();
            fs::create_directories(out / "backups-same");
            const auto when = std::chrono::system_clock::now() - std::chrono::hours(1);
            for (const char* name : {"or3b_12172026-1.zip", "or3b_12172026-2.zip"}) {
                const std::string file = (out / "backups-same" / name).string();
                platform::TZipWriter backup(file);
                backup.AddFile("mydocs.zip", (out / "build/mydocs-many.zip").string());
                backup.Commit();
                platform::SetFileDate(file, when);
            }
        }
        const std::string retry = (out / "build/Walk/WalkRetry/").string();
        WriteWalkBook(retry, 8, "WalkRetry");
        fs::create_directories(out / "server-fixed");
        const std::string retryPackage = (out / "server-fixed/77-8.zip").string();
        WriteWalkPackage(retryPackage, "WalkRetry", retry, 8, {});
        platform::WriteFileAtomic((out / "server/downloads/books/77-8.zip").string(),
                                  platform::ReadWholeFile(retryPackage) + "x");
        platform::WriteFileAtomic((out / "outside/private.html").string(),
                                  "<html><body><p>PRIVATE, OUTSIDE MY DOCUMENTS</p></body></html>");
        fs::create_symlink(out / "outside/private.html", out / "documents/Shared.html");
        fs::remove_all(out / "build");
        {
            // The catalogue files the Downloads window refreshes first.
            platform::TZipWriter zip((out / "server/downloads/books/booklist.zip").string());
            zip.AddBytes("booklist.xml", BookList());
            zip.Commit();
        }
        std::string offered;
        for (const char* id : {"77-2", "77-5", "77-6", "77-9", "77-10"})
            offered += std::string(id) + "=" +
                       std::to_string(fs::file_size(out / "server/downloads/books" /
                                                    (std::string(id) + ".zip"))) +
                       "\r\n";
        offered += "77-8=" + std::to_string(fs::file_size(retryPackage)) + "\r\n";
        platform::WriteFileAtomic((out / "server/downloadablebooks.asp").string(), offered);

        fs::create_directories(out / "shared/Data");
        platform::WriteFileAtomic((out / "shared/Data/booklist.xml").string(), BookList());
        const std::string o = out.string() + "/";
        platform::WriteFileAtomic((out / "registry.ini").string(),
                                  "[Morva]\r\nSharedFolder=" + o + "shared/\r\nLibraryFolder=" + o +
                                      "library/\r\nMyDocumentsFolder=" + o +
                                      "documents/\r\nMyDownloadsFolder=" + o + "downloads/\r\n");
        platform::WriteFileAtomic((out / "servers.ini").string(),
                                  "[http]\r\nserver=127.0.0.1:PORT\r\nusername=\r\npassword=\r\n");
    } catch (const std::exception& e) {
        std::cerr << "orinthe_walkfixtures: " << e.what() << "\n";
        return 1;
    }
    std::cout << out.string() << "\n";
    return 0;
}
