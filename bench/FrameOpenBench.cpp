// How long a book frame takes from CreateFrame until its page shows: the King James Version of
// the bundled sample library opened at John 3 through the book opener in a frame window, the
// page loaded and moved to. The first open after start (the renderer process starts with it)
// and later opens are reported apart, in milliseconds.
//
// Beside it, the floor: a bare QWebEngineView on the program's profile, shown with the frame's
// page (its HTML saved from the first frame, with the same base address) and timed the same way,
// from its creation until its page has loaded. Later bare views take turns with later frames in
// the same process; the first bare view runs in a fresh process of this program (started with
// --bare <page> <base address>), as the first frame does.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM names another; skipped when the library
// has not been made.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "ui/BrowserSchemes.h"
#include "ui/BrowserView.h"

namespace {

constexpr int kRuns = 11;
constexpr QSize kWindowSize(900, 700);

double Milliseconds(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// A bare view on the program's profile with the page, shown; milliseconds until it has loaded.
double OpenBareView(const QByteArray& html, const QUrl& base) {
    QElapsedTimer timer;
    timer.start();
    QWebEngineView view;
    auto* page = new QWebEnginePage(orinthe::BrowserProfile(), &view);
    view.setPage(page);
    bool loaded = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, [&loaded](bool) { loaded = true; });
    page->setContent(html, "text/html;charset=UTF-8", base);
    view.resize(kWindowSize);
    view.show();
    while (!loaded) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return Milliseconds(timer);
}

// The child process: the first bare view of a fresh process.
int RunFirstBareView(const char* pageFile, const char* base) {
    QFile file(QString::fromLocal8Bit(pageFile));
    if (!file.open(QIODevice::ReadOnly)) return 1;
    const QByteArray html = file.readAll();
    std::printf("%.1f\n", OpenBareView(html, QUrl(QString::fromUtf8(base))));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace orinthe;
    const bool bareChild = argc == 4 && std::strcmp(argv[1], "--bare") == 0;
    if (bareChild) {
        bench::PrepareOffscreenBrowser();
        QApplication app(argc, argv);
        return RunFirstBareView(argv[2], argv[3]);
    }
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
    auto openFrame = [&] {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<TContentFrame> frame = opener.CreateFrame(kjv, params);
        auto* book = static_cast<TBookContentFrame*>(frame.get());
        book->resize(kWindowSize);
        book->show();
        book->AfterShow();
        while (!(book->DocumentComplete() && !book->Busy() && book->Browser()->IsReady()))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return std::make_pair(Milliseconds(timer), std::move(frame));
    };

    // The first frame, and its page saved for the bare views.
    auto [firstFrame, shown] = openFrame();
    QWebEnginePage* shownPage = static_cast<TBookContentFrame*>(shown.get())->Browser()->page();
    QByteArray html;
    bool saved = false;
    shownPage->toHtml([&](const QString& text) {
        html = text.toUtf8();
        saved = true;
    });
    while (!saved) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const QUrl base = shownPage->url();
    shown.reset();

    QTemporaryDir folder;
    const QString pageFile = folder.filePath("john3.html");
    QFile out(pageFile);
    if (!folder.isValid() || !out.open(QIODevice::WriteOnly) || out.write(html) != html.size())
        return 1;
    out.close();
    // Kept for the launch benchmark's bare window (ORINTHE_LAUNCH_BARE_PAGE).
    if (const char* keep = std::getenv("ORINTHE_FRAME_PAGE_COPY"); keep && *keep)
        QFile::copy(pageFile, QString::fromLocal8Bit(keep));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--bare", pageFile, base.toString(QUrl::FullyEncoded)});
    child.waitForFinished(60000);
    const double firstBare = child.readAllStandardOutput().trimmed().toDouble();

    std::vector<double> frames;
    std::vector<double> bares;
    for (int run = 1; run < kRuns; ++run) {
        frames.push_back(openFrame().first);
        bares.push_back(OpenBareView(html, base));
    }
    const double laterFrame = Median(frames);
    const double laterBare = Median(bares);
    std::printf("CreateFrame to John 3 shown: first %.1f ms; later median %.1f ms, max %.1f ms\n",
                firstFrame, laterFrame, *std::max_element(frames.begin(), frames.end()));
    std::printf(
        "bare view, same page (%lld bytes) and profile: first %.1f ms (a fresh process); "
        "later median %.1f ms, max %.1f ms\n",
        static_cast<long long>(html.size()), firstBare, laterBare,
        *std::max_element(bares.begin(), bares.end()));
    std::printf("ratio frame / bare: first %.2f, later %.2f\n",
                firstBare > 0 ? firstFrame / firstBare : 0.0, laterFrame / laterBare);
    FreeLibraryManager();
    return 0;
}
