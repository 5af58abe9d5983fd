/*
 * Runs installation work on one worker thread and carries its requests to the GUI thread. Requests
 * that need no answer go through PostCall; those the worker has to wait for go through FWaits,
 * which a stop releases. The worker learns that it should give up by asking Stopping(), which
 * combines the quit flag FStopping with the Cancel flag FCancelled. While work runs, a timer on
 * the GUI thread looks for a quit and updates the seconds shown, and a posted call at the end
 * resets the state for the next job.
 */
#include "maintenance/Install/QtInstallHosts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "maintenance/Downloads/Core/DownloadQueues.h"
#include "maintenance/Downloads/DownloadDlgs.h"
#include "maintenance/Install/BookBackupDlgs.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/Core/Reminders.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/MainWindow/MainForms.h"
#include "study/Library/LibraryFrames.h"

namespace orinthe {

namespace {
// How often the host looks for a quit while its worker runs.
constexpr int kQuitWatchMs = 200;

// The install box: the step, how many files are unpacked, and Cancel (also Escape and the close
// box).
class TInstallBoxDlg : public QDialog {
  public:
    TInstallBoxDlg(QWidget* parent, std::function<void()> cancel)
        : QDialog(parent), FCancel(std::move(cancel)) {
        setObjectName("InstallBox");
        setProperty(kHelpContextProperty, kInstallHelpContext);
        setWindowTitle("Installing");
        auto* layout = new QVBoxLayout(this);
        FLabel = new QLabel(this);
        FLabel->setObjectName("MsgLabel");
        FLabel->setMinimumWidth(320);
        FBar = new QProgressBar(this);
        FBar->setObjectName("ProgressBar");
        // An empty range makes Qt show a moving busy bar until SetProgress sets a real one.
        FBar->setRange(0, 0);
        FButton = new QPushButton("Cancel", this);
        FButton->setObjectName("CancelButton");
        FButton->setDefault(true);
        connect(FButton, &QPushButton::clicked, this, &QDialog::reject);
        layout->addWidget(FLabel);
        layout->addWidget(FBar);
        layout->addWidget(FButton, 0, Qt::AlignRight);
    }
    void SetText(const std::string& text) { FLabel->setText(QString::fromStdString(text)); }
    // The bar counts in thousandths, so that a 64-bit file count fits its int range: 250 of 2000
    // files sets it to 125. With no files it stays at 0.
    void SetProgress(uint64_t done, uint64_t files) {
        FBar->setRange(0, 1000);
        FBar->setValue(files > 0 ? static_cast<int>(done * 1000 / files) : 0);
        // After Cancel the bar may still move, but the label keeps the stopping text.
        if (!FCancelled)
            SetText(FStep + " " + std::to_string(done) + " of " + std::to_string(files) + " files");
    }
    void SetStep(const std::string& step) {
        // Kept because SetProgress builds each label from it, as in "<step> 3 of 40 files".
        FStep = step;
        SetText(step);
    }
    // Does not call QDialog::reject, so the box stays open while the worker rolls back; the host
    // deletes it later. Further clicks, Escape or closing have no effect once FCancelled is set.
    void reject() override {
        if (FCancelled) return;
        FCancelled = true;
        FButton->setEnabled(false);
        SetText(kStoppingInstallText);
        RunGuarded("InstallCancel", [this] { FCancel(); });
    }

