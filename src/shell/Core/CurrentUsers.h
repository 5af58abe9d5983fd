// The community user who is logged in: one global TCurrentUser, created in start-up stage 1 and
// freed at shutdown. UserID is -1 while nobody is logged in. Listeners (the main window) learn of
// a log-in or log-out through OnChange. The community client completes it with the log-in
// itself.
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
    bool LoggedIn() const { return FUserID != -1; }

    // Takes the user (-1 and an empty name for nobody) and fires OnChange when it changed.
    void SetUser(int32_t userID, const std::string& screenName);

    TEvent<TCurrentUser> OnChange;

  private:
    int32_t FUserID = -1;
    std::string FScreenName;
};

// The global user; null before CreateCurrentUser and after FreeCurrentUser.
TCurrentUser* CurrentUser();
void CreateCurrentUser();
void FreeCurrentUser();

}  // namespace orinthe
