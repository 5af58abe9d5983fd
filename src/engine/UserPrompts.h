// How the engine talks to the user: the few places where a library scan or a document compile
// must tell the user something, or ask, go through IUserPrompter. The shell installs one that
// shows message boxes; tests install TRecordingPrompter, which keeps every prompt and answers
// from a script. With none installed, messages go to the application log and questions get
// their default answer, so the engine runs headless.
//
// Thread-safety: the prompter is installed once at start-up (or by a test) and used from the
// GUI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace orinthe {

enum class TPromptKind : uint8_t { pkInformation, pkWarning, pkError, pkConfirmation };

enum class TPromptButtons : uint8_t { pbOK, pbOKCancel, pbYesNo, pbYesNoCancel };

enum class TPromptAnswer : uint8_t { paOK, paCancel, paYes, paNo };

class IUserPrompter {
  public:
    virtual ~IUserPrompter() = default;
    // Shows the text with an OK button and waits until the user closes it.
    virtual void ShowMessage(TPromptKind kind, const std::string& text) = 0;
    // Shows the text with an OK button without waiting, once the messages opened before it are
    // closed: for the command guard and the results of tasks, which must not wait in a loop of
    // their own.
    virtual void OpenMessage(TPromptKind kind, const std::string& text) { ShowMessage(kind, text); }
    // Asks and returns the button the user chose; closing the box gives defaultAnswer.
    virtual TPromptAnswer Ask(TPromptKind kind, const std::string& text, TPromptButtons buttons,
                              TPromptAnswer defaultAnswer) = 0;
    // Asks without waiting: answer gets the button chosen (defaultAnswer for a closed box) once
    // the user has answered, on the GUI thread. By default it asks through Ask at once.
    virtual void OpenQuestion(TPromptKind kind, const std::string& text, TPromptButtons buttons,
                              TPromptAnswer defaultAnswer,
                              std::function<void(TPromptAnswer)> answer) {
        answer(Ask(kind, text, buttons, defaultAnswer));
    }
};

// The installed prompter, or the logging one.
IUserPrompter& UserPrompter();
// Installs a prompter (nullptr restores the logging one). The caller keeps ownership.
void SetUserPrompter(IUserPrompter* prompter);

// Installs a prompter for the lifetime of the guard.
class TScopedUserPrompter {
  public:
    explicit TScopedUserPrompter(IUserPrompter& prompter) { SetUserPrompter(&prompter); }
    ~TScopedUserPrompter() { SetUserPrompter(nullptr); }
    TScopedUserPrompter(const TScopedUserPrompter&) = delete;
    TScopedUserPrompter& operator=(const TScopedUserPrompter&) = delete;
};

// A prompter for tests: records every prompt and answers questions from Answers in turn (the
// default answer once they run out). With HoldAnswers, OpenQuestion keeps its answer in Held for
// the test to give later.
class TRecordingPrompter : public IUserPrompter {
  public:
    struct TPrompt {
        TPromptKind Kind;
        std::string Text;
        bool Question;
        // Shown with OpenMessage or asked with OpenQuestion: nothing waited for the user.
        bool Later = false;
    };

    void ShowMessage(TPromptKind kind, const std::string& text) override;
    void OpenMessage(TPromptKind kind, const std::string& text) override;
    TPromptAnswer Ask(TPromptKind kind, const std::string& text, TPromptButtons buttons,
                      TPromptAnswer defaultAnswer) override;
    void OpenQuestion(TPromptKind kind, const std::string& text, TPromptButtons buttons,
                      TPromptAnswer defaultAnswer,
                      std::function<void(TPromptAnswer)> answer) override;

    std::vector<TPrompt> Prompts;
    std::deque<TPromptAnswer> Answers;
    bool HoldAnswers = false;
    std::deque<std::function<void(TPromptAnswer)>> Held;
};

}  // namespace orinthe
