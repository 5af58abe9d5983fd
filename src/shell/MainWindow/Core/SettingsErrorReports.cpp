/*
 * Routes settings errors by stream and moment: a stream's first error is gathered, held back or
 * opened as a box, and later ones are logged. FReported is never cleared, so this holds for the
 * object's whole lifetime. FLock is released before the prompter is called, so an error reported
 * from within a prompt can take it again.
 */
#include "shell/MainWindow/Core/SettingsErrorReports.h"

#include <algorithm>
#include <utility>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

TSettingsErrorReports::TSettingsErrorReports() {
    SetPropertyStreamErrorHandler(
        [this](const std::string& streamName, const std::string& message) {
            Report(streamName, message);
        });
}

TSettingsErrorReports::~TSettingsErrorReports() {
    // The handler captures this, so it must not outlive the object.
    SetPropertyStreamErrorHandler({});
}

void TSettingsErrorReports::Report(const std::string& streamName, const std::string& message) {
    {
        std::lock_guard lock(FLock);
        if (FReported.insert(streamName).second) {
            // Gathering comes before waiting, so a Gather run before the window shows still
            // returns its messages to the caller.
            if (FGathering) {
                FGathered.push_back(message);
                return;
            }
            if (!FShown) {
                FWaiting.push_back(message);
                return;
            }
        } else {
            AddAppLog("Settings error: " + message);
            return;
        }
    }
    UserPrompter().OpenMessage(TPromptKind::pkError, message);
}

void TSettingsErrorReports::WindowShown() {
    std::vector<std::string> waiting;
    {
        std::lock_guard lock(FLock);
        FShown = true;
        waiting.swap(FWaiting);
    }
    for (const std::string& message : waiting)
        UserPrompter().OpenMessage(TPromptKind::pkError, message);
}

std::vector<std::string> TSettingsErrorReports::Gather(const std::function<void()>& call) {
    // Ends gathering and empties the list under one lock, so no message is stranded in FGathered
    // between the two steps.
    const auto take = [this] {
        std::lock_guard lock(FLock);
        FGathering = false;
        return std::exchange(FGathered, {});
    };
    {
        std::lock_guard lock(FLock);
        FGathering = true;
    }
    std::string raised;
    try {
        call();
    } catch (const EInternalException& e) {
        raised = e.what();
    } catch (...) {
        for (const std::string& message : take())
            UserPrompter().OpenMessage(TPromptKind::pkError, message);
        throw;
    }
    std::vector<std::string> gathered = take();
    // A failure both reported by its stream and thrown with the same text is listed once.
    if (!raised.empty() && std::find(gathered.begin(), gathered.end(), raised) == gathered.end())
        gathered.push_back(raised);
    return gathered;
}

std::vector<std::string> TSettingsErrorReports::Waiting() const {
    std::lock_guard lock(FLock);
    return FWaiting;
}

}  // namespace orinthe
