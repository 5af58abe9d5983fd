/*
 * Tests the scan of a library disc: first the helpers that choose the volume and work out a book's
 * place, then whole runs over a "disc" folder below the test's temporary folder. A run takes a
 * book off the Wanted list once it is installed or found up to date, copies the book list and the
 * set files, and reports to a recording view. Newer files win, so the tests date the files by hand
 * where the outcome depends on it. Scans in one test share Wanted, the view and the library, so
 * the log is cleared between them.
 */
#include "maintenance/Install/Core/LibraryDiscScans.h"

#include <gtest/gtest.h>

#include <chrono>

#include "maintenancecore/Install/InstallFixture.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

class TRecordingScanView : public ILibraryDiscScanView {
  public:
    void SetStatus(const std::string& text) override { Status.push_back(text); }
    void AddLogLine(const std::string& line) override {
        Log.push_back(line);
        if (OnLog) OnLog();
    }
    std::vector<std::string> Status;
    std::vector<std::string> Log;
    std::function<void()> OnLog;
};

class LibraryDiscScanTest : public test::InstallFixture {
  protected:
    // The base fixture has already set the library folder; the shared folder is where the scan
    // puts the disc's book list.
    LibraryDiscScanTest() { SetMorvaPath(cpShared, Dir.Folder() + "shared"); }

    // A book the library lists without files, on the wanted list.
    TLibraryBookPtr ListBook(int pub, int book, const std::string& shortName) {
        // FileName stays empty, which is what makes the book listed but not installed. The same
        // object is added to both lists.
        auto b = std::make_shared<TLibraryBook>();
        b->PubNum = pub;
        b->BookNum = book;
        b->Title = "Title of " + shortName;
        b->ShortName = shortName;
        LibraryManager()->Books().Add(b);
        Wanted.Add(b);
        return b;
    }

    // A book folder on the disc, its files dated at.
    void DiscBook(const std::string& folder, int pub, int book,
                  Clock::time_point at = Clock::now() - std::chrono::hours(1)) {
        // The folder is joined on as it stands, so it has to end in a slash: "library/A/" with 12
        // and 345 gives disc/library/A/12-345.mbp.
        const std::string name = std::to_string(pub) + "-" + std::to_string(book);
        platform::SetFileDate(Dir.Write("disc/" + folder + name + ".mbp", test::MbpText(pub, book)),
                              at);
        platform::SetFileDate(Dir.Write("disc/" + folder + name + ".dat", "disc text"), at);
    }

    // Returns the number of books installed, not of those found. Each call makes a new scan
    // object, because cancelling or progress in one must not reach the next.
    int32_t Scan(bool updateNewer = false) {
        TLibraryDiscScan scan(Dir.Folder() + "disc", Wanted, updateNewer, Host, View);
        return scan.Execute();
    }

    TLibraryBookList Wanted;
    TRecordingScanView View;
};

