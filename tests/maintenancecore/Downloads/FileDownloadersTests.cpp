/*
 * Fetches files and zips from a test server through a work folder, Temp, into a target folder, and
 * checks result codes, file contents and leftovers. A work takes its items with AddItem and runs
 * them in order in Execute, which asks the progress object about cancelling and reports errors to
 * it. Execute's return value tells how the run ended, while each item's ResultCode tells what
 * became of that item, so a missing file can fail alone in a run that returns true. The cancel and
 * error tests look above all at the target, which must not change.
 */
#include "maintenance/Downloads/Core/FileDownloaders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "maintenancecore/Downloads/OnlineFixture.h"
#include "foundation/GlobalUtils.h"
#include "platform/Files.h"
#include "support/CancelCases.h"
#include "support/ZipFixtures.h"

namespace orinthe {
namespace {

namespace fs = std::filesystem;
using test::TZipFixtureEntry;

class FileDownloadersTest : public test::OnlineFixture {
  protected:
    // Serves a zip made of the entries.
    void ServeZip(const std::string& path, const std::vector<TZipFixtureEntry>& entries) {
        // The counter gives each zip its own file name, so a later one does not overwrite an
        // earlier one.
        const std::string zip = Dir.Folder() + "served" + std::to_string(++FServed) + ".zip";
        test::WriteZipFixture(zip, entries);
        Server.Serve(path, test::TReply::Text(platform::ReadWholeFile(zip)));
    }
    std::vector<std::string> WorkFiles() const {
        std::vector<std::string> names;
        // Iterating over a folder that does not exist would throw; no Temp means no work files.
        if (!fs::exists(Dir.Path() / "Temp")) return names;
        for (auto it = fs::recursive_directory_iterator(Dir.Path() / "Temp"); it != fs::end(it); ++it)
            names.push_back(it->path().filename());
        return names;
    }

