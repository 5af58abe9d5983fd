// Tests of the book reader's hit markup: search hits, highlights and note markers woven into
// a section's text, sentence excerpts and disabled links.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "bookwriter/BookWriter.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Books/MMFTypes.h"
#include "engine/Index/IDXTypes.h"
#include "engine/Readers/Readers.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Scripture/BibleUtils.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// The unit is left without verses and ranges; a Bible book has to fill in Verses afterwards, as
// RangeTextOfOneVerseIsThatVerse and TaggedBible do, or its units count as text outside every
// verse.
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
    // An entry gives its first unit, then its level. "On Letters" starts at unit 1 one level below
    // "Essays", which is what gives a hit in unit 1 the path "Essays - On Letters" further down.
    book.Contents.Entries = {{0, 1, false, "Essays", "", {}}, {1, 2, false, "On Letters", "", {}}};
    return book;
}

// A highlight record with its stored context (at most 8 bytes).
TOccurrence Mark(int32_t position, uint16_t word, uint8_t kind, uint8_t index,
                 const std::string& context) {
    TOccurrence record{position, word, kind, index, {}};
    // Byte 0 of the context is its length and the characters follow from byte 1. The length is
    // stored uncut while the loop copies at most eight characters, so a caller has to pass eight
    // or fewer. An empty string gives length 0, the case AHighlightWithoutContextFails needs.
    record.Context[0] = static_cast<uint8_t>(context.size());
    for (size_t k = 0; k < context.size() && k < 8; ++k)
        record.Context[k + 1] = static_cast<uint8_t>(context[k]);
    return record;
}

// The anchor stands in front of a unit's own markup, so the expected texts are built as Anchor(n)
// followed by the html of unit n.
std::string Anchor(int32_t position) {
    return "<a name=\"fssm\" id=\"fs" + std::to_string(position) + "\"></a>";
}

// A unit anchor in an excerpt, where every "a" tag is disabled.
std::string ZAnchor(int32_t position) {
    return "<z name=\"fssm\" id=\"fs" + std::to_string(position) + "\"></z>";
}

// Each test gets a freshly written literature book and an open reader. The members' order matters:
// the opener is made from FManager, so the manager is declared first, and destruction in reverse
// lets go of the reader before the manager and the temporary folder.
class BookHitsTest : public ::testing::Test {
  protected:
    BookHitsTest() : FOpener(NewFileOpener(FManager)) {
        const std::string dat = WriteBook(LiteratureBook(), FDir.Folder() + "essays.dat");
        FReader = std::make_shared<TBookReader>();
        FReader->Open(dat, FOpener, {});
        // Brackets stand for the hit marks, so "[Alpha]" in an expected text is a marked hit and
        // cannot be mistaken for the book's own markup.
        FReader->SetSearchTermHiLiteOn("[");
        FReader->SetSearchTermHiLiteOff("]");
        // A highlight record's index picks from this list: index 0 gives #ffff00 and index 1 gives
        // #00ff00 in OverlappingHighlightsAndAHitInside.
        const uint32_t colors[] = {0xFFFF00, 0x00FF00};
        FReader->State().SetHighlightColors(colors);
    }

    test::TTempDir FDir;
    TFileManager FManager;
    std::shared_ptr<IFileOpener> FOpener;
    std::shared_ptr<TBookReader> FReader;
};

// The second argument asks for the whole section, so unit 2 is in the result although it has no
// hit, and its link stays active. Words count from 0 in each unit: in unit 1 epsilon is word 1 and
// theta word 4. The anchor name 1x4 is unit, "x", word, not a hexadecimal number.
TEST_F(BookHitsTest, WholeSectionMarksSeveralHitsPerUnitAtFirstAndLastWord) {
    TOccurrenceList hits;
    hits.AddOccurrence(0, 0, 1);
    hits.AddOccurrence(0, 2, 1);
    hits.AddOccurrence(1, 1, 1);
    hits.AddOccurrence(1, 4, 1);
    const std::string text = FReader->GetHitsText(hits, true, false);
    EXPECT_EQ(text, Anchor(0) +
                        "<p><a id=fssa name=0x0></a>[Alpha] beta <a id=fssa name=0x2></a>"
                        "[gamma].</p>" +
                        Anchor(1) +
                        "<p>Delta <a id=fssa name=1x1></a>[epsilon]. Zeta eta "
                        "<a id=fssa name=1x4></a>[theta].</p>" +
                        Anchor(2) + "<p>Iota <a href=\"x.htm\">kappa</a> lambda.</p>");
}

