// The first search of a session, offscreen, over the bundled sample library: the main window's
// "Search..." command from its start to the search dialog painted, and from the click on Search
// to the first rows of the results window drawn, for "begotten" (24 rows) and "lord" (6,752).
// Each figure is the first of a fresh process (the benchmark runs itself once per session), the
// median of five sessions, in milliseconds, with its ratio to the aim (150 ms for the dialog, 100
// ms for the rows); a ratio at or under 1 meets it. Skipped when the library has not been made.
//
//   bench_FirstSearchBench [sessions]   (default 5)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OffscreenBrowsers.h"
#include "SampleLibraries.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Search/QueryDefinitions.h"
#include "engine/Search/SearchResults.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "study/Controls/VariableLists.h"
#include "study/Library/LibraryFrames.h"
#include "study/Search/SearchCommands.h"
#include "study/Search/SearchDialogs.h"
#include "study/Search/SearchResultFrames.h"
#include "study/StyledText/Core/MCGlobals.h"
#include "support/LayerFakes.h"

#ifndef ORINTHE_SOURCE_DATA_DIR
#define ORINTHE_SOURCE_DATA_DIR ""
#endif
#ifndef ORINTHE_RESOURCES_DIR
#define ORINTHE_RESOURCES_DIR ""
#endif

namespace {

using namespace orinthe;

constexpr double kDialogAimMs = 150;
constexpr double kRowsAimMs = 100;

// The paint of a top-level window, seen by the application: the time once the paint is done.
class TPaintWatch : public QObject {
  public:
    explicit TPaintWatch(const QElapsedTimer& clock) : FClock(clock) {}
    double DialogPainted = -1;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Paint && DialogPainted < 0 &&
            qobject_cast<TSearchDlg*>(object) != nullptr)
            // The widgets of the window paint in the same pass; a zero timer fires after it.
            QTimer::singleShot(0, this, [this] {
                if (DialogPainted < 0) DialogPainted = FClock.nsecsElapsed() / 1e6;
            });
        return false;
    }

  private:
    const QElapsedTimer& FClock;
};

// One session: prints "<dialog ms> <rows ms>".
int RunSession(int argc, char** argv, const std::string& root, const std::string& query) {
    const std::filesystem::path user = std::filesystem::temp_directory_path() /
                                       ("orinthe_bench_firstsearch_" + std::to_string(getpid()));
    std::filesystem::create_directories(user / "Data");
    for (const char* file : {"mcstyles.ini", kBibleRangesFileName})
        std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + file,
                                   user / "Data" / file,
                                   std::filesystem::copy_options::overwrite_existing);
    qputenv("ORINTHE_USER_HOME", user.string().c_str());
    qputenv("ORINTHE_REGISTRY", (user / "registry.ini").string().c_str());
    InitPropertyStreams();
    bench::PrepareOffscreenBrowser();
    QApplication app(argc, argv);
    TRecordingPrompter prompter;
    TScopedUserPrompter prompts(prompter);
    TRegistered<TDesktopSwitch> desktops;
    desktops.Emplace().LoadLast();
    auto styles = std::make_unique<TMCGlobals>();
    CreateFileManager();
    CreateResultContainer();
    CreateQueryList(CurrentDesktopSettings());
    TRegistered<TToolbarManager> toolbars;
    toolbars.Emplace(ORINTHE_RESOURCES_DIR);
    TLibraryManager& library = bench::CreateSampleLibrary(root, "bench_firstsearch.cache");
    const TLibraryBookPtr kjv = bench::FindSampleBook(library, "kjv.mbp");
    if (!kjv) return 1;

    QElapsedTimer clock;
    double clicked = -1;
    double rowsDrawn = -1;
    struct TResultsStudy : test::TNoStudy {
        std::function<TContentFrame*()> Make;
        TContentFrame* MakeSearchResultsView() override { return Make(); }
    } study;
    study.Make = [&] {
        auto* frame = new TSearchResultsFrame(*styles, TExportContainerFactory{});
        TVariableListBox& list = *frame->ResultView();
        const auto draw = list.OnDrawItem;
        list.OnDrawItem = [&, draw](QPainter& painter, int index, const QRect& cell,
                                    bool selected) {
            draw(painter, index, cell, selected);
            if (rowsDrawn < 0) rowsDrawn = clock.nsecsElapsed() / 1e6;
        };
        return frame;
    };
    TPaintWatch watch(clock);
    app.installEventFilter(&watch);
    {
        TMainForm form(nullptr);
        test::TLayerViews views(form, nullptr, &study);
        form.SetCommandHandler("SearchAction", [&form] { RunSearchCommand(form, nullptr); });
        form.resize(1200, 800);
        form.show();
        QCoreApplication::processEvents();
        // Inside the dialog's own loop, once it has painted: the query, the book, the click.
        std::function<void()> fill = [&] {
            auto* dialog = qobject_cast<TSearchDlg*>(QApplication::activeModalWidget());
            if (!dialog || watch.DialogPainted < 0) {
                QTimer::singleShot(1, fill);
                return;
            }
            QTest::keyClicks(dialog->QueryEdit(), QString::fromStdString(query));
            dialog->LibraryFrame()->CheckBook(kjv->GetBookID());
            clicked = clock.nsecsElapsed() / 1e6;
            QTest::mouseClick(dialog->SearchButton(), Qt::LeftButton);
        };
        QTimer::singleShot(0, fill);
        clock.start();
        form.Menus()->Run("SearchAction");
        QElapsedTimer patience;
        patience.start();
        while (rowsDrawn < 0 && patience.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    styles.reset();
    toolbars.Reset();
    FreeLibraryManager();
    FreeResultContainer();
    FreeFileManager();
    FreeQueryList(nullptr);
    desktops.Reset();
    std::filesystem::remove_all(user);
    if (rowsDrawn < 0 || clicked < 0) return 1;
    std::printf("%.2f %.2f\n", watch.DialogPainted, rowsDrawn - clicked);
    return 0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = bench::SampleLibraryRoot("kjv");
    if (root.empty()) {
        std::printf("no sample library; skipped\n");
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "--session") return RunSession(1, argv, root, argv[2]);
    const int sessions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("%-10s | %9s %9s %6s | %9s %9s %6s\n", "query", "dialog ms", "max", "ratio",
                "rows ms", "max", "ratio");
    int status = 0;
    for (const char* query : {"begotten", "lord"}) {
        std::vector<double> dialog;
        std::vector<double> rows;
        for (int s = 0; s < sessions; ++s) {
            const std::string command =
                "'" + std::string(argv[0]) + "' --session '" + query + "' 2>/dev/null";
            FILE* out = popen(command.c_str(), "r");
            double d = -1;
            double r = -1;
            const bool read = out != nullptr && std::fscanf(out, "%lf %lf", &d, &r) == 2;
            if (out != nullptr && pclose(out) != 0) status = 1;
            if (!read) {
                std::fprintf(stderr, "bench_FirstSearchBench: session %d of \"%s\" failed\n", s + 1,
                             query);
                status = 1;
                continue;
            }
            dialog.push_back(d);
            rows.push_back(r);
        }
        if (rows.empty()) continue;
        std::printf("%-10s | %9.1f %9.1f %6.2f | %9.1f %9.1f %6.2f\n", query, Median(dialog),
                    *std::max_element(dialog.begin(), dialog.end()), Median(dialog) / kDialogAimMs,
                    Median(rows), *std::max_element(rows.begin(), rows.end()),
                    Median(rows) / kRowsAimMs);
    }
    return status;
}
