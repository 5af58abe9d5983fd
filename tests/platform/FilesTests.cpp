/*
 * Checks the file helpers on a real file system, each test in temporary folders of its own. The
 * path text tests need no files and put similar helpers in one table to show where they part. The
 * others look at the content read back and also at what is left in the folder, since an atomic
 * write or copy must leave no temporary behind, even when it fails. Limits on file size and a
 * killed child process bring about the failures that ordinary writes don't meet.
 */
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <tuple>

#include "platform/Environment.h"
#include "support/FileSizeLimits.h"
#include "support/TempDir.h"

namespace orinthe::platform {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

// The mask drops the file type bits and keeps the permissions with the set-id and sticky bits. A
// failed stat is reported and gives 0, as the structure starts zeroed.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Names of the direct entries only, hidden ones included. They are sorted because a directory is
// read in no fixed order, so tests can compare whole lists.
std::vector<std::string> NamesIn(const TTempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The path helpers side by side: each rule differs from the others only at these edges.
TEST(FilesPathText, FolderRulesSideBySide) {
    // A folder includes its final slash, and a path without one gives "" or "./". A backslash is a
    // separator for FolderOfAnySeparator alone: "a/b\c" gives "a/b\" there and "a/" elsewhere.
    // ParentFolderOf is in each row ParentPathOf with a slash added, which is why "/" gives "//"
    // and "a" gives "/".
    struct Case {
        const char* path;
        const char* folderOf;
        const char* orDot;
        const char* anySeparator;
        const char* parentFolder;
        const char* parentPath;
    } cases[] = {
        {"", "", "./", "", "/", ""},
        {"/", "/", "/", "/", "//", "/"},
        {"a", "", "./", "", "/", ""},
        {"a/b", "a/", "a/", "a/", "a/", "a"},
        {"a\\b", "", "./", "a\\", "/", ""},
        {"a/b\\c", "a/", "a/", "a/b\\", "a/", "a"},
        {"/a/b/", "/a/b/", "/a/b/", "/a/b/", "/a/b/", "/a/b"},
        {"//x", "//", "//", "//", "//", "/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folderOf) << c.path;
        EXPECT_EQ(FolderOfOrDot(c.path), c.orDot) << c.path;
        EXPECT_EQ(FolderOfAnySeparator(c.path), c.anySeparator) << c.path;
        EXPECT_EQ(ParentFolderOf(c.path), c.parentFolder) << c.path;
        EXPECT_EQ(ParentPathOf(c.path), c.parentPath) << c.path;
    }
}

TEST(FilesPathText, TrailingSlashRulesSideBySide) {
    // The two differ only for the empty path, which WithTrailingSlash leaves empty while
    // IncludeTrailingSlash turns it into the root. A backslash at the end doesn't count as a
    // slash, and a doubled slash is left as it is.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // path, WithTrailingSlash, IncludeTrailingSlash
        {"", "", "/"},         {"/", "/", "/"},         {"a", "a/", "a/"}, {"a/", "a/", "a/"},
        {"a//", "a//", "a//"}, {"a\\", "a\\/", "a\\/"}, {" ", " /", " /"},
    };
    for (auto [path, with, include] : cases) {
        EXPECT_EQ(WithTrailingSlash(path), with) << path;
        EXPECT_EQ(IncludeTrailingSlash(path), include) << path;
    }
}

TEST(Files, WriteAndReadBackBytesExactly) {
    TTempDir dir;
    const std::string name = dir.Folder() + "data.bin";
    // The length 6 counts the zero byte and keeps what follows it; "\r\n" and 0xFF show that no
    // text conversion takes place.
    const std::string bytes("a\0b\r\n\xff", 6);
    WriteFileAtomic(name, bytes);
    EXPECT_EQ(ReadWholeFile(name), bytes);
    // Writing nothing must empty the file rather than leave the earlier bytes.
    WriteFileAtomic(name, "");
    EXPECT_EQ(ReadWholeFile(name), "");
    const std::string large(200'000, 'x');
    WriteFileAtomic(name, large);
    EXPECT_EQ(ReadWholeFile(name), large);
    // Three writes have gone by and only the file itself is there, so no temporary was left.
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"data.bin"});
}

TEST(Files, ReadErrorsCarryPathAndCode) {
    TTempDir dir;
    const std::string missing = dir.Folder() + "missing.txt";
    try {
        ReadWholeFile(missing);
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_EQ(e.Path(), missing);
        EXPECT_NE(std::string(e.what()).find("Cannot open file \"" + missing + "\""),
                  std::string::npos);
    }
    // A folder is an error as well, not an empty file.
    EXPECT_THROW(ReadWholeFile(dir.Folder()), EFileError);
}

TEST(Files, ReplacingAFileKeepsItsPermissions) {
    TTempDir dir;
    const std::string name = dir.Write("script.sh", "old");
    ::chmod(name.c_str(), 0750);
    // The new content must take over the mode 0750 of the file it replaces, execute bits included.
    WriteFileAtomic(name, "new");
    EXPECT_EQ(ModeOf(name), 0750u);
    EXPECT_EQ(ReadWholeFile(name), "new");
}

TEST(Files, WritingThroughALinkReplacesItsTarget) {
    TTempDir dir;
    const std::string target = dir.Write("real/settings.ini", "old");
    const std::string link = dir.Folder() + "settings.ini";
    fs::create_symlink(target, link);
    // Replacing the name itself would turn the link into a plain file and leave the target with
    // the old content, so the write has to follow the link.
    WriteFileAtomic(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target), "new");
}

