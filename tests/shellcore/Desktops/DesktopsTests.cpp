/*
 * Checks desktops as folders under "Desktops" in the user folder, each with an options.ini and
 * further category files. TDesktop reads its options on construction and its setters save at once
 * unless an update is open; TDesktopSwitch holds the current desktop and the free functions load,
 * switch, list, copy and delete by name. The tests work on a scratch user folder and mostly look
 * at the files themselves, so both the stored form and the values read back are fixed here. Names
 * match without regard to case, and names that would lead out of the folder are refused.
 */
#include "shell/Desktops/Core/Desktops.h"

#include <gtest/gtest.h>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shellcore/ShellCoreFixtures.h"

namespace orinthe {
namespace {

// User is declared before Desktops, so the user folder is there before the switch is made and is
// still there when the switch is destroyed.
class DesktopsTest : public ::testing::Test {
  protected:
    DesktopsTest() { Desktops.Emplace(); }

    // The value stored in a desktop's "options.ini".
    std::string Stored(const std::string& desktop, const char* section, const char* key) {
        TIniFile ini(User.Read("Desktops/" + desktop + "/options.ini"));
        // "<missing>" tells an absent key from one stored empty, as LastUser is on a fresh
        // desktop.
        return ini.ReadValue(section, key).value_or("<missing>");
    }

