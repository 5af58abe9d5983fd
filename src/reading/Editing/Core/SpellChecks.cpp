/*
 * Splits text into words and checks them with Hunspell, loaded with a main dictionary and the
 * user's own words. Misspellings passes what TextWords finds through Check, which asks the ignored
 * words and the options before the dictionary. Ignore and AddUserWord change the later answers of
 * the same checker.
 */
#include "reading/Editing/Core/SpellChecks.h"

#include <hunspell/hunspell.hxx>

#include <map>
#include <stdexcept>

#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

// Marks count, so a letter followed by a combining accent does not break the word.
bool IsPartOfWord(char32_t c) {
    return IsLetterChar(c) || IsMarkChar(c) || IsDigitChar(c);
}

bool IsApostrophe(char32_t c) {
    return c == U'\'' || c == U'\u2019';
}

bool HasDigit(std::string_view word) {
    for (char c : word)
        if (c >= '0' && c <= '9') return true;
    return false;
}

bool AllCapitals(std::string_view word) {
    bool letter = false;
    for (std::size_t i = 0; i < word.size();) {
        const char32_t c = DecodeUtf8(word, i);
        if (IsLowerChar(c)) return false;
        // At least one letter is needed: "B2B" passes and "123" does not. Letters of a script
        // without case pass as capitals.
        letter = letter || IsLetterChar(c);
    }
    return letter;
}


}  // namespace

std::vector<TTextWord> TextWords(std::string_view text) {
    std::vector<TTextWord> words;
    std::map<std::string, int32_t, std::less<>> seen;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        // DecodeUtf8 moves i on, so skipping a character here still makes progress.
        if (!IsPartOfWord(DecodeUtf8(text, i))) continue;
        std::size_t end = i;
        while (i < text.size()) {
            std::size_t next = i;
            const char32_t c = DecodeUtf8(text, next);
            if (IsPartOfWord(c)) {
                i = end = next;
                continue;
            }
            // An apostrophe between two parts of a word belongs to it.
            std::size_t after = next;
            // "don't" stays whole, while the apostrophe in "dogs' " ends the word because no word
            // character follows it.
            if (IsApostrophe(c) && after < text.size() && IsPartOfWord(DecodeUtf8(text, after))) {
                i = end = after;
                continue;
            }
            break;
        }
        std::string word(text.substr(start, end - start));
        // Counted by exact spelling: "the cat the" gives occurrences 0, 0 and 1.
        const int32_t n = seen[word]++;
        words.push_back({std::move(word), start, n});
        i = end;
    }
    return words;
}

TSpellChecker::TSpellChecker(const TSpellSettings& settings) : FSettings(settings) {
    // The parts are simply joined, so DictionaryFolder must end with its separator.
    const std::string base = FSettings.DictionaryFolder + FSettings.MainDictionary;
    const std::string aff = base + ".aff", dic = base + ".dic";
    if (!platform::FileExists(aff) || !platform::FileExists(dic))
        throw std::runtime_error("The spelling dictionary \"" + dic + "\" cannot be read.");
    FHunspell = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    for (const std::string& word : ReadUserWords(FSettings)) FHunspell->add(word);
}

// Defined here because the header only declares Hunspell, and unique_ptr needs the full type to
// delete it.
TSpellChecker::~TSpellChecker() = default;

bool TSpellChecker::Check(std::string_view word) const {
    if (word.empty() || FIgnored.count(word) != 0) return true;
    const TSpellOptions& o = FSettings.UserOptions;
    if (o.Has(TSpellOption::soIgnoreWithNumbers) && HasDigit(word)) return true;
    // A single ASCII capital such as "I" still goes to the dictionary.
    if (o.Has(TSpellOption::soIgnoreUpperCase) && word.size() > 1 && AllCapitals(word))
        return true;
    // A number alone is no word to spell.
    bool digits = true;
    for (char c : word) digits = digits && c >= '0' && c <= '9';
    if (digits) return true;
    return FHunspell->spell(std::string(word));
}

std::vector<std::string> TSpellChecker::Suggest(std::string_view word) const {
    return FHunspell->suggest(std::string(word));
}

void TSpellChecker::Ignore(std::string_view word) {
    FIgnored.emplace(word);
}

void TSpellChecker::AddUserWord(std::string_view word) {
    if (word.empty()) return;
    // Added before the file is written, so the word is known to this checker even if the write
    // throws.
    FHunspell->add(std::string(word));
    AddToUserWords(FSettings, word);
}


std::vector<TTextWord> TSpellChecker::Misspellings(std::string_view text) const {
    std::vector<TTextWord> wrong;
    for (TTextWord& w : TextWords(text))
        if (!Check(w.Word)) wrong.push_back(std::move(w));
    return wrong;
}

}  // namespace orinthe