TEST(Files, FailedWriteLeavesOldFileAndNoTemporary) {
    TTempDir dir;
    const std::string name = dir.Write("keep.txt", "old content");
    {
        // 100,000 bytes don't fit under a limit of 4096, so the write fails partway. The inner
        // block ends the limit before the checks.
        test::TFileSizeLimit limit(4096);
        EXPECT_THROW(WriteFileAtomic(name, std::string(100'000, 'x')), EFileError);
    }
    EXPECT_EQ(ReadWholeFile(name), "old content");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"keep.txt"});
}

TEST(Files, TheNextWriteRemovesTheTemporaryOfAKilledWriter) {
    TTempDir dir;
    const std::string name = dir.Write("notes.html", "old content");
    // The writer must die without any cleanup of its own, which takes a separate process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed by SIGXFSZ in the middle of its write.
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // A core size of zero keeps the killed child from leaving a core dump.
        rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // With the signal ignored, the write would only fail with an error and the temporary would
        // be cleaned up; the default action kills the process.
        std::signal(SIGXFSZ, SIG_DFL);
        try {
            WriteFileAtomic(name, std::string(100'000, 'x'));
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    // This also reaps the child, so that its process number no longer names a process when the
    // next write looks at the leftover.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that came through to its _exit would not count as signalled, so this proves that the
    // write was cut off.
    ASSERT_TRUE(WIFSIGNALED(status));
    // The temporary's name is a dot, the file's name, ".tmp", the writer's process number and a
    // dash, then a part not checked here.
    const std::string left = ".notes.html.tmp" + std::to_string(child) + "-";
    ASSERT_EQ(NamesIn(dir).size(), 2u);
    // The dot sorts before "n", so the temporary is the first of the two names.
    EXPECT_EQ(NamesIn(dir)[0].rfind(left, 0), 0u);
    // A writer that still runs keeps its own.
    const std::string running = ".notes.html.tmp" + std::to_string(::getppid()) + "-1";
    // This name carries the number of the test's parent process, which is running, so the next
    // write must leave it alone while it removes the dead child's.
    dir.Write(running, "busy");
    WriteFileAtomic(name, "new content");
    EXPECT_EQ(ReadWholeFile(name), "new content");
    EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{running, "notes.html"}));
}

TEST(Files, FailedRenameRemovesTemporary) {
    TTempDir dir;
    dir.Write("busy/inside.txt", "x");
    // A file cannot be renamed over a folder, so the data gets written but the last step fails,
    // and the temporary must go.
    EXPECT_THROW(WriteFileAtomic(dir.Folder() + "busy", "data"), EFileError);
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"busy"});
    // Here the folder for the temporary is missing, so the write fails before it has begun.
    EXPECT_THROW(WriteFileAtomic(dir.Folder() + "no/such/file", "data"), EFileError);
}

