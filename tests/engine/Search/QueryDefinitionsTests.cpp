/*
 * Round-trips search definitions through the [Queries] section of Queries.ini in a temporary
 * folder, and checks the in-memory list and the books a definition covers. The fixture's tests
 * write raw ini text or save a list, load it back through the same desktop object, and compare
 * both the stored lines and the loaded objects. The plain tests further down need no folder and
 * work on lists, books and set text directly. One test goes through the global list, which has to
 * be created before use and freed to be saved.
 */
#include "engine/Search/QueryDefinitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/DesktopFixtures.h"
#include "engine/Search/SetString.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TFolderDesktop;

// Only the text is set, so whatever else a test finds in the saved or loaded definition comes from
// the defaults of TQueryDefinition.
TQueryDefinitionPtr Definition(const std::string& text) {
    auto d = std::make_shared<TQueryDefinition>();
    d->Text = text;
    return d;
}

// Drops one trailing carriage return per line, so the comparison does not depend on the line
// ending style. Inner empty lines are kept but a final newline adds none: "a\r\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// Compares whole lines, because a substring search for "QueryCount=1" would also succeed on
// "QueryCount=10".
bool HasLine(const std::string& text, const std::string& line) {
    const auto lines = Lines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class QueryDefinitionsTest : public ::testing::Test {
  protected:
    std::string IniText() const { return Dir.Read("Queries.ini"); }
    void WriteIni(const std::string& body) const { Dir.Write("Queries.ini", "[Queries]\n" + body); }

    // Loads into a fresh list, so what the caller checks can only have come through the file and
    // not from the objects that were saved.
    TQueryList SaveAndReload(const TQueryList& list) {
        SaveQueryList(list, Desktop);
        TQueryList loaded;
        LoadQueryList(loaded, Desktop);
        return loaded;
    }

    // Dir has to stay declared before Desktop: members are initialised in this order and Desktop's
    // initialiser calls Dir.Folder().
    test::TTempDir Dir;
    TFolderDesktop Desktop{Dir.Folder()};
};

TEST_F(QueryDefinitionsTest, ADefinitionHasTheDefaults) {
    const TQueryDefinition d;
    EXPECT_EQ(d.Text, "");
    // A verse reference packs book, chapter and verse into one byte each, so 0x421615 is book 66,
    // chapter 22, verse 21.
    EXPECT_EQ(d.BibleRange, (TVerseRange{0x010101, 0x421615}));
    EXPECT_EQ(d.Flags.Bits(), 3);
    EXPECT_EQ(d.Scope, TSearchScopeFlags{TSearchScopeFlag::scfBooks});
    EXPECT_EQ(d.NearRange, 3);
    EXPECT_EQ(d.BibleRangePreset, "Entire Bible");
    EXPECT_EQ(d.GetBookCount(), 0);
    // With no books, index 0 is already out of range and throws.
    EXPECT_THROW(d.GetBook(0), EInternalException);
}

TEST_F(QueryDefinitionsTest, SavedDefinitionsReloadFromTheDesktopFile) {
    TQueryList list;
    auto a = Definition("god NEAR love");
    a->BibleRange = {0x2B0310, 0x2B0314};  // John 3:16-20
    a->BibleRangePreset = "John";
    a->Scope = {TSearchScopeFlag::scfBooks, TSearchScopeFlag::scfNotes};
    a->Flags = {TSearchFlag::sfTitleText};
    a->NearRange = 5;
    // Origin, type, file name and the whole-book mark are set to differing values here, so the
    // comparison after reloading shows which of them are dropped. Each book is stored as its
    // publication and book number, "1:2" and "-1:4", and the second one returns as boLibrary
    // although it was saved as boMyDocument.
    a->SetBookArray({{TBookOrigin::boLibrary, 1, 2, TBookType::btBible, "/lib/a.mbp", true},
                     {TBookOrigin::boMyDocument, -1, 4, TBookType::btUnstructured, "/d/x.htm"}});
    list.Add(a);
    // Left at its defaults to show that these are written out in full and not omitted from the
    // file.
    list.Add(Definition("grace"));

    const TQueryList loaded = SaveAndReload(list);

    const std::string ini = IniText();
    for (const char* line :
         {"QueryCount=2", "Query0Text=god NEAR love", "Query0BibleRangePreset=John",
          "Query0BibleRange=Jn 3:16-20", "Query0Scope=[scfBooks,scfNotes]",
          "Query0Flags=[sfTitleText]", "Query0NearRange=5", "Query0Books=1:2,-1:4",
          "Query1BibleRange=Ge 1:1-Rev 22:21", "Query1Scope=[scfBooks]",
          "Query1Flags=[sfNormalText,sfTitleText]", "Query1NearRange=3"})
        EXPECT_TRUE(HasLine(ini, line)) << line << "\n" << ini;

    ASSERT_EQ(loaded.GetCount(), 2);
    const TQueryDefinition& l = *loaded.GetItem(0);
    EXPECT_EQ(l.Text, "god NEAR love");
    EXPECT_EQ(l.BibleRange, a->BibleRange);
    EXPECT_EQ(l.BibleRangePreset, "John");
    EXPECT_EQ(l.Scope, a->Scope);
    EXPECT_EQ(l.Flags, a->Flags);
    EXPECT_EQ(l.NearRange, 5);
    // Only the numbers of the books are stored.
    EXPECT_EQ(l.Books(),
              (TBookArray{{TBookOrigin::boLibrary, 1, 2, TBookType::btBible, "", false},
                          {TBookOrigin::boLibrary, -1, 4, TBookType::btBible, "", false}}));
    EXPECT_EQ(loaded.GetItem(1)->Text, "grace");
    EXPECT_EQ(loaded.GetItem(1)->BibleRange, kWholeBibleRange);
    EXPECT_EQ(loaded.GetItem(1)->GetBookCount(), 0);
}

// Twelve definitions w0 to w11 go in and indexes 0 to 9 survive. The limit cuts from the end of
// the list, so the entries at the front are the ones kept.
TEST_F(QueryDefinitionsTest, OnlyTheFirstTenAreStored) {
    TQueryList list;
    for (int i = 0; i < 12; ++i) list.Add(Definition("w" + std::to_string(i)));
    const TQueryList loaded = SaveAndReload(list);
    const std::string ini = IniText();
    EXPECT_TRUE(HasLine(ini, "QueryCount=10"));
    EXPECT_TRUE(HasLine(ini, "Query9Text=w9"));
    EXPECT_EQ(ini.find("Query10"), std::string::npos);
    ASSERT_EQ(loaded.GetCount(), 10);
    EXPECT_EQ(loaded.GetItem(9)->Text, "w9");
}

// The old section holds a key with an index beyond the new count and a key unrelated to
// definitions. Both must vanish, so saving cannot merely overwrite the keys it writes itself.
TEST_F(QueryDefinitionsTest, SavingReplacesWhatTheSectionHeld) {
    WriteIni("QueryCount=3\nQuery2Text=old\nStray=1\n");
    TQueryList list;
    list.Add(Definition("new"));
    SaveQueryList(list, Desktop);
    const std::string ini = IniText();
    EXPECT_TRUE(HasLine(ini, "QueryCount=1"));
    EXPECT_EQ(ini.find("old"), std::string::npos);
    EXPECT_EQ(ini.find("Stray"), std::string::npos);
}

// The key is written with an empty value, which has to read back as zero books and not as one
// unreadable entry.
TEST_F(QueryDefinitionsTest, EmptyBooksStayEmpty) {
    TQueryList list;
    list.Add(Definition("x"));
    const TQueryList loaded = SaveAndReload(list);
    EXPECT_TRUE(HasLine(IniText(), "Query0Books="));
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.GetItem(0)->GetBookCount(), 0);
}

