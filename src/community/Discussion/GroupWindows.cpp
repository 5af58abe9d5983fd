/*
 * Opens, reuses and closes the windows that show discussion groups. A click looks for a window of
 * that group, then for one to reuse, and else leaves the node in FPending for MakeFrame while the
 * opener runs. Windows of a saved desktop start out waiting, and OpenWaiting fills them once a
 * user is logged in and a group list is there. UserChanged closes the open ones at a log-off and
 * retries the waiting ones. The free functions at the end forward to TGroupWindows and accept a
 * null pointer.
 */
#include "community/Discussion/GroupWindows.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

#include "community/Discussion/Core/NavigatorGroups.h"
#include "community/Discussion/GroupTreeFrames.h"
#include "community/Discussion/MessageEditors.h"
#include "community/Discussion/NewsgroupContentFrames.h"
#include "community/NavigatorPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/DataPaths.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Windowing/WindowManagers.h"
#include "ui/PostedCalls.h"

namespace orinthe {

// What the group windows share: the node a click asked for, and the log-off watch.
class TGroupWindows : public QObject {
  public:
    // The form is the QObject parent and deletes this object. Both functions may be empty:
    // requests to compose then open an editor here, and the group list comes from the Discuss
    // page.
    TGroupWindows(TMainForm& form, const TDiscussionServerState* state,
                  std::function<void(TNewsgroupContentFrame&, const TComposeRequest&)> compose,
                  std::function<std::shared_ptr<TNewsgroupNode>()> groupList)
        : QObject(&form), FForm(form), FState(state), FCompose(std::move(compose)),
          FGroupList(std::move(groupList)) {}
    ~TGroupWindows() override {
        // FWatched is a bare pointer that may have outlived its user. It is used only while it is
        // still the current user's address.
        if (FWatched && FWatched == CurrentUser())
            FWatched->OnChange.Remove(this, &TGroupWindows::UserChanged);
    }

    void GroupClick(TNewsgroupNode& group) {
        // Nodes are owned by their tree, and a reload can replace that tree. Holding the shared
        // root keeps the clicked node valid for as long as a window shows it.
        const std::shared_ptr<TNewsgroupNode> keep = GroupTreeRoot();
        for (TNewsgroupContentFrame* frame : GroupFrames(FForm)) {
            if (frame->GroupID() != group.GroupID) continue;
            // The open window may still hold a node of an earlier tree with the same GroupID, so
            // it is given the clicked one before it comes to the front.
            frame->TakeGroupNode(&group, keep);
            FForm.WindowManager()->ActivateWhere(
                [frame](const TContentFrame* f) { return f == frame; });
            return;
        }
        const TDesktop* desktop = CurrentDesktop();
        const bool reuse = desktop ? desktop->Options().ReuseDGWindows : true;
        const std::vector<TNewsgroupContentFrame*> frames = GroupFrames(FForm);
        // Only the first window is considered for reuse. If it is busy, a new one opens even when
        // a second window is idle.
        if (reuse && !frames.empty() && !frames.front()->Busy()) {
            TNewsgroupContentFrame* frame = frames.front();
            Open(*frame, group, keep);
            FForm.WindowManager()->ActivateWhere(
                [frame](const TContentFrame* f) { return f == frame; });
            return;
        }
        // Set only for the length of the opener's call, so that a MakeFrame reached from it gets
        // the very node clicked. At other times MakeFrame has to search by path.
        FPending = &group;
        FPendingKeep = keep;
        FForm.Opener().OpenDiscussionGroup(group.GetPath());
        FPending = nullptr;
        FPendingKeep.reset();
    }

    TContentFrame* MakeFrame(const std::string& path) {
        TNewsgroupNode* group = FPending;
        std::shared_ptr<TNewsgroupNode> keep = FPendingKeep;
        if (!group) {
            keep = GroupTreeRoot();
            group = keep ? FindGroup(*keep, path) : nullptr;
        }
        const TCurrentUser* user = CurrentUser();
        // User 0, the guest, may open a group; an ID below 0 means that nobody is logged in.
        if (!group || !user || user->UserID() < 0) {
            AddAppLog("No discussion group to open for \"" + path + "\"");
            return nullptr;
        }
        TNewsgroupContentFrame* frame = NewFrame(*user);
        Open(*frame, *group, keep);
        return frame;
    }

    // A group window of a desktop: opened now when it can be, else waiting.
    TContentFrame* MakeSavedFrame(int32_t groupID) {
        if (groupID <= 0) return nullptr;
        TCurrentUser* user = CurrentUser();
        if (!user) return nullptr;
        TNewsgroupContentFrame* frame = NewFrame(*user);
        // The order matters: OpenWaiting drops windows that are not waiting and looks only at
        // those in FWaiting, so the window must be put into both states before that call.
        frame->WaitForGroup(groupID, GroupWaitsForLogInText);
        FWaiting.emplace_back(frame);
        OpenWaiting(true);
        return frame;
    }