TEST(Files, CopyKeepsDateWhenAsked) {
    TTempDir dir;
    const std::string source = dir.Write("a.dat", "payload");
    // A date in 2001 with a quarter of a second added, so that a copy which keeps only whole
    // seconds is noticed.
    const auto old = std::chrono::system_clock::time_point(std::chrono::seconds(1'000'000'000)) +
                     std::chrono::milliseconds(250);
    SetFileDate(source, old);

    CopyFileAtomic(source, dir.Folder() + "kept.dat", true);
    EXPECT_EQ(ReadWholeFile(dir.Folder() + "kept.dat"), "payload");
    EXPECT_EQ(FileDate(dir.Folder() + "kept.dat"), old);

    CopyFileAtomic(source, dir.Folder() + "fresh.dat", false);
    // Without the flag the copy gets the time at which it was made, far later than the source's
    // date.
    EXPECT_GT(*FileDate(dir.Folder() + "fresh.dat"), old);
    EXPECT_THROW(CopyFileAtomic(dir.Folder() + "none", dir.Folder() + "x", false), EFileError);
    // A copy whose source is missing must not leave an empty target.
    EXPECT_FALSE(EntryExists(dir.Folder() + "x"));
}

TEST(Files, DatesAndReadOnlyFlag) {
    TTempDir dir;
    const std::string name = dir.Write("f.txt", "x");
    EXPECT_FALSE(FileDate(dir.Folder() + "none").has_value());
    // Reading the date of a missing file gives no value, but setting it raises an error.
    EXPECT_THROW(SetFileDate(dir.Folder() + "none", {}), EFileError);

    EXPECT_FALSE(IsReadOnly(name));
    EXPECT_TRUE(SetReadOnlyFlag(name, true));
    EXPECT_TRUE(IsReadOnly(name));
    // The flag is the owner's write permission, which is looked up here apart from IsReadOnly.
    EXPECT_EQ(ModeOf(name) & S_IWUSR, 0u);
    EXPECT_TRUE(SetReadOnlyFlag(name, false));
    EXPECT_FALSE(IsReadOnly(name));
    // For a missing file both calls answer false instead of raising an error.
    EXPECT_FALSE(IsReadOnly(dir.Folder() + "none"));
    EXPECT_FALSE(SetReadOnlyFlag(dir.Folder() + "none", true));
}

TEST(Files, ListingGivesEveryEntryWithItsOwnKind) {
    TTempDir dir;
    TTempDir outside;
    dir.Write("file.txt", "x");
    dir.Write(".hidden", "x");
    dir.Write("sub/inner.txt", "x");
    // Links are listed as links, whether they lead to a folder or nowhere, so a caller walking the
    // tree doesn't leave it by following one.
    fs::create_directory_symlink(outside.Path(), dir.Path() / "link");
    fs::create_symlink("nowhere", dir.Path() / "dangling");

    auto entries = ListFolder(dir.Folder());
    std::sort(entries.begin(), entries.end(),
              [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
    // Five means that "." and ".." are left out and that inner.txt, one level down, is not listed.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].Name, ".hidden");
    EXPECT_EQ(entries[0].Kind, TEntryKind::File);
    EXPECT_EQ(entries[1].Name, "dangling");
    EXPECT_EQ(entries[1].Kind, TEntryKind::SymLink);
    EXPECT_EQ(entries[2].Name, "file.txt");
    EXPECT_EQ(entries[3].Name, "link");
    EXPECT_EQ(entries[3].Kind, TEntryKind::SymLink);
    EXPECT_EQ(entries[4].Name, "sub");
    EXPECT_EQ(entries[4].Kind, TEntryKind::Folder);

    EXPECT_THROW(ListFolder(dir.Folder() + "none"), EFileError);
}

TEST(Files, ExistenceAndKinds) {
    TTempDir dir;
    const std::string file = dir.Write("f", "x");
    fs::create_symlink("nowhere", dir.Path() / "dangling");
    const std::string dangling = dir.Folder() + "dangling";

    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(dir.Folder()));
    EXPECT_TRUE(FolderExists(dir.Folder()));
    EXPECT_FALSE(FolderExists(file));
    // FileExists follows the link and finds nothing, while EntryExists and EntryKind look at the
    // link itself.
    EXPECT_FALSE(FileExists(dangling));
    EXPECT_TRUE(EntryExists(dangling));
    EXPECT_EQ(EntryKind(dangling), TEntryKind::SymLink);
    EXPECT_EQ(EntryKind(dir.Folder() + "none"), std::nullopt);
}

TEST(Files, SameFileSeesThroughLinksAndDots) {
    TTempDir dir;
    const std::string a = dir.Write("a", "x");
    // The same content as the first file, to show that the files are compared by identity and not
    // by their bytes.
    const std::string b = dir.Write("b", "x");
    fs::create_symlink(a, dir.Path() / "la");
    EXPECT_TRUE(SameFile(a, dir.Folder() + "./a"));
    EXPECT_TRUE(SameFile(a, dir.Folder() + "la"));
    EXPECT_FALSE(SameFile(a, b));
    EXPECT_FALSE(SameFile(a, dir.Folder() + "none"));
}

TEST(Files, ResolveInFolderJudgesThePlaceWithEveryLinkResolved) {
    TTempDir dir;
    const std::string kjv = dir.Folder() + "library/kjv/";
    dir.Write("library/kjv/kjv.idx", "x");
    dir.Write("library/kjv2/kjv2.idx", "x");
    dir.Write("outside/secret", "x");
    fs::create_symlink(dir.Folder() + "outside/secret", kjv + "out");
    fs::create_symlink(kjv + "kjv.idx", dir.Folder() + "outside/in");
    // A link to itself can't be resolved, so there is no place to judge.
    fs::create_symlink(kjv + "loop", kjv + "loop");
    fs::create_symlink(dir.Folder() + "outside/none", kjv + "dangling");
    // A second name for the book's folder, used below as the folder to judge by.
    fs::create_symlink(dir.Folder() + "library/kjv", dir.Folder() + "kjvlink");
    struct TCase {
        const char* Name;
        std::string Folder, Path;
        // The path with its links resolved if it lies inside the folder, or no value if it
        // doesn't.
        std::optional<std::string> Inside;
    };
    // A missing file is accepted, so a path can be judged before it is created, but the folder
    // itself is not inside itself. "kjv2" starts with the same letters as "kjv", so a bare
    // comparison of beginnings would wrongly let it in. "dangling/x" is refused because its link
    // leads to the outside folder, though nothing exists there.
    const TCase cases[] = {
        {"a file inside", kjv, kjv + "kjv.idx", kjv + "kjv.idx"},
        {"a link out", kjv, kjv + "out", std::nullopt},
        {"a link in", kjv, dir.Folder() + "outside/in", kjv + "kjv.idx"},
        {"a loop", kjv, kjv + "loop", std::nullopt},
        {"a dangling link", kjv, kjv + "dangling/x", std::nullopt},
        {"missing", kjv, kjv + "sub/new.dat", kjv + "sub/new.dat"},
        {"the folder", kjv, kjv, std::nullopt},
        {"the folder without its slash", kjv, dir.Folder() + "library/kjv", std::nullopt},
        {"kjv2 beside kjv", kjv, dir.Folder() + "library/kjv2/kjv2.idx", std::nullopt},
        {"up and out", kjv, kjv + "../kjv2/kjv2.idx", std::nullopt},
        {"a folder given as a link", dir.Folder() + "kjvlink", kjv + "kjv.idx", kjv + "kjv.idx"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ResolveInFolder(c.Folder, c.Path), c.Inside) << c.Name;
}

TEST(Files, ACrashedRunsTempEntriesAreSweptAndNothingElse) {
    TTempDir dir;
    const std::string work = dir.Folder() + "Backups/";
    fs::create_directory(work);
    const std::string made = CreateTempFolder(work, ".restore-");
    // The returned folder ends in a slash, so parent_path strips that before filename gives the
    // name. The file inside means that the sweep has to delete a folder with content.
    dir.Write("Backups/" + fs::path(made).parent_path().filename().string() + "/notes/1-2.html",
              "x");
    CreateTempFile(work, ".extract-");
    // The suffix has seven characters where temporary names have six; the next name has six but
    // lacks the leading dot. Both must stay.
    dir.Write("Backups/.restore-toolong", "keep");
    dir.Write("Backups/restore-AbC123", "keep");
    dir.Write("Backups/group1.zip", "keep");
    dir.Write("outside/precious", "keep");
    // This link does match the pattern. The sweep must remove the link without going into the
    // folder it leads to.
    fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "Backups/.restore-Lnk123");

    // Three are the restore folder, the extract file and the link; what lies inside the folder
    // isn't counted.
    EXPECT_EQ(SweepTempEntries(work, {".restore-", ".extract-"}), 3);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(work)) left.push_back(e.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".restore-toolong", "group1.zip", "restore-AbC123"}));
    EXPECT_EQ(ReadWholeFile(dir.Folder() + "outside/precious"), "keep");
    // A missing folder has nothing to sweep and is no error.
    EXPECT_EQ(SweepTempEntries(dir.Folder() + "none/", {".restore-"}), 0);
}

