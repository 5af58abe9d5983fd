/*
 * Tests the functions behind the cross-reference windows: stepping from verse to verse, choosing
 * the start verse, listing a collection's entries for a verse, and building links. Most cases are
 * plain inputs and results; only the listing needs a collection file, written to a temporary
 * folder.
 */
#include "reading/XRefs/Core/XRefWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bookwriter/TSKWriter.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleUtils.h"
#include "shell/Content/Core/ContentLinks.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

TEST(XRefWindows, StepsRunThroughTheWholeBibleAndStopAtItsEnds) {
    struct Case {
        TVerseRef From;
        int32_t Direction;
        std::optional<TVerseRef> To;
    };
    // Steps cross chapter and book ends, from Genesis 1:31 to 2:1 and from Malachi 4:6 to Matthew
    // 1:1. Before the first verse and after the last there is no result, and no wrapping round.
    const std::vector<Case> cases = {
        {MakeVerseRef(1, 1, 1), -1, std::nullopt},
        {MakeVerseRef(66, 22, 21), +1, std::nullopt},
        {MakeVerseRef(1, 1, 1), +1, MakeVerseRef(1, 1, 2)},
        {MakeVerseRef(1, 1, 31), +1, MakeVerseRef(1, 2, 1)},
        {MakeVerseRef(1, 2, 1), -1, MakeVerseRef(1, 1, 31)},
        {MakeVerseRef(39, 4, 6), +1, MakeVerseRef(40, 1, 1)},
        {MakeVerseRef(40, 1, 1), -1, MakeVerseRef(39, 4, 6)},
        {MakeVerseRef(66, 22, 21), -1, MakeVerseRef(66, 22, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StepXRefVerse(c.From, c.Direction), c.To)
            << VerseRefToText(c.From, 0, false) << " " << c.Direction;
}

TEST(XRefWindows, TheStartVerseIsTheRefParameterOrGenesis) {
    struct Case {
        TParamLines Params;
        TVerseRef Verse;
    };
    // A reference to a chapter alone starts at its verse 1, and text that gives no reference falls
    // back to Genesis 1:1.
    const std::vector<Case> cases = {
        {{}, MakeVerseRef(1, 1, 1)},
        {{"ref=Jn 3:16"}, MakeVerseRef(43, 3, 16)},
        {{"ref=John 3"}, MakeVerseRef(43, 3, 1)},
        {{"ref=no reference"}, MakeVerseRef(1, 1, 1)},
        {{"ref="}, MakeVerseRef(1, 1, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XRefStartVerse(c.Params), c.Verse) << (c.Params.empty() ? "" : c.Params[0]);
}

TEST(XRefWindows, AVerseShowsTheCollectionsEntriesUnderItsRoot) {
    test::TTempDir dir;
    TTSKEntry entry;
    entry.Groups = {{"Love", {{45, 5, 8, 8}}}};
    auto xref = std::make_shared<TXRefBook>();
    xref->BookID = {0, 893};
    xref->FileName = WriteTSKCollection(dir.Folder() + "tsk.mxp", {0, 893, "Treasury", "1-66"},
                                        {{{43, 3, 16}, 0}}, {entry});
    TXRefBookList books;
    books.Add(xref);

    const auto shown = ShowXRefVerse(books, {0, 893}, MakeVerseRef(43, 3, 16));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->RootCaption, "Cross references for John 3:16");
    ASSERT_EQ(shown->Items.size(), 2u);
    EXPECT_TRUE(IsXRefHeading(shown->Items[0]));
    EXPECT_FALSE(IsXRefHeading(shown->Items[1]));
    // The link goes to book 0, -101 and not to the collection's 893, with the packed number of the
    // target verse as its section.
    EXPECT_EQ(XRefItemLink(shown->Items[1]),
              CreateBookURL(0, -101) + "&sec=" + std::to_string(MakeVerseRef(45, 5, 8)));

    // A known collection without entries for the verse gives a result with no items, whereas an
    // unknown collection gives no result at all.
    const auto empty = ShowXRefVerse(books, {0, 893}, MakeVerseRef(1, 1, 1));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Items.empty());
    // A collection no longer in the library.
    EXPECT_FALSE(ShowXRefVerse(books, {0, 894}, MakeVerseRef(43, 3, 16)));
}

TEST(XRefWindows, LinksOfClicksAndWindows) {
    TLibraryBook book;
    book.PubNum = 7;
    book.BookNum = 3;
    EXPECT_EQ(XRefClickLink(book, 12), CreateBookURL(7, 3) + "&sec=12&notes=0");
    // The sign tells notes from text: -12 becomes section 12 with notes=1.
    EXPECT_EQ(XRefClickLink(book, -12), CreateBookURL(7, 3) + "&sec=12&notes=1");
    const TVerseRef john316 = MakeVerseRef(43, 3, 16);
    // In links the space becomes "+" and the colon "%3a", while the content URL below keeps the
    // reference as plain text.
    EXPECT_EQ(TSKWindowLink(john316), CreateBookURL(0, -102) + "&ref=Jn+3%3a16");
    EXPECT_EQ(GetTSKContentURL(john316), "TSK:ref=Jn 3:16");
    EXPECT_EQ(XRefRootLink(john316), GetVerseLinkBase() + "ref=Jn+3%3a16");
}

}  // namespace
}  // namespace orinthe
