/*
 * Restarts the program through a helper once the windows agree to close, and checks the arguments
 * that helper receives. RestartForRestore either starts the helper and terminates, or hands the
 * host two callbacks and returns; one callback runs it again, the other leads to AskToKeepRestore.
 * BuildRestartCommand and ParseRestarterArguments must agree on the order of the three arguments.
 */
#include "shell/Startup/Core/RestoreRestarts.h"

#include <cstdint>

#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"

namespace orinthe {

namespace {

constexpr const char* kBrandPrefix = "brand=";

// Accepts digits with an optional leading minus, at most 10 characters with the minus counted:
// "100" and "-1" pass, "", "-" and "+5" do not.
bool IsPlainNumber(const std::string& text) {
    if (text.empty() || text.size() > 10) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

std::string FailedMessage(const std::string& error) {
    return FormatText(kRestartFailedMessage, error);
}

}  // namespace

TRestartCommand BuildRestartCommand(const std::string& helperFolder,
                                    const std::string& programFileFolder,
                                    const std::string& programFileName, int32_t brandId) {
    return {helperFolder + kRestarterName,
            {programFileName, kRestartInstanceArgument, kBrandPrefix + std::to_string(brandId)},
            programFileFolder};
}

TRestartResult RestartForRestore(IRestartHost& host, IUserPrompter& prompter,
                                 const TRestartCommand& command) {
    if (!host.CloseQuery()) {
        // The command is captured by value because the caller's may be gone when the answer comes;
        // host and prompter are captured by reference. Going on runs the whole function again, so
        // CloseQuery is asked anew and may lead to another wait.
        host.WaitForCloseAnswers(
            [&host, &prompter, command] { RestartForRestore(host, prompter, command); },
            [&host, &prompter] { AskToKeepRestore(host, prompter); });
        return TRestartResult::rrWaiting;
    }
    const std::string error = host.StartDetached(command);
    // Terminate is reached only after a successful start; otherwise this instance would end with
    // nothing to start it again.
    if (!error.empty()) {
        prompter.OpenMessage(TPromptKind::pkInformation, FailedMessage(error));
        return TRestartResult::rrStartFailed;
    }
    host.Terminate();
    return TRestartResult::rrRestarting;
}

void AskToKeepRestore(IRestartHost& host, IUserPrompter& prompter) {
    prompter.OpenQuestion(TPromptKind::pkConfirmation, kRestoreCancelledQuestion,
                          TPromptButtons::pbYesNo, TPromptAnswer::paYes,
                          [&host, &prompter](TPromptAnswer answer) {
                              // Only an explicit No deletes the file; another answer leaves the
                              // restore for the next start.
                              if (answer != TPromptAnswer::paNo) return;
                              host.DeleteRestoreFile();
                              prompter.OpenMessage(TPromptKind::pkInformation,
                                                   kRestoreCancelledMessage);
                          });
}

std::optional<TRestarterArguments> ParseRestarterArguments(const std::vector<std::string>& args,
                                                           std::string& error) {
    error.clear();
    if (args.size() != 3) {
        error = "expected: <program file> ORINTHE brand=<id>";
        return std::nullopt;
    }
    const std::string& program = args[0];
    // A slash would let the name lead out of the working folder, and a zero byte would cut it
    // short once it is passed on as a C string.
    if (program.empty() || program == "." || program == ".." ||
        program.find('/') != std::string::npos || program.find('\0') != std::string::npos) {
        error = "the program must be a file name without folder: " + program;
        return std::nullopt;
    }
    if (args[1] != kRestartInstanceArgument) {
        error = std::string("the second argument must be ") + kRestartInstanceArgument;
        return std::nullopt;
    }
    const std::string& brand = args[2];
    // The 6 is the length of "brand=": "brand=100" leaves "100" for the number test, and "brand="
    // leaves an empty text, which is refused.
    if (brand.rfind(kBrandPrefix, 0) != 0 || !IsPlainNumber(brand.substr(6))) {
        error = "the third argument must be brand=<number>: " + brand;
        return std::nullopt;
    }
    return TRestarterArguments{program, brand};
}

}  // namespace orinthe