TEST(Files, RemovingALinkLeavesItsTarget) {
    TTempDir dir;
    const std::string target = dir.Write("target", "x");
    fs::create_symlink(target, dir.Path() / "link");
    EXPECT_TRUE(RemoveFile(dir.Folder() + "link"));
    EXPECT_TRUE(FileExists(target));
    // The link is already gone, so a second removal reports false.
    EXPECT_FALSE(RemoveFile(dir.Folder() + "link"));

    dir.Write("full/x", "x");
    // A folder that still has content is refused, not emptied.
    EXPECT_FALSE(RemoveFolder(dir.Folder() + "full"));
    fs::create_directory(dir.Path() / "empty");
    EXPECT_TRUE(RemoveFolder(dir.Folder() + "empty"));
}

TEST(Files, NewFilesAreCreatedExclusively) {
    TTempDir dir;
    const std::string name = dir.Folder() + "once";
    EXPECT_TRUE(CreateNewFile(name));
    // The second call must fail because the file exists, so of two callers just one can get true.
    EXPECT_FALSE(CreateNewFile(name));
    // A missing folder gives false here, while CreateTempFile below raises an error for it.
    EXPECT_FALSE(CreateNewFile(dir.Folder() + "no/such"));

    const std::string t1 = CreateTempFile(dir.Folder(), "orimg");
    // The folder is given by Path() this time; both forms are accepted.
    const std::string t2 = CreateTempFile(dir.Path().string(), "orimg");
    EXPECT_NE(t1, t2);
    EXPECT_EQ(t1.rfind(dir.Folder() + "orimg", 0), 0u);
    EXPECT_EQ(ReadWholeFile(t2), "");
    EXPECT_THROW(CreateTempFile(dir.Folder() + "none/", "x"), EFileError);
}

