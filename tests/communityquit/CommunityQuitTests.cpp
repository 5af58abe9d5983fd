// Quitting while the Community page's categories come from a server that holds its reply back:
// the program's end (every transfer cancelled, the community's left work joined) is over at once
// and nothing of the download comes back. The end is for good: a program of its own.
#include "community/NavigatorPages.h"

#include <gtest/gtest.h>

#include <QTest>

#include <chrono>
#include <memory>

#include "community/CommunityWindowFixture.h"
#include "community/Tasks/Core/CommunityTasks.h"
#include "platform/HttpTransfers.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "support/RegisteredInstances.h"

namespace orinthe {
namespace {

class CommunityQuitTest : public test::CommunityWindowFixture {
  protected:
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
};

TEST_F(CommunityQuitTest, TheEndStopsACategoryDownloadHeldBackAtOnce) {
    // The stall limit is far off: only the end stops the transfer.
    platform::THttpSettings patient = platform::HttpSettings();
    patient.StallLimit = std::chrono::seconds(60);
    platform::SetHttpSettings(patient);
    test::TReply held = test::TReply::Text("[Brands]\r\n4=7\r\n");
    held.CutAfter = 0;
    held.StallAtCut = true;
    Server.Serve("/clibinfo.asp", held);
    auto page = std::make_unique<TCommunityPage>();
    page->show();
    page->LoadCommunityLibrary();
    ASSERT_TRUE(WaitFor([&] { return !Server.RequestsTo("/clibinfo.asp").empty(); }));
    ASSERT_TRUE(page->Loading());

    using namespace std::chrono;
    const auto start = steady_clock::now();
    platform::CancelAllTransfers();
    page.reset();
    JoinLeftCommunityWork();
    EXPECT_LT(steady_clock::now() - start, milliseconds(2000));
    QTest::qWait(100);
    EXPECT_TRUE(Prompter.Prompts.empty());
    EXPECT_EQ(BusyDialog(), nullptr);
}

}  // namespace
}  // namespace orinthe
