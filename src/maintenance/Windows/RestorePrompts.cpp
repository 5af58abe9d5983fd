#include "maintenance/Windows/RestorePrompts.h"

#include <QString>

#include "maintenance/Backups/FileRestorers.h"
#include "maintenance/Windows/BackupWizardForms.h"
#include "shell/Core/StartupStages.h"

namespace orinthe {

uint8_t OverwriteAnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Yes: return oaReplace;
        case QMessageBox::YesToAll: return oaReplaceAll;
        case QMessageBox::No: return oaKeep;
        case QMessageBox::NoToAll: return oaKeepAll;
        default: return oaCancel;
    }
}

uint8_t AskOverwrite(const std::string& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Orinthe"), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                        QMessageBox::YesToAll | QMessageBox::NoToAll);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::Cancel);
    return OverwriteAnswerOf(static_cast<QMessageBox::StandardButton>(box.exec()));
}

void ProvideRestoreStep(TStartupStages& stages) {
    stages.Services().RestoreData = [](const std::vector<std::string>& lines) {
        // The restore runs before the library is loaded, so notes are named by their files. It
        // runs before the event loop too: the window paints itself after every group.
        TRestoringDataWindow window;
        window.show();
        window.SetProgress(0, static_cast<int64_t>(lines.size()));
        TFileRestorer restorer(AskOverwrite, nullptr);
        restorer.RestoreFiles(lines, [&window](int64_t step, int64_t steps) {
            window.SetProgress(step, steps);
        });
    };
}

}  // namespace orinthe
