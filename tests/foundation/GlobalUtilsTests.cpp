/*
 * Pins down a set of free functions for file names, files and folders, length-prefixed strings,
 * text, numbers, dates and clipboard HTML. Many tests walk a table of inputs and expected results
 * and print the input when a row fails. File tests work inside temporary folders, so nothing
 * outside them is touched. Where a result depends on the environment or the clock, a fake is
 * installed through a scoped guard, and the fake is declared first so that it outlives the guard.
 * The time zone test changes the real process environment and has to put it back itself.
 */
#include "foundation/GlobalUtils.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <tuple>

#include "foundation/Containers/GlobalTypes.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;

// File names ------------------------------------------------------------------------------------

TEST(GlobalUtilsFileNames, ExtractFileTitle) {
    // The folder part goes first, up to the last slash or backslash, and the title then ends at
    // the first dot, not the last: "kjv.old.dat" gives "kjv". A dot in a folder name does not
    // count, and a name starting with a dot has an empty title.
    const std::pair<const char*, const char*> cases[] = {
        {"/lib/books/kjv.old.dat", "kjv"},
        {"kjv.dat", "kjv"},
        {"noext", "noext"},
        {"/a.b/file", "file"},
        {"C:\\Books\\nas.dat", "nas"},
        {".hidden", ""},
        {"/folder/", ""},
    };
    for (auto [name, title] : cases) EXPECT_EQ(ExtractFileTitle(name), title) << name;
}

TEST(GlobalUtilsFileNames, HasFileExt) {
    // The extension runs from the last dot and includes it, so "a.tar.gz" has ".gz" but not
    // ".tar.gz", and "dat" without its dot does not match. A name without a dot is compared as a
    // whole, which is why "readme" matches "readme" but not "".
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"a.tar.gz", ".gz", true},  {"a.tar.gz", ".tar.gz", false}, {"BOOK.DAT", ".dat", true},
        {"book.dat", "dat", false}, {"readme", "readme", true},     {"readme", "", false},
        {"x.", ".", true},
    };
    for (auto [name, ext, expected] : cases)
        EXPECT_EQ(HasFileExt(name, ext), expected) << name << " " << ext;
}

TEST(GlobalUtilsFileNames, FileMatchesMaskIgnoresCase) {
    // The mask must cover the whole name, with "?" standing for exactly one character. Unlike in a
    // Unix shell, "*" also matches a leading dot, and a backslash is an ordinary character, not an
    // escape.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"Notes.HTM", "*.htm", true}, {"a.htm", "?.htm", true},  {"ab.htm", "?.htm", false},
        {".hidden", "*", true},       {"x.dat", "*.idx", false}, {"x1.dat", "x[0-9].DAT", true},
        {"a\\b", "a\\b", true},       {"", "*", true},
    };
    for (auto [name, mask, expected] : cases)
        EXPECT_EQ(FileMatchesMask(name, mask), expected) << name << " " << mask;
}

TEST(GlobalUtilsFileNames, URLToFilePath) {
    // An empty result means the URL names no local file. Only an empty host or "localhost" is
    // accepted, and the path must be absolute. The fragment is cut off, an incomplete escape such
    // as the "%" in "100%" stays as it is, and "%00" is refused, since a NUL would end the path
    // early in system calls.
    const std::pair<const char*, const char*> cases[] = {
        {"file:///home/u/a%20b.html", "/home/u/a b.html"},
        {"FILE:///x", "/x"},
        {"file://localhost/x/y", "/x/y"},
        {"file:/x/y", "/x/y"},
        {"file:///x/page.html#top", "/x/page.html"},
        {"file:///x/100%", "/x/100%"},
        {"file://server/share/x", ""},
        {"file:relative", ""},
        {"file:///x%00y", ""},
        {"http://host/x", ""},
        {"", ""},
    };
    for (auto [url, path] : cases) EXPECT_EQ(URLToFilePath(url), path) << url;
}

TEST(GlobalUtilsFileNames, FoldersOfTheSystem) {
    platform::TFakeEnvironment env;
    platform::TScopedEnvironment guard(env);
    EXPECT_EQ(GetFontsFolder(), "/home/tester/.local/share/fonts");
    // Set after the first call, so the folder has to be worked out anew each time. The trailing
    // slash of the value must not be doubled in the result.
    env.Variables["XDG_DATA_HOME"] = "/data/";
    EXPECT_EQ(GetFontsFolder(), "/data/fonts");
    EXPECT_EQ(GetTempFolder().back(), '/');
    EXPECT_EQ(GetShortPath("/a b/long name.txt"), "/a b/long name.txt");
}

// Files and folders ----------------------------------------------------------------------------

TEST(GlobalUtilsFiles, DeleteFolderTreeRemovesHiddenEntriesAndNeverFollowsLinks) {
    TTempDir dir;
    TTempDir outside;
    outside.Write("precious/data.txt", "keep me");
    // Read-only, so that a delete which clears the flag through the link would show up in the mode
    // checked at the end.
    const std::string keptFile = outside.Write("single.txt", "keep me too");
    ::chmod(keptFile.c_str(), 0444);

    dir.Write("tree/.hidden", "x");
    dir.Write("tree/.git/config", "x");
    dir.Write("tree/a/b/c.txt", "x");
    // A read-only file inside the tree must not stop the deletion.
    const std::string readOnly = dir.Write("tree/a/ro.txt", "x");
    ::chmod(readOnly.c_str(), 0444);
    fs::create_directory_symlink(outside.Path() / "precious", dir.Path() / "tree/a/linked");
    fs::create_symlink(keptFile, dir.Path() / "tree/file-link");
    // The target does not exist, so a plain existence check, which follows links, would miss this
    // entry and leave the folder non-empty.
    fs::create_symlink("nowhere", dir.Path() / "tree/dangling");

    EXPECT_TRUE(DeleteFolderTree(dir.Folder() + "tree/"));
    // `symlink_status` looks at the entry itself, so a leftover link would be noticed too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "tree")));
    EXPECT_EQ(outside.Read("precious/data.txt"), "keep me");
    EXPECT_EQ(outside.Read("single.txt"), "keep me too");
    // The mode is read through the real path of the target. Masking with 0777 drops the file type
    // bits and leaves only the permissions.
    struct stat st {};
    ASSERT_EQ(::stat(keptFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u) << "the link's target lost its read-only flag";
}

TEST(GlobalUtilsFiles, DeleteFolderTreeOfALinkRemovesOnlyTheLink) {
    TTempDir dir;
    TTempDir outside;
    outside.Write("x.txt", "keep");
    fs::create_directory_symlink(outside.Path(), dir.Path() / "link");
    // On POSIX a trailing slash makes a path resolve through the link to the folder behind it, so
    // the slash has to be dropped before the entry is examined or removed.
    DeleteFolderTree(dir.Folder() + "link/");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "link")));
    EXPECT_EQ(outside.Read("x.txt"), "keep");
    DeleteFolderTree("");  // nothing, and certainly not the current folder
    // A missing folder must not throw; the result is left open here.
    DeleteFolderTree(dir.Folder() + "none");
}

