// A test's check on the recording prompter: it is handed the text of every box the prompter is
// asked to wait for (ShowMessage, Ask), on the caller's thread.
#pragma once

#include <functional>
#include <string>

namespace orinthe {

void SetWaitingPromptCheck(std::function<void(const std::string& text)> check);

}  // namespace orinthe
