// The spelling check's words of a text and the checker over hunspell's American dictionary and
// the user's word list.
#include "reading/Editing/Core/SpellChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// An expected entry holds the word, its byte offset and how many times the same word came before
// it. The no-break space takes bytes 9 and 10, so the second "go" starts at 11 with count 1. The
// two bytes of the accented letter put x at 21. The apostrophe inside Don't stays in the word,
// while the quotes around x are left out.
TEST(SpellChecksTest, WordsAndTheirOccurrences) {
    const std::vector<TTextWord> words = TextWords("Don't go,\xC2\xA0go caf\xC3\xA9 'x' 42");
    const std::vector<TTextWord> expected = {
        {"Don't", 0, 0}, {"go", 6, 0}, {"go", 11, 1}, {"caf\xC3\xA9", 14, 0}, {"x", 21, 0},
        {"42", 24, 0}};
    EXPECT_EQ(words, expected);
}

TEST(SpellChecksTest, TheCheckerKnowsTheDictionaryTheOptionsAndTheUsersWords) {
    TSpellSettings settings;
    test::TTempDir dir;
    settings.CustomDictionary = dir.Folder() + "Tolvane.adu";
    // This check has to come before the constructor, which throws when the dictionary file can't
    // be found.
    if (!platform::FileExists(settings.DictionaryFolder + settings.MainDictionary + ".dic"))
        GTEST_SKIP() << "hunspell-en-us is not installed";
    TSpellChecker checker(settings);
    EXPECT_TRUE(checker.Check("gospel"));
    EXPECT_FALSE(checker.Check("xylophonne"));
    EXPECT_TRUE(checker.Check("NASB"));  // capitals are skipped
    EXPECT_TRUE(checker.Check("abc123"));  // so are words with digits
    const std::vector<TTextWord> wrong = checker.Misspellings("the xylophonne gospel");
    ASSERT_EQ(wrong.size(), 1u);
    EXPECT_EQ(wrong[0].Word, "xylophonne");
    EXPECT_FALSE(checker.Suggest("xylophonne").empty());
    checker.AddUserWord("Orinthe");
    EXPECT_EQ(platform::ReadWholeFile(settings.CustomDictionary), "Orinthe\n");
    // A second checker has nothing in memory from the first, so accepting the word shows that it
    // was read back from the file.
    TSpellChecker again(settings);
    EXPECT_TRUE(again.Check("Orinthe"));
}

TEST(SpellChecksTest, AMissingDictionaryIsReportedByName) {
    TSpellSettings settings;
    settings.DictionaryFolder = "/nonexistent/";
    try {
        TSpellChecker checker(settings);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/en_US.dic"), std::string::npos);
    }
}

}  // namespace
}  // namespace orinthe