TEST_F(QueryDefinitionsTest, RangesWithoutABookAreTheWholeBible) {
    TQueryList list;
    auto none = Definition("a");
    none->BibleRange = {};
    list.Add(none);
    auto bad = Definition("b");
    bad->BibleRange = {0x5A0101, 0};  // book 90 is outside the canon
    list.Add(bad);
    SaveQueryList(list, Desktop);
    EXPECT_TRUE(HasLine(IniText(), "Query0BibleRange=Ge 1:1-Rev 22:21"));
    EXPECT_TRUE(HasLine(IniText(), "Query1BibleRange=Ge 1:1-Rev 22:21"));

    // A stored text without a reference loads as book 0, which searches whole books.
    WriteIni(
        "QueryCount=2\nQuery0Text=a\nQuery0BibleRange=nowhere\nQuery1Text=b\n"
        "Query1BibleRange=Ge 1:1-4Ma 18:24\n");
    // Loading does not apply the fallback that saving does: "nowhere" keeps book 0 instead of
    // turning into the whole Bible. The second range ends at 4Ma 18:24, and so equals the wider
    // range with the Apocrypha.
    TQueryList loaded;
    LoadQueryList(loaded, Desktop);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(VerseRefBook(loaded.GetItem(0)->BibleRange.Start), 0);
    EXPECT_EQ(loaded.GetItem(1)->BibleRange, kWholeBibleApocRange);
}

