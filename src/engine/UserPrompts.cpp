/*
 * Keeps one pointer to the installed prompter and falls back to a logging prompter while it is
 * null. The recording prompter stores each prompt and takes scripted answers from the front of its
 * queue. Its waiting calls, ShowMessage and Ask, first run the waiting-prompt check if one is set;
 * the Open calls skip it.
 */
#include "engine/UserPrompts.h"

#include <utility>

#include "engine/PromptChecks.h"
#include "foundation/Logs/AppLogs.h"

namespace orinthe {

namespace {

class TLoggingPrompter final : public IUserPrompter {
  public:
    void ShowMessage(TPromptKind, const std::string& text) override { AddAppLog(text); }
    TPromptAnswer Ask(TPromptKind, const std::string& text, TPromptButtons,
                      TPromptAnswer defaultAnswer) override {
        AddAppLog(text);
        return defaultAnswer;
    }
};

TLoggingPrompter LoggingPrompter;
IUserPrompter* Installed = nullptr;

}  // namespace

IUserPrompter& UserPrompter() {
    return Installed ? *Installed : LoggingPrompter;
}

void SetUserPrompter(IUserPrompter* prompter) {
    Installed = prompter;
}

namespace {

// A local static is built on first use, so the check can be set even while other globals are still
// being initialised.
std::function<void(const std::string&)>& WaitingPromptCheck() {
    static std::function<void(const std::string&)> check;
    return check;
}

}  // namespace

void SetWaitingPromptCheck(std::function<void(const std::string& text)> check) {
    WaitingPromptCheck() = std::move(check);
}

void TRecordingPrompter::ShowMessage(TPromptKind kind, const std::string& text) {
    if (WaitingPromptCheck()) WaitingPromptCheck()(text);
    Prompts.push_back({kind, text, false});
}

TPromptAnswer TRecordingPrompter::Ask(TPromptKind kind, const std::string& text, TPromptButtons,
                                      TPromptAnswer defaultAnswer) {
    // Runs before the prompt is recorded, so a check that throws leaves neither a record nor a
    // used-up answer.
    if (WaitingPromptCheck()) WaitingPromptCheck()(text);
    Prompts.push_back({kind, text, true});
    if (Answers.empty()) return defaultAnswer;
    TPromptAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

void TRecordingPrompter::OpenMessage(TPromptKind kind, const std::string& text) {
    Prompts.push_back({kind, text, false, true});
}

void TRecordingPrompter::OpenQuestion(TPromptKind kind, const std::string& text, TPromptButtons,
                                      TPromptAnswer defaultAnswer,
                                      std::function<void(TPromptAnswer)> answer) {
    Prompts.push_back({kind, text, true, true});
    // Holding takes nothing from Answers and drops defaultAnswer; whoever empties Held supplies
    // the answer.
    if (HoldAnswers) {
        Held.push_back(std::move(answer));
        return;
    }
    TPromptAnswer given = defaultAnswer;
    if (!Answers.empty()) {
        given = Answers.front();
        Answers.pop_front();
    }
    // Called after the queue is popped, so a question opened from inside the callback gets the
    // next scripted answer.
    answer(given);
}

}  // namespace orinthe
