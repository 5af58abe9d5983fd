#include "platform/ZipArchives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "bookwriter/LyingZips.h"
#include "support/FolderBytes.h"
#include "support/TempDir.h"
#include "support/ZipFixtures.h"

namespace orinthe::platform {
namespace {

namespace fs = std::filesystem;
using test::TTempDir;
using test::TZipFixtureEntry;
using E = TZipFixtureEntry;

// Every file below the folder with its content, links as "-> target", paths relative.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        std::string rel = it->path().lexically_relative(folder).string();
        if (it->is_symlink())
            files[rel] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            files[rel] = ReadWholeFile(it->path().string());
        else
            files[rel + "/"] = "";
    }
    return files;
}

TEST(ZipArchives, MemberNamesAreCheckedInEitherSeparator) {
    struct TCase {
        const char* name;
        const char* path;
        std::optional<TZipSkipReason> refused;
    } cases[] = {
        {"a.txt", "a.txt", {}},
        {"sub/b.txt", "sub/b.txt", {}},
        {"sub\\b.txt", "sub/b.txt", {}},
        {"a//./b", "a/b", {}},
        {"dir/", "dir", {}},
        {"..", "", TZipSkipReason::ParentFolder},
        {"../x", "", TZipSkipReason::ParentFolder},
        {"..\\x", "", TZipSkipReason::ParentFolder},
        {"a/../../x", "", TZipSkipReason::ParentFolder},
        {"a\\..\\b", "", TZipSkipReason::ParentFolder},
        {"..x/y..", "..x/y..", {}},
        {"/abs", "", TZipSkipReason::Absolute},
        {"\\abs", "", TZipSkipReason::Absolute},
        {"C:\\x", "", TZipSkipReason::DriveLetter},
        {"c:x", "", TZipSkipReason::DriveLetter},
        {"a/b:c", "", TZipSkipReason::DriveLetter},
        {"", "", TZipSkipReason::Empty},
    };
    for (const auto& c : cases) {
        TZipNameCheck check = CheckZipMemberName(c.name);
        EXPECT_EQ(check.Refused, c.refused) << c.name;
        if (!c.refused) {
            EXPECT_EQ(check.Path, c.path) << c.name;
        }
    }
}

// The hostile archives: whatever a member's name or kind, nothing outside the target changes,
// and the written list names exactly the files that are there.
TEST(ZipArchives, ExtractionWritesOnlyBelowTheTarget) {
    struct TCase {
        const char* title;
        std::vector<TZipFixtureEntry> entries;
        std::vector<std::string> written;
        size_t skipped;
    } cases[] = {
        {"plain members and folders",
         {{"a.txt", "A"}, {"sub/", "", E::Folder}, {"sub/b.txt", "B"}, {"deep/er/c.txt", "C"}},
         {"a.txt", "sub/b.txt", "deep/er/c.txt"},
         0},
        {"backslash folders", {{"sub\\c.txt", "C"}}, {"sub/c.txt"}, 0},
        {"zip-slip with /",
         {{"../evil.txt", "X"}, {"sub/../../evil.txt", "X"}, {"ok", "1"}},
         {"ok"},
         2},
        {"zip-slip with \\", {{"..\\evil.txt", "X"}, {"sub\\..\\..\\evil.txt", "X"}}, {}, 2},
        {"absolute names", {{"/abs.txt", "X"}, {"\\abs.txt", "X"}}, {}, 2},
        {"drive letters", {{"C:\\x.txt", "X"}, {"C:x.txt", "X"}}, {}, 2},
        {"link entry", {{"link", "../outside", E::Link}, {"after.txt", "A"}}, {"after.txt"}, 1},
        {"link entry then a member through its name",
         {{"ln", "..", E::Link}, {"ln/x.txt", "X"}},
         {"ln/x.txt"},
         1},
        {"a member through a link already in the target", {{"out/x.txt", "X"}}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TTempDir dir;
        dir.Write("outside/keep.txt", "keep");
        fs::create_directories(dir.Path() / "target");
        fs::create_directory_symlink(dir.Path() / "outside", dir.Path() / "target" / "out");
        const std::string zip = dir.Folder() + "p.zip";
        test::WriteZipFixture(zip, c.entries);
        auto before = Snapshot(dir.Path() / "outside");

        TZipExtraction result = ExtractArchive(zip, dir.Folder() + "target", 1 << 20);

        EXPECT_EQ(result.Written, c.written);
        EXPECT_EQ(result.Skipped.size(), c.skipped);
        EXPECT_EQ(Snapshot(dir.Path() / "outside"), before);
        EXPECT_FALSE(fs::exists(dir.Path() / "evil.txt"));
        EXPECT_FALSE(fs::exists("/abs.txt"));
        auto inTarget = Snapshot(dir.Path() / "target");
        for (const auto& w : result.Written) EXPECT_TRUE(inTarget.count(w)) << w;
        for (const auto& [path, content] : inTarget) {
            if (path.back() == '/' || path == "out") continue;
            EXPECT_NE(std::find(result.Written.begin(), result.Written.end(), path),
                      result.Written.end())
                << path;
        }
    }
}

TEST(ZipArchives, ExtractionKeepsContentAndMemberDates) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "p.zip";
    const auto when = std::chrono::system_clock::from_time_t(1700000000);  // an even second
    {
        TZipWriter writer(zip);
        writer.AddBytes("sub/a.txt", "alpha", when);
        writer.Commit();
    }
    ExtractArchive(zip, dir.Folder() + "t", 1000);
    EXPECT_EQ(dir.Read("t/sub/a.txt"), "alpha");
    EXPECT_EQ(FileDate(dir.Folder() + "t/sub/a.txt"), when);
}