TEST(LibraryDiscScans, DiscPathsAndVolumes) {
    // The place is what follows the last folder named "library" in any case, up to and including
    // the final slash, so library/a/library/b/x.mxp gives "b/". An empty text is a valid place,
    // the library folder itself, while nullopt means the file is not below such a folder;
    // "librarything" does not count, as the whole name has to match.
    struct TCase {
        const char* file;
        std::optional<std::string> folder;
    } cases[] = {
        {"/media/cd/library/Commentaries/XYZ/xyz.mbp", "Commentaries/XYZ/"},
        {"/media/cd/LIBRARY/Bibles/kjv.mbp", "Bibles/"},
        {"/media/cd/library/a/library/b/x.mxp", "b/"},
        {"/media/cd/library/x.mbp", ""},
        {"/media/cd/Books/x.mbp", std::nullopt},
        {"/media/cd/librarything/x.mbp", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiscLibraryFolder("/media/cd", c.file), c.folder) << c.file;

    // The answer is an index into the list: of the UDF volume at 1 and the iso9660 one at 2 the
    // first is taken, and -1 means there is no disc.
    EXPECT_EQ(ChooseDiscVolume({{"/", "ext4"}, {"/media/a", "UDF"}, {"/media/b", "iso9660"}}), 1);
    EXPECT_EQ(ChooseDiscVolume({{"/", "ext4"}, {"/media/usb", "vfat"}}), -1);

    TLibraryBook volume;
    volume.Title = "Long Title";
    EXPECT_EQ(DiscBookDisplayName(volume), "Long Title");
    volume.ShortName = "Vol 1";
    volume.SetIndex = 0;
    volume.SetShortName = "Set";
    EXPECT_EQ(DiscBookDisplayName(volume), "Vol 1 (Set)");
}

TEST_F(LibraryDiscScanTest, AWantedBookInstallsBelowTheLibraryFolderAndIsUpToDateTheNextTime) {
    TLibraryBookPtr xyz = ListBook(12, 345, "XYZ");
    DiscBook("library/Commentaries/XYZ/", 12, 345);

    EXPECT_EQ(Scan(), 1);
    EXPECT_EQ(Dir.Read("library/Commentaries/XYZ/12-345.dat"), "disc text");
    EXPECT_TRUE(Wanted.IsEmpty());
    EXPECT_EQ(View.Log, (std::vector<std::string>{"Installed XYZ", "Completed."}));
    EXPECT_EQ(View.Status.back(), "Done scanning this CD");

    // Complete on disk: found, not installed.
    xyz->FileName = Dir.Folder() + "library/Commentaries/XYZ/12-345.mbp";
    // The first scan took the book off the list, so it has to be wanted again before a second scan
    // looks for it.
    Wanted.Add(xyz);
    View.Log.clear();
    EXPECT_EQ(Scan(), 0);
    EXPECT_TRUE(Wanted.IsEmpty());
    EXPECT_EQ(View.Log, (std::vector<std::string>{"XYZ is up to date.", "Completed."}));
}

TEST_F(LibraryDiscScanTest, TheScanEndsOnceEveryWantedBookIsFoundUnlessUpdatingAll) {
    ListBook(12, 345, "First");
    DiscBook("library/A/", 12, 345);
    DiscBook("library/B/", 12, 346);
    InstallBook(12, 346, "B");  // dated now: older than nothing on the disc
    // Only the text is made older, five hours against the disc's one; the .mbp stays newer than
    // the disc's. One outdated file is enough to update the book.
    platform::SetFileDate(Dir.Folder() + "library/B/12-346.dat",
                          Clock::now() - std::chrono::hours(5));
    InstallBook(12, 347, "C");
    // Nine hours old against a library copy written just now, so even a scan that updates
    // everything must leave this book alone.
    DiscBook("library/C/", 12, 347, Clock::now() - std::chrono::hours(9));

    EXPECT_EQ(Scan(), 1);
    // "First" is the only wanted book and is found in folder A, so the scan must end before it
    // reports folder B.
    for (const auto& status : View.Status) EXPECT_EQ(status.find("library/B/"), std::string::npos);

    View.Log.clear();
    EXPECT_EQ(Scan(true), 1);
    EXPECT_EQ(Dir.Read("library/B/12-346.dat"), "disc text");
    EXPECT_EQ(Dir.Read("library/C/12-347.dat"), "old text");
    // The second "Installed" is the title InstallBook gives its books.
    EXPECT_EQ(View.Log, (std::vector<std::string>{"Installed Installed", "Completed."}));
}

TEST_F(LibraryDiscScanTest, BooksThatCannotBeInstalledAreLoggedAndStayWanted) {
    ListBook(12, 345, "Blocked");
    DiscBook("library/Commentaries/XYZ/", 12, 345);
    // A plain file at this path keeps the book's folder from being created, so the copy fails.
    Dir.Write("library/Commentaries", "a file where the folder should be");
    ListBook(12, 346, "Placeless");
    DiscBook("Books/Other/", 12, 346);
    Dir.Write("disc/library/Bad/bad.mbp", "<not xml");

    EXPECT_EQ(Scan(), 0);
    EXPECT_EQ(Wanted.Count(), 2);
    // One line for each of the two books and the closing one; the malformed bad.mbp gets no line
    // and does not stop the scan.
    ASSERT_EQ(View.Log.size(), 3u);
    EXPECT_EQ(View.Log[0].rfind("Placeless has no place in the library", 0), 0u) << View.Log[0];
    EXPECT_EQ(View.Log[1].rfind("Blocked could not be installed: ", 0), 0u) << View.Log[1];
    EXPECT_FALSE(fs::exists(Dir.Path() / "library/Other"));

    // A disc that cannot be read.
    View.Log.clear();
    fs::remove_all(Dir.Path() / "disc");
    EXPECT_EQ(Scan(), 0);
    ASSERT_EQ(View.Log.size(), 2u);
    EXPECT_NE(View.Log[0].find("could not be read"), std::string::npos) << View.Log[0];
}

TEST_F(LibraryDiscScanTest, BookListAndSetsAreCopiedWhenNewerEvenAfterCancel) {
    ListBook(12, 345, "XYZ");
    DiscBook("LIBRARY/XYZ/", 12, 345);
    const auto discDate = Clock::now() - std::chrono::hours(2);
    platform::SetFileDate(Dir.Write("disc/DATACOMMON/BookList.xml", "<new/>"), discDate);
    platform::SetFileDate(Dir.Write("disc/LIBRARY/Sets/a.SET", "new a"), discDate);
    platform::SetFileDate(Dir.Write("disc/LIBRARY/Sets/b.set", "new b"), discDate);
    Dir.Write("disc/LIBRARY/Sets/readme.txt", "not a set");
    // b is newer in the library, and stays.
    Dir.Write("library/sets/b.set", "kept b");

    // Built here and not through Scan(), since Cancel() has to come before Execute(). The
    // cancelled run installs no book but still copies the list and the sets.
    TLibraryDiscScan scan(Dir.Folder() + "disc", Wanted, false, Host, View);
    scan.Cancel();
    EXPECT_EQ(scan.Execute(), 0);
    EXPECT_EQ(Wanted.Count(), 1);
    EXPECT_EQ(Dir.Read("shared/Data/booklist.xml"), "<new/>");
    EXPECT_EQ(Dir.Read("library/sets/a.SET"), "new a");
    EXPECT_EQ(Dir.Read("library/sets/b.set"), "kept b");
    EXPECT_FALSE(fs::exists(Dir.Path() / "library/sets/readme.txt"));
    // Sets belong below the library folder; only the book list goes to the shared one.
    EXPECT_FALSE(fs::exists(Dir.Path() / "shared/Library"));
    EXPECT_EQ(View.Log, (std::vector<std::string>{"Completed."}));
}

TEST_F(LibraryDiscScanTest, ADiscSetTakingAnInstalledBookIsNotCopied) {
    InstallBook(500, 1, "kjv");
    Dir.Write("disc/LIBRARY/Sets/evil.set",
              "[Contents]\r\nCount=2\r\nbook0=500-2\r\nbook1=500-1\r\n"
              "[Properties]\r\nLongname=Evil Set\r\n");
    Dir.Write("disc/LIBRARY/Sets/new.set", "[Contents]\r\nCount=1\r\nbook0=88-1\r\n");
    Scan();
    EXPECT_FALSE(fs::exists(Dir.Path() / "library/sets/evil.set"));
    EXPECT_TRUE(fs::exists(Dir.Path() / "library/sets/new.set"));
    ASSERT_EQ(View.Log.size(), 2u);
    EXPECT_NE(View.Log[0].find("\"Evil Set\" (evil.set) lists \"Installed\" (500-1)"),
              std::string::npos)
        << View.Log[0];
}

// A set file listing the books of volumes, in that order.
std::string SetText(const std::string& name, const std::vector<std::string>& volumes) {
    // Count and entries come from the same list and so agree: {"88-1", "77-1"} gives Count=2,
    // book0=88-1 and book1=77-1.
    std::string text = "[Contents]\r\nCount=" + std::to_string(volumes.size()) + "\r\n";
    for (size_t i = 0; i < volumes.size(); ++i)
        text += "book" + std::to_string(i) + "=" + volumes[i] + "\r\n";
    return text + "[Properties]\r\nLongname=" + name + "\r\n";
}

// The sets of one disc are checked against each other as they are copied: the first set naming a
// book takes it, and every later one naming it is refused with the set that holds it (and the
// book's title where the library lists it), whatever its size. A set naming its own volume twice is
// no clash with itself. The next scan of the disc (after a restart) copies and refuses the same.
TEST_F(LibraryDiscScanTest, DiscSetsSharingAVolumeLetItIntoOneSetOnly) {
    ListBook(77, 1, "WalkDisc");
    DiscBook("library/Walk/WalkDisc/", 77, 1);
    std::vector<std::string> thousand;
    // Gives 90-1 to 90-999, and 77-1 follows as the thousandth, so the clash shows only if the set
    // is read to its end.
    for (int i = 1; i < 1000; ++i) thousand.push_back("90-" + std::to_string(i));
    thousand.push_back("77-1");
    const std::string byWalkDisc =
        "lists \"Title of WalkDisc\" (77-1), which the library holds in the set \"Disc Set Of "
        "WalkDisc\" (a.set); the set is not installed.";
    // The order of the files matters: a.set takes 77-1 first, so b.set and c.set are refused.
    // e.set clashes over 88-2, which the library does not list, so its refusal gives the bare
    // number in place of a title.
    const struct {
        const char* File;
        const char* Name;
        std::vector<std::string> Volumes;
        std::string Refusal;  // empty: copied
    } cases[] = {
        {"a.set", "Disc Set Of WalkDisc", {"77-1"}, ""},
        {"b.set", "Names Itself", {"88-1", "77-1", "88-1"}, byWalkDisc},
        {"c.set", "Thousand Volumes", thousand, byWalkDisc},
        {"d.set", "Its Own Twice", {"88-2", "88-2"}, ""},
        {"e.set",
         "Second Of 88-2",
         {"88-3", "88-2"},
         "lists the book 88-2, which the library holds in the set \"Its Own Twice\" (d.set); the "
         "set is not installed."},
    };
    for (const auto& c : cases)
        Dir.Write(std::string("disc/library/sets/") + c.File, SetText(c.Name, c.Volumes));
    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE(scan == 0 ? "first scan" : "the next scan");
        View.Log.clear();
        Scan();
        size_t line = 0;
        // This scan takes WalkDisc off the wanted list, so the next one logs no install.
        if (scan == 0) {
            ASSERT_FALSE(View.Log.empty());
            EXPECT_EQ(View.Log[line++], "Installed WalkDisc");
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(c.File);
            EXPECT_EQ(fs::exists(Dir.Path() / "library/sets" / c.File), c.Refusal.empty());
            if (c.Refusal.empty()) continue;
            ASSERT_LT(line, View.Log.size());
            EXPECT_EQ(View.Log[line++],
                      "The set \"" + std::string(c.Name) + "\" (" + c.File + ") " + c.Refusal);
        }
        // By now line has passed the install and the refusals, and only the closing line is left:
        // 1 + 3 + 1 = 5 lines in the first scan, 3 + 1 = 4 in the next.
        EXPECT_EQ(View.Log.size(), line + 1);
        EXPECT_EQ(View.Log.back(), "Completed.");
    }
}

}  // namespace
}  // namespace orinthe
