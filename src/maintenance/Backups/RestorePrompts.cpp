#include "maintenance/Backups/RestorePrompts.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <thread>

#include "maintenance/Backups/Core/FileRestorers.h"
#include "maintenance/Backups/BackupWizardForms.h"
#include "shell/Startup/Core/StartupStages.h"
#include "ui/GuiWaits.h"
#include "ui/MessageBoxes.h"
#include "ui/PostedCalls.h"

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

namespace {

QMessageBox* NewOverwriteBox(const std::string& text) {
    QMessageBox* box = NewMessageBox(QMessageBox::Question, QStringLiteral("Orinthe"), text,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                                         QMessageBox::YesToAll | QMessageBox::NoToAll,
                                     nullptr);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::Cancel);
    return box;
}

}  // namespace

uint8_t AskOverwrite(const std::string& text) {
    const int button = NewOverwriteBox(text)->exec();
    return OverwriteAnswerOf(static_cast<QMessageBox::StandardButton>(button));
}

void OpenOverwriteQuestion(const std::string& text, std::function<void(uint8_t)> answer) {
    QMessageBox* box = NewOverwriteBox(text);
    QObject::connect(box, &QMessageBox::finished, box, [answer = std::move(answer)](int result) {
        answer(OverwriteAnswerOf(static_cast<QMessageBox::StandardButton>(result)));
    });
    box->open();
}

namespace {

// One restore on a worker: its questions are asked on the GUI thread (the worker waits), its
// progress is shown in the window, and its end is posted back. It frees itself when done.
class TRestoreRun : public QObject {
  public:
    TRestoreRun(std::vector<std::string> lines, TRestoreDone done)
        : FLines(std::move(lines)), FDone(std::move(done)) {}
    ~TRestoreRun() override {
        FWaits.Stop();
        if (FWorker.joinable()) FWorker.join();
    }

    void Start() {
        FWindow.show();
        FWindow.SetProgress(0, 1);
        FWorker = std::thread([this] {
            std::string error;
            try {
                // Notes are named by their files: the library is not loaded yet.
                TFileRestorer restorer([this](const std::string& text) { return Ask(text); },
                                       nullptr);
                restorer.RestoreFiles(FLines, [this](int64_t step, int64_t steps) {
                    PostCall(this, "RestoreProgress",
                             [this, step, steps] { FWindow.SetProgress(step, steps); });
                });
            } catch (const std::exception& e) {
                error = e.what();
                if (error.empty()) error = "Unknown error";
            }
            PostCall(this, "RestoreDone", [this, error] {
                FWorker.join();
                FWindow.hide();
                TRestoreDone done = std::move(FDone);
                deleteLater();
                done(error);
            });
        });
    }

  private:
    // The worker waits for the box, which opens without a loop of its own; a stop, or a box that
    // never closes (the program ends), cancels.
    // The window has no title bar to move it aside by: it hides while the question is open.
    uint8_t Ask(const std::string& text) {
        return static_cast<uint8_t>(FWaits.Ask(
            [this, text](TGuiWaits::TDone done) {
                QPointer<QWidget> window = &FWindow;
                window->hide();
                OpenOverwriteQuestion(text, [window, done](uint8_t a) {
                    if (window) window->show();
                    done(a);
                });
            },
            oaCancel));
    }

    std::vector<std::string> FLines;
    TRestoreDone FDone;
    TRestoringDataWindow FWindow;
    TGuiWaits FWaits{this};
    std::thread FWorker;
};

}  // namespace

void StartPendingRestore(const std::vector<std::string>& lines, TRestoreDone done) {
    auto* run = new TRestoreRun(lines, std::move(done));
    // From the event loop: a later start that hands over to the running one never gets there,
    // so it restores nothing.
    PostCall(run, "StartRestore", [run] { run->Start(); });
}

}  // namespace orinthe
