// The restore's five-button question as a message box (Yes, No, Cancel, Yes to All, No to All),
// and the start-up's pending restore over it: on a worker from the event loop, with the
// "Restoring Data" window showing its progress, while stage 0 waits. The window, which has no
// title bar, is hidden while one of the restore's questions is open.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QMessageBox>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/Startup/Core/StartupStages.h"

namespace orinthe {


// The answer of the box's button (1 Yes, 2 Yes to All, 3 No, 4 No to All, 5 Cancel; closing
// the box is Cancel).
uint8_t OverwriteAnswerOf(QMessageBox::StandardButton button);
// Shows the question and answers as above.
uint8_t AskOverwrite(const std::string& text);
// Opens the question without waiting; answer gets the answer once it is closed.
void OpenOverwriteQuestion(const std::string& text, std::function<void(uint8_t)> answer);
// The start-up's pending data restore of the backup groups the lines list, from the event loop.
void StartPendingRestore(const std::vector<std::string>& lines, TRestoreDone done);

}  // namespace orinthe
