/*
 * Checks how search hits become list rows, quick-jump entries and links, and which readers stay
 * open between rows. The fixture builds a library with a Bible set, a commentary, a document and
 * two notes files; AllKinds supplies one results list that mixes these kinds with a missing book.
 * Sources connects the rules to the fixture through callbacks, so a test sets HasDefaultBible and
 * then asks the rules. Links need the results inside a TResultContainer, while texts and
 * quick-jump entries take the results themselves.
 */
#include "study/Search/Core/SearchResultRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Search/SearchResults.h"
#include "engine/SetFixtures.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/LinkUtils.h"

namespace orinthe {
namespace {

// The pair is publisher number and book number. A book's notes use the negated book number, so the
// notes of 7-1 are {7, -1}.
constexpr TBookID kVolume0{50, 1}, kVolume1{50, 2}, kVolume2{50, 3};
constexpr TBookID kCommentary{7, 1}, kCommentaryNotes{7, -1};
constexpr TBookID kBibleNotes{0, 0}, kFirstDocument{-1, 0}, kMissing{99, 1};
// In decimal this is 65793, which is how it appears in the notes anchor and, negated, in the
// expected link.
constexpr int32_t kGenesis11 = 0x010101;

// Word 0 is the first word of the text, and the mark follows it and not the search term: the term
// is "in", yet a hit in Exodus 2:1 marks "Now".
TSearchHitPtr Hit(TBookID book, int32_t position, uint16_t word = 0, int32_t section = 2) {
    TOccurrence first;
    first.Position = position;
    first.Word = word;
    first.Kind = kOccHit;
    auto hit = std::make_shared<TSearchHit>(first, book);
    hit->Section = section;
    return hit;
}

// The three-volume set "TVS" (Bibles 50-1..3), a commentary with notes, the Bible notes, a
// document and a book the library does not hold.
class SearchResultRulesTest : public ::testing::Test {
  protected:
    SearchResultRulesTest() {
        // The commentary and the document are added before Rebuild, because the tests look both up
        // through Set.Manager afterwards.
        Set.Library.AddBook("comm", kCommentary.Pub, kCommentary.Book, "Comm", "btCommentary");
        Document = Set.Library.AddDocument("Sermon.v2.html", "Grace and peace to you");
        Set.Rebuild();
        Desktop = Set.Library.Dir.Folder() + "desk/";
        // The anchor id has to equal the position of the hit that reads it: id=0 here belongs to
        // Hit(kCommentaryNotes, 0), and the id in bible.html belongs to the kGenesis11 hit.
        Set.Library.Dir.Write("desk/7-1.html",
                              "<html><head></head><body><A id=0></A><TABLE><TR><TD></TABLE>"
                              "<DIV>grace abounding</DIV></body></html>");
        Set.Library.Dir.Write(
            "desk/bible.html",
            "<html><head></head><body><A id=" + std::to_string(kGenesis11) +
                "></A><TABLE><TR><TD></TABLE><DIV>light note</DIV></body></html>");
    }

    TSearchResultSources Sources() {
        TSearchResultSources sources;
        sources.Library = Set.Manager.get();
        // The Bible is filled in even when the answer is false, so only the return value says
        // whether there is a default. The callbacks capture the fixture and must not outlive it.
        sources.DefaultBible = [this](TBookID& bible) {
            bible = kVolume0;
            return HasDefaultBible;
        };
        sources.DesktopFolder = [this] { return Desktop; };
        sources.Openers = Set.Openers();
        return sources;
    }

    // Hits 0-3 in the three volumes, 4 of a missing book, 5 in the commentary's notes, 6 in the
    // Bible notes, 7 in the document, 8 in volume 0 again.
    std::unique_ptr<TSearchResults> AllKinds() {
        auto results = std::make_unique<TSearchResults>();
        results->Hits() = {Hit(kVolume0, 1),
                           Hit(kVolume0, 2),
                           Hit(kVolume1, 1),
                           Hit(kVolume2, 1),
                           Hit(kMissing, 1),
                           Hit(kCommentaryNotes, 0),
                           Hit(kBibleNotes, kGenesis11),
                           Hit(kFirstDocument, 0),
                           Hit(kVolume0, 3)};
        results->Terms() = {"in"};
        results->DocumentFiles() = {Document};
        return results;
    }

