#include "shell/MainWindow/Core/CommandGuards.h"

#include <chrono>

#include "engine/UserPrompts.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Program/AppInfo.h"
#include "foundation/Program/ProgramVersion.h"

namespace orinthe {

void WriteCrashReport(const std::string& what, const std::string& message) {
    std::string text = "Crash report " + FormatLogDateTime(std::chrono::system_clock::now()) +
                       "\nVersion: " + std::to_string(ProgramVersionMajor) + "." +
                       std::to_string(ProgramVersionMinor) + "." +
                       std::to_string(ProgramVersionRelease) + "." +
                       std::to_string(ProgramVersionBuild) + "\nInstallID: " + InstallID() +
                       "\nCommand: " + what + "\nError: " + message + "\n\n";
    AppendToLogFile(kCrashReportFileName, text);
}

TGuardResult RunGuarded(const std::string& what, const std::function<void()>& call) {
    try {
        call();
        return TGuardResult::grDone;
    } catch (const EAbort&) {
        return TGuardResult::grAborted;
    } catch (const EInternalException& e) {
        AddAppLog(what + ": " + e.what());
        UserPrompter().OpenMessage(TPromptKind::pkError, e.what());
        return TGuardResult::grError;
    } catch (const std::exception& e) {
        AddAppLog(what + ": " + e.what());
        WriteCrashReport(what, e.what());
        UserPrompter().OpenMessage(TPromptKind::pkError, e.what());
        return TGuardResult::grCrash;
    } catch (...) {
        WriteCrashReport(what, "unknown exception");
        UserPrompter().OpenMessage(TPromptKind::pkError, "An unknown error occurred.");
        return TGuardResult::grCrash;
    }
}

}  // namespace orinthe
