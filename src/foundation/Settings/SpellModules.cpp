#include "foundation/Settings/SpellModules.h"

#include <array>

#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

struct TStoredOption {
    TSpellOption Option;
    const char* Key;
};

constexpr std::array<TStoredOption, 5> kStored = {{
    {TSpellOption::soIgnoreUpperCase, "IgnoreUpperCase"},
    {TSpellOption::soIgnoreWithNumbers, "IgnoreWithNumbers"},
    {TSpellOption::soPrimaryOnly, "PrimaryOnly"},
    {TSpellOption::soReportRepeated, "ReportRepeated"},
    {TSpellOption::soReportDoubleCaps, "ReportDoubleCaps"},
}};

}  // namespace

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
        if (!value.empty()) FSpeller.Options.Set(stored.Option, value == "1");
    }
}

void TSpellModule::Save() {
    auto stream = CreatePropertyStream(FSpeller.ConfigFile);
    auto category = stream->GetCategory(FSpeller.ConfigID);
    for (const auto& stored : kStored)
        category->WriteBool(stored.Key, FSpeller.Options.Has(stored.Option));
    stream->Flush();
}

}  // namespace orinthe