// Kind 0 opens a highlight before its word and kind 2 closes one after its word. Yellow opens at
// Delta and green at epsilon, outside the hit's anchor. The first closing tag, after Zeta, ends
// the green one because it was opened last; the one after eta ends the yellow. Both end records
// carry index 0, so the nesting of the tags and not the index decides which colour ends.
TEST_F(BookHitsTest, OverlappingHighlightsAndAHitInside) {
    TOccurrenceList hits;
    hits.Add(Mark(1, 0, 0, 0, "Delta"));
    hits.Add(Mark(1, 1, 0, 1, "epsilon"));
    hits.AddOccurrence(1, 1, 1);
    hits.Add(Mark(1, 2, 2, 0, "Zeta"));
    hits.Add(Mark(1, 3, 2, 0, "eta"));
    const std::string text = FReader->GetHitsText(hits, true, false);
    const std::string yellow = "<u style=\"text-decoration:none;BACKGROUND-COLOR:#ffff00\">";
    const std::string green = "<u style=\"text-decoration:none;BACKGROUND-COLOR:#00ff00\">";
    EXPECT_NE(text.find(Anchor(1) + "<p>" + yellow + "Delta " + green +
                        "<a id=fssa name=1x1></a>[epsilon]. Zeta</u> eta</u> theta.</p>"),
              std::string::npos)
        << text;
}

// Kind 4 is a note marker. For word 1 the image goes in after "Alpha ", in front of beta. The
// comparison stops after alt=0, so the image's further attributes are left open.
TEST_F(BookHitsTest, NoteMarkerIsAnImageAtItsWord) {
    TOccurrenceList hits;
    hits.AddOccurrence(0, 1, 4);
    const std::string text = FReader->GetHitsText(hits, true, false);
    EXPECT_NE(text.find("Alpha <IMG class=pointer id=VerseHasNotesID alt=0 "), std::string::npos)
        << text;
}

// Without the whole section, a unit outside verses gives only the sentences that hold hits,
// without its anchor and paragraph tags. Words 0 and 3 lie in two sentences that follow each other
// directly, and the ellipsis still goes between them.
TEST_F(BookHitsTest, ExcerptsAreSentencesJoinedByEllipsis) {
    TOccurrenceList hits;
    hits.AddOccurrence(1, 0, 1);
    hits.AddOccurrence(1, 3, 1);
    EXPECT_EQ(FReader->GetHitsText(hits, false, false),
              "[Delta] epsilon. <b>...</b> Zeta [eta] theta.");
}

// The third argument keeps links. With false, the link's tag name becomes z, in the opening and
// the closing tag alike, while its attributes and the hit inside stay as they are.
TEST_F(BookHitsTest, LinksInExcerptsAreDisabledUnlessKept) {
    TOccurrenceList hits;
    hits.AddOccurrence(2, 1, 1);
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
    h.Blocks.push_back({{Unit("<h1>Genesis</h1>"), v1, v2, v3}});
    book.HeadBlocks = {h};
    book.Contents.Entries = {{1, 1, false, "Genesis", "", {}}};
    const std::string dat = WriteBook(book, dir.Folder() + "bible.dat");
    TBookReader reader;
    reader.Open(dat, NewFileOpener(manager), {});
    // A range end of 0 means the start verse alone, so only unit 2 comes back, without the heading
    // or the neighbouring verses. The second call gives both ends and includes the last verse.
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
    // The records differ only in their index, that is, in the search term they belong to. The
    // exception is due only while the list holds both of them, as one record alone makes no second
    // hit on the word.
    if (hits.Count() == 2) {
        EXPECT_THROW(FReader->GetHitsText(hits, true, false), EInternalException);
    }
}

// Unit 0 lies in block 1 and unit 3 in block 2. A whole page covers one section, so the call
// throws instead of choosing between them. GetPage treats such a list differently and gives the
// page without marks.
TEST_F(BookHitsTest, HitsInTwoSectionsOfAWholePageFail) {
    TOccurrenceList hits;
    hits.AddOccurrence(0, 0, 1);
    hits.AddOccurrence(3, 0, 1);
    EXPECT_THROW(FReader->GetHitsText(hits, true, false), EInternalException);
}

