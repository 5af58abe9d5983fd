/*
 * Makes HTML pages with different kinds of constant motion, and a still one to compare them with,
 * and turns such a list into a book. MovingPages supplies name, head markup and body for each
 * page; MovingPagesBook gives each page a text block and a contents entry.
 */
#include "bookwriter/MovingPages.h"

namespace orinthe {

namespace {

std::string Paragraphs(int count) {
    std::string html;
    for (int i = 1; i <= count; ++i)
        html += "<p>Paragraph " + std::to_string(i) +
                ": In the beginning was the Word, and the Word was with God, and the Word was "
                "God. The same was in the beginning with God.</p>";
    return html;
}

}  // namespace

std::vector<TMovingPage> MovingPages() {
    std::string marquees;
    for (int i = 1; i <= 200; ++i)
        marquees +=
            "<marquee scrollamount=\"40\" scrolldelay=\"1\" truespeed "
            "style=\"width:400px\">Fast marquee " +
            std::to_string(i) + "</marquee>";
    // The class names and the filter id in a page's body must match its style sheet. The turning
    // span is an inline-block because transforms do not apply to plain inline boxes, and truespeed
    // is what lets a marquee's delay go below 60 ms.
    return {
        {"still page", "", Paragraphs(30)},
        {"1 ms CSS animation",
         "<style>@keyframes blink{from{background-color:#fff}to{background-color:#ffe}}"
         "@keyframes turn{from{transform:rotate(0deg)}to{transform:rotate(360deg)}}"
         ".blink{animation:blink 1ms linear infinite}"
         ".turn{display:inline-block;animation:turn 1ms linear infinite}</style>",
         "<div class=\"blink\"><span class=\"turn\">*</span>" + Paragraphs(30) + "</div>"},
        {"200 fast marquees", "", marquees + Paragraphs(5)},
        {"animated SVG filter", "<style>.f{filter:url(#wave)}</style>",
         "<svg width=\"0\" height=\"0\" style=\"position:absolute\"><filter id=\"wave\">"
         "<feTurbulence type=\"fractalNoise\" baseFrequency=\"0.01\" numOctaves=\"4\">"
         "<animate attributeName=\"baseFrequency\" dur=\"2s\" values=\"0.01;0.05;0.01\" "
         "repeatCount=\"indefinite\"/></feTurbulence>"
         "<feDisplacementMap in=\"SourceGraphic\" scale=\"20\"/></filter></svg>"
         "<div class=\"f\">" +
             Paragraphs(30) + "</div>"},
    };
}

TBookDesc MovingPagesBook(int32_t pub, int32_t book, const std::string& title,
                          const std::vector<TMovingPage>& pages) {
    TBookDesc desc;
    desc.Pub = pub;
    desc.Book = book;
    desc.BookType = TBookType::btLiterature;
    desc.UTF8 = true;
    THeadBlockDesc head;
    head.SecondHead = "<title>" + title + "</title>\r\n";
    // The head is the book's: every section's style sheets go into it.
    for (const TMovingPage& page : pages) head.SecondHead += page.Head;
    uint32_t position = 0;
    for (const TMovingPage& page : pages) {
        TTextBlockDesc block;
        TUnitDesc unit;
        unit.Html = page.Body;
        block.Units = {unit};
        head.Blocks.push_back(block);
        // The position counts units across the whole book. It can go up by one for each page
        // because a page is a single unit; with more units in a block, later entries would point
        // too early.
        desc.Contents.Entries.push_back({position++, 1, false, page.Name, "", {}});
    }
    desc.HeadBlocks = {head};
    return desc;
}

}  // namespace orinthe
