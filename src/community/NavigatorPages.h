// The navigator's "Discuss" and "Community" pages. Discuss shows the log-in prompt while nobody
// is logged in, else the group tree, which it loads as a task for the current user and drops on
// every change of user (a list that arrives after the change is dropped too). Community shows
// the community library's categories, downloaded as a task on the first visit; without a
// connection, or when the download fails, it shows the connect page and the next visit tries
// again. CreateCommunityPages is the start-up step "CreateCommunityPages": the two
// pages join the navigator, which then shows the desktop's "LibraryTab" again.
//
// Thread-safety: GUI thread only; the tasks work on copies.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <set>

#include "community/Discussion/Core/NewsgroupNodes.h"
#include "foundation/Books/MorvaTypes.h"
#include "shell/Startup/Core/StartupStages.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orinthe {

class TCLTreeFrame;
class TCommunityLibraryTree;
class TCommunityTaskRunner;
class TCurrentUser;
class TDiscussionServerState;
class TGroupTreeFrame;
class TMainForm;

inline constexpr const char* DiscussPageCaption = "Discuss";
inline constexpr const char* CommunityPageCaption = "Community";
inline constexpr const char* LoginPromptText =
    "In order to view the Discussion Group list, you must first log in. Click the Log In button "
    "below.";
inline constexpr const char* ConnectPromptText =
    "Welcome to the Community Library! You will need to connect to the Internet before you can "
    "access the library.";
inline constexpr const char* AccessLibraryReason =
    "Orinthe is ready to access the Community Library";
inline constexpr const char* UpdatingCategoriesText = "Updating Categories";
inline constexpr const char* CategoriesFailedText =
    "The Community Library categories could not be downloaded (server status %s). Please try "
    "again later.";

class TDiscussPage : public QWidget {
    Q_OBJECT
  public:
    // The run's server state (null: none) outlives the page.
    explicit TDiscussPage(QWidget* parent = nullptr, TDiscussionServerState* state = nullptr);
    ~TDiscussPage() override;

    QStackedWidget* Sheets() const { return FSheets; }
    QWidget* LoginSheet() const { return FLoginSheet; }
    TGroupTreeFrame* GroupTree() const { return FTree; }
    QPushButton* LogInButton() const { return FLogIn; }
    const std::shared_ptr<TNewsgroupNode>& GroupRoot() const { return FGroupRoot; }
    bool Loading() const;

    // The groups of the current user, as a task.
    void LoadGroups();
    // The user picked the page (loads a missing tree) or the main window showed it (loads again).
    void PagePicked();
    void PageShownByProgram();
    // Logs the desktop's last user in, as a task (or opens the log-in dialog); the groups load
    // when the user is in. Nothing while a user is logged in.
    void AutoLogin();

    // The books the library holds, read on the GUI thread for a load (the library manager's).
    std::function<std::set<TBookID>()> LibraryBooks;
    // After every load: the list (GroupRoot) came, failed (none), or was for an earlier user
    // (Stale; none).
    std::function<void(bool stale)> OnGroupsLoaded;

  private:
    void CurrentUserChanged(TCurrentUser* user);
    bool IsCurrentPage() const;

    TDiscussionServerState* FState;
    std::unique_ptr<TCommunityTaskRunner> FRunner;
    std::shared_ptr<TNewsgroupNode> FGroupRoot;
    // Counts the changes of user: a list loaded for an earlier count is dropped.
    int32_t FGeneration = 0;
    QStackedWidget* FSheets;
    QWidget* FLoginSheet;
    QPushButton* FLogIn;
    TGroupTreeFrame* FTree;
};

class TCommunityPage : public QWidget {
    Q_OBJECT
  public:
    explicit TCommunityPage(QWidget* parent = nullptr, TDiscussionServerState* state = nullptr);
    ~TCommunityPage() override;

    QStackedWidget* Sheets() const { return FSheets; }
    QWidget* ConnectPage() const { return FConnectPage; }
    QPushButton* ConnectButton() const { return FConnect; }
    TCLTreeFrame* TreeFrame() const { return FTreeFrame; }
    TCommunityLibraryTree* LibraryTree() const { return FLibraryTree.get(); }
    bool Loading() const;

    // Downloads the categories unless a tree is loaded.
    void LoadCommunityLibrary();
    // Lets go of the tree and downloads it again.
    void RefreshCommunityLibrary();

  private:
    TDiscussionServerState* FState;
    std::unique_ptr<TCommunityTaskRunner> FRunner;
    std::unique_ptr<TCommunityLibraryTree> FLibraryTree;
    QStackedWidget* FSheets;
    QWidget* FConnectPage;
    QPushButton* FConnect;
    TCLTreeFrame* FTreeFrame;
};

// What the pages' trees ask of the main window: a click on a group, "Mark All as Read" and
// whether a group has a window (the group windows' answers), and a click on a category.
class ICommunityPageHost {
  public:
    virtual ~ICommunityPageHost() = default;
    virtual void GroupClick(TNewsgroupNode& group) = 0;
    virtual void CatchUp(TNewsgroupNode& group) = 0;
    virtual bool IsGroupOpen(TNewsgroupNode& group) = 0;
    virtual void CategoryClick(TCLTreeFrame& frame) = 0;
};
// The start-up step: the Discuss and Community pages in the navigator, their trees over the
// host (a host that goes before them clears their callbacks), their flows over the server state
// (null: none). The Community page, or null without a navigator.
TCommunityPage* CreateCommunityPages(TMainForm& form, ICommunityPageHost& host,
                                     TDiscussionServerState* state = nullptr);
// The main window's answer to a category: the connection check as a task of the runner, then
// OpenCommunityCategory (set, category, name).
void OpenClickedCategory(TMainForm& form, TCommunityTaskRunner& runner, TCLTreeFrame& frame);
TDiscussPage* DiscussPage(TMainForm& form);
TCommunityPage* CommunityPage(TMainForm& form);
// The start-up activities of the navigator and the Help menu: "read" brings the Library page to
// the front, "discuss" shows the pane with the Discuss page and logs the desktop's last user in,
// "community" shows the Community page and loads its library, "videos" posts the "Video
// Tutorials..." command (true). Other kinds are not theirs, and without the navigator's page
// nothing is done (false).
bool RunNavigatorActivity(TMainForm& form, TActivityKind kind);

}  // namespace orinthe