    void CatchUp(TNewsgroupNode& group) {
        // Marking is done by the windows themselves, so a group without one is left unchanged.
        for (TNewsgroupContentFrame* frame : GroupFrames(FForm))
            if (frame->GroupID() == group.GroupID) frame->MarkAllRead();
    }

    bool IsGroupOpen(TNewsgroupNode& group) {
        for (TNewsgroupContentFrame* frame : GroupFrames(FForm))
            if (frame->GroupID() == group.GroupID) return true;
        return false;
    }

  private:
    TNewsgroupContentFrame* NewFrame(const TCurrentUser& user) {
        Watch();
        auto* frame = new TNewsgroupContentFrame(user.UserID(), user.ScreenName(), FState);
        frame->OnCompose = [this](TNewsgroupContentFrame& sender, const TComposeRequest& request) {
            if (FCompose)
                FCompose(sender, request);
            else
                Compose(request);
        };
        return frame;
    }

    // Opens the waiting windows whose groups the current user's list holds; the others say why
    // they wait. MayLoad asks the Discuss page for a list that is not there.
    void OpenWaiting(bool mayLoad) {
        // Opened windows leave the list here and not where they are opened, together with those
        // closed in the meantime.
        std::erase_if(FWaiting, [](const QPointer<TNewsgroupContentFrame>& f) {
            return f.isNull() || !f->Waiting();
        });
        if (FWaiting.empty()) return;
        const TCurrentUser* user = CurrentUser();
        // Waits again for the same group and changes only the reason shown.
        const auto sayAll = [this](const char* reason) {
            for (const QPointer<TNewsgroupContentFrame>& frame : FWaiting)
                frame->WaitForGroup(frame->SavedGroupID(), reason);
        };
        if (!user || user->UserID() < 0) {
            sayAll(GroupWaitsForLogInText);
            return;
        }
        const std::shared_ptr<TNewsgroupNode> root = GroupTreeRoot();
        if (!root) {
            // With a list function in place there is no page to ask, so a missing list is reported
            // as failed at once.
            TDiscussPage* page = FGroupList ? nullptr : DiscussPage(FForm);
            if (!mayLoad || !page) {
                sayAll(GroupListFailedText);
                return;
            }
            QPointer<TGroupWindows> self(this);
            // Set before LoadGroups so that a quick answer is not lost. The retry after a current
            // list passes false: if the list is still missing, the windows say so instead of
            // loading again without end. A stale answer may load once more, but from a posted
            // call.
            page->OnGroupsLoaded = [self](bool stale) {
                if (!self) return;
                // A list for an earlier user: ask again once the new user's page is ready.
                if (stale)
                    PostCall(self, "OpenWaitingGroups", [self] { self->OpenWaiting(true); });
                else
                    self->OpenWaiting(false);
            };
            // Shown before the load starts; afterwards it could overwrite the result of a load
            // that finishes at once.
            sayAll(GroupListLoadingText);
            page->LoadGroups();
            return;
        }
        // The loop runs over a copy, so it stays valid even if opening a window leads back here
        // and trims FWaiting.
        const std::vector<QPointer<TNewsgroupContentFrame>> waiting = FWaiting;
        for (const QPointer<TNewsgroupContentFrame>& frame : waiting) {
            TNewsgroupNode* group = FindGroupByID(*root, frame->SavedGroupID());
            if (!group) {
                frame->WaitForGroup(frame->SavedGroupID(), GroupNotAvailableText);
                continue;
            }
            Open(*frame, *group, root);
        }
    }

    // Searches depth first and returns the first match; the starting node itself is not tested.
    // Folders have the ID 0, which is never looked for because MakeSavedFrame turns down IDs below
    // 1.
    static TNewsgroupNode* FindGroupByID(TNewsgroupNode& node, int32_t groupID) {
        for (size_t i = 0; i < node.ChildCount(); ++i) {
            TNewsgroupNode* child = node.GetChild(i);
            if (child->GroupID == groupID) return child;
            if (TNewsgroupNode* found = FindGroupByID(*child, groupID)) return found;
        }
        return nullptr;
    }

    void Compose(const TComposeRequest& request) {
        // Closed editors leave null entries behind, which are cleared whenever a new one is added.
        std::erase_if(FEditors, [](const QPointer<TMessageEditor>& e) { return e.isNull(); });
        FEditors.emplace_back(OpenMessageEditor(&FForm, request));
    }

    void Open(TNewsgroupContentFrame& frame, TNewsgroupNode& group,
              std::shared_ptr<TNewsgroupNode> keep) {
        const TCurrentUser* user = CurrentUser();
        const int32_t userID = user ? user->UserID() : 0;
        // A window that waited (or is reused) posts as the user now logged in.
        if (user) frame.SetUser(userID, user->ScreenName());
        // The first path passed on is the user's own folder below the discussion folder, the
        // second is the folder common to all users. A change of user therefore alters only the
        // first.
        const std::string discussion = GetDataFolder(dfDiscussion);
        frame.OpenGroup(discussion + UserSubFolder(userID), discussion, &group, std::move(keep));
    }