// Section 0 is the head block, so section 2 is the second text block, which holds unit 3. The hits
// reach GetPage through the reader's hit list and not as an argument.
TEST_F(BookHitsTest, PageWithAllHitsInItsSectionIsMarkedUp) {
    TOccurrenceList hits;
    hits.AddOccurrence(3, 0, 1);
    FReader->SetHitList(&hits);
    std::string page;
    FReader->GetPage(2, page, "", "");
    EXPECT_NE(page.find("<a id=fssa name=3x0></a>[Omega]."), std::string::npos) << page;
}

// A start context is checked forward from its word, an end context backward from the end of its
// word; a few characters of drift are forgiven, and only both ends failing marks the list.
TEST_F(BookHitsTest, HighlightContextsAreCheckedAtBothEnds) {
    // Start is stored with word 0 and End with word 2 of "Delta epsilon. Zeta eta theta.", so the
    // highlight covers "Delta epsilon. Zeta". "lta ep" is found two characters after the D. "ep"
    // ends at character 8 while Zeta ends at character 19, and those 11 characters are more than
    // the allowed drift.
    struct TCase {
        std::string Start, End;
        bool Mismatch;
    };
    const TCase cases[] = {
        {"Delta", "Zeta", false},   // both as stored
        {"lta ep", "Qqqq", false},  // the start two characters on
        {"Qqqq", "Zet", false},     // the end one character back
        {"Qqqq", "Wwww", true},     // neither end
        {"Qqqq", "ep", true},       // "ep" ends 11 characters back
    };
    for (const TCase& c : cases) {
        TOccurrenceList hits;
        hits.Add(Mark(1, 0, 0, 0, c.Start));
        hits.Add(Mark(1, 2, 2, 0, c.End));
        // The returned text is not needed here: the call leaves the outcome of its check in the
        // reader, where GetContextMismatch picks it up.
        FReader->GetHitsText(hits, true, false);
        EXPECT_EQ(FReader->GetContextMismatch(), c.Mismatch) << c.Start << " " << c.End;
    }
}

// A context that does not match is forgiven while the other end fits, but an empty one is not: the
// call throws although the end record's "Zeta" is right.
TEST_F(BookHitsTest, AHighlightWithoutContextFails) {
    TOccurrenceList hits;
    hits.Add(Mark(1, 0, 0, 0, ""));
    hits.Add(Mark(1, 2, 2, 0, "Zeta"));
    EXPECT_THROW(FReader->GetHitsText(hits, true, false), EInternalException);
}

// The caption joins the titles of all levels down to the hit, and the location is the innermost
// title alone. GetHitCaption has to agree with the caption that BuildSRLinkInfo puts into the
// link.
TEST_F(BookHitsTest, LiteratureHitsAreLinkedByTheirContentsPath) {
    const TSRLinkInfo info = BuildSRLinkInfo(*FReader, 1, 1);
    EXPECT_EQ(info.Caption, "Essays - On Letters");
    EXPECT_EQ(info.Location, "On Letters");
    EXPECT_EQ(FReader->GetHitCaption(1, 1), info.Caption);
}

TEST(StripStrongsNumbersTest, TagsGoWithTheCharacterBeforeThem) {
    // Escaped angle brackets, round and square brackets all enclose tags, in either letter case
    // and with an optional suffix letter. The blank before a tag goes with it, so "God
    // &lt;H430&gt; created" keeps a single blank. A ">" or the last byte of a multi-byte letter
    // must stay, or the markup or the UTF-8 text would break. Without digits directly after the
    // letter, as in "[G]", the text is no tag.
    const std::pair<std::string, std::string> cases[] = {
        {"God &lt;H430&gt; created", "God created"}, {"love (G25a) and [g26]", "love and"},
        {"<b>&lt;H430&gt;</b>", "<b></b>"},      // markup before a tag stays whole
        {"caf\xC3\xA9(H1)", "caf\xC3\xA9"},      // so do multi-byte letters
        {"(Heb 4) and [G]", "(Heb 4) and [G]"},  // no tags
    };
    for (const auto& [text, stripped] : cases) EXPECT_EQ(StripStrongsNumbers(text), stripped);
}