// A damaged archive fails with a clear message and leaves nothing of itself in the target.
TEST(ZipArchives, DamagedArchivesFailAndLeaveNothing) {
    const std::string big(1 << 20, 'z');
    struct TCase {
        const char* title;
        std::vector<TZipFixtureEntry> entries;
        std::function<void(const std::string& zip)> damage;
        uint64_t limit;
        const char* message;
    } cases[] = {
        {"CRC error",
         {{"first.txt", "first"}, {"data.txt", "CRC-CHECKED-CONTENT", E::File, true}},
         [](const std::string& zip) { test::FlipByteOf(zip, "CRC-CHECKED-CONTENT"); },
         1 << 20,
         "CRC error"},
        {"truncated archive",
         {{"first.txt", "first"}, {"data.txt", std::string(5000, 'q'), E::File, true}},
         [](const std::string& zip) { test::CutFile(zip, 3000); },
         1 << 20,
         "cannot be read"},
        {"zip bomb past the limit",
         {{"first.txt", "first"}, {"bomb.bin", big}},
         [](const std::string&) {},
         64 * 1024,
         "more than the limit of 65536 bytes"},
        {"not an archive",
         {},
         [](const std::string& zip) { test::CutFile(zip, 0); },
         100,
         "cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TTempDir dir;
        const std::string zip = dir.Folder() + "p.zip";
        if (c.entries.empty())
            WriteFileAtomic(zip, "this is no archive");
        else
            test::WriteZipFixture(zip, c.entries);
        c.damage(zip);
        try {
            ExtractArchive(zip, dir.Folder() + "target", c.limit);
            ADD_FAILURE() << "no error";
        } catch (const EZipError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(e.Archive(), zip);
        }
        if (fs::exists(dir.Path() / "target")) {
            auto left = Snapshot(dir.Path() / "target");
            EXPECT_TRUE(left.empty()) << left.begin()->first;
        }
    }
}

// A stored member written as a stream: the local header holds no CRC or compressed size, a
// data descriptor after the data does (as libarchive writes archives).
std::string StreamedZip(const std::string& name, const std::string& data, uint32_t crcDelta) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc + crcDelta;
    std::string out;
    auto put = [&out](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    const uint32_t size = static_cast<uint32_t>(data.size());
    const uint16_t nameSize = static_cast<uint16_t>(name.size());
    put(0x04034b50, 4), put(20, 2), put(8, 2), put(0, 2), put(0, 4);
    put(0, 4), put(0, 4), put(size, 4), put(nameSize, 2), put(0, 2);
    out += name + data;
    put(0x08074b50, 4), put(crc, 4), put(size, 4), put(size, 4);
    const size_t directory = out.size();
    put(0x02014b50, 4), put(20, 2), put(20, 2), put(8, 2), put(0, 2), put(0, 4);
    put(crc, 4), put(size, 4), put(size, 4), put(nameSize, 2), put(0, 2), put(0, 2);
    put(0, 2), put(0, 2), put(0, 4), put(0, 4);
    out += name;
    const size_t directorySize = out.size() - directory;
    put(0x06054b50, 4), put(0, 2), put(0, 2), put(1, 2), put(1, 2);
    put(directorySize, 4), put(directory, 4), put(0, 2);
    return out;
}

TEST(ZipArchives, StreamedArchivesReadAndTheirCRCIsStillChecked) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "streamed.zip";
    WriteFileAtomic(zip, StreamedZip("products.xml", "<ProductCatalog/>", 0));
    TZipReader reader(zip);
    ASSERT_EQ(reader.Members().size(), 1u);
    EXPECT_EQ(reader.ReadMember(0, 100), "<ProductCatalog/>");
    WriteFileAtomic(zip, StreamedZip("products.xml", "<ProductCatalog/>", 1));
    try {
        ExtractArchive(zip, dir.Folder() + "target", 100);
        ADD_FAILURE() << "no error";
    } catch (const EZipError& e) {
        EXPECT_NE(std::string(e.what()).find("CRC error"), std::string::npos) << e.what();
    }
}

