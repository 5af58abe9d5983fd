/*
 * Builds the books of a large library from their index numbers and writes them to disk one by one.
 * WriteLargeLibrary derives a book's ids, type, category and author from its index, has
 * MadeUpBible or SmallBook make the text, and hands both to WriteLibraryBook. The text comes from
 * TWordDraw, whose state moves on with each draw, so it depends on the seed and on the order of
 * the draws: one more draw in the middle changes all the text after it.
 */
#include "bookwriter/LargeLibraries.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "bookwriter/LibraryWriter.h"
#include "engine/Books/MapFiles.h"
#include "foundation/Scripture/BibleUtils.h"

namespace orinthe {

namespace {

constexpr int32_t kCanonBooks = 66;

// Common words of the older English Bibles; "lord" is drawn on its own.
constexpr std::array<std::string_view, 64> kWords = {
    "and",    "the",     "of",     "that",   "he",      "unto",  "shall",  "in",
    "for",    "his",     "a",      "they",   "be",      "is",    "him",    "not",
    "them",   "it",      "with",   "all",    "thou",    "thy",   "was",    "which",
    "my",     "me",      "said",   "but",    "ye",      "their", "have",   "will",
    "thee",   "from",    "as",     "are",    "when",    "this",  "out",    "were",
    "upon",   "man",     "by",     "you",    "israel",  "king",  "son",    "up",
    "there",  "hath",    "then",   "people", "came",    "had",   "house",  "into",
    "her",    "come",    "one",    "we",     "children", "before", "your", "also"};

// A small generator of its own, so that the text is the same on every system.
class TWordDraw {
  public:
    // The 1 keeps seed 0 from giving state 0, and the multiplier spreads neighbouring seeds apart.
    // Unsigned arithmetic wraps modulo 2^32, so an overflow is well defined.
    explicit TWordDraw(uint32_t seed) : FState(seed * 2654435761u + 1) {}
    uint32_t Next() {
        // The low bits of such a generator repeat quickly (the lowest one just alternates), so
        // Next drops 8 of them and returns 24 bits.
        FState = FState * 1664525u + 1013904223u;
        return FState >> 8;
    }
    // About one word in 110 is "lord", as in the KJV (7,000 in 790,000).
    std::string_view Word() {
        const uint32_t n = Next();
        if (n % 110 == 0) return "lord";
        // Earlier words of the list come more often.
        const uint32_t a = n % kWords.size(), b = (n / 64) % kWords.size();
        // One draw gives two indexes and the smaller wins: n = 1000 gives a = 40 and b = 15, so
        // "not". Of the 4,096 index pairs 127 lead to "and" but a single one to "also".
        return kWords[a < b ? a : b];
    }

