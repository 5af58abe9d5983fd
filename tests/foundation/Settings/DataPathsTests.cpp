/*
 * Checks where the program looks for its shipped files and where it keeps the user's own. The
 * fixture replaces the environment with a fake one whose paths lie in a temporary folder. The path
 * functions read that environment again at each call, so a test can change a variable or create a
 * file and see the next answer change. Folder results end in a single slash.
 */
#include "foundation/Settings/DataPaths.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TTempDir;

class DataFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        // Just the path matters, as no program file is created. With neither an installed share
        // folder nor a "Data" folder around it, the program's own folder counts as the program
        // folder.
        Env.Executable = Dir.Folder() + "prog/orinthe";
        Env.Home = Dir.Folder() + "home";
        Env.Variables["XDG_DATA_HOME"] = Dir.Folder() + "data";
        Env.Variables["XDG_CONFIG_HOME"] = Dir.Folder() + "config";
    }

    std::string Prog() { return Dir.Folder() + "prog/"; }
    std::string User() { return Dir.Folder() + "data/orinthe/"; }

    TTempDir Dir;
    platform::TFakeEnvironment Env;
    // Declared last because it is built from Env. It is also destroyed first, so the fake
    // environment is out of use before Env and the temporary folder go away.
    platform::TScopedEnvironment Scoped{Env};
};

TEST_F(DataFolders, ShippedFoldersUnderTheProgramWrittenOnesUnderTheUser) {
    EXPECT_EQ(GetProgramFolder(), Prog());
    EXPECT_EQ(GetUserFolder(), User());
    struct Case {
        TDataFolder Index;
        std::string Expected;
    };
    // Help and the program folder are on the program's side and the backups under the documents
    // folder; the others belong to the user.
    const Case cases[] = {
        {0, User() + "Data/"},
        {1, User() + "Cache/"},
        {2, User() + "Discussion/"},
        {3, Prog() + "Help/"},
        {5, Prog()},
        {6, Dir.Folder() + "home/Tolvane Backups/Orinthe 4/"},
        {7, User() + "Downloads/"},
        {8, User() + "Desktops/"},
    };
    for (const Case& c : cases) EXPECT_EQ(GetDataFolder(c.Index), c.Expected) << c.Index;
    // These two fix the side themselves: the data folder is normally the user's, the program
    // folder normally the program's.
    EXPECT_EQ(GetProgramDataFolder(dfData), Prog() + "Data/");
    EXPECT_EQ(GetUserDataFolder(dfProgram), User());
    // 4 is a gap inside the range, so a check of the two limits alone would let it through.
    for (TDataFolder bad : {4, -1, 9}) EXPECT_THROW(GetDataFolder(bad), EInternalException);
}

TEST_F(DataFolders, OverridesAndRelativeXdgValues) {
    // An override is taken as the complete folder. A missing slash is added, and no program name
    // is appended.
    Env.Variables["ORINTHE_HOME"] = "/usr/share/orinthe";
    Env.Variables["ORINTHE_USER_HOME"] = "/tmp/u/";
    EXPECT_EQ(GetProgramFolder(), "/usr/share/orinthe/");
    EXPECT_EQ(GetUserFolder(), "/tmp/u/");
    // This override comes before XDG_DATA_HOME, so it has to go before the next value can have an
    // effect.
    Env.Variables.erase("ORINTHE_USER_HOME");
    Env.Variables["XDG_DATA_HOME"] = "relative/data";  // ignored, as XDG says
    EXPECT_EQ(GetUserFolder(), Dir.Folder() + "home/.local/share/orinthe/");
}

TEST_F(DataFolders, DataFileDropsTheFolderPart) {
    // Both kinds of slash end a folder part, even on Linux. None of these files exist, so the
    // answer is the path in the user's folder.
    for (const std::string name :
         {"templates/page.html", "C:\\Program Files\\page.html", "page.html"})
        EXPECT_EQ(GetDataFile(dfData, name), User() + "Data/page.html") << name;
    EXPECT_EQ(GetUserDataFile(dfDesktops, "x/y.ini"), User() + "Desktops/y.ini");
}

TEST_F(DataFolders, DataFilePrefersTheUsersCopyThenTheShippedOne) {
    // The order of the writes matters: with no copy the user's path is given, with the shipped
    // copy alone that one, and with both the user's again.
    EXPECT_EQ(GetDataFile(dfData, "brands.ini"), User() + "Data/brands.ini");
    Dir.Write("prog/Data/brands.ini", "shipped");
    EXPECT_EQ(GetDataFile(dfData, "brands.ini"), Prog() + "Data/brands.ini");
    Dir.Write("data/orinthe/Data/brands.ini", "the user's");
    EXPECT_EQ(GetDataFile(dfData, "brands.ini"), User() + "Data/brands.ini");
    Dir.Write("prog/Help/index.html", "");
    EXPECT_EQ(GetDataFile(dfHelp, "index.html"), Prog() + "Help/index.html");
}

TEST_F(DataFolders, DocumentsFolderFromUserDirs) {
    // Without a user-dirs file the home folder stands in for the documents folder.
    EXPECT_EQ(GetMyDocumentsFolder(), Dir.Folder() + "home/");
    Dir.Write("config/user-dirs.dirs",
              "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
    // $HOME is replaced by the home folder, and the comment and the desktop entry are passed over.
    // The backup folder moves along with the documents folder.
    EXPECT_EQ(GetMyDocumentsFolder(), Dir.Folder() + "home/Docs/");
    EXPECT_EQ(GetDataFolder(dfBackups), Dir.Folder() + "home/Docs/Tolvane Backups/Orinthe 4/");
    Dir.Write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/papers/\"\n");
    EXPECT_EQ(GetMyDocumentsFolder(), "/srv/papers/");
}

// Installed, the shipped files and the helpers lie beside the program file's folder; in the build
// tree ("Data/" beside the program) and under ORINTHE_HOME everything is in one folder.
TEST_F(DataFolders, AnInstalledProgramFindsItsFilesFromItsOwnFolder) {
    const std::string prefix = Dir.Folder() + "usr/";
    Env.Executable = prefix + "bin/orinthe";
    std::filesystem::create_directories(prefix + "share/orinthe/Help");
    EXPECT_TRUE(IsInstalledLayout());
    EXPECT_EQ(GetProgramFileFolder(), prefix + "bin/");
    EXPECT_EQ(GetProgramFolder(), prefix + "share/orinthe/");
    EXPECT_EQ(GetHelperFolder(), prefix + "lib/orinthe/");
    EXPECT_EQ(GetDataFolder(dfHelp), prefix + "share/orinthe/Help/");
    EXPECT_EQ(GetUserFolder(), User());

    // A "Data" folder beside the program outweighs the share folder, which still exists at this
    // point.
    std::filesystem::create_directories(prefix + "bin/Data");
    EXPECT_FALSE(IsInstalledLayout());
    EXPECT_EQ(GetProgramFolder(), prefix + "bin/");
    EXPECT_EQ(GetHelperFolder(), prefix + "bin/");

    // Restores the installed layout first, so the next checks show that ORINTHE_HOME wins over it
    // for shipped files and helpers alike.
    std::filesystem::remove_all(prefix + "bin/Data");
    Env.Variables["ORINTHE_HOME"] = "/opt/orinthe";
    EXPECT_EQ(GetProgramFolder(), "/opt/orinthe/");
    EXPECT_EQ(GetHelperFolder(), "/opt/orinthe/");
}

}  // namespace
}  // namespace orinthe
