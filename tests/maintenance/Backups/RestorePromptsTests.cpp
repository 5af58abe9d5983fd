/*
 * Feeds message box buttons to OverwriteAnswerOf and checks the answer code that comes back;
 * NoButton, which names no button at all, must give the same oaCancel as the Cancel button.
 */
#include "maintenance/Backups/RestorePrompts.h"

#include <gtest/gtest.h>

#include "maintenance/Backups/Core/OverwritePrompters.h"

namespace orinthe {
namespace {

TEST(RestorePrompts, EveryButtonGivesItsAnswerAndClosingCancels) {
    struct TCase {
        QMessageBox::StandardButton button;
        uint8_t answer;
    } cases[] = {
        {QMessageBox::Yes, oaReplace},    {QMessageBox::YesToAll, oaReplaceAll},
        {QMessageBox::No, oaKeep},        {QMessageBox::NoToAll, oaKeepAll},
        {QMessageBox::Cancel, oaCancel},  {QMessageBox::NoButton, oaCancel},
    };
    for (const auto& c : cases) EXPECT_EQ(OverwriteAnswerOf(c.button), c.answer) << c.button;
}

}  // namespace
}  // namespace orinthe