// A sub-folder that cannot be emptied keeps the tree: that is no success.
TEST(GlobalUtilsFiles, DeleteFolderTreeReportsATreeItCouldNotRemove) {
    // Permission bits do not hold root back, so the locked folder below would be emptied and the
    // test would fail for no good reason.
    if (geteuid() == 0) GTEST_SKIP() << "root removes anything";
    TTempDir dir;
    dir.Write("tree/gone.txt", "x");
    dir.Write("tree/locked/kept.txt", "x");
    ::chmod((dir.Folder() + "tree/locked").c_str(), 0555);
    // Removing an entry needs write permission on its folder, which mode 0555 takes away from
    // "locked". The deletion still goes on with the rest: "gone.txt" disappears although the call
    // reports failure, so false does not mean the tree is untouched.
    EXPECT_FALSE(DeleteFolderTree(dir.Folder() + "tree/"));
    EXPECT_TRUE(fs::exists(dir.Path() / "tree/locked/kept.txt"));
    EXPECT_FALSE(fs::exists(dir.Path() / "tree/gone.txt"));
    ::chmod((dir.Folder() + "tree/locked").c_str(), 0755);
    // With write permission back, the same call finishes the job on the half-deleted tree.
    EXPECT_TRUE(DeleteFolderTree(dir.Folder() + "tree/"));
}

TEST(GlobalUtilsFiles, CopyFileOntoItselfLeavesItAsItIs) {
    TTempDir dir;
    const std::string name = dir.Write("book.dat", "contents");
    // The same file is reached by its own name, by a path with "./" and through a link. Comparing
    // the path texts would miss the last two, and opening the target for writing would then empty
    // the source before it was read.
    fs::create_symlink(name, dir.Path() / "alias.dat");
    EXPECT_TRUE(CopyFileTo(name, name, true));
    EXPECT_TRUE(CopyFileTo(name, dir.Folder() + "./book.dat", false));
    EXPECT_TRUE(CopyFileTo(dir.Folder() + "alias.dat", name, false));
    EXPECT_EQ(dir.Read("book.dat"), "contents");
}

