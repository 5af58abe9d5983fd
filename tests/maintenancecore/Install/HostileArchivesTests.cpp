// One table of hostile and damaged book packages, each taken through the three places that unpack
// downloaded archives: the extraction helper, the file downloader and the book installer.
#include <gtest/gtest.h>

#include <filesystem>

#include "bookwriter/LyingZips.h"
#include "maintenance/Downloads/Core/FileDownloaders.h"
#include "maintenance/Install/Core/BookInstallUtils.h"
#include "maintenancecore/Downloads/OnlineLibraryFixture.h"
#include "maintenancecore/Install/InstallFixture.h"
#include "platform/ZipArchives.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using test::TZipFixtureEntry;
using E = TZipFixtureEntry;

// Needs a library manager of its own, since the test puts an installed book into LibraryManager()
// before each installer run. It is created once the base fixture is up and freed before that goes
// down.
class HostileArchivesTest : public test::OnlineLibraryFixture {
  protected:
    void SetUp() override {
        OnlineLibraryFixture::SetUp();
        CreateLibraryManager(std::make_shared<test::TNoPathSupplier>());
    }
    void TearDown() override {
        FreeLibraryManager();
        OnlineLibraryFixture::TearDown();
    }

    // The names a hostile member tried to write, found anywhere in the test's folder.
    std::vector<std::string> Escaped() const {
        std::vector<std::string> found;
        // The iterator does not follow folder links by default, so an unpacked link cannot lead
        // this walk out of the test's folder.
        for (auto it = fs::recursive_directory_iterator(Dir.Path()); it != fs::end(it); ++it) {
            std::string name = it->path().filename();
            if (name == "evil.txt" || name == "abs.txt" || name == "x.txt")
                found.push_back(it->path().lexically_relative(Dir.Path()).string());
        }
        // An unpacker that honoured the leading slash would write to the root of the file system,
        // which the walk above does not reach.
        if (fs::exists("/abs.txt")) found.push_back("/abs.txt");
        return found;
    }

    // Has to stay declared before UsePrompter, which is built from it: members are destroyed in
    // reverse order, so the prompter outlives its user.
    TRecordingPrompter Prompter;
    TScopedUserPrompter UsePrompter{Prompter};
    test::TRecordingInstallHost Host;
};