    test::TUserFolderFixture User;
    TRegistered<TDesktopSwitch> Desktops;
};

// Loading alone creates the desktop; the test does not call SaveSettings. A file that holds each
// default lets the values be seen and changed by hand.
TEST_F(DesktopsTest, AFreshInstallationStartsOnMyDesktopWithTheDefaultsWrittenBack) {
    LoadLastDesktop();
    TDesktop* desktop = CurrentDesktop();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(desktop->Name(), "My Desktop");
    EXPECT_EQ(desktop->GetFolder(), User.DesktopFolder("My Desktop"));
    EXPECT_EQ(desktop->Options(), TDesktopOptions());
    ASSERT_EQ(desktop->DefaultBookCount(), 1u);
    EXPECT_EQ(desktop->DefaultBookAt(0).Category, "Maps & Atlases");
    EXPECT_EQ(desktop->DefaultBookAt(0).Book, (TBookID{0, 46}));

    // These names and values are the stored format: renaming a key would lose the setting for
    // desktops that exist already. Booleans are stored as 0 and 1, and a rectangle as one key for
    // each side.
    const struct {
        const char* Section;
        const char* Key;
        const char* Value;
    } stored[] = {
        {"Settings", "AutoCloseLibrary", "0"},
        {"Settings", "ShowTOC", "0"},
        {"Settings", "ShowTOCLit", "1"},
        {"Settings", "PreferredStrongsPub", "0"},
        {"Settings", "PreferredStrongsBook", "0"},
        {"Settings", "AutoArrange", "1"},
        {"Settings", "AutoLink", "1"},
        {"Settings", "Orientation", "0"},
        {"Settings", "HighlightColor", "-1"},
        {"Settings", "LastUser", ""},
        {"Settings", "ParagraphMode", "1"},
        {"Settings", "RedWords", "1"},
        {"Settings", "XRefs", "0"},
        {"Settings", "Strongs", "0"},
        {"Settings", "Notes", "0"},
        {"Settings", "ReuseDGWindows", "1"},
        {"Settings", "MessageEditorPos.Left", "0"},
        {"Settings", "MessageEditorPos.Bottom", "0"},
        {"Settings", "LastContext", ""},
        {"Settings", "LastStrongs", ""},
        {"DefaultBooks", "DefBookCount", "1"},
        {"DefaultBooks", "DefBookCat0", "Maps & Atlases"},
        {"DefaultBooks", "DefBookPub0", "0"},
        {"DefaultBooks", "DefBookBook0", "46"},
        {"DefaultBooks", "LastBiblePub", "0"},
        {"DefaultBooks", "LastBibleBook", "1"},
    };
    for (const auto& s : stored) {
        SCOPED_TRACE(s.Key);
        EXPECT_EQ(Stored("My Desktop", s.Section, s.Key), s.Value);
    }
}

// Each option set here differs from its default, for example ShowTOCLit from 1 to false, so a
// field left out of the save or the load comes back as the default and fails the comparison.
// Options() returns a reference, so the changes go straight into the desktop; SaveSettings then
// has to be called.
TEST_F(DesktopsTest, OptionsReadBackAsSaved) {
    TDesktop desktop("Study");
    TDesktopOptions& o = desktop.Options();
    o.AutoCloseLibrary = true;
    o.ShowTOCLit = false;
    o.PreferredStrongsPub = 12;
    o.Orientation = 1;
    o.HighlightColor = 3;
    o.LastUser = "reader";
    o.RedWords = false;
    o.Notes = true;
    o.MessageEditorPos = {10, 20, 300, 400};
    o.LastContext = "Jn 3:16";
    o.LastStrongs = "G25";
    desktop.SetLastBible({3, 5});
    desktop.SaveSettings();
    // A second object under the same name has no values but those in the file, while the first is
    // still alive.
    TDesktop again("Study");
    EXPECT_EQ(again.Options(), o);
    EXPECT_EQ(again.LastBible(), (TBookID{3, 5}));
}

// A desktop folder that cannot be made (a full disk) is said as its settings file, never as a
// file-system error the command guard takes for a crash.
TEST_F(DesktopsTest, ADesktopFolderThatCannotBeMadeIsASettingsError) {
    // A plain file in the folder's place makes creating the folder fail, without needing a disk
    // that is really full.
    User.Write("Desktops/Study", "a file where the folder should be");
    // Construction does not fail on this; the error comes when the desktop first has to write.
    TDesktop desktop("Study");
    try {
        desktop.SaveSettings();
        ADD_FAILURE() << "no error";
    } catch (const EInternalException& e) {
        // The message has to name the settings file, so that the user learns what could not be
        // saved.
        EXPECT_NE(std::string(e.what()).find("options.ini"), std::string::npos) << e.what();
    } catch (const std::exception& e) {
        // A std::filesystem error would end up here, because the handler above takes
        // EInternalException alone.
        ADD_FAILURE() << "not a settings error: " << e.what();
    }
}

// Entry 0 has no category and entry 1 has book 0, so both go and "Bibles" moves from 2 to index 0.
// A publisher of 0 is no ground for dropping: the built-in maps entry has one.
TEST_F(DesktopsTest, DefaultBooksWithoutCategoryOrBookAreDropped) {
    User.Write("Desktops/Work/options.ini",
               "[DefaultBooks]\nDefBookCount=4\n"
               "DefBookCat0=\nDefBookPub0=2\nDefBookBook0=9\n"
               "DefBookCat1=Commentaries\nDefBookPub1=0\nDefBookBook1=0\n"
               "DefBookCat2=Bibles\nDefBookPub2=2\nDefBookBook2=9\n"
               "DefBookCat3=Maps & Atlases\nDefBookPub3=5\nDefBookBook3=5\n");
    TDesktop desktop("Work");
    ASSERT_EQ(desktop.DefaultBookCount(), 2u);
    EXPECT_EQ(desktop.DefaultBookAt(0).Category, "Bibles");
    EXPECT_EQ(desktop.GetDefaultBook("Bibles"), (TBookID{2, 9}));
    // The file says {5, 5}, yet the answer is the fixed {0, 46}: a stored value for this category
    // does not count.
    EXPECT_EQ(desktop.GetDefaultBook("Maps & Atlases"), (TBookID{0, 46}));
    // A category with no entry gives an empty TBookID, not an error.
    EXPECT_EQ(desktop.GetDefaultBook("Commentaries"), (TBookID{}));
}

// The count in the file is not to be trusted as a loop bound or a size to reserve: two billion
// rounds would hang the start. The one entry present is read, and the maps entry makes the count
// 2.
TEST_F(DesktopsTest, AHugeBookCountReadsOnlyTheLinesThereAre) {
    User.Write("Desktops/Work/options.ini",
               "[DefaultBooks]\nDefBookCount=2000000000\nDefBookCat0=Bibles\nDefBookPub0=1\n"
               "DefBookBook0=2\n");
    TDesktop desktop("Work");
    EXPECT_EQ(desktop.GetDefaultBook("bibles"), (TBookID{1, 2}));
    EXPECT_EQ(desktop.DefaultBookCount(), 2u);
}

// The result tells whether the Bible is the fixed fallback {0, 1}; the book itself comes back
// through the parameter. The order is the default for "Bibles", then the last Bible, then the
// fixed one: {2, 9} wins over {3, 5}, which wins over {0, 1}.
TEST_F(DesktopsTest, TheDefaultBibleFallsBackToTheLastAndThenToTheFixedOne) {
    TDesktop desktop("Bibles");
    TBookID bible;
    EXPECT_TRUE(desktop.GetDefaultBible(bible));
    EXPECT_EQ(bible, (TBookID{0, 1}));
    desktop.SetLastBible({3, 5});
    EXPECT_FALSE(desktop.GetDefaultBible(bible));
    EXPECT_EQ(bible, (TBookID{3, 5}));
    desktop.SetDefaultBook("Bibles", {2, 9});
    EXPECT_FALSE(desktop.GetDefaultBible(bible));
    EXPECT_EQ(bible, (TBookID{2, 9}));
    // After a save and a reload the fresh fallback still says it is one.
    TDesktop fresh("Other");
    // Saving writes the fallback out as LastBiblePub=0 and LastBibleBook=1, so having those keys
    // in the file must not be taken as a choice by the user.
    fresh.SaveSettings();
    TDesktop reloaded("Other");
    EXPECT_TRUE(reloaded.GetDefaultBible(bible));
}

TEST_F(DesktopsTest, CategoriesMatchWithoutRegardToCase) {
    TDesktop desktop("Cases");
    desktop.SetDefaultBook("Bibles", {1, 1});
    // Replaces the entry made under "Bibles" instead of adding one: the count of 2 is this entry
    // and the maps entry.
    desktop.SetDefaultBook("bibles", {4, 4});
    EXPECT_EQ(desktop.DefaultBookCount(), 2u);
    EXPECT_EQ(desktop.GetDefaultBook("BIBLES"), (TBookID{4, 4}));

    desktop.OpenCategory("WindowState")->WriteInteger("WindowCount", 2);
    EXPECT_TRUE(User.Exists("Desktops/Cases/WindowState.ini"));
    // The file that exists is found under its own spelling. On a case-sensitive file system a
    // second file would otherwise appear and the two would drift apart.
    EXPECT_EQ(desktop.OpenCategory("windowstate")->ReadInteger("WindowCount", 0), 2);
    EXPECT_FALSE(User.Exists("Desktops/Cases/windowstate.ini"));
    // A category becomes a file name, so a name with a path in it is refused before it can reach
    // outside the desktop's folder.
    EXPECT_THROW(desktop.OpenCategory("../x"), EInternalException);
    EXPECT_THROW(desktop.OpenCategory(".."), EInternalException);
    // The directory part is dropped and the last component is placed in the desktop's folder.
    EXPECT_EQ(desktop.GetFilePath("/elsewhere/bookmarktrees.xml"),
              User.DesktopFolder("Cases") + "bookmarktrees.xml");
}

// An update holds back the writes but not the changes, which stay in memory. Closing it does not
// write either; the next setter outside an update saves everything held.
TEST_F(DesktopsTest, NothingIsWrittenInsideAnUpdate) {
    TDesktop desktop("Held");
    // Writes the files first, so the snapshot has a complete state to compare with.
    desktop.SaveSettings();
    const test::TFolderSnapshot before = test::SnapshotFolder(User.DesktopFolder("Held"));
    {
        // Counts nest: 1 here, 2 after BeginUpdate, 1 after EndUpdate, and 0 when the guard goes
        // out of scope.
        TDesktopUpdate hold(desktop);
        desktop.BeginUpdate();
        desktop.SetDefaultBook("Bibles", {2, 2});
        desktop.SetLastBible({7, 7});
        desktop.EndUpdate();
        desktop.SetDefaultBook("Lexicons", {3, 3});
        EXPECT_EQ(desktop.UpdateCount(), 1);
    }
    // One EndUpdate too many. The count has to stay at 0, since at -1 the next BeginUpdate would
    // hold nothing back.
    desktop.EndUpdate();
    EXPECT_EQ(desktop.UpdateCount(), 0);
    EXPECT_EQ(test::SnapshotFolder(User.DesktopFolder("Held")), before);
    desktop.SetLastBible({8, 8});
    EXPECT_EQ(Stored("Held", "DefaultBooks", "LastBibleBook"), "8");
    // The held entries went out with this save: index 0 is the maps entry, 1 "Bibles" and 2
    // "Lexicons".
    EXPECT_EQ(Stored("Held", "DefaultBooks", "DefBookCat2"), "Lexicons");
}

TEST_F(DesktopsTest, ListsSubFoldersThatDoNotBeginWithADot) {
    std::vector<std::string> names{"kept"};
    // With no desktops to find, the call raises no error and leaves what the list held before.
    ListDesktops(names);
    EXPECT_EQ(names, std::vector<std::string>{"kept"});
    for (const char* folder : {"Beta/", "alpha/", ".hidden/", "..x/"})
        std::filesystem::create_directories(User.User + "Desktops/" + folder);
    User.Write("Desktops/notes.txt", "a file");
    names.clear();
    ListDesktops(names);
    // "alpha" comes before "Beta", so the order ignores case; by bytes the capital would come
    // first.
    EXPECT_EQ(names, (std::vector<std::string>{"alpha", "Beta"}));
}

TEST_F(DesktopsTest, CopyTakesTheFilesAndOverwritesTheOptions) {
    User.Write("Desktops/From/options.ini", "[Settings]\nRedWords=0\n");
    User.Write("Desktops/From/bookmarktrees.xml", "<bookmarks/>");
    User.Write("Desktops/From/.hidden", "dot file");
    User.Write("Desktops/From/sub/inner.txt", "not copied");
    // Gives the target its own options.ini with the defaults, so the copy has something to
    // overwrite.
    TDesktop target("To");
    target.SaveSettings();
    // "TO" has to find the folder "To", or the copy would make a second desktop beside it. Files
    // are taken one level deep, dot files included, and folders are left out.
    CopyDesktop("From", "TO");
    EXPECT_EQ(User.Read("Desktops/To/options.ini"), "[Settings]\nRedWords=0\n");
    EXPECT_EQ(User.Read("Desktops/To/bookmarktrees.xml"), "<bookmarks/>");
    EXPECT_TRUE(User.Exists("Desktops/To/.hidden"));
    EXPECT_FALSE(User.Exists("Desktops/To/sub"));
    EXPECT_FALSE(User.Exists("Desktops/TO"));

    CopyDesktop("From", "New One");
    EXPECT_TRUE(User.Exists("Desktops/New One/bookmarktrees.xml"));
    // A missing source is a file error, while a target name that cannot be a desktop is refused as
    // an internal error.
    EXPECT_THROW(CopyDesktop("Missing", "Other"), platform::EFileError);
    EXPECT_THROW(CopyDesktop("From", ".."), EInternalException);
}

// The load request fires on a switch, not on LoadLastDesktop: the counter is 1 after both have
// run.
TEST_F(DesktopsTest, ASwitchStoresTheNameAndAsksForOneLoad) {
    int loads = 0;
    SetDesktopLoadRequest([&] { ++loads; });
    LoadLastDesktop();
    TDesktop second("Second");
    // Makes the folder, so that "SECOND" has an existing name to match; the current name and the
    // stored one then take the folder's spelling.
    second.SaveSettings();

    SwitchDesktop("SECOND");
    EXPECT_EQ(loads, 1);
    ASSERT_NE(CurrentDesktop(), nullptr);
    EXPECT_EQ(CurrentDesktop()->Name(), "Second");
    EXPECT_EQ(OpenProgramSettings()->GetCategory("Desktops")->ReadString("LastDesktop", ""),
              "Second");
    EXPECT_FALSE(User.Exists("Desktops/SECOND"));

    // A refused name has to be caught before anything changes: the current desktop stays and no
    // load is asked for.
    EXPECT_THROW(SwitchDesktop(".."), EInternalException);
    EXPECT_EQ(CurrentDesktop()->Name(), "Second");
    EXPECT_EQ(loads, 1);

    // A new switch knows nothing of the earlier one, as after a restart, so the name can come from
    // the stored setting alone.
    Desktops.Emplace();
    LoadLastDesktop();
    EXPECT_EQ(CurrentDesktop()->Name(), "Second");
}

// The stored name is text that anyone can edit, so the load checks it like a typed one before
// making a path of it.
TEST_F(DesktopsTest, AStoredNameThatIsNoDesktopFallsBackToMyDesktop) {
    for (const char* stored : {"..", ".", ".hidden", "a/b", "  "}) {
        SCOPED_TRACE(stored);
        {
            // The block lets go of the settings object before the load opens the settings itself.
            auto settings = OpenProgramSettings();
            settings->GetCategory("Desktops")->WriteString("LastDesktop", stored);
        }
        LoadLastDesktop();
        EXPECT_EQ(CurrentDesktop()->Name(), "My Desktop");
        // Where ".." would have put the file, as "Desktops/.." is the user folder; the next line
        // looks where "." would have put it.
        EXPECT_FALSE(User.Exists("options.ini"));
        EXPECT_FALSE(User.Exists("Desktops/options.ini"));
    }
}

TEST_F(DesktopsTest, AnUnreadableOptionsFileIsReportedAndKept) {
    // The length of 24 is needed: without it the string would end at the NUL byte. The two lines
    // take 22 bytes and the two bad ones make 24.
    const std::string damaged = std::string("[Settings]\nRedWords=0\n\0\x01", 24);
    User.Write("Desktops/My Desktop/options.ini", damaged);
    LoadLastDesktop();
    ASSERT_NE(CurrentDesktop(), nullptr);
    // The file says RedWords=0, in a line before the damage, but the default holds: nothing is
    // taken from such a file.
    EXPECT_TRUE(CurrentDesktop()->Options().RedWords);
    EXPECT_FALSE(User.Errors.empty());
    // Loading normally writes the defaults back; here that would destroy what the user might still
    // rescue.
    EXPECT_EQ(User.Read("Desktops/My Desktop/options.ini"), damaged);
}

// A book window sets the last Bible as it opens: that must not fail on an options.ini that
// could not be read.
TEST_F(DesktopsTest, SettingsOfAnUnreadableOptionsFileHoldForTheRunAndLeaveTheFile) {
    const std::string damaged = std::string("[Settings]\nRedWords=0\n\0\x01", 24);
    User.Write("Desktops/My Desktop/options.ini", damaged);
    LoadLastDesktop();
    TDesktop& desktop = *CurrentDesktop();
    // These setters save at once on a healthy desktop. Here each must skip the write without an
    // error and still keep its value in memory.
    EXPECT_NO_THROW(desktop.SetLastBible({3, 5}));
    EXPECT_NO_THROW(desktop.SetDefaultBook("Bibles", {2, 9}));
    EXPECT_NO_THROW(desktop.SaveSettings());
    EXPECT_EQ(desktop.LastBible(), (TBookID{3, 5}));
    EXPECT_EQ(desktop.GetDefaultBook("Bibles"), (TBookID{2, 9}));
    EXPECT_EQ(User.Read("Desktops/My Desktop/options.ini"), damaged);
    ASSERT_FALSE(User.Errors.empty());
    // The message has to name the file and tell the user what to do, since the settings are not
    // saved until the file is gone.
    EXPECT_NE(User.Errors[0].find("Desktops/My Desktop/options.ini"), std::string::npos);
    EXPECT_NE(User.Errors[0].find("Delete the file"), std::string::npos);
}

// ValidateDesktopName trims the name in place and returns the message to show, or an empty string
// when the name will do. The trimmed name is checked on refusals too, because the caller gets it
// back either way. A period is refused at the start alone, so "Études.v2" passes. The search for a
// name in use ignores case beyond ASCII and treats E with a combining accent as equal to the
// single letter É.
TEST(DesktopNamesTest, TheNameDialogRefusesWhatCannotBeADesktop) {
    const std::string forbidden =
        "The desktop name cannot contain any of the following characters:\r\n"
        "\\ / : * ? \" < > | ";
    const std::vector<std::string> existing{"My Desktop", "Study", "Études"};
    const struct {
        const char* Name;
        const char* Trimmed;
        std::string Message;
    } cases[] = {
        {"", "", "The desktop name cannot be blank"},
        {"   \t ", "", "The desktop name cannot be blank"},
        {"  Evening  ", "Evening", ""},
        {"a\\b", "a\\b", forbidden},
        {"a/b", "a/b", forbidden},
        {"a:b", "a:b", forbidden},
        {"a*b", "a*b", forbidden},
        {"a?b", "a?b", forbidden},
        {"a\"b", "a\"b", forbidden},
        {"a<b", "a<b", forbidden},
        {"a>b", "a>b", forbidden},
        {"a|b", "a|b", forbidden},
        {".", ".", "The desktop name cannot begin with a period."},
        {"..", "..", "The desktop name cannot begin with a period."},
        {".x", ".x", "The desktop name cannot begin with a period."},
        {"a\nb", "a\nb", "The desktop name cannot contain control characters."},
        {"study", "study", "The desktop name you've entered is already in use."},
        {" MY DESKTOP ", "MY DESKTOP", "The desktop name you've entered is already in use."},
        {"Study 2", "Study 2", ""},
        {"Études.v2", "Études.v2", ""},
        {"ÉTUDES", "ÉTUDES", "The desktop name you've entered is already in use."},
        {"E\xCC\x81tudes", "E\xCC\x81tudes", "The desktop name you've entered is already in use."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string name = c.Name;
        EXPECT_EQ(ValidateDesktopName(name, &existing), c.Message);
        EXPECT_EQ(name, c.Trimmed);
    }
    std::string taken = "study";
    // Without a list the check for a name in use is left out; the other rules do not need one.
    EXPECT_EQ(ValidateDesktopName(taken, nullptr), "");
}

// Refused are the blank name, the default desktop and the current one given as the second
// argument, each compared without regard to case.
TEST(DesktopNamesTest, DeleteIsOfferedForOtherDesktopsOnly) {
    EXPECT_TRUE(CanDeleteDesktop("Study", "Work"));
    EXPECT_FALSE(CanDeleteDesktop("", "Work"));
    EXPECT_FALSE(CanDeleteDesktop("my desktop", "Work"));
    EXPECT_FALSE(CanDeleteDesktop("WORK", "Work"));
    EXPECT_FALSE(CanDeleteDesktop("ÉTUDES", "Études"));
}

TEST_F(DesktopsTest, DeletingADesktopRemovesItsFolder) {
    User.Write("Desktops/Old/options.ini", "[Settings]\n");
    User.Write("Desktops/Old/notes/1-2.html", "<p>note</p>");
    User.Write("Desktops/Keep/options.ini", "[Settings]\n");
    // "old" finds the folder "Old", and subfolders go with it.
    EXPECT_TRUE(DeleteDesktop("old"));
    EXPECT_FALSE(User.Exists("Desktops/Old"));
    EXPECT_TRUE(User.Exists("Desktops/Keep/options.ini"));
    // A desktop that does not exist counts as deleted, since the wanted state is reached.
    EXPECT_TRUE(DeleteDesktop("Never There"));
    // ".." under "Desktops" is the whole user folder and "." is the folder of all desktops, so
    // either would delete far more than one desktop.
    EXPECT_FALSE(DeleteDesktop(".."));
    EXPECT_FALSE(DeleteDesktop("."));
    EXPECT_TRUE(User.Exists("Desktops/Keep/options.ini"));
}

}  // namespace
}  // namespace orinthe
