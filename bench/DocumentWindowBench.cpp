// A user's document in the document window beside a bare browser view of the engine's, offscreen.
// First a table: documents of 1 and 10 MB (--sizes=1,10, in MB; --runs=3), each opened (from the
// command until the editor holds it and answers), scrolled to its end by Ctrl+End (until the view
// shows the end and answers) and saved (from the command until the file is written), ours and
// the bare view's alternating, with the medians, the ratios ours / bare and the largest size's
// time over the smallest's. The bare view shows the same text on the program's profile, over a
// page address as ours does above BrowserView's data limit, scrolls by the same key and saves
// the engine's own serialization as UTF-8. Ctrl+End is timed a second time in the bare view with
// its body made editable and focused, the caret at its start, as the editor's is: the engine's
// own price of a caret, the yardstick of ours; and the 10 MB / 1 MB growth of ours is printed over
// the bare view's own. Then the parts of the 1 MB document timed alone
// (--table skips them): the file read with its hits, the compiler's index of it, the bridge's
// hand-over of the edited document and the bytes written (UTF-8 as character references).
// The document has headings, paragraphs with accented letters and curly quotes, and scripture
// references the compiler has linked, as one the library has indexed.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenBrowsers.h"
#include "community/Documents/Core/DocumentWindowRules.h"
#include "community/Documents/EditorContentFrames.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Documents/DocCompiler.h"
#include "engine/Library/LibraryBooks.h"
#include "foundation/Books/MorvaTypes.h"
#include "platform/Files.h"
#include "reading/Editing/Core/EditorRules.h"
#include "reading/Editing/EditorFrames.h"
#include "ui/BrowserSchemes.h"
#include "ui/BrowserView.h"