    test::TSetFixture Set;
    std::string Document;
    std::string Desktop;
    bool HasDefaultBible = true;
};

// Entries follow runs of hits, not distinct books. Hits 0 to 3 lie in three volumes but give one
// "TVS" at 0, the missing book at 4 gives nothing, and hit 8 starts a second "TVS" because other
// books came between.
TEST_F(SearchResultRulesTest, QuickJumpHasOneEntryPerBookRunWithTheSetsVolumesAsOne) {
    struct Case {
        bool defaultBible;
        std::vector<TQuickJumpEntry> expected;
    };
    const std::vector<Case> cases = {
        {true,
         {{"TVS", 0},
          {"Notes for Comm", 5},
          {"Notes for Bibles", 6},
          {"Sermon.v2", 7},
          {"TVS", 8}}},
        // Bible notes without a Bible to read them against have nothing to jump to.
        {false, {{"TVS", 0}, {"Notes for Comm", 5}, {"Sermon.v2", 7}, {"TVS", 8}}},
    };
    for (const Case& c : cases) {
        HasDefaultBible = c.defaultBible;
        TSearchResultRules rules(Sources());
        const auto results = AllKinds();
        EXPECT_EQ(rules.QuickJumpEntries(*results), c.expected) << c.defaultBible;
        // Results that grow: the entries of the hits before a point and those added from it.
        for (int32_t from = 0; from <= results->GetHitCount(); ++from) {
            // A run that began before the starting point must not be announced again. From 2, the
            // piece {"TVS", 0} is kept and the call must not add a "TVS" at 2, as hit 1 belongs to
            // the same set. The last round starts at the hit count, 9, and must add nothing.
            std::vector<TQuickJumpEntry> pieces;
            for (const TQuickJumpEntry& entry : c.expected)
                if (entry.HitIndex < from) pieces.push_back(entry);
            for (TQuickJumpEntry& entry : rules.QuickJumpEntries(*results, from))
                pieces.push_back(std::move(entry));
            EXPECT_EQ(pieces, c.expected) << c.defaultBible << " from " << from;
        }
    }
}

TEST_F(SearchResultRulesTest, ABookGoneFromTheLibraryNeverStopsARefill) {
    TSearchResultRules rules(Sources());
    auto results = std::make_unique<TSearchResults>();
    results->Hits() = {Hit(kMissing, 1), Hit(kMissing, 2), Hit(kVolume1, 1)};
    // Twice, as two refills do.
    for (int refill = 0; refill < 2; ++refill) {
        // HitIndex is the index in the whole list, so the two skipped hits leave the entry at 2
        // and not at 0.
        EXPECT_EQ(rules.QuickJumpEntries(*results), (std::vector<TQuickJumpEntry>{{"TVS", 2}}));
        for (int32_t column : {kBookColumn, kDescriptionColumn, kContextColumn})
            EXPECT_EQ(rules.GetColumnText(*results, 0, column), "") << column;
    }
    TResultContainer container;
    // The container takes the results over and leaves the local pointer null, so the checks that
    // read *results have to come before this.
    container.SetResults(std::move(results));
    EXPECT_EQ(rules.HitLink(container, 0), "");
    EXPECT_NE(rules.HitLink(container, 2), "");
}

TEST_F(SearchResultRulesTest, ColumnTextsPerHitKind) {
    struct Case {
        int32_t hit;
        std::string book;
        std::string descriptionHolds;
        std::string contextHolds;
    };
    // The Book column words its names differently from quick jump: "NOTES: Comm" against "Notes
    // for Comm", and "Sermon" against "Sermon.v2".
    const std::vector<Case> cases = {
        {0, "TVS", "<b>Ge 1:1</b>", "<sh>In</sh> the beginning"},
        {2, "TVS", "<b>Ex 2:1</b>", "<sh>Now</sh> there arose"},
        {4, "", "", ""},
        {5, "NOTES: Comm", "", "<sh>grace</sh> abounding"},
        {6, "NOTES: Bible", "<b>Ge 1:1</b>", "<sh>light</sh> note"},
        {7, "Sermon", "Found 1 hit", "<sh>Grace</sh> and peace"},
    };
    TSearchResultRules rules(Sources());
    const auto results = AllKinds();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hit);
        EXPECT_EQ(rules.GetColumnText(*results, c.hit, kBookColumn), c.book);
        const std::string description = rules.GetColumnText(*results, c.hit, kDescriptionColumn);
        const std::string context = rules.GetColumnText(*results, c.hit, kContextColumn);
        // This holds for the missing book too: its empty texts are cached like real ones.
        EXPECT_TRUE(rules.HasCachedTexts(*results, c.hit));
        // An empty contextHolds marks the row that must be wholly empty. It needs its own branch
        // because find("") succeeds on any string.
        if (c.contextHolds.empty()) {
            // The missing book.
            EXPECT_EQ(description, "");
            EXPECT_EQ(context, "");
            continue;
        }
        EXPECT_NE(description.find(c.descriptionHolds), std::string::npos) << description;
        EXPECT_NE(context.find(c.contextHolds), std::string::npos) << context;
    }
    // Hit 8 was never asked for. It lies in the same volume as hit 0, so the cache goes by hit and
    // not by book.
    EXPECT_FALSE(rules.HasCachedTexts(*results, 8));
    try {
        // The check column has no text. Asking for it is a caller's error and throws, where a
        // missing book just gives an empty string.
        rules.GetColumnText(*results, 0, kCheckColumn);
        ADD_FAILURE() << "no error";
    } catch (const EInternalException& e) {
        EXPECT_EQ(std::string(e.what()), "Missing case 1");
    }
}

