/*
 * Gives a content tab its shared behaviour: it registers with the history manager for its
 * lifetime, holds link parameters, and reports back and forward state to the shell while it is the
 * active tab. AddToHistory records a place and refreshes the buttons; StepHistory walks the same
 * list and comes back through the virtual GoToLocation. Key panes and the target of copy or paste
 * are worked out from the live widget tree at each call, so no child widget is cached.
 */
#include "shell/Content/ContentFrames.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMetaObject>
#include <QPointer>
#include <QWebEngineView>

#include "shell/Content/Core/ContentLinks.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Controls/ComboPopups.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Toolbars/GrabHandles.h"

namespace orinthe {

TContentFrame::TContentFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (THistoryManager* m = HistoryManager()) m->AddFrame(this);
}

TContentFrame::~TContentFrame() {
    // The derived part is already destroyed here, so a virtual call made on this frame would reach
    // only the base version.
    if (THistoryManager* m = HistoryManager()) m->RemoveFrame(this);
}

THistoryList* TContentFrame::History() const {
    THistoryManager* m = HistoryManager();
    return m ? m->FindList(this) : nullptr;
}

void TContentFrame::ConnectGrabHandle(QWidget* handle, const TStartDrag& startDrag) {
    auto* grab = qobject_cast<TGrabHandle*>(handle);
    if (!grab) return;
    // The tab drag runs its own platform drag from a posted call, so the handle starts none.
    grab->OnStartDrag = [self = QPointer<TContentFrame>(this), startDrag](TGrabHandle*) {
        // The QPointer turns null when the frame is destroyed, so a handle that outlives it does
        // nothing.
        if (self && startDrag) startDrag(self.data());
        return static_cast<QMimeData*>(nullptr);
    };
}

void TContentFrame::FollowLink(const std::string& link) {
    if (OnFollowLink) OnFollowLink(this, link);
}

void TContentFrame::CaptionChanged() {
    if (OnCaptionChange) OnCaptionChange(this);
}

void TContentFrame::AssignParams(const TParamLines* list) {
    // The qualification is needed: the member of the same name hides the free function.
    // ParamsChanged is not called here, unlike in ApplyLinkParams.
    orinthe::AssignParams(Params, list);
}

void TContentFrame::ApplyLinkParams(const TParamLines& list) {
    orinthe::ApplyLinkParams(Params, list);
    ParamsChanged();
}

void TContentFrame::SetParam(const std::string& name, const std::string& value) {
    orinthe::SetParam(Params, name, value);
}

void TContentFrame::SetActive(bool value) {
    if (value == FActive) return;
    FActive = value;
    ActiveChanged();
}

void TContentFrame::ActiveChanged() {
    // On a tab change the old frame must be deactivated before the new one is activated, or its
    // false, false would overwrite the new frame's state.
    if (FActive)
        UpdateNavigationButtons();
    else if (HasShell())
        Shell().SetBackForward(false, false);
}

void TContentFrame::AddToHistory(TBookID bookID, int32_t section) {
    if (THistoryList* list = History()) list->Add(bookID, section);
    UpdateNavigationButtons();
}

void TContentFrame::UpdateNavigationButtons() {
    // The shell has one pair of buttons, so a background tab that adds to its history must leave
    // them alone.
    if (!FActive || !HasShell()) return;
    const TNavigationState state = NavigationState(History(), true);
    Shell().SetBackForward(state.CanGoBack, state.CanGoForward);
}

void TContentFrame::StepHistory(bool forward) {
    if (THistoryList* list = History())
        orinthe::StepHistory(*list, forward,
                             [this](TBookID id, int32_t section) { GoToLocation(id, section); });
}

std::vector<QWidget*> TContentFrame::KeyPanes() {
    std::vector<QWidget*> panes;
    if (QWidget* navigator = NavigatorWidget()) panes.push_back(navigator);
    // The frame's view (a tree, a list), else the frame itself.
    QWidget* view = this;
    for (QAbstractScrollArea* area : findChildren<QAbstractScrollArea*>())
        if (area->isVisibleTo(this) && (area->focusPolicy() & Qt::TabFocus)) {
            view = area;
            break;
        }
    panes.push_back(view);
    return panes;
}

QWidget* TContentFrame::NavigatorWidget() {
    for (TNavigatorEdit* edit : findChildren<TNavigatorEdit*>())
        if (edit->isVisibleTo(this)) return edit;
    return nullptr;
}

void TContentFrame::Copy() {
    EditCommand(true);
}
void TContentFrame::Paste() {
    EditCommand(false);
}

void TContentFrame::EditCommand(bool copy) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // In a page view the focus sits on an inner child widget, so the search climbs through the
    // parents to find the view.
    for (QWidget* w = focus; w; w = w->parentWidget())
        if (auto* view = qobject_cast<QWebEngineView*>(w)) {
            view->triggerPageAction(copy ? QWebEnginePage::Copy : QWebEnginePage::Paste);
            return;
        }
    const char* slot = copy ? "copy()" : "paste()";
    // indexOfSlot wants the full signature "copy()", while invokeMethod takes the bare name. A
    // widget without the slot is left alone.
    if (focus->metaObject()->indexOfSlot(slot) >= 0)
        QMetaObject::invokeMethod(focus, copy ? "copy" : "paste");
}

}  // namespace orinthe
