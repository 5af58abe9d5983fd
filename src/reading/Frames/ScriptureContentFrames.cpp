/*
 * Keeps a commentary window, its location box and the linked windows on one verse. A verse typed
 * in the box or sent by the sync manager goes through GoToBibleLocation, which looks up its entry
 * and moves there; UpdateNavigationButtons writes the verse back to the box and the parameters. A
 * move in a linked window is posted to the manager, unless the manager caused it. Manager, toolbar
 * and reader may each be absent, so they are tested before use.
 */
#include "reading/Frames/ScriptureContentFrames.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

#include "foundation/GlobalUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/Core/ScriptureFrameCore.h"
#include "shell/Controls/ComboPopups.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

constexpr const char* kNavigator = "Navigator";
constexpr const char* kSyncBtn = "SyncBtn";

}  // namespace

void BroadcastWhenIdle(TContentSyncManager& manager) {
    // Lives as long as the manager's OnPending, so the turn knows whether the manager went.
    auto armed = std::make_shared<bool>(false);
    TContentSyncManager* target = &manager;
    manager.OnPending = [armed, target] {
        // While a turn is already posted, further announcements add nothing: three in a row lead
        // to one Broadcast.
        if (*armed) return;
        *armed = true;
        PostCall(qApp, "ContentSync", [live = std::weak_ptr<bool>(armed), target] {
            const std::shared_ptr<bool> stillArmed = live.lock();
            if (!stillArmed) return;
            *stillArmed = false;
            // The flag is down again before the broadcast, so an announcement that starts waiting
            // during it posts a new turn instead of being lost.
            target->Broadcast();
        });
    };
}

TUIToolbar* MakeFrameToolbar(TBookContentFrame& frame, const char* name) {
    TToolbarManager* manager = ToolbarManager();
    if (!manager) return nullptr;
    TUIToolbar* toolbar = manager->CreateToolbar(name, &frame);
    if (!toolbar) return nullptr;
    // A frame whose layout is not a vertical box still gets the toolbar bound; it is just not
    // inserted at the top.
    if (auto* layout = qobject_cast<QVBoxLayout*>(frame.layout())) layout->insertWidget(0, toolbar);
    frame.BindToolbar(toolbar);
    return toolbar;
}

// The location box of the toolbar as the location list shows its text.
class TScriptureContentFrame::TLocationBox : public ILocationBox {
  public:
    explicit TLocationBox(TUIToolbar* toolbar) : FToolbar(toolbar) {}
    void ShowText(const std::string& Text) override {
        if (!FToolbar) return;
        if (TNavigatorEdit* edit = FToolbar->FindEdit(kNavigator)) {
            edit->setText(QString::fromStdString(Text));
            edit->selectAll();
        }
    }

  private:
    // Turns null when the toolbar is deleted, after which ShowText does nothing.
    QPointer<TUIToolbar> FToolbar;
};

TScriptureContentFrame::TScriptureContentFrame(IBookFrameParts* parts, QWidget* parent)
    : TScriptureContentFrame("CommToolbar", parts, parent) {}

TScriptureContentFrame::TScriptureContentFrame(const char* toolbarName, IBookFrameParts* parts,
                                               QWidget* parent)
    : TBookContentFrame(parts, parent) {
    setProperty(kHelpContextProperty, kCommentaryHelpContext);
    FToolbar = MakeFrameToolbar(*this, toolbarName);
    FBox = std::make_unique<TLocationBox>(FToolbar);
    if (FToolbar) FToolbar->OnNavigate = [this](QWidget*) { Navigate(); };
}

// Both callbacks capture this frame. The client is removed so that the manager cannot call a dead
// window, and OnNavigate is cleared because the toolbar, a child widget, is deleted only after
// this body has run.
TScriptureContentFrame::~TScriptureContentFrame() {
    if (FClient && ContentSyncManager()) ContentSyncManager()->RemoveClient(FClient);
    if (FToolbar) FToolbar->OnNavigate = nullptr;
}

