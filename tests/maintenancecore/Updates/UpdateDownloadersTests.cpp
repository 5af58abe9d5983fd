/*
 * Checks the path from a list of required files to verified files on disk: parsing the list lines,
 * fetching a zip per file over https, unpacking the listed member and comparing its digest. Most
 * tests write a list, serve zips below one published version and call DownloadRequiredFiles. They
 * then look at the NewFiles folder, the recorded prompts and the log, where the number of equal
 * lines tells how many attempts were made.
 */
#include "maintenance/Updates/Core/UpdateDownloaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "maintenancecore/Updates/UpdateFixture.h"
#include "platform/Digests.h"
#include "platform/Files.h"
#include "support/CancelCases.h"

namespace orinthe {
namespace {

using test::TZipFixtureEntry;

class UpdateDownloadersTest : public test::UpdateFixture {
  protected:
    std::string Base() const { return Secure.URL("/or3/updates/published/171/"); }
    std::string Updates() const { return Dir.Folder() + "Updates/"; }
    std::string List(const std::string& text) { return Dir.Write("Updates/requiredfiles.txt", text); }
    // Overwrites the one list file before each run, so a test may call it repeatedly with
    // different lists.
    bool Run(const std::string& list) {
        return DownloadRequiredFiles(Base(), Updates(), List(list), Prompts);
    }
    // Compares whole lines as LogLines returns them, without date and time. Leading blanks belong
    // to the text: two before a failure, one before an attempt number.
    int Count(const std::string& text) const {
        const auto lines = LogLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
};

// A bad line is dropped without failing the rest, so two of the lines survive. The second shows
// the clean-up: a\b.txt becomes a/b.txt and the CR is cut, which makes the line written back
// 1|a/b.txt|3|def. Absolute paths, paths with .. and paths with a drive letter are refused here,
// before a file name is built from them.
TEST_F(UpdateDownloadersTest, ListLinesAreCheckedFieldByField) {
    const auto files = ParseRequiredFiles(
        "0|bin/orinthe|10|abc\n"
        "1|a\\b.txt|3|def\r\n"
        "2|x|1\n"           // three fields
        "3|x|1|m\n"         // kind out of range
        "a|x|1|m\n"         // kind no number
        "0|x|big|m\n"       // size no number
        "0|/etc/passwd|1|m\n"
        "0|a/../../b|1|m\n"
        "0|C:x|1|m\n"
        "2|ok|1|m|extra\n"
        "\n");
    // Has to stop the test on a wrong count, because the next checks index both entries.
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Path, "bin/orinthe");
    EXPECT_EQ(files[0].Kind, 0);
    EXPECT_EQ(files[0].Size, 10);
    EXPECT_EQ(files[1].Path, "a/b.txt");
    EXPECT_EQ(RequiredFileLine(files[1]), "1|a/b.txt|3|def");
}

TEST_F(UpdateDownloadersTest, GoodFilesAreFetchedIntoTheirKindFoldersAndAMalformedLineSkipped) {
    // The member may be stored under its bare name, as here, or under the whole listed path, as in
    // the library zip below.
    ServeZip("/or3/updates/published/171/Program/bin/orinthe.zip", {{"orinthe", "new program"}});
    ServeZip("/or3/updates/published/171/Library/books/a.dat.zip", {{"books/a.dat", "book"}});
    // The middle line has three fields and is skipped. The run still succeeds, and both the
    // window's total and the final progress count 2 files, not 3.
    const std::string list = "0|bin/orinthe|11|" + platform::MD5Hex("new program") +
                             "\n0|bin|x\n1|books\\a.dat|4|" + platform::MD5Hex("book") + "\n";
    ASSERT_TRUE(Run(list));
    EXPECT_EQ(Dir.Read("Updates/NewFiles/Program/bin/orinthe"), "new program");
    EXPECT_EQ(Dir.Read("Updates/NewFiles/Library/books/a.dat"), "book");
    EXPECT_EQ(Prompts.FilesDone, 2);
    EXPECT_TRUE(Prompts.Calls.empty());
    EXPECT_EQ(Prompts.WindowFiles, 2);
    EXPECT_EQ(Prompts.WindowsOpened, 1);
    EXPECT_EQ(Prompts.WindowsClosed, 1);
}

TEST_F(UpdateDownloadersTest, ACancelAtAnyMomentKeepsTheOldFiles) {
    // Bytes a zip cannot shrink, so the file drips in many blocks.
    std::string content(3000, '\0');
    // A fixed seed gives the same bytes on every run. The unsigned arithmetic wraps at 32 bits by
    // definition, and the shift takes the top byte of each state.
    uint32_t seed = 12345;
    for (char& c : content) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    const std::string zip = Dir.Folder() + "drip.zip";
    test::WriteZipFixture(zip, {{"s.txt", content}});
    const std::string zipBytes = platform::ReadWholeFile(zip);
    const std::string list = "2|s.txt|3000|" + platform::MD5Hex(content) + "\n";
    // Hands the progress calls to the trigger and lets it answer whether to cancel, so the case
    // alone decides the moment. It keeps a reference, so the trigger has to be created first and
    // outlive it.
    class TTriggered : public test::TRecordingUpdatePrompts {
      public:
        explicit TTriggered(test::TCancelTrigger& trigger) : Trigger(trigger) {}
        void SetFileProgress(int64_t position, int64_t maximum) override {
            Trigger.Progress(position, maximum);
        }
        bool CancelRequested() override { return Trigger.Cancelled(); }
        test::TCancelTrigger& Trigger;
    };
    for (const auto& c : test::kCancelCases) {
        SCOPED_TRACE(c.Name);
        // Put back for each case, since a run without a cancel replaces both files.
        Dir.Write("Updates/ZipFiles/Shared/s.txt.zip", "the old zip");
        Dir.Write("Updates/NewFiles/Shared/s.txt", "the old file");
        Secure.Serve("/or3/updates/published/171/Shared/s.txt.zip",
                     test::CancelCaseReply(c.At, zipBytes));
        test::TCancelTrigger trigger(c.At);
        TTriggered prompts(trigger);
        const bool done = DownloadRequiredFiles(Base(), Updates(), List(list), prompts);
        // Holds for the finished run too: no partial download may stay beside the zip.
        for (const auto& entry : std::filesystem::directory_iterator(Updates() + "ZipFiles/Shared"))
            EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos);
        if (c.At == test::TCancelAt::None) {
            EXPECT_TRUE(done);
            EXPECT_EQ(Dir.Read("Updates/NewFiles/Shared/s.txt"), content);
            // Shows that the reply really arrived in pieces. If it came in one block, there would
            // be no moment between blocks at which to cancel.
            EXPECT_GE(trigger.MovedBetweenBlocks.load(), 3);
            continue;
        }
        EXPECT_FALSE(done);
        EXPECT_LT(trigger.SinceSet(), std::chrono::milliseconds(1500));
        EXPECT_EQ(Dir.Read("Updates/ZipFiles/Shared/s.txt.zip"), "the old zip");
        EXPECT_EQ(Dir.Read("Updates/NewFiles/Shared/s.txt"), "the old file");
        // One line means that a cancel ends the work at once and does not go through the further
        // attempts a failure gets.
        EXPECT_EQ(Count("  Cancelled."), 1);
        // The log is appended to, so without this the next cancelled case would count two lines.
        platform::RemoveFile(UpdrellLogFileName());
    }
}

TEST_F(UpdateDownloadersTest, FilesThatNeverVerifyFailAfterFourAttempts) {
    ServeZip("/or3/updates/published/171/Shared/s.txt.zip", {{"s.txt", "shared"}});
    ServeZip("/or3/updates/published/171/Shared/x.txt.zip",
             {{"x.txt", "right"}, {"../evil.txt", "evil"}, {"other.txt", "other"}});
    ServeZip("/or3/updates/published/171/Shared/y.txt.zip", {{"other.txt", "other"}});
    // The digest of the right content, changed in case only. The cast to unsigned char is needed
    // because toupper is undefined for negative values.
    std::string upper = platform::MD5Hex("shared");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct TCase {
        const char* name;
        std::string list;
        const char* logLine;
    } cases[] = {
        // The comparison is exact: an upper-case digest never matches.
        {"upper-case digest", "2|s.txt|6|" + upper, "  MD5 checksum failure."},
        {"wrong digest", "2|s.txt|6|" + platform::MD5Hex("other"), "  MD5 checksum failure."},
        {"not served", "2|gone.txt|1|" + platform::MD5Hex("x"), "  404 Not Found"},
        // Only the listed member is taken: the others can never stand in for it.
        {"member missing", "2|y.txt|5|" + platform::MD5Hex("other"),
         "  Unzip: the archive does not hold y.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prompts.Calls.clear();
        // Starts the log afresh so that the four failure lines belong to this case alone.
        ResetUpdrellLog();
        EXPECT_FALSE(Run(c.list));
        EXPECT_EQ(Count(c.logLine), 4);
        EXPECT_EQ(Count(" Attempt 2"), 1);
        EXPECT_EQ(Count(" Attempt 3"), 1);
        // Four failed attempts still give the user one message.
        EXPECT_EQ(Prompts.Calls, std::vector<std::string>{"message: " +
                                                          std::string(kUpdateDownloadFailedText)});
    }
    // The window closes after a failed run as well.
    EXPECT_EQ(Prompts.WindowsOpened, 4);
    EXPECT_EQ(Prompts.WindowsClosed, 4);
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "Updates/NewFiles/Shared/s.txt"));
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "Updates/NewFiles/evil.txt"));

    // The right member of a zip with others is taken alone.
    EXPECT_TRUE(Run("2|x.txt|5|" + platform::MD5Hex("right")));
    EXPECT_EQ(Dir.Read("Updates/NewFiles/Shared/x.txt"), "right");
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "Updates/NewFiles/Shared/other.txt"));
    // Followed from NewFiles/Shared, the member ../evil.txt would land exactly here.
    EXPECT_FALSE(platform::FileExists(Dir.Folder() + "Updates/NewFiles/evil.txt"));
}

