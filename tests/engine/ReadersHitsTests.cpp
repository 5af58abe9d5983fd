// Tests of the book reader's hit markup: search hits, highlights and note markers woven into
// a section's text, sentence excerpts and disabled links.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bookwriter/BookWriter.h"
#include "engine/FileOpeners.h"
#include "engine/IDXTypes.h"
#include "engine/MMFTypes.h"
#include "engine/Readers.h"
#include "foundation/BibleUtils.h"
#include "foundation/GlobalTypes.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Writes small books to disk, opens them with TBookReader and compares the HTML it returns once
// hits are woven in. A hit names a text position, which is the unit's number in the book, a word
// in that unit counted from 0, and a kind. The second argument of GetHitsText picks the form: true
// gives the whole section with an anchor before each unit, false only the sentences that hold
// hits. The fixture sets the hit marks and highlight colors before a test asks for text.
TUnitDesc Unit(std::string html) {
    TUnitDesc u;
    u.Html = std::move(html);
    return u;
}

// Block 1: units 0-2; block 2: unit 3.
TBookDesc LiteratureBook() {
    TBookDesc book;
    book.BookType = TBookType::btLiterature;
    THeadBlockDesc h;
    h.FirstHead = "<html><head><meta charset=\"windows-1252\">\r\n";
    h.SecondHead = "<title>Essays</title>\r\n";
    h.BodyTag = "<body";
    h.Blocks.push_back(
        {{Unit("<p>Alpha beta gamma.</p>"), Unit("<p>Delta epsilon. Zeta eta theta.</p>"),
          Unit("<p>Iota <a href=\"x.htm\">kappa</a> lambda.</p>")}});
    h.Blocks.push_back({{Unit("<p>Omega.</p>")}});
    book.HeadBlocks = {h};
    book.Contents.Entries = {{1, 1, false, "Essays", "", {}}};
    return book;
}

// The id carries the unit's position, so unit 1 is preceded by id="fs1".
std::string Anchor(int32_t position) {
    return "<a name=\"fssm\" id=\"fs" + std::to_string(position) + "\"></a>";
}

class BookHitsTest : public ::testing::Test {
  protected:
    // FOpener is made from FManager, so FManager must stay declared before it.
    BookHitsTest() : FOpener(NewFileOpener(FManager)) {
        const std::string dat = WriteBook(LiteratureBook(), FDir.Folder() + "essays.dat");
        FReader = std::make_shared<TBookReader>();
        FReader->Open(dat, FOpener, {});
        FReader->SetSearchTermHiLiteOn("[");
        FReader->SetSearchTermHiLiteOff("]");
        // A highlight picks its color by index: 0 is yellow, 1 is green.
        const uint32_t colors[] = {0xFFFF00, 0x00FF00};
        FReader->SetHighlightColors(colors);
    }

    test::TTempDir FDir;
    TFileManager FManager;
    std::shared_ptr<IFileOpener> FOpener;
    std::shared_ptr<TBookReader> FReader;
};

TEST_F(BookHitsTest, WholeSectionMarksSeveralHitsPerUnitAtFirstAndLastWord) {
    TOccurrenceList hits;
    hits.AddOccurrence(0, 0, 1);
    hits.AddOccurrence(0, 2, 1);
    hits.AddOccurrence(1, 1, 1);
    // Words are counted through the whole unit, across sentences: Delta 0, epsilon 1, Zeta 2, eta
    // 3, theta 4. The mark's name joins position and word, here 1x4.
    hits.AddOccurrence(1, 4, 1);
    const std::string text = FReader->GetHitsText(hits, true, false);
    // Unit 2 has no hit but is still part of the section, and its link stays as written.
    EXPECT_EQ(text, Anchor(0) +
                        "<p><a id=fssa name=0x0></a>[Alpha] beta <a id=fssa name=0x2></a>"
                        "[gamma].</p>" +
                        Anchor(1) +
                        "<p>Delta <a id=fssa name=1x1></a>[epsilon]. Zeta eta "
                        "<a id=fssa name=1x4></a>[theta].</p>" +
                        Anchor(2) + "<p>Iota <a href=\"x.htm\">kappa</a> lambda.</p>");
}

TEST_F(BookHitsTest, OverlappingHighlightsAndAHitInside) {
    TOccurrenceList hits;
    hits.AddOccurrence(1, 0, 0);
    // Kind 0 starts a highlight before its word, and the fourth value is the color index, here
    // green. AddOccurrence above gives no index and gets yellow.
    hits.Add({1, 1, 0, 1, {}});
    hits.AddOccurrence(1, 1, 1);
    // Kind 2 ends a highlight after its word. The first end tag, after Zeta, closes the inner
    // green run, so eta is still yellow until the second.
    hits.AddOccurrence(1, 2, 2);
    hits.AddOccurrence(1, 3, 2);
    const std::string text = FReader->GetHitsText(hits, true, false);
    const std::string yellow = "<u style=\"text-decoration:none;BACKGROUND-COLOR:#ffff00\">";
    const std::string green = "<u style=\"text-decoration:none;BACKGROUND-COLOR:#00ff00\">";
    EXPECT_NE(text.find(Anchor(1) + "<p>" + yellow + "Delta " + green +
                        "<a id=fssa name=1x1></a>[epsilon]. Zeta</u> eta</u> theta.</p>"),
              std::string::npos)
        << text;
}

