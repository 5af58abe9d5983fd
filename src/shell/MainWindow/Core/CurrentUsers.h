// The community user who is logged in: one TCurrentUser, made in start-up stage 1 and freed at
// shutdown. UserID is -1 while nobody is logged in, 0 for the guest, above 0 for a
// registered screen name. Listeners (the main window, the navigator) learn of a log-in or
// log-out through OnChange: a change from one user to another first logs the old one off (one
// OnChange with UserID -1 and the old names), then logs the new one in (a second OnChange). A
// log-in remembers the screen name as the current desktop's "LastUser"; a log-off keeps it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Containers/Events.h"

namespace orinthe {

class TCurrentUser {
  public:
    int32_t UserID() const { return FUserID; }
    const std::string& ScreenName() const { return FScreenName; }
    const std::string& FirstName() const { return FFirstName; }
    const std::string& LastName() const { return FLastName; }
    bool LoggedIn() const { return FUserID != -1; }

    // Takes the user (-1 and empty names log off); see above for the OnChange sequence.
    void SetUser(int32_t userID, const std::string& screenName, const std::string& firstName = "",
                 const std::string& lastName = "");

    TEvent<TCurrentUser> OnChange;

  private:
    int32_t FUserID = -1;
    std::string FScreenName;
    std::string FFirstName;
    std::string FLastName;
};

// The program's user, which the shell's start-up owns (TRegistered); null while none is
// registered.
TCurrentUser* CurrentUser();

}  // namespace orinthe