TEST(ZipArchives, ReaderListsMembersAndReadsThemWithALimit) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "p.zip";
    test::WriteZipFixture(zip, {{"install.ini", "LibraryPath=Bibles\\KJV"},
                                {"Sub/", "", E::Folder},
                                {"Sub/Book.MBP", "<x/>"},
                                {"ln", "target", E::Link}});
    TZipReader reader(zip);
    ASSERT_EQ(reader.Members().size(), 4u);
    EXPECT_EQ(reader.Members()[1].Kind, TZipEntryKind::Folder);
    EXPECT_EQ(reader.Members()[3].Kind, TZipEntryKind::Link);
    EXPECT_EQ(reader.IndexOf("INSTALL.INI", true), 0);
    EXPECT_EQ(reader.IndexOf("INSTALL.INI", false), -1);
    EXPECT_EQ(reader.ReadMember(0, 100), "LibraryPath=Bibles\\KJV");
    EXPECT_EQ(reader.ReadMember(2, 4), "<x/>");
    EXPECT_THROW(reader.ReadMember(2, 3), EZipError);
    EXPECT_THROW(reader.ReadMember(9, 100), EZipError);
    EXPECT_THROW(TZipReader(dir.Folder() + "missing.zip"), EZipError);
}

TEST(ZipArchives, WriterReplacesTheArchiveOnlyOnCommit) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "out.zip";
    WriteFileAtomic(zip, "old");
    {
        TZipWriter writer(zip);
        writer.AddBytes("a", "1");
    }
    EXPECT_EQ(ReadWholeFile(zip), "old");
    const std::string source = dir.Write("src.txt", "from a file");
    {
        TZipWriter writer(zip);
        writer.AddFile("dir/src.txt", source);
        writer.AddFolder("empty/");
        writer.Commit();
    }
    TZipReader reader(zip);
    ASSERT_EQ(reader.Members().size(), 2u);
    EXPECT_EQ(reader.Members()[0].Name, "dir/src.txt");
    EXPECT_EQ(reader.ReadMember(0, 100), "from a file");
    // Nothing but the archive is left in the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.zip", "src.txt"}));
}

