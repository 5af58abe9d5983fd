/*
 * Checks the rules behind the message list: date format, author colours, sort order, bold type,
 * row keys, column width and where to scroll after a conversation is expanded. The rules are plain
 * functions, so each test hands in a small tree or a few values and compares the answer without a
 * window. The tree tests add headers step by step and ask again, because a new reply or a read
 * mark changes the answer for the messages above it.
 */
#include "community/Discussion/Core/HeaderTreeRules.h"

#include <gtest/gtest.h>

#include <memory>

namespace orinthe {
namespace {

// The subject is made from the message number, so message 3 has subject s3.
std::unique_ptr<THeaderNode> Header(int32_t conversation, int32_t message, int32_t parent,
                                    double date = 40000) {
    auto h = std::make_unique<THeaderNode>();
    h->ConversationID = conversation;
    h->MessageID = message;
    h->ParentID = parent;
    h->Date = date;
    h->Subject = "s" + std::to_string(message);
    h->From = "Ann";
    return h;
}

TEST(HeaderDateTextTest, TheTimeFormatLosesItsZoneAndKeepsQuotedText) {
    // A t outside quotes is the zone and goes together with the space beside it; a quoted one is
    // literal text and stays. The string with the narrow no-break space is split before AP because
    // A is a hexadecimal digit and would be taken into the escape.
    const std::pair<const char*, const char*> cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},
        {"h:mm:ss AP t", "h:mm:ss AP"},
        {"h:mm:ss\xE2\x80\xAF" "AP tttt", "h:mm:ss\xE2\x80\xAF" "AP"},
        {"t HH:mm:ss", "HH:mm:ss"},
        {"HH:mm:ss 'at' t", "HH:mm:ss 'at'"},
        {"HH 'Uhr' mm t", "HH 'Uhr' mm"},
        {"'t' HH:mm", "'t' HH:mm"},
        {"HH:mm:ss", "HH:mm:ss"},
        {"", ""},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(TimeFormatWithoutZone(format), expected) << format;
}

TEST(AuthorColorsTest, ValuesOfEachForm) {
    struct TCase {
        const char* value;
        std::optional<TAuthorColor> color;
    };
    // Red is the high byte, and parts missing from a number list count as 0: 128 alone gives
    // 0x800000, and 0,128 gives 0x008000. A part above 255, a fourth part or an unknown name gives
    // no colour. The short form #FFF reads as black, not white.
    const TCase cases[] = {
        {"#00FF00", 0x00FF00}, {"Lime", 0x00FF00},  {"0,255,0", 0x00FF00},
        {"0, 255 ,0", 0x00FF00}, {"lime", 0x00FF00}, {"#FF8000", 0xFF8000},
        {"#FFF", 0x000000},    {"#GG0000", std::nullopt}, {"Chartreuse", std::nullopt},
        {"WindowText", std::nullopt}, {"0,300,0", std::nullopt}, {"128", 0x800000},
        {"0,128", 0x008000},   {"1,2,3,4", std::nullopt}, {"1,x,3", std::nullopt},
        {"#", std::nullopt},   {"", std::nullopt},  {"7", std::nullopt},
    };
    for (const TCase& c : cases) EXPECT_EQ(ParseAuthorColor(c.value), c.color) << c.value;
}

TEST(AuthorColorsTest, FirstEntryOfANameWinsAndNamesIgnoreCase) {
    TAuthorColors colors;
    colors.LoadFromText(
        "[Other]\r\nAnn=Red\r\n[Users]\r\nAnn=Maroon\r\nann=Lime\r\nBob=Chartreuse\r\n"
        "Cy=0,300,0\r\nDee=Navy\r\n");
    // Only Ann and Dee remain: the entry under Other is not read, the second ann loses to the
    // first, and the colours of Bob and Cy cannot be parsed.
    EXPECT_EQ(colors.Count(), 2u);
    EXPECT_EQ(colors.Find("ANN"), TAuthorColor{0x800000});
    EXPECT_EQ(colors.Find("dee"), TAuthorColor{0x000080});
    EXPECT_FALSE(colors.Find("Bob"));
    EXPECT_FALSE(colors.Find("Cy"));
    // Loading replaces the earlier entries, so text without a usable one leaves the list empty.
    colors.LoadFromText("junk without sections\n[Users\n=\n");
    EXPECT_EQ(colors.Count(), 0u);
}

// The direction applies to conversations only. Reply 4 is added first and is child 0, yet reply 2
// with the earlier date sorts before it both ways, so a thread reads from top to bottom.
TEST(HeaderTreeRulesTest, RepliesStandInWritingOrderBothWays) {
    THeaderNode root;
    root.AddHeader(Header(1, 1, 0));
    root.AddHeader(Header(1, 4, 1, 40002));
    root.AddHeader(Header(1, 2, 1, 40001));
    const THeaderNode& first = *root.GetChild(0);
    const THeaderNode& four = *first.GetChild(0);
    const THeaderNode& two = *first.GetChild(1);
    for (bool descending : {true, false}) {
        EXPECT_TRUE(HeaderBefore(two, four, descending));
        EXPECT_FALSE(HeaderBefore(four, two, descending));
    }
}

TEST(HeaderTreeRulesTest, ANewestReplyLiftsItsConversation) {
    THeaderNode root;
    root.AddHeader(Header(1, 1, 0, 40000));
    root.AddHeader(Header(2, 1, 0, 40010));
    const THeaderNode& old = *root.GetChild(0);
    const THeaderNode& recent = *root.GetChild(1);
    EXPECT_TRUE(HeaderBefore(recent, old, true));
    EXPECT_TRUE(HeaderBefore(old, recent, false));
    // The new reply dates conversation 1 at 40020, later than the 40010 of conversation 2, and the
    // order turns round. The references taken above are used again, so nodes must stay where they
    // are while the tree grows.
    root.AddHeader(Header(1, 2, 1, 40020));
    EXPECT_TRUE(HeaderBefore(old, recent, true));
    EXPECT_FALSE(HeaderBefore(recent, old, true));
    // One second apart lies within one two-second step: neither stands first.
    root.AddHeader(Header(3, 1, 0, 40020 + 1.0 / 86400.0 * 0.5));
    // False both ways tells a sort that the two are equal.
    EXPECT_FALSE(HeaderBefore(*root.GetChild(2), old, true));
    EXPECT_FALSE(HeaderBefore(old, *root.GetChild(2), true));
}

// The second argument says whether the row is expanded. A collapsed row also answers for the
// replies hidden under it; an expanded one speaks only for itself, since its replies show their
// own state.
TEST(HeaderTreeRulesTest, BoldRule) {
    THeaderNode root;
    root.AddHeader(Header(1, 1, 0));
    root.AddHeader(Header(1, 2, 1));
    THeaderNode& start = *root.GetChild(0);
    THeaderNode& reply = *start.GetChild(0);
    EXPECT_TRUE(HeaderIsBold(start, false));
    EXPECT_TRUE(HeaderIsBold(start, true));  // unread stays bold expanded
    start.SetRead(true);
    EXPECT_TRUE(HeaderIsBold(start, false));  // collapsed with an unread reply
    EXPECT_FALSE(HeaderIsBold(start, true));
    EXPECT_TRUE(HeaderIsBold(reply, false));
    reply.SetRead(true);
    EXPECT_FALSE(HeaderIsBold(start, false));
    EXPECT_FALSE(HeaderIsBold(reply, false));
}

// The key is the conversation number followed by the message numbers from the first message down
// to this one. Message 1 exists in both conversations, so the leading number keeps 12\1 and 13\1
// apart.
TEST(HeaderTreeRulesTest, KeysAreMessagePaths) {
    THeaderNode root;
    root.AddHeader(Header(12, 1, 0));
    root.AddHeader(Header(12, 5, 1));
    root.AddHeader(Header(12, 9, 5));
    root.AddHeader(Header(13, 1, 0));
    const THeaderNode& start = *root.GetChild(0);
    EXPECT_EQ(HeaderTreeKey(start), "12\\1");
    EXPECT_EQ(HeaderTreeKey(*start.GetChild(0)), "12\\1\\5");
    EXPECT_EQ(HeaderTreeKey(*start.GetChild(0)->GetChild(0)), "12\\1\\5\\9");
    EXPECT_EQ(HeaderTreeKey(*root.GetChild(1)), "13\\1");
}

TEST(HeaderTreeRulesTest, SubjectWidthAndCells) {
    // The subject gets what the other columns leave, 440 here, but not less than the last
    // argument: a width of 400 would leave 40, so 222 is used.
    EXPECT_EQ(SubjectColumnWidth(800, 170, 170, 16, 256), 800 - 170 - 170 - 16 - 3 - 1);
    EXPECT_EQ(SubjectColumnWidth(400, 170, 170, 16, 222), 222);
    EXPECT_EQ(SubjectColumnWidth(500, 170, 170, 16, 222), 222);  // 141 - 1 - 3 = 140 or less
    auto h = Header(1, 3, 0);
    EXPECT_EQ(HeaderCellText(*h, SubjectColumn), "s3");
    EXPECT_EQ(HeaderCellText(*h, FromColumn), "Ann");
}

TEST(HeaderTreeRulesTest, ExpandScrollTargets) {
    // A row is its height and whether it is unread.
    const TExpandRow read{17, false};
    const TExpandRow unread{17, true};
    // Fits: the last row.
    TExpandTarget t = ExpandScrollTarget({read, read, unread}, 200);
    EXPECT_EQ(t.Kind, TExpandScroll::esLastRow);
    // Three rows of 17 take 51 of the 200 available.
    EXPECT_EQ(t.Row, 2u);
    // Taller, the first unread below the client area: that one.
    std::vector<TExpandRow> rows(20, read);
    // Twenty rows take 340 and the view is 100. Row 15 starts at 255, out of view, and it is
    // chosen over row 17 because it comes first.
    rows[15] = unread;
    rows[17] = unread;
    t = ExpandScrollTarget(rows, 100);
    EXPECT_EQ(t.Kind, TExpandScroll::esFirstUnread);
    EXPECT_EQ(t.Row, 15u);
    // Taller, the first unread within view from the top: the conversation at the top.
    rows[2] = unread;
    // Row 2 ends at 51 and is visible with the conversation at the top. Only the first unread row
    // decides, so rows 15 and 17 being out of view does not matter.
    t = ExpandScrollTarget(rows, 100);
    EXPECT_EQ(t.Kind, TExpandScroll::esConversationTop);
    // No rows count as fitting, so the list must not be indexed before it is known to hold one.
    EXPECT_EQ(ExpandScrollTarget({}, 100).Kind, TExpandScroll::esLastRow);
}

}  // namespace
}  // namespace orinthe
