// The search dialog's rules without the dialog: enablement, check-box pairs, key filters,
// operator insertion, the query check, and filing the dialog's search among the saved ones.
#include "study/Search/Core/SearchDialogRules.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Search/Queries.h"

namespace orinthe {
namespace {

// The path is made from both numbers, so books with different numbers get different files: Book(1,
// 2) has "/lib/1-2.mbp".
TLibraryBookPtr Book(int32_t pub, int32_t number, TBookType type = TBookType::btBible) {
    auto book = std::make_shared<TLibraryBook>();
    book->PubNum = pub;
    book->BookNum = number;
    book->BookType = type;
    book->FileName = "/lib/" + std::to_string(pub) + "-" + std::to_string(number) + ".mbp";
    return book;
}

// Keeps the given order, which the tests rely on when they ask a definition for its book 0 or 1.
// The list shares the books and does not copy them.
TLibraryBookList Books(std::vector<TLibraryBookPtr> books) {
    TLibraryBookList list;
    for (auto& b : books) list.Add(b);
    return list;
}

// Sets the three texts and leaves page, boxes and verse distance at the defaults of
// TSearchDialogValues. The tests count on those defaults allowing a search, so a changed default
// shows up as failures here.
TSearchDialogValues Typed(const std::string& query) {
    TSearchDialogValues v;
    v.QueryText = query;
    v.RangeText = "Ge 1:1 - Re 22:21";
    v.PresetName = "Entire Bible";
    return v;
}

// The query text is left empty on purpose: whatever search comes out of these values must come
// from the number and the language.
TSearchDialogValues Strongs(const std::string& number, bool greek) {
    TSearchDialogValues v = Typed("");
    v.Page = spStrongs;
    v.StrongsText = number;
    v.Greek = greek;
    return v;
}

// On the query page a search needs text, a checked book, a range that names a book, and one box
// checked in each of the two pairs. On the Strong's page a number within its language's limits
// replaces text and range, but a book is still needed.
TEST(SearchDialogRules, SearchIsEnabledOnlyForASearchThatCanRun) {
    struct TCase {
        const char* name;
        TSearchDialogValues values;
        int32_t books;
        bool enabled;
    };
    // Takes the values by copy, so each case starts from a complete, searchable set and spells out
    // just what it changes.
    auto with = [](TSearchDialogValues v, auto change) {
        change(v);
        return v;
    };
    // The Strong's cases sit on both sides of each limit: Greek runs from 1 to 5877, Hebrew from 1
    // to 8853. So 5878 is refused as Greek and accepted as Hebrew. Leading zeros do not matter,
    // and "0001" counts as 1.
    const std::vector<TCase> cases = {
        {"a word over one book", Typed("law"), 1, true},
        {"nothing typed", Typed(""), 1, false},
        {"no book checked", Typed("law"), 0, false},
        {"a range naming no book", with(Typed("law"), [](auto& v) { v.RangeText = "nowhere"; }), 1,
         false},
        {"an empty range", with(Typed("law"), [](auto& v) { v.RangeText = ""; }), 1, false},
        {"a range of one book", with(Typed("law"), [](auto& v) { v.RangeText = "John 3"; }), 1,
         true},
        {"neither text nor headings",
         with(Typed("law"), [](auto& v) { v.SearchInText = v.SearchInHeadings = false; }), 1,
         false},
        {"neither books nor notes",
         with(Typed("law"), [](auto& v) { v.SearchInBooks = v.SearchInNotes = false; }), 1, false},
        {"notes only",
         with(Typed("law"),
              [](auto& v) {
                  v.SearchInBooks = false;
                  v.SearchInNotes = true;
              }),
         1, true},
        {"Greek 5877", Strongs("5877", true), 1, true},
        {"Greek 5878", Strongs("5878", true), 1, false},
        {"Hebrew 5878", Strongs("5878", false), 1, true},
        {"Hebrew 8853", Strongs("8853", false), 1, true},
        {"Hebrew 8854", Strongs("8854", false), 1, false},
        {"Greek 0", Strongs("0", true), 1, false},
        {"Hebrew 0", Strongs("0", false), 1, false},
        {"Greek 0001", Strongs("0001", true), 1, true},
        {"no number", Strongs("", false), 1, false},
        {"Strong's without a book", Strongs("3439", true), 0, false},
        // The Strong's page needs no query text and no range.
        {"Strong's with a bad range",
         with(Strongs("3439", true), [](auto& v) { v.RangeText = "nowhere"; }), 1, true},
    };
    for (const TCase& c : cases) EXPECT_EQ(SearchEnabled(c.values, c.books), c.enabled) << c.name;
}

// The first argument is the box just changed, the second its partner. The partner is switched on
// when the first goes off and is otherwise left as it was, so unchecking Books turns Notes on.
TEST(SearchDialogRules, EachPairOfBoxesKeepsOneChecked) {
    bool notes = false;
    KeepOneChecked(false, notes);  // Books unchecked
    EXPECT_TRUE(notes);
    bool books = false;
    KeepOneChecked(true, books);  // a box checked leaves its partner alone
    EXPECT_FALSE(books);
    bool headings = true;
    KeepOneChecked(false, headings);
    EXPECT_TRUE(headings);
}

TEST(SearchDialogRules, KeyFilters) {
    // Angle brackets enclose a Strong's number in the query text, as in "<G3439>", and cannot be
    // typed into the field. Quotes pass, since they mark a phrase.
    EXPECT_FALSE(QueryKeyAccepted(U'<'));
    EXPECT_FALSE(QueryKeyAccepted(U'>'));
    EXPECT_TRUE(QueryKeyAccepted(U'a'));
    EXPECT_TRUE(QueryKeyAccepted(U'"'));
    struct TCase {
        char32_t key;
        TStrongsKeyEffect action;
    };
    // G and H in either case choose the language instead of entering a letter. Backspace must be
    // accepted or the number could not be corrected. The last key is an Arabic-Indic digit: being
    // a digit in Unicode is not enough, it has to be 0 to 9.
    const std::vector<TCase> cases = {
        {U'g', TStrongsKeyEffect::skSelectGreek},  {U'G', TStrongsKeyEffect::skSelectGreek},
        {U'h', TStrongsKeyEffect::skSelectHebrew}, {U'H', TStrongsKeyEffect::skSelectHebrew},
        {U'0', TStrongsKeyEffect::skAccept},       {U'9', TStrongsKeyEffect::skAccept},
        {U'\b', TStrongsKeyEffect::skAccept},      {U'a', TStrongsKeyEffect::skDrop},
        {U' ', TStrongsKeyEffect::skDrop},         {U'-', TStrongsKeyEffect::skDrop},
        {U'\x0663', TStrongsKeyEffect::skDrop},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(StrongsKeyAction(c.key), c.action) << static_cast<uint32_t>(c.key);
    // The two numbers are added and one more is counted, because insertion points run from 1:
    // point 4 is the place after three characters. That leaves 0 free to mean that nothing was
    // typed yet.
    EXPECT_EQ(InsertionPointAfterKey(3, 0), 4);
    EXPECT_EQ(InsertionPointAfterKey(0, 3), 4);
}

// Point 4 in "lawgiver" is offset 3, so " AND " goes between "law" and "giver", and the caret
// lands at 8 behind the new blank. In "law stranger" the old blank follows the operator, and the
// caret at 8 stands before it. A refusal returns the text unchanged with the caret at the point: 5
// for point 6, or the end for point 0.
TEST(SearchDialogRules, OperatorInsertion) {
    struct TCase {
        const char16_t* text;
        int32_t point;
        const char16_t* op;
        bool inserted;
        const char16_t* result;
        int32_t caret;
    };
    // Refused are an empty text, a point right after a blank at the end, and a place next to an
    // operator in either case of letters. Operators are compared as whole words, so "land" is not
    // taken for one although it ends in "and".
    const std::vector<TCase> cases = {
        // Never typed: the end.
        {u"law", 0, u"AND", true, u"law AND ", 8},
        {u"law", 4, u"OR", true, u"law OR ", 7},
        // Inside the text: before a blank, the blank already there follows the operator.
        {u"law stranger", 4, u"NEAR", true, u"law NEAR stranger", 8},
        // Inside a word.
        {u"lawgiver", 4, u"AND", true, u"law AND giver", 8},
        // The point kept from a longer text is clamped to the end.
        {u"law", 40, u"AND", true, u"law AND ", 8},
        {u"law AND ", 0, u"AND", false, u"law AND ", 8},
        {u"law and", 0, u"OR", false, u"law and", 7},
        // An operator right after the point.
        {u"faithAND hope", 6, u"OR", false, u"faithAND hope", 5},
        {u"", 0, u"AND", false, u"", 0},
        {u"law ", 0, u"AND", false, u"law ", 4},
        // Two blanks make an empty word: no operator follows, so it goes in.
        {u"law  and", 4, u"OR", true, u"law OR  and", 6},
        {u"land", 0, u"AND", true, u"land AND ", 9},
    };
    for (const TCase& c : cases) {
        const TOperatorInsertion r = InsertOperator(c.text, c.point, c.op);
        // Narrows each UTF-16 unit to one char for the failure label. That is enough because the
        // texts of the table are ASCII.
        const std::string name =
            std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)) + " @" +
            std::to_string(c.point);
        EXPECT_EQ(r.Inserted, c.inserted) << name;
        EXPECT_EQ(r.Text, std::u16string(c.result)) << name;
        EXPECT_EQ(r.Caret, c.caret) << name;
    }
}

TEST(SearchDialogRules, AndTwiceAtTheEndOfLawAsksForWordsBetween) {
    // The point is what typing "law" leaves behind: caret at 3, nothing selected, hence 4, the end
    // of the text.
    const TOperatorInsertion first = InsertOperator(u"law", InsertionPointAfterKey(3, 0), u"AND");
    ASSERT_TRUE(first.Inserted);
    EXPECT_EQ(first.Text, u"law AND ");
    EXPECT_EQ(first.Caret, 8);
    // The point follows the caret: the word before it is now the operator's blank.
    const TOperatorInsertion second = InsertOperator(first.Text, first.InsertionPoint, u"AND");
    EXPECT_FALSE(second.Inserted);
    EXPECT_EQ(second.Text, u"law AND ");
    EXPECT_EQ(second.Caret, 8);
}

TEST(SearchDialogRules, AnInsertionPointPastALongTextIsSafe) {
    const std::u16string text(100000, u'a');
    // Point 5000 is offset 4999, in the middle of the letters. With a letter on either side the
    // operator brings both its blanks, which makes five characters more, starting at 4999.
    const TOperatorInsertion r = InsertOperator(text, 5000, u"AND");
    ASSERT_TRUE(r.Inserted);
    EXPECT_EQ(r.Text.size(), text.size() + 5);
    EXPECT_EQ(r.Text.substr(4999, 5), u" AND ");
}

// ErrorStart and ErrorEnd are offsets into the text as typed, with the end one past the last
// character, so that the dialog can select the span in its field.
TEST(SearchDialogRules, TheQueryCheckGivesTheParsersSpanAndMessage) {
    EXPECT_TRUE(CheckQueryText("law AND stranger").Valid);
    EXPECT_TRUE(CheckQueryText("<G3439>").Valid);

    const TQueryTextCheck first = CheckQueryText("AND law");
    EXPECT_FALSE(first.Valid);
    // Compared with the query class's own text for the error, so rewording a message does not
    // break the test.
    EXPECT_EQ(first.Message, TQuery::GetErrorText(kQueryErrorOperatorFirst));
    EXPECT_EQ(first.ErrorStart, 0);
    EXPECT_GT(first.ErrorEnd, 0);

    // Leading blanks: the span is still where the operator stands in the field.
    const TQueryTextCheck blanks = CheckQueryText("  law AND OR x");
    EXPECT_FALSE(blanks.Valid);
    EXPECT_EQ(blanks.Message, TQuery::GetErrorText(kQueryErrorSequentialOperators));
    // Two blanks, "law", a blank, "AND" and a blank take up offsets 0 to 9. The span points at the
    // second operator, "OR", at 10.
    EXPECT_EQ(blanks.ErrorStart, 10);

    // An open phrase runs to the end.
    const TQueryTextCheck phrase = CheckQueryText("law \"strang");
    EXPECT_FALSE(phrase.Valid);
    EXPECT_EQ(phrase.ErrorStart, 4);
    // The quote stands at 4 and six letters follow it, so the span ends at 11, the length of the
    // text.
    EXPECT_EQ(phrase.ErrorEnd, 11);

    // An empty query is an error with a message too, but there is nothing to select, so the span
    // is empty at 0.
    const TQueryTextCheck empty = CheckQueryText("");
    EXPECT_FALSE(empty.Valid);
    EXPECT_FALSE(empty.Message.empty());
    EXPECT_EQ(empty.ErrorStart, 0);
    EXPECT_EQ(empty.ErrorEnd, 0);
}

// A token is marked from end to end: a word with its wildcards, a phrase with both quotes, an
// operator without the blanks around it. In "lord and  " the span stops before the trailing
// blanks.
TEST(SearchDialogRules, TheErrorSpanCoversTheWholeOffendingToken) {
    struct TCase {
        const char* Text;
        const char* Selected;
    };
    const TCase cases[] = {
        {"AND lord", "AND"},
        {"lord or NEAR god", "NEAR"},
        {" lord and", "and"},
        {"lord and  ", "and"},
        {"lord (", "("},
        {"lord)", ")"},
        {") lord", ")"},
        {"lord **x*", "**x*"},
        {"lord \"ab* cd\" x", "\"ab* cd\""},
        {"lord \"open", "\"open"},
        {"?", "?"},
        {"\"\" lord", "\"\""},
    };
    for (const TCase& c : cases) {
        const TQueryTextCheck check = CheckQueryText(c.Text);
        // Stops the test if the text passes, since the span cut out below has a meaning just for a
        // refused query.
        ASSERT_FALSE(check.Valid) << c.Text;
        const std::string text = c.Text;
        EXPECT_EQ(text.substr(static_cast<size_t>(check.ErrorStart),
                              static_cast<size_t>(check.ErrorEnd - check.ErrorStart)),
                  c.Selected)
            << c.Text;
    }
    // No term an index can hold: the message a lone wildcard gets.
    for (const char* text : {"?", "\"\" lord"})
        EXPECT_EQ(CheckQueryText(text).Message, CheckQueryText("*").Message) << text;
}

// The end may lie before the start by book, chapter or verse: in "Jn 3:16 - Jn 2" the chapter goes
// back. A range from a verse to itself is in order.
TEST(SearchDialogRules, AReversedRangeIsToldApart) {
    for (const char* text : {"Rev 22 - Gen 1", "Ge 1:2 - Ge 1:1", "Jn 3:16 - Jn 2"})
        EXPECT_EQ(ReversedRangeMessage(text), kReversedRangeMessage) << text;
    // A text that names no range gets an empty message as well, so an empty result does not mean
    // that the range can be searched.
    for (const char* text : {"Gen 1 - Rev 22", "Jn 3:16", "Jn 3:16 - Jn 3:16", "somewhere", ""})
        EXPECT_EQ(ReversedRangeMessage(text), "") << text;
}

TEST(SearchDialogRules, FillingADefinitionTakesEveryField) {
    TSearchDialogValues v = Typed("law AND stranger");
    v.SearchInHeadings = false;
    v.SearchInNotes = true;
    v.NearVerses = 7;
    TQueryDefinition d;
    FillQueryDefinition(d, v, Books({Book(1, 2), Book(3, 4, TBookType::btCommentary)}));
    EXPECT_EQ(d.Text, "law AND stranger");
    // With headings off, normal text is the one flag left. Books stay in the scope by default, and
    // notes join them.
    EXPECT_EQ(d.Flags, TSearchFlags{TSearchFlag::sfNormalText});
    EXPECT_EQ(d.Scope, (TSearchScopeFlags{TSearchScopeFlag::scfBooks, TSearchScopeFlag::scfNotes}));
    EXPECT_EQ(d.BibleRangePreset, "Entire Bible");
    EXPECT_EQ(d.BibleRange, kWholeBibleRange);
    EXPECT_EQ(d.NearRange, 7);
    ASSERT_EQ(d.GetBookCount(), 2);
    EXPECT_EQ(d.GetBook(1).Pub, 3);
    EXPECT_EQ(d.GetBook(1).BookType, TBookType::btCommentary);
    // The whole Bible: the range does not apply to the books.
    EXPECT_TRUE(d.GetBook(0).WholeBook);

    // The same definition is filled a second time, so text, preset and range of the first search
    // must be replaced, not added to.
    TSearchDialogValues s = Strongs("3439", true);
    s.RangeText = "Joh 3:16-18";
    s.PresetName = "";
    FillQueryDefinition(d, s, Books({Book(1, 2)}));
    EXPECT_EQ(d.Text, "<G3439>");
    EXPECT_EQ(d.BibleRangePreset, "");
    // A verse is packed as book, chapter and verse, one byte each: 0x2B is 43 for John, 0x03 the
    // chapter, 0x10 and 0x12 the verses 16 and 18.
    EXPECT_EQ(d.BibleRange, (TVerseRange{0x2B0310, 0x2B0312}));
    EXPECT_FALSE(d.GetBook(0).WholeBook);
    s.Greek = false;
    // The language gives the letter before the number, so the same 3439 becomes a different search
    // text.
    EXPECT_EQ(SearchTextOf(s), "<H3439>");
}

TEST(SearchDialogRules, LoadingADefinitionGivesBackWhatFillingTook) {
    // PresetIndex counts in this list. The custom entry comes first, so 0 also serves a definition
    // stored without a preset name, and "Gospels" is 2.
    const std::vector<std::string> presets = {kCustomRangePreset, "Entire Bible", "Gospels"};
    TSearchDialogValues v = Typed("grace");
    v.PresetName = "Gospels";
    v.RangeText = "Mt 1:1 - Joh 21:25";
    v.SearchInText = false;
    v.SearchInNotes = true;
    v.NearVerses = 12;
    TQueryDefinition d;
    FillQueryDefinition(d, v, Books({Book(1, 2), Book(5, 6)}));
    const TLoadedQuery loaded = LoadQueryDefinition(d, presets);
    EXPECT_EQ(loaded.QueryText, "grace");
    EXPECT_FALSE(loaded.SearchInText);
    EXPECT_TRUE(loaded.SearchInHeadings);
    EXPECT_TRUE(loaded.SearchInBooks);
    EXPECT_TRUE(loaded.SearchInNotes);
    EXPECT_EQ(loaded.PresetIndex, 2);
    // The text is written anew from the stored numbers, so spelling and blanks may differ from
    // what was typed: "Joh" comes back as "Jn". The next line makes sure that the dialog can still
    // read it.
    EXPECT_EQ(loaded.RangeText, "Mt 1:1-Jn 21:25");
    EXPECT_TRUE(RangeNamesBook(loaded.RangeText));
    EXPECT_EQ(loaded.NearVerses, 12);
    // Books come back as pairs of publication and book number, not as library books, in the order
    // in which they were filled in.
    EXPECT_EQ(loaded.Books, (std::vector<TBookID>{{1, 2}, {5, 6}}));

    d.BibleRangePreset = "";
    EXPECT_EQ(LoadQueryDefinition(d, presets).PresetIndex, 0);
    // A preset since removed from the named ranges selects no entry.
    d.BibleRangePreset = "Minor Prophets";
    EXPECT_EQ(LoadQueryDefinition(d, presets).PresetIndex, -1);
    // A stored range without a book has no text.
    d.BibleRange = {};
    EXPECT_EQ(LoadQueryDefinition(d, presets).RangeText, "");
}

TEST(SearchDialogRules, APresetRangeReadsBackAsItsRange) {
    // One byte each for book, chapter and verse: 0x42, 0x16 and 0x15 are 66, 22 and 21, the last
    // verse of Revelation.
    const std::string text = PresetRangeText(0x010101, 0x421615);
    EXPECT_EQ(text, "Ge 1:1 - Rev 22:21");
    TQueryDefinition d;
    TSearchDialogValues v = Typed("x");
    v.RangeText = text;
    FillQueryDefinition(d, v, Books({}));
    EXPECT_EQ(d.BibleRange, kWholeBibleRange);
}

// Starts each test with "faith", "hope" and "love" at indexes 0, 1 and 2, added in that order.
class FileQueryDefinitionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* text : {"faith", "hope", "love"}) {
            auto d = std::make_shared<TQueryDefinition>();
            d->Text = text;
            List.Add(d);
        }
    }
    // Gives the texts by position, so one comparison covers what is in the list, how much, and in
    // which order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < List.GetCount(); ++i) texts.push_back(List.GetItem(i)->Text);
        return texts;
    }
    TQueryList List;
};