TEST_F(QueryDefinitionsTest, UnreadableDefinitionsAreLeftOutAndLogged) {
    InitAppLog();
    // Definitions 1, 2 and 3 each fail in a different field, so each parser is exercised alone.
    // The trailing comma in "3:4," is accepted and gives one book. Survivors close up, which makes
    // stored number 4 item 1 of the loaded list.
    WriteIni(
        "QueryCount=5\n"
        "Query0Text=first\n"
        "Query1Text=bad scope\nQuery1Scope=[scfBooks,scfEverything]\n"
        "Query2Text=bad flags\nQuery2Flags=[sfNoSuchText]\n"
        "Query3Text=bad books\nQuery3Books=1:2,seven\n"
        "Query4Text=last\nQuery4Books=3:4,\n");
    TQueryList loaded;
    LoadQueryList(loaded, Desktop);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetItem(0)->Text, "first");
    EXPECT_EQ(loaded.GetItem(1)->Text, "last");
    EXPECT_EQ(loaded.GetItem(1)->GetBookCount(), 1);
    const auto log = GetAppLog();
    // Counts one log line for each definition left out. The log has to be initialised before
    // loading for these messages to be found.
    const auto left = std::count_if(log.begin(), log.end(), [](const std::string& line) {
        return line.find("saved search") != std::string::npos;
    });
    EXPECT_EQ(left, 3);
    FreeAppLog();
}

TEST_F(QueryDefinitionsTest, MissingValuesGiveTheDefaults) {
    // An empty set of flags or scope would find nothing; a missing key is not that.
    WriteIni(
        "QueryCount=2\nQuery0Text=plain\nQuery1Text=stored\nQuery1Scope=[]\n"
        "Query1Flags=[]\n");
    TQueryList loaded;
    LoadQueryList(loaded, Desktop);
    ASSERT_EQ(loaded.GetCount(), 2);
    // The preset of a loaded definition without that key is empty, unlike the "Entire Bible" of a
    // newly constructed one. The second definition stores "[]" explicitly, and that is respected
    // as an empty set with no bits.
    const TQueryDefinition& plain = *loaded.GetItem(0);
    EXPECT_EQ(plain.Flags, kDefaultSearchFlags);
    EXPECT_EQ(plain.Scope, kDefaultSearchScope);
    EXPECT_EQ(plain.NearRange, 3);
    EXPECT_EQ(plain.BibleRangePreset, "");
    EXPECT_EQ(loaded.GetItem(1)->Flags.Bits(), 0);
    EXPECT_EQ(loaded.GetItem(1)->Scope.Bits(), 0);
}

// The stored count is clamped to 0 to 10 before reading. Only Query0 has a key, yet ten items
// result, since an index without keys still loads as a definition. The second load reuses the list
// holding those ten and must leave it empty, so loading replaces the contents and does not append.
TEST_F(QueryDefinitionsTest, ADamagedCountReadsAtMostTen) {
    WriteIni("QueryCount=2000000000\nQuery0Text=a\n");
    TQueryList loaded;
    LoadQueryList(loaded, Desktop);
    EXPECT_EQ(loaded.GetCount(), 10);
    WriteIni("QueryCount=-4\n");
    LoadQueryList(loaded, Desktop);
    EXPECT_EQ(loaded.GetCount(), 0);
}