  private:
    std::function<void()> FCancel;
    std::string FStep;
    QLabel* FLabel;
    QProgressBar* FBar;
    QPushButton* FButton;
    bool FCancelled = false;
};

}  // namespace

TQtInstallHost::TQtInstallHost(IShell* shell, QObject* parent) : QObject(parent), FShell(shell) {
    FQuitWatch.setInterval(kQuitWatchMs);
    connect(&FQuitWatch, &QTimer::timeout, this, [this] { WatchQuit(); });
}

// The worker is joined first, because its code uses this host, and destroying a std::thread that
// is still joinable ends the program. The windows may already have gone with their parents; their
// QPointers are null then, and deleting null does nothing.
TQtInstallHost::~TQtInstallHost() {
    FinishWork();
    CloseInstallBox();
    delete FBackupWindow.data();
}

// The flag is set before the waits are released, so a worker that wakes up finds Stopping() true,
// and box requests still in the event queue show nothing new.
void TQtInstallHost::BeginStop() {
    FStopping.store(true);
    FWaits.Stop();
    FStopStart = std::chrono::steady_clock::now();
    AddAppLog("Stopping the installation worker for the quit");
    CloseInstallBox();
    FStopBox = std::make_unique<TBusyToken>(kStoppingInstallText);
    // Its open questions answer Cancel as their boxes go; its Downloads window closes.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget)) widget->deleteLater();
    if (FDownloadsWindow) FDownloadsWindow->done(QDialog::Rejected);
}

// Does two separate jobs at each tick: it counts the seconds in the install box after a Cancel,
// and it starts and then counts the stop for a quit. Once a quit has begun, the first job ends, as
// BeginStop closes the install box.
void TQtInstallHost::WatchQuit() {
    if (FCancelled.load() && !FStopping.load() && FInstallBox) {
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
                                std::chrono::steady_clock::now() - FCancelStart)
                                .count();
        // Whole seconds only: 900 ms counts as 0, so the plain text stays until the first full
        // second.
        if (waited > 0)
            static_cast<TInstallBoxDlg*>(FInstallBox.data())
                ->SetText(std::string(kStoppingInstallText) + " " + std::to_string(waited) + " s");
    }
    if (!FWorkerBusy.load() || !QuitAsked()) return;
    // FStopBox also marks that the stop has begun, so later ticks only update the text.
    if (!FStopBox) BeginStop();
    // The box may have been shown by the worker's own token: it takes the stop's text.
    const auto waited = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now() - FStopStart)
                            .count();
    std::string text = kStoppingInstallText;
    if (waited > 0) text += " " + std::to_string(waited) + " s";
    SetBusyDialogMessage(text);
}

// May be called again, as the destructor does after DetachInstalledDownloadQueue: a joined worker
// is no longer joinable. The waits must be released before the join, or the worker could wait for
// this thread while this thread waits for it.
void TQtInstallHost::FinishWork() {
    FQuitWatch.stop();
    FStopping.store(true);
    FWaits.Stop();
    if (FDownloadsWindow) FDownloadsWindow->done(QDialog::Rejected);
    if (FWorker.joinable()) {
        if (FWorkerBusy.load()) AddAppLog("Waiting for the installation worker to stop");
        FWorker.join();
    }
    FStopBox.reset();
}

bool TQtInstallHost::Stopping() {
    // A quit reaches the worker through the event loop, which shows the stop first.
    return FStopping.load() || FCancelled.load();
}

void TQtInstallHost::CancelInstall() {
    // The exchange lets only the first Cancel of a job set the start time and write the log line.
    // Without a running worker there is nothing to cancel, and the flag stays clear for the next
    // job.
    if (!FWorkerBusy.load() || FCancelled.exchange(true)) return;
    FCancelStart = std::chrono::steady_clock::now();
    AddAppLog("The installation was cancelled");
}

void TQtInstallHost::CloseInstallBox() {
    // The QPointer turns null by itself, which is how the other methods see that the box is gone.
    delete FInstallBox.data();
}

QDialog* TQtInstallHost::InstallBox() const {
    return FInstallBox.data();
}

void TQtInstallHost::ShowInstallBox(const std::string& text) {
    // No real count gives -1, so the first progress report after a new step gets through.
    FShownPermille.store(-1);
    PostCall(this, "ShowInstallBox", [this, text] {
        // Asked again here, on the GUI thread, because a stop may have begun after the call was
        // posted.
        if (FStopping.load()) return;
        // One box serves all steps of an installation; a later step only changes its text.
        if (!FInstallBox) {
            // Over a modal window (the disc scan's) the box is its child, or it would take no keys.
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = new TInstallBoxDlg(modal ? modal : Owner(), [this] { CancelInstall(); });
            FInstallBox = box;
            box->show();
            box->raise();
            box->activateWindow();
        }
        static_cast<TInstallBoxDlg*>(FInstallBox.data())->SetStep(text);
    });
}

void TQtInstallHost::InstallProgress(uint64_t filesDone, uint64_t files) {
    // A few hundred updates of the box, however many files.
    const int64_t permille =
        files > 0 ? static_cast<int64_t>(filesDone * 1000 / files) : int64_t{1000};
    // With 5000 files, counts 10 to 14 all give 2, and only the first of them is posted. The final
    // count is let through even if its value was already shown.
    if (FShownPermille.exchange(permille) == permille && filesDone != files) return;
    PostCall(this, "InstallProgress", [this, filesDone, files] {
        if (FInstallBox)
            static_cast<TInstallBoxDlg*>(FInstallBox.data())->SetProgress(filesDone, files);
    });
}

