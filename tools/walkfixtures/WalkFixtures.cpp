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
//                       and a path through "../": only the first frame may show anything
//   outside.html        the page the last two lead to
//   disc/library/Walk/WalkDisc/   the first book as a library disc holds it
//   server/             for orinthe_pageserver: "downloadablebooks.asp",
//                       "downloads/books/77-2.zip", the package of the second book, and the
//                       catalogue's "downloads/books/booklist.zip"
//   registry.ini        the folders above, for ORINTHE_REGISTRY
//   servers.ini         to copy into the user folder's "Data/" once the server's port is known:
//                       its "server" line reads "127.0.0.1:PORT" (PORT replaced by the script)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

#include "bookwriter/BookWriter.h"
#include "bookwriter/LibraryWriter.h"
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

        const std::string build = (out / "build/Walk/WalkNet/").string();
        WriteWalkBook(build, 2, "WalkNet");
        fs::create_directories(out / "server/downloads/books");
        const std::string package = (out / "server/downloads/books/77-2.zip").string();
        {
            platform::TZipWriter zip(package);
            zip.AddBytes("install.ini", "LibraryPath=Walk\\WalkNet\r\n");
            for (const char* ext : {".mbp", ".dat", ".map", ".idx"})
                zip.AddFile(std::string("77-2") + ext, build + "77-2" + ext);
            zip.Commit();
        }
        fs::remove_all(out / "build");
        {
            // The catalogue files the Downloads window refreshes first.
            platform::TZipWriter zip((out / "server/downloads/books/booklist.zip").string());
            zip.AddBytes("booklist.xml", BookList());
            zip.Commit();
        }
        platform::WriteFileAtomic((out / "server/downloadablebooks.asp").string(),
                                  "77-2=" + std::to_string(fs::file_size(package)) + "\r\n");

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
