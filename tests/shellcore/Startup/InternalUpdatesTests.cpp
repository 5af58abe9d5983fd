/*
 * Exercises the migrations that run at program start, on real files in a temporary user folder. A
 * test writes old settings files, sets their dates back where age matters, runs the updates and
 * then reads the resulting ini files, the log and the list of problems. Whole-folder snapshots
 * show where a run must leave things alone. The library paths are process-wide state, so the
 * fixture fills them before each test and some tests reset them to reach the last migration. The
 * remaining tests call the XML detection, the parser and the converter directly.
 */
#include "shell/Startup/Core/InternalUpdates.h"

#include <gtest/gtest.h>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/MorvaPaths.h"
#include "shell/Startup/Core/PropertyStreamModel.h"
#include "shellcore/ShellCoreFixtures.h"

namespace orinthe {
namespace {

using std::chrono::hours;

// An XML property stream of the previous version.
std::string XmlStream(const std::vector<std::tuple<std::string, std::string, std::string>>& items) {
    // Neighbouring items of one category share an element, so a caller should keep them together.
    // Names and values go in unescaped and mustn't contain markup characters.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<propertystream>";
    std::string open;
    for (const auto& [category, key, value] : items) {
        // open holds the name of the category element not yet closed, and is empty before the
        // first one. A change of name closes the old element and starts the next.
        if (category != open) {
            if (!open.empty()) xml += "</category>";
            xml += "<category name=\"" + category + "\">";
            open = category;
        }
        xml += "<propitem key=\"" + key + "\" value=\"" + value + "\"/>";
    }
    if (!open.empty()) xml += "</category>";
    return xml + "</propertystream>\r\n";
}

class InternalUpdatesTest : public ::testing::Test {
  protected:
    void SetUp() override { FillRegistry(); }

    // All four library folders set, so the last migration has nothing to do.
    void FillRegistry() {
        SetMorvaPath(cpShared, User.Dir.Folder() + "shared");
        SetMorvaPath(cpLibrary, User.Dir.Folder() + "lib");
        SetMorvaPath(cpMyDocuments, User.Dir.Folder() + "docs");
        SetMorvaPath(cpMyDownloads, User.Dir.Folder() + "downloads");
    }

    // Returns the problems reported by the updates. The log is cleared first, so after a second
    // run it holds the lines of that run alone.
    std::vector<std::string> Run() {
        Log.clear();
        return RunInternalUpdates([this](const std::string& line) { Log.push_back(line); });
    }

    // Reads the file afresh from disk. The "<missing>" text keeps an absent key apart from one
    // that is present with an empty value.
    std::string Value(const std::string& relative, const char* section, const char* key) {
        return TIniFile(User.Read(relative)).ReadValue(section, key).value_or("<missing>");
    }

    // Sets a file's date back by the given age, so that a test can decide which of two files is
    // the newer.
    void Age(const std::string& relative, hours age) {
        platform::SetFileDate(User.User + relative, std::chrono::system_clock::now() - age);
    }