TEST(Files, TempFoldersAreNewAndPrivate) {
    TTempDir dir;
    const std::string a = CreateTempFolder(dir.Folder(), ".unzip-");
    const std::string b = CreateTempFolder(dir.Path().string(), ".unzip-");
    EXPECT_NE(a, b);
    for (const std::string& folder : {a, b}) {
        EXPECT_EQ(folder.rfind(dir.Folder() + ".unzip-", 0), 0u) << folder;
        // The length is that of the folder, 7 for ".unzip-", 6 for the random part and 1 for the
        // final slash.
        EXPECT_EQ(folder.size(), dir.Folder().size() + 7 + 6 + 1) << folder;
        EXPECT_EQ(folder.back(), '/');
        EXPECT_TRUE(FolderExists(folder));
        EXPECT_TRUE(ListFolder(folder).empty());
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // Only the owner may list or enter the folder, so other users can't see what is unpacked
        // there.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    try {
        CreateTempFolder(dir.Folder() + "none/", "x-");
        ADD_FAILURE() << "a folder in a missing folder";
    } catch (const EFileError& e) {
        EXPECT_EQ(e.Code(), ENOENT);
        // The error names the pattern with its six X still in place, as no name was ever made.
        EXPECT_EQ(e.Path(), dir.Folder() + "none/x-XXXXXX");
        EXPECT_NE(std::string(e.what()).find(dir.Folder() + "none/x-XXXXXX"), std::string::npos);
    }
}

TEST(Files, TempFolderFollowsTMPDIR) {
    TTempDir dir;
    TFakeEnvironment env;
    TScopedEnvironment guard(env);
    env.Variables["TMPDIR"] = dir.Path().string();
    EXPECT_EQ(TempFolder(), dir.Folder());
    // A TMPDIR that doesn't exist is passed over for /tmp/, just like one that isn't set.
    env.Variables["TMPDIR"] = dir.Folder() + "none";
    EXPECT_EQ(TempFolder(), "/tmp/");
    env.Variables.clear();
    EXPECT_EQ(TempFolder(), "/tmp/");
}

TEST(Files, OrdinaryPathsAreOnReadyDevices) {
    TTempDir dir;
    EXPECT_TRUE(IsDeviceReady(dir.Folder()));
    // Readiness concerns the device and not the entry, so a missing name on a mounted disk is
    // ready too.
    EXPECT_TRUE(IsDeviceReady(dir.Folder() + "none"));
}

}  // namespace
}  // namespace orinthe::platform