    std::shared_ptr<TNewsgroupNode> GroupTreeRoot() const {
        if (FGroupList) return FGroupList();
        TDiscussPage* page = DiscussPage(FForm);
        return page ? page->GroupRoot() : nullptr;
    }

    // Goes down one child per part of the path. For News\Local the separator is at 4, so News is
    // looked up first, then Local from position 5 on. A part that is not found ends the loop with
    // null.
    static TNewsgroupNode* FindGroup(TNewsgroupNode& root, const std::string& path) {
        TNewsgroupNode* node = &root;
        size_t start = 0;
        while (node) {
            const size_t end = path.find('\\', start);
            node = node->FindChild(path.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // A path that ends at a folder names no group and gives null as well.
        return node && node->GroupID != 0 ? node : nullptr;
    }

    // The user exists from a start-up stage on, after the install.
    void Watch() {
        TCurrentUser* user = CurrentUser();
        // NewFrame calls this for each window, so a user already watched must not get the handler
        // a second time.
        if (!user || user == FWatched) return;
        user->OnChange.Add(this, &TGroupWindows::UserChanged);
        FWatched = user;
    }

    void UserChanged(TCurrentUser* user) {
        // A log-off (a change of user logs the old one off first) ends every group window and
        // editor; a log-in leaves alone what the log-off kept. The windows still waiting for
        // their group try again at every change, once the new user's list is asked for.
        const bool loggedOff = !user || !user->LoggedIn();
        if (loggedOff)
            FForm.WindowManager()->CloseWindowsWhere([](const TContentFrame* frame) {
                const auto* group = dynamic_cast<const TNewsgroupContentFrame*>(frame);
                return group && !group->Waiting();
            });
        QPointer<TGroupWindows> self(this);
        // Posted so that the other handlers of this change can finish first. The guarded pointer
        // covers the time until the call runs, in which this object may be deleted.
        PostCall(this, "OpenWaitingGroups", [self] {
            if (self) self->OpenWaiting(true);
        });
        if (!loggedOff) return;
        // An editor with unsent text still asks before it goes.
        for (const QPointer<TMessageEditor>& editor : FEditors)
            if (editor) editor->close();
    }

    TMainForm& FForm;
    const TDiscussionServerState* FState;
    std::function<void(TNewsgroupContentFrame&, const TComposeRequest&)> FCompose;
    std::function<std::shared_ptr<TNewsgroupNode>()> FGroupList;
    // Guarded pointers, because editors and windows can be closed and deleted without notice here;
    // a deleted one reads as null.
    std::vector<QPointer<TMessageEditor>> FEditors;
    std::vector<QPointer<TNewsgroupContentFrame>> FWaiting;
    // The user whose OnChange holds the handler; not owned.
    TCurrentUser* FWatched = nullptr;
    // Points into the tree that FPendingKeep holds, so the two are set and cleared together.
    TNewsgroupNode* FPending = nullptr;
    std::shared_ptr<TNewsgroupNode> FPendingKeep;
};

// Keeps the order in which the window manager reports its frames, which decides the window that
// GroupClick reuses. Frames of other kinds are skipped, and without a window manager the list is
// empty.
std::vector<TNewsgroupContentFrame*> GroupFrames(TMainForm& form) {
    std::vector<TNewsgroupContentFrame*> frames;
    if (!form.WindowManager()) return frames;
    std::vector<TContentFrame*> all;
    form.WindowManager()->CollectFrames(all);
    for (TContentFrame* frame : all)
        if (auto* group = dynamic_cast<TNewsgroupContentFrame*>(frame)) frames.push_back(group);
    return frames;
}

TGroupWindows* InstallGroupWindows(
    TMainForm& form, const TDiscussionServerState* state,
    std::function<void(TNewsgroupContentFrame& frame, const TComposeRequest& request)> compose,
    std::function<std::shared_ptr<TNewsgroupNode>()> groupList) {
    // The caller must not delete the result, since it belongs to the form.
    return new TGroupWindows(form, state, std::move(compose), std::move(groupList));
}

void ClickGroup(TGroupWindows* windows, TNewsgroupNode& group) {
    if (windows) windows->GroupClick(group);
}

void CatchUpGroup(TGroupWindows* windows, TNewsgroupNode& group) {
    if (windows) windows->CatchUp(group);
}

bool IsGroupOpen(TGroupWindows* windows, TNewsgroupNode& group) {
    return windows && windows->IsGroupOpen(group);
}

TContentFrame* MakeGroupView(TGroupWindows* windows, const std::string& path) {
    // Null also when MakeFrame finds no such group or nobody is logged in, so callers have to
    // check the result.
    return windows ? windows->MakeFrame(path) : nullptr;
}

TContentFrame* MakeSavedGroupView(TGroupWindows* windows, int32_t groupID) {
    return windows ? windows->MakeSavedFrame(groupID) : nullptr;
}

}  // namespace orinthe