    test::TUserFolderFixture User;
    std::vector<std::string> Log;
};

TEST_F(InternalUpdatesTest, AnInstallationWithNothingToMigrateStaysAsItWas) {
    User.Write("orinthe.ini", "[GeneralSettings]\nStartupAction=saEnterLibrary\n");
    User.Write("Desktops/My Desktop/options.ini", "[Settings]\nRedWords=0\n");
    // Taken over the whole temporary folder, registry file included. Dates are part of it, so even
    // a rewrite with the same content shows if it changes the date.
    const test::TFolderSnapshot before = test::SnapshotFolder(User.Dir.Path());
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(test::SnapshotFolder(User.Dir.Path()), before);
    EXPECT_EQ(Log, (std::vector<std::string>{"Internal Updates - 1", "Internal Updates - 2",
                                             "Internal Updates - 3", "Internal Updates - 4",
                                             "Reg Updates Needed:"}));
}

TEST_F(InternalUpdatesTest, AnEmptyFolderWithoutTheOldInstallationLogsAndStops) {
    // Drops the four paths that SetUp filled in, so that the last migration has work to do.
    ResetMorvaPaths();
    const test::TFolderSnapshot before = test::SnapshotFolder(User.Dir.Path());
    EXPECT_TRUE(Run().empty());
    EXPECT_EQ(test::SnapshotFolder(User.Dir.Path()), before);
    // Skips the four numbered lines that each run logs first. All four folders are named as empty,
    // and without an old installation its two paths are blank and nothing is written.
    EXPECT_EQ(std::vector<std::string>(Log.begin() + 4, Log.end()),
              (std::vector<std::string>{
                  "Reg Updates Needed: cpShared cpLibrary cpMyDocuments cpMyDownloads",
                  "OR3 Install Path: ", "OR3 Lib Path: "}));
}

TEST_F(InternalUpdatesTest, TheOldestDesktopOptionsBecomeOptionsSetAndIni) {
    User.Write("Desktops/Work/settings.xml",
               XmlStream({{"Settings", "RedWords", "0"}, {"DefaultBooks", "DefBookCount", "0"}}));
    Run();
    // The XML file is used up by the move, and both files that replace it have to hold ini text
    // with the same values.
    EXPECT_FALSE(User.Exists("Desktops/Work/settings.xml"));
    for (const char* file : {"Desktops/Work/options.set", "Desktops/Work/options.ini"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(Value(file, "Settings", "RedWords"), "0");
        EXPECT_EQ(Value(file, "DefaultBooks", "DefBookCount"), "0");
        EXPECT_EQ(User.Read(file).find("<?xml"), std::string::npos);
    }
}

TEST_F(InternalUpdatesTest, OldestOptionsBesideNewerOnesStayUntouched) {
    const std::string xml = XmlStream({{"Settings", "RedWords", "0"}});
    User.Write("Desktops/Work/settings.xml", xml);
    User.Write("Desktops/Work/options.set", "[Settings]\nRedWords=1\n");
    Run();
    // With an options.set present the older file is neither converted nor removed. The ini takes
    // RedWords=1 from options.set, not the 0 of the XML.
    EXPECT_EQ(User.Read("Desktops/Work/settings.xml"), xml);
    EXPECT_EQ(Value("Desktops/Work/options.ini", "Settings", "RedWords"), "1");
}

TEST_F(InternalUpdatesTest, IniTextIsNotConvertedAgainAndNewerIniFilesAreKept) {
    User.Write("Desktops/Work/options.set", "[Settings]\nRedWords=0\n");
    User.Write("Desktops/Work/options.ini", "[Settings]\nRedWords=1\n");
    // This makes options.set older than the options.ini beside it, so the ini's RedWords=1 has to
    // survive. Queries.set has no ini yet and is copied.
    Age("Desktops/Work/options.set", hours(48));
    User.Write("Desktops/Work/Queries.set", "[Queries]\nQueryCount=0\n");
    Age("Desktops/Work/Queries.set", hours(48));
    // Read after the date was set back and before the run, as the copy has to carry the date of
    // its source and not the time of copying.
    const platform::TFileTime setDate =
        *platform::FileDate(User.User + "Desktops/Work/Queries.set");
    Run();
    EXPECT_EQ(Value("Desktops/Work/options.ini", "Settings", "RedWords"), "1");
    EXPECT_EQ(User.Read("Desktops/Work/Queries.set"), "[Queries]\nQueryCount=0\n");
    EXPECT_EQ(User.Read("Desktops/Work/Queries.ini"), "[Queries]\nQueryCount=0\n");
    EXPECT_EQ(*platform::FileDate(User.User + "Desktops/Work/Queries.ini"), setDate);
}

TEST_F(InternalUpdatesTest, AOneLetterDesktopIsConverted) {
    User.Write("Desktops/A/options.set", XmlStream({{"Settings", "AutoLink", "0"}}));
    // A folder whose name begins with a dot isn't treated as a desktop, though it holds a file
    // that could be converted.
    User.Write("Desktops/.trash/options.set", XmlStream({{"Settings", "AutoLink", "0"}}));
    Run();
    EXPECT_EQ(Value("Desktops/A/options.set", "Settings", "AutoLink"), "0");
    EXPECT_EQ(Value("Desktops/A/options.ini", "Settings", "AutoLink"), "0");
    EXPECT_FALSE(User.Exists("Desktops/.trash/options.ini"));
}

// Two kinds of damage are tried: options.set breaks off inside a category, and orinthe.psm is well
// formed but has the wrong root element. Each is reported and renamed with ".damaged", so the next
// start doesn't meet it again, and the ini files in use keep their content.
TEST_F(InternalUpdatesTest, ADamagedXmlFileIsSetAsideAndTheLiveIniKept) {
    User.Write("Desktops/Work/options.ini", "[Settings]\nRedWords=0\n");
    User.Write("Desktops/Work/options.set",
               "<?xml version=\"1.0\"?>\n<propertystream><category name=\"Settings\">");
    User.Write("orinthe.ini", "[GeneralSettings]\nStartupAction=saEnterLibrary\n");
    User.Write("orinthe.psm", "<?xml version=\"1.0\"?>\n<notastream/>");
    const std::vector<std::string> problems = Run();
    // An ASSERT, as the next lines index both problems. They come in a fixed order, the program's
    // own file before those of the desktops.
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("orinthe.psm"), std::string::npos);
    EXPECT_NE(problems[1].find("options.set"), std::string::npos);
    EXPECT_EQ(User.Read("Desktops/Work/options.ini"), "[Settings]\nRedWords=0\n");
    EXPECT_EQ(User.Read("orinthe.ini"), "[GeneralSettings]\nStartupAction=saEnterLibrary\n");
    EXPECT_TRUE(User.Exists("Desktops/Work/options.set.damaged"));
    EXPECT_TRUE(User.Exists("orinthe.psm.damaged"));
    EXPECT_FALSE(User.Exists("orinthe.psm"));
    // The last step's line is still logged, so damaged files don't end the run early.
    EXPECT_EQ(Log.back(), "Reg Updates Needed:");
    // The next start finds nothing left to trip over.
    EXPECT_TRUE(Run().empty());
}

TEST_F(InternalUpdatesTest, ASecondRunChangesNothing) {
    // All three inputs are XML, so this run both converts files and moves options. The desktop's
    // ConnectionType2 of 3 replaces the program's 0, InetConfig2 arrives as InetConfig, and the
    // start-up action moves to GeneralSettings.
    User.Write("orinthe.psm", XmlStream({{"Desktops", "LastDesktop", "Work"},
                                         {"Connections", "ConnectionType", "0"}}));
    User.Write("Desktops/Work/options.set",
               XmlStream({{"Settings", "InetConfig2", "1"},
                          {"Settings", "ConnectionType2", "3"},
                          {"Settings", "StartupAction", "saDailyReading"}}));
    User.Write("Desktops/Work/Reminders.set", XmlStream({{"Reminders", "Count", "2"}}));
    Age("orinthe.psm", hours(72));
    Age("Desktops/Work/options.set", hours(72));
    Run();
    EXPECT_EQ(Value("orinthe.ini", "Connections", "ConnectionType"), "3");
    EXPECT_EQ(Value("orinthe.ini", "Connections", "InetConfig"), "1");
    // No input holds this key; the run itself writes it.
    EXPECT_EQ(Value("orinthe.ini", "Connections", "UpdateInterval"), "1");
    EXPECT_EQ(Value("orinthe.ini", "GeneralSettings", "StartupAction"), "saDailyReading");
    EXPECT_EQ(Value("Desktops/Work/Reminders.ini", "Reminders", "Count"), "2");
    const test::TFolderSnapshot first = test::SnapshotFolder(User.Dir.Path());
    EXPECT_TRUE(Run().empty());
    // Dates are compared too, so a second run that rewrote a file and changed its date would fail
    // even with equal content.
    EXPECT_EQ(test::SnapshotFolder(User.Dir.Path()), first);
}

// Only InetConfig2=1 makes the move happen; 0 and a missing key both leave the program's file
// alone. In the second case the empty connection values don't overwrite "0" and "old", but the
// missing start-up action does replace saShowDawnpage with an empty value. An InetConfig of
// "<missing>" shows that nothing was moved.
TEST_F(InternalUpdatesTest, ConnectionOptionsMoveOnlyWhenTheDesktopSaysSo) {
    const struct {
        const char* Name;
        const char* DesktopSettings;
        const char* InetConfig;
        const char* ConnectionType;
        const char* AOLProgram;
        const char* StartupAction;
    } cases[] = {
        {"InetConfig2 is 1",
         "InetConfig2=1\nConnectionType2=2\nAOLProgram=aol\nAOLParams=\nStartupAction="
         "saEnterLibrary\n",
         "1", "2", "aol", "saEnterLibrary"},
        {"empty values are not copied, the start-up action always", "InetConfig2=1\n", "1", "0",
         "old", ""},
        {"InetConfig2 is 0", "InetConfig2=0\nConnectionType2=2\n", "<missing>", "0", "old",
         "saShowDawnpage"},
        {"InetConfig2 is missing", "ConnectionType2=2\n", "<missing>", "0", "old",
         "saShowDawnpage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // LastDesktop is "work" while the folder is "Work", so the desktop has to be found without
        // regard to case.
        User.Write("orinthe.psm",
                   "[Desktops]\nLastDesktop=work\n[Connections]\nConnectionType=0\nAOLProgram=old\n"
                   "[GeneralSettings]\nStartupAction=saShowDawnpage\n");
        User.Write("Desktops/Work/options.set", std::string("[Settings]\n") + c.DesktopSettings);
        // The case before left an ini file, and a newer ini is kept as it is. Without this the
        // comparison at the end of the loop could meet the old one.
        std::filesystem::remove(User.User + "orinthe.ini");
        Run();
        EXPECT_EQ(Value("orinthe.psm", "Connections", "InetConfig"), c.InetConfig);
        EXPECT_EQ(Value("orinthe.psm", "Connections", "ConnectionType"), c.ConnectionType);
        EXPECT_EQ(Value("orinthe.psm", "Connections", "AOLProgram"), c.AOLProgram);
        EXPECT_EQ(Value("orinthe.psm", "GeneralSettings", "StartupAction"), c.StartupAction);
        EXPECT_EQ(User.Read("orinthe.ini"), User.Read("orinthe.psm"));
    }
}

TEST_F(InternalUpdatesTest, MovedConnectionOptionsTakeEffectOnce) {
    User.Write("orinthe.psm", "[Desktops]\nLastDesktop=Work\n");
    User.Write("Desktops/Work/options.set", "[Settings]\nInetConfig2=1\nConnectionType2=1\n");
    Age("Desktops/Work/options.set", hours(24));
    Run();
    EXPECT_EQ(Value("orinthe.ini", "Connections", "ConnectionType"), "1");
    // The user changes the option later; the next starts keep the change.
    User.Write("orinthe.ini", "[Connections]\nConnectionType=3\n");
    // Run twice, so that a move repeated on either of the next two starts would bring back 1 in
    // place of the user's 3.
    Run();
    Run();
    EXPECT_EQ(Value("orinthe.ini", "Connections", "ConnectionType"), "3");
}

TEST_F(InternalUpdatesTest, ALastDesktopOutsideTheDesktopsFolderIsNotRead) {
    // Taken as a folder name, ".." would lead from Desktops back to the user folder. An
    // options.set that would trigger the move is put there, so following the name would show up as
    // an InetConfig.
    User.Write("orinthe.psm", "[Desktops]\nLastDesktop=..\n");
    User.Write("options.set", "[Settings]\nInetConfig2=1\nConnectionType2=1\n");
    Run();
    EXPECT_EQ(Value("orinthe.psm", "Connections", "InetConfig"), "<missing>");
}

TEST_F(InternalUpdatesTest, OnlyTheEmptyLibraryFolderIsFilledFromTheOldInstallation) {
    // Replaces the registry file that SetUp's paths went into, and goes beside the user folder,
    // where the fixture points the registry.
    User.Dir.Write("registry.ini",
                   "[Fennick Software\\Orinthe\\3.0]\n$InstallRoot$=/old/or3\n"
                   "$Library$=/old/lib\n");
    // The paths in memory go too, and three are set again, which leaves cpMyDownloads as the only
    // empty one.
    ResetMorvaPaths();
    SetMorvaPath(cpShared, "/now/shared");
    SetMorvaPath(cpLibrary, "/now/lib");
    SetMorvaPath(cpMyDocuments, "/now/docs");
    Run();
    EXPECT_EQ(std::vector<std::string>(Log.begin() + 4, Log.end()),
              (std::vector<std::string>{"Reg Updates Needed: cpMyDownloads",
                                        "OR3 Install Path: /old/or3/", "OR3 Lib Path: /old/lib/"}));
    // Made from the old install root and "MyDownloads/". The three folders already set stay, the
    // library among them, although the old installation names one of its own.
    EXPECT_EQ(GetMorvaPath(cpMyDownloads), "/old/or3/MyDownloads/");
    EXPECT_EQ(GetMorvaPath(cpShared), "/now/shared/");
    EXPECT_EQ(GetMorvaPath(cpLibrary), "/now/lib/");
    // Forgets the paths in memory and loads them again, which proves that the migrated folder was
    // stored and not just set for this run.
    ResetMorvaPaths();
    ASSERT_TRUE(InitMorvaPaths());
    EXPECT_EQ(GetMorvaPath(cpMyDownloads), "/old/or3/MyDownloads/");
    EXPECT_EQ(GetMorvaPath(cpMyDocuments), "/now/docs/");
}

// A UTF-8 byte order mark before the declaration is allowed, but a declaration on the second line
// doesn't count. Empty and missing files aren't XML, and converting a missing file returns false
// without throwing.
TEST(XMLSettingsFileTest, TheFirstLineTellsXmlFromIni) {
    test::TUserFolderFixture user;
    const struct {
        const char* Text;
        bool Xml;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\n<propertystream/>", true},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><propertystream/>", true},
        {"[Settings]\n<?xml version=\"1.0\"?>", false},
        {"[Settings]\nRedWords=0\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(IsXMLSettingsFile(user.Write("a.set", c.Text)), c.Xml);
    }
    EXPECT_FALSE(IsXMLSettingsFile(user.User + "missing.set"));
    EXPECT_FALSE(ConvertXMLFileToINI(user.User + "missing.set"));
}

TEST(PropertyStreamModelTest, ReadsCategoriesAndItemsInOrder) {
    // The stream is ISO-8859-1, so the single byte E9 has to come out as the UTF-8 pair C3 A9. An
    // unknown element between categories is skipped, an item without a value gets an empty one,
    // and B stays before A because nothing is sorted.
    TPropertystreamType stream = ParsePropertystream(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<propertystream>"
        "<category name=\"B\"><propitem key=\"k1\" value=\"caf\xE9\"/><propitem key=\"k0\"/>"
        "</category><other/><category name=\"A\"/></propertystream>");
    ASSERT_EQ(stream.Categories.size(), 2u);
    EXPECT_EQ(stream.Categories[0].Name, "B");
    ASSERT_EQ(stream.Categories[0].Items.size(), 2u);
    EXPECT_EQ(stream.Categories[0].Items[0].Key, "k1");
    EXPECT_EQ(stream.Categories[0].Items[0].Value, "caf\xC3\xA9");
    EXPECT_EQ(stream.Categories[0].Items[1].Value, "");
    EXPECT_EQ(stream.Categories[1].Name, "A");
    EXPECT_TRUE(stream.Categories[1].Items.empty());
}

TEST(PropertyStreamModelTest, RefusesWhatIsNoPropertyStream) {
    // In turn: a stream that breaks off, a wrong root element, empty text, and an attribute of 1
    // << 20 = 1,048,576 characters that is never closed.
    for (const std::string& text :
         {std::string("<?xml version=\"1.0\"?><propertystream><category name=\"x\">"),
          std::string("<?xml version=\"1.0\"?><settings/>"), std::string(""),
          "<?xml version=\"1.0\"?><propertystream><category name=\"" + std::string(1 << 20, 'a')}) {
        EXPECT_THROW(ParsePropertystream(text), EPropertyStreamModelError);
    }
}

TEST(ConvertXMLFileToINITest, ValuesThatNeedEscapingSurvive) {
    test::TUserFolderFixture user;
    // "&#10;" is a line break, which an ini value can't hold as it is, so it has to be escaped on
    // writing and restored on reading. An empty key and a key with "=" can't be written as ini
    // lines.
    const std::string file =
        user.Write("x.set",
                   "<?xml version=\"1.0\"?><propertystream><category name=\"S\">"
                   "<propitem key=\"text\" value=\"two&#10;lines\"/>"
                   "<propitem key=\"\" value=\"no key\"/><propitem key=\"a=b\" value=\"bad key\"/>"
                   "</category></propertystream>");
    platform::SetFileDate(file, std::chrono::system_clock::now() - hours(5));
    // Read back from the file and not taken from the calculation above, as a file system may store
    // dates more coarsely than the clock counts.
    const platform::TFileTime date = *platform::FileDate(file);
    ASSERT_TRUE(ConvertXMLFileToINI(file));
    TIniFile ini(user.Read("x.set"));
    EXPECT_EQ(ini.ReadValue("S", "text").value_or(""), "two\nlines");
    // Just "text" is left: the items with the empty key and with "a=b" were dropped without
    // failing the conversion.
    EXPECT_EQ(ini.SectionValues("S").size(), 1u);
    EXPECT_EQ(*platform::FileDate(file), date);
    // The file is ini text by now, so a second call finds nothing to convert and returns false.
    EXPECT_FALSE(ConvertXMLFileToINI(file));
}

}  // namespace
}  // namespace orinthe
