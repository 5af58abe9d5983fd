#include "maintenance/Fonts/FontHosts.h"

#include <QFontDatabase>
#include <QMessageBox>
#include <QString>

#include "engine/Library/LibraryBuilders.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/StartupLogs.h"
#include "maintenance/Updates/Core/Updates.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/MainForms.h"

namespace orinthe {

void TQtFontHost::ShowBusyBox(const std::string& text) {
    ShowBusyDialog(text);
}

void TQtFontHost::HideBusyBox() {
    HideBusyDialog();
}

void TQtFontHost::ShowInstallError(const std::string& caption, const std::string& text) {
    // Fonts install from start-up steps and book loads: the box opens without a loop of its own.
    auto* box = new QMessageBox(QMessageBox::Information, QString::fromStdString(caption),
                                QString::fromStdString(text), QMessageBox::Ok, FOwner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TQtFontHost::FontInstalled(const std::string& fileName) {
    QFontDatabase::addApplicationFont(QString::fromStdString(fileName));
}

void InstallFontManager(TMainForm& form, TQtFontHost& host) {
    form.Stages().Sequencer().Provide(TStartupStep::ssInitFontManager, [&host] {
        InitFontManager(host);
        if (!FontManager()->OpenFailed()) return;
        // Without any cache there is nothing to repair, and a box at every start helps no one.
        if (FontManager()->CacheMissing()) {
            StartupLog("No font cache: " + FontManager()->CachePath());
            return;
        }
        ResetProgramVersion();
        UserPrompter().ShowMessage(TPromptKind::pkError, kFontDirectoryErrorText);
    });
    SetDefaultFontNeedsInstall([](const std::string& font) {
        TFontManager* manager = FontManager();
        return manager && manager->FontNeedsInstall(font);
    });
    ContentMakers().InstallFonts.Provide([](const TLibraryBookPtr& book) {
        if (TFontManager* manager = FontManager(); manager && book && book->Fonts)
            manager->InstallFonts(*book->Fonts);
    });
    form.Stages().Services().RefreshFontStates = [] {
        if (TFontManager* manager = FontManager()) manager->RefreshFontStates();
    };
}

}  // namespace orinthe
