/*
 * Exercises property streams, the typed layer over ini documents. A stream hands out categories,
 * one for a section, which turn integers, booleans, dates and rectangles into text and back.
 * Changes stay in memory until Flush or until the last stream or category on the file is released,
 * so many tests keep them in a block and read the file after it. Failures to load, or to save at
 * release, go to the error handler, which the fixture collects in Reported; Flush raises instead.
 */
#include "foundation/Settings/PropertyStreamImpl.h"

#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/DosDateTimes.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

using test::TTempDir;

// Registers the ini streams and collects what they report.
class PropertyStreams : public ::testing::Test {
  protected:
    void SetUp() override {
        InitPropertyStreams();
        SetPropertyStreamErrorHandler([this](const std::string&, const std::string& m) { Reported.push_back(m); });
    }
    // The handler holds a pointer to this fixture and must be gone before the fixture is.
    void TearDown() override { SetPropertyStreamErrorHandler({}); }

    std::string File(const std::string& name = "settings.ini") { return Dir.Folder() + name; }

    TTempDir Dir;
    std::vector<std::string> Reported;
};

TEST(PropertyStreamFactory, CreatingBeforeRegistrationFails) {
    // The factory is shared by the whole program and an earlier test may have set it, so it is
    // cleared here. Tests with the fixture register it again in SetUp.
    SetPropertyStreamFactory({});
    try {
        CreatePropertyStream("x.ini");
        FAIL() << "no exception";
    } catch (const EInternalException& e) {
        EXPECT_NE(std::string(e.what()).find("Assertion failure"), std::string::npos);
    }
}

TEST_F(PropertyStreams, TypedValuesRoundTripThroughTheFile) {
    {
        // The stream is a temporary and gone after this line; the category keeps it open until the
        // block ends, and then the file is written.
        auto c = CreatePropertyStream(File())->GetCategory("Main");
        c->WriteInteger("Count", -42);
        c->WriteBool("On", true);
        c->WriteBool("Off", false);
        c->WriteString("Path", "C:\\Morva\\");
        // Stored as four integer keys, with the side added to the name after a dot.
        c->WriteRect("Window", TRect{10, 20, 300, 400});
    }
    EXPECT_EQ(Dir.Read("settings.ini"),
              "[Main]\nCount=-42\nOn=1\nOff=0\nPath=C:\\Morva\\\n"
              "Window.Left=10\nWindow.Top=20\nWindow.Right=300\nWindow.Bottom=400\n");
    auto c = CreatePropertyStream(File())->GetCategory("main");
    EXPECT_EQ(c->ReadInteger("count", 0), -42);
    EXPECT_TRUE(c->ReadBool("On", false));
    EXPECT_FALSE(c->ReadBool("Off", true));
    EXPECT_EQ(c->ReadString("Path", ""), "C:\\Morva\\");
    EXPECT_EQ(c->ReadRect("Window"), (TRect{10, 20, 300, 400}));
    // A rectangle with no stored keys comes back with all sides 0.
    EXPECT_EQ(c->ReadRect("Elsewhere"), TRect{});
}

TEST_F(PropertyStreams, StoredTextThatIsNoValueGivesTheDefault) {
    Dir.Write("settings.ini",
              "[S]\ntrue=true\nyes=yes\none=1\nempty=\nletters=12ab\nspace= 5\nplus=+7\n"
              "big=2147483648\nmin=-2147483648\n");
    auto c = CreatePropertyStream(File())->GetCategory("S");
    struct IntCase {
        const char* Key;
        int32_t Expected;
    };
    // 12ab is not read as 12, and 2147483648 is one more than int32_t holds, so both give the
    // default 9. The blank before 5 is trimmed with the line, and a plus sign is accepted.
    const IntCase cases[] = {{"letters", 9}, {"empty", 9}, {"space", 5},       {"missing", 9},
                             {"big", 9},     {"plus", 7},  {"min", INT32_MIN}, {"one", 1}};
    for (IntCase k : cases) EXPECT_EQ(c->ReadInteger(k.Key, 9), k.Expected) << k.Key;
    // Text that is there but is no 1 reads as false, even with a default of true. An empty or
    // missing value gives the default.
    EXPECT_FALSE(c->ReadBool("true", true));
    EXPECT_FALSE(c->ReadBool("yes", true));
    EXPECT_TRUE(c->ReadBool("empty", true));
    EXPECT_TRUE(c->ReadBool("missing", true));
    // Empty text counts as missing here too, which is why an empty AOLParams loads as /s.
    EXPECT_EQ(c->ReadString("empty", "/s"), "/s");
}