TEST(ZipArchives, AnEmptyArchiveIsWrittenAndReadsBackEmpty) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "empty.zip";
    TZipWriter writer(zip);
    writer.Commit();
    EXPECT_TRUE(TZipReader(zip).Members().empty());
    EXPECT_TRUE(ExtractArchive(zip, dir.Folder() + "t", 10).Written.empty());
}

}  // namespace
}  // namespace orinthe::platform

namespace orinthe::platform {
namespace {

TEST(ZipArchives, EncryptedMembersReadOnlyWithTheirPassword) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "locked.zip";
    TZipWriter writer(zip);
    writer.AddBytes("open.txt", "plain");
    writer.SetPassword("mervo");
    writer.AddBytes("font.ttf", "secret bytes");
    writer.AddFile("file.ttf", dir.Write("source.ttf", "secret file"));
    writer.Commit();

    struct TCase {
        const char* password;
        bool reads;
    } cases[] = {{"mervo", true}, {"wrong", false}, {"", false}};
    for (const auto& c : cases) {
        TZipReader reader(zip);
        reader.SetPassword(c.password);
        EXPECT_EQ(reader.ReadMember(reader.IndexOf("open.txt", false), 100), "plain");
        if (c.reads) {
            EXPECT_EQ(reader.ReadMember(reader.IndexOf("font.ttf", false), 100), "secret bytes");
            EXPECT_EQ(reader.ReadMember(reader.IndexOf("file.ttf", false), 100), "secret file");
        } else {
            EXPECT_THROW(reader.ReadMember(reader.IndexOf("font.ttf", false), 100), EZipError)
                << c.password;
            EXPECT_THROW(reader.ReadMember(reader.IndexOf("file.ttf", false), 100), EZipError)
                << c.password;
        }
    }
}

// What the directory says is checked before a byte is written: the limit, a packing no book has,
// the free space less the reserve. The error names the bound; the target stays empty.
TEST(ZipArchives, BoundsAreCheckedBeforeAnythingIsWritten) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "bomb.zip";
    {
        TZipWriter writer(zip);
        writer.AddBytes("a.txt", "small");
        writer.AddBytes("zeros.bin", std::string(std::size_t{80} << 20, '\0'));  // packs to ~80 kB
        writer.Commit();
    }
    const auto noRoom = [](uint64_t free) {
        return [free](const std::string&) { return std::optional<uint64_t>(free); };
    };
    struct TCase {
        const char* title;
        uint64_t limit;
        std::function<std::optional<uint64_t>(const std::string&)> free;
        uint64_t ratio;
        const char* says;
    } cases[] = {
        {"over the limit", uint64_t{10} << 20, noRoom(uint64_t{1} << 40), 1000000, "limit"},
        {"a packing no book has", uint64_t{1} << 30, noRoom(uint64_t{1} << 40), 100,
         "far more than a book"},
        {"no room beside the reserve", uint64_t{1} << 30, noRoom(uint64_t{300} << 20), 1000000,
         "free there"},
        {"no room at all", uint64_t{1} << 30, noRoom(1000), 1000000, "free there"},
    };
    for (const TCase& c : cases) {
        TZipExtractOptions options;
        options.Limit = c.limit;
        options.FreeSpace = c.free;
        options.Ratio = c.ratio;
        const std::string target = dir.Folder() + "t/";
        try {
            ExtractArchive(zip, target, options);
            ADD_FAILURE() << c.title << ": no error";
        } catch (const EZipError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.title << ": " << e.what();
        }
        EXPECT_TRUE(Snapshot(target).empty()) << c.title;
    }
    // Within every bound it unpacks.
    TZipExtractOptions options;
    options.Limit = uint64_t{1} << 30;
    options.Ratio = 1000000;
    options.FreeSpace = noRoom(uint64_t{1} << 40);
    EXPECT_EQ(ExtractArchive(zip, dir.Folder() + "ok/", options).Written.size(), 2u);
}

