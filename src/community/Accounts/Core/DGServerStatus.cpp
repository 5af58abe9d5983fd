/*
 * Turns the server's status reply into a plain return or an exception, and shows the welcome page
 * when its revision is new. CheckDiscussionServerStatus puts the revision into the shared
 * TDiscussionServerState, and ShowNewWelcomeText reads it back through the host. The check
 * therefore has to run first: until then the revision is 0 and no page is shown.
 */
#include "community/Accounts/Core/DGServerStatus.h"

#include "community/Tasks/Core/CommunityHosts.h"
#include "community/Discussion/Core/DiscussionFiles.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "maintenance/Downloads/Core/HTTPUtils.h"

namespace orinthe {

namespace {

// A missing line and a malformed number both give 0, which the callers take as closed, offline or
// no revision.
int32_t ValueOf(const std::vector<std::string>& lines, std::string_view name) {
    return ParseInt32(LineValue(lines, name).value_or("")).value_or(0);
}

}  // namespace

void CheckDiscussionServerStatus(TDiscussionServerState* state) {
    std::vector<std::string> lines;
    THTTPDownloadResult result;
    HTTPGetStrings(ProductPageURL("dgstatus"), lines, result);
    // An error page is no status: it reads as an empty reply, which is the maintenance notice.
    if (!result.Success) lines.clear();
    const int32_t version = ValueOf(lines, "version");
    const int32_t status = ValueOf(lines, "status");
    // Stored before the checks below can throw, so the state is updated even when the groups are
    // closed.
    if (state) state->SetWelcomeRevision(ValueOf(lines, "revision"));
    if (status == 0) {
        if (!HasSwitch("dgmaint")) throw EInternalException(MaintenanceText);
        UserPrompter().ShowMessage(TPromptKind::pkInformation, MaintenanceNoticeText);
    }
    if (version == 0) throw EInternalException(ServersOfflineStatusText);
    // With CommunityProtocolVersion 7, a reply of version 8 raises the update text, while 7 or
    // lower passes.
    if (version > CommunityProtocolVersion) throw EInternalException(UpdateNeededText);
}

void ShowNewWelcomeText(ICommunityHost& host) {
    const TDiscussionServerState* state = host.ServerState();
    const int32_t revision = state ? state->WelcomeRevision() : 0;
    if (revision == 0) return;
    auto options = TIniDocument::Open(GetUserDataFile(dfDiscussion, CommunityOptionsFileName));
    const int32_t shown =
        ParseInt32(options->ReadValue("General", "WelcomeTextRevision").value_or("0")).value_or(0);
    // With 5 stored, revision 5 returns here and revision 6 goes on to show the page.
    if (shown >= revision) return;
    // A failed save is only logged: the page still appears now, and appears again next time
    // because the old revision is still stored.
    try {
        options->WriteValue("General", "WelcomeTextRevision", std::to_string(revision));
        options->Save(true);
    } catch (const std::exception& e) {
        AddAppLog(std::string("The welcome text revision could not be stored: ") + e.what());
    }
    host.ShowHTMLMessage(ProductPageURL("dgwelcometext"));
}

}  // namespace orinthe