// The tests run in order, and each needs the one before: the text must parse, give a valid verse
// and lead to an entry. If one fails, the box is set back to the verse of the current position,
// replacing what was typed.
void TScriptureContentFrame::Navigate() {
    if (!FLocations || !FToolbar) return;
    const std::string text = FToolbar->GetEditText(kNavigator);
    if (!FLocations->ParseLocation(text) || IsInvalidVerseRef(FLocations->Location()) ||
        !GoToBibleLocation(FLocations->Location()))
        UpdateNavigationButtons(Core().Position);
}

bool TScriptureContentFrame::GoToBibleLocation(TVerseRef ref) {
    if (!Core().HasReader()) return false;
    const auto target = CommentaryTarget(Core().Reader(), ref);
    if (!target) return false;
    // Stored before the move, so that an update of the box during the move already finds the verse
    // asked for and not just the start of the entry.
    FRequestedLocation = target->Verse;
    MoveToPosition(target->Position, true);
    return true;
}

void TScriptureContentFrame::UpdateNavigationButtons(int32_t position) {
    TBookContentFrame::UpdateNavigationButtons(position);
    if (!FLocations || !Core().HasReader()) return;
    const TVerseRef verse = CommentaryBoxVerse(Core().Reader(), position, FRequestedLocation);
    FLocations->SetLocation(verse);
    // An invalid verse goes to the box, but the parameter keeps the last valid one.
    if (!IsInvalidVerseRef(verse)) SetParam(kRefParam, VerseRefToText(verse, 2, false));
}

void TScriptureContentFrame::MakeLocationList() {
    FLocations = std::make_shared<TScriptureLocation>(Core().ReaderPtr());
    FLocations->SetEdit(FBox.get());
    if (FToolbar) {
        FToolbar->SetListManager(FLocations);
        FToolbar->SetAllowedChars(ScriptureNavigatorChars());
    }
}

// The location list is made anew on each call, as it hangs on the reader, while the default for
// linking is applied only the first time and only if the parameters say nothing of it. FSetUpDone
// is raised after SetLinked, so FollowsOnLinking refuses and a new window does not jump to the
// shared verse at this point.
void TScriptureContentFrame::SetupView() {
    TBookContentFrame::SetupView();
    MakeLocationList();
    if (FSetUpDone) return;
    if (FindParam(Params, kLinkedParam) < 0 && ContentSyncManager())
        SetLinked(ContentSyncManager()->LinkNewWindows(), false);
    FSetUpDone = true;
}

void TScriptureContentFrame::ApplyParameters() {
    TBookContentFrame::ApplyParameters();
    if (FindParam(Params, kLinkedParam) >= 0)
        SetLinked(GetParamValue(Params, kLinkedParam) == "1", false);
}

// Gathers what the choice of a start depends on and leaves the choice to CommentaryStartPosition.
// FRequestedLocation changes only when the verse of the parameters leads to the very position
// chosen; if another start wins, it stays as it was.
int32_t TScriptureContentFrame::GetStartPosition() {
    TScriptureStartInput input;
    input.BasePosition = TBookContentFrame::GetStartPosition();
    input.Linked = FLinked;
    if (ContentSyncManager()) input.SharedLocation = ContentSyncManager()->Location();
    if (ISetReader* set = Core().SetReader())
        input.VolumeFirstVerse = set->GetVolumeFirstVerse(Core().VolumeIndex());
    const int32_t position = CommentaryStartPosition(Core().Reader(), Params, input);
    // The verse a link asks for shows in the box while its entry is shown.
    if (const TVerseRef ref = ParseVerseRef(GetParamValue(Params, kRefParam));
        !IsInvalidVerseRef(ref))
        if (const auto target = CommentaryTarget(Core().Reader(), ref);
            target && target->Position == position)
            FRequestedLocation = target->Verse;
    return position;
}

