// What the community window tests share: the online fixture's user folder and loopback server
// (with short transfer limits), a current user and desktop, a recording prompter, and a wait
// for a condition while the GUI thread's event loop runs.
#pragma once

#include <QApplication>
#include <QTest>

#include <functional>

#include "community/Accounts/Core/CommunityLogins.h"
#include "community/Accounts/Core/DGServerStatus.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/Registrations.h"
#include "maintenancecore/Downloads/OnlineFixture.h"
#include "platform/HttpTransfers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "support/RegisteredInstances.h"
#include "support/Waits.h"

namespace orinthe::test {

class CommunityWindowFixture : public OnlineFixture {
  protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        FSavedHttp = platform::HttpSettings();
        platform::THttpSettings quick = FSavedHttp;
        quick.ConnectTimeout = std::chrono::seconds(5);
        quick.StallLimit = std::chrono::seconds(2);
        platform::SetHttpSettings(quick);
        Server.Serve("/or3/dgstatus.asp", TReply::Text("version=7\r\nstatus=1"));
        User.Emplace();
        Desktops.Emplace().LoadLast();
    }
    void TearDown() override {
        // Posted calls of the test's windows run before their globals go.
        QTest::qWait(0);
        User.Reset();
        Desktops.Reset();
        platform::SetHttpSettings(FSavedHttp);
        OnlineFixture::TearDown();
    }
    static bool WaitFor(const std::function<bool()>& condition) {
        return orinthe::test::WaitFor(condition);
    }

    TDiscussionServerState ServerState;
    TRegisteredInstance<TBusyBox> BusyBox;
    TRegistered<TCurrentUser> User;
    TRegistered<TDesktopSwitch> Desktops;
    TRecordingPrompter Prompter;
    TScopedUserPrompter Scope{Prompter};

  private:
    platform::THttpSettings FSavedHttp;
};

}  // namespace orinthe::test
