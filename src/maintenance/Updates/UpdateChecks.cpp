/*
 * Runs an update check on a worker thread and brings its outcome back to the GUI thread. The start
 * functions gather on the GUI thread what the check needs (brand list, Shift state, community) and
 * hand the runner a closure over those copies. The worker runs it against prompts made for that
 * run, then posts bits and error text to Finished, which joins the thread and calls the caller's
 * Done. Changes to settings and brands during the run are posted as well, so the worker does not
 * write to them directly.
 */
#include "maintenance/Updates/UpdateChecks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Program/BrandTypes.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/ProgramStrings.h"
#include "foundation/Settings/GlobalSettings.h"
#include "maintenance/CommunityForMaintenance.h"
#include "maintenance/Shop/CatalogUpdateRuns.h"
#include "maintenance/Updates/Core/InternetUpdates.h"
#include "maintenance/Updates/Core/NewsUpdates.h"
#include "maintenance/Updates/UpdatePrompts.h"
#include "platform/HttpTransfers.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/MainWindow/MainForms.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TUpdateCheckRunner::TUpdateCheckRunner(QWidget* owner) : FOwner(owner) {}

TUpdateCheckRunner::~TUpdateCheckRunner() {
    Stop();
}

void TUpdateCheckRunner::Stop() {
    if (FWorker.joinable()) {
        // Its transfers end within a second and its waits for the user answer cancel.
        if (FPrompts) FPrompts->Stop();
        // The order matters. The prompts are stopped first, because a worker waiting for a user's
        // answer would never end while this thread blocks in the join; they are deleted
        // afterwards, because the worker uses them through a plain pointer.
        FWorker.join();
    }
    delete FPrompts;
    FPrompts = nullptr;
    FRunning = false;
    FDone = nullptr;
}

void TUpdateCheckRunner::Start(TRun run, TDone done) {
    if (FRunning) throw EInternalException("UpdateChecks: an update check is running already");
    if (FWorker.joinable()) FWorker.join();
    // Finished leaves the last run's prompts alive, since it is itself reached from a call posted
    // to them. They are freed here or in Stop.
    delete FPrompts;
    FPrompts = new TQtUpdatePrompts(FOwner);
    FDone = std::move(done);
    FRunning = true;
    FWorkerDone = std::make_shared<std::atomic<bool>>(false);
    QPointer<TUpdateCheckRunner> self(this);
    TQtUpdatePrompts* prompts = FPrompts;
    auto workerDone = FWorkerDone;
    FWorker = std::thread([self, prompts, workerDone, run = std::move(run)] {
        uint8_t bits = 0;
        std::string error;
        // A Cancel or the runner's stop ends a transfer under way at once.
        const platform::TThreadCancel stop(prompts->CancelToken());
        // An exception leaving a thread function ends the program, so its message is carried to
        // Done as the error text, with bits still 0.
        try {
            bits = run(*prompts);
        } catch (const std::exception& e) {
            error = e.what();
            // Done recognises failure by a non-empty text, so an exception without a message must
            // not look like success.
            if (error.empty()) error = "Unknown error";
        }
        workerDone->store(true);
        // Queued to the runner: dropped when it is gone.
        PostCall(prompts, "UpdateCheckFinished", [self, bits, error] {
            if (self) self->Finished(bits, error);
        });
    });
}

void TUpdateCheckRunner::Finished(uint8_t bits, const std::string& error) {
    if (FWorker.joinable()) FWorker.join();
    FRunning = false;
    // Moved out first: the callback then sees Running() false and an empty FDone, and whatever it
    // captured is released when this function returns.
    TDone done = std::move(FDone);
    FDone = nullptr;
    if (done) RunGuarded("UpdateCheckDone", [&] { done(bits, error); });
}

