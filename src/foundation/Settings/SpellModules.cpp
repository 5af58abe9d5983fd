/*
 * Keeps the user's spelling choices in two places: option switches in an ini file and extra words
 * in a plain text file. TSpellModule builds default settings, then Load lays the stored switches
 * over them, and Save writes the same switches back. ReadUserWords and AddToUserWords work on the
 * word file, which is rewritten whole when a word is added.
 */
#include "foundation/Settings/SpellModules.h"

#include <array>

#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "foundation/Text/Unicode.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

struct TStoredOption {
    TSpellOption Option;
    const char* Key;
};

// Load and Save both walk this table, so an option missing here is neither stored nor read. The
// keys are the names in the file; renaming one loses the stored choice.
constexpr std::array<TStoredOption, 5> kStored = {{
    {TSpellOption::soIgnoreUpperCase, "IgnoreUpperCase"},
    {TSpellOption::soIgnoreWithNumbers, "IgnoreWithNumbers"},
    {TSpellOption::soPrimaryOnly, "PrimaryOnly"},
    {TSpellOption::soReportRepeated, "ReportRepeated"},
    {TSpellOption::soReportDoubleCaps, "ReportDoubleCaps"},
}};

}  // namespace

std::vector<std::string> ReadUserWords(const TSpellSettings& settings) {
    std::vector<std::string> words;
    const std::string& file = settings.CustomDictionary;
    if (file.empty() || !platform::FileExists(file)) return words;
    std::string text;
    try {
        text = platform::ReadWholeFile(file);
    } catch (const std::exception&) {
        return words;
    }
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its line feed; it then runs to the end of the text.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty() && IsValidUtf8(line)) words.push_back(std::move(line));
        start = end + 1;
    }
    return words;
}

void AddToUserWords(const TSpellSettings& settings, std::string_view word) {
    if (word.empty() || settings.CustomDictionary.empty()) return;
    const std::vector<std::string> words = ReadUserWords(settings);
    std::string text;
    for (const std::string& w : words) {
        // The match is exact, so "Paul" and "paul" can both be listed. A known word returns before
        // the file is written.
        if (w == word) return;
        text += w + "\n";
    }
    text += std::string(word) + "\n";
    platform::WriteFileAtomic(settings.CustomDictionary, text);
}

TSpellSettings DefaultSpellSettings(const std::string& userFolder) {
    TSpellSettings settings;
    std::string folder = platform::WithTrailingSlash(userFolder);
    settings.ConfigFile = folder + "Spell.cfg";
    settings.CustomDictionary = folder + settings.ConfigID + ".adu";
    settings.LearningDictionary = folder + "Tolvane_sp.adl";
    return settings;
}

TSpellModule::TSpellModule(const std::string& userFolder)
    : FSpeller(DefaultSpellSettings(userFolder.empty() ? GetUserFolder() : userFolder)) {
    Load();
}

std::string TSpellModule::AffixFile() const {
    return platform::WithTrailingSlash(FSpeller.DictionaryFolder) + FSpeller.MainDictionary +
           ".aff";
}

std::string TSpellModule::DictionaryFile() const {
    return platform::WithTrailingSlash(FSpeller.DictionaryFolder) + FSpeller.MainDictionary +
           ".dic";
}

// Read without a property stream, which would create the file when it goes.
void TSpellModule::Load() {
    auto document = TIniDocument::Open(FSpeller.ConfigFile);
    for (const auto& stored : kStored) {
        std::string value = document->ReadValue(FSpeller.ConfigID, stored.Key).value_or("");
        // A missing or empty value leaves the default; text other than "1" turns the option off.
        if (!value.empty()) FSpeller.Options.Set(stored.Option, value == "1");
    }
}

void TSpellModule::Save() {
    auto stream = CreatePropertyStream(FSpeller.ConfigFile);
    auto category = stream->GetCategory(FSpeller.ConfigID);
    for (const auto& stored : kStored)
        category->WriteBool(stored.Key, FSpeller.Options.Has(stored.Option));
    // Without this call a failed write would surface in the stream's destructor, which reports it
    // but cannot raise it to the caller.
    stream->Flush();
}

}  // namespace orinthe
