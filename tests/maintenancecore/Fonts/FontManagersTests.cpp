/*
 * Tests the parsing of fonts.ini and the font manager that installs fonts from a zip cache with a
 * password. The manager tests write a cache, then construct a TFontManager, whose constructor
 * already opens the cache and installs the required fonts. What happened is read from three
 * places: the calls the host recorded, the messages the prompter recorded and the files on disk. A
 * cache that cannot be used is deleted by the manager, so such a case has to write its cache anew.
 */
#include "maintenance/Fonts/Core/FontManagers.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "engine/UserPrompts.h"
#include "maintenance/Fonts/Core/FontInstallUtils.h"
#include "platform/Files.h"
#include "platform/ZipArchives.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;

// The fixture uses this file's bytes for the font members, so the font must be present at this
// path on the test machine.
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TRecordingFontHost : public IFontHost {
  public:
    void ShowBusyBox(const std::string& text) override { Calls.push_back("busy " + text); }
    void HideBusyBox() override { Calls.push_back("idle"); }
    void ShowInstallError(const std::string& caption, const std::string& text) override {
        Calls.push_back(caption + ": " + text);
    }
    void FontInstalled(const std::string& fileName) override {
        // Only the file name is kept, so the expected calls do not depend on the temporary folder.
        Calls.push_back("installed " + fs::path(fileName).filename().string());
    }
    std::vector<std::string> Calls;
};

// Is the file among the fonts fontconfig lists?
bool FontconfigLists(const std::string& file) {
    // An empty pattern matches every font, and the object set asks for the file property alone;
    // the null configuration below means fontconfig's current one.
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = false;
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        FcChar8* name = nullptr;
        // The string belongs to the pattern inside the set, so it is compared here, before the set
        // is destroyed.
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &name) == FcResultMatch)
            found = file == reinterpret_cast<const char*>(name);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

class FontManagerTest : public ::testing::Test {
  protected:
    // A cache holding fonts.ini and the members named, each a real face.
    void WriteCache(const std::string& fontsIni, const std::vector<std::string>& members,
                    const std::string& password = kDefaultFontCachePassword) {
        platform::TZipWriter writer(Cache);
        // The password is set before the first member is added, so it covers fonts.ini too; a test
        // passing a password other than the default gets a cache whose fonts.ini the manager
        // cannot read.
        writer.SetPassword(password);
        writer.AddBytes("fonts.ini", fontsIni, MemberDate);
        for (const auto& member : members) writer.AddBytes(member, Face, MemberDate);
        writer.Commit();
    }

    test::TTempDir Dir;
    const std::string Cache = Dir.Folder() + "fontcache.zip";
    const std::string Fonts = Dir.Folder() + "fonts/orinthe/";
    const std::string Face = platform::ReadWholeFile(kDejaVu);
    // Whole hours lie between the dates the tests compare, far more than the two-second steps of a
    // zip's basic time field.
    const platform::TFileTime MemberDate = std::chrono::system_clock::now() - std::chrono::hours(3);
    TRecordingPrompter Prompter;
    TScopedUserPrompter UsePrompter{Prompter};
    TRecordingFontHost Host;
};

TEST(FontArchiveGlobals, FontsIniLines) {
    // Six lines give four fonts: the line without a name and the one without an equals sign are
    // dropped, while "Empty=" stays as a font with no files.
    auto fonts = ParseFontsIni(
        "!Galatia SIL=a.ttf,b.ttf\r\n!=bang.ttf\r\n=skipped.ttf\r\n"
        "no equals\r\nEzra SIL = c.ttf ; d.ttf;\r\nEmpty=\r\n");
    ASSERT_EQ(fonts.size(), 4u);
    EXPECT_EQ(fonts[0].Name, "Galatia SIL");
    EXPECT_TRUE(fonts[0].Required);
    ASSERT_EQ(fonts[0].Files.size(), 2u);
    EXPECT_EQ(fonts[0].Files[1].FileName, "b.ttf");
    // The exclamation mark means required only when a name follows it; alone it is the name
    // itself.
    EXPECT_EQ(fonts[1].Name, "!");
    EXPECT_FALSE(fonts[1].Required);
    EXPECT_EQ(fonts[2].Name, "Ezra SIL");
    // Commas and semicolons both separate files, spaces around them are cut, and the semicolon at
    // the end adds no empty third file.
    ASSERT_EQ(fonts[2].Files.size(), 2u);
    EXPECT_EQ(fonts[2].Files[0].FileName, "c.ttf");
    EXPECT_TRUE(fonts[3].Files.empty());
    EXPECT_FALSE(fonts[0].AllInstalled());

    // A file entry must be a plain name: parent folders, either kind of slash, a drive and a
    // control character each make the whole parse throw instead of skipping that entry.
    for (const char* hostile : {"F=../x.ttf", "F=sub/x.ttf", "F=a\\b.ttf", "F=..", "F=x\x01y.ttf",
                                "F=/etc/passwd", "F=C:x.ttf"})
        EXPECT_THROW(ParseFontsIni(hostile), EFontCacheError) << hostile;
}

