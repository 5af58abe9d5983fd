// How long a verse typed into one of three linked windows takes to show in the last of them: the
// KJV, the WEB and Matthew Henry's concise commentary of the bundled sample library, linked, the
// renderer running. Each run types another verse of John 3 into the KJV's box and stops the clock
// when both other windows show it, in milliseconds. Runs on the offscreen platform unless
// QT_QPA_PLATFORM names another; skipped when the library has not been made.
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "OffscreenBrowsers.h"
#include "SampleLibraries.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/BibleContentFrames.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/BookWindows.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Controls/ComboPopups.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "ui/BrowserView.h"

#ifndef ORINTHE_RESOURCES_DIR
#define ORINTHE_RESOURCES_DIR ""
#endif

int main(int argc, char** argv) {
    using namespace orinthe;
    const std::string root = bench::SampleLibraryRoot("mhcc");
    if (root.empty()) {
        std::printf("no sample library; skipped\n");
        return 0;
    }
    bench::PrepareOffscreenBrowser();
    QApplication app(argc, argv);
    TRegistered<THistoryManager> history;
    history.Emplace();
    CreateFileManager();
    TRegistered<TToolbarManager> toolbars;
    toolbars.Emplace(ORINTHE_RESOURCES_DIR);
    // The frames' only part is the linked windows' manager.
    struct TSyncParts : IBookFrameParts {
        IHighlightSource* Highlights() override { return nullptr; }
        THighlightPens* Pens() override { return nullptr; }
        TBookmarkManager* Bookmarks() override { return nullptr; }
        IAddBookmarkDialog* AddBookmarkDialog() override { return nullptr; }
        TContentSyncManager* ContentSync() override { return &Syncing; }
        IStudyForReading* Study() override { return nullptr; }
        TContentSyncManager Syncing;
    } parts;
    BroadcastWhenIdle(parts.Syncing);
    TLibraryManager& library = bench::CreateSampleLibrary(root, "bench_linkedwindows.cache");
    TBookOpener opener(&parts);
    std::vector<std::unique_ptr<TContentFrame>> owned;
    std::vector<TScriptureContentFrame*> frames;
    for (const char* file : {"kjv.mbp", "web.mbp", "mhcc.mbp"}) {
        const TLibraryBookPtr book = bench::FindSampleBook(library, file);
        if (!book) return 1;
        TParamLines params = VerseParams(book, MakeVerseRef(43, 3, 1));
        params.push_back("linked=1");
        owned.push_back(opener.CreateFrame(book, params));
        auto* frame = dynamic_cast<TScriptureContentFrame*>(owned.back().get());
        if (!frame) return 1;
        frame->resize(600, 500);
        frame->show();
        frame->AfterShow();
        frames.push_back(frame);
    }
    auto settled = [&] {
        for (TScriptureContentFrame* f : frames)
            if (f->Busy() || !f->Browser()->IsReady() || f->Core().Position < 0) return false;
        return true;
    };
    while (!settled()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    std::vector<double> times;
    for (int verse = 2; verse <= 31; verse += 3) {
        const TVerseRef target = MakeVerseRef(43, 3, verse);
        QElapsedTimer timer;
        timer.start();
        frames[0]
            ->Toolbar()
            ->FindEdit("Navigator")
            ->setText(QString::fromStdString(VerseRefToText(target, 0, false)));
        frames[0]->Navigate();
        while (!(settled() && frames[1]->BoxLocation() == target &&
                 frames[2]->BoxLocation() == target))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "typed verse to the last of three linked windows: median %.1f ms, max %.1f ms (%zu runs)\n",
        times[times.size() / 2], times.back(), times.size());
    owned.clear();
    FreeLibraryManager();
    return 0;
}