TEST_F(PropertyStreams, DateTimeIsStoredAsDosDateLosingOddSeconds) {
    std::tm local{};
    local.tm_year = 2003 - 1900;
    // Months count from 0, so 5 is June.
    local.tm_mon = 5;
    local.tm_mday = 14;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 31;
    // Lets mktime work out whether daylight saving time applies.
    local.tm_isdst = -1;
    auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
    { CreatePropertyStream(File())->GetCategory("S")->WriteDateTime("When", when); }
    int32_t packed = CreatePropertyStream(File())->GetCategory("S")->ReadInteger("When", 0);
    // The date word holds 2003 - 1980 = 23, month 6 and day 14. The time word holds 13, 45 and 31
    // / 2 = 15, as DOS time counts seconds in twos.
    EXPECT_EQ(packed, (23 << 9 | 6 << 5 | 14) << 16 | (13 << 11 | 45 << 5 | 15));
    // 15 * 2 is 30, so the time comes back one second early.
    EXPECT_EQ(platform::DosDateTimeToDateTime(packed), when - std::chrono::seconds(1));
}

TEST_F(PropertyStreams, ReleaseCreatesTheFolderAndTheFile) {
    std::string file = Dir.Folder() + "new/deeper/options.ini";
    // Only a read, and still the file appears: release creates a missing file even without
    // changes.
    CreatePropertyStream(file)->GetCategory("S")->ReadString("k", "");
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(PropertyStreams, ValuesAndSectionsComeInFileOrder) {
    Dir.Write("settings.ini", "[B]\nz=1\na=2\nz=3\n[A]\n[b]\nm=4\n");
    auto stream = CreatePropertyStream(File());
    // Starts with an entry to show that GetValues replaces the list and does not add to it.
    std::vector<std::string> list{"left over"};
    stream->GetValues("b", list);
    // [B] and the later [b] are one section, so m=4 follows the first three, and both z keys are
    // listed.
    EXPECT_EQ(list, (std::vector<std::string>{"z=1", "a=2", "z=3", "m=4"}));
    stream->GetValues("none", list);
    EXPECT_TRUE(list.empty());
    stream->GetSections(list);
    EXPECT_EQ(list, (std::vector<std::string>{"B", "A"}));
}

TEST_F(PropertyStreams, EraseSectionAndClear) {
    Dir.Write("settings.ini", "[Keep]\nk=1\n[Queries]\nQueryCount=2\n[Tree]\nx=1\n");
    {
        auto stream = CreatePropertyStream(File());
        // Erasing removes the header with the keys, while Clear on the next line leaves the header
        // in place.
        stream->GetCategory("queries")->EraseSection();
        stream->GetCategory("Tree")->Clear();
    }
    EXPECT_EQ(Dir.Read("settings.ini"), "[Keep]\nk=1\n[Tree]\n");
}

TEST_F(PropertyStreams, ACategoryKeepsItsStreamAlive) {
    auto category = CreatePropertyStream(File())->GetCategory("S");
    category->WriteString("k", "v");
    // Nothing reaches the disk while the category still holds the document.
    EXPECT_FALSE(std::filesystem::exists(File()));
    category.reset();
    EXPECT_EQ(Dir.Read("settings.ini"), "[S]\nk=v\n");
}

TEST_F(PropertyStreams, TwoStreamsOnOneFileKeepBothChanges) {
    Dir.Write("settings.ini", "[S]\nold=1\n");
    auto desktop = CreatePropertyStream(File());
    auto dialog = CreatePropertyStream(File());
    desktop->GetCategory("S")->WriteString("fromDesktop", "a");
    dialog->GetCategory("S")->WriteString("fromDialog", "b");
    // Both streams work on one document, so each sees the other's change before anything is saved,
    // and no release can write an outdated copy.
    EXPECT_EQ(desktop->GetCategory("S")->ReadString("fromDialog", ""), "b");
    dialog.reset();
    desktop.reset();
    EXPECT_EQ(Dir.Read("settings.ini"), "[S]\nold=1\nfromDesktop=a\nfromDialog=b\n");
}

TEST_F(PropertyStreams, AnUnchangedStreamLeavesTheFileAlone) {
    Dir.Write("settings.ini", "[S]\n  k = 1 \n");
    {
        auto stream = CreatePropertyStream(File());
        stream->GetCategory("S")->ReadString("k", "");
        // A write at release would put the old text back over this one.
        Dir.Write("settings.ini", "[S]\nk=written meanwhile\n");
    }
    EXPECT_EQ(Dir.Read("settings.ini"), "[S]\nk=written meanwhile\n");
}

TEST_F(PropertyStreams, DamagedFileIsReportedReadsDefaultsAndIsKept) {
    const std::string content = "[S]\nk=5\n" + std::string(2, '\0') + "garbage\xfe\xff";
    Dir.Write("settings.ini", content);
    {
        auto stream = CreatePropertyStream(File());
        ASSERT_EQ(Reported.size(), 1u);
        EXPECT_NE(Reported[0].find("An error occurred trying to create a property stream named " +
                                   File() + ". The error was: "),
                  std::string::npos);
        // The error stays on the stream, so a caller can ask for it after the report has gone out.
        EXPECT_FALSE(stream->LoadError().empty());
        CreatePropertyStream(File());  // the same document: no second report
        EXPECT_EQ(Reported.size(), 1u);
        auto c = stream->GetCategory("S");
        EXPECT_EQ(c->ReadInteger("k", 7), 7);
        c->WriteInteger("k", 8);
        // Flush raises to its caller and does not report, so the count after the block rises by
        // one only, through the release.
        EXPECT_THROW(stream->Flush(), EIniFileError);
    }
    EXPECT_EQ(Reported.size(), 2u);  // the changes that could not be saved
    EXPECT_EQ(Dir.Read("settings.ini"), content);
}

TEST_F(PropertyStreams, AWriteFailureAtReleaseIsReportedNotRaised) {
    std::string file = Dir.Write("gone/settings.ini", "[S]\n");
    {
        auto stream = CreatePropertyStream(file);
        stream->GetCategory("S")->WriteString("k", "v");
        // The folder is replaced after a good load, so the single report below comes from the
        // release.
        std::filesystem::remove_all(Dir.Path() / "gone");
        Dir.Write("gone", "a file where the folder was");
    }
    ASSERT_EQ(Reported.size(), 1u);
    EXPECT_NE(Reported[0].find(file), std::string::npos);
}

TEST_F(PropertyStreams, ProgramSettingsLiveInTheUserFolderUnderTheProgramName) {
    platform::TFakeEnvironment env;
    env.Executable = "/opt/orinthe/bin/orinthe";
    // Given without a final slash, which the file name below shows to be added.
    env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user";
    platform::TScopedEnvironment scoped(env);
    EXPECT_EQ(ProgramSettingsFileName(), Dir.Folder() + "user/orinthe.ini");
    // Stream and category are both temporaries, so the file is written by the end of this
    // statement.
    OpenProgramSettings()->GetCategory("GeneralSettings")->WriteInteger("SelectedBrand", 100);
    EXPECT_EQ(Dir.Read("user/orinthe.ini"), "[GeneralSettings]\nSelectedBrand=100\n");
}

}  // namespace
}  // namespace orinthe
