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
//   shared/Data/booklist.xml   two books the library lacks: "WalkDisc" (77-1) and "WalkNet" (77-2)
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
//   disc/library/Walk/WalkDisc/   the first book as a library disc holds it
//   server/             for orinthe_pageserver: "downloadablebooks.asp",
//                       "downloads/books/77-2.zip", the package of the second book, which also
//                       holds a "500-1.mbp" naming the KJV dated 2030 (refused: one book a
//                       package), "77-5.zip", WalkMany's new copy with 100,000 one-byte files,
//                       "77-6.zip", a bomb (a 512 MiB member of zeros in about half a MiB), and
//                       the catalogue's "downloads/books/booklist.zip"
//   backups/or3b_walk.zip   a data backup of the "My Documents" group ("Restored Study.html")
//                       beside a 200 MiB member of no group, for Options > Restore
//   registry.ini        the folders above, for ORINTHE_REGISTRY
//   servers.ini         to copy into the user folder's "Data/" once the server's port is known:
//                       its "server" line reads "127.0.0.1:PORT" (PORT replaced by the script)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "bookwriter/BookWriter.h"
#include "bookwriter/LibraryWriter.h"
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
    block.Units.push_back({"<p>Framed inline, refreshing itself:</p><iframe srcdoc=\"<meta "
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
           "category=\"Walk\" ispublic=\"false\"/>\r\n</books>\r\n";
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
        WriteWalkBook((out / "library/Walk/WalkMany/").string(), 5, "WalkMany (old)");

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
        {
            platform::TZipWriter zip(package);
            zip.AddBytes("install.ini", "LibraryPath=Walk\\WalkNet\r\n");
            for (const char* ext : {".mbp", ".dat", ".map", ".idx"})
                zip.AddFile(std::string("77-2") + ext, build + "77-2" + ext);
            zip.AddFile("500-1.mbp", build + "500-1.mbp");
            zip.Commit();
        }
        const std::string many = (out / "build/Walk/WalkMany/").string();
        WriteWalkBook(many, 5, "WalkMany (new)");
        const std::string manyPackage = (out / "server/downloads/books/77-5.zip").string();
        {
            platform::TZipWriter zip(manyPackage);
            zip.AddBytes("install.ini", "LibraryPath=Walk\\WalkMany\r\n");
            for (const char* ext : {".mbp", ".dat", ".map", ".idx"})
                zip.AddFile(std::string("77-5") + ext, many + "77-5" + ext);
            for (int i = 0; i < 100000; ++i)
                zip.AddBytes("parts/" + std::to_string(i / 1000) + "/" + std::to_string(i) + ".txt",
                             "x");
            zip.Commit();
        }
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
        fs::remove_all(out / "build");
        {
            // The catalogue files the Downloads window refreshes first.
            platform::TZipWriter zip((out / "server/downloads/books/booklist.zip").string());
            zip.AddBytes("booklist.xml", BookList());
            zip.Commit();
        }
        std::string offered;
        for (const char* id : {"77-2", "77-5", "77-6"})
            offered += std::string(id) + "=" +
                       std::to_string(fs::file_size(out / "server/downloads/books" /
                                                    (std::string(id) + ".zip"))) +
                       "\r\n";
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
