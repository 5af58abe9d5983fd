// Helpers of the reading view tests: a tall book with a style sheet, links and a hidden hit, and
// waiting for a page's asynchronous answers.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QPoint>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/LibraryFixtures.h"
#include "reading/Frames/BookContentFrames.h"
#include "readingcore/ReadingFixtures.h"
#include "support/Waits.h"
#include "ui/BrowserView.h"

namespace orinthe::test {

// The book frames' parts a test hands in, each null (missing) until the test sets it.
struct TFakeBookFrameParts : IBookFrameParts {
    IHighlightSource* Highlights() override { return HighlightPart; }
    THighlightPens* Pens() override { return PensPart; }
    TBookmarkManager* Bookmarks() override { return BookmarksPart; }
    IAddBookmarkDialog* AddBookmarkDialog() override { return DialogPart; }
    TContentSyncManager* ContentSync() override { return SyncPart; }
    IStudyForReading* Study() override { return StudyPart; }

    IHighlightSource* HighlightPart = nullptr;
    THighlightPens* PensPart = nullptr;
    TBookmarkManager* BookmarksPart = nullptr;
    IAddBookmarkDialog* DialogPart = nullptr;
    TContentSyncManager* SyncPart = nullptr;
    IStudyForReading* StudyPart = nullptr;
};

// The program's library manager over the sample library at root, its cache in cacheFile.
inline TLibraryManager& CreateSampleLibraryManager(const std::string& root,
                                                   const std::string& cacheFile) {
    TLibraryManager& library =
        CreateLibraryManager(std::make_shared<TFixedPathSupplier>(TLibraryPathSet{
            root + "Library/", root + "Documents/", root + "Downloads/", root + "Documents/"}));
    TLibraryBuilderOptions options;
    options.CacheFileName = cacheFile;
    library.Rebuild(CreateLibraryBuilder(options).get(), true);
    return library;
}

// Writes JohnBible(5) into "<lib>john/" and adds it to the program's library as "John Version"
// (5-1), the verse pop-ups' Bible of the link tests.
inline void AddJohnBible(const std::string& lib) {
    std::filesystem::create_directories(lib + "john");
    const std::string dat = WriteBook(JohnBible(5), lib + "john/john.dat");
    auto bible = std::make_shared<TLibraryBook>();
    bible->PubNum = 5;
    bible->BookNum = 1;
    bible->BookType = TBookType::btBible;
    bible->Title = "John Version";
    bible->FileName = dat.substr(0, dat.size() - 4) + ".mbp";
    LibraryManager()->Books().Add(bible);
}

// The library's book whose file name holds the text ("kjv.mbp"); null when none does.
inline TLibraryBookPtr FindLibraryBook(const TLibraryManager& library, const std::string& file) {
    for (const TLibraryBookPtr& book : library.Books())
        if (book->FileName.find(file) != std::string::npos) return book;
    return nullptr;
}

// A book of one text section of the units, with extra head markup (style sheets).
inline TBookDesc OneSectionBook(int32_t pub, TBookType type, std::vector<TUnitDesc> units,
                                std::string secondHead = {}) {
    TBookDesc book;
    book.Pub = pub;
    book.Book = 1;
    book.BookType = type;
    book.UTF8 = true;
    THeadBlockDesc head;
    head.SecondHead = std::move(secondHead);
    TTextBlockDesc block;
    block.Units = std::move(units);
    head.Blocks = {block};
    book.HeadBlocks = {head};
    book.Contents.Entries = {{0, 1, false, "All", "", {}}};
    return book;
}

inline TUnitDesc PageUnit(std::string html, uint32_t verse = 0) {
    TUnitDesc unit;
    unit.Html = std::move(html);
    if (verse != 0) unit.Verses.push_back(verse);
    return unit;
}

// The value of a script run in the view's bridge world.
inline QJsonValue Evaluate(TBrowserView& view, const QString& script) {
    QJsonValue result;
    bool done = false;
    view.RunScript(script, [&](const QJsonValue& v) {
        result = v;
        done = true;
    });
    WaitFor([&] { return done; });
    return result;
}

// Waits until the frame's page is fixed up (fixUps counts OnPageFixedUp), no move is under way
// and the page has answered the calls made so far; whether it came to that.
inline bool WaitFrameIdle(TBookContentFrame& frame, const int& fixUps) {
    if (!WaitFor([&] { return fixUps > 0 && !frame.Busy() && frame.Browser()->IsReady(); }))
        return false;
    Evaluate(*frame.Browser(), "0");
    return true;
}

// The centre of the element with the id, in the page's client coordinates.
inline QPoint ElementCentre(TBrowserView& view, const std::string& id) {
    const QJsonValue v = Evaluate(view, QString("(function(){var r=document.getElementById('%1')"
                                                ".getBoundingClientRect();return [r.left+r.width/2,"
                                                "r.top+r.height/2];})()")
                                            .arg(QString::fromStdString(id)));
    return QPoint(qRound(v[0].toDouble()), qRound(v[1].toDouble()));
}

// Publisher 9, book 1, literature with the style sheet "book.css" (written by the test beside
// the book). Section 1: units 0-39, each a paragraph of class "u" ("Unit n"); unit 0 also holds
// the links "in" (to "#fs30"), "out" (to another book) and "mark" (a bookmark at 12), and
// elements for each rule of the style sheet and a transliteration "tr" with combining accents.
// Section 2: units 40-49, unit 41 a hidden paragraph "hidden word". Section 3: units 50-51.
inline TBookDesc TallBook() {
    TBookDesc book;
    book.Pub = 9;
    book.Book = 1;
    book.BookType = TBookType::btLiterature;
    book.UTF8 = true;
    THeadBlockDesc head;
    head.SecondHead =
        "<title>Tall</title>\r\n<link rel=\"stylesheet\" href=\"book.css\" type=\"text/css\">\r\n";
    TTextBlockDesc s1, s2, s3;
    for (int n = 0; n < 40; ++n) {
        std::string html = "<p class=\"u\">Unit " + std::to_string(n) + "</p>";
        if (n == 0)
            html +=
                "<a id=\"in\" href=\"#fs30\">jump</a> <a id=\"out\" "
                "href=\"http://library.orinthe.invalid/book.asp?pub=1&amp;book=2\">other</a>"
                " <a id=\"mark\" href=\"bkmk://12/\">mark</a><p class=\"ink\">ink</p>"
                "<span class=\"lang-grc\">g<span class=\"lang-fre\" "
                "id=\"fre\">f</span></span><span class=\"lang-lat\">l</span>"
                "<table><tr><td><span class=\"trans-grc\">t</span></td></tr></table>"
                "<span class=\"trans-heb\" id=\"tr\">b\xCC\x84x<b "
                "id=\"inner\">y\xCC\x84</b></span>";
        s1.Units.push_back({html, {}, {}, {}, false});
    }
    for (int n = 40; n < 50; ++n) {
        std::string html = n == 41 ? "<div style=\"display:none\"><p>hidden word</p></div>"
                                   : "<p class=\"u\">Unit " + std::to_string(n) + "</p>";
        s2.Units.push_back({html, {}, {}, {}, false});
    }
    for (int n = 50; n < 52; ++n)
        s3.Units.push_back(
            {"<p class=\"u\">Unit " + std::to_string(n) + "</p>", {}, {}, {}, false});
    head.Blocks = {s1, s2, s3};
    book.HeadBlocks = {head};
    book.Contents.Entries = {{0, 1, false, "First", "", {}}, {40, 1, false, "Second", "", {}}};
    return book;
}

inline const char* const kTallBookCss =
    "p.u { height: 100px; margin: 0; }\n"
    // Anchors between blocks would have no height, and such anchors count as not shown.
    "a[name=fssm] { display: block; height: 1px; }\n"
    "p.ink { color: black; background-color: #FFFFFF; }\n"
    "span.lang-grc { font-family: serif; }\n"
    "span.lang-grc span.lang-fre { font-family: serif; }\n"
    "td span.trans-grc { font-family: serif; }\n"
    "span.lang-lat, b { font-family: serif; }\n";

}  // namespace orinthe::test
