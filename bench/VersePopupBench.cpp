// How long a verse pop-up takes to show once the mouse rests on a scripture link: the first page
// of Nave's topical Bible of the bundled sample library, the KJV as the default Bible, the
// renderer running. Each run moves the mouse onto another verse link of the page (the pointer
// then stays where it is) and stops the clock when the pop-up is filled, sized and shown; then
// the mouse leaves and the pop-up hides. In milliseconds, from the move. Runs on the offscreen
// platform unless QT_QPA_PLATFORM names another; skipped when the library has not been made.
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "OffscreenBrowsers.h"
#include "SampleLibraries.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryManagers.h"
#include "foundation/Containers/Registrations.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Links/SmartLinks.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "ui/BrowserView.h"

namespace {

void WaitUntil(const std::function<bool()>& condition) {
    while (!condition()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

QJsonValue Evaluate(orinthe::TBrowserView& view, const QString& script) {
    QJsonValue result;
    bool done = false;
    view.RunScript(script, [&](const QJsonValue& v) {
        result = v;
        done = true;
    });
    WaitUntil([&] { return done; });
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orinthe;
    const std::string root = bench::SampleLibraryRoot("nave");
    if (root.empty()) {
        std::printf("no sample library; skipped\n");
        return 0;
    }
    bench::PrepareOffscreenBrowser();
    QApplication app(argc, argv);
    TRegistered<THistoryManager> history;
    history.Emplace();
    CreateFileManager();
    TLibraryManager& library = bench::CreateSampleLibrary(root, "bench_versepopup.cache");
    const TLibraryBookPtr kjv = bench::FindSampleBook(library, "kjv.mbp");
    const TLibraryBookPtr nave = bench::FindSampleBook(library, "nave.mbp");
    if (!kjv || !nave) return 1;
    TRegistered<TSmartLinkManager> smartLinks;
    TSmartLinkManager& manager = smartLinks.Emplace();
    manager.SetDefaultBible(kjv->GetBookID());
    QPoint mouse;
    manager.CursorPosition = [&] { return mouse; };

    TBookOpener opener;
    std::unique_ptr<TContentFrame> owned = opener.CreateFrame(nave, {});
    auto* frame = dynamic_cast<TBookContentFrame*>(owned.get());
    if (!frame) return 1;
    frame->resize(800, 700);
    frame->show();
    QApplication::setActiveWindow(frame);
    frame->AfterShow();
    WaitUntil(
        [&] { return frame->DocumentComplete() && !frame->Busy() && frame->Browser()->IsReady(); });
    QWidget* input = frame->Browser()->focusProxy();
    // The centres of the verse links that lie in the view.
    const QJsonArray links =
        Evaluate(*frame->Browser(),
                 "(function () { var out = [], links = document.querySelectorAll("
                 "'a[href*=\"verse.asp\"]'); for (var i = 0; i < links.length; i++) {"
                 " var r = links[i].getBoundingClientRect(); if (r.top > 0 && r.bottom <"
                 " window.innerHeight && r.width > 4) out.push({x: r.left + r.width / 2,"
                 " y: r.top + r.height / 2}); } return out; })()")
            .toArray();
    if (links.isEmpty()) {
        std::printf("no verse link in view\n");
        return 1;
    }
    const QPoint away(2, frame->Browser()->height() - 4);

    std::vector<double> times;
    for (int run = 0; run < 12; ++run) {
        const QJsonObject link = links.at(run % links.size()).toObject();
        const QPoint at(static_cast<int>(link.value("x").toDouble()),
                        static_cast<int>(link.value("y").toDouble()));
        bool shown = false;
        const auto connection =
            QObject::connect(&manager, &TSmartLinkManager::PopupShown, [&] { shown = true; });
        mouse = frame->Browser()->mapToGlobal(at);
        QElapsedTimer timer;
        timer.start();
        QTest::mouseMove(input, at);
        WaitUntil([&] { return shown; });
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        QObject::disconnect(connection);
        mouse = frame->Browser()->mapToGlobal(away);
        QTest::mouseMove(input, away);
        WaitUntil([&] { return !manager.PopupVisible() && !frame->Browser()->HoveredLink().Over; });
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "mouse at rest on a verse link to its pop-up shown: median %.1f ms, max %.1f ms "
        "(%zu runs, %lld links)\n",
        times[times.size() / 2], times.back(), times.size(), static_cast<long long>(links.size()));
    owned.reset();
    smartLinks.Reset();
    FreeLibraryManager();
    return 0;
}