// Creating the list a second time throws while one exists. Freeing it with a desktop saves it
// first and then resets the pointer to null. Insert puts the new definition in front, so "stored"
// moves from Query0 to Query1 in the file.
TEST_F(QueryDefinitionsTest, TheGlobalListIsLoadedAndSavedWithTheDesktop) {
    WriteIni("QueryCount=1\nQuery0Text=stored\n");
    CreateQueryList(Desktop);
    ASSERT_NE(QueryList(), nullptr);
    EXPECT_THROW(CreateQueryList(Desktop), EInternalException);
    ASSERT_EQ(QueryList()->GetCount(), 1);
    QueryList()->Insert(Definition("newer"));
    FreeQueryList(&Desktop);
    EXPECT_EQ(QueryList(), nullptr);
    EXPECT_TRUE(HasLine(IniText(), "Query0Text=newer"));
    EXPECT_TRUE(HasLine(IniText(), "Query1Text=stored"));
}

TEST(QueryListTest, KeepsTheMostRecentFirst) {
    TQueryList list;
    list.Add(Definition("b"));
    list.Add(Definition("c"));
    list.Insert(Definition("a"));
    // The list goes from b, c to a, b, c by the insert, and moving index 2 to the front gives c,
    // a, b.
    list.MoveToFront(2);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.GetCount(); ++i) texts.push_back(list.GetItem(i)->Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"c", "a", "b"}));
    // Index 3 equals the count, so it is the first one past the end.
    EXPECT_THROW(list.MoveToFront(3), EInternalException);
    EXPECT_THROW(list.GetItem(-1), EInternalException);
    EXPECT_THROW(list.Add(nullptr), EInternalException);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

// A book is marked whole when the range matches its own extent, which depends on HasApoc. The
// second book has the Apocrypha and is whole only under the wider range, while the other two are
// whole only under the plain one. A few verses of John cover none of them.
TEST(QueryDefinitionTest, SetBooksMarksBooksTheRangeCoversWhole) {
    auto book = [](TBookOrigin origin, int32_t pub, int32_t num, TBookType type, bool apoc) {
        auto b = std::make_shared<TLibraryBook>();
        b->Origin = origin;
        b->PubNum = pub;
        b->BookNum = num;
        b->BookType = type;
        b->FileName = "/lib/" + std::to_string(num) + ".mbp";
        b->HasApoc = apoc;
        return b;
    };
    TLibraryBookList books;
    books.Add(book(TBookOrigin::boLibrary, 1, 1, TBookType::btBible, false));
    books.Add(book(TBookOrigin::boLibrary, 1, 2, TBookType::btBible, true));
    books.Add(book(TBookOrigin::boMyDocument, -1, 3, TBookType::btUnstructured, false));

    struct TCase {
        TVerseRange Range;
        // Expected marks, in the order the books were added.
        std::vector<bool> Whole;
    };
    const TCase cases[] = {
        {kWholeBibleRange, {true, false, true}},
        {kWholeBibleApocRange, {false, true, false}},
        {{0x2B0310, 0x2B0314}, {false, false, false}},
    };
    for (const TCase& c : cases) {
        TQueryDefinition d;
        d.BibleRange = c.Range;
        d.SetBooks(books);
        ASSERT_EQ(d.GetBookCount(), 3);
        std::vector<bool> whole;
        for (const TBookRecord& r : d.Books()) whole.push_back(r.WholeBook);
        EXPECT_EQ(whole, c.Whole);
    }
    // No range is set here, so the default one applies and marks the third book, which has no
    // Apocrypha, as whole.
    TQueryDefinition d;
    d.SetBooks(books);
    EXPECT_EQ(d.GetBook(2), (TBookRecord{TBookOrigin::boMyDocument, -1, 3,
                                         TBookType::btUnstructured, "/lib/3.mbp", true}));
}

TEST(SearchScopeTest, ScopesAreStoredAsSetText) {
    EXPECT_EQ(SearchScopeToString({}), "[]");
    EXPECT_EQ(SearchScopeToString({TSearchScopeFlag::scfNotes}), "[scfNotes]");
    EXPECT_EQ(StringToSearchScope("[scfBooks,scfNotes]").Bits(), 3);
    // An unknown name throws and is not skipped, so a scope is never silently narrowed.
    EXPECT_THROW(StringToSearchScope("[scfAll]"), EConvertError);
}

}  // namespace
}  // namespace orinthe