namespace {

// The steps of a run on the runner's worker: it works on a copy of the brand list taken on the
// GUI thread, and what it changes (the check's time, news arrived) goes back to that thread.
TInternetUpdateSteps WorkerSteps(IUpdatePrompts& prompts, const std::string& lockFile,
                                 const std::vector<TBrand>& brands, bool automatic,
                                 ICommunityForMaintenance* community) {
    // The default steps are the base; the assignments below replace single ones. Without a
    // community its step stays as the default made it.
    TInternetUpdateSteps steps = DefaultInternetUpdateSteps(prompts, lockFile);
    steps.Brands = brands;
    if (community) steps.CommunityCounts = [community] { community->UpdateDocumentCounts(); };
    // Holds the prompts by reference, so the steps must not outlive the run; the runner deletes
    // the prompts only after joining the worker.
    steps.CatalogUpdate = [&prompts, automatic] { return RunCatalogUpdateStep(prompts, automatic); };
    steps.Stamp = [](std::chrono::system_clock::time_point checked) {
        // Addressed to the application object, so delivery does not depend on the runner still
        // existing.
        PostGuarded(QCoreApplication::instance(), "UpdateCheckStamp", [checked] {
            Settings().LastUpdateCheck = checked;
            Settings().Save();
        });
    };
    steps.NewsArrived = [](int32_t index) {
        PostCall(QCoreApplication::instance(), "NewsArrived", [index] {
            // The index counts in the copy made by BrandsNow, which keeps the list's order. The
            // live list may have shrunk or gone by the time this call runs: with three brands
            // copied and two left, index 2 is ignored.
            if (TBrandList* list = BrandList(); list && index < list->Count())
                list->GetBrand(index).NewsArrived = true;
        });
    };
    return steps;
}

// Evaluated in the capture lists of the start functions, thus on the GUI thread before the worker
// exists. No brand list gives an empty vector.
std::vector<TBrand> BrandsNow() {
    std::vector<TBrand> brands;
    if (const TBrandList* list = BrandList())
        for (int32_t i = 0; i < list->Count(); ++i) brands.push_back(list->GetBrand(i));
    return brands;
}

}  // namespace

void StartAutoUpdateCheck(TUpdateCheckRunner& runner, const std::string& lockFile, bool restarted,
                          std::function<void(uint8_t bits, const std::string& error)> done) {
    // Read here because keyboard state belongs to the GUI thread, and because the user may have
    // released the key before the worker gets to test it.
    const bool shift = (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
    runner.Start(
        [restarted, shift, lockFile, brands = BrandsNow(),
         community = runner.Community()](IUpdatePrompts& prompts) {
            return AutoCheckForUpdates(restarted, false, shift,
                                       WorkerSteps(prompts, lockFile, brands, true, community));
        },
        std::move(done));
}

void StartUpdateCheck(TUpdateCheckRunner& runner, const std::string& lockFile, bool forced,
                      std::function<void(uint8_t bits)> done) {
    // The start-up's check runs while the window is up: the command stays usable.
    if (runner.Running()) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kUpdateCheckRunningText);
        // Done is not called on this path; the caller learns of the refusal from the exception
        // alone.
        throw EAbort();
    }
    runner.Start(
        [forced, lockFile, brands = BrandsNow(),
         community = runner.Community()](IUpdatePrompts& prompts) {
            return CheckForUpdates(forced, false, false,
                                   WorkerSteps(prompts, lockFile, brands, false, community));
        },
        [done](uint8_t bits, const std::string& error) {
            // A run that threw arrives with bits 0. The user is told why, and Done, which has no
            // error parameter, gets kUpdateCheckFailed in place of the 0.
            if (!error.empty()) {
                UserPrompter().OpenMessage(
                    TPromptKind::pkError,
                    FormatText(ProgramString(TProgramString::psUpdateCheckFailed), error));
                bits = kUpdateCheckFailed;
            }
            done(bits);
        });
}

bool ActiveBrandNewsArrived() {
    // A missing brand list and a list without an active brand both count as no news.
    const TBrand* brand = BrandList() ? BrandList()->ActiveBrand() : nullptr;
    return brand && brand->NewsArrived;
}

std::string ActiveBrandNewsPage() {
    const TBrand* brand = BrandList() ? BrandList()->ActiveBrand() : nullptr;
    return brand ? GetBrandNewsPage(*brand) : std::string();
}

}  // namespace orinthe