TEST_F(FileQueryDefinitionTest, ANewSearchGoesToTheFront) {
    // Index -1 means that no saved search was chosen, so a new definition is made.
    const TQueryDefinitionPtr d = FileQueryDefinition(List, -1, Typed("grace"), Books({}));
    EXPECT_EQ(d->Text, "grace");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"grace", "faith", "hope", "love"}));
}

TEST_F(FileQueryDefinitionTest, OnlyOptionsChangedChangesTheSavedOneAndMovesItToTheFront) {
    const TQueryDefinitionPtr saved = List.GetItem(2);
    TSearchDialogValues v = Typed("love");
    v.NearVerses = 9;
    const TQueryDefinitionPtr d = FileQueryDefinition(List, 2, v, Books({Book(1, 2)}));
    // Compares the pointers: the definition that was saved is itself changed, so others holding it
    // see the new options. The list keeps three entries, with "love" moved from last to first.
    EXPECT_EQ(d, saved);
    EXPECT_EQ(d->NearRange, 9);
    EXPECT_EQ(d->GetBookCount(), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"love", "faith", "hope"}));
}

// A changed text makes it another search. The chosen one keeps its text and its place behind the
// new entry, and the list grows to four.
TEST_F(FileQueryDefinitionTest, AnEditedTextFilesANewDefinition) {
    const TQueryDefinitionPtr saved = List.GetItem(1);
    const TQueryDefinitionPtr d = FileQueryDefinition(List, 1, Typed("hope AND glory"), Books({}));
    EXPECT_NE(d, saved);
    EXPECT_EQ(saved->Text, "hope");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"hope AND glory", "faith", "hope", "love"}));
}