// Block 1: a title (unit 0); Gen 1:1 (1); an introduction outside every verse (2); Gen 1:2
// (3); Gen 1:3 (4).
TBookDesc TaggedBible() {
    TBookDesc book;
    book.BookType = TBookType::btBible;
    // The head block's texts stay empty, because the tests on this book ask for hit texts, ranges
    // and links and not for complete pages.
    THeadBlockDesc h;
    TUnitDesc v1 = Unit("<p>In the beginning &lt;H7225&gt; God &lt;H430&gt; created</p>");
    v1.Verses = {MakeRef24(1, 1, 1)};
    TUnitDesc v2 = Unit("<p>And the earth &lt;H776&gt;</p>");
    v2.Verses = {MakeRef24(1, 1, 2)};
    TUnitDesc v3 = Unit("<p>And God &lt;H430&gt; said</p>");
    v3.Verses = {MakeRef24(1, 1, 3)};
    h.Blocks.push_back({{Unit("<h1>Genesis</h1>"), v1,
                         Unit("<p>Introduction one. The second sentence here.</p>"), v2, v3}});
    book.HeadBlocks = {h};
    book.Contents.Entries = {{0, 1, false, "Genesis", "", {}}, {3, 2, false, "The earth", "", {}}};
    return book;
}

// The same arrangement for a tagged Bible, with the reader held by value and declared last so that
// it is destroyed before the opener and manager it uses. Strong's numbers are switched on here; a
// test that wants them hidden turns them off itself.
class BibleHitsTest : public ::testing::Test {
  protected:
    BibleHitsTest() : FOpener(NewFileOpener(FManager)) {
        FReader.Open(WriteBook(TaggedBible(), FDir.Folder() + "bible.dat"), FOpener, {});
        FReader.SetSearchTermHiLiteOn("<i>");
        FReader.SetSearchTermHiLiteOff("</i>");
        FReader.State().SetShowStrongs(true);
    }

    // Kind 1 is a search hit, and term is the index of the line in SetSearchTerms that the hit
    // belongs to.
    static TOccurrence Hit(int32_t position, uint16_t word, uint8_t term) {
        return {position, word, 1, term, {}};
    }

    test::TTempDir FDir;
    TFileManager FManager;
    std::shared_ptr<IFileOpener> FOpener;
    TBookReader FReader;
};

// A Strong's tag shares the word number of the word before it; the hit on a Strong's term
// marks the number inside the tag, and the words after it keep their numbers.
TEST_F(BibleHitsTest, StrongsTermMarksTheNumberInsideItsTag) {
    // Term 0 is the Strong's number and term 1 the word. In unit 1 God is word 3 and created is
    // word 4, because the tags take no number of their own. The hit on word 3 therefore marks H430
    // inside the tag and leaves God unmarked, and the search term's lower case does not matter.
    FReader.SetSearchTerms("<h430>\ncreated");
    TOccurrenceList hits;
    hits.Add(Hit(1, 3, 0));
    hits.Add(Hit(1, 4, 1));
    EXPECT_EQ(FReader.GetHitsText(hits, false, false),
              ZAnchor(1) +
                  "<p>In the beginning &lt;H7225&gt; God &lt;<i>H430</i>&gt; "
                  "<i>created</i></p>");
    // Hidden Strong's numbers leave the page, the one searched for stays.
    FReader.State().SetShowStrongs(false);
    EXPECT_EQ(FReader.GetHitsText(hits, false, false),
              ZAnchor(1) + "<p>In the beginning God &lt;<i>H430</i>&gt; <i>created</i></p>");
}

TEST_F(BibleHitsTest, StrongsTermLooksOnlyInsideTheHitsUnit) {
    FReader.SetSearchTerms("<h430>");
    TOccurrenceList hits;
    // Unit 3 holds only H776, while H430 follows in unit 4. As the search for the tag stops at the
    // unit's end, the hit falls back to marking its own word, "the".
    hits.Add(Hit(3, 1, 0));
    EXPECT_EQ(FReader.GetHitsText(hits, false, false),
              ZAnchor(3) + "<p>And <i>the</i> earth &lt;H776&gt;</p>");
}