namespace {

using namespace orinthe;

constexpr std::size_t kMegabyte = 1000000;

// About that many bytes of a letter in sections: a heading, then paragraphs, one reference in
// every other.
std::string LongDocument(std::size_t bytes) {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Letters</title></head><body>\n";
    const std::string filler =
        "and the words of the letter went on \xE2\x80\x9C" "for a while\xE2\x80\x9D" " before the "
        "caf\xC3\xA9 closed, the na\xC3\xAFve reader said ";
    for (int32_t p = 0; html.size() < bytes; ++p) {
        if (p % 40 == 0) html += "<h2>Section " + std::to_string(p / 40 + 1) + "</h2>\n";
        html += "<p>" + filler + "<b>" + filler + "</b>";
        if (p % 2 == 0)
            html += " John " + std::to_string(1 + p % 21) + ":" + std::to_string(1 + p % 25) + " ";
        html += filler + "</p>\n";
    }
    return html + "</body></html>\n";
}

template <typename Done>
void UntilTrue(const Done& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Until(const bool& done) {
    UntilTrue([&] { return done; });
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The value of a script in the page's application world (content pages run none of their own).
QVariant RunScript(QWebEnginePage* page, const QString& script) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    Until(done);
    return result;
}

// How far above the page's end the view may stop: an editable page scrolls its caret's line into
// view, above the margins below it.
constexpr double kEndSlack = 64;

// Ctrl+End (or Ctrl+Home) pressed in the view, until the view shows the end (the top) and the
// page answers a script; false when it did not get there within a minute.
bool PressToEnd(QWebEngineView& view, bool end) {
    QWebEnginePage* page = view.page();
    const double target =
        end ? RunScript(page, QStringLiteral("(function () { var s = document.scrollingElement;"
                                             " return s.scrollHeight - innerHeight; })()"))
                      .toDouble() -
                  kEndSlack
            : 0;
    QWidget* input = view.focusProxy() ? view.focusProxy() : &view;
    const Qt::Key key = end ? Qt::Key_End : Qt::Key_Home;
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(input, &press);
    QCoreApplication::sendEvent(input, &release);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    const auto there = [&] {
        const double y = page->scrollPosition().y();
        return end ? y >= target : y <= 0;
    };
    while (!there() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    RunScript(page, QStringLiteral("0"));
    if (!there())
        std::fprintf(stderr, "at %.0f of %.0f; the page at %s\n", page->scrollPosition().y(), target,
                     RunScript(page, QStringLiteral("scrollY + ' ' + document.hasFocus() + ' ' + "
                                                    "getSelection().anchorOffset"))
                         .toString()
                         .toUtf8()
                         .constData());
    return there();
}

// The folder of the run: the user's folder and the documents, made once.
const std::string& RunFolder() {
    static const std::string root = [] {
        std::string folder = platform::CreateTempFile(platform::TempFolder(), "orinthe-bench-doc-");
        platform::RemoveFile(folder);
        std::filesystem::create_directories(folder);
        folder += "/";
        qputenv("ORINTHE_USER_HOME", QByteArray::fromStdString(folder + "user/"));
        CreateFileManager();
        return folder;
    }();
    return root;
}

// A document of that size in a folder of its own and the open window.
struct TDocumentFixture {
    explicit TDocumentFixture(std::size_t bytes) {
        Root = RunFolder() + std::to_string(bytes) + "/";
        std::filesystem::create_directories(Root);
        File = Root + "letters.html";
        Source = LongDocument(bytes);
        platform::WriteFileAtomic(File, Source);
        // The library indexes its documents before they open.
        IndexDocument(File, -1, 1, nullptr);
        Frame.resize(900, 700);
        Frame.show();
    }
    ~TDocumentFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(Root, ignored);
    }
    // As the library opens its document: the index made anew when the file is newer, then the
    // text shown.
    void Open() {
        auto book = std::make_shared<TLibraryBook>();
        book->PubNum = -1;
        book->BookNum = 1;
        book->FileName = File;
        Frame.OwnLoadBook(book);
        // The document loads once its index is current: at once, or after the compile's worker.
        UntilTrue([&] { return !Frame.Editor()->Editor().IsReady(); });
        bool ready = false;
        Frame.Editor()->WhenReady([&](bool) { ready = true; });
        Until(ready);
    }
    bool Save() {
        bool saved = false, done = false;
        Frame.SaveDocument([&](bool ok) {
            saved = ok;
            done = true;
        });
        Until(done);
        return saved;
    }
    // The index counts as current when it is no older than the file.
    void IndexCurrent(bool current) {
        const auto now = std::filesystem::file_time_type::clock::now();
        std::filesystem::last_write_time(
            File, current ? now - std::chrono::hours(1) : now + std::chrono::hours(1));
    }

    std::string Root;
    std::string File;
    std::string Source;
    TEditorContentFrame Frame;
};

// The yardstick: a bare view of the engine's on the program's profile, its text over a page
// address.
struct TBareView {
    TBareView() {
        Page = new QWebEnginePage(BrowserProfile(), &View);
        View.setPage(Page);
        View.resize(900, 700);
        View.show();
    }
    ~TBareView() {
        if (!Url.isEmpty()) TPageStore::Drop(Url);
    }
    void Open(const QByteArray& html) {
        if (!Url.isEmpty()) TPageStore::Drop(Url);
        Url = TPageStore::Add(html);
        bool done = false;
        const auto connection =
            QObject::connect(Page, &QWebEnginePage::loadFinished, [&](bool) { done = true; });
        Page->load(Url);
        Until(done);
        QObject::disconnect(connection);
    }
    void Save(const std::string& file) {
        QString html;
        bool done = false;
        Page->toHtml([&](const QString& text) {
            html = text;
            done = true;
        });
        Until(done);
        platform::WriteFileAtomic(file, html.toStdString());
    }

    QWebEngineView View;
    QWebEnginePage* Page = nullptr;
    QUrl Url;
};

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

struct TSideTimes {
    // EditableScroll: the bare view's Ctrl+End with an editable focused body.
    std::vector<double> Open, Scroll, Save, EditableScroll;
};

struct TSizeResult {
    std::size_t Bytes = 0;
    TSideTimes Ours, Bare;
};

TSizeResult MeasureSize(std::size_t bytes, int32_t runs) {
    TSizeResult result;
    TDocumentFixture f(bytes);
    TBareView bare;
    const QByteArray html = QByteArray::fromStdString(DocumentTextWithHits(f.File, TBookID{}, ""));
    result.Bytes = f.Source.size();
    QWebEngineView& ours = f.Frame.Editor()->Editor();
    for (int32_t run = 0; run < runs; ++run) {
        f.IndexCurrent(true);
        auto start = std::chrono::steady_clock::now();
        f.Open();
        result.Ours.Open.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        bare.Open(html);
        result.Bare.Open.push_back(Seconds(start));

        ours.setFocus();
        start = std::chrono::steady_clock::now();
        if (!PressToEnd(ours, true)) std::fprintf(stderr, "our view did not reach the end\n");
        result.Ours.Scroll.push_back(Seconds(start));
        bare.View.setFocus();
        start = std::chrono::steady_clock::now();
        if (!PressToEnd(bare.View, true)) std::fprintf(stderr, "the bare view did not reach the end\n");
        result.Bare.Scroll.push_back(Seconds(start));
        RunScript(bare.Page,
                  QStringLiteral("scrollTo(0, 0); document.body.contentEditable = 'true';"
                                 " document.body.focus();"
                                 " getSelection().collapse(document.body, 0); 0"));
        // The view hears of the page's scroll after the script's answer.
        UntilTrue([&] { return bare.Page->scrollPosition().y() <= 0; });
        start = std::chrono::steady_clock::now();
        if (!PressToEnd(bare.View, true))
            std::fprintf(stderr, "the editable bare view did not reach the end\n");
        result.Bare.EditableScroll.push_back(Seconds(start));
        RunScript(bare.Page, QStringLiteral("document.body.removeAttribute('contenteditable'); 0"));

        start = std::chrono::steady_clock::now();
        if (!f.Save()) std::fprintf(stderr, "the document was not saved\n");
        result.Ours.Save.push_back(Seconds(start));
        start = std::chrono::steady_clock::now();
        bare.Save(f.Root + "bare.html");
        result.Bare.Save.push_back(Seconds(start));
        std::fprintf(stderr,
                     "%zu bytes, run %d: ours %.3f / %.3f / %.3f s, bare %.3f / %.3f (editable "
                     "%.3f) / %.3f s\n",
                     result.Bytes, run + 1, result.Ours.Open.back(), result.Ours.Scroll.back(),
                     result.Ours.Save.back(), result.Bare.Open.back(), result.Bare.Scroll.back(),
                     result.Bare.EditableScroll.back(), result.Bare.Save.back());
    }
    return result;
}

void PrintTable(const std::vector<TSizeResult>& results) {
    std::printf("%-10s %-8s %10s %10s %7s %12s %7s\n", "document", "step", "ours s", "bare s",
                "ratio", "editable s", "ratio");
    struct TStep {
        const char* Name;
        std::vector<double> TSideTimes::*Times;
    };
    const TStep steps[] = {{"open", &TSideTimes::Open},
                           {"scroll", &TSideTimes::Scroll},
                           {"save", &TSideTimes::Save}};
    for (const TSizeResult& r : results)
        for (const TStep& step : steps) {
            const double ours = Median(r.Ours.*step.Times), bare = Median(r.Bare.*step.Times);
            std::printf("%-10zu %-8s %10.3f %10.3f %7.2f", r.Bytes, step.Name, ours, bare,
                        bare > 0 ? ours / bare : 0.0);
            // Ctrl+End beside the bare view whose body is editable and focused.
            if (step.Times == &TSideTimes::Scroll) {
                const double editable = Median(r.Bare.EditableScroll);
                std::printf(" %12.3f %7.2f", editable, editable > 0 ? ours / editable : 0.0);
            }
            std::printf("\n");
        }
    if (results.size() < 2) return;
    const TSizeResult &small = results.front(), &large = results.back();
    std::printf("%zu / %zu bytes (%.1fx):", large.Bytes, small.Bytes,
                static_cast<double>(large.Bytes) / static_cast<double>(small.Bytes));
    for (const TStep& step : steps) {
        const double ours = Median(small.Ours.*step.Times), bare = Median(small.Bare.*step.Times);
        const double oursGrowth = ours > 0 ? Median(large.Ours.*step.Times) / ours : 0.0;
        const double bareGrowth = bare > 0 ? Median(large.Bare.*step.Times) / bare : 0.0;
        std::printf(" %s ours %.1fx bare %.1fx (ours / bare %.2f);", step.Name, oursGrowth,
                    bareGrowth, bareGrowth > 0 ? oursGrowth / bareGrowth : 0.0);
    }
    std::printf("\n");
}

// The parts' document, gone before the application object.
std::unique_ptr<TDocumentFixture> gParts;

TDocumentFixture& Fixture() {
    if (!gParts) gParts = std::make_unique<TDocumentFixture>(kMegabyte);
    return *gParts;
}

// Arg 1: the file changed since its index was made (as after a save), so the index is made anew.
void BM_Open1MBDocument(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    f.IndexCurrent(state.range(0) == 0);
    for (auto _ : state) f.Open();
    state.counters["bytes"] = static_cast<double>(platform::ReadWholeFile(f.File).size());
}
BENCHMARK(BM_Open1MBDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)
    ->UseRealTime();

void BM_Save1MBDocument(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    f.Open();
    bool saved = false;
    for (auto _ : state) saved = f.Save();
    if (!saved) state.SkipWithError("the document was not saved");
    state.counters["bytes"] = static_cast<double>(platform::ReadWholeFile(f.File).size());
}
BENCHMARK(BM_Save1MBDocument)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The parts.

// The yardstick: the same document in a bare browser view of the engine's, to its load's end.
void BM_BareEngineLoad(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    const QByteArray html = QByteArray::fromStdString(DocumentTextWithHits(f.File, TBookID{}, ""));
    QWebEngineView view;
    view.resize(900, 700);
    view.show();
    for (auto _ : state) {
        bool done = false;
        const auto connection =
            QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) { done = true; });
        view.setContent(html, "text/html;charset=UTF-8",
                        QUrl::fromLocalFile(QString::fromStdString(f.Root)));
        Until(done);
        QObject::disconnect(connection);
    }
}
BENCHMARK(BM_BareEngineLoad)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ReadDocumentWithHits(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    for (auto _ : state) benchmark::DoNotOptimize(DocumentTextWithHits(f.File, TBookID{}, ""));
}
BENCHMARK(BM_ReadDocumentWithHits)->Unit(benchmark::kMillisecond);

