/*
 * Turns an exception thrown by a command into a result and, for a failure, a box for the user.
 * RunCaught does the catching and logging for both forms of RunGuarded. These differ in what
 * follows: one opens a message, the other a question whose answer runs the caller's continuation.
 */
#include "shell/MainWindow/Core/CommandGuards.h"

#include <chrono>
#include <utility>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Program/AppInfo.h"
#include "foundation/Program/ProgramVersion.h"

namespace orinthe {

void WriteCrashReport(const std::string& what, const std::string& message) {
    // Reports are appended to one file, so each ends with an empty line that parts it from the
    // next.
    std::string text = "Crash report " + FormatLogDateTime(std::chrono::system_clock::now()) +
                       "\nVersion: " + std::to_string(ProgramVersionMajor) + "." +
                       std::to_string(ProgramVersionMinor) + "." +
                       std::to_string(ProgramVersionRelease) + "." +
                       std::to_string(ProgramVersionBuild) + "\nInstallID: " + InstallID() +
                       "\nCommand: " + what + "\nError: " + message + "\n\n";
    AppendToLogFile(kCrashReportFileName, text);
}

namespace {

struct TGuarded {
    TGuardResult Result = TGuardResult::grDone;
    std::string Message;  // the text of the failure's box
};

TGuarded RunCaught(const std::string& what, const std::function<void()>& call) {
    try {
        call();
        return {};
    } catch (const EAbort&) {
        return {TGuardResult::grAborted, {}};
    } catch (const EInternalException& e) {
        AddAppLog(what + ": " + e.what());
        // Logged but without a crash report. The text is copied into the result, as the exception
        // is gone once the handler ends.
        return {TGuardResult::grError, e.what()};
    } catch (const std::exception& e) {
        AddAppLog(what + ": " + e.what());
        WriteCrashReport(what, e.what());
        return {TGuardResult::grCrash, e.what()};
    } catch (...) {
        WriteCrashReport(what, "unknown exception");
        return {TGuardResult::grCrash, "An unknown error occurred."};
    }
}

bool Failed(TGuardResult result) {
    return result == TGuardResult::grError || result == TGuardResult::grCrash;
}

}  // namespace

TGuardResult RunGuarded(const std::string& what, const std::function<void()>& call) {
    const TGuarded guarded = RunCaught(what, call);
    if (Failed(guarded.Result)) UserPrompter().OpenMessage(TPromptKind::pkError, guarded.Message);
    return guarded.Result;
}

TGuardResult RunGuarded(const std::string& what, const std::function<void()>& call,
                        std::function<void()> answered) {
    const TGuarded guarded = RunCaught(what, call);
    if (guarded.Result == TGuardResult::grAborted) {
        answered();
    } else if (Failed(guarded.Result)) {
        UserPrompter().OpenQuestion(
            TPromptKind::pkError, guarded.Message, TPromptButtons::pbOK, TPromptAnswer::paOK,
            [answered = std::move(answered)](TPromptAnswer) { answered(); });
    }
    return guarded.Result;
}

}  // namespace orinthe
