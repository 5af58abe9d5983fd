// The spelling check of the HTML editor's dialog: hunspell over the main dictionary that
// TSpellModule names and the user's own words (one a line in its custom dictionary file), the
// options the user chose (words in capitals, words with digits, internet addresses), and the
// walk over a text's words that finds the misspelt ones. Words are runs of letters, marks and
// digits, an apostrophe between two of them included; the dialog finds each again in the
// document as the same word's n-th whole occurrence.
//
// Thread-safety: one checker per thread; nothing is shared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Settings/SpellModules.h"

class Hunspell;

namespace orinthe {

struct TTextWord {
    std::string Word;
    std::size_t Offset = 0;  // byte offset in the text
    int32_t Occurrence = 0;  // how many times the same word came before it

    friend bool operator==(const TTextWord&, const TTextWord&) = default;
};

// The words of a UTF-8 text, in order.
std::vector<TTextWord> TextWords(std::string_view text);

class TSpellChecker {
  public:
    // Loads the dictionary the settings name and the user's words. Raises std::runtime_error
    // naming the file when the dictionary cannot be read.
    explicit TSpellChecker(const TSpellSettings& settings);
    ~TSpellChecker();
    TSpellChecker(const TSpellChecker&) = delete;
    TSpellChecker& operator=(const TSpellChecker&) = delete;

    // True for a word spelt right, one the options skip, one of the user's or one ignored.
    bool Check(std::string_view word) const;
    std::vector<std::string> Suggest(std::string_view word) const;
    // For the rest of this check.
    void Ignore(std::string_view word);
    // Into the user's words, kept in their file (written by temporary file and rename). Raises
    // platform::EFileError when the file cannot be written; the word is then known this check.
    void AddUserWord(std::string_view word);
    // The misspelt words of the text, in order.
    std::vector<TTextWord> Misspellings(std::string_view text) const;

  private:
    TSpellSettings FSettings;
    std::unique_ptr<Hunspell> FHunspell;
    std::set<std::string, std::less<>> FIgnored;
};

}  // namespace orinthe
