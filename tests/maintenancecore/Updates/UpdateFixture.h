// What the update tests share: the online fixture with its web server entry pointed at the https
// twin (the test CA trusted), prompts that record what the user would see, and zips served by
// path.
#pragma once

#include <string>
#include <vector>

#include "foundation/GlobalUtils.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "maintenancecore/Downloads/OnlineLibraryFixture.h"
#include "platform/Files.h"
#include "platform/HttpTransfers.h"
#include "support/ZipFixtures.h"

namespace orinthe::test {

// Answers the update code without a user. Texts go into one list with a prefix for their kind, so
// a test can check both order and wording, while window and progress calls are kept in fields of
// their own and do not disturb that order.
class TRecordingUpdatePrompts : public IUpdatePrompts {
  public:
    void BeginBusy(const std::string& text) override { Calls.push_back("busy: " + text); }
    void EndBusy() override {}
    bool ShowWhatsNew(const std::string& pageFile) override {
        // Reads the page during the call, because the updater may delete the file once it has been
        // shown.
        Calls.push_back("whatsnew: " + platform::ReadWholeFile(pageFile));
        return AcceptUpdate;
    }
    void ShowMessage(const std::string& text) override { Calls.push_back("message: " + text); }
    void ShowInternetError(const std::string& text) override { Calls.push_back("error: " + text); }
    // The file count is that of the latest run, while the number of windows adds up over all runs
    // of a test.
    void BeginFileDownloads(int64_t files) override { WindowFiles = files, ++WindowsOpened; }
    void EndFileDownloads() override { ++WindowsClosed; }
    void SetFileProgress(int64_t, int64_t) override {}
    void SetTotalProgress(int64_t position, int64_t) override { FilesDone = position; }

    std::vector<std::string> Calls;
    bool AcceptUpdate = true;
    int64_t FilesDone = 0;
    int64_t WindowFiles = 0;
    int WindowsOpened = 0;
    int WindowsClosed = 0;
};

class UpdateFixture : public OnlineLibraryFixture {
  protected:
    void SetUp() override {
        OnlineLibraryFixture::SetUp();
        // Taken before the change below, as the settings are global and TearDown has to put these
        // back for later tests.
        FSavedHttp = platform::HttpSettings();
        auto settings = FSavedHttp;
        settings.ExtraCAFile = TLoopbackServer::TestCAFile();
        platform::SetHttpSettings(settings);
        SetServer(siHttp, TServerInfo{"https://" + Secure.Host(), "", ""});
    }
    void TearDown() override {
        platform::SetHttpSettings(FSavedHttp);
        OnlineLibraryFixture::TearDown();
    }
    // Serves a zip of the entries at the path of the https twin.
    void ServeZip(const std::string& path, const std::vector<TZipFixtureEntry>& entries) {
        // The zip is only needed until its bytes are in the reply. The counter gives each one a
        // name of its own.
        const std::string zip = Dir.Folder() + "served" + std::to_string(++FServed) + ".zip";
        WriteZipFixture(zip, entries);
        Secure.Serve(path, TReply::Text(platform::ReadWholeFile(zip)));
        platform::RemoveFile(zip);
    }
    // Cuts each line after its first colon followed by a blank. The colons within the time have
    // none, so "3/5/2024 2:07:09 PM: step" gives "step". No log file gives no lines.
    std::vector<std::string> LogLines() const {
        if (!platform::FileExists(UpdrellLogFileName())) return {};
        std::vector<std::string> lines;
        for (const auto& line : TextToLines(platform::ReadWholeFile(UpdrellLogFileName()))) {
            // Without the date and time.
            const size_t colon = line.find(": ");
            lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
        }
        return lines;
    }

    TLoopbackServer Secure{TLoopbackServer::TScheme::Https};
    TRecordingUpdatePrompts Prompts;

  private:
    platform::THttpSettings FSavedHttp;
    int FServed = 0;
};

}  // namespace orinthe::test