TEST_F(FontManagerTest, ARequiredFontIsInstalledWhereFontconfigListsItAndOnlyOnce) {
    WriteCache("!Sans=DejaVuSans.ttf\r\nOther=Other.ttf\r\n", {"DejaVuSans.ttf", "Other.ttf"});
    {
        TFontManager manager(Host, Cache, Fonts);
        EXPECT_FALSE(manager.OpenFailed());
        // Constructing the manager installs Sans, marked with "!", without a busy box; Other is
        // left until it is asked for.
        EXPECT_EQ(Host.Calls, (std::vector<std::string>{"installed DejaVuSans.ttf"}));
        EXPECT_TRUE(FontconfigLists(Fonts + "DejaVuSans.ttf"));
        EXPECT_EQ(platform::ReadWholeFile(Fonts + "DejaVuSans.ttf"), Face);
        // Font names are matched without regard to case: fonts.ini says "Sans".
        EXPECT_FALSE(manager.FontNeedsInstall("sans"));
        EXPECT_TRUE(manager.FontNeedsInstall("Other"));
        EXPECT_FALSE(manager.FontNeedsInstall("Unknown"));

        Host.Calls.clear();
        // An unknown font and a current one leave nothing to do, so the count is 0 and the busy
        // box is not even opened.
        EXPECT_EQ(manager.InstallFonts({"Unknown", "Sans"}), 0);
        EXPECT_TRUE(Host.Calls.empty());
        EXPECT_EQ(manager.InstallFonts({"other"}), 1);
        EXPECT_EQ(Host.Calls, (std::vector<std::string>{"busy Installing fonts...",
                                                        "installed Other.ttf", "idle"}));
    }
    // Current files are not installed again; an older copy is.
    Host.Calls.clear();
    // The member is dated three hours back and this copy four, so the cache holds the newer file.
    platform::SetFileDate(Fonts + "Other.ttf", MemberDate - std::chrono::hours(1));
    TFontManager again(Host, Cache, Fonts);
    // Other is out of date but not required, so the constructor leaves it alone and only
    // FontNeedsInstall tells of it.
    EXPECT_TRUE(Host.Calls.empty());
    EXPECT_FALSE(again.FontNeedsInstall("Sans"));
    EXPECT_TRUE(again.FontNeedsInstall("Other"));
    EXPECT_TRUE(Prompter.Prompts.empty());
}

TEST_F(FontManagerTest, AFontThatCannotBeWrittenIsReportedOncePerFontAndTriedAgainNextTime) {
    WriteCache("!Pair=a.ttf,b.ttf\r\n", {"a.ttf", "b.ttf"});
    // A plain file stands where the font folder should be, so the folder cannot be made and
    // neither file of the font can be written.
    Dir.Write("fonts/orinthe", "a file in the way");
    {
        TFontManager manager(Host, Cache, Fonts);
        // Two files fail, yet there is one report, because the error is given for the font and not
        // for the file.
        ASSERT_EQ(Host.Calls.size(), 1u);
        EXPECT_EQ(Host.Calls[0].rfind("Font Installation Error: Orinthe was unable to install the "
                                      "font named Pair, which is required by the program.\r\n\r\n",
                                      0),
                  0u)
            << Host.Calls[0];
    }
    fs::remove(Dir.Path() / "fonts/orinthe");
    Host.Calls.clear();
    // The failure left the cache in place, so a new manager finds it and installs both files.
    TFontManager manager(Host, Cache, Fonts);
    EXPECT_EQ(Host.Calls, (std::vector<std::string>{"installed a.ttf", "installed b.ttf"}));
}

TEST_F(FontManagerTest, ABadCacheIsReportedAndDeletedAndNothingIsWritten) {
    struct TCase {
        const char* title;
        std::string fontsIni;
        std::vector<std::string> members;
        std::string password;
        std::string reason;
    } cases[] = {
        {"a missing member",
         "F=a.ttf,gone.ttf",
         {"a.ttf"},
         "mervo",
         "File gone.ttf not found in font cache."},
        {"a path in fonts.ini", "F=../x.ttf", {"../x.ttf"}, "mervo", "no plain file name"},
        {"a wrong password", "F=a.ttf", {"a.ttf"}, "other", "fonts.ini"},
    };
    for (const auto& c : cases) {
        Prompter.Prompts.clear();
        WriteCache(c.fontsIni, c.members, c.password);
        // The constructor does all the work under test: it opens the cache, reports the fault and
        // deletes the file.
        TFontManager manager(Host, Cache, Fonts);
        EXPECT_TRUE(manager.OpenFailed()) << c.title;
        EXPECT_FALSE(manager.CacheMissing()) << c.title;
        EXPECT_FALSE(fs::exists(Cache)) << c.title;
        ASSERT_EQ(Prompter.Prompts.size(), 1u) << c.title;
        EXPECT_EQ(Prompter.Prompts[0].Text.rfind("The Font Manager was unable to open the font "
                                                 "cache file.",
                                                 0),
                  0u);
        EXPECT_NE(Prompter.Prompts[0].Text.find(c.reason), std::string::npos)
            << c.title << ": " << Prompter.Prompts[0].Text;
        // The text shown to the user must not give away the cache password.
        EXPECT_EQ(Prompter.Prompts[0].Text.find("mervo"), std::string::npos) << c.title;
    }
    // From the font folder, "../x.ttf" would land in "fonts", so the absence of that folder covers
    // the path case as well.
    EXPECT_FALSE(fs::exists(Dir.Path() / "fonts"));
    EXPECT_FALSE(fs::exists(Dir.Path() / "x.ttf"));

    // A damaged file, and none at all (no message).
    Prompter.Prompts.clear();
    // The file starts with the signature of a zip member but has no archive behind it.
    Dir.Write("fontcache.zip", "PK\x03\x04 not a zip");
    EXPECT_TRUE(TFontManager(Host, Cache, Fonts).OpenFailed());
    EXPECT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_FALSE(fs::exists(Cache));
    TFontManager none(Host, Cache, Fonts);
    EXPECT_TRUE(none.OpenFailed());
    // The damaged file was deleted just before, so this manager finds no cache; that is told by
    // CacheMissing and adds no second message.
    EXPECT_TRUE(none.CacheMissing());
    EXPECT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_TRUE(Host.Calls.empty());
}

}  // namespace
}  // namespace orinthe
