/*
 * Checks the lookups behind the browser's own schemes: names resolved inside a folder, registered
 * resources, MIME types and stored pages. TBrowserResources and TPageStore keep their contents in
 * static calls shared by all tests of the process, so a test clears what it added or compares
 * counts with those at its start.
 */
#include "ui/BrowserSchemes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempDir.h"

namespace orinthe {
namespace {

TEST(ResolveInside, KeepsNamesInsideTheFolder) {
    test::TTempDir dir;
    dir.Write("pics/hand.gif", "GIF89a");
    dir.Write("top.png", "x");
    // The link's target lies beside the temp folder, under a name made from that folder's, and the
    // test removes it itself.
    const std::filesystem::path outside =
        dir.Write("../orinthe-outside-" + dir.Path().filename().string() + ".txt", "secret");
    std::filesystem::create_symlink(outside, dir.Path() / "link.txt");

    struct {
        // A climb is judged by where it ends: pics/../top.png stays inside, pics/../../x does not.
        // A folder's name, even an existing one, finds nothing.
        const char* name;
        bool found;
    } cases[] = {
        {"top.png", true},
        {"pics/hand.gif", true},
        {"pics/../top.png", true},
        {"", false},
        {".", false},
        {"pics", false},
        {"missing.png", false},
        {"../top.png", false},
        {"/etc/passwd", false},
        {"pics/../../x", false},
        {"link.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveInside(dir.Path(), c.name).has_value(), c.found) << c.name;
    std::filesystem::remove(outside);
}

TEST(BrowserResources, NamedEntriesComeFirstAndIgnoreCase) {
    test::TTempDir dir;
    dir.Write("HandGIF", "from the folder");
    TBrowserResources::SetFolder(dir.Path());
    // The key differs in case from the file's name, and the data tells which of the two was found.
    TBrowserResources::Add("handgif", "named", "image/gif");

    auto named = TBrowserResources::Find("HandGIF");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->Data, "named");
    EXPECT_EQ(named->MimeType, "image/gif");

    TBrowserResources::Clear();
    TBrowserResources::SetFolder(dir.Path());
    auto file = TBrowserResources::Find("HandGIF");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Data, "from the folder");
    EXPECT_EQ(file->MimeType, "application/octet-stream");
    EXPECT_FALSE(TBrowserResources::Find("../HandGIF"));
    TBrowserResources::Clear();
}

TEST(MimeTypeForFile, ByExtensionWithoutCase) {
    EXPECT_EQ(MimeTypeForFile("a.GIF"), "image/gif");
    EXPECT_EQ(MimeTypeForFile("style.css"), "text/css");
    EXPECT_EQ(MimeTypeForFile("noext"), "application/octet-stream");
}

TEST(PageStore, StoresUntilDropped) {
    // Pages of other tests may still be stored, so only the difference counts.
    const std::size_t before = TPageStore::Count();
    const QUrl a = TPageStore::Add("<p>a</p>");
    const QUrl b = TPageStore::Add("<p>b</p>");
    EXPECT_NE(a, b);
    EXPECT_EQ(a.scheme(), kPageScheme);
    EXPECT_EQ(TPageStore::Find(a).value(), "<p>a</p>");
    TPageStore::Drop(a);
    EXPECT_FALSE(TPageStore::Find(a));
    EXPECT_TRUE(TPageStore::Find(b));
    TPageStore::Drop(b);
    EXPECT_EQ(TPageStore::Count(), before);
}

}  // namespace
}  // namespace orinthe
