/*
 * Covers the decisions made while the program starts: where the resources lie, which action and
 * brand come first, what an activity text means, and when offers, downloaded books and the desktop
 * load get their turn. Most tests run a table of rows through one function and name the row when
 * it fails. Several functions work on process-wide state, such as the command line, the install
 * identifier and the link server host, so those tests set it up themselves and put it back for
 * whatever runs next. Queues and prompts are replaced by recorders, so the order of steps can be
 * compared.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Program/AppInfo.h"
#include "foundation/Program/BrandTypes.h"
#include "foundation/Program/ProgramStrings.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Startup/Core/StartupStages.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Builds a brand list from settings text with one section per id, in the order given: {100, 7}
// becomes [100] with the path brands/100, then [7] with brands/7. No ids give an empty list.
TBrandList Brands(const std::vector<int32_t>& ids) {
    std::string text;
    for (int32_t id : ids)
        text += "[" + std::to_string(id) + "]\nName=Brand " + std::to_string(id) +
                "\nPath=brands/" + std::to_string(id) + "\n";
    return TBrandList(TIniFile(text), 0, 0);
}

TEST(ResourceLibrary, TheSwitchNamesAFolderBelowTheProgramFolder) {
    const std::string program = GetProgramFolder();
    struct Case {
        // The leading dash is optional and a missing slash at the end is added, so even
        // "resources.dll" is taken as a folder name. Absolute paths throw, as do those that climb
        // out: "sub/../../etc" goes down one level and up two.
        std::vector<std::string> params;
        const char* path;  // null: refused
    } cases[] = {
        {{}, "resources/"},
        {{"-r=other"}, "other/"},
        {{"r=sub/dir/"}, "sub/dir/"},
        {{"-r=resources.dll"}, "resources.dll/"},
        {{"-r=/usr/share"}, nullptr},
        {{"-r=../resources"}, nullptr},
        {{"-r=sub/../../etc"}, nullptr},
        {{"-r="}, "resources/"},  // an empty value is the default
    };
    for (const auto& c : cases) {
        // ResourceLibraryPath takes no arguments and reads the switch from the current command
        // line, which this object supplies for a single row.
        TScopedCommandLine line(c.params);
        // The first row has no parameters, so reading params[0] there would go past the end.
        const std::string name = c.params.empty() ? "(none)" : c.params[0];
        if (c.path)
            EXPECT_EQ(ResourceLibraryPath(), program + c.path) << name;
        else
            EXPECT_THROW(ResourceLibraryPath(), EInternalException) << name;
    }
}

TEST(ChooseStartupAction, NewsAndRestartsDecideTheAction) {
    struct {
        const char* name;
        // Downloaded news replaces the stored action with the start screen; an updated catalogue
        // leaves the action as stored.
        uint8_t updateResult;
        TStartupAction stored;
        // After a restart with two brands, one of them 100, the other one becomes active, in
        // whichever order they are listed: both {100, 7} and {7, 100} give 7. With three brands
        // the action turns into saEnterLibrary instead.
        bool restarted;
        // A brand given by switch overrules the restart rule: {7, 100} then stays at 100, the same
        // as without a restart.
        bool brandSwitch;
        std::vector<int32_t> brands;
        TStartupAction action;
        int32_t activeBrand;
    } cases[] = {
        {"stored action", 0, saDailyReading, false, false, {100}, saDailyReading, 100},
        {"news shows the start screen",
         urNewsDownloaded,
         saEnterLibrary,
         false,
         false,
         {100},
         saShowDawnpage,
         100},
        {"catalogue alone does not",
         urCatalogUpdated,
         saEnterLibrary,
         false,
         false,
         {100},
         saEnterLibrary,
         100},
        {"restart, brands 100 and 7", 0, saShowDawnpage, true, false, {100, 7}, saShowDawnpage, 7},
        {"restart, brands 7 and 100", 0, saShowDawnpage, true, false, {7, 100}, saShowDawnpage, 7},
        {"restart, three brands", 0, saShowDawnpage, true, false, {100, 7, 8}, saEnterLibrary, 8},
        {"restart with a brand switch",
         0,
         saShowDawnpage,
         true,
         true,
         {7, 100},
         saShowDawnpage,
         100},
        {"no restart, two brands",
         0,
         saDiscussionGroups,
         false,
         false,
         {7, 100},
         saDiscussionGroups,
         100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The call may change the active brand in the list it is given, so each row builds its
        // own.
        TBrandList brands = Brands(c.brands);
        EXPECT_EQ(ChooseStartupAction(c.updateResult, c.stored, c.restarted, c.brandSwitch, brands),
                  c.action);
        EXPECT_EQ(brands.ActiveBrand()->ID, c.activeBrand);
    }
    TBrandList none = Brands({});
    // An empty list must throw. EXPECT_THROW would check just the type, and the message matters
    // too, so the exception is caught by hand. FAIL returns from the test and does not throw, so
    // the handler cannot swallow it.
    try {
        ChooseStartupAction(0, saEnterLibrary, false, false, none);
        FAIL();
    } catch (const EInternalException& e) {
        EXPECT_EQ(e.what(), ProgramString(TProgramString::psNoBrandInformation));
    }
}

// These texts are input for ParseStartupActivity: "dd", "discuss" and "brp" appear again in the
// next test with the matching kinds, and the empty text for the library parses to akNone.
TEST(StartupActivity, ActionsGiveTheirActivities) {
    EXPECT_EQ(StartupActionActivity(saEnterLibrary), "");
    EXPECT_EQ(StartupActionActivity(saDailyDevotional), "dd");
    EXPECT_EQ(StartupActionActivity(saDiscussionGroups), "discuss");
    EXPECT_EQ(StartupActionActivity(saDailyReading), "brp");
}

TEST(StartupActivity, TextsAreParsedByTheFirstMatchingRow) {
    // Case is ignored. Most words must match as a whole, so "reading" is not "read", but "open"
    // matches as a beginning. Five characters are then dropped, whatever the fifth is: "open
    // pub=2&book=7" leaves "pub=2&book=7", and "opens?pub=1" leaves "?pub=1". A product needs a
    // number other than 0, or the kind is akNone.
    struct {
        const char* text;
        TActivityKind kind;
        const char* params;
        int32_t product;
    } cases[] = {
        {"read", TActivityKind::akRead, "", 0},
        {"READ", TActivityKind::akRead, "", 0},
        {"brp", TActivityKind::akReadingPlanner, "", 0},
        {"dd", TActivityKind::akDailyDevotional, "", 0},
        {"Discuss", TActivityKind::akDiscuss, "", 0},
        {"community", TActivityKind::akCommunity, "", 0},
        {"videos", TActivityKind::akVideos, "", 0},
        {"shop", TActivityKind::akShop, "", 0},
        {"Exit", TActivityKind::akExit, "", 0},
        {"update", TActivityKind::akUpdate, "", 0},
        {"open pub=2&book=7", TActivityKind::akOpenBook, "pub=2&book=7", 0},
        {"open", TActivityKind::akOpenBook, "", 0},
        {"opens?pub=1", TActivityKind::akOpenBook, "?pub=1", 0},
        {"prod=12", TActivityKind::akProduct, "", 12},
        {"PROD=12", TActivityKind::akProduct, "", 12},
        {"prod=0", TActivityKind::akNone, "", 0},
        {"prod=abc", TActivityKind::akNone, "", 0},
        {"prod=", TActivityKind::akNone, "", 0},
        {"", TActivityKind::akNone, "", 0},
        {"reading", TActivityKind::akNone, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TActivityCommand command = ParseStartupActivity(c.text);
        EXPECT_EQ(command.Kind, c.kind);
        EXPECT_EQ(command.Params, c.params);
        EXPECT_EQ(command.Product, c.product);
    }
    // Parameters are cut to 255 characters; here 300 follow the "open " and 45 are lost.
    const std::string longOpen = "open " + std::string(300, 'x');
    EXPECT_EQ(ParseStartupActivity(longOpen).Params.size(), 255u);
}

TEST(StartupActivity, BookParamsGiveTheBook) {
    // The pairs may come in either order and the names in either case. A missing, empty or
    // non-numeric value counts as 0, and names that are not known, such as "ref", are passed over.
    struct {
        const char* params;
        TBookID id;
    } cases[] = {
        {"pub=2&book=7", {2, 7}}, {"book=7&pub=2", {2, 7}},       {"PUB=3", {3, 0}}, {"", {0, 0}},
        {"pub=x&book=", {0, 0}},  {"pub=2&book=7&ref=1", {2, 7}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseBookParams(c.params), c.id) << c.params;
}

TEST(StartupActivity, DailyDevotionalPrefersBookFortyOfPublisherZero) {
    auto book = [](int32_t pub, int32_t num, TBookType type, const char* file) {
        auto b = std::make_shared<TLibraryBook>();
        b->PubNum = pub;
        b->BookNum = num;
        b->BookType = type;
        b->FileName = file;
        return b;
    };
    TLibraryBookList books;
    // The preferred book is added last, so finding it first shows that its id decides and not its
    // position.
    books.Add(book(3, 1, TBookType::btBible, "kjv.dat"));
    books.Add(book(3, 2, TBookType::btDateIndexed, "daily.dat"));
    books.Add(book(0, 40, TBookType::btDateIndexed, "dd.dat"));
    EXPECT_EQ(FindDailyDevotional(books)->GetBookID(), (TBookID{0, 40}));
    // Without a file name a book no longer counts, so the search falls back to another
    // date-indexed book, here {3, 2}.
    books.GetBook(2)->FileName.clear();
    EXPECT_EQ(FindDailyDevotional(books)->GetBookID(), (TBookID{3, 2}));
    // Now the one book with the right type has no file and the others are Bibles, so the result is
    // null. Callers have to check for that.
    books.GetBook(1)->BookType = TBookType::btBible;
    EXPECT_EQ(FindDailyDevotional(books), nullptr);
}

TEST(InstallID, AnEmptyIdentifierIsMadeOnceAndKept) {
    test::TTempDir dir;
    const std::string file = dir.Folder() + "orinthe.ini";
    std::string first;
    {
        // Each stream lives in its own block, so the first is gone before the second opens the
        // same file. The check of the file's text further down proves that the identifier was
        // written and not just remembered.
        auto stream = std::make_shared<TPropertyStream>(file);
        first = VerifyInstallID(*stream);
    }
    EXPECT_EQ(first.size(), 36u);
    EXPECT_EQ(InstallID(), first);
    {
        auto stream = std::make_shared<TPropertyStream>(file);
        EXPECT_EQ(VerifyInstallID(*stream), first);
    }
    EXPECT_NE(dir.Read("orinthe.ini").find("InstallID=" + first), std::string::npos);
    // The identifier belongs to the whole process; emptying it keeps this one out of later tests.
    SetInstallID("");
}

TEST(InstallID, AnUnreadableSettingsFileGivesAnIdentifierForThisRunAndIsKept) {
    test::TTempDir dir;
    // The zero bytes need a counted string, since a plain literal would end at the first of them
    // when converted.
    const std::string damaged = "[GeneralSettings]\n" + std::string(3, '\0') + "\xfe";
    const std::string file = dir.Write("orinthe.ini", damaged);
    std::vector<std::string> reported;
    // The handler must be in place before the stream is made, because the damage is reported while
    // the file is read.
    SetPropertyStreamErrorHandler(
        [&](const std::string&, const std::string& message) { reported.push_back(message); });
    {
        auto stream = std::make_shared<TPropertyStream>(file);
        EXPECT_EQ(VerifyInstallID(*stream).size(), 36u);
    }
    // The handler refers to the local list of messages, so it has to be removed before the test
    // returns.
    SetPropertyStreamErrorHandler({});
    EXPECT_EQ(InstallID().size(), 36u);
    // The run still gets an identifier, but the file must stay byte for byte as it was: saving
    // over settings that could not be read would destroy what might be recovered.
    EXPECT_EQ(dir.Read("orinthe.ini"), damaged);
    EXPECT_FALSE(reported.empty());  // told when it was read
    SetInstallID("");
}

TEST(BibleServer, TheFileMayReplaceTheHost) {
    test::TTempDir dir;
    struct {
        const char* name;
        const char* text;  // null: no file
        // True only when a usable value was found. The name matches in any case, Windows line ends
        // are accepted and a port is kept; a value with a slash, quotes or markup is refused and
        // leaves the default host.
        bool replaced;
        const char* host;
    } cases[] = {
        {"missing", nullptr, false, kDefaultLinkServerHost},
        {"empty file", "", false, kDefaultLinkServerHost},
        {"empty value", "BibleServer=\n", false, kDefaultLinkServerHost},
        {"other names only", "Server=elsewhere.example\n", false, kDefaultLinkServerHost},
        {"valid", "Other=1\r\nbibleserver=bible.example.org:8080\r\n", true,
         "bible.example.org:8080"},
        {"refused", "BibleServer=evil.example/\"><script>\n", false, kDefaultLinkServerHost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The host is process-wide, so without this reset the one set by the "valid" row would
        // still be there for the "refused" row.
        SetLinkServerHost("");
        const std::string file = dir.Folder() + "bibleserver.ini";
        // Takes away the previous row's file, so a row with null text really has none. Removing a
        // file that does not exist is no error here.
        std::filesystem::remove(file);
        if (c.text) dir.Write("bibleserver.ini", c.text);
        EXPECT_EQ(InitBibleServer(file), c.replaced);
        EXPECT_EQ(GetLinkServerHost(), c.host);
    }
    SetLinkServerHost("");
}

TEST(DesktopLoadHold, ALoadRequestedWhileHeldRunsOnceAtTheLastRelease) {
    TDesktopLoadHold hold;
    int loads = 0;
    hold.RequestLoad([&] { ++loads; });
    EXPECT_EQ(loads, 1);  // not held: at once

    // Holds are counted. Two holds and two requests end in a single load, so the counter goes from
    // 1 to 2 and not to 3.
    hold.Hold();
    hold.Hold();
    hold.RequestLoad([&] { ++loads; });
    hold.RequestLoad([&] { ++loads; });
    // One hold is left after this, so the load stays pending.
    hold.Release();
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(hold.Pending());
    hold.Release();
    EXPECT_EQ(loads, 2);
    EXPECT_FALSE(hold.Pending());
    hold.Release();  // unbalanced: stays at 0
    EXPECT_EQ(hold.Count(), 0);
    EXPECT_EQ(loads, 2);

    hold.Hold();
    hold.RequestLoad([&] { ++loads; });
    // Drop forgets the waiting load, so the release after it has nothing to run.
    hold.Drop();
    hold.Release();
    EXPECT_EQ(loads, 2);
}

TEST(SpecialOffers, DueWhenTheCatalogueChangedOrTheIntervalPassed) {
    using namespace std::chrono;
    // The time is taken once and passed in, which makes the limit exact: with an interval of 7
    // days, 168 hours are due and 167 are not.
    const auto now = system_clock::now();
    struct {
        const char* name;
        bool show;
        // An updated catalogue makes offers due after just one hour, but it does not overrule
        // ShowOffers: switched off, nothing is due even after 30 days.
        uint8_t updateResult;
        hours sinceLast;
        int32_t interval;
        bool due;
    } cases[] = {
        {"interval reached", true, 0, hours(24 * 7), 7, true},
        {"one hour short", true, 0, hours(24 * 7 - 1), 7, false},
        {"catalogue updated", true, urCatalogUpdated, hours(1), 7, true},
        {"switched off", false, urCatalogUpdated, hours(24 * 30), 7, false},
        {"interval 0", true, 0, hours(0), 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSettings settings;
        settings.ShowOffers = c.show;
        settings.OfferInterval = c.interval;
        settings.LastOffer = now - c.sinceLast;
        EXPECT_EQ(OffersDue(settings, c.updateResult, now), c.due);
    }
}

// Stands in for the download queue, with one flag per entry that is true when the download is
// complete. It changes its list as books are installed or deleted and counts the other calls, so a
// test can compare what is left and what was shown.
class TFakeQueue : public IDownloadQueue {
  public:
    explicit TFakeQueue(std::vector<bool> completed) : Entries(std::move(completed)) {}
    int32_t Count() override { return static_cast<int32_t>(Entries.size()); }
    bool Completed(int32_t i) override { return Entries[static_cast<size_t>(i)]; }
    void ShowDownloads() override { ++DownloadsShown; }
    // Goes up here and down in EndUpdate, so 0 at the end of a test means that the two were
    // paired, also on the paths where an install fails.
    void BeginUpdate() override { ++Updates; }
    void EndUpdate() override { --Updates; }
    bool Install(int32_t i) override {
        // The index is noted before the failure check, so attempts that fail are listed too.
        Installed.push_back(i);
        if (FailInstall) return false;
        // Erasing moves later entries down by one, so completed books must be installed from last
        // to first. With {true, false, true}, index 2 goes and then 0, leaving {false}; starting
        // at 0 would move the last book to 1 and make index 2 invalid.
        Entries.erase(Entries.begin() + i);
        return true;
    }
    // Removes the completed entries at one go and keeps unfinished downloads.
    void DeleteCompleted() override { std::erase(Entries, true); }
    void ShowPendingReminder() override { ++Reminders; }

    std::vector<bool> Entries;
    std::vector<int32_t> Installed;
    int DownloadsShown = 0;
    int Updates = 0;
    int Reminders = 0;
    bool FailInstall = false;
};

TEST(DownloadedBooks, TheAnswersDecideWhatHappens) {
    // The question has a plural form with the count, which leaves out unfinished entries, and a
    // separate text for a single book.
    const std::string two =
        "There are 2 books downloaded and ready to install. Would you like to "
        "install these books now?";
    const std::string one = ProgramString(TProgramString::psOneBookReadyToInstall);
    const std::string cancel = ProgramString(TProgramString::psCancelInstallDownloads);
    struct {
        const char* name;
        std::vector<bool> entries;
        // The answers are used in order. Cancel leads to a second question, where Yes deletes the
        // completed downloads and No keeps them.
        std::vector<TPromptAnswer> answers;
        bool failInstall;
        bool installed;
        std::vector<int32_t> installOrder;
        std::vector<bool> left;
        std::vector<std::string> questions;
        // One reminder is due whenever completed books are still in the queue afterwards: after
        // No, after Cancel and No, and after a failed install.
        int reminders;
        // The download window is expected just in the rows whose queue holds an unfinished entry.
        int downloadsShown;
    } cases[] = {
        {"yes installs last to first",
         {true, false, true},
         {TPromptAnswer::paYes},
         false,
         true,
         {2, 0},
         {false},
         {two},
         0,
         1},
        {"one book", {true}, {TPromptAnswer::paYes}, false, true, {0}, {}, {one}, 0, 0},
        {"a failed install stays",
         {true},
         {TPromptAnswer::paYes},
         true,
         false,
         {0},
         {true},
         {one},
         1,
         0},
        {"no keeps them",
         {true, true},
         {TPromptAnswer::paNo},
         false,
         false,
         {},
         {true, true},
         {two},
         1,
         0},
        {"cancel then yes deletes",
         {true, true},
         {TPromptAnswer::paCancel, TPromptAnswer::paYes},
         false,
         false,
         {},
         {},
         {two, cancel},
         0,
         0},
        {"cancel then no keeps",
         {true, true},
         {TPromptAnswer::paCancel, TPromptAnswer::paNo},
         false,
         false,
         {},
         {true, true},
         {two, cancel},
         1,
         0},
        {"nothing completed", {false}, {}, false, false, {}, {false}, {}, 0, 1},
        {"empty queue", {}, {}, false, false, {}, {}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFakeQueue queue(c.entries);
        queue.FailInstall = c.failInstall;
        TRecordingPrompter prompter;
        prompter.Answers.assign(c.answers.begin(), c.answers.end());
        // The result tells whether something was installed, not whether the user agreed: Yes with
        // a failing install gives false.
        EXPECT_EQ(PromptDownloadedBooks(queue, prompter), c.installed);
        EXPECT_EQ(queue.Installed, c.installOrder);
        EXPECT_EQ(queue.Entries, c.left);
        std::vector<std::string> questions;
        for (const auto& p : prompter.Prompts) questions.push_back(p.Text);
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(queue.Reminders, c.reminders);
        EXPECT_EQ(queue.DownloadsShown, c.downloadsShown);
        EXPECT_EQ(queue.Updates, 0);
    }
}

TEST(MenuShortcut, TheFirstItemDepthFirstTakesTheKey) {
    // Items are written as id, shortcut and children. The search enters a submenu before it goes
    // on to the next item, so Ctrl+T finds item 3, two levels down in the first menu, before item
    // 5 on the top level.
    const TKeyShift ctrlO{'O', ssCtrl};
    const TKeyShift altX{'X', ssAlt};
    const TKeyShift ctrlT{'T', ssCtrl};
    // File (Open Ctrl+O, Recent (Ctrl+T)), Edit (Ctrl+T itself, Ctrl+O again), Help.
    std::vector<TMenuItemInfo> menu = {
        {0, {}, {{1, ctrlO, {}}, {2, {}, {{3, ctrlT, {}}}}, {4, altX, {}}}},
        {5, ctrlT, {{6, ctrlO, {}}}},
        {7, {}, {}},
    };
    struct {
        const char* name;
        // Key and shift state must both be equal, so Ctrl+Shift+O does not trigger Ctrl+O. The
        // blank key gives -1 although several items have no shortcut, so it must not be matched
        // against those.
        TKeyShift key;
        int32_t id;
    } cases[] = {
        {"first match wins", ctrlO, 1},
        {"depth first", ctrlT, 3},
        {"alt", altX, 4},
        {"shift state counts", {'O', ssCtrl | ssShift}, -1},
        {"Shift alone", {kKeyShift, ssShift}, -1},
        {"Ctrl alone", {kKeyControl, ssCtrl}, -1},
        {"no key", {0, 0}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(FindMenuShortcut(menu, c.key), c.id) << c.name;
    // The item itself comes before its children.
    std::vector<TMenuItemInfo> nested = {{0, ctrlO, {{1, ctrlO, {}}}}};
    EXPECT_EQ(FindMenuShortcut(nested, ctrlO), 0);
}

TEST(ShellMessages, NamesForTheLog) {
    EXPECT_EQ(ShellMessageName(TShellMessage::smLoadDesktop), "smLoadDesktop");
    EXPECT_EQ(ShellMessageName(TShellMessage::smOtherTabShowsType), "smOtherTabShowsType");
    // A value without a name is shown as "sm$" and its hexadecimal digits, so the log can still
    // tell such messages apart.
    EXPECT_EQ(ShellMessageName(static_cast<TShellMessage>(0x777)), "sm$777");
}

TEST(LibraryMedia, TheMountPointIsTheLongestMatchingOne) {
    // The table has one mount per line, with the folder in the second field. /media/cd is also the
    // beginning of the text /media/cdrom, so a comparison by characters alone could pick the wrong
    // one.
    const std::string mounts =
        "/dev/sda1 / ext4 rw 0 0\n/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "/dev/sr1 /media/cd udf ro 0 0\n";
    EXPECT_EQ(MountPointOf("/media/cdrom/Library/", mounts), "/media/cdrom/");
    EXPECT_EQ(MountPointOf("/media/cd/", mounts), "/media/cd/");
    // Whole folder names count: cdromx is neither cdrom nor cd, so the root is what remains.
    EXPECT_EQ(MountPointOf("/media/cdromx/", mounts), "/");
    // With an empty table the answer is still the root, so callers get a folder and not an empty
    // text.
    EXPECT_EQ(MountPointOf("/home/u/", ""), "/");
}

}  // namespace
}  // namespace orinthe
