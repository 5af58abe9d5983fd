// How long a book frame takes from CreateFrame until its page shows: the King James Version of
// the bundled sample library opened at John 3 through the book opener in a frame window, the
// page loaded and moved to. The first open after start (the renderer process starts with it)
// and later opens are reported apart, in milliseconds. Runs on the offscreen platform unless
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
#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/BookWindows.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "ui/BrowserView.h"

int main(int argc, char** argv) {
    using namespace orinthe;
    const std::string root = bench::SampleLibraryRoot("kjv");
    if (root.empty()) {
        std::printf("no sample library; skipped\n");
        return 0;
    }
    bench::PrepareOffscreenBrowser();
    QApplication app(argc, argv);
    TRegistered<THistoryManager> history;
    history.Emplace();
    CreateFileManager();
    TLibraryManager& library = bench::CreateSampleLibrary(root, "bench_frameopen.cache");
    const TLibraryBookPtr kjv = bench::FindSampleBook(library, "kjv.mbp");
    if (!kjv) return 1;
    const TParamLines params = VerseParams(kjv, MakeVerseRef(43, 3, 1));

    TBookOpener opener;
    std::vector<double> times;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<TContentFrame> frame = opener.CreateFrame(kjv, params);
        auto* book = static_cast<TBookContentFrame*>(frame.get());
        book->resize(900, 700);
        book->show();
        book->AfterShow();
        while (!(book->DocumentComplete() && !book->Busy() && book->Browser()->IsReady()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        times.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    std::vector<double> later(times.begin() + 1, times.end());
    std::sort(later.begin(), later.end());
    std::printf("CreateFrame to John 3 shown: first %.1f ms; later median %.1f ms, max %.1f ms\n",
                times.front(), later[later.size() / 2], later.back());
    FreeLibraryManager();
    return 0;
}