  private:
    int FServed = 0;
};

// Query and fragment are cut off before the last slash is sought, so b.xml?x=/y#z gives b.xml and
// not y. An address without a path gives no name rather than the host, and a parent reference
// gives none either, also behind a backslash.
TEST_F(FileDownloadersTest, LocalNamesComeFromTheLastPathSegment) {
    struct TCase {
        const char* url;
        const char* name;
    } cases[] = {
        {"http://h/downloads/books/sets.zip", "sets.zip"},
        {"http://h/a/b.xml?x=/y#z", "b.xml"},
        {"http://h/a/", ""},
        {"http://h", ""},
        {"http://h/a/..", ""},
        {"http://h/a/x\\..", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadLocalName(c.url), c.name) << c.url;
}

TEST_F(FileDownloadersTest, ItemsAreFetchedUnpackedAndCopiedWhereNewer) {
    ServeZip("/files/pack.zip", {{"a.txt", "A"}, {"sub/b.txt", "B"}});
    // Four entries that would land outside the unpack folder or link out of it, and one ordinary
    // file that must still arrive.
    ServeZip("/files/hostile.zip", {{"../evil.txt", "X"}, {"/abs.txt", "X"}, {"..\\evil.txt", "X"},
                                    {"good.txt", "G"}, {"ln", "../outside.txt", TZipFixtureEntry::Link}});
    ServeZip("/files/fontcache.zip", {{"fonts.ini", "f"}});
    Server.Serve("/files/products.xml", test::TReply::Text("<products/>"));
    Dir.Write("outside.txt", "outside");
    // A foreign file that is in Temp before the work starts: it must be neither overwritten by an
    // entry with a parent path nor swept away with the work's own files.
    Dir.Write("Temp/evil.txt", "a work file of before");
    Dir.Write("target/kept.xml", "installed");

    struct TCase {
        const char* title;
        const char* path;
        uint8_t flags;
        uint8_t code;
        // The cases build on one another: the target is not cleared between them, so each map also
        // holds what the earlier cases copied.
        std::map<std::string, std::string> target;  // below "target/", after the item
    } cases[] = {
        {"a zip with a sub-folder", "/files/pack.zip", 0, rfAllCopied,
         {{"a.txt", "A"}, {"b.txt", "B"}, {"kept.xml", "installed"}}},
        {"the same zip again", "/files/pack.zip", 0, rfNoneNeeded,
         {{"a.txt", "A"}, {"b.txt", "B"}, {"kept.xml", "installed"}}},
        {"the same zip copied always", "/files/pack.zip", dfCopyAlways, rfAllCopied,
         {{"a.txt", "A"}, {"b.txt", "B"}, {"kept.xml", "installed"}}},
        {"a plain file", "/files/products.xml", 0, rfAllCopied,
         {{"a.txt", "A"}, {"b.txt", "B"}, {"kept.xml", "installed"}, {"products.xml", "<products/>"}}},
        {"a zip kept whole", "/files/fontcache.zip", dfCopyZipUnchanged, rfAllCopied,
         {{"a.txt", "A"}, {"b.txt", "B"}, {"kept.xml", "installed"}, {"products.xml", "<products/>"},
          {"fontcache.zip", "zip"}}},
        {"a file the server does not have", "/files/kept.xml", 0, rfFailed,
         {{"a.txt", "A"}, {"b.txt", "B"}, {"kept.xml", "installed"}, {"products.xml", "<products/>"},
          {"fontcache.zip", "zip"}}},
        {"a hostile zip", "/files/hostile.zip", 0, rfAllCopied,
         {{"a.txt", "A"}, {"b.txt", "B"}, {"kept.xml", "installed"}, {"products.xml", "<products/>"},
          {"fontcache.zip", "zip"}, {"good.txt", "G"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        TFileDownloadWork work(Dir.Folder() + "Temp");
        work.AddItem(Server.URL(c.path), Dir.Folder() + "target", "", c.flags);
        TSilentFileDownloadProgress progress;
        // True even for the missing file: a file the server lacks does not end the run, unlike a
        // transfer that breaks off.
        EXPECT_TRUE(work.Execute(progress));
        EXPECT_EQ(work.Items()[0].ResultCode, c.code) << work.Items()[0].Error;
        std::map<std::string, std::string> target;
        for (const auto& e : fs::directory_iterator(Dir.Path() / "target")) {
            std::string content = platform::ReadWholeFile(e.path().string());
            // Zip bytes are replaced by a fixed word, as only the presence of the zip kept whole
            // matters here.
            target[e.path().filename()] = HasFileExt(e.path().string(), ".zip") ? "zip" : content;
        }
        EXPECT_EQ(target, c.target);
        EXPECT_EQ(Dir.Read("outside.txt"), "outside");
        EXPECT_EQ(Dir.Read("Temp/evil.txt"), "a work file of before");
        // The work removes all its own files from Temp after each run and leaves the foreign one.
        EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"evil.txt"}));
    }
    TSilentFileDownloadProgress progress;
    EXPECT_TRUE(DownloadFile(Server.URL("/files/pack.zip"), Dir.Folder() + "target", "", progress));
    // For a single file the helper turns the item's failure into false, where Execute would return
    // true.
    EXPECT_FALSE(DownloadFile(Server.URL("/files/missing.xml"), Dir.Folder() + "target", "", progress));
}

TEST_F(FileDownloadersTest, ACancelDuringTheFirstFileMarksEveryItem) {
    Server.Serve("/files/big.bin", test::TReply::Text(std::string(200000, 'b')));
    Server.Serve("/files/small.txt", test::TReply::Text("s"));
    class TCancelling : public TSilentFileDownloadProgress {
      public:
        bool CancelRequested() override { return true; }
    } progress;
    TFileDownloadWork work(Dir.Folder() + "Temp");
    work.AddItem(Server.URL("/files/big.bin"), Dir.Folder() + "target", "", 0);
    work.AddItem(Server.URL("/files/small.txt"), Dir.Folder() + "target", "", 0);
    // A cancel is a regular end of the run, so Execute returns true and the items carry the news.
    // The second is marked as cancelled although it was never requested.
    EXPECT_TRUE(work.Execute(progress));
    EXPECT_EQ(work.Items()[0].ResultCode, rfCancelled);
    EXPECT_EQ(work.Items()[1].ResultCode, rfCancelled);
    EXPECT_FALSE(fs::exists(Dir.Path() / "target"));
    EXPECT_TRUE(WorkFiles().empty());
    EXPECT_EQ(Server.RequestsTo("/files/small.txt").size(), 0u);
}

TEST_F(FileDownloadersTest, ACancelAtAnyMomentKeepsTheOldTarget) {
    const std::string served(8 * test::kDripBlock, 'n');
    class TTriggered : public TSilentFileDownloadProgress {
      public:
        explicit TTriggered(test::TCancelTrigger& trigger) : Trigger(trigger) {}
        // Passes progress on to the trigger, which decides from it when the cancel is due;
        // CancelRequested then reports that decision to the work.
        void SetProgress(int64_t position, int64_t maximum) override {
            Trigger.Progress(position, maximum);
        }
        bool CancelRequested() override { return Trigger.Cancelled(); }
        test::TCancelTrigger& Trigger;
    };
    for (const auto& c : test::kCancelCases) {
        SCOPED_TRACE(c.Name);
        const std::string old = Dir.Write("target/notes.txt", "the old notes");
        // The old file is dated two days back, so the served one counts as newer and only the
        // cancel can keep it out.
        fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(48));
        Server.Serve("/files/notes.txt", test::CancelCaseReply(c.At, served));
        test::TCancelTrigger trigger(c.At);
        TTriggered progress(trigger);
        TFileDownloadWork work(Dir.Folder() + "Temp");
        work.AddItem(Server.URL("/files/notes.txt"), Dir.Folder() + "target", "", dfCopyAlways);
        EXPECT_TRUE(work.Execute(progress));
        for (const auto& name : WorkFiles()) EXPECT_EQ(name.find(".part-"), std::string::npos);
        // The run without a cancel is the control: the new text must arrive, and progress must
        // move while the reply is still coming in, or the cancelled cases would prove little.
        if (c.At == test::TCancelAt::None) {
            EXPECT_EQ(work.Items()[0].ResultCode, rfAllCopied);
            EXPECT_EQ(Dir.Read("target/notes.txt"), served);
            EXPECT_GE(trigger.MovedBetweenBlocks.load(), 3);
            continue;
        }
        EXPECT_EQ(work.Items()[0].ResultCode, rfCancelled);
        // The cancel has to take effect promptly, not just at the end of a slow reply.
        EXPECT_LT(trigger.SinceSet(), std::chrono::milliseconds(1500));
        EXPECT_EQ(Dir.Read("target/notes.txt"), "the old notes");
    }
}

TEST_F(FileDownloadersTest, ATransferErrorEndsTheRunAndAnAddressWithoutANameRaises) {
    test::TReply cut = test::TReply::Text(std::string(50000, 'c'));
    // The connection ends after 10000 of 50000 bytes: an error of the transfer itself, which stops
    // the whole run and leaves the next item unrequested.
    cut.CutAfter = 10000;
    Server.Serve("/files/cut.bin", cut);
    // A window watching the work opens and closes once per run, on every way out.
    struct TRecording : TSilentFileDownloadProgress {
        void ShowError(const std::string& message) override { Errors.push_back(message); }
        void WorkStarted(int32_t count) override { Brackets.push_back("start " + std::to_string(count)); }
        void WorkEnded() override { Brackets.push_back("end"); }
        std::vector<std::string> Errors;
        std::vector<std::string> Brackets;
    } progress;
    TFileDownloadWork work(Dir.Folder() + "Temp");
    work.AddItem(Server.URL("/files/cut.bin"), Dir.Folder() + "target", "", 0);
    work.AddItem(Server.URL("/files/next.txt"), Dir.Folder() + "target", "", 0);
    EXPECT_FALSE(work.Execute(progress));
    EXPECT_EQ(work.Items()[0].ResultCode, rfFailed);
    EXPECT_EQ(progress.Errors.size(), 1u);
    EXPECT_EQ(Server.RequestsTo("/files/next.txt").size(), 0u);
    EXPECT_FALSE(fs::exists(Dir.Path() / "target"));

    TFileDownloadWork empty(Dir.Folder() + "Temp");
    // An empty list returns false without calling WorkStarted.
    EXPECT_FALSE(empty.Execute(progress));
    TFileDownloadWork unnamed(Dir.Folder() + "Temp");
    // The address ends in a slash, so no local name can be taken from it and Execute raises.
    unnamed.AddItem(Server.URL("/files/"), Dir.Folder() + "target", "", 0);
    EXPECT_THROW(unnamed.Execute(progress), EInternalException);
    // The debug file tells of the work with the single unnamed item; the cut run had two.
    EXPECT_NE(Dir.Read("download_debug.txt").find("Count = 1"), std::string::npos);
    // The cut run and the raising one; the empty list opens nothing.
    EXPECT_EQ(progress.Brackets, (std::vector<std::string>{"start 2", "end", "start 1", "end"}));
}

}  // namespace
}  // namespace orinthe
