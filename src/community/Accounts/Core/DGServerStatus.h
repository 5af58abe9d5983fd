// The server status check that every online community action runs first ("dgstatus": protocol
// version, open or closed for maintenance, welcome-text revision) and the welcome text, shown
// once per revision on this computer ("communityoptions.ini", [General] WelcomeTextRevision).
//
// An HTTP error page reads as an empty reply, whatever its body holds: "closed for maintenance".
// With the switch "dgmaint" the empty reply's version 0 then says the servers are offline, so the
// switch never takes a log-in into a broken server. Thread-safety: the flow's thread; blocks.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace orinthe {

class ICommunityHost;

inline constexpr const char* MaintenanceText =
    "The discussion groups are currently closed for maintenance. Please check back soon.";
inline constexpr const char* MaintenanceNoticeText =
    "You are entering discussion groups that are down for maintenance.";
inline constexpr const char* ServersOfflineStatusText =
    "The Discussion servers appear to be offline. Please try back later. If this problem "
    "persists, please contact technical support";
inline constexpr const char* UpdateNeededText =
    "To participate in the Orinthe Discussion Groups, you will need an updated version of the "
    "Orinthe program, which can be obtained using the Updrell feature. To update now, select the "
    "Help|Check for Updates menu item.";
inline constexpr const char* CommunityOptionsFileName = "communityoptions.ini";
// The highest protocol version this program speaks.
inline constexpr int32_t CommunityProtocolVersion = 7;

// What the run knows of the discussion server: the welcome revision of the last status reply and
// the offline mode a log-in with Ctrl held turned on (CommunityLogins). The community layer owns
// it and hands it to the community's windows, whose flows reach it through their host
// (ICommunityHost::ServerState; without one: revision 0, online). Set on a flow's thread, read
// on any.
class TDiscussionServerState {
  public:
    int32_t WelcomeRevision() const { return FWelcomeRevision; }
    void SetWelcomeRevision(int32_t revision) { FWelcomeRevision = revision; }
    bool OfflineMode() const { return FOfflineMode; }
    void SetOfflineMode() { FOfflineMode = true; }

  private:
    std::atomic<int32_t> FWelcomeRevision{0};
    std::atomic<bool> FOfflineMode{false};
};

// Raises EInternalException with one of the texts above when the groups cannot be used now (an
// HTTP error page as an empty reply). Stores the welcome revision in the state (null: none; 0 for
// an error page). Transport errors raise as the transport raises.
void CheckDiscussionServerStatus(TDiscussionServerState* state);
// Shows the welcome page through the host when the revision of its server state is newer than
// the one stored, after storing it.
void ShowNewWelcomeText(ICommunityHost& host);

}  // namespace orinthe
