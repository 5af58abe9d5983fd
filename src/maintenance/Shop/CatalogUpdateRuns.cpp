/*
 * Runs the product catalogue check with windows around it, either directly on the caller's thread
 * as a step of the update check or on a worker of its own. Both ways share a download hook that
 * opens a dialog on the GUI thread while the calling thread waits for its answer. A run number
 * held on the GUI thread keeps RunCatalogUpdate to one fetch at a time, and FetchMissingCatalog
 * puts a question before that fetch.
 */
#include "maintenance/Shop/CatalogUpdateRuns.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include <memory>

#include "engine/UserPrompts.h"
#include "foundation/Logs/StartupLogs.h"
#include "maintenance/Downloads/Core/FileDownloaders.h"
#include "maintenance/Updates/Core/UpdrellGlobals.h"
#include "maintenance/Shop/CatalogViewerDlgs.h"
#include "maintenance/Shop/Core/CatalogUtils.h"
#include "maintenance/Shop/Core/ProductCatalogs.h"
#include "maintenance/Downloads/FileDownloaderDlgs.h"
#include "maintenance/Shop/ShoppingDlgs.h"
#include "maintenance/WorkerRuns.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/MainMenus.h"
#include "ui/GuiWaits.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The catalogue fetch on its way, 0 for none (GUI thread).
uint64_t gCatalogRun = 0;
// The last number handed out; counting up from it gives each run a number of its own.
uint64_t gLastCatalogRun = 0;

// Clears the mark only for the run that set it, because a run can end twice: in its done step and
// again when TRunning goes. If done of run 1 starts run 2, the second end of 1 finds 2 in the mark
// and leaves it alone.
void EndCatalogRun(uint64_t run) {
    if (gCatalogRun == run) gCatalogRun = 0;
}

bool DownloadInDialog(const std::string& url, const std::string& folder,
                      const std::string& caption, uint64_t limit) {
    // Shared, because a stop lets this function return while the dialog's callback may still hold
    // the work.
    auto work = std::make_shared<TFileDownloadWork>();
    work->SetByteLimit(limit);
    work->SetTransferLimit(limit);
    work->AddItem(url, folder, caption, dfCopyAlways);
    // A stop (the program's end) answers at once and the work stops too.
    const int ran = ProgramGuiWaits().Ask(
        [work](TGuiWaits::TDone done) {
            RunFileDownloader(*work, nullptr, [work, done](bool finished) {
                // Finishing is not enough: the one item added above must also have a result no
                // higher than rfNoneNeeded. The answer is 1 for success and 0 for failure, which
                // leaves -1 to mean a stop.
                done(finished && work->Items()[0].ResultCode <= rfNoneNeeded ? 1 : 0);
            });
        },
        -1);
    if (ran < 0) work->Cancel();
    return ran > 0;
}

}  // namespace

TCatalogUpdateHooks DialogCatalogHooks(IUpdatePrompts* prompts) {
    TCatalogUpdateHooks hooks;
    // Without prompts both busy hooks stay empty, and whoever calls them has to test for that.
    // With prompts the bare pointer is captured, so the prompts must outlive the hooks.
    if (prompts) {
        hooks.BeginBusy = [prompts](const std::string& text) { prompts->BeginBusy(text); };
        hooks.EndBusy = [prompts] { prompts->EndBusy(); };
    }
    hooks.Download = DownloadInDialog;
    return hooks;
}

TCatalogStatus RunCatalogUpdateStep(IUpdatePrompts& prompts, bool automatic) {
    const TCatalogStatus status = CheckCatalogStatus(DialogCatalogHooks(&prompts));
    if (status == csIncomplete) {
        if (automatic)
            StartupLog(CatalogIncompleteText);
        else
            prompts.ShowMessage(CatalogIncompleteText);
    }
    return status;
}

bool CatalogUpdateRunning() {
    return gCatalogRun != 0;
}

bool RunCatalogUpdate(QObject* owner, std::function<void(TCatalogStatus status)> done) {
    if (CatalogUpdateRunning()) return false;
    // Marked before the worker starts, so a second call is refused even while this one is still
    // waiting to run.
    const uint64_t run = gCatalogRun = ++gLastCatalogRun;
    // The worker's busy calls become counted tokens, posted to the GUI thread in order.
    auto busy = std::make_shared<TBusyTokens>();
    TCatalogUpdateHooks hooks = DialogCatalogHooks(nullptr);
    hooks.BeginBusy = [busy](const std::string& text) { busy->Push(text); };
    hooks.EndBusy = [busy] { busy->Pop(); };
    // Cleared on the GUI thread also when the owner is gone and done never runs.
    struct TRunning {
        uint64_t Run;
        ~TRunning() {
            PostCall(QCoreApplication::instance(), "EndCatalogRun",
                     [run = Run] { EndCatalogRun(run); });
        }
    };
    // Held by both the worker's function and the step it returns. The run's end is posted when the
    // last copy goes, and that may happen on either thread.
    auto running = std::make_shared<TRunning>(run);
    RunOnWorker(owner, [done = std::move(done), hooks = std::move(hooks),
                        running]() -> std::function<void()> {
        TCatalogStatus status = csIncomplete;
        try {
            status = CheckCatalogStatus(hooks);
        } catch (const std::exception&) {
            // A throw counts as an incomplete update, so done still gets a status.
            status = csIncomplete;
        }
        return [done, status, running] {
            // Ended before done is called, so that done sees no fetch running and may start the
            // next one.
            EndCatalogRun(running->Run);
            RunGuarded("CatalogUpdateDone", [&] { done(status); });
        };
    });
    return true;
}

void FetchMissingCatalog(QWidget* owner, std::function<void()> fetched,
                         std::function<void()> refused) {
    // One question at a time: a second click while it is open does nothing.
    static bool asking = false;
    if (asking || CatalogUpdateRunning()) {
        if (refused) refused();
        return;
    }
    asking = true;
    // The owner may be destroyed while the question is open or the fetch runs; the pointer then
    // turns null and fetched is skipped.
    QPointer<QWidget> alive(owner);
    UserPrompter().OpenQuestion(
        TPromptKind::pkConfirmation, CatalogMissingQuestion, TPromptButtons::pbYesNoCancel,
        TPromptAnswer::paCancel,
        [alive, fetched = std::move(fetched), refused = std::move(refused)](TPromptAnswer answer) {
            asking = false;
            if (answer == TPromptAnswer::paNo)
                UserPrompter().OpenMessage(TPromptKind::pkError, CatalogRequiredText);
            // Anything but a fetch that really started ends in refused, including a Yes when
            // another fetch began while the question was open. A fetch that started but ended
            // incomplete calls neither callback, only the warning.
            if (answer != TPromptAnswer::paYes || !alive ||
                !RunCatalogUpdate(alive, [alive, fetched](TCatalogStatus status) {
                    if (status == csIncomplete)
                        UserPrompter().OpenMessage(TPromptKind::pkWarning, CatalogIncompleteText);
                    else if (alive && fetched)
                        fetched();
                })) {
                if (refused) refused();
            }
        });
}

void RunUnlockBooks(QWidget* owner) {
    // Asks for the keys held at this moment, not those of the last event handled. Shift is tested
    // first, so Shift with Ctrl opens the viewer.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    if (keys & Qt::ShiftModifier)
        ShowCatalogViewer(owner);
    else
        ShowShop(owner, (keys & Qt::ControlModifier) != 0, 0);
}

}  // namespace orinthe
