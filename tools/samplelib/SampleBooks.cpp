/*
 * Builds sample books in memory from verses, notes and dictionary entries, then writes them to a
 * library folder with their style sheets and, for two of them, a map movie or media files. Each
 * builder starts from NewBook, whose title page is text position 0, and appends units after it.
 * Contents entries, Strong's numbers and dates refer to units by position, so a unit pushed
 * without taking a position would shift the references after it. The atlas and media writers call
 * WriteSampleBook first and put their extra files beside the path it returns.
 */
#include "samplelib/SampleBooks.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <zlib.h>

#include "engine/Books/MapFiles.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Scripture/StrongsUtils.h"
#include "bookwriter/SwfWriter.h"
#include "platform/Files.h"
#include "samplelib/SampleMarkup.h"

namespace orinthe::samplelib {
namespace {

constexpr int32_t kCanonBooks = 66;
constexpr int32_t kFirstNewTestamentBook = 40;

// The .bn::before rule prints the data-n attribute that BuildBible writes for each verse; if only
// one of them is renamed, the numbers vanish from the page.
constexpr const char* kBibleCss =
    "body { font-family: serif; line-height: 1.4; }\n"
    "h1.book { font-size: 1.6em; margin: .6em 0 .2em; }\n"
    "h2.chapter { font-size: 1.2em; margin: .8em 0 .4em; }\n"
    ".bn { font-size: .75em; font-weight: bold; vertical-align: super; color: #666; }\n"
    ".bn::before { content: attr(data-n); }\n"
    ".subscription { font-style: italic; margin-top: .5em; }\n"
    ".title { display: block; font-style: italic; margin: .4em 0; }\n"
    ".JesusWords { color: #b00000; }\n"
    ".divineName { font-variant: small-caps; }\n"
    ".intro { font-style: italic; margin: .2em 0 .6em; }\n"
    ".titlepage { text-align: center; }\n";
constexpr const char* kVerseCss =
    ".verse { display: block; margin: .15em 0; }\n"
    ".ParaOnly { display: none; }\n";
constexpr const char* kParagraphCss =
    ".verse { display: inline; }\n"
    ".VerseOnly { display: none; }\n"
    ".parabreak { display: block; height: .6em; }\n";
constexpr const char* kCommentaryCss =
    "body { font-family: serif; line-height: 1.4; }\n"
    "h2.book { font-size: 1.4em; }\n"
    "h4 { font-size: 1.05em; margin: .8em 0 .3em; }\n"
    "table { border-collapse: collapse; margin: .4em 0; }\n"
    "td { padding: .1em .6em .1em 0; vertical-align: top; }\n"
    ".titlepage { text-align: center; }\n";
constexpr const char* kDictionaryCss =
    "body { font-family: serif; line-height: 1.4; }\n"
    "h3.headword { font-size: 1.2em; margin: .8em 0 .2em; }\n"
    ".lemma { font-size: 1.3em; }\n"
    ".def { margin: .3em 0 .8em; }\n"
    ".titlepage { text-align: center; }\n";
constexpr const char* kDevotionalCss =
    "body { font-family: serif; line-height: 1.4; }\n"
    "h2.day { font-size: 1.3em; margin: .6em 0 .2em; }\n"
    "h3.reading { font-size: 1.1em; margin: .8em 0 .3em; }\n"
    ".vn { font-size: .75em; font-weight: bold; vertical-align: super; color: #666; }\n"
    ".title { font-style: italic; }\n"
    ".divineName { font-variant: small-caps; }\n"
    ".titlepage { text-align: center; }\n";
constexpr const char* kTopicsCss =
    "body { font-family: serif; line-height: 1.4; }\n"
    "h3.topic { font-size: 1.2em; }\n"
    ".titlepage { text-align: center; }\n";

// Goes through the input once, so an ampersand it writes is not escaped again. Quotation marks
// stay as they are, which suits text between tags but not an attribute's value.
std::string Escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// Lowers only A to Z, whatever the locale, and keeps other bytes: "KJV" gives "kjv". The result
// becomes part of a path in WriteSampleBook, so the short name must be usable there.
std::string FolderName(const std::string& shortName) {
    std::string folder;
    for (char c : shortName) folder += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return folder;
}

// A book with one head block whose first text block holds the title page.
TBookDesc NewBook(const TSampleBookInfo& info, TBookType type, const char* bodyClass) {
    TBookDesc book;
    book.Pub = info.Pub;
    book.Book = info.Book;
    book.UTF8 = true;
    book.Compressed = true;
    book.BookType = type;
    THeadBlockDesc head;
    head.FirstHead = "<!DOCTYPE html>\r\n<html><head>\r\n<meta charset=\"utf-8\">\r\n";
    head.SecondHead = "<title>" + Escape(info.Title) +
                      "</title>\r\n<link rel=\"stylesheet\" href=\"Linked/book.css\" "
                      "type=\"text/css\">\r\n";
    head.BodyTag = std::string("<body class=\"") + bodyClass + "\"";
    std::string page = "<div class=\"titlepage\"><h1>" + Escape(info.Title) + "</h1>";
    if (!info.Summary.empty()) page += "<p>" + Escape(info.Summary) + "</p>";
    if (!info.Copyright.empty()) page += "<p>" + Escape(info.Copyright) + "</p>";
    page += "</div>";
    // The title page is exactly one unit, which is why TPositions starts at 1; a second unit here
    // would put every stored position off by one.
    head.Blocks.push_back(TTextBlockDesc{{TUnitDesc{page, {}, {}, {}}}});
    book.HeadBlocks.push_back(std::move(head));
    return book;
}

// Pub and Book come from the same description as in NewBook, so the properties and the text agree.
// Flags such as HasOT are set by the builders afterwards, since some are known only once the text
// is made.
TBookPropertiesDesc NewProperties(const TSampleBookInfo& info, const char* type,
                                  const char* subType) {
    TBookPropertiesDesc p;
    p.Pub = info.Pub;
    p.Book = info.Book;
    p.BookType = type;
    p.SubType = subType;
    p.Title = info.Title;
    p.ShortName = info.ShortName;
    p.Authors = info.Authors;
    p.Copyright = info.Copyright;
    p.Summary = info.Summary;
    p.Language = info.Language;
    p.Category = info.Category;
    if (!info.Source.empty()) p.Attributes.emplace_back("Source", info.Source);
    return p;
}

// The next text position of a book: the units written so far.
struct TPositions {
    uint32_t Next = 1;  // the title page is position 0
    // Uses up a position. Reading Next instead tells where the coming unit will be without using
    // it up.
    uint32_t Take() { return Next++; }
};

std::vector<TTextBlockDesc>& Blocks(TBookDesc& book) {
    return book.HeadBlocks.front().Blocks;
}

}  // namespace

TSampleBook BuildBible(const TSampleBookInfo& info, const TBibleVerses& verses, bool strongs) {
    TSampleBook result;
    result.Folder = FolderName(info.ShortName);
    TBookDesc& book = result.Text = NewBook(info, TBookType::btBible, "bible");
    TPositions positions;
    // One state object serves all verses in canon order, across chapter and book borders, so what
    // a verse leaves in it is there for the next.
    TBibleMarkupState state;
    bool redWords = false;
    for (int32_t b = 1; b <= kCanonBooks; ++b) {
        for (int32_t c = 1; c <= ChapterCount(b); ++c) {
            TTextBlockDesc block;
            // Kept because up to three contents entries point to the heading: at Genesis 1 the
            // testament, the book and the chapter share it, at levels 1, 2 and 3.
            const uint32_t headingAt = positions.Take();
            std::string heading;
            if (c == 1) heading = "<h1 class=\"book\">" + Escape(GetBibleName(b, 0)) + "</h1>";
            const std::string chapterName = "Chapter " + std::to_string(c);
            heading += "<h2 class=\"chapter\">" + chapterName + "</h2>";
            // A verse's reference goes on the first unit that belongs to it, so that the
            // chapter's heading, its title and its introduction are the chapter's (a search of
            // one chapter finds them; the previous chapter's does not).
            TUnitDesc headingUnit{heading, {MakeRef24(b, c, 1)}, {}, {}};
            headingUnit.Title = true;
            block.Units.push_back(std::move(headingUnit));
            if (c == 1 && (b == 1 || b == kFirstNewTestamentBook))
                book.Contents.Entries.push_back(
                    {headingAt, 1, false, b == 1 ? "Old Testament" : "New Testament", {}, {}});
            if (c == 1)
                book.Contents.Entries.push_back({headingAt, 2, false, GetBibleName(b, 0), {}, {}});
            book.Contents.Entries.push_back({headingAt, 3, false, chapterName, {}, {}});

            // A text that does not parse as a Strong's number is dropped. The others are recorded
            // at the position passed in, so a verse's numbers point to the verse's own unit even
            // when its title is a separate unit before it.
            auto addStrongs = [&](const TBibleVerseHtml& verse, uint32_t position) {
                for (const std::string& text : verse.Strongs) {
                    TStrongsNumber number;
                    if (!ParseStrongsNumber(text, number)) continue;
                    book.Strongs.push_back(
                        {number.Number, static_cast<uint8_t>(number.Suffix), position, {}});
                }
            };
            // The book's introduction is keyed by chapter 0 and verse 0, the chapter's by verse 0.
            // Both keys are tried for each chapter, and the chapter test below lets the book's
            // introduction through only at chapter 1.
            for (const uint32_t introRef : {MakeRef24(b, 0, 0), MakeRef24(b, c, 0)}) {
                const auto it = verses.find(introRef);
                if ((c != 1 && Ref24Chapter(introRef) == 0) || it == verses.end()) continue;
                // A separate state keeps the introduction's markup from touching the one that runs
                // from verse to verse.
                TBibleMarkupState introState;
                const TBibleVerseHtml intro = BibleVerseToHtml(it->second, strongs, introState);
                // Tested before positions.Take(), so an introduction without text uses up no
                // position.
                if (MarkupText(intro.Heading + intro.Html).empty()) continue;
                std::string html = "<div class=\"intro\">";
                if (!intro.Heading.empty())
                    html += "<div class=\"title\">" + intro.Heading + "</div>";
                html += intro.Html + "</div>";
                addStrongs(intro, positions.Take());
                // An introduction that is only a title ("The First Book of the Kings") is title
                // text, as the titles of verses are.
                TUnitDesc introUnit{std::move(html), {}, {}, {}};
                introUnit.Title = MarkupText(intro.Html).empty();
                block.Units.push_back(std::move(introUnit));
            }

            for (int32_t v = 1; v <= VerseCount(b, c); ++v) {
                const uint32_t ref = MakeRef24(b, c, v);
                const auto it = verses.find(ref);
                // A verse missing from the map is converted from an empty text and still gets a
                // unit with its number, so a chapter keeps its full count of verses.
                const TBibleVerseHtml verse = BibleVerseToHtml(
                    it == verses.end() ? std::string_view() : it->second, strongs, state);
                std::string html;
                if (verse.StartsParagraph && v > 1) html += kParagraphBreak;
                // A heading (a psalm's title) is a title unit of its own before the verse, so
                // a search of the verse's words does not find the heading's.
                // The first verse's reference is on the chapter's heading already.
                std::vector<uint32_t> refs;
                if (v > 1) refs.push_back(ref);
                if (!verse.Heading.empty()) {
                    positions.Take();
                    TUnitDesc title{html + "<div class=\"title\">" + verse.Heading + "</div>",
                                    std::move(refs),
                                    {},
                                    {}};
                    title.Title = true;
                    block.Units.push_back(std::move(title));
                    // The paragraph break and the reference went out with the title. Clearing both
                    // keeps the verse unit from repeating them and gives the moved-from vector a
                    // known, empty state.
                    html.clear();
                    refs.clear();
                }
                // The verse number is markup (shown by the style sheet), not a word of the text;
                // the reading window puts its verse hand after it.
                html += "<span class=\"verse\"><span class=\"bn versenum\" data-n=\"" +
                        std::to_string(v) + "\"></span> " + verse.Html + "</span>";
                // Introductions and titles do not count here. The test looks for the class name in
                // the HTML, so it depends on the converter writing it in just this spelling.
                redWords = redWords || verse.Html.find("JesusWords") != std::string::npos;
                addStrongs(verse, positions.Take());
                block.Units.push_back(TUnitDesc{std::move(html), std::move(refs), {}, {}});
                // A book's subscription is a title unit of its own after its last verse.
                if (!verse.Subscription.empty()) {
                    positions.Take();
                    TUnitDesc subscription{
                        "<div class=\"subscription\">" + verse.Subscription + "</div>", {}, {}, {}};
                    subscription.Title = true;
                    block.Units.push_back(std::move(subscription));
                }
            }
            Blocks(book).push_back(std::move(block));
        }
    }
    result.Properties = NewProperties(info, "btBible", "");
    result.Properties.HasRedWords = redWords;
    result.Properties.HasStrongs = strongs;
    result.Properties.HasOT = true;
    result.Properties.HasNT = true;
    result.Properties.HasApoc = false;
    result.StyleSheets = {
        {"book.css", kBibleCss}, {"verse.css", kVerseCss}, {"paragraph.css", kParagraphCss}};
    return result;
}

TSampleBook BuildCommentary(const TSampleBookInfo& info,
                            const std::vector<TCommentaryEntry>& entries) {
    TSampleBook result;
    result.Folder = FolderName(info.ShortName);
    TBookDesc& book = result.Text = NewBook(info, TBookType::btCommentary, "commentary");
    TPositions positions;
    int32_t currentBook = 0;
    int32_t currentChapter = 0;
    bool hasOT = false;
    bool hasNT = false;
    for (const TCommentaryEntry& entry : entries) {
        const std::string html = CommentaryToHtml(entry.Osis);
        // Skipped before the chapter check, so an entry without text cannot open a chapter or add
        // a contents entry.
        if (MarkupText(html).empty()) continue;
        const int32_t b = Ref24Book(entry.First);
        const int32_t c = Ref24Chapter(entry.First);
        // A block starts when the book or chapter differs from that of the entry before. Nothing
        // is sorted here: notes on John 3, John 4 and John 3 again make three blocks and list
        // chapter 3 twice.
        if (b != currentBook || c != currentChapter) {
            Blocks(book).emplace_back();
            // Only read, not taken: this is the position of the book's heading if the book changes
            // too, otherwise that of the coming entry. A book and its first chapter therefore
            // share a position in the contents.
            const uint32_t at = positions.Next;
            if (b != currentBook) {
                TUnitDesc heading{
                    "<h2 class=\"book\">" + Escape(GetBibleName(b, 0)) + "</h2>", {}, {}, {}};
                heading.Title = true;
                Blocks(book).back().Units.push_back(std::move(heading));
                positions.Take();
                book.Contents.Entries.push_back({at, 1, false, GetBibleName(b, 0), {}, {}});
            }
            book.Contents.Entries.push_back({at, 2, false, "Chapter " + std::to_string(c), {}, {}});
            currentBook = b;
            currentChapter = c;
        }
        // The testament is judged by the entry's first verse alone; book 39 counts as Old and book
        // 40 as New.
        hasOT = hasOT || b < kFirstNewTestamentBook;
        hasNT = hasNT || b >= kFirstNewTestamentBook;
        TUnitDesc unit{
            "<div class=\"entry\">" + html + "</div>", {}, {{entry.First, entry.Last}}, {}};
        Blocks(book).back().Units.push_back(std::move(unit));
        positions.Take();
    }
    result.Properties = NewProperties(info, "btCommentary", "");
    result.Properties.HasOT = hasOT;
    result.Properties.HasNT = hasNT;
    result.StyleSheets = {{"book.css", kCommentaryCss}};
    return result;
}

TSampleBook BuildStrongsDictionary(const TSampleBookInfo& info,
                                   const std::vector<TLexiconEntry>& entries, char letter) {
    if (letter != 'G' && letter != 'H')
        throw std::invalid_argument("sample library: a Strong's dictionary is Greek or Hebrew");
    TSampleBook result;
    result.Folder = FolderName(info.ShortName);
    TBookDesc& book = result.Text = NewBook(info, TBookType::btWordIndexed, "dictionary");

    // By number; an entry given twice is kept once, its texts joined.
    std::map<int32_t, std::string> byNumber;
    for (const TLexiconEntry& entry : entries) {
        // With one to five digits std::stoi cannot overflow, 99999 being the largest value. The
        // range check after it makes the number fit int16_t, also when complemented for Hebrew.
        if (entry.Key.empty() || entry.Key.size() > 5 ||
            !std::all_of(entry.Key.begin(), entry.Key.end(),
                         [](char ch) { return ch >= '0' && ch <= '9'; }))
            continue;
        const int32_t number = std::stoi(entry.Key);
        if (number <= 0 || number > 32767) continue;
        // A new number starts with an empty text, so the joining space is added only where there
        // is text already. The map also puts the headwords in numeric order, 9 before 10, whatever
        // order they came in.
        std::string& markup = byNumber[number];
        if (!markup.empty()) markup += ' ';
        markup += entry.Markup;
    }

    const std::string group(1, letter);
    // The letter is the level 1 entry and opens the title page, position 0. The headwords follow
    // from position 1 without gaps.
    book.Contents.Entries.push_back({0, 1, false, group, {}, {}});
    TPositions positions;
    for (const auto& [number, markup] : byNumber) {
        const std::string name = std::to_string(number);
        const uint32_t position = positions.Take();
        const std::string html =
            "<h3 class=\"headword\">" + group + name + "</h3>" + LexiconEntryToHtml(markup);
        Blocks(book).push_back(TTextBlockDesc{{TUnitDesc{html, {}, {}, {}}}});
        book.Contents.Entries.push_back({position, 2, true, name, {}, 0u});
        // One signed field holds both languages: 430 is stored as 430 for Greek and as -431 for
        // Hebrew. The limits above map Hebrew 1 to 32767 onto -2 to -32768, so the two ranges
        // never meet.
        const auto stored = static_cast<int16_t>(letter == 'H' ? ~number : number);
        book.Strongs.push_back({stored, ' ', position, {}});
    }
    // Entry 0 is the letter itself, so the last value is both the number of headwords and the
    // index of the last one: 3 headwords make 4 entries and give 3.
    book.Contents.Groups.push_back(
        {group, 0, static_cast<uint32_t>(book.Contents.Entries.size() - 1)});

    result.Properties = NewProperties(info, "btWordIndexed", "bstStrongsCompatible");
    result.StyleSheets = {{"book.css", kDictionaryCss}};
    return result;
}

TSampleBook BuildDevotional(const TSampleBookInfo& info, const TBibleVerses& verses) {
    constexpr int32_t kPsalms = 19;
    constexpr int32_t kProverbs = 20;
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    // February has 29 days, so the book holds 366 days and dayOfYear runs from 0 to 365.
    static const int32_t kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    TSampleBook result;
    result.Folder = FolderName(info.ShortName);
    TBookDesc& book = result.Text = NewBook(info, TBookType::btDateIndexed, "devotional");
    TPositions positions;
    // The chapter's verses as paragraphs, each with its number.
    auto chapterHtml = [&](int32_t b, int32_t c) {
        std::string html;
        TBibleMarkupState state;
        for (int32_t v = 1; v <= VerseCount(b, c); ++v) {
            const auto it = verses.find(MakeRef24(b, c, v));
            if (it == verses.end()) continue;
            const TBibleVerseHtml verse = BibleVerseToHtml(it->second, false, state);
            if (!verse.Heading.empty()) html += "<p class=\"title\">" + verse.Heading + "</p>";
            html += "<p><span class=\"vn\">" + std::to_string(v) + "</span> " + verse.Html + "</p>";
        }
        return html;
    };
    int32_t dayOfYear = 0;
    for (int32_t m = 1; m <= 12; ++m) {
        const std::string month = kMonths[m - 1];
        book.Contents.Entries.push_back({positions.Next, 1, false, month, {}, {}});
        for (int32_t d = 1; d <= kDays[m - 1]; ++d, ++dayOfYear) {
            // The remainder starts each book again when its chapters run out. January 1 is day 0
            // and gives Psalm 1 and Proverbs 1; February 1 is day 31 and gives Psalm 32 but, with
            // 31 chapters, Proverbs 1 again; May 30 is day 150 and returns to Psalm 1.
            const int32_t psalm = dayOfYear % ChapterCount(kPsalms) + 1;
            const int32_t proverbs = dayOfYear % ChapterCount(kProverbs) + 1;
            const std::string day = month + " " + std::to_string(d);
            const std::string psalmName = "Psalm " + std::to_string(psalm);
            const std::string proverbsName = "Proverbs " + std::to_string(proverbs);
            // Both positions are taken before the units exist, so the units must be pushed in the
            // same order, the psalm first. The contents point to the first alone, the date to
            // both.
            const uint32_t first = positions.Take();
            const uint32_t second = positions.Take();
            TTextBlockDesc block;
            TUnitDesc head{"<h2 class=\"day\">" + day + "</h2><h3 class=\"reading\">" + psalmName +
                               "</h3>" + chapterHtml(kPsalms, psalm),
                           {},
                           {},
                           {}};
            block.Units.push_back(std::move(head));
            block.Units.push_back({"<h3 class=\"reading\">" + proverbsName + "</h3>" +
                                       chapterHtml(kProverbs, proverbs),
                                   {},
                                   {},
                                   {}});
            Blocks(book).push_back(std::move(block));
            book.Contents.Entries.push_back({first, 2, false, day, {}, {}});
            TDateDesc date;
            date.Month = static_cast<uint8_t>(m);
            date.Day = static_cast<uint8_t>(d);
            date.Items = {{first, psalmName}, {second, proverbsName}};
            book.Dates.push_back(std::move(date));
        }
    }
    result.Properties = NewProperties(info, "btDateIndexed", "");
    result.StyleSheets = {{"book.css", kDevotionalCss}};
    return result;
}

TSampleBook BuildTopicalIndex(const TSampleBookInfo& info,
                              const std::vector<TLexiconEntry>& entries) {
    TSampleBook result;
    result.Folder = FolderName(info.ShortName);
    TBookDesc& book = result.Text = NewBook(info, TBookType::btWordIndexed, "topics");
    TPositions positions;
    const TTopicLinks links{info.Pub, info.Book};
    for (const TLexiconEntry& entry : entries) {
        // Skipped before a position is taken. The other entries keep the order given, and a key
        // that comes twice makes two topics, where BuildStrongsDictionary would join them.
        if (entry.Key.empty()) continue;
        const uint32_t position = positions.Take();
        const std::string html = "<h3 class=\"topic\">" + Escape(entry.Key) + "</h3>" +
                                 TopicEntryToHtml(entry.Markup, links);
        Blocks(book).push_back(TTextBlockDesc{{TUnitDesc{html, {}, {}, {}}}});
        book.Contents.Entries.push_back({position, 1, true, entry.Key, {}, {}});
    }
    result.Properties = NewProperties(info, "btWordIndexed", "bstTopics");
    result.StyleSheets = {{"book.css", kTopicsCss}};
    return result;
}

std::string WriteSampleBook(const std::string& libraryFolder, const TSampleBook& book) {
    std::string folder = libraryFolder;
    // An empty folder name gets no slash, so the book then goes below the current directory and
    // not below the root.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += book.Folder + "/";
    // Makes the book's folder too, since missing parents are created, and so must come before the
    // style sheets are written. NewBook's link names the same Linked folder.
    std::filesystem::create_directories(folder + "Linked");
    for (const auto& [name, text] : book.StyleSheets)
        platform::WriteFileAtomic(folder + "Linked/" + name, text);
    return WriteLibraryBook(folder, book.Folder, book.Properties, &book.Text);
}

TSampleBook BuildAtlas(const TSampleBookInfo& info, TBookID lookup) {
    TSampleBook result;
    result.Folder = FolderName(info.ShortName);
    result.Text = NewBook(info, TBookType::btAtlas, "atlas");
    // The title page is the atlas's only unit, hence position 0.
    result.Text.Contents.Entries.push_back({0, 1, true, info.Title, {}, {}});
    result.Properties = NewProperties(info, "btAtlas", "");
    result.Properties.Attributes.emplace_back(
        "lookup1", std::to_string(lookup.Pub) + "-" + std::to_string(lookup.Book));
    result.StyleSheets = {{"book.css", "body { font-family: serif; }\n"}};
    return result;
}

std::string WriteSampleAtlas(const std::string& libraryFolder, const TSampleBook& book) {
    const std::string mbp = WriteSampleBook(libraryFolder, book);
    TSwfMovieDesc map;
    map.Width = 480;
    map.Height = 360;
    map.Background = 0xE8DCB0;                       // land
    // Later rectangles are placed above earlier ones, so the towns come after the water: Capernaum
    // overlaps the river and stays visible. MapPng draws the water and Jerusalem at half these
    // coordinates, so a change here belongs there as well.
    map.Rects = {{0, 0, 60, 360, 0x7FA8D0, ""},      // the sea
                 {300, 0, 24, 200, 0x7FA8D0, ""},    // the Jordan and the Sea of Galilee
                 {290, 210, 50, 110, 0x7FA8D0, ""},  // the Dead Sea
                 {240, 215, 16, 16, 0xC02020, "or3://city/Jerusalem"},
                 {230, 250, 12, 12, 0xA04040, "or3://city/Bethlehem"},
                 {200, 90, 12, 12, 0xA04040, "or3://city/Nazareth"},
                 {280, 215, 12, 12, 0xA04040, "or3://city/Jericho"},
                 {295, 60, 12, 12, 0xA04040, "or3://city/Capernaum"}};
    map.StartUrls = {"or3://city/Jerusalem"};
    // Relies on the returned path having an extension; replacing it gives the movie the book's
    // base name.
    const std::size_t dot = mbp.rfind('.');
    platform::WriteFileAtomic(mbp.substr(0, dot) + ".swf", WriteSwfMovie(map));
    return mbp;
}

namespace {

std::string LittleEndian(uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

std::string BigEndian32(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// The length counts the data alone, while the checksum covers the type and the data. An empty
// chunk such as IEND still takes 12 bytes: length, type and checksum.
std::string PngChunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    const auto crc = static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return BigEndian32(static_cast<uint32_t>(data.size())) + body + BigEndian32(crc);
}

// A picture of the land: sea, river and lakes, a red mark for Jerusalem.
std::string MapPng() {
    const uint32_t w = 240, h = 180;
    std::string raw;
    for (uint32_t y = 0; y < h; ++y) {
        // Each row starts with its filter type, 0 for none. A row is thus 1 + 240 * 3 = 721 bytes,
        // and 180 rows make 129780.
        raw += '\0';
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = 0xE8DCB0;
            if (x < 30 || (x >= 150 && x < 162 && y < 100) ||
                (x >= 145 && x < 170 && y >= 105 && y < 160))
                c = 0x7FA8D0;
            if (x >= 120 && x < 128 && y >= 107 && y < 115) c = 0xC02020;
            raw += static_cast<char>(c >> 16);
            raw += static_cast<char>((c >> 8) & 0xFF);
            raw += static_cast<char>(c & 0xFF);
        }
    }
    // compressBound gives the most the result can take. compress then sets size to the real
    // length, and the buffer is cut to it so that no spare bytes reach the chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                 reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size())) != Z_OK)
        throw std::runtime_error("cannot compress the sample picture");
    packed.resize(size);
    // The length 5 is given because the literal holds zero bytes, at which it would otherwise end.
    // It starts with 8 bits a sample and colour type 2, which is RGB and matches the three bytes
    // written for each pixel.
    const std::string header = BigEndian32(w) + BigEndian32(h) + std::string("\x08\x02\0\0\0", 5);
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + PngChunk("IDAT", packed) +
           PngChunk("IEND", "");
}

// A mono 16-bit WAV of a quiet tone.
std::string ToneWav(int seconds) {
    const uint32_t rate = 8000;
    std::string samples;
    for (uint32_t i = 0; i < rate * static_cast<uint32_t>(seconds); ++i) {
        // A sine of 330 Hz whose peak of 1500 is under a twentieth of the 16-bit range. Twenty
        // seconds give 160000 samples, or 320000 bytes.
        const auto v = static_cast<int16_t>(1500 * std::sin(i * 2 * 3.14159265 * 330 / rate));
        samples += LittleEndian(static_cast<uint16_t>(v), 2);
    }
    // The RIFF size leaves out its own 8 leading bytes: 4 for "WAVE", 24 for the format chunk and
    // 8 for the data chunk's header make the 36 added to the samples.
    return "RIFF" + LittleEndian(static_cast<uint32_t>(36 + samples.size()), 4) + "WAVEfmt " +
           LittleEndian(16, 4) + LittleEndian(1, 2) + LittleEndian(1, 2) + LittleEndian(rate, 4) +
           LittleEndian(rate * 2, 4) + LittleEndian(2, 2) + LittleEndian(16, 2) + "data" +
           LittleEndian(static_cast<uint32_t>(samples.size()), 4) + samples;
}

// The name's length is one byte, so a name may have at most 255 bytes.
std::string AudioRecord(const std::string& name, int32_t start, int32_t length) {
    return std::string(1, static_cast<char>(name.size())) + name +
           LittleEndian(static_cast<uint32_t>(start), 4) +
           LittleEndian(static_cast<uint32_t>(length), 4);
}

}  // namespace

TSampleBook BuildMediaBook(const TSampleBookInfo& info) {
    TSampleBook result;
    result.Folder = FolderName(info.ShortName);
    result.Text = NewBook(info, TBookType::btLiterature, "media");
    // The name John3 must stay the same as that of the record WriteSampleMedia puts in the ".aidx"
    // file.
    const std::string hear =
        CreateExtendedBookURL(info.Pub, info.Book, {{"wave", std::string("John3")}});
    // The picture and study links are relative and name files that WriteSampleMedia creates under
    // media. The recording's URL is escaped because it stands inside an attribute.
    const std::string page =
        "<h2>Pictures, pages and recordings</h2>"
        "<p><a id=\"picture\" href=\"media/map.png\">A map of the land</a> (a picture)</p>"
        "<p><a id=\"study\" href=\"media/study.html\">A study of John 3:16</a> (an HTML page)</p>"
        "<p><a id=\"hear\" href=\"" +
        EscapeHTML(hear) +
        "\">Hear John 3</a> (a passage of the "
        "book's recording)</p>";
    Blocks(result.Text).push_back(TTextBlockDesc{{TUnitDesc{page, {}, {}, {}}}});
    result.Text.Contents.Entries.push_back({1, 1, true, "Media", {}, {}});
    result.Properties = NewProperties(info, "btLiterature", "");
    result.StyleSheets = {{"book.css", "body { font-family: serif; }\n"}};
    return result;
}

std::string WriteSampleMedia(const std::string& libraryFolder, const TSampleBook& book) {
    const std::string mbp = WriteSampleBook(libraryFolder, book);
    // Keeps the last slash, so names can be appended directly. Without a slash, npos + 1 wraps to
    // 0 and the folder is empty, meaning the current directory.
    const std::string folder = mbp.substr(0, mbp.rfind('/') + 1);
    const std::string base = mbp.substr(0, mbp.rfind('.'));
    std::filesystem::create_directories(folder + "media");
    platform::WriteFileAtomic(folder + "media/map.png", MapPng());
    platform::WriteFileAtomic(
        folder + "media/study.html",
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>A study of John 3:16</title>"
        "</head>\n<body><h2>A study of John 3:16</h2>\n<p>For God so loved the world (John 3:16);"
        " compare Romans 5:8 and 1 John 4:9.</p>\n<p><a href=\"map.png\">The map</a></p>\n"
        "</body></html>\n");
    // The recording is made here and never shipped in the sources.
    const std::string wav = base + ".wav";
    platform::WriteFileAtomic(wav, ToneWav(20));
    const std::string command = "lame --quiet -b 32 '" + wav + "' '" + base + ".mp3' 2>/dev/null";
    // The first command only asks whether the encoder exists; if it does not, the second is never
    // run.
    const bool made =
        std::system("command -v lame >/dev/null 2>&1") == 0 && std::system(command.c_str()) == 0;
    std::filesystem::remove(wav);
    // The index is written only after the encoder reported success. Otherwise a message is printed
    // and the book's path is returned all the same, so a missing encoder does not stop the library
    // from being made.
    if (made)
        platform::WriteFileAtomic(base + ".aidx",
                                  "ORAUDIO" + LittleEndian(4, 4) + AudioRecord("John3", 2, 4000));
    else
        std::printf("orinthe_samplelib: lame is not installed; the media book has no recording\n");
    return mbp;
}

}  // namespace orinthe::samplelib