void TScriptureContentFrame::BookSwitching(bool after) {
    // Before the switch the box's verse is saved as a parameter, where GetStartPosition looks for
    // it; after the switch the box is refreshed from the new position.
    if (!after) {
        if (FLocations && !IsInvalidVerseRef(FLocations->Location()))
            SetParam(kRefParam, VerseRefToText(FLocations->Location(), 2, false));
        return;
    }
    UpdateNavigationButtons(Core().Position);
}

TVerseRef TScriptureContentFrame::VerseAt(int32_t position) {
    return Core().HasReader() ? VerseAtPosition(Core().Reader(), position) : 0;
}

void TScriptureContentFrame::PositionChanged(int32_t position) {
    TBookContentFrame::PositionChanged(position);
    TContentSyncManager* manager = ContentSyncManager();
    if (!FLinked || !FClient || !manager) return;
    // A suspended client means SyncLocation started this move. It is resumed and nothing is
    // posted; otherwise linked windows would send the same verse back and forth.
    if (manager->IsSuspended(FClient)) {
        manager->Resume(FClient);
        return;
    }
    const TVerseRef verse = VerseAt(position);
    if (!IsInvalidVerseRef(verse)) manager->PostLocation(FClient, verse);
}

bool TScriptureContentFrame::FollowsOnLinking(TVerseRef shared) const {
    return !IsInvalidVerseRef(shared) && FSetUpDone;
}

// Sets the flag and the client before anything moves, since PositionChanged posts only with both.
// With announce set and no other tab of this type, the window posts its own verse; in the other
// cases it goes to the shared verse if FollowsOnLinking agrees. Without a manager, linking changes
// just the flag, the button and the parameter.
void TScriptureContentFrame::SetLinked(bool linked, bool announce) {
    TContentSyncManager* manager = ContentSyncManager();
    FLinked = linked;
    if (linked && manager) {
        FClient = manager->AddClient(this, nullptr, [this](TClient* sender, TVerseRef location) {
            SyncLocation(sender, location);
        });
        const bool alone = !HasShell() || !Shell().OtherTabShowsType(this);
        if (announce && alone) {
            PositionChanged(Core().Position);
        } else if (FollowsOnLinking(manager->Location())) {
            GoToBibleLocation(manager->Location());
        }
    } else if (!linked) {
        if (FClient && manager) manager->RemoveClient(FClient);
        FClient = nullptr;
    }
    if (FToolbar && FToolbar->FindButton(kSyncBtn))
        FToolbar->SetButtonState(kSyncBtn, linked ? bsDown : bsUp);
    SetParam(kLinkedParam, linked ? "1" : "0");
}

void TScriptureContentFrame::SyncLocation(TClient*, TVerseRef location) {
    TContentSyncManager* manager = ContentSyncManager();
    if (!manager || !FClient || manager->IsSuspended(FClient)) return;
    manager->Suspend(FClient);
    // The first move after loading calls no PositionChanged, which would resume the window.
    const bool first = Core().Position == -1;
    // A verse without an entry causes no move, hence no PositionChanged to lift the suspension, so
    // it is lifted here.
    if (!GoToBibleLocation(location) || first) manager->Resume(FClient);
}

void TScriptureContentFrame::ButtonClick(const std::string& name) {
    if (SameTextNoCase(name, kSyncBtn)) {
        // A click by the user is the case that announces; set-up and parameters link silently.
        SetLinked(!FLinked, true);
        return;
    }
    TBookContentFrame::ButtonClick(name);
}

std::string TScriptureContentFrame::GetContentURL() {
    if (FLinked) SetParam(kLinkedParam, "1");
    return TBookContentFrame::GetContentURL();
}

void TScriptureContentFrame::FocusNavigator() {
    if (!FToolbar) return;
    if (TNavigatorEdit* edit = FToolbar->FindEdit(kNavigator)) {
        edit->setFocus();
        edit->selectAll();
    }
}

TLitContentFrame::TLitContentFrame(IBookFrameParts* parts, QWidget* parent)
    : TBookContentFrame(parts, parent) {
    setProperty(kHelpContextProperty, kLiteratureHelpContext);
    FToolbar = MakeFrameToolbar(*this, "LitToolbar");
}

}  // namespace orinthe
