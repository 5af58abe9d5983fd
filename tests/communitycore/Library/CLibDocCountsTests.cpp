/*
 * Fetches the document counts from the test server and checks both the lines in memory and the
 * saved file. A good reply replaces both, sorted; a failed one must change neither. The first
 * fetch runs through the installed update step, the later ones call the update directly.
 */
#include "community/Library/Core/CLibDocCounts.h"

#include <gtest/gtest.h>

#include "foundation/GlobalUtils.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Updates/Core/InternetUpdates.h"
#include "maintenancecore/Downloads/OnlineFixture.h"
#include "platform/Files.h"

namespace orinthe {
namespace {

using test::TReply;

class CLibDocCountsTest : public test::OnlineFixture {
  protected:
    std::string FileText() const {
        const std::string name = GetDataFile(dfDiscussion, CommunityDocCountsFileName);
        return platform::FileExists(name) ? LoadFileString(name) : "";
    }
    TCommunityDocumentCounts Counts;
};

TEST_F(CLibDocCountsTest, ASuccessReplacesSortedAndFailuresKeepTheCounts) {
    TInternetUpdateSteps steps;
    InstallCommunityDocumentCounts(steps, Counts);
    // The last line has no line end, yet the saved file ends every line with one.
    Server.Serve("/or3/catcounts.asp", TReply::Text("7=12\r\n3=4\r\n5=0"));
    steps.CommunityCounts();
    const std::vector<std::string> sorted{"3=4", "5=0", "7=12"};
    EXPECT_EQ(Counts.Lines(), sorted);
    EXPECT_EQ(FileText(), "3=4\r\n5=0\r\n7=12\r\n");

    TReply cut = TReply::Text("1=1\r\n2=2\r\n4=4\r\n");
    // Five bytes are exactly "1=1\r\n", so the part received looks like a complete list and must
    // still be rejected.
    cut.CutAfter = 5;
    const TReply failures[] = {TReply::Text("not here", 404), TReply::Text(""), cut};
    for (const TReply& reply : failures) {
        SCOPED_TRACE(reply.Status);
        Server.Serve("/or3/catcounts.asp", reply);
        UpdateCommunityDocumentCounts(Counts);
        EXPECT_EQ(Counts.Lines(), sorted);
        EXPECT_EQ(FileText(), "3=4\r\n5=0\r\n7=12\r\n");
    }
    {
        auto down = ServerDown();
        UpdateCommunityDocumentCounts(Counts);
    }
    EXPECT_EQ(Counts.Lines(), sorted);

    // Lines may end in LF or CRLF, and loading sorts them too.
    platform::WriteFileAtomic(GetUserDataFile(dfDiscussion, CommunityDocCountsFileName),
                              "b\nA\r\n");
    LoadCommunityDocumentCounts(Counts);
    EXPECT_EQ(Counts.Lines(), (std::vector<std::string>{"A", "b"}));
}

}  // namespace
}  // namespace orinthe
