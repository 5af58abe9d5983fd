// ICommunityHost: what the community flows ask of the program around them - the busy box, the
// state of the Ctrl key, an HTML message box, the community log-in dialog and the change of the
// current user. The shell implements it with its windows; tests use a fake. Message boxes go
// through IUserPrompter.
//
// Thread-safety: the flows call it from the thread they run on; the shell's implementation
// passes the calls to the GUI thread (SetUser included: the user's listeners are windows).
#pragma once

#include <cstdint>
#include <string>

namespace orinthe {

class TDiscussionServerState;

class ICommunityHost {
  public:
    virtual ~ICommunityHost() = default;
    virtual void ShowBusyBox(const std::string& text) = 0;
    virtual void HideBusyBox() = 0;
    virtual bool IsCtrlDown() = 0;
    // The run's discussion server state; null: none (revision 0, online).
    virtual TDiscussionServerState* ServerState() = 0;
    // The page at the URL in the HTML message dialog (its default caption, page scripts off).
    virtual void ShowHTMLMessage(const std::string& url) = 0;
    // The log-in dialog; true when the user logged in through it.
    virtual bool ExecuteCommunityLoginDialog() = 0;
    // Makes the account the current user; by default CurrentUser()->SetUser on this thread.
    virtual void SetUser(int32_t userID, const std::string& screenName,
                         const std::string& firstName, const std::string& lastName);
};

// Shows the busy box for its lifetime: hidden again on every path, exceptions included.
class TBusyBoxScope {
  public:
    TBusyBoxScope(ICommunityHost& host, const std::string& text) : FHost(host) {
        FHost.ShowBusyBox(text);
    }
    ~TBusyBoxScope() { FHost.HideBusyBox(); }
    TBusyBoxScope(const TBusyBoxScope&) = delete;
    TBusyBoxScope& operator=(const TBusyBoxScope&) = delete;

  private:
    ICommunityHost& FHost;
};

}  // namespace orinthe