TEST_F(UpdateDownloadersTest, TwoFailuresThenSuccessLogOneAttemptLine) {
    const std::string zip = Dir.Folder() + "f.zip";
    test::WriteZipFixture(zip, {{"f.txt", "third time"}});
    const std::string body = platform::ReadWholeFile(zip);
    int calls = 0;
    // Requests 1 and 2 get a 503 and the third the zip. The handler refers to calls and body,
    // which therefore have to live until the run is over.
    Secure.Serve("/or3/updates/published/171/Program/f.txt.zip", [&](const test::TRecordedRequest&) {
        return ++calls <= 2 ? test::TReply::Text("busy", 503) : test::TReply::Text(body);
    });
    ASSERT_TRUE(Run("0|f.txt|10|" + platform::MD5Hex("third time")));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(Count(" Attempt 2"), 1);
    // The numbered lines run behind the requests: three requests log Attempt 2 only, four log 2
    // and 3.
    EXPECT_EQ(Count(" Attempt 3"), 0);
    EXPECT_EQ(Count("  503 Service Unavailable"), 2);
}

TEST_F(UpdateDownloadersTest, NoListOrAnInsecureAddressFetchesNothing) {
    EXPECT_FALSE(DownloadRequiredFiles(Base(), Updates(), Updates() + "missing.txt", Prompts));
    // A well-formed list is needed here, under the name kRequiredFilesName stands for. Otherwise
    // the next call could fail for want of a list and prove nothing about the address.
    List("0|a|1|" + platform::MD5Hex("a"));
    EXPECT_FALSE(DownloadRequiredFiles(Server.URL("/or3/updates/published/171/"), Updates(),
                                       Updates() + kRequiredFilesName, Prompts));
    EXPECT_TRUE(Server.Requests().empty());
    // Neither refusal shows a message, unlike a download that fails after its attempts.
    EXPECT_TRUE(Prompts.Calls.empty());
    // An empty list is done.
    EXPECT_TRUE(Run(""));
}

}  // namespace
}  // namespace orinthe