TEST(GlobalUtilsFiles, CopyFileTo) {
    TTempDir dir;
    const std::string source = dir.Write("src.ini", "new");
    // Longer than the new contents, so that bytes left over from the old file would show.
    const std::string target = dir.Write("dst.ini", "old and longer");
    SetReadOnly(target, true);
    // A whole second far in the past: it survives file systems with coarse time stamps and cannot
    // be mistaken for the time of the copy.
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(1'200'000'000));
    platform::SetFileDate(source, date);

    // A missing source is reported before the target is touched, so the old contents survive.
    EXPECT_FALSE(CopyFileTo(dir.Folder() + "none.ini", target, true));
    EXPECT_EQ(dir.Read("dst.ini"), "old and longer");

    // The read-only target is replaced and is writable afterwards, and it takes over the date of
    // the source.
    EXPECT_TRUE(CopyFileTo(source, target, true));
    EXPECT_EQ(dir.Read("dst.ini"), "new");
    EXPECT_EQ(platform::FileDate(target), date);
    EXPECT_FALSE(platform::IsReadOnly(target));
    EXPECT_FALSE(CopyFileTo(dir.Folder(), target, false)) << "a folder is no source file";
    // Failures are told apart: a source that is missing or is a folder gives false, while a target
    // that cannot be created throws.
    EXPECT_THROW(CopyFileTo(source, dir.Folder() + "none/x.ini", false), platform::EFileError);
}

TEST(GlobalUtilsFiles, CopyFileIfOlder) {
    TTempDir dir;
    const std::string source = dir.Write("a.set", "source");
    const std::string target = dir.Folder() + "b.set";
    const auto t0 = std::chrono::system_clock::time_point(std::chrono::seconds(1'300'000'000));
    // The source is dated one hour after `t0`, so a target dated `t0` is older and one dated `t1`
    // is equally old.
    const auto t1 = t0 + std::chrono::hours(1);
    platform::SetFileDate(source, t1);

    EXPECT_TRUE(CopyFileIfOlder(source, t1, target));  // missing target counts as older
    EXPECT_EQ(dir.Read("b.set"), "source");
    EXPECT_EQ(platform::FileDate(target), t1);

    dir.Write("b.set", "newer here");
    // Writing the file gave it the current time, so the date is set back to make both equal.
    platform::SetFileDate(target, t1);
    // True means the target is up to date, not that a copy took place: here nothing is copied and
    // the result is still true.
    EXPECT_TRUE(CopyFileIfOlder(source, t1, target));  // same date: not copied
    EXPECT_EQ(dir.Read("b.set"), "newer here");

    // One hour older than the source, so this time the contents are replaced.
    platform::SetFileDate(target, t0);
    EXPECT_TRUE(CopyFileIfOlder(source, t1, target));
    EXPECT_EQ(dir.Read("b.set"), "source");
}

TEST(GlobalUtilsFiles, LoadAndSaveFileString) {
    TTempDir dir;
    const std::string name = dir.Folder() + "page.html";
    // The length is given because the text holds a NUL: 3 + 1 + 4 = 8 bytes. Without it the string
    // would end after "<p>", and the test would not show that the files are handled as raw bytes.
    SaveFileString(name, std::string("<p>\0</p>", 8));
    EXPECT_EQ(LoadFileString(name), std::string("<p>\0</p>", 8));
    // Saving over the longer page has to cut the file down to nothing. An empty file loads as "",
    // whereas a missing one throws, so callers can tell the two apart.
    SaveFileString(name, "");
    EXPECT_EQ(LoadFileString(name), "");
    EXPECT_THROW(LoadFileString(dir.Folder() + "none"), platform::EFileError);
    EXPECT_THROW(SaveFileString(dir.Folder() + "none/x", "x"), platform::EFileError);
}

TEST(GlobalUtilsFiles, ReadOnlyAndForceDelete) {
    TTempDir dir;
    const std::string name = dir.Write("f.txt", "x");
    SetReadOnly(name, true);
    EXPECT_TRUE(platform::IsReadOnly(name));
    // Setting the flag twice leaves it set; it is not toggled.
    SetReadOnly(name, true);
    EXPECT_TRUE(platform::IsReadOnly(name));
    // The file is still read-only here, and the forced delete must remove it all the same. The
    // second call returns false because nothing is left to delete.
    EXPECT_TRUE(ForceDeleteFile(name));
    EXPECT_FALSE(fs::exists(name));
    EXPECT_FALSE(ForceDeleteFile(name));
    SetReadOnly(name, true);  // a missing file is no error
}

TEST(GlobalUtilsFiles, ShellDeleteFilesWithWildcards) {
    TTempDir dir;
    dir.Write("cache/a.HTM", "x");
    dir.Write("cache/b.htm", "x");
    // Brackets in a file name are plain characters; only those in the pattern form a set.
    dir.Write("cache/c[1].htm", "x");
    dir.Write("cache/keep.txt", "x");
    // A folder whose name matches goes too, together with what it holds.
    dir.Write("cache/sub.htm/inner", "x");

    EXPECT_TRUE(ShellDeleteFiles(dir.Folder() + "cache/*.htm"));
    // Just one entry may be left, so the comparison does not depend on the order in which the
    // folder is listed.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir.Path() / "cache"))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});

    dir.Write("cache/noext", "x");
    // "*.*" also takes names without a dot, such as "noext", although the mask read literally asks
    // for one.
    EXPECT_TRUE(ShellDeleteFiles(dir.Folder() + "cache/*.*"));
    EXPECT_TRUE(fs::is_empty(dir.Path() / "cache"));

    dir.Write("desk/one/options.ini", "x");
    // Without a wildcard the path names a single entry, here a folder that goes with its contents.
    EXPECT_TRUE(ShellDeleteFiles(dir.Folder() + "desk/one"));
    EXPECT_FALSE(fs::exists(dir.Path() / "desk/one"));
    // A plain name that does not exist is a failure, but a wildcard that matches nothing is a
    // success, as there was nothing to do.
    EXPECT_FALSE(ShellDeleteFiles(dir.Folder() + "desk/none"));
    EXPECT_TRUE(ShellDeleteFiles(dir.Folder() + "desk/*.none"));
}

TEST(GlobalUtilsFiles, ShellDeleteFilesRefusesRelativePatterns) {
    // A relative pattern would delete in whatever folder is current at the time, and "/" or "//"
    // would mean the root. These count as errors of the program and throw instead of returning
    // false.
    for (const char* pattern : {"*.htm", "", "cache/*.htm", "/", "//"})
        EXPECT_THROW(ShellDeleteFiles(pattern), EInternalException) << pattern;
}

TEST(GlobalUtilsFiles, IsFolderWritable) {
    TTempDir dir;
    // Takes a name in the style of a probe file, so that a check which writes without looking
    // would overwrite it. Afterwards the file must be unchanged and no "testfile.001" may be left
    // behind.
    dir.Write("testfile.000", "someone else's");
    EXPECT_TRUE(IsFolderWritable(dir.Folder()));
    EXPECT_TRUE(IsFolderWritable(dir.Path().string()));
    EXPECT_EQ(dir.Read("testfile.000"), "someone else's");
    EXPECT_FALSE(fs::exists(dir.Path() / "testfile.001"));
    EXPECT_FALSE(IsFolderWritable(dir.Folder() + "none/"));
}

TEST(GlobalUtilsFiles, TempFilesAndDrives) {
    TTempDir dir;
    platform::TFakeEnvironment env;
    platform::TScopedEnvironment guard(env);
    // The guard makes the temporary folder resolve to this test's own folder, so the files made
    // below are removed along with it.
    env.Variables["TMPDIR"] = dir.Path().string();
    const std::string name = MakeTempFileName("orimg");
    // `rfind` with position 0 tests for a prefix: it looks at the start only and gives 0 on a
    // match.
    EXPECT_EQ(name.rfind(dir.Folder() + "orimg", 0), 0u);
    // The file is created together with the name, which keeps a later call from handing out the
    // same one.
    EXPECT_TRUE(fs::is_regular_file(name));
    EXPECT_NE(MakeTempFileName("orimg"), name);
    EXPECT_TRUE(IsDriveReady(dir.Folder()));
    // Readiness concerns the drive, not the folder, so a missing folder still counts as ready.
    EXPECT_TRUE(IsDriveReady(dir.Folder() + "none"));
}

// Stream strings -------------------------------------------------------------------------------

TEST(GlobalUtilsStreamStrings, LittleEndianLengthThenBytes) {
    std::ostringstream out(std::ios::binary);
    WriteStreamString(out, "abc");
    WriteStreamString(out, "");
    // Each string is a two-byte length, low byte first, then its bytes: 2 + 3 for "abc" and 2 for
    // the empty one make 7. The literal is split because "abc" are hex digits and would otherwise
    // be taken into the escape before them.
    EXPECT_EQ(out.str(), std::string("\x03\x00"
                                     "abc"
                                     "\x00\x00",
                                     7));

    // 65535 is the greatest length two bytes can hold.
    const std::string longest(65535, 'z');
    WriteStreamString(out, longest);
    std::istringstream in(out.str(), std::ios::binary);
    // Each read stops right behind its own string, so the strings have to be read back in the
    // order they were written.
    EXPECT_EQ(ReadStreamString(in), "abc");
    EXPECT_EQ(ReadStreamString(in), "");
    EXPECT_EQ(ReadStreamString(in), longest);
}

TEST(GlobalUtilsStreamStrings, TooLongTextRaisesAndWritesNothing) {
    std::ostringstream out(std::ios::binary);
    // One character more than fits: in two bytes the length 65536 would become 0. The length must
    // be checked before any output, or the stream would be left with half a record.
    EXPECT_THROW(WriteStreamString(out, std::string(65536, 'x')), EInternalException);
    EXPECT_EQ(out.str(), "");
}

TEST(GlobalUtilsStreamStrings, TruncatedStreamsRaise) {
    // The three cuts are no length at all, one byte of the length, and a length of 5 followed by
    // only 3 bytes of text. None may return a shortened string.
    for (const std::string& bytes : {std::string(), std::string("\x05", 1),
                                     std::string("\x05\x00"
                                                 "abc",
                                                 5)}) {
        std::istringstream in(bytes, std::ios::binary);
        EXPECT_THROW(ReadStreamString(in), EStreamError) << bytes.size();
    }
}

// Text -----------------------------------------------------------------------------------------

TEST(GlobalUtilsText, StripQuotes) {
    // One quote is taken off each end, and the two may be of different kinds. Both ends must have
    // one and something must stand between them, so a bare pair of quotes stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"'abc\"", "abc"}, {"\"a\"", "a"}, {"\"\"", "\"\""}, {"'", "'"},
        {"abc", "abc"},    {"'ab", "'ab"}, {"", ""},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(StripQuotes(text), expected) << text;
}

TEST(GlobalUtilsText, SmallTextHelpers) {
    // Only the space character is removed; the tab stays.
    EXPECT_EQ(RemoveSpaces(" 4111 1111\t1 "), "41111111\t1");
    // Each ampersand is doubled on its own, so a pair that is already doubled becomes four.
    EXPECT_EQ(DoubleAmpersands("Tom & Jerry &&"), "Tom && Jerry &&&&");
    EXPECT_EQ(platform::IncludeTrailingSlash("http://h/x"), "http://h/x/");
    EXPECT_EQ(platform::IncludeTrailingSlash("http://h/x/"), "http://h/x/");
    EXPECT_EQ(platform::IncludeTrailingSlash(""), "/");

    // The cut is at the first "<br>" in lower case. "<BR>" is not recognised, so "a<BR>b<br>c"
    // keeps everything before the second break.
    std::vector<std::string> lines = {"one<br>two", "none", "<br>", "a<BR>b<br>c"};
    CutLinesAtBreak(lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "none", "", "a<BR>b"}));
}

TEST(GlobalUtilsText, HasClassTakesWholeClassesApartByHtmlSpace) {
    struct Case {
        const char* classes;
        const char* name;
        bool has;
    } cases[] = {
        {"bkmk", "bkmk", true},          {"a BKMK b", "bkmk", true},
        {"a\tbkmk\n", "bkmk", true},     {"\f bkmk\r", "bkmk", true},
        {"bkmkx", "bkmk", false},        {"xbkmk", "bkmk", false},
        {"", "bkmk", false},             {"   ", "bkmk", false},
        {"a\vbkmk", "bkmk", false},  // not HTML white space: one class "a\vbkmk"
    };
    // Names are compared as whole words between separators, ignoring case, so neither "bkmkx" nor
    // "xbkmk" has the class "bkmk".
    for (const Case& c : cases) EXPECT_EQ(HasClass(c.classes, c.name), c.has) << c.classes;
}

TEST(GlobalUtilsText, Trimmed) {
    // Control characters below the space are trimmed as well, but 0x7F is not. Where `char` is
    // signed, 0xA0 is negative, so a comparison without a cast to unsigned would wrongly take it
    // for a blank.
    const std::pair<const char*, const char*> cases[] = {
        {" \t a b \r\n", "a b"},
        {"", ""},
        {" \x01 ", ""},
        {"x", "x"},
        // Bytes above 127 are letters of the text, not blanks.
        {"\xA0x\xA0", "\xA0x\xA0"},
        {" \x7F ", "\x7F"},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(Trimmed(text), expected) << text;
}

TEST(GlobalUtilsText, FormatTextFillsTheFirstPlaceholder) {
    // This is no printf: only the first "%s" is replaced, and "%d" or a lone "%" is plain text.
    // The inserted value is not searched again, so filling "%s!" with "%s" gives "%s!" and ends
    // there.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"%s", "a.zip", "a.zip"},
        {"%s is missing.", "kjv", "kjv is missing."},
        {"The error was:\r\n%s", "disk full", "The error was:\r\ndisk full"},
        {"Open \"%s\"?", "", "Open \"\"?"},
        {"%s and %s", "one", "one and %s"},
        {"%d of %s", "set", "%d of set"},
        {"%s!", "%s", "%s!"},
        // Without a placeholder the text comes back as it is.
        {"No name here.", "x", "No name here."},
        {"100% done", "x", "100% done"},
        {"", "x", ""},
    };
    for (auto [format, value, expected] : cases)
        EXPECT_EQ(FormatText(format, value), expected) << format;
}

// The blank rules side by side: each caller keeps the one its format was written for.
TEST(GlobalUtilsText, BlankRulesSideBySide) {
    // The rules differ on few characters: spaces and tabs are common to all four, XML adds CR and
    // LF, and HTML adds form feed to those. `IsBlankChar` takes everything up to the space,
    // including NUL and vertical tab.
    struct Case {
        char c;
        bool blankChar, spaceOrTab, xmlSpace, htmlSpace;
    } cases[] = {
        {' ', true, true, true, true},        {'\t', true, true, true, true},
        {'\r', true, false, true, true},      {'\n', true, false, true, true},
        {'\f', true, false, false, true},     {'\v', true, false, false, false},
        {'\x01', true, false, false, false},  {'\0', true, false, false, false},
        {'a', false, false, false, false},    {'\x7F', false, false, false, false},
        {'\xA0', false, false, false, false},
    };
    for (const Case& c : cases) {
        // Printed as a number, since control characters would be unreadable in a failure message;
        // the cast makes 0xA0 show as 160, not as a negative value.
        const int code = static_cast<unsigned char>(c.c);
        EXPECT_EQ(IsBlankChar(c.c), c.blankChar) << code;
        EXPECT_EQ(IsSpaceOrTab(c.c), c.spaceOrTab) << code;
        EXPECT_EQ(IsXmlSpace(c.c), c.xmlSpace) << code;
        EXPECT_EQ(IsHtmlSpace(c.c), c.htmlSpace) << code;
    }
}

TEST(GlobalUtilsText, TrimRulesSideBySide) {
    // Trimming stops at the first character its rule does not know. For " \r\n" the rule for
    // spaces and tabs removes the space and then stops at CR, leaving "\r\n". Only the last rule
    // removes the no-break space, the byte pair C2 A0 in UTF-8, and it has to take both bytes
    // together.
    struct Case {
        const char* text;
        const char* blankChars;
        const char* spacesAndTabs;
        const char* xmlSpace;
        const char* htmlSpace;
        const char* noBreakSpaces;
    } cases[] = {
        {"", "", "", "", "", ""},
        {" ", "", "", "", "", ""},
        {" \r\n", "", "\r\n", "", "", ""},
        {"\t a b \t", "a b", "a b", "a b", "a b", "a b"},
        {"\r\na\r\n", "a", "\r\na\r\n", "a", "a", "a"},
        {"\fa\f", "a", "\fa\f", "\fa\f", "a", "a"},
        {"\x01 a", "a", "\x01 a", "\x01 a", "\x01 a", "a"},
        {"\xC2\xA0 a \xC2\xA0", "\xC2\xA0 a \xC2\xA0", "\xC2\xA0 a \xC2\xA0", "\xC2\xA0 a \xC2\xA0",
         "\xC2\xA0 a \xC2\xA0", "a"},
        {" \xC2\xA0 ", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0", ""},
        // A lone lead byte is no no-break space.
        {"\xC2 a", "\xC2 a", "\xC2 a", "\xC2 a", "\xC2 a", "\xC2 a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TrimBlankChars(c.text), c.blankChars) << c.text;
        // `Trimmed` must agree with `TrimBlankChars` on every row.
        EXPECT_EQ(Trimmed(c.text), c.blankChars) << c.text;
        EXPECT_EQ(TrimSpacesAndTabs(c.text), c.spacesAndTabs) << c.text;
        EXPECT_EQ(TrimXmlSpace(c.text), c.xmlSpace) << c.text;
        EXPECT_EQ(TrimHtmlSpace(c.text), c.htmlSpace) << c.text;
        EXPECT_EQ(TrimBlanksAndNoBreakSpaces(c.text), c.noBreakSpaces) << c.text;
    }
}

// The placeholder fills side by side. "Twice" is FormatText applied twice, which fills a "%s"
// that the first value brought in; the two-value FormatText does not.
TEST(GlobalUtilsText, PlaceholderRulesSideBySide) {
    // For "%s and %s" the two-value form goes on behind the text it inserted and gives "%s and B".
    // Applied twice, the second call starts again from the left, finds the inserted "%s" and gives
    // "B and %s". A value with no placeholder left for it is dropped.
    struct Case {
        const char* format;
        const char* pair;    // FormatText(format, "%s", "B")
        const char* twice;   // FormatText(FormatText(format, "%s"), "B")
        const char* number;  // FormatNumber(format, -7)
        const char* other;   // FillPlaceholder(format, "%k", "K")
    } cases[] = {
        {"", "", "", "", ""},
        {"%s", "%s", "B", "%s", "%s"},
        {"%s and %s", "%s and B", "B and %s", "%s and %s", "%s and %s"},
        {"%d of %d", "%d of %d", "%d of %d", "-7 of %d", "%d of %d"},
        {"%k %d %s", "%k %d %s", "%k %d B", "%k -7 %s", "K %d %s"},
        {"100%", "100%", "100%", "100%", "100%"},
        {"%", "%", "%", "%", "%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatText(c.format, "%s", "B"), c.pair) << c.format;
        EXPECT_EQ(FormatText(FormatText(c.format, "%s"), "B"), c.twice) << c.format;
        EXPECT_EQ(FormatNumber(c.format, -7), c.number) << c.format;
        EXPECT_EQ(FillPlaceholder(c.format, "%k", "K"), c.other) << c.format;
    }
    EXPECT_EQ(FormatText("%s, %s.", "one", "two"), "one, two.");
    // 5 times 2 to the 32nd is 21474836480, too large for 32 bits, so a narrower number type would
    // give a wrong text.
    EXPECT_EQ(FormatNumber("%d bytes", int64_t{5} << 32), "21474836480 bytes");
}

TEST(GlobalUtilsText, HexValue) {
    // The refused characters include the direct neighbours of each range: "/" and ":" around the
    // digits, "@" and "G", "`" and "g" around the letters. 0xC1 is "A" with the top bit set, which
    // code that masks the byte would accept.
    const std::pair<char, int> cases[] = {
        {'0', 0},  {'9', 9},  {'a', 10}, {'F', 15}, {'f', 15}, {'g', -1},  {'G', -1},
        {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}, {'\xC1', -1},
    };
    for (auto [c, value] : cases) EXPECT_EQ(HexValue(c), value) << c;
}

TEST(GlobalUtilsText, PercentRulesSideBySide) {
    // A "%" without two hex digits behind it stays, and reading goes on with the next character,
    // so "%%41" gives "%A". In form text a plus is a space, but "%2B" must remain a plus; turning
    // pluses into spaces after decoding would lose it.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        // text, PercentDecode, FormURLDecode
        {"", "", ""},          {"a+b", "a+b", "a b"},          {"%41%62", "Ab", "Ab"},
        {"%2B", "+", "+"},     {"%2b+%20", "++ ", "+  "},      {"%4", "%4", "%4"},
        {"%", "%", "%"},       {"%zz%4g", "%zz%4g", "%zz%4g"}, {"%%41", "%A", "%A"},
        {"a%2", "a%2", "a%2"},
    };
    for (auto [text, percent, form] : cases) {
        EXPECT_EQ(PercentDecode(text), percent) << text;
        EXPECT_EQ(FormURLDecode(text), form) << text;
    }
    EXPECT_EQ(PercentDecode("%00"), std::string(1, '\0'));
}

TEST(GlobalUtilsText, ExtractTokens) {
    struct Case {
        const char* text;
        int32_t count;
        std::vector<std::string> lines;
    };
    // The count covers tokens that are not empty, while empty ones are still added as lines:
    // "a,,b" counts 2 but adds 3. A separator at the very end adds nothing, yet a space behind it
    // is enough to add an empty line. Leading spaces of a token are skipped, trailing ones kept.
    const Case cases[] = {
        {"", 0, {}},
        {"a, b ,c", 3, {"a", "b ", "c"}},
        {"a,,b", 2, {"a", "", "b"}},
        {"a,", 1, {"a"}},
        {"a, ", 1, {"a", ""}},
        {"one\r\ntwo\nthree", 3, {"one", "two", "three"}},
        {"  lead;\r\n", 1, {"lead", ""}},
    };
    for (const auto& c : cases) {
        // Already holds a line, to show that tokens are appended and the list is not cleared.
        std::vector<std::string> lines = {"kept"};
        EXPECT_EQ(ExtractTokens(",;", " ", c.text, lines), c.count) << c.text;
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(lines, expected) << c.text;
    }
}

TEST(GlobalUtilsText, FormURLEncode) {
    EXPECT_EQ(FormURLEncode("a b&c"), "a+b%26c");
    // The byte must be treated as unsigned; sign extension would give a longer and wrong hex
    // number.
    EXPECT_EQ(FormURLEncode("\xE9"), "%E9");
    EXPECT_EQ(FormURLEncode("AZaz09!$'()*-.@_"), "AZaz09!$'()*-.@_");
    // "~" is encoded here, although many URL encoders let it pass. The hex digits are upper case.
    EXPECT_EQ(FormURLEncode("=/?%+~\n"), "%3D%2F%3F%25%2B%7E%0A");
    EXPECT_EQ(FormURLEncode(std::string("\0", 1)), "%00");
}

TEST(GlobalUtilsText, SortURLParams) {
    // The text is split at the first "?" and then at each "&", so a later "?" belongs to a value.
    // Empty parameters vanish. Sorting and the search for duplicates ignore case and the first
    // spelling stays: "B=1&a=2&b=1" becomes "a=2&B=1".
    const std::pair<const char*, const char*> cases[] = {
        {"page.asp?b=2&a=1&b=2", "page.asp?a=1&b=2"},
        {"page.asp?", "page.asp?"},
        {"page.asp", "page.asp"},
        {"p?b=1&&a=2&", "p?a=2&b=1"},
        {"p?B=1&a=2&b=1", "p?a=2&B=1"},
        {"p?x=1?y=2&a", "p?a&x=1?y=2"},
    };
    for (auto [url, expected] : cases) EXPECT_EQ(SortURLParams(url), expected) << url;
}

TEST(GlobalUtilsText, IsValidEmailAddress) {
    // A rough check of form only: text before an "@", and behind it a dot with text on both sides.
    // A second "@" or an extra dot at the end does not matter.
    const std::pair<const char*, bool> cases[] = {
        {"name@host.org", true}, {"@host.org", false},  {"name@", false},
        {"name@.org", false},    {"name@host.", false}, {"name@host", false},
        {"a@b.c.", true},        {"a@b@c.d", true},     {"", false},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(IsValidEmailAddress(text), expected) << text;
}

TEST(GlobalUtilsText, IsValidCardNumber) {
    // This is the Luhn check: from the right, every second digit is doubled, less 9 if above 9,
    // and the sum must be divisible by 10. "79927398713" gives 70; ending in 0 it gives 67 and
    // fails. No digits give 0, which passes, so callers must rule out empty input themselves.
    const std::pair<const char*, bool> cases[] = {
        {"4111 1111 1111 1111", true},
        {"4111111111111112", false},
        {"79927398713", true},
        {"79927398710", false},
        {"0", true},
        {"", true},
        {"   ", true},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(IsValidCardNumber(text), expected) << text;
    // Spaces are skipped, but any other non-digit throws instead of giving false.
    EXPECT_THROW(IsValidCardNumber("4111-1111-1111-1111"), std::invalid_argument);
    try {
        IsValidCardNumber("4111-1111");
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string(e.what()).find("4111"), std::string::npos)
            << "the card number must not appear in the message";
    }
}

// Numbers, dates and prices --------------------------------------------------------------------

TEST(GlobalUtilsNumbers, FormatFileSize) {
    // Values are cut off, not rounded. KB ends at 1000 KB, and an MB here is 1000 times 1024
    // bytes, so 1'024'000 is "1 MB" and 5'000'000'000 gives 4882.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0 bytes"},        {1023, "1023 bytes"}, {1024, "1 KB"},
        {1'023'999, "999 KB"}, {1'024'000, "1 MB"},  {5'000'000'000, "4882 MB"},
    };
    for (auto [n, text] : cases) EXPECT_EQ(FormatFileSize(n), text) << n;
}

TEST(GlobalUtilsNumbers, ParseDecimalReadsTheWholeText) {
    // The smallest value is written as a subtraction because 2147483648 does not fit an `int`, so
    // the plain literal would have a wider type.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"0", 0},
        {"007", 7},
        {"-12", -12},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"12abc", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(ParseDecimal<int32_t>(text), expected) << text;
    EXPECT_EQ(ParseDecimal<int64_t>("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseDecimal<int64_t>("9223372036854775808"), std::nullopt);
    // A minus sign is refused for an unsigned type and does not wrap round to the greatest value.
    EXPECT_EQ(ParseDecimal<uint32_t>("-1"), std::nullopt);
    EXPECT_EQ(ParseDecimal<uint32_t>("4294967295"), UINT32_MAX);
}

TEST(GlobalUtilsNumbers, ParseDecimalIntegerAlsoTakesAPlus) {
    // Just one sign is allowed. "+-5" is the row to watch: removing the plus and parsing the rest
    // would wrongly give -5.
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"+5", 5},
        {"-5", -5},
        {"42", 42},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"++5", std::nullopt},
        {"+", std::nullopt},
        {" 5", std::nullopt},
        {"5x", std::nullopt},
        {"+2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(ParseDecimalInteger(text), expected) << text;
}

TEST(GlobalUtilsNumbers, ParseDigitsTakesUpToEighteenDigits) {
    // Any number of 18 digits fits into 64 bits, so this limit rules out overflow. It also refuses
    // some values that would fit, such as 1 followed by 18 zeros, and leading zeros count towards
    // it.
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"0", 0},
        {"123", 123},
        {std::string(18, '9'), 999'999'999'999'999'999},
        {"0" + std::string(17, '9'), 99'999'999'999'999'999},
        {"1" + std::string(18, '0'), std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1a", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseDigits(text), expected) << text;
}

TEST(GlobalUtilsNumbers, ParseNumberPair) {
    // The first separator splits the text, so "5--3" gives 5 and -3, while "-1-5" has an empty
    // first side and fails. If either side is bad, both numbers become -1.
    const std::tuple<const char*, int32_t, int32_t> cases[] = {
        {"12-7", 12, 7},
        {"3:4", 3, 4},
        {"1-2:3", -1, -1},
        {"17", -1, -1},
        {"", -1, -1},
        {"-1-5", -1, -1},
        {"5--3", 5, -3},
        {"a-1", -1, -1},
        {"1-", -1, -1},
        {"1- 2", -1, -1},
        {"2147483647-0", 2147483647, 0},
        {"2147483648-0", -1, -1},
    };
    for (auto [text, first, second] : cases)
        EXPECT_EQ(ParseNumberPair(text), (TNumberPair{first, second})) << text;
    // The second side is read from at most 255 characters.
    EXPECT_EQ(ParseNumberPair("1-" + std::string(254, '0') + "x"), (TNumberPair{-1, -1}));
    // Here the "x" is character 256 of the second side and is cut off, which leaves only zeros; in
    // the line before it was character 255 and still spoiled the number.
    EXPECT_EQ(ParseNumberPair("1-" + std::string(255, '0') + "x"), (TNumberPair{1, 0}));
}

TEST(GlobalUtilsNumbers, NumberPairToText) {
    EXPECT_EQ(NumberPairToText({12, 7}, '-'), "12-7");
    EXPECT_EQ(NumberPairToText({-1, 30}, ':'), "-1:30");
}

TEST(GlobalUtilsNumbers, SortPairs) {
    // The fixed seed gives the same numbers on each run. There are 20 times 20 = 400 different
    // pairs, so 500 entries are bound to contain duplicates.
    std::mt19937 random(7);
    std::vector<TNumberPair> pairs;
    for (int i = 0; i < 500; ++i)
        pairs.push_back({static_cast<int32_t>(random() % 20), static_cast<int32_t>(random() % 20)});
    auto expected = pairs;
    auto byBoth = [](const TNumberPair& a, const TNumberPair& b) {
        // The sign of the difference gives the order. Subtracting cannot overflow here, as the
        // values lie between 0 and 19.
        return a.First != b.First ? a.First - b.First : a.Second - b.Second;
    };
    std::sort(expected.begin(), expected.end(),
              [&](const TNumberPair& a, const TNumberPair& b) { return byBoth(a, b) < 0; });
    SortPairs(pairs, byBoth);
    // Pairs that compare equal are identical, so a different order among them cannot make the
    // results differ.
    EXPECT_EQ(pairs, expected);

    std::vector<TNumberPair> none;
    SortPairs(none, byBoth);
    // A compare function that contradicts itself gives some order, but never reads past the end.
    SortPairs(pairs, [&](const TNumberPair&, const TNumberPair&) {
        // Gives -1, 0 or 1 at random. With `std::sort` such a comparison would be undefined
        // behaviour, so `SortPairs` needs bounds of its own.
        return static_cast<int>(random() % 3) - 1;
    });
    SortPairs(pairs, [](const TNumberPair&, const TNumberPair&) { return -1; });
    SortPairs(pairs, [](const TNumberPair&, const TNumberPair&) { return 1; });
    EXPECT_EQ(pairs.size(), 500u);
}

TEST(GlobalUtilsNumbers, StrToCurrUS) {
    // No good row produces this odd value, so it shows that the fallback itself was returned.
    const TCurrency fallback = TCurrency::FromScaled(-7);
    // Amounts are kept in ten-thousandths: "1,234.50" is 12'345'000. A fifth decimal rounds, so
    // "0.00005" becomes 1 and "0.00004" becomes 0. The last row is the greatest amount 64 bits can
    // hold.
    const std::pair<const char*, int64_t> cases[] = {
        {"1,234.50", 12'345'000},
        {"  12.5 ", 125'000},
        {"-3", -30'000},
        {"+0.99", 9'900},
        {".5", 5'000},
        {"5.", 50'000},
        {"0.00005", 1},
        {"0.00004", 0},
        {"1,000,000", 10'000'000'000},
        {"922337203685477.5807", 9'223'372'036'854'775'807},
    };
    for (auto [text, scaled] : cases)
        EXPECT_EQ(StrToCurrUS(text, fallback).Scaled(), scaled) << text;
    // Commas must stand between digits. The long number fits 64 bits as it is but not after
    // scaling by 10'000, and the last one is a single unit too large; both must give the fallback,
    // not an overflowed amount.
    for (const char* bad : {"", "abc", "1.2.3", ",5", "5,", "1,,0", "1 000", "$5", "1e3",
                            "9223372036854775807", "922337203685477.5808"})
        EXPECT_EQ(StrToCurrUS(bad, fallback), fallback) << bad;
}

TEST(GlobalUtilsNumbers, FormatPrice) {
    // Cents are rounded from ten-thousandths: 50 gives 0.01 and 49 gives 0.00. An amount that
    // rounds to zero loses its minus sign. INT64_MIN has no positive counterpart in 64 bits, so
    // simply negating it before formatting would overflow.
    const std::tuple<bool, int64_t, const char*> cases[] = {
        {true, 12'345'000, "$1,234.50"},
        {false, 0, "0.00"},
        {true, 50, "$0.01"},
        {false, 49, "0.00"},
        {false, -12'345'000, "-1,234.50"},
        {true, -10'000, "$-1.00"},
        {false, -49, "0.00"},
        {false, 1'234'567'890'000, "123,456,789.00"},
        {false, INT64_MIN, "-922,337,203,685,477.58"},
    };
    for (auto [dollar, scaled, text] : cases)
        EXPECT_EQ(FormatPrice(dollar, TCurrency::FromScaled(scaled)), text) << scaled;
    // The first mark groups the thousands, the second stands before the cents.
    EXPECT_EQ(FormatPrice(false, TCurrency::FromScaled(12'345'678'900), {".", ","}),
              "1.234.567,89");
    EXPECT_EQ(FormatPriceText("1,234.5"), "$1,234.50");
    // Text that is no amount is shown as zero.
    EXPECT_EQ(FormatPriceText("n/a"), "$0.00");
}

TEST(GlobalUtilsNumbers, GetMillisecondsFollowsTheClock) {
    platform::TManualClock clock;
    platform::TScopedClock guard(clock);
    const int64_t start = GetMilliseconds();
    // 2'500'400 microseconds are 2500.4 milliseconds; the fraction is dropped. Time moves only
    // through `Advance`, so the result is exact.
    clock.Advance(std::chrono::microseconds(2'500'400));
    EXPECT_EQ(GetMilliseconds() - start, 2500);
}

TEST(GlobalUtilsNumbers, UTCToLocalTime) {
    const char* oldTZ = std::getenv("TZ");
    // Copied at once, because the pointer from `getenv` may no longer be valid after `setenv`.
    // Later `oldTZ` only tells whether the variable was set.
    const std::string saved = oldTZ ? oldTZ : "";
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ::tzset();
    using namespace std::chrono;
    // One date on each side of daylight saving: the zone is five hours behind UTC in winter and
    // four in summer. The milliseconds must survive the conversion.
    const auto winter = sys_days{2024y / January / 15} + 12h + 30min + 250ms;
    const auto summer = sys_days{2024y / July / 15} + 12h;
    EXPECT_EQ(UTCToLocalTime(winter).time_since_epoch(), winter.time_since_epoch() - 5h);
    EXPECT_EQ(UTCToLocalTime(summer).time_since_epoch(), summer.time_since_epoch() - 4h);
    // The zero time point stays zero and is not shifted by the zone offset.
    EXPECT_EQ(UTCToLocalTime(system_clock::time_point{}), TLocalTime{});
    // Other tests in this process share the variable, so its old state is restored, and an unset
    // one is unset again instead of being left empty.
    if (oldTZ)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

TEST(GlobalUtilsNumbers, GetOSNameNamesTheKernel) {
    const std::string name = GetOSName();
    EXPECT_EQ(name.rfind("Linux ", 0), 0u) << name;
}

// Clipboard ------------------------------------------------------------------------------------

int OffsetField(const std::string& text, const std::string& field) {
    // The fields hold nine digits and a line end, so filling in an offset does not change the
    // length of the header. "000000180" is read as decimal 180 despite its leading zeros.
    auto at = text.find(field + ":");
    EXPECT_NE(at, std::string::npos) << field;
    const std::string digits = text.substr(at + field.size() + 1, 9);
    EXPECT_EQ(text.substr(at + field.size() + 10, 2), "\r\n");
    return std::stoi(digits);
}

TEST(GlobalUtilsClipboard, MakeCFHTMLOffsets) {
    const std::string text = MakeCFHTML("", "x");
    // The header with "<HTML>" takes 180 bytes: the last part starts at 151 and is 29 long. The
    // fragment adds 20 for the start marker, 1 for "x" and 18 for the end marker, which makes 219.
    EXPECT_EQ(text.find("<!--StartFragment-->"), 180u);
    EXPECT_EQ(OffsetField(text, "StartHTML"), 180);
    EXPECT_EQ(OffsetField(text, "StartFragment"), 180);
    EXPECT_EQ(OffsetField(text, "EndFragment"), 219);
    EXPECT_EQ(OffsetField(text, "EndHTML"), 219);
    EXPECT_EQ(text.size(), 219u);
    EXPECT_EQ(text.substr(0, 13), "Version:1.0\r\n");
    EXPECT_EQ(text.substr(151, 29), "SourceURL:about:blank\r\n<HTML>");

    const std::string prefix = "<head><style>p{}</style></head>";
    // The accented letter takes two bytes in UTF-8, so the test fails if offsets are counted in
    // characters.
    const std::string fragment = "<p>caf\xC3\xA9</p>";
    const std::string full = MakeCFHTML(prefix, fragment);
    const int start = OffsetField(full, "StartFragment");
    const int end = OffsetField(full, "EndFragment");
    // The prefix stands between the header and the fragment and moves the start by its own length.
    EXPECT_EQ(start, 180 + static_cast<int>(prefix.size()));
    EXPECT_EQ(OffsetField(full, "StartSelection"), start);
    EXPECT_EQ(OffsetField(full, "EndSelection"), end);
    EXPECT_EQ(full.substr(180, prefix.size()), prefix);
    // The range includes both markers, not just the text between them.
    EXPECT_EQ(full.substr(static_cast<size_t>(start), static_cast<size_t>(end - start)),
              "<!--StartFragment-->" + fragment + "<!--EndFragment-->");
    EXPECT_EQ(static_cast<size_t>(end), full.size());
}

}  // namespace
}  // namespace orinthe