TEST_F(HostileArchivesTest, HostileAndDamagedPackagesThroughEveryUnpacker) {
    struct TCase {
        const char* title;
        std::vector<TZipFixtureEntry> members;  // after install.ini and the book's .mbp
        // Changes the finished zip on disk; null leaves the package as it was written.
        std::function<void(const std::string& zip)> damage;
        // Handed unchanged to all three unpackers. The zip bomb holds 1 << 20 = 1048576 bytes
        // against 64 * 1024 = 65536, the figure its error text must quote.
        uint64_t limit;
        const char* failure;  // the error's text; null when the package is good apart from names
    } cases[] = {
        {"zip-slip with /", {{"../evil.txt", "x"}, {"sub/../../evil.txt", "x"}, {"12-345.dat", "new"}},
         nullptr, 1 << 20, nullptr},
        {"zip-slip with \\", {{"..\\evil.txt", "x"}, {"12-345.dat", "new"}}, nullptr, 1 << 20,
         nullptr},
        {"an absolute name", {{"/abs.txt", "x"}, {"12-345.dat", "new"}}, nullptr, 1 << 20, nullptr},
        {"a drive letter", {{"C:\\x.txt", "x"}, {"12-345.dat", "new"}}, nullptr, 1 << 20, nullptr},
        {"a link entry", {{"ln", "../../outside", E::Link}, {"12-345.dat", "new"}}, nullptr,
         1 << 20, nullptr},
        {"a zip bomb past the limit", {{"12-345.dat", std::string(1 << 20, '0')}}, nullptr,
         64 * 1024, "more than the limit of 65536 bytes"},
        {"a truncated file", {{"12-345.dat", std::string(9000, 't'), E::File, true}},
         [](const std::string& zip) { test::CutFile(zip, 5000); }, 1 << 20, "cannot be read"},
        {"a CRC error", {{"12-345.dat", "NEW-BOOK-TEXT", E::File, true}},
         [](const std::string& zip) { test::FlipByteOf(zip, "NEW-BOOK-TEXT"); }, 1 << 20,
         "CRC error"},
        {"a member that inflates past the length its directory says",
         {},
         [](const std::string& zip) {
             // Replaces the whole package, which is why this case lists no members of its own. Its
             // text member is built from the two lengths 16 MiB and 1000 bytes; the limit of 1 GiB
             // is far above both, so the limit cannot be what stops the unpacking.
             platform::WriteFileAtomic(
                 zip, WriteLyingZip({{"install.ini", "LibraryPath=Bibles/Twelve\r\n"},
                                     {"12-345.mbp", test::MbpText(12, 345)},
                                     {"12-345.dat", "", uint64_t{16} << 20, 1000}}));
         },
         uint64_t{1} << 30, "more than its directory entry says"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The number keeps the cases apart: packages/1, helper/1 and downloads/1 hold nothing from
        // another case.
        const std::string id = std::to_string(++n);
        // The link entry's target ../../outside, followed from helper/5 or downloads/5, is this
        // folder, so its file is checked at the end of the case.
        Dir.Write("outside/keep.txt", "keep");
        const std::string zip = Dir.Folder() + "packages/" + id + "/12-345.zip";
        fs::create_directories(fs::path(zip).parent_path());
        auto members = c.members;
        members.insert(members.begin(), {"12-345.mbp", test::MbpText(12, 345)});
        test::WritePackage(zip, "Bibles/Twelve", members);
        if (c.damage) c.damage(zip);
        // Read after the damage, so the server hands out the same bytes the other two unpack, and
        // a failed install can be shown to have left the zip as it was.
        const std::string bytes = platform::ReadWholeFile(zip);
        // Sorted, as the results are before they are compared. The hostile names are missing
        // because such a member is skipped while the rest of the package still unpacks.
        const std::vector<std::string> expected{"12-345.dat", "12-345.mbp", "install.ini"};

        // The helper.
        const std::string helperTarget = Dir.Folder() + "helper/" + id;
        try {
            auto result = platform::ExtractArchive(zip, helperTarget, c.limit);
            EXPECT_FALSE(c.failure);
            std::vector<std::string> written = result.Written;
            std::sort(written.begin(), written.end());
            EXPECT_EQ(written, expected);
        } catch (const platform::EZipError& e) {
            // Ends the test before a null failure text could reach find below.
            ASSERT_TRUE(c.failure) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
        }

        // The file downloader.
        Server.Serve("/cases/" + id + "/12-345.zip", test::TReply::Text(bytes));
        const std::string downloadTarget = Dir.Folder() + "downloads/" + id;
        TSilentFileDownloadProgress progress;
        EXPECT_EQ(DownloadFile(Server.URL("/cases/" + id + "/12-345.zip"), downloadTarget, "",
                               progress, c.limit),
                  !c.failure);
        std::vector<std::string> copied;
        // After a failure the folder may be missing or empty; both count as nothing copied.
        if (fs::exists(downloadTarget))
            for (const auto& e : fs::directory_iterator(downloadTarget)) copied.push_back(e.path().filename());
        std::sort(copied.begin(), copied.end());
        EXPECT_EQ(copied, c.failure ? std::vector<std::string>{} : expected);

        // The installer, over an installed copy of the book.
        fs::remove_all(Dir.Path() / "library");
        // The list still holds the book of the case before, whose files have just gone with the
        // library folder.
        LibraryManager()->Books().Clear();
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = 12;
        book->BookNum = 345;
        book->FileName = Dir.Write("library/Bibles/Twelve/12-345.mbp", test::MbpText(12, 345));
        Dir.Write("library/Bibles/Twelve/12-345.dat", "old");
        LibraryManager()->Books().Add(book);
        Prompter.Prompts.clear();
        EXPECT_EQ(InstallDownloadedBook(zip, Host, c.limit), !c.failure);
        EXPECT_EQ(Dir.Read("library/Bibles/Twelve/12-345.dat"), c.failure ? "old" : "new");
        // A package that failed stays on disk unchanged and gives exactly one prompt with the
        // reason; an installed one is deleted.
        if (c.failure) {
            EXPECT_EQ(platform::ReadWholeFile(zip), bytes);
            ASSERT_EQ(Prompter.Prompts.size(), 1u);
            EXPECT_NE(Prompter.Prompts[0].Text.find(c.failure), std::string::npos);
        } else {
            EXPECT_FALSE(fs::exists(zip));
        }

        EXPECT_EQ(Escaped(), std::vector<std::string>{});
        EXPECT_EQ(Dir.Read("outside/keep.txt"), "keep");
    }
}

}  // namespace
}  // namespace orinthe
