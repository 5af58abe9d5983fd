#include "maintenance/Fonts/FontHosts.h"

#include <QFontDatabase>
#include <QMessageBox>
#include <QString>

#include "engine/Library/LibraryBuilders.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/StartupLogs.h"
#include "maintenance/Fonts/Core/FontInstallUtils.h"
#include "maintenance/Updates/Core/Updates.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/MainForms.h"
#include "ui/MessageBoxes.h"

namespace orinthe {

void TQtFontHost::ShowBusyBox(const std::string& text) {
    FBusy.Push(text);
}

void TQtFontHost::HideBusyBox() {
    FBusy.Pop();
}

void TQtFontHost::ShowInstallError(const std::string& caption, const std::string& text) {
    // Fonts install from start-up steps and book loads: the box opens without a loop of its own.
    NewMessageBox(QMessageBox::Information, QString::fromStdString(caption), text,
                  QMessageBox::Ok, FOwner)
        ->open();
}

void TQtFontHost::FontInstalled(const std::string& fileName) {
    QFontDatabase::addApplicationFont(QString::fromStdString(fileName));
}

void InitProgramFontManager(std::unique_ptr<TFontManager>& owner, TQtFontHost& host) {
    owner.reset();
    owner = std::make_unique<TFontManager>(host, FontCachePath(), ProgramFontsFolder());
    TFontManager& manager = *owner;
    if (!manager.OpenFailed()) return;
    // Without any cache there is nothing to repair, and a box at every start helps no one.
    if (manager.CacheMissing()) {
        StartupLog("No font cache: " + manager.CachePath());
        return;
    }
    ResetProgramVersion();
    UserPrompter().ShowMessage(TPromptKind::pkError, kFontDirectoryErrorText);
}

}  // namespace orinthe
