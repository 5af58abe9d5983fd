/*
 * Keeps the content frames of one window in step between FStack, which holds shown order and tab
 * order, and the tab rack, which displays the latter. New and moved frames enter through Insert
 * and leave through Detach, followed by AfterLeaving once the departure is settled. A tab request
 * comes back from the rack through OnTabChanged to BringFrameToFront, which reorders the stack,
 * hides the other frames and sends the captions. Indexes come in two kinds that must not be mixed:
 * Frame and BringFrameToFront count in shown order, SelectTab and the rack in tab order.
 */
#include "shell/Content/ContentContainers.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <exception>

#include "engine/Library/LibraryManagers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/DocumentDragging.h"
#include "shell/Content/TabRacks.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

TContentContainer::TContentContainer(QWidget* host) : QObject(host), FHost(host) {
    if (!host) throw std::logic_error("Assertion failure");
    FRack = new TTabRack(host);
    FRack->Container = this;
    FRack->hide();
    // The tab number is turned into a frame and then into a shown-order index, because the two
    // orders differ. With tabs A, B, C and shown order C, A, B, a click on tab 0 finds A and
    // brings index 1 forward.
    FRack->OnTabChanged = [this] {
        TContentFrame* f = FRack->FrameOfTab(FRack->SelectedTab());
        if (f) BringFrameToFront(FStack.IndexOfFrame(f));
    };
    FTabMenu = new QMenu(host);
    FTabMenu->setObjectName("TabMenu");
    FUndockAction = FTabMenu->addAction("Undock");
    FUndockAction->setStatusTip("Undock this book");
    FTabMenu->addSeparator();
    FMoveRightAction = FTabMenu->addAction("Move Right");
    FMoveRightAction->setStatusTip("Move the selected tab to the right");
    FMoveLeftAction = FTabMenu->addAction("Move Left");
    FMoveLeftAction->setStatusTip("Move the selected tab to the left");
    FTabMenu->addSeparator();
    FCloseAction = FTabMenu->addAction("Close");
    FCloseAction->setStatusTip("Close this book");
    connect(FTabMenu, &QMenu::aboutToShow, this, &TContentContainer::UpdateMenu);
    connect(FUndockAction, &QAction::triggered, this, &TContentContainer::Undock);
    connect(FMoveRightAction, &QAction::triggered, this, [this] { MoveTab(+1); });
    connect(FMoveLeftAction, &QAction::triggered, this, [this] { MoveTab(-1); });
    // RemoveFrame does not ask the frame, so its consent has to be obtained here first.
    connect(FCloseAction, &QAction::triggered, this, [this] {
        if (CurrentCanClose()) CloseCurrent();
    });
    FRack->OnStartDrag = [this](int tab) {
        if (TContentFrame* f = FRack->FrameOfTab(tab)) StartDrag(f);
    };
    FRack->OnPopup = [this](const QPoint& pos) { FTabMenu->popup(FRack->mapToGlobal(pos)); };
}

TContentContainer::~TContentContainer() = default;

// Runs each time the menu is about to open, since the receiver of OnUndock may be set after
// construction and the possible moves change with the selected tab.
void TContentContainer::UpdateMenu() {
    FUndockAction->setEnabled(static_cast<bool>(OnUndock));
    FMoveRightAction->setEnabled(FStack.CanMove(+1));
    FMoveLeftAction->setEnabled(FStack.CanMove(-1));
}

void TContentContainer::Attach(TContentFrame* frame) {
    frame->setParent(FHost);
    // Detach does not clear this handler, so it holds a guarded pointer that becomes null when the
    // container is destroyed. OnCaptionChange below captures the container plainly and therefore
    // has to be cleared by Detach.
    frame->SetDragHandlers([self = QPointer<TContentContainer>(this)](TContentFrame* f) {
        if (self) self->StartDrag(f);
    });
    frame->OnCaptionChange = [this](TContentFrame* f) {
        // Insert attaches a frame before adding it to the stack; a caption change in between has
        // no tab to update and is ignored.
        if (!FStack.Contains(f)) return;
        const int tab = FRack->IndexOfFrame(f);
        if (tab >= 0) FRack->SetTabCaption(tab, f->GetShortCaption());
        // Only the visible frame names the window.
        if (Current() == f) SendCaptions(f);
    };
}

// Leaves the frame a hidden child of the host. The caller still has to delete it or see that it
// gets a new parent.
void TContentContainer::Detach(TContentFrame* frame) {
    FStack.Remove(frame);  // raises for a frame without a tab before anything changed
    const int tab = FRack->IndexOfFrame(frame);
    if (tab >= 0) FRack->DeleteTab(tab);
    frame->OnCaptionChange = nullptr;
    frame->hide();
}

namespace {

// Separates a silent stop from a failure without a message: EAbort gives no value, a standard
// exception its text, and anything else an empty string.
std::optional<std::string> FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort&) {
        return std::nullopt;
    } catch (const std::exception& e) {
        return std::string(e.what());
    } catch (...) {
        return std::string();
    }
}

}  // namespace

