/*
 * Tests the backup of a library book together with the user's files for it on the desktops. The
 * fixture lays out a book folder, an older backup and desktop files, some of which belong to
 * another book; BackupBook then writes one zip beside the book, holding an ini file and two inner
 * zips. The tests open that zip to check what went in, and use progress classes that request a
 * cancel or record the window's opening and closing. Cancelling takes two steps: the progress
 * reports the request, then the prompter's answer decides.
 */
#include "maintenance/Install/Core/BookBackups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/UserPrompts.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Environment.h"
#include "platform/ZipArchives.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

// Sorted, so the tests do not depend on the order in which members were written.
std::vector<std::string> MemberNames(const std::string& zip) {
    std::vector<std::string> names;
    platform::TZipReader reader(zip);
    for (const auto& m : reader.Members()) names.push_back(m.Name);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    // Folders are listed as well as files, so "maps" and "maps/12-345.dat" count as two entries.
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it)
        names.push_back(it->path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Cancels once, at the first look, and counts how often the cancel was taken back.
class TCancellingProgress : public TSilentBackupProgress {
  public:
    // The request stays pending until ClearCancel, so a backup that went on after a No without
    // clearing it would meet the same request at its next look.
    bool CancelRequested() override { return FPending; }
    void ClearCancel() override {
        FPending = false;
        ++Cleared;
    }
    int Cleared = 0;

  private:
    bool FPending = true;
};

// Counts the window's bracket and asks for a cancel when told to.
class TBracketProgress : public TSilentBackupProgress {
  public:
    void Begin() override { Calls.push_back("begin"); }
    void End() override { Calls.push_back("end"); }
    bool CancelRequested() override { return Cancel; }
    std::vector<std::string> Calls;
    bool Cancel = false;
};

class BookBackupsTest : public ::testing::Test {
  protected:
    BookBackupsTest() {
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user/";
        Dir.Write("library/bibles/12-345.mbp", "<bookproperties/>");
        Dir.Write("library/bibles/12-345.dat", "text");
        // The same file name in a sub-folder: it must be kept under "maps/" and not collide with
        // the book's own data file.
        Dir.Write("library/bibles/maps/12-345.dat", "a map under the same name");
        // Lies in the book's folder and begins with the book's name, yet must not go into the new
        // backup, which replaces it.
        Dir.Write("library/bibles/12-345_backup.zip", "an older backup");
        Dir.Write("user/Desktops/Default/12-345.html", "notes one");
        Dir.Write("user/Desktops/Study/12-345.html", "notes two");
        Dir.Write("user/Desktops/Study/12-345.bkm", "bookmarks");
        // Begins with "12-345" but belongs to book 12-3456; a match on the bare prefix would take
        // it by mistake.
        Dir.Write("user/Desktops/Study/12-3456.html", "another book");
        Book.PubNum = 12;
        Book.BookNum = 345;
        Book.FileName = Dir.Folder() + "library/bibles/12-345.mbp";
    }

    TTempDir Dir;
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment UseEnv{Env};
    TRecordingPrompter Prompter;
    TScopedUserPrompter UsePrompter{Prompter};
    TLibraryBook Book;
};

TEST_F(BookBackupsTest, BackupKeepsBookAndDesktopFilesByTheirRelativePaths) {
    const std::string backup = BookBackupFileName(Book);
    EXPECT_EQ(backup, Dir.Folder() + "library/bibles/12-345_backup.zip");
    TSilentBackupProgress progress;
    ASSERT_TRUE(BackupBook(Book, progress));

    EXPECT_EQ(MemberNames(backup),
              (std::vector<std::string>{"backup.ini", "bookfiles.zip", "desktopfiles.zip"}));
    const std::string out = Dir.Folder() + "out/";
    // The backup holds zips within a zip, so the outer one is unpacked before the inner ones can
    // be read.
    platform::ExtractArchive(backup, out, 1 << 20);
    EXPECT_EQ(MemberNames(out + "bookfiles.zip"),
              (std::vector<std::string>{"12-345.dat", "12-345.mbp", "maps/12-345.dat"}));
    EXPECT_EQ(MemberNames(out + "desktopfiles.zip"),
              (std::vector<std::string>{"Default/12-345.html", "Study/12-345.bkm",
                                        "Study/12-345.html"}));
    // Both desktops have a file named 12-345.html; their contents come back apart because the
    // desktop's folder is part of the member name.
    platform::ExtractArchive(out + "desktopfiles.zip", out + "desktops/", 1 << 20);
    EXPECT_EQ(Dir.Read("out/desktops/Default/12-345.html"), "notes one");
    EXPECT_EQ(Dir.Read("out/desktops/Study/12-345.html"), "notes two");

    TIniFile ini(Dir.Read("out/backup.ini"));
    EXPECT_NE(ini.ReadValue("General", "Date").value_or("0"), "0");
    // Files are numbered from 0, so the three book files are File0 to File2 and File3 does not
    // exist.
    EXPECT_EQ(ini.ReadValue("BookFiles", "File2"), "maps/12-345.dat");
    EXPECT_FALSE(ini.ReadValue("BookFiles", "File3"));
    EXPECT_EQ(ini.ReadValue("DesktopFiles", "File0"), "Default/12-345.html");

    // The book's folder holds the book and the new backup only.
    EXPECT_EQ(FilesIn(Dir.Path() / "library" / "bibles"),
              (std::vector<std::string>{"12-345.dat", "12-345.mbp", "12-345_backup.zip", "maps",
                                        "maps/12-345.dat"}));
    EXPECT_TRUE(Prompter.Prompts.empty());
}

TEST_F(BookBackupsTest, ACancelIsConfirmedBeforeItStopsTheBackup) {
    struct TCase {
        TPromptAnswer answer;
        bool written;
    } cases[] = {{TPromptAnswer::paYes, false}, {TPromptAnswer::paNo, true}};
    for (const auto& c : cases) {
        Prompter.Prompts.clear();
        Prompter.Answers = {c.answer};
        // Written anew in each round, since a backup that goes through replaces it.
        Dir.Write("library/bibles/12-345_backup.zip", "an older backup");
        TCancellingProgress progress;
        EXPECT_EQ(BackupBook(Book, progress), c.written);
        ASSERT_EQ(Prompter.Prompts.size(), 1u);
        EXPECT_EQ(Prompter.Prompts[0].Text, kCancelInstallQuestion);
        // A No takes the request back once and the backup goes on; after a Yes it is not cleared
        // and the older backup stays.
        EXPECT_EQ(progress.Cleared, c.written ? 1 : 0);
        if (!c.written) {
            EXPECT_EQ(Dir.Read("library/bibles/12-345_backup.zip"), "an older backup");
        }
        // Two book files, the backup, "maps" and the file in it make five; a partly written zip
        // left behind would make six.
        EXPECT_EQ(FilesIn(Dir.Path() / "library" / "bibles").size(), 5u);
    }
}

// The window closes on every way out: written, cancelled, and a backup that cannot be written.
TEST_F(BookBackupsTest, TheWindowsBracketClosesOnEveryPath) {
    struct TCase {
        const char* title;
        bool cancel;
        bool unwritable;
    } cases[] = {{"written", false, false}, {"cancelled", true, false}, {"raised", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Prompter.Answers = {TPromptAnswer::paYes};
        TBracketProgress progress;
        progress.Cancel = c.cancel;
        TLibraryBook book = Book;
        // The backup goes beside the book file, and this folder does not exist, so writing it
        // throws.
        if (c.unwritable) book.FileName = Dir.Folder() + "no/such/folder/12-345.mbp";
        if (c.unwritable)
            EXPECT_ANY_THROW(BackupBook(book, progress));
        else
            EXPECT_EQ(BackupBook(book, progress), !c.cancel);
        // End must follow Begin even when an exception leaves BackupBook, or the window would stay
        // open.
        EXPECT_EQ(progress.Calls, (std::vector<std::string>{"begin", "end"}));
    }
}

}  // namespace
}  // namespace orinthe
