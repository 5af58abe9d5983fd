// The shell's IUserPrompter: message boxes over the active window. Every message and question is
// also written to the application log.
//
// Thread-safety: any thread. A worker's box opens on the GUI thread, which goes on with its own
// event loop, while the worker waits for the answer.
#pragma once

#include "engine/UserPrompts.h"

namespace orinthe {

class TMessageBoxPrompter : public IUserPrompter {
  public:
    void ShowMessage(TPromptKind kind, const std::string& text) override;
    TPromptAnswer Ask(TPromptKind kind, const std::string& text, TPromptButtons buttons,
                      TPromptAnswer defaultAnswer) override;
};

}  // namespace orinthe