TEST_F(FileQueryDefinitionTest, AStrongsSearchLeavesTheSavedQueryChosenBefore) {
    // "hope" was chosen in the query field, then the Strong's page searched.
    const TQueryDefinitionPtr saved = List.GetItem(1);
    // Index 1 still names "hope", but the text to file is "<G1680>". As the two differ, this
    // counts as an edited text and a new definition goes to the front.
    const TQueryDefinitionPtr d = FileQueryDefinition(List, 1, Strongs("1680", true), Books({}));
    EXPECT_NE(d, saved);
    EXPECT_EQ(saved->Text, "hope");
    EXPECT_EQ(d->Text, "<G1680>");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"<G1680>", "faith", "hope", "love"}));
    // The same Strong's search chosen again changes it in place.
    const TQueryDefinitionPtr again =
        FileQueryDefinition(List, 0, Strongs("1680", true), Books({}));
    // After the first call the Strong's search stands at 0 with the same text, so the second call
    // returns that very definition and the count stays at four.
    EXPECT_EQ(again, d);
    EXPECT_EQ(List.GetCount(), 4);
}

// The saved search is found by index and not by text. "love" is already in the list, but index 7
// points at nothing, so a second "love" is filed at the front.
TEST_F(FileQueryDefinitionTest, AnIndexOutsideTheListFilesANewDefinition) {
    FileQueryDefinition(List, 7, Typed("love"), Books({}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"love", "faith", "hope", "love"}));
}

}  // namespace
}  // namespace orinthe
