#include "ui/PageRests.h"

#include <QEvent>
#include <QTimer>
#include <QWebEnginePage>

#include "ui/BrowserView.h"

namespace orinthe {

namespace {

using TState = QWebEnginePage::LifecycleState;

}  // namespace

TPageRest::TPageRest(TBrowserView& view) : QObject(&view), FView(view) {
    FTimer = new QTimer(this);
    FTimer->setSingleShot(true);
    connect(FTimer, &QTimer::timeout, this, &TPageRest::Rest);
    QWebEnginePage* page = view.page();
    // The engine recommends rest when the page is hidden and loaded (not while it plays sound
    // or is inspected); the page's readiness comes after that with its bridge.
    connect(page, &QWebEnginePage::recommendedStateChanged, this, &TPageRest::RestLater);
    connect(&view, &TBrowserView::PageReady, this, &TPageRest::RestLater);
    // Answers of the page that goes never come.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { FCalls = 0; });
    view.installEventFilter(this);
}

bool TPageRest::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &FView && event->type() == QEvent::Show) FShown = true;
    return false;
}

void TPageRest::CallMade() {
    ++FCalls;
    if (Resting()) FView.page()->setLifecycleState(TState::Active);
}

void TPageRest::CallAnswered() {
    if (FCalls > 0) --FCalls;
    if (FCalls == 0) RestLater();
}

bool TPageRest::Resting() const {
    // Only the rest this unit gives: a discarded page would load again when woken.
    return FView.page()->lifecycleState() == TState::Frozen;
}

void TPageRest::RestLater() {
    // Not inside the engine's own change of state, which emits the recommendation.
    FTimer->start(0);
}

void TPageRest::Rest() {
    QWebEnginePage* page = FView.page();
    if (!FShown || FCalls > 0 || page->isVisible() || page->lifecycleState() != TState::Active ||
        page->recommendedState() == TState::Active || FView.Trust() != TPageTrust::ptContent ||
        !FView.IsReady())
        return;
    page->setLifecycleState(TState::Frozen);
}

}  // namespace orinthe