  private:
    uint32_t FState;
};

// Takes one draw for each word, so the caller's generator moves on by that many steps. With words
// = 0 the result is a lone full stop.
std::string Sentence(TWordDraw& draw, int32_t words) {
    std::string text;
    for (int32_t w = 0; w < words; ++w) {
        if (w > 0) text += ' ';
        text += draw.Word();
    }
    return text + ".";
}

// The title heading gets a text block of its own, so what a caller adds starts with the second
// block. The title goes into the markup unescaped.
THeadBlockDesc HeadBlock(const std::string& title, const char* bodyClass) {
    THeadBlockDesc head;
    head.FirstHead = "<!DOCTYPE html>\r\n<html><head>\r\n<meta charset=\"utf-8\">\r\n";
    head.SecondHead = "<title>" + title + "</title>\r\n";
    head.BodyTag = std::string("<body class=\"") + bodyClass + "\"";
    head.Blocks.push_back(TTextBlockDesc{{TUnitDesc{"<h1>" + title + "</h1>", {}, {}, {}}}});
    return head;
}

// Seeded with the book number, so a book has the same 480 words in every run, whatever books are
// written before it.
TBookDesc SmallBook(int32_t pub, int32_t book, TBookType type, const std::string& title) {
    TBookDesc desc;
    desc.Pub = pub;
    desc.Book = book;
    desc.UTF8 = true;
    desc.BookType = type;
    THeadBlockDesc head = HeadBlock(title, "book");
    TWordDraw draw(static_cast<uint32_t>(book));
    TTextBlockDesc block;
    for (int32_t p = 0; p < 12; ++p)
        block.Units.push_back({"<p>" + Sentence(draw, 40) + "</p>", {}, {}, {}});
    head.Blocks.push_back(std::move(block));
    desc.HeadBlocks.push_back(std::move(head));
    return desc;
}

}  // namespace

TBookDesc MadeUpBible(int32_t pub, int32_t book, uint32_t seed) {
    TBookDesc desc;
    desc.Pub = pub;
    desc.Book = book;
    desc.UTF8 = true;
    desc.Compressed = true;
    desc.BookType = TBookType::btBible;
    THeadBlockDesc head = HeadBlock("Bible " + std::to_string(book), "bible");
    TWordDraw draw(seed);
    for (int32_t b = 1; b <= kCanonBooks; ++b)
        for (int32_t c = 1; c <= ChapterCount(b); ++c) {
            // A chapter is one text block: its heading unit, then one unit for each verse.
            TTextBlockDesc block;
            std::string heading;
            if (c == 1) heading = "<h1 class=\"book\">" + GetBibleName(b, 0) + "</h1>";
            heading += "<h2 class=\"chapter\">Chapter " + std::to_string(c) + "</h2>";
            // The heading carries the reference of verse 1, so the chapter's first reference
            // points at the heading and not below it.
            TUnitDesc headingUnit{heading, {MakeRef24(static_cast<uint32_t>(b),
                                                      static_cast<uint32_t>(c), 1)},
                                  {}, {}};
            headingUnit.Title = true;
            block.Units.push_back(std::move(headingUnit));
            for (int32_t v = 1; v <= VerseCount(b, c); ++v) {
                std::vector<uint32_t> refs;
                // Verse 1 gets no reference here, or it would stand on two units.
                if (v > 1)
                    refs.push_back(MakeRef24(static_cast<uint32_t>(b), static_cast<uint32_t>(c),
                                             static_cast<uint32_t>(v)));
                // 15 to 35 words, 25 on average, which over some 31,100 verses comes near the
                // length of a real Bible. This draw comes before those of the verse's words.
                const int32_t words = 15 + static_cast<int32_t>(draw.Next() % 21);
                block.Units.push_back({"<span class=\"verse\"><span class=\"versenum\">" +
                                           std::to_string(v) + "</span> " +
                                           Sentence(draw, words) + "</span>",
                                       std::move(refs), {}, {}});
            }
            head.Blocks.push_back(std::move(block));
        }
    desc.HeadBlocks.push_back(std::move(head));
    return desc;
}

int32_t WriteLargeLibrary(const std::string& folder, const TLargeLibraryDesc& desc) {
    // The two tables give the same types in the same order, one for the properties file and one
    // for the text. Both are read with i % 4, so they must change together.
    static const char* const kTypes[] = {"btCommentary", "btLiterature", "btWordIndexed",
                                         "btLiterature"};
    static const TBookType kBookTypes[] = {TBookType::btCommentary, TBookType::btLiterature,
                                           TBookType::btWordIndexed, TBookType::btLiterature};
    std::string root = folder;
    if (!root.empty() && root.back() != '/') root += '/';
    std::filesystem::create_directories(root);
    for (int32_t i = 0; i < desc.Books; ++i) {
        const bool bible = i < desc.Bibles;
        TBookPropertiesDesc p;
        // A hundred books share a publisher number, while book numbers run on: i = 250 gives Pub 3
        // and Book 251.
        p.Pub = 1 + i / 100;
        p.Book = 1 + i;
        p.BookType = bible ? "btBible" : kTypes[i % 4];
        p.Title = (bible ? "Bible number " : "Book number ") + std::to_string(i);
        p.ShortName = (bible ? "BIB" : "B") + std::to_string(i);
        // Categories must not be 0 once there are books beyond the Bibles. For example, with 12
        // categories i = 63 gives "Category 3\Part 3" and i = 64 plain "Category 4".
        p.Category = bible ? std::string("Bibles")
                           : "Category " + std::to_string(i % desc.Categories) +
                                 (i % 3 == 0 ? "\\Part " + std::to_string(i % 5) : std::string());
        p.Authors = {{"Author", std::to_string(i % 40)}};
        p.Summary = "A book of the large library.";
        if (bible) {
            p.HasOT = true;
            p.HasNT = true;
        }
        // The text gets the same Pub and Book as the properties, so that both files name one book.
        // It lives for one pass of the loop, so no more than one Bible's text is held here at a
        // time.
        const TBookDesc text =
            bible ? MadeUpBible(p.Pub, p.Book, static_cast<uint32_t>(i + 1))
                  : SmallBook(p.Pub, p.Book, kBookTypes[i % 4], p.Title);
        const std::string name = "book" + std::to_string(i);
        WriteLibraryBook(root + name, name, p, &text);
    }
    return desc.Books;
}

}  // namespace orinthe