void TQtInstallHost::HideInstallBox() {
    PostCall(this, "HideInstallBox", [this] { CloseInstallBox(); });
}

QWidget* TQtInstallHost::Owner() const {
    return qobject_cast<QWidget*>(parent());
}

void TQtInstallHost::CloseBookTabs(TBookID id) {
    // Without a shell there are no tabs to close, and the worker goes straight on.
    if (FShell) FWaits.Run([this, id] { FShell->CloseBookTabs(id); });
}

void TQtInstallHost::ShowReminder(TInstallReminder reminder) {
    const TReminderMessage message = reminder == TInstallReminder::rmReplaceBook
                                         ? TReminderMessage::rmReplaceBook
                                         : TReminderMessage::rmPendingBookInstalls;
    // The worker does not wait for it.
    PostCall(this, "ShowReminder", [this, message] {
        if (!FStopping.load()) OpenReminder(message, Owner());
    });
}

void TQtInstallHost::ShowBusyBox(const std::string& text) {
    FBusy.Push(text);
}

void TQtInstallHost::HideBusyBox() {
    FBusy.Pop();
}

TBookBackupDlg& TQtInstallHost::BackupWindow() {
    FWaits.Run([this] {
        if (!FBackupWindow) FBackupWindow = new TBookBackupDlg(Owner());
    });
    return *FBackupWindow;
}

IBackupProgress& TQtInstallHost::BackupProgress() {
    return BackupWindow();
}

// Takes one of two ways, depending on the calling thread. The GUI thread runs the dialog modally
// itself; a worker has the dialog opened there and sleeps until it is finished.
void TQtInstallHost::ShowDownloadsWindow(TDownloadManager& manager) {
    if (QThread::currentThread() == thread()) {
        // Only a caller on the GUI thread itself waits in the window's own loop.
        TDownloadDlg dialog(manager, Owner());
        dialog.exec();
        return;
    }
    if (Stopping()) return;
    // The worker waits for the window; a stop or the window freed answers at once.
    FWaits.Ask(
        [this, &manager](TGuiWaits::TDone done) {
            auto* dialog = new TDownloadDlg(manager, Owner());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            FDownloadsWindow = dialog;
            // Closing the window passes its result to done, which ends the worker's wait.
            connect(dialog, &QDialog::finished, dialog, [done](int result) { done(result); });
            dialog->open();
        },
        QDialog::Rejected);
}

void TQtInstallHost::RefreshLibrary() {
    FWaits.Run([] { NotifyLibraryChanged(LibraryManager()); });
}

void TQtInstallHost::PostInstallDownloads() {
    if (FShell)
        PostCall(this, "PostInstallDownloads",
                 [shell = FShell] { shell->PostPromptDownloadedBooks(); });
}

// Runs work on a new thread and then done on the GUI thread. An earlier worker is joined first,
// since assigning to a std::thread that is still joinable ends the program; the caller blocks here
// until that worker has returned.
void TQtInstallHost::RunInBackground(std::function<void()> work, std::function<void()> done) {
    if (FWorker.joinable()) FWorker.join();
    // The backup window is made here, on the GUI thread, before the worker needs it.
    BackupWindow();
    // Set before the thread starts, because CancelInstall and WatchQuit do nothing while the host
    // is not busy.
    FWorkerBusy.store(true);
    FQuitHold = std::make_unique<TQuitHold>();
    FQuitWatch.start();
    FWorker = std::thread([this, work = std::move(work), done = std::move(done)]() mutable {
        // An exception that left the thread's function would end the program. It is logged
        // instead, and the completion call below is posted all the same.
        try {
            work();
        } catch (const std::exception& e) {
            AddAppLog(std::string("Background installation work: ") + e.what());
        }
        PostCall(this, "InstallWorkDone", [this, done = std::move(done)] {
            FQuitWatch.stop();
            CloseInstallBox();
            // Cleared before done runs, so that a cancelled job does not make Stopping() true for
            // what follows.
            FCancelled.store(false);
            // Runs after a failed or cancelled job too; only a quit leaves it out.
            if (done && !FStopping.load()) done();
            FStopBox.reset();
            FWorkerBusy.store(false);
            FQuitHold.reset();
        });
    });
}

// The worker has to end before the queue is taken away, as it may still be using it. FinishWork
// leaves FStopping set, so the host shows no install box or reminder after this.
void DetachInstalledDownloadQueue(TMainForm& form, TQtInstallHost& host) {
    host.FinishWork();
    form.Stages().SetDownloadQueue(nullptr);
}

}  // namespace orinthe