bool TContentContainer::AddFrame(TContentFrame* frame) {
    return Insert(frame, true);
}

// Shared by AddFrame and MoveFrameTo. With freeOnFailure false the frame survives a failure,
// because the container it came from takes it back.
bool TContentContainer::Insert(TContentFrame* frame, bool freeOnFailure) {
    TContentFrame* before = Current();
    Attach(frame);
    try {
        const std::string caption = frame->GetShortCaption();
        FStack.Add(frame);
        FRack->AddTab(caption, frame);
        Layout();
        // The new tab is the last one, index 2 of three. The frame must already be in both stack
        // and rack, as the request finds it there by way of OnTabChanged.
        FRack->RequestTab(FRack->TabCount() - 1);  // shows the frame
        frame->AfterShow();
        FLoadFailed = false;
        FLoadError.reset();
        return true;
    } catch (...) {
        FLoadError = FailureText(std::current_exception());
        // GetShortCaption may have raised before the frame was added, and Detach itself raises for
        // a frame that the stack does not hold.
        if (FStack.Contains(frame)) Detach(frame);
        frame->OnCaptionChange = nullptr;
        frame->hide();
        if (freeOnFailure) {
            frame->setParent(nullptr);
            delete frame;
        }
        // The index is looked up only now, because adding and removing the new frame has shifted
        // the shown order.
        if (before) BringFrameToFront(FStack.IndexOfFrame(before));
        Layout();
        FLoadFailed = true;
        return false;
    }
}

// The most recently shown of the remaining frames becomes current: closing C in the shown order C,
// A, B shows A. Callers make this their last step, since OnEmptied lets the window close.
void TContentContainer::AfterLeaving() {
    if (FStack.Count() == 0) {
        Layout();
        if (OnEmptied) OnEmptied();
        return;
    }
    BringFrameToFront(0);
    Layout();
}

void TContentContainer::RemoveFrame(TContentFrame* frame) {
    if (!FStack.Contains(frame)) throw std::logic_error("Content removal error");
    frame->hide();
    frame->Closing();
    Detach(frame);
    // Deletion waits for the event loop, so a removal begun from one of the frame's own handlers
    // can still return through it.
    frame->deleteLater();
    AfterLeaving();
}

void TContentContainer::TakeFrame(TContentFrame* frame) {
    if (!FStack.Contains(frame)) throw std::logic_error("Content removal error");
    Detach(frame);
    frame->SetActive(false);
    AfterLeaving();
}

bool TContentContainer::MoveFrameTo(TContentFrame* frame, TContentContainer& target) {
    if (&target == this || !FStack.Contains(frame)) return false;
    // The source keeps the frame until the target holds it.
    const int tab = FRack->IndexOfFrame(frame);
    // Kept for the way back: if the target refuses the frame, its tab is restored without calling
    // GetShortCaption, which may be the very call that failed.
    const std::string caption = FRack->TabCaption(tab);
    Detach(frame);
    frame->SetActive(false);
    if (!target.Insert(frame, false)) {
        Attach(frame);
        FStack.Add(frame);
        FRack->AddTab(caption, frame);
        BringFrameToFront(FStack.IndexOfFrame(frame));
        Layout();
        return false;
    }
    AfterLeaving();
    return true;
}

void TContentContainer::StartDrag(TContentFrame* frame) {
    if (Holds(frame)) TDocumentDrag::Current().Start(this, frame);
}

void TContentContainer::DropFrom(TContentContainer* source) {
    if (!AcceptsDropFrom(source)) return;
    if (TContentFrame* f = source->FRack->FrameOfTab(source->SelectedTab()))
        source->MoveFrameTo(f, *this);
}

void TContentContainer::SendCaptions(TContentFrame* frame) {
    if (OnCaptions) OnCaptions(frame->GetCaption(), frame->GetShortCaption());
}

// Index counts in shown order. One out of range, such as -1 for a frame not found, changes
// nothing.
void TContentContainer::BringFrameToFront(int index) {
    if (index < 0 || index >= FStack.Count()) return;
    TContentFrame* frame = FStack.ShownOrder()[index];
    FStack.BringToFront(frame);
    for (TContentFrame* f : FStack.ShownOrder())
        if (f != frame) f->hide();
    SendCaptions(frame);
    frame->show();
    frame->FrameShown();
    // Passes the active state on to the new current frame and takes it from the others.
    if (FActive) SetActive(true);
    // RequestTab would lead back into this method through OnTabChanged, so the rack is only told
    // which tab is selected.
    FRack->SetSelectedTab(FRack->IndexOfFrame(frame));
}

