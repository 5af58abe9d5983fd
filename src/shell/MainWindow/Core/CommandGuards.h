// The one command guard. Every command, posted call and start-up step of the shell runs through
// RunGuarded, so that no exception crosses the event loop: a silent abort (EAbort) does nothing,
// an EInternalException is shown to the user as an error (through the installed IUserPrompter),
// and any other exception is shown too and written as a crash report to the log folder.
//
// Thread-safety: GUI thread only (the prompter is).
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace orinthe {

// Ends a command without a message.
class EAbort : public std::exception {
  public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

enum class TGuardResult { grDone, grAborted, grError, grCrash };

inline constexpr const char* kCrashReportFileName = "crashreport.txt";

// Runs Call. What names the command for the crash report.
TGuardResult RunGuarded(const std::string& what, const std::function<void()>& call);
// Runs Call as above, for work whose failure ends something (a start-up stage): the failure's
// box is opened to be answered, and Answered runs once the user has closed it (at once after a
// silent abort). Answered does not run when Call worked.
TGuardResult RunGuarded(const std::string& what, const std::function<void()>& call,
                        std::function<void()> answered);

// Appends a report of an unexpected exception (time, program version, install identifier, the
// command and the message) to the crash report in the log folder. Never raises.
void WriteCrashReport(const std::string& what, const std::string& message);

}  // namespace orinthe