void BM_IndexDocumentText(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    for (auto _ : state) benchmark::DoNotOptimize(CompileText(f.Source, -1, 1, nullptr));
}
BENCHMARK(BM_IndexDocumentText)->Unit(benchmark::kMillisecond);

void BM_EditorGetHTML(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    f.Open();
    std::size_t size = 0;
    for (auto _ : state) {
        bool done = false;
        f.Frame.Editor()->GetHTML([&](const std::string& html) {
            size = html.size();
            done = true;
        });
        Until(done);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EditorGetHTML)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditorFileBytes(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    for (auto _ : state) benchmark::DoNotOptimize(EditorFileBytes(f.Source));
}
BENCHMARK(BM_EditorFileBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes = {1, 10};
    int32_t runs = 3;
    bool table = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            sizes.clear();
            for (const char* p = argv[i] + 8; *p;) {
                char* next = nullptr;
                sizes.push_back(std::strtoul(p, &next, 10));
                p = *next == ',' ? next + 1 : next;
            }
        } else if (std::strncmp(argv[i], "--runs=", 7) == 0) {
            runs = std::max(1, std::atoi(argv[i] + 7));
        } else if (std::strcmp(argv[i], "--table") == 0) {
            table = true;
        } else {
            rest.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(rest.size());
    bench::PrepareOffscreenBrowser();
    QApplication app(count, rest.data());
    std::vector<TSizeResult> results;
    for (std::size_t mb : sizes) results.push_back(MeasureSize(mb * kMegabyte, runs));
    PrintTable(results);
    std::fflush(stdout);
    if (!table) {
        benchmark::Initialize(&count, rest.data());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        gParts.reset();
    }
    std::error_code ignored;
    std::filesystem::remove_all(RunFolder(), ignored);
    return 0;
}