void TContentContainer::Layout() {
    if (!FHost) return;
    const bool rack = FStack.RackVisible();
    FRack->setVisible(rack);
    const int top = rack ? FRack->height() : 0;
    if (rack) {
        FRack->setGeometry(0, 0, FHost->width(), FRack->height());
        FRack->raise();
    }
    // Hidden frames are sized too, so they are in place when shown. With a host 600 high and a
    // rack of 24, each frame starts at 24 and is 576 high; a host lower than the rack gives height
    // 0.
    for (TContentFrame* f : FStack.ShownOrder())
        f->setGeometry(0, top, FHost->width(), std::max(0, FHost->height() - top));
}

int TContentContainer::IndexWhere(const std::function<bool(const TContentFrame*)>& test) const {
    for (int i = 0; i < FrameCount(); ++i)
        if (test(Frame(i))) return i;
    return -1;
}

// A book of the same set counts as a match, and the most recently shown match wins, even over an
// exact one further back. Empty ids are kept out of the set test and match only each other.
int TContentContainer::IndexOfBook(TBookID id) const {
    const TLibraryManager* library = LibraryManager();
    for (int i = 0; i < FrameCount(); ++i) {
        const TBookID shown = Frame(i)->BookID;
        if (shown == id) return i;
        if (library && shown != TBookID{} && id != TBookID{} && library->InSameSet(shown, id))
            return i;
    }
    return -1;
}

bool TContentContainer::ShowBook(TBookID id) {
    const int i = IndexOfBook(id);
    if (i >= 0) BringFrameToFront(i);
    return i >= 0;
}

bool TContentContainer::ApplyParamsToBook(TBookID id, const std::vector<std::string>& params) {
    const int i = IndexOfBook(id);
    if (i >= 0) Frame(i)->ApplyLinkParams(params);
    return i >= 0;
}

// Stops at the first frame that refuses, so those after it are not asked.
bool TContentContainer::CanClose() {
    for (TContentFrame* f : FStack.ShownOrder())
        if (!f->CanClose()) return false;
    return true;
}

bool TContentContainer::CurrentCanClose() {
    return Current() && Current()->CanClose();
}

void TContentContainer::CloseCurrent() {
    if (TContentFrame* f = Current()) RemoveFrame(f);
}

TContentFrame* TContentContainer::Frame(int index) const {
    return FStack.ShownOrder().at(index);
}

TContentFrame* TContentContainer::Current() const {
    return FStack.Count() ? FStack.ShownOrder().front() : nullptr;
}

void TContentContainer::CollectFrames(std::vector<TContentFrame*>& list) const {
    list.insert(list.end(), FStack.ShownOrder().begin(), FStack.ShownOrder().end());
}

// Frames without a link are skipped, so positions in the list need not equal tab numbers.
void TContentContainer::CollectContentURLs(std::vector<std::string>& list) const {
    for (TContentFrame* f : FStack.TabOrder()) {
        std::string url = f->GetContentURL();
        if (!url.empty()) list.push_back(std::move(url));
    }
}

int TContentContainer::SelectedTab() const {
    return FRack->SelectedTab();
}

void TContentContainer::SelectTab(int index) {
    FRack->RequestTab(index);
}

// The other frames are switched off before the current one is set, so two are not left active at
// once. FActive keeps the value for later changes of the current frame.
void TContentContainer::SetActive(bool value) {
    FActive = value;
    TContentFrame* current = Current();
    for (TContentFrame* f : FStack.ShownOrder())
        if (f != current) f->SetActive(false);
    if (current) current->SetActive(value);
}

TClosures TContentContainer::CollectCloseCodes() const {
    TClosures codes;
    for (TContentFrame* f : FStack.ShownOrder())
        if (f->CloseCode != 0) codes.push_back(f->CloseCode);
    return codes;
}

void TContentContainer::NotifyClose(int32_t code) {
    for (TContentFrame* f : FStack.ShownOrder()) f->CloseNotify(code);
}

void TContentContainer::CloseDropDowns() {
    for (TContentFrame* f : FStack.ShownOrder()) f->CloseDropDowns();
}

void TContentContainer::AppDeactivated() {
    for (TContentFrame* f : FStack.ShownOrder()) f->AppDeactivated();
}

// Only the current frame is offered the key; false, also when there is no frame, tells the caller
// it was not handled.
bool TContentContainer::HandleChildKey(QKeyEvent* event) {
    return Current() && Current()->HandleChildKey(event);
}

void TContentContainer::AfterShowCurrent() {
    if (TContentFrame* f = Current()) f->AfterShow();
}

void TContentContainer::Undock() {
    if (OnUndock && Current()) OnUndock(Current());
}

bool TContentContainer::MoveTab(int delta) {
    // Read before the move, which changes it. Moving tab 2 by -1 sends the rack from 2 to 1; if
    // the stack refuses, the rack stays untouched and both keep the same order.
    const int from = FStack.SelectedTab();
    if (!FStack.Move(delta)) return false;
    FRack->MoveTab(from, from + delta);
    return true;
}

}  // namespace orinthe