TEST_F(BookHitsTest, NoteMarkerIsAnImageAtItsWord) {
    TOccurrenceList hits;
    // Kind 4 is a note marker: an image put before word 1, beta. The check stops after alt=0, so
    // the image's other attributes are left open.
    hits.AddOccurrence(0, 1, 4);
    const std::string text = FReader->GetHitsText(hits, true, false);
    EXPECT_NE(text.find("Alpha <IMG class=pointer id=VerseHasNotesID alt=0 "), std::string::npos)
        << text;
}

TEST_F(BookHitsTest, ExcerptsAreSentencesJoinedByEllipsis) {
    TOccurrenceList hits;
    hits.AddOccurrence(1, 0, 1);
    // Word 3 is eta, in the unit's second sentence, so each hit brings in a sentence of its own.
    // Excerpts have no unit anchors, paragraph tags or named hit anchors.
    hits.AddOccurrence(1, 3, 1);
    EXPECT_EQ(FReader->GetHitsText(hits, false, false),
              "[Delta] epsilon. <b>...</b> Zeta [eta] theta.");
}

TEST_F(BookHitsTest, LinksInExcerptsAreDisabledUnlessKept) {
    TOccurrenceList hits;
    // Tags do not count as words, so word 1 is kappa, inside the link.
    hits.AddOccurrence(2, 1, 1);
    // The link's tag name turns from a into z, which browsers do not follow, while the href stays.
    // The third argument, true below, keeps the real link.
    const std::string text = FReader->GetHitsText(hits, false, false);
    EXPECT_NE(text.find("<z href=\"x.htm\">[kappa]</z>"), std::string::npos) << text;
    const std::string kept = FReader->GetHitsText(hits, false, true);
    EXPECT_NE(kept.find("<a href=\"x.htm\">"), std::string::npos) << kept;
}

// Block 1: a title (unit 0), Gen 1:1 (unit 1), Gen 1:2 (unit 2), Gen 1:3 (unit 3).
TEST(BookRangeTextTest, RangeTextOfOneVerseIsThatVerse) {
    test::TTempDir dir;
    TFileManager manager;
    TBookDesc book;
    book.BookType = TBookType::btBible;
    THeadBlockDesc h;
    h.FirstHead = "<html><head>\r\n";
    h.SecondHead = "<title>Bible</title>\r\n";
    h.BodyTag = "<body";
    TUnitDesc v1 = Unit("<p>In the beginning</p>");
    v1.Verses = {MakeRef24(1, 1, 1)};
    TUnitDesc v2 = Unit("<p>And the earth</p>");
    v2.Verses = {MakeRef24(1, 1, 2)};
    TUnitDesc v3 = Unit("<p>And God said</p>");
    v3.Verses = {MakeRef24(1, 1, 3)};
    // The title has no verse but takes position 0, so Gen 1:2 is found at position 2.
    h.Blocks.push_back({{Unit("<h1>Genesis</h1>"), v1, v2, v3}});
    book.HeadBlocks = {h};
    book.Contents.Entries = {{1, 1, false, "Genesis", "", {}}};
    const std::string dat = WriteBook(book, dir.Folder() + "bible.dat");
    TBookReader reader;
    reader.Open(dat, NewFileOpener(manager), {});
    // An end of 0 means the start verse alone. With a real end, as in the next check, the end
    // verse is included.
    EXPECT_EQ(reader.GetRangeText({MakeVerseRef(1, 1, 2), 0}),
              "<a name=\"fssm\" id=\"fs2\"></a><p>And the earth</p>");
    EXPECT_EQ(reader.GetRangeText({MakeVerseRef(1, 1, 2), MakeVerseRef(1, 1, 3)}),
              "<a name=\"fssm\" id=\"fs2\"></a><p>And the earth</p>"
              "<a name=\"fssm\" id=\"fs3\"></a><p>And God said</p>");
}

TEST_F(BookHitsTest, TwoHitsOnOneWordFail) {
    TOccurrenceList hits;
    hits.Add({0, 1, 1, 0, {}});
    hits.Add({0, 1, 1, 1, {}});
    // The two hits differ only in their fourth value. The failure is expected only if the list has
    // kept both of them.
    if (hits.Count() == 2) {
        EXPECT_THROW(FReader->GetHitsText(hits, true, false), EInternalException);
    }
}

TEST_F(BookHitsTest, HitsInTwoSectionsOfAWholePageFail) {
    TOccurrenceList hits;
    hits.AddOccurrence(0, 0, 1);
    // Position 3 is in block 2 and position 0 in block 1, and a whole-section text covers a single
    // section.
    hits.AddOccurrence(3, 0, 1);
    EXPECT_THROW(FReader->GetHitsText(hits, true, false), EInternalException);
}

TEST_F(BookHitsTest, PageWithAllHitsInItsSectionIsMarkedUp) {
    TOccurrenceList hits;
    hits.AddOccurrence(3, 0, 1);
    FReader->SetHitList(&hits);
    std::string page;
    // Page 2 is the second block. The mark still uses the position in the whole book, so the name
    // is 3x0 and not 0x0.
    FReader->GetPage(2, page, "", "");
    EXPECT_NE(page.find("<a id=fssa name=3x0></a>[Omega]."), std::string::npos) << page;
}

}  // namespace
}  // namespace orinthe
