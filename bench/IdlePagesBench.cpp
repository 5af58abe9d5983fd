// What a book page costs while nobody does anything: pages that move by themselves (a 1 ms CSS
// animation, 200 fast marquees, an animated SVG filter over the text), each shown in a book frame
// window and left alone, and the CPU time of the program and of its browser helpers (the page's
// renderer apart) counted over 10 seconds, in percent of one core. A still page of the same text
// is counted the same way, and its first view timed as bench_FrameOpenBench times a book window:
// from the frame's creation until its page is ready (the first view apart, later ones by their
// median).
//
// Usage: bench_IdlePagesBench [seconds]. Runs on the offscreen platform unless QT_QPA_PLATFORM
// names another (under Xvfb the pages are drawn as on a desktop). ORINTHE_IDLE_SHOT names a PNG
// file for the still page's window as it is drawn.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenBrowsers.h"
#include "bookwriter/BookWriter.h"
#include "bookwriter/MovingPages.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Readers/Readers.h"
#include "foundation/Containers/Registrations.h"
#include "reading/Frames/BookContentFrames.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "ui/BrowserView.h"

namespace {

using namespace orinthe;

constexpr QSize kWindowSize(900, 700);
constexpr int kFirstViews = 9;

// User and system time of a process, in seconds; 0 when it is gone.
double CpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return 0;
    return (fields[11].toDouble() + fields[12].toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

qint64 ParentOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

// Every process below this one (the engine's zygotes, renderers, GPU and utility processes).
std::vector<qint64> Helpers() {
    const qint64 self = QCoreApplication::applicationPid();
    std::map<qint64, qint64> parents;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        if (number) parents[pid] = ParentOf(pid);
    }
    std::vector<qint64> below;
    for (const auto& [pid, parent] : parents) {
        for (qint64 up = parent; up > 1; up = parents.count(up) ? parents[up] : 0)
            if (up == self) {
                below.push_back(pid);
                break;
            }
    }
    return below;
}

// Runs the event loop for the time, idle between events as the program is.
void Idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct TFrameWindow {
    std::unique_ptr<TBookContentFrame> Frame;
    TParamLines Params;
};

// A book frame window showing the book's first page; it stands once the page is ready.
std::unique_ptr<TFrameWindow> OpenWindow(const TLibraryBookPtr& book, const std::string& dat) {
    auto window = std::make_unique<TFrameWindow>();
    auto reader = std::make_shared<TBookReader>();
    reader->Open(dat, NewFileOpener(), {});
    window->Frame = std::make_unique<TBookContentFrame>();
    TBookContentFrame& frame = *window->Frame;
    frame.resize(kWindowSize);
    frame.show();
    frame.AssignParams(&window->Params);
    frame.LoadBook(book, reader);
    frame.AfterShow();
    while (!(frame.DocumentComplete() && !frame.Busy() && frame.Browser()->IsReady()))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return window;
}

// What the page holds that moves, as the bench's check that the book carried it into the page.
std::string Movers(TBrowserView& view) {
    std::string text;
    bool done = false;
    view.RunScript(
        "(function () { var svg = document.querySelectorAll('svg'), paused = 0;"
        " for (var i = 0; i < svg.length; i++) if (svg[i].animationsPaused()) ++paused;"
        " return document.querySelectorAll('marquee').length + ' marquees, ' +"
        " document.querySelectorAll('animate').length + ' SVG animations (' + paused + ' of ' +"
        " svg.length + ' SVG paused), ' + document.getAnimations().filter(function (a) {"
        " return a.playState === 'running'; }).length + ' CSS animations running'; })()",
        [&](const QJsonValue& v) {
            text = v.toString().toStdString();
            done = true;
        });
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return text;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    bench::PrepareOffscreenBrowser();
    QApplication app(argc, argv);
    TRegistered<THistoryManager> history;
    history.Emplace();
    CreateFileManager();
    QTemporaryDir folder;
    if (!folder.isValid()) return 1;

    const std::vector<TMovingPage> pages = MovingPages();
    std::vector<std::pair<TLibraryBookPtr, std::string>> books;
    for (size_t i = 0; i < pages.size(); ++i) {
        const TBookDesc desc = MovingPagesBook(static_cast<int32_t>(20 + i), 1, "Idle", {pages[i]});
        const std::string dat =
            WriteBook(desc, folder.filePath(QStringLiteral("idle%1.dat").arg(i)).toStdString());
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = desc.Pub;
        book->BookNum = desc.Book;
        book->BookType = desc.BookType;
        book->Title = pages[i].Name;
        books.emplace_back(book, dat);
    }

    // The still page's first view: the first window of the process (its renderer starts with
    // it), then later ones.
    std::vector<double> views;
    for (int run = 0; run < kFirstViews; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto window = OpenWindow(books[0].first, books[0].second);
        views.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const double firstView = views.front();
    const double laterView = Median(std::vector<double>(views.begin() + 1, views.end()));

    std::printf("CPU over %d s of a page idle in a book window, %% of one core:\n", seconds);
    std::printf("%-22s %8s %9s %8s %8s  %s\n", "page", "program", "renderer", "others", "total",
                "in the page");
    // Each page shown, and the heaviest once more in a window hidden after its page came.
    std::vector<std::pair<size_t, bool>> cases;
    for (size_t i = 0; i < pages.size(); ++i) cases.emplace_back(i, false);
    cases.emplace_back(pages.size() - 1, true);
    for (const auto& [i, hidden] : cases) {
        auto window = OpenWindow(books[i].first, books[i].second);
        TBrowserView& view = *window->Frame->Browser();
        std::string movers = Movers(view);
        // The still page as it is drawn, to set beside another build's.
        if (const char* shot = std::getenv("ORINTHE_IDLE_SHOT");
            shot && *shot && i == 0 && !hidden) {
            Idle(1000);
            window->Frame->grab().save(QString::fromLocal8Bit(shot));
        }
        if (hidden) window->Frame->hide();
        Idle(1000);
        if (hidden) {
            const bool frozen =
                view.page()->lifecycleState() != QWebEnginePage::LifecycleState::Active;
            movers = std::string("window hidden, page ") + (frozen ? "frozen" : "active");
        }
        const qint64 renderer = view.page()->renderProcessPid();
        const std::vector<qint64> helpers = Helpers();
        std::map<qint64, double> before;
        for (qint64 pid : helpers) before[pid] = CpuSeconds(pid);
        const double programBefore = CpuSeconds(QCoreApplication::applicationPid());
        QElapsedTimer timer;
        timer.start();
        Idle(seconds * 1000);
        const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const double program = CpuSeconds(QCoreApplication::applicationPid()) - programBefore;
        double rendererCpu = 0, others = 0;
        for (qint64 pid : helpers) {
            // A helper gone meanwhile counts for nothing.
            const double used = std::max(0.0, CpuSeconds(pid) - before[pid]);
            (pid == renderer ? rendererCpu : others) += used;
        }
        auto percent = [wall](double cpu) { return 100.0 * cpu / wall; };
        std::printf("%-22s %7.1f%% %8.1f%% %7.1f%% %7.1f%%  %s\n", pages[i].Name.c_str(),
                    percent(program), percent(rendererCpu), percent(others),
                    percent(program + rendererCpu + others), movers.c_str());
        std::fflush(stdout);
    }
    std::printf("still page, creation to ready: first %.1f ms; later median %.1f ms (%d views)\n",
                firstView, laterView, kFirstViews - 1);
    FreeFileManager();
    return 0;
}
