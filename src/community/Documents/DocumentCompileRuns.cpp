#include "community/Documents/DocumentCompileRuns.h"

#include <QObject>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <utility>

#include "engine/UserPrompts.h"
#include "maintenance/WorkerRuns.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {

using TDone = std::function<void(const TCompileResult&)>;

// Done, through the command guard: it runs from a box's answer or at the worker's end.
TDone Guarded(TDone done) {
    return [done = std::move(done)](const TCompileResult& result) {
        RunGuarded("Document compile", [&] { done(result); });
    };
}

void RunPlan(QObject* owner, std::shared_ptr<TCompilePlan> plan, TDone done) {
    if (plan->Step() != TCompileStep::stRun) {
        done(plan->Result());
        return;
    }
    RunOnWorker(owner, [plan, done = std::move(done)]() -> std::function<void()> {
        {
            // Made here, the token's start and end are posted to the GUI thread in order,
            // both before the result.
            const TBusyToken busy(CompilingMessage(plan->FileName()));
            plan->Run();
        }
        return [plan, done] { done(plan->Result()); };
    });
}

}  // namespace

std::string CompilingMessage(const std::string& fileName) {
    return "Indexing " + std::filesystem::path(fileName).filename().string() + "...";
}

void CompileDocumentLater(QObject* owner, const std::string& fileName, int32_t publisher,
                          int32_t book, std::function<void(const TCompileResult&)> done) {
    auto plan = std::make_shared<TCompilePlan>(fileName, publisher, book, nullptr);
    switch (plan->Step()) {
        case TCompileStep::stDone:
            done(plan->Result());
            return;
        case TCompileStep::stRun:
            RunPlan(owner, std::move(plan), Guarded(std::move(done)));
            return;
        case TCompileStep::stAsk:
            break;
    }
    QPointer<QObject> guard(owner);
    UserPrompter().OpenQuestion(
        TPromptKind::pkConfirmation, plan->Question(), TPromptButtons::pbOKCancel,
        TPromptAnswer::paCancel,
        [guard, plan, done = Guarded(std::move(done))](TPromptAnswer answer) {
            // A window closed under the question: nothing is made writable or compiled.
            if (!guard) return;
            plan->Answer(answer);
            RunPlan(guard, plan, done);
        });
}

}  // namespace orinthe
