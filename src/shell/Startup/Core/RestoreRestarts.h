// The restart after a restore of backed-up data: every window and form is asked to close first.
// A window that asks its user (an unsaved document) answers later: the restart waits for that
// answer as the quit does, goes on with the next window after Save or Don't Save, and takes its
// Cancel as the refusal. At a refusal the user chooses between restoring at the next start and
// cancelling the restore (which deletes "restore.dat"); every box opens without waiting. When all agree, the restarter "orinthe-restart" among
// the helper programs is started with an argument vector (no shell): the program's file name,
// "ORINTHE" and "brand=<id>". It waits until this instance has let go of its instance lock and
// starts the program again; this instance ends. A restarter that cannot be started leaves
// "restore.dat", so the restore completes at the next start.
//
// The restarter's own reading of its arguments is here too.
//
// Thread-safety: GUI thread (the restart); the argument rules are pure.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orinthe {

class IUserPrompter;

inline constexpr const char* kRestarterName = "orinthe-restart";
inline constexpr const char* kRestartInstanceArgument = "ORINTHE";
inline constexpr const char* kRestoreCancelledQuestion =
    "You have cancelled the process of restoring your backup data. Would you still like to "
    "restore this data?\n\nClick Yes to restore your backup data the next time you start "
    "Orinthe.\n\nClick No to completely cancel the restore process.";
inline constexpr const char* kRestoreCancelledMessage = "The restore process has been cancelled.";
inline constexpr const char* kRestartFailedMessage =
    "Orinthe was unable to restart automatically. Please manually shut down and restart "
    "Orinthe.\n\nError text: %s";

struct TRestartCommand {
    std::string Program;
    std::vector<std::string> Arguments;
    std::string WorkingFolder;
    bool operator==(const TRestartCommand&) const = default;
};

// The restarter in HelperFolder, run in ProgramFileFolder (the program file's folder, where it
// finds ProgramFileName, a name without folder), for the active brand. Folders end in "/"; in
// the build tree both are the same folder, in an installation <prefix>/lib/orinthe/ and
// <prefix>/bin/.
TRestartCommand BuildRestartCommand(const std::string& helperFolder,
                                    const std::string& programFileFolder,
                                    const std::string& programFileName, int32_t brandId);

// What the restart asks of the main window.
class IRestartHost {
  public:
    virtual ~IRestartHost() = default;
    // Asks every frame window, then every other form; false at the first refusal.
    virtual bool CloseQuery() = 0;
    // After a false CloseQuery: a window still asking its user later lets the close go on
    // (GoOn) or refuses it (Refused); exactly one of them runs, posted, or none when the answer
    // never comes.
    virtual void WaitForCloseAnswers(std::function<void()> goOn, std::function<void()> refused) = 0;
    virtual void DeleteRestoreFile() = 0;
    // Starts the command detached; empty on success, else the system's error text.
    virtual std::string StartDetached(const TRestartCommand& command) = 0;
    virtual void Terminate() = 0;
};

enum class TRestartResult { rrRestarting, rrWaiting, rrStartFailed };

// Starts the restarter when every window agrees; rrWaiting while a window's question is open
// (the restart then goes on, or asks after the refusal, once it is answered). Host and prompter
// must outlive the wait.
TRestartResult RestartForRestore(IRestartHost& host, IUserPrompter& prompter,
                                 const TRestartCommand& command);
// After a refusal: Yes keeps "restore.dat" for the next start; No deletes it and says so.
void AskToKeepRestore(IRestartHost& host, IUserPrompter& prompter);

// The restarter's arguments: the program's file name, "ORINTHE", then "brand=<id>".
struct TRestarterArguments {
    std::string ProgramFileName;
    std::string Brand;  // "brand=<id>", passed on to the program
};
// None (with the reason in Error) unless the program's name is a plain file name (no folder,
// not "." or ".."), the second argument is "ORINTHE" and the third "brand=" and a number.
std::optional<TRestarterArguments> ParseRestarterArguments(const std::vector<std::string>& args,
                                                           std::string& error);

}  // namespace orinthe