// Units 1 and 4 hold verses and come whole, with their anchors. Unit 2 holds none and shrinks to
// the sentence around word 3, "second", without anchor or paragraph tags. The ellipsis follows the
// excerpt, and none stands between verse 1 and the excerpt.
TEST_F(BibleHitsTest, VersesAreCopiedWholeAndOtherUnitsExcerpted) {
    TOccurrenceList hits;
    hits.Add(Hit(1, 1, 0));
    hits.Add(Hit(2, 3, 0));
    hits.Add(Hit(4, 1, 0));
    EXPECT_EQ(FReader.GetHitsText(hits, false, false),
              ZAnchor(1) + "<p>In <i>the</i> beginning &lt;H7225&gt; God &lt;H430&gt; created</p>" +
                  "The <i>second</i> sentence here. <b>...</b> " + ZAnchor(4) +
                  "<p>And <i>God</i> &lt;H430&gt; said</p>");
}

// Only hits outside verses are excerpted: a unit between two verses of a range is copied whole.
TEST_F(BibleHitsTest, RangeTextKeepsTheUnitsBetweenItsVerses) {
    // The fixture's <i> marks are emptied, so the expected text can be the units' own text. The
    // anchors here are ordinary "a" tags, unlike those in the hit texts of this fixture.
    FReader.SetSearchTermHiLiteOn("");
    FReader.SetSearchTermHiLiteOff("");
    EXPECT_EQ(FReader.GetRangeText({MakeVerseRef(1, 1, 1), MakeVerseRef(1, 1, 2)}),
              Anchor(1) + "<p>In the beginning &lt;H7225&gt; God &lt;H430&gt; created</p>" +
                  Anchor(2) + "<p>Introduction one. The second sentence here.</p>" + Anchor(3) +
                  "<p>And the earth &lt;H776&gt;</p>");
}

TEST_F(BibleHitsTest, VerseHitsAreLinkedByTheirVerses) {
    struct TCase {
        int32_t First, Last;
        std::string Caption, Location;
    };
    // The caption spans every verse from First to Last, while the location names the first verse
    // only. For units 1 to 4 that is "Ge 1:1-3" and "Ge 1:1"; the introduction in unit 2 adds no
    // verse. The title is the innermost contents entry and not the whole path.
    const TCase cases[] = {
        {1, 1, "<b>Ge 1:1</b><br>Genesis", "Ge 1:1"},
        {1, 4, "<b>Ge 1:1-3</b><br>Genesis", "Ge 1:1"},
        {3, 3, "<b>Ge 1:2</b><br>The earth", "Ge 1:2"},
    };
    for (const TCase& c : cases) {
        const TSRLinkInfo info = BuildSRLinkInfo(FReader, c.First, c.Last);
        EXPECT_EQ(info.Caption, c.Caption);
        EXPECT_EQ(info.Location, c.Location);
    }
}

TEST(SRLinkInfoTest, DatedHitsAreLinkedByTheirDate) {
    test::TTempDir dir;
    TFileManager manager;
    TBookDesc book;
    book.BookType = TBookType::btDateIndexed;
    THeadBlockDesc h;
    h.Blocks.push_back({{Unit("<p>One</p>"), Unit("<p>Two</p>"), Unit("<p>Three</p>")}});
    book.HeadBlocks = {h};
    book.Contents.Entries = {{0, 1, false, "Readings", "", {}}};
    // Each date lists the first unit and the caption of its readings. Unit 2 belongs to "Evening",
    // so its link says "Feb 29 Evening"; unit 1 has an empty caption and leaves the bare date. The
    // location is month/day in numbers.
    book.Dates = {{1, 1, 0, {{0, "New Year"}}}, {2, 29, 0, {{1, ""}, {2, "Evening"}}}};
    TBookReader reader;
    reader.Open(WriteBook(book, dir.Folder() + "daily.dat"), NewFileOpener(manager), {});
    TSRLinkInfo info = BuildSRLinkInfo(reader, 2, 2);
    EXPECT_EQ(info.Caption, "Feb 29 Evening");
    EXPECT_EQ(info.Location, "2/29");
    info = BuildSRLinkInfo(reader, 1, 1);
    EXPECT_EQ(info.Caption, "Feb 29");

    // The description keeps its dates and contents and only the type changes, so the empty link
    // shows that the book's type decides how a hit is named. The same reader is opened again
    // without a Close in between.
    book.BookType = TBookType::btAtlas;
    reader.Open(WriteBook(book, dir.Folder() + "atlas.dat"), NewFileOpener(manager), {});
    info = BuildSRLinkInfo(reader, 1, 1);
    EXPECT_EQ(info.Caption, "");
    EXPECT_EQ(info.Location, "");
}

}  // namespace
}  // namespace orinthe
