/*
 * Checks how a folder tree is scanned into file lists, then compared with or copied to another
 * folder. The tests build real files in a temporary folder, scan them through a root list with no
 * parent, and read the result back as paths, counts or files on disk. Scan has to run first, since
 * listing, CopyNewer and CompareWithFolder work from what it collected. Handlers set on the root
 * can stop a scan, veto a copy or take it over.
 */
#include "maintenance/Install/Core/FileLists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;
using Clock = std::chrono::system_clock;

// An even second keeps kBase and kBase + 1 inside one two-second DOS step. From an odd base the
// granular.txt pair would straddle two steps and count as different dates.
const Clock::time_point kBase = Clock::from_time_t(1700000000);  // an even second

// Call this after writing the file, because a write sets the modification time again.
void Date(const std::string& path, Clock::time_point when) {
    platform::SetFileDate(path, when);
}

// Returns paths relative to the folder, such as "sub/d.txt", so expectations don't depend on where
// the temporary folder lies.
std::vector<std::string> Listed(const std::string& folder, const std::string& masks,
                                bool recursive = true) {
    TFileListFolder root(nullptr, folder);
    root.Scan(masks, recursive);
    std::vector<std::string> paths;
    root.AddPathsTo(paths, false);
    return paths;
}

TEST(FileLists, ScanListsMatchingFilesByMask) {
    TTempDir dir;
    dir.Write("a.txt", "");
    dir.Write("B.TXT", "");
    dir.Write("c.html", "");
    dir.Write("sub/d.txt", "");
    dir.Write("sub/deeper/e.HTML", "");
    dir.Write(".hidden/f.txt", "");
    dir.Write("nothing/g.dat", "");
    fs::create_directories(dir.Path() / "empty");
    // The link's name matches "*.txt" but no case expects it, so linked files must be skipped as
    // well as linked folders.
    fs::create_symlink(dir.Path() / "a.txt", dir.Path() / "link.txt");
    // A link loop: scanning must neither follow nor hang on it.
    fs::create_directory_symlink(dir.Path(), dir.Path() / "sub" / "loop");

    struct TCase {
        const char* masks;
        bool recursive;
        std::vector<std::string> paths;
    } cases[] = {
        {"*.txt", true, {"B.TXT", "a.txt", "sub/d.txt"}},
        {"*.txt", false, {"B.TXT", "a.txt"}},
        {"*.html", true, {"c.html", "sub/deeper/e.HTML"}},
        {"a.txt; c.html", true, {"a.txt", "c.html"}},
        {"a.txt;;  \"c.html\"", true, {"a.txt", "c.html"}},
        {"*.*", true, {"B.TXT", "a.txt", "c.html", "nothing/g.dat", "sub/d.txt",
                       "sub/deeper/e.HTML"}},
        {"", true, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Listed(dir.Folder(), c.masks, c.recursive), c.paths) << c.masks;

    TFileListFolder root(nullptr, dir.Folder());
    root.Scan("*.txt", true);
    ASSERT_EQ(root.FolderCount(), 1);  // "nothing", "empty" and ".hidden" are left out
    EXPECT_EQ(root.GetFolder(0).Name(), "sub");
    EXPECT_EQ(root.GetFolder(0).FolderPath(), dir.Folder() + "sub/");
    EXPECT_EQ(root.GetFolder(0).RelativeFolderPath(), "sub/");
    // Lookup ignores case: "b.txt" finds B.TXT, which is entry 0 because uppercase letters sort
    // before lowercase ones.
    EXPECT_EQ(root.IndexOfFile("b.txt"), 0);
    EXPECT_EQ(root.TotalFileCount(), 3);
    // Only the list entry goes; the file itself must stay on disk.
    root.DeleteFile(0);
    EXPECT_EQ(root.IndexOfFile("b.txt"), -1);
    EXPECT_TRUE(fs::exists(dir.Path() / "B.TXT"));
}

TEST(FileLists, ProgressCanAbortAFolderAndFilesAreReported) {
    TTempDir dir;
    for (const char* n : {"1.txt", "2.txt", "3.txt"}) dir.Write(n, "x");
    TFileListFolder root(nullptr, dir.Folder());
    std::vector<std::string> reported;
    root.OnFile = [&](TFileListFolder&, TFileListFile& f) { reported.push_back(f.Name); };
    // The flag turns true once two files are reported, so 3.txt is never listed, while the two
    // already found stay in the list.
    root.OnProgress = [&](TFileListFolder&, bool& abort) { abort = reported.size() == 2; };
    root.Scan("*.txt", true);
    EXPECT_EQ(reported, (std::vector<std::string>{"1.txt", "2.txt"}));
    EXPECT_EQ(root.FileCount(), 2);
    EXPECT_EQ(root.GetFile(0).Size, 1);
}

TEST(FileLists, CopyNewerCopiesMissingAndOlderFilesKeepingFoldersAndDates) {
    TTempDir dir;
    struct TCase {
        const char* name;
        // A negative age lies after kBase: -1 dates the source at kBase + 1.
        int sourceAge;                  // seconds before kBase
        std::optional<int> targetAge;  // none: no target
        bool copied;
    } cases[] = {
        {"missing.txt", 0, {}, true},
        {"older.txt", 0, 10, true},
        {"newer.txt", 10, 0, false},
        {"same.txt", 0, 0, false},
        // One second apart inside one two-second DOS step counts as the same date.
        {"sub/granular.txt", -1, 0, false},
        {"sub/deep/older.txt", 0, 4, true},
    };
    for (const auto& c : cases) {
        Date(dir.Write(std::string("src/") + c.name, std::string("new ") + c.name),
             kBase - std::chrono::seconds(c.sourceAge));
        if (c.targetAge)
            Date(dir.Write(std::string("dst/") + c.name, "old"),
                 kBase - std::chrono::seconds(*c.targetAge));
    }
    TFileListFolder root(nullptr, dir.Folder() + "src");
    root.Scan("*.*", true);
    int32_t count = 0;
    EXPECT_TRUE(root.CopyNewer(dir.Folder() + "dst", count));
    EXPECT_EQ(count, 3);
    for (const auto& c : cases) {
        // Sources hold "new " plus their name and existing targets hold "old", so the content
        // shows whether a copy took place.
        EXPECT_EQ(dir.Read(std::string("dst/") + c.name) == std::string("new ") + c.name, c.copied)
            << c.name;
        if (c.copied) {
            EXPECT_EQ(platform::FileDate(dir.Folder() + "dst/" + c.name),
                      platform::FileDate(dir.Folder() + "src/" + c.name));
        }
    }
    // Copies keep their source's date, so a second run has nothing to do.
    count = 0;
    EXPECT_TRUE(root.CopyNewer(dir.Folder() + "dst", count));
    EXPECT_EQ(count, 0);

    TFolderCompareCounts counts;
    EXPECT_TRUE(root.CompareWithFolder(dir.Folder() + "dst", counts));
    // Newer counts targets dated after their source: here the target is at kBase and the source 10
    // seconds earlier.
    EXPECT_EQ(counts.Newer, 1);  // newer.txt
    EXPECT_EQ(counts.Missing + counts.Older, 0);
    fs::remove(dir.Path() / "dst" / "sub" / "deep" / "older.txt");
    // The source is dated kBase, so a target 60 seconds behind it moves from equal to Older.
    Date(dir.Folder() + "dst/missing.txt", kBase - std::chrono::seconds(60));
    EXPECT_TRUE(root.CompareWithFolder(dir.Folder() + "dst", counts));
    EXPECT_EQ(counts.Missing, 1);
    EXPECT_EQ(counts.Older, 1);
    // A folder that doesn't exist gives false and also clears the counts left by the previous
    // call.
    EXPECT_FALSE(root.CompareWithFolder(dir.Folder() + "none", counts));
    EXPECT_EQ(counts.Missing + counts.Older + counts.Newer, 0);
}

TEST(FileLists, CopyNewerFailsWhenACopyAtAnyDepthFails) {
    TTempDir dir;
    dir.Write("src/top.txt", "t");
    // The future date keeps the source newer than the folder just created at the target, so the
    // copy can't be skipped as up to date and has to be tried.
    Date(dir.Write("src/sub/deep/blocked.txt", "b"), Clock::now() + std::chrono::hours(1));
    // A folder where the copy should go cannot be replaced by a file.
    fs::create_directories(dir.Path() / "dst" / "sub" / "deep" / "blocked.txt");
    TFileListFolder root(nullptr, dir.Folder() + "src");
    root.Scan("*.*", true);
    int32_t count = 0;
    EXPECT_FALSE(root.CopyNewer(dir.Folder() + "dst", count));
    // top.txt is still copied and counted; the failure two folders down only turns the overall
    // result false.
    EXPECT_EQ(count, 1);
}

TEST(FileLists, CopyEventsConfirmAndReplaceTheCopy) {
    TTempDir dir;
    dir.Write("src/a.txt", "a");
    dir.Write("src/sub/b.txt", "b");
    TFileListFolder root(nullptr, dir.Folder() + "src");
    root.Scan("*.*", true);
    std::vector<std::string> confirmed;
    root.OnConfirmCopy = [&](TFileListFolder&, const std::string&, bool& copy,
                             const std::string& target) {
        confirmed.push_back(target);
        // Declines a.txt by its target path. A declined file is neither passed to OnCopy nor
        // counted, and doesn't make CopyNewer return false.
        copy = target.find("a.txt") == std::string::npos;
    };
    std::vector<std::string> copied;
    // The handler writes nothing and leaves both flags alone, yet the file counts as copied. The
    // target folder arrives with a trailing slash, so the name can be appended directly.
    root.OnCopy = [&](TFileListFolder&, TFileListFile& f, bool&, bool&, const std::string& to) {
        copied.push_back(to + f.Name);
    };
    int32_t count = 0;
    EXPECT_TRUE(root.CopyNewer(dir.Folder() + "dst", count));
    EXPECT_EQ(confirmed.size(), 2u);
    EXPECT_EQ(copied, (std::vector<std::string>{dir.Folder() + "dst/sub/b.txt"}));
    EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace orinthe
