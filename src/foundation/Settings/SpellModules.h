// The spelling settings of the HTML editors. The editor checks as the user types through the
// browser view's own spell checker, the check dialog through hunspell; both take their settings
// from TSpellModule. The dictionaries are hunspell's (en_US); the user's own word list and the
// learned suggestions live in the user folder. The options the user may change are kept in
// "Spell.cfg" of the user folder, section "Tolvane".
//
// Used on the GUI thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace orinthe {

enum class TSpellOption : uint32_t {
    soIgnoreUpperCase = 1u << 0,          // skip words written in capitals
    soIgnoreWithNumbers = 1u << 1,        // skip words holding digits
    soPrimaryOnly = 1u << 2,              // suggest from the main dictionary only
    soReportRepeated = 1u << 3,           // report a word written twice
    soReportDoubleCaps = 1u << 4,         // report "DOuble CApitals"
    soIgnoreInternetAddresses = 1u << 5,  // skip web and e-mail addresses
    soIgnoreAbbreviations = 1u << 6,      // skip abbreviations
    soLiveSpelling = 1u << 7,             // mark misspelt words as the user types
    soLiveCorrect = 1u << 8,              // correct as the user types
};

class TSpellOptions {
  public:
    constexpr TSpellOptions() = default;
    constexpr TSpellOptions(std::initializer_list<TSpellOption> options) {
        for (TSpellOption o : options) FBits |= static_cast<uint32_t>(o);
    }
    constexpr bool Has(TSpellOption o) const { return (FBits & static_cast<uint32_t>(o)) != 0; }
    constexpr void Set(TSpellOption o, bool on) {
        FBits = on ? FBits | static_cast<uint32_t>(o) : FBits & ~static_cast<uint32_t>(o);
    }
    constexpr uint32_t Bits() const { return FBits; }
    constexpr bool operator==(const TSpellOptions&) const = default;

  private:
    uint32_t FBits = 0;
};

struct TSpellSettings {
    std::string ConfigFile;  // the user folder + "Spell.cfg"
    std::string ConfigID = "Tolvane";
    std::string DictionaryFolder = "/usr/share/hunspell/";
    std::string MainDictionary = "en_US";  // hunspell's American English
    std::string WebEngineLanguage = "en-US";
    std::string CustomDictionary;    // the user folder + "Tolvane.adu": the user's words
    std::string LearningDictionary;  // the user folder + "Tolvane_sp.adl"
    bool LearnSuggestions = true;
    bool AutoReplaceSuggestions = false;

    // What the user may change in the settings dialog, and what is on by default.
    TSpellOptions UserOptions{TSpellOption::soIgnoreUpperCase, TSpellOption::soIgnoreWithNumbers,
                              TSpellOption::soPrimaryOnly, TSpellOption::soReportRepeated,
                              TSpellOption::soReportDoubleCaps};
    TSpellOptions Options{TSpellOption::soLiveSpelling,
                          TSpellOption::soLiveCorrect,
                          TSpellOption::soIgnoreInternetAddresses,
                          TSpellOption::soIgnoreAbbreviations,
                          TSpellOption::soReportRepeated,
                          TSpellOption::soReportDoubleCaps};

    bool PhoneticSuggestions = true;
    int32_t PhoneticMaxDistance = 4;
    int32_t PhoneticDivisor = 2;
    int32_t PhoneticDepth = 2;

    char QuoteChar = '>';          // lines beginning with it are quotes and are skipped
    bool AllowInitialCaps = true;  // "Word" is spelt like "word"
    bool AllowAllCaps = true;      // so is "WORD"
    bool DialogAtLastPosition = true;
    bool DialogModal = false;
    bool DialogStaysOnTop = true;
    bool SynchronousCheck = true;
    bool BusyCursor = true;
    std::string InterfaceLanguage = "English";
};

// The settings with their files in the user folder.
TSpellSettings DefaultSpellSettings(const std::string& userFolder);

// The user's own words, "the active custom dictionary", one a line; none when its file cannot be
// read.
std::vector<std::string> ReadUserWords(const TSpellSettings& settings);
// Adds the word to the user's words unless it is one already (written by temporary file and
// rename). Raises platform::EFileError when the file cannot be written.
void AddToUserWords(const TSpellSettings& settings, std::string_view word);

class TSpellModule {
  public:
    // Default settings in the user folder (GetUserFolder when empty), then Load.
    explicit TSpellModule(const std::string& userFolder = "");

    TSpellSettings& Speller() { return FSpeller; }
    const TSpellSettings& Speller() const { return FSpeller; }
    // The caption of the spelling-options dialog.
    static std::string SpellerGetString() { return "Spelling Settings"; }
    // The full names of hunspell's affix and word files of the main dictionary.
    std::string AffixFile() const;
    std::string DictionaryFile() const;

    // Reads the options the user may change from the configuration file; missing or damaged
    // values keep their defaults.
    void Load();
    // Writes them. Raises EIniFileError when the file cannot be written.
    void Save();

  private:
    TSpellSettings FSpeller;
};

}  // namespace orinthe
