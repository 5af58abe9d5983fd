/*
 * Exercises a TSpellModule against real files in a temporary folder that each test builds for
 * itself. A module built on a folder without a config file shows the built-in defaults. Changed
 * options then travel through Save and Spell.cfg into a second module on the same folder. The last
 * test feeds unusable values and expects the defaults to win without the file being rewritten.
 */
#include "foundation/Settings/SpellModules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using enum TSpellOption;

TEST(TSpellModule, DefaultsMatchTheEditorsSettings) {
    test::TTempDir dir;
    TSpellModule module(dir.Folder());
    const TSpellSettings& s = module.Speller();
    EXPECT_EQ(s.ConfigFile, dir.Folder() + "Spell.cfg");
    EXPECT_EQ(s.CustomDictionary, dir.Folder() + "Tolvane.adu");
    EXPECT_EQ(s.LearningDictionary, dir.Folder() + "Tolvane_sp.adl");
    EXPECT_EQ(module.AffixFile(), "/usr/share/hunspell/en_US.aff");
    EXPECT_EQ(module.DictionaryFile(), "/usr/share/hunspell/en_US.dic");
    // The whole set is compared, so an extra option that is on by default fails here just as a
    // missing one does.
    EXPECT_EQ((TSpellOptions{soLiveSpelling, soLiveCorrect, soIgnoreInternetAddresses,
                             soIgnoreAbbreviations, soReportRepeated, soReportDoubleCaps}),
              s.Options);
    EXPECT_FALSE(s.Options.Has(soIgnoreUpperCase));
    EXPECT_TRUE(s.UserOptions.Has(soPrimaryOnly));
    EXPECT_FALSE(s.UserOptions.Has(soLiveSpelling));
    EXPECT_EQ(s.PhoneticMaxDistance, 4);
    EXPECT_EQ(s.QuoteChar, '>');
    EXPECT_TRUE(s.DialogStaysOnTop);
    EXPECT_EQ(TSpellModule::SpellerGetString(), "Spelling Settings");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Spell.cfg"));  // reading writes nothing
}

TEST(TSpellModule, UserOptionsRoundTripThroughTheConfigFile) {
    InitPropertyStreams();
    test::TTempDir dir;
    {
        // The path has no trailing separator, yet the file is expected at user/Spell.cfg. The
        // inner scope ends this module before the file is read.
        TSpellModule module(dir.Folder() + "user");
        module.Speller().Options.Set(soIgnoreUpperCase, true);
        module.Speller().Options.Set(soReportRepeated, false);
        module.Speller().Options.Set(soLiveCorrect, false);  // not one the user may change
        module.Save();
    }
    TIniFile stored(dir.Read("user/Spell.cfg"));
    EXPECT_EQ(stored.ReadValue("Tolvane", "IgnoreUpperCase"), "1");
    EXPECT_EQ(stored.ReadValue("Tolvane", "ReportRepeated"), "0");
    TSpellModule again(dir.Folder() + "user");
    EXPECT_TRUE(again.Speller().Options.Has(soIgnoreUpperCase));
    EXPECT_FALSE(again.Speller().Options.Has(soReportRepeated));
    // Cleared before Save but on again here: an option outside UserOptions takes its default on
    // loading.
    EXPECT_TRUE(again.Speller().Options.Has(soLiveCorrect));
}

TEST(TSpellModule, DamagedConfigFileKeepsDefaultsAndStays) {
    test::TTempDir dir;
    // The explicit length keeps the zero byte: 10 characters for the section line, 16 up to the
    // equals sign, and the zero byte make 27.
    const std::string damaged("[Tolvane]\nIgnoreUpperCase=\0\x01", 27);
    dir.Write("Spell.cfg", damaged);
    TSpellModule module(dir.Folder());
    EXPECT_EQ(module.Speller().Options, DefaultSpellSettings(dir.Folder()).Options);
    EXPECT_EQ(dir.Read("Spell.cfg"), damaged);

    dir.Write("Spell.cfg", "[Tolvane]\nIgnoreUpperCase=yes\nReportRepeated=\n");
    TSpellModule odd(dir.Folder());
    EXPECT_FALSE(odd.Speller().Options.Has(soIgnoreUpperCase));  // only "1" is true
    EXPECT_TRUE(odd.Speller().Options.Has(soReportRepeated));    // empty keeps the default
}

}  // namespace
}  // namespace orinthe