TEST_F(SearchResultRulesTest, ConsecutiveRowsOfOneBookShareTheirReader) {
    TSearchResultRules rules(Sources());
    const auto results = AllKinds();
    rules.GetColumnText(*results, 0, kContextColumn);
    const TMorvaReader* first = rules.HitReader();
    ASSERT_NE(first, nullptr);
    // Hits 0 and 1 are both in volume 0, so the reader opened for the first row must still be in
    // place for the second.
    rules.GetColumnText(*results, 1, kContextColumn);
    EXPECT_EQ(rules.HitReader(), first);
    // A book's notes are read with the book's own reader beside them.
    rules.GetColumnText(*results, 5, kContextColumn);
    EXPECT_NE(rules.HitReader(), nullptr);
    EXPECT_NE(rules.BookReader(), nullptr);
    // Both readers go together, and pointers taken from HitReader or BookReader must not be used
    // after this.
    rules.FreeReaders();
    EXPECT_EQ(rules.HitReader(), nullptr);
    EXPECT_EQ(rules.BookReader(), nullptr);
}

TEST_F(SearchResultRulesTest, HitLinksPerKind) {
    auto results = AllKinds();
    // A Strong's search: its term goes with the link so that the book marks the number.
    results->Terms() = {"in", "<G3439>", "<H1>"};
    TResultContainer container;
    container.SetResults(std::move(results));
    const TSearchResults& hits = *container.Results();
    // The hl part is worked out from the container, so the table below pins the rest of each link
    // around it.
    const auto hl = [&](int32_t i) {
        return URLEncode(container.GetHitText(hits.GetHit(i).get()));
    };
    const TLibraryBookPtr document = Set.Manager->Books().FindByFileName(Document);
    ASSERT_NE(document, nullptr);

    struct Case {
        int32_t hit;
        std::string expected;
    };
    const std::string strongs = "&strongssearched=" + URLEncode("<G3439>");
    // sec follows the hit's position, not its Section, which is 2 for all hits here: position 1
    // gives sec=1 and position 0 gives sec=0. Bible notes open the default Bible with the position
    // negated, 0x010101 becoming -65793. A document has neither sec nor the Strong's term.
    const std::vector<Case> cases = {
        {0, CreateBookURL(50, 1) + "&sec=1&notes=0&hl=" + hl(0) + strongs},
        {5, CreateBookURL(7, 1) + "&sec=0&notes=1&hl=" + hl(5) + strongs},
        {6, CreateBookURL(50, 1) + "&sec=-65793&notes=1&hl=" + hl(6) + strongs},
        {7, CreateBookURL(-1, document->BookNum) + "&hl=" + hl(7) + "&idview=0x0"},
        {4, ""},
    };
    for (const Case& c : cases) {
        // Fresh rules for each case, so no link can depend on what an earlier one left open or
        // cached.
        TSearchResultRules rules(Sources());
        EXPECT_EQ(rules.HitLink(container, c.hit), c.expected) << c.hit;
    }
    // Without a default Bible the Bible notes open nothing.
    HasDefaultBible = false;
    TSearchResultRules rules(Sources());
    EXPECT_EQ(rules.HitLink(container, 6), "");
    EXPECT_EQ(rules.GetColumnText(hits, 6, kBookColumn), "");
    EXPECT_EQ(rules.GetColumnText(hits, 6, kDescriptionColumn), "");
    EXPECT_EQ(rules.GetColumnText(hits, 6, kContextColumn), "");
}

TEST_F(SearchResultRulesTest, AFailingBookLeavesItsRowsEmpty) {
    // The volume's text file is gone: its reader cannot open.
    std::filesystem::remove(std::filesystem::path(Set.VolumeFiles[1]).replace_extension(".dat"));
    // VolumeFiles[1] is the volume of hit 2. It went missing after the library was built, so the
    // book is still known and only opening it fails.
    TSearchResultRules rules(Sources());
    const auto results = AllKinds();
    EXPECT_EQ(rules.GetColumnText(*results, 2, kContextColumn), "");
    EXPECT_EQ(rules.GetColumnText(*results, 2, kDescriptionColumn), "");
    // The name needs no reader, so it survives the failure, and the next volume's row below is
    // still read as usual.
    EXPECT_EQ(rules.GetColumnText(*results, 2, kBookColumn), "TVS");
    EXPECT_NE(rules.GetColumnText(*results, 3, kContextColumn), "");
}

TEST(SearchResultTexts, CountsAndDocumentTitles) {
    EXPECT_EQ(HitCountText(12, 5), "12 occurrences in 5 sections.");
    // With true the title ends at the first dot of the file name, with false only the last
    // extension goes. A name without folder or dot stays whole.
    EXPECT_EQ(DocumentTitle("/d/Sermon.v2.html", true), "Sermon");
    EXPECT_EQ(DocumentTitle("/d/Sermon.v2.html", false), "Sermon.v2");
    EXPECT_EQ(DocumentTitle("Plain", false), "Plain");
}

}  // namespace
}  // namespace orinthe
