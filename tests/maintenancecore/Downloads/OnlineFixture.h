// What the online modules' tests share: a user folder with the options store, a loopback web
// server named in the servers list, and a connection UI that records what the user would see.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/Links/ServerInfo.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "platform/Environment.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"

namespace orinthe::test {

// Records every call as one line and answers from its fields.
class TRecordingConnectionUI : public IConnectionUI {
  public:
    void ShowMessage(const std::string& text) override { Calls.push_back("message: " + text); }
    bool Confirm(const std::string& text) override {
        Calls.push_back("confirm: " + text);
        return ConfirmAnswer;
    }
    void BeginBusy(const std::string& text) override { Calls.push_back("busy: " + text); }
    void EndBusy() override { Calls.push_back("idle"); }
    bool ShowServersOffline(const std::string& message) override {
        Calls.push_back("offline: " + message);
        return OfflineOptionsClicked;
    }
    void ShowInternetError(const std::string& message, const std::string& helpPage) override {
        Calls.push_back("error: " + message + " | " + helpPage);
    }
    bool ShowInternetDenied(const std::string& featureText) override {
        Calls.push_back("denied: " + featureText);
        return DeniedConfigure;
    }
    TConnectionChoice ShowConnectionRequired(const std::string& reason,
                                             int32_t intervalDays) override {
        Calls.push_back("required: " + reason + " | " + std::to_string(intervalDays));
        return RequiredChoice;
    }
    void OpenConnectionSettings() override {
        Calls.push_back("settings");
        // The call is recorded before the hook runs, so whatever the hook triggers is listed after
        // "settings". An empty std::function would throw when called, hence the test.
        if (OnSettings) OnSettings();
    }

    std::vector<std::string> Calls;
    // The defaults stand for a user who accepts nothing: Confirm, ShowServersOffline and
    // ShowInternetDenied answer false until a test sets the field to take the other branch.
    bool ConfirmAnswer = false;
    bool OfflineOptionsClicked = false;
    bool DeniedConfigure = false;
    TConnectionChoice RequiredChoice = TConnectionChoice::TryNextRun;
    std::function<void()> OnSettings;
};

// Puts the web server entry of the servers list back when it ends.
class TScopedServer {
  public:
    TScopedServer() = default;
    explicit TScopedServer(TServerInfo saved) : FSaved(std::move(saved)), FActive(true) {}
    // The moved-from guard is made inactive, so the saved entry is put back once, by the guard
    // that now holds it.
    TScopedServer(TScopedServer&& other) noexcept
        : FSaved(std::move(other.FSaved)), FActive(other.FActive) {
        other.FActive = false;
    }
    // Assigning over an active guard would lose the entry it still has to put back.
    TScopedServer& operator=(TScopedServer&&) = delete;
    ~TScopedServer() {
        if (FActive) SetServer(siHttp, FSaved);
    }

  private:
    TServerInfo FSaved;
    bool FActive = false;
};

class OnlineFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set before the initialisations below, so that what they look up through this variable
        // lies in the temporary folder.
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder();
        InitPropertyStreams();
        SetPropertyStreamErrorHandler([](const std::string&, const std::string&) {});
        InitSettings();
        SetLogFolder(Dir.Folder());
        SetServer(siHttp, TServerInfo{Server.Host(), "", ""});
        SetConnectionUI(&UI);
        // The notices' state lives outside the fixture; it is reset here and in TearDown so that a
        // test does not start with what an earlier one left.
        ResetConnectionNotices();
        Settings().InetConfig = true;
        Settings().ConnectionType = 0;
    }
    void TearDown() override {
        // Undoes a time-out that a test may have set; it runs whether one was set or not.
        SetServerTestTimeout(std::chrono::seconds(10));
        // The UI member dies with the fixture, after TearDown, so the global pointer to it is
        // cleared first.
        SetConnectionUI(nullptr);
        ResetConnectionNotices();
        SetServer(siHttp, TServerInfo{});
        SetLogFolder("");
        FreeSettings();
        SetPropertyStreamErrorHandler({});
    }

    // Points the servers list at a port where nothing answers, until the guard ends.
    [[nodiscard]] TScopedServer ServerDown() {
        // The old entry is read before it is replaced. Dropping the returned guard would restore
        // it at once, which is why the result is nodiscard.
        TScopedServer guard(GetServer(siHttp));
        SetServer(siHttp, TServerInfo{"127.0.0.1:" + std::to_string(TLoopbackServer::ClosedPort()),
                                      "", ""});
        return guard;
    }

    TTempDir Dir;
    platform::TFakeEnvironment Env;
    // Declared after Env, which it refers to: members are destroyed in reverse order, so the
    // override ends while Env still exists.
    platform::TScopedEnvironment Scoped{Env};
    TLoopbackServer Server;
    TRecordingConnectionUI UI;
};

}  // namespace orinthe::test