TEST(ZipArchives, AMemberStopsAsSoonAsItPassesItsDeclaredLength) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "lying.zip";
    // 1,000 bytes declared, 8 MiB inflated; the honest members around it are small.
    WriteFileAtomic(zip, WriteLyingZip({{"install.ini", "LibraryPath=x\r\n"},
                                        {"bomb.dat", "", uint64_t{8} << 20, 1000},
                                        {"after.txt", "after"}}));
    TZipReader reader(zip);
    ASSERT_EQ(reader.Members()[1].Size, 1000u);
    uint64_t handedOn = 0;
    EXPECT_THROW(reader.ReadMemberTo(1, uint64_t{1} << 30,
                                     [&](const char*, size_t n) { handedOn += n; }),
                 EZipError);
    EXPECT_LE(handedOn, 1000u);

    TZipExtractOptions options;
    options.Limit = uint64_t{1} << 30;
    uint64_t most = 0;
    const fs::path target = dir.Path() / "target";
    options.Stopping = [&] {
        most = std::max(most, test::BytesBelow(target));
        return false;
    };
    try {
        ExtractArchive(zip, target.string(), options);
        ADD_FAILURE() << "no error";
    } catch (const EZipError& e) {
        EXPECT_NE(std::string(e.what()).find("more than its directory entry says"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_LE(most, 1000u + 64u);
    EXPECT_TRUE(Snapshot(target).empty());
}

TEST(ZipArchives, TheFreeSpaceIsAskedAgainWhileTheBytesLand) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "zeros.zip";
    WriteFileAtomic(zip, WriteLyingZip({{"a.txt", "a"}, {"zeros.bin", "", uint64_t{8} << 20}}));
    struct TCase {
        const char* title;
        // The free space the n-th question gets.
        std::function<uint64_t(int)> free;
        bool unpacks;
    } cases[] = {
        {"room throughout", [](int) { return uint64_t{1} << 40; }, true},
        {"the file system fills meanwhile",
         [](int n) { return n == 0 ? uint64_t{1} << 40 : uint64_t{100} << 20; }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.title);
        int asked = 0;
        TZipExtractOptions options;
        options.Limit = uint64_t{1} << 30;
        options.Ratio = 1000000;
        options.FreeSpaceCheckEvery = uint64_t{1} << 20;
        options.FreeSpace = [&](const std::string&) {
            return std::optional<uint64_t>(c.free(asked++));
        };
        const std::string target = dir.Folder() + c.title + "/";
        if (c.unpacks) {
            EXPECT_EQ(ExtractArchive(zip, target, options).Written.size(), 2u);
            EXPECT_GE(asked, 8);
        } else {
            try {
                ExtractArchive(zip, target, options);
                ADD_FAILURE() << "no error";
            } catch (const EZipError& e) {
                EXPECT_NE(std::string(e.what()).find("left free"), std::string::npos) << e.what();
            }
            EXPECT_TRUE(Snapshot(target).empty());
        }
    }
}

TEST(ZipArchives, AFilterTakesSomeMembersAndAStopEndsAtOnceLeavingNothing) {
    TTempDir dir;
    const std::string zip = dir.Folder() + "p.zip";
    {
        TZipWriter writer(zip);
        for (int i = 0; i < 10; ++i)
            writer.AddBytes("g" + std::to_string(i % 2) + "/" + std::to_string(i), "x");
        writer.Commit();
    }
    TZipExtractOptions options;
    options.Limit = 1000;
    options.Accept = [](const TZipMember& m) { return m.Name.rfind("g1/", 0) == 0; };
    const TZipExtraction some = ExtractArchive(zip, dir.Folder() + "f/", options);
    EXPECT_EQ(some.Written, (std::vector<std::string>{"g1/1", "g1/3", "g1/5", "g1/7", "g1/9"}));
    EXPECT_FALSE(fs::exists(dir.Path() / "f/g0"));

    int asked = 0;
    options.Accept = nullptr;
    options.Stopping = [&] { return ++asked > 6; };
    EXPECT_THROW(ExtractArchive(zip, dir.Folder() + "s/", options), EZipStopped);
    EXPECT_TRUE(Snapshot(dir.Path() / "s").empty());
}

}  // namespace
}  // namespace orinthe::platform
