/*
 * Shows the backup and restore wizards and runs their long work. Widgets pass input to the step
 * objects, and these call back through a host that runs each piece of work on a worker thread. The
 * result returns as a posted call on the GUI thread, which joins the worker, clears the busy state
 * and only then runs the callback given with the work. When the page changes, the wizards read the
 * steps again into titles, lists and labels. Host and steps are base-class parts, built before the
 * wizard base and destroyed after it, so each wizard's destructor must wait for the worker first.
 * A separate small window shows restore progress.
 */
#include "maintenance/Backups/BackupWizardForms.h"

#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "engine/UserPrompts.h"
#include "maintenance/Backups/Core/BackupTypes.h"
#include "platform/Files.h"
#include "platform/HttpTransfers.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "ui/PostedCalls.h"

namespace orinthe {

// TWizardWorkHost ------------------------------------------------------------------------------

TWizardWorkHost::~TWizardWorkHost() {
    // Destroying a std::thread that is still joinable ends the process through std::terminate.
    Join();
}

void TWizardWorkHost::Join() {
    // The thread is not joinable before the first work or after an earlier join, so repeated calls
    // return at once. Otherwise the calling thread blocks until the work has returned; nothing
    // here asks it to stop.
    if (FWorker.joinable()) FWorker.join();
}

void TWizardWorkHost::StartWork(const std::string& busyText, std::function<std::string()> work,
                                std::function<void(const std::string& message)> done) {
    Start(busyText, std::move(work), std::move(done), false);
}

void TWizardWorkHost::StartLookUp(const std::string& busyText, std::function<std::string()> work,
                                  std::function<void(const std::string& message)> done) {
    Start(busyText, std::move(work), std::move(done), true);
}

void TWizardWorkHost::StopLookUp() {
    if (!LookingUp()) return;
    // The flag goes up before the join. The worker's cancel scope holds the same flag, so the work
    // can end early; joining first would wait for its full length.
    FStop->store(true);
    Join();
    // Clears by hand what the posted completion would have cleared, because that completion
    // returns early once the flag is set.
    FWorking = false;
    FLookUp = false;
    FBusy.reset();
}

// Both kinds of work come through here, and lookUp decides whether Cancel stays enabled. An
// exception that leaves work would end the process, since nothing on the worker catches it, so
// work has to turn its failures into the returned message.
void TWizardWorkHost::Start(const std::string& busyText, std::function<std::string()> work,
                            std::function<void(const std::string& message)> done, bool lookUp) {
    // Assigning to a thread that is still joinable would terminate the process, so an earlier
    // worker is waited for first.
    Join();
    FWorking = true;
    FLookUp = lookUp;
    // Each run gets a flag of its own. If a look-up is stopped while its completion is still
    // queued and new work starts, the old completion sees its own flag set and returns, instead of
    // joining the new worker and clearing its state.
    FStop = std::make_shared<std::atomic<bool>>(false);
    if (FWizard) {
        FWizard->NextButton()->setEnabled(false);
        FWizard->BackButton()->setEnabled(false);
        // A look-up may be stopped; other work (a backup, a restore, a creation) may not.
        if (auto* cancel = FWizard->findChild<QPushButton*>("CancelBtn"))
            cancel->setEnabled(lookUp);
    }
    FBusy = std::make_unique<TBusyToken>(busyText);
    // The wizard waits for the worker before it goes away (Join), so it is there to post to.
    TBaseWizard* wizard = FWizard.data();
    // The flag is captured as a shared pointer, so it stays valid for this run even after FStop
    // has been replaced.
    FWorker = std::thread([this, wizard, stop = FStop, work = std::move(work),
                           done = std::move(done)] {
        std::string message;
        {
            // The scope covers the work alone and ends before the completion is posted.
            const platform::TThreadCancel scope(stop.get());
            message = work();
        }
        if (wizard && !stop->load())
            PostCall(wizard, "WizardWorkDone", [this, wizard, stop, message, done] {
                // The flag is tested again because a stop can come between posting and running:
                // the worker posts while it is false, StopLookUp sets it to true, and the queued
                // call must then do nothing.
                if (stop->load()) return;
                // The worker may still be on its way out after posting, so this wait is short. It
                // also leaves FWorker free for new work started by done.
                Join();
                // The state is reset before done runs. If done starts the next work, a later reset
                // would wipe out the new work's flags and busy token.
                FWorking = false;
                FLookUp = false;
                FBusy.reset();
                if (auto* cancel = wizard->findChild<QPushButton*>("CancelBtn"))
                    cancel->setEnabled(true);
                wizard->UpdateButtons();
                RunGuarded("WizardWorkDone", [&] { done(message); });
            });
    });
}

void TWizardWorkHost::ShowMessage(const std::string& text) {
    // Shown from the works' ends as well: the box opens without a loop of its own.
    UserPrompter().OpenMessage(TPromptKind::pkInformation, text);
}

bool TWizardWorkHost::Confirm(const std::string& text) {
    // Unlike ShowMessage, this needs the answer before it returns. Whatever is not paOK counts as
    // a refusal.
    return UserPrompter().Ask(TPromptKind::pkConfirmation, text, TPromptButtons::pbOKCancel,
                              TPromptAnswer::paCancel) == TPromptAnswer::paOK;
}

// Moves on as if the user had pressed Next. click() does nothing on a disabled button, and the
// steps may have changed since the buttons were last worked out, so they are updated first.
void TWizardWorkHost::GoNext() {
    if (!FWizard) return;
    FWizard->UpdateButtons();
    FWizard->NextButton()->click();
}

// TGroupCheckPage ------------------------------------------------------------------------------

TGroupCheckPage::TGroupCheckPage(const QString& label, TGroupChecks& checks,
                                 std::function<void()> changed, QWidget* parent)
    : QWidget(parent), FChecks(checks), FChanged(std::move(changed)) {
    // The page keeps a reference to the checks, so their owner must outlive it. The list stays
    // empty until Refresh is called.
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(label, this);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* row = new QHBoxLayout;
    FList = new QListWidget(this);
    FList->setObjectName("BackupGroups");
    // Room for every group.
    FList->setMinimumHeight(FList->fontMetrics().height() * 7 + 8);
    row->addWidget(FList, 1);
    auto* buttons = new QVBoxLayout;
    FAll = new QPushButton("Select All", this);
    FNone = new QPushButton("Select None", this);
    buttons->addWidget(FAll);
    buttons->addWidget(FNone);
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row, 1);
    auto* box = new QGroupBox(" Selected Item Description ", this);
    auto* boxLayout = new QVBoxLayout(box);
    FDescription = new QLabel(box);
    FDescription->setObjectName("ItemDesc");
    FDescription->setWordWrap(true);
    FDescription->setMinimumHeight(36);
    boxLayout->addWidget(FDescription);
    layout->addWidget(box);
    // A row number serves as the index into the checks, which holds because Refresh adds the items
    // in the order of Items().
    connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (FRefreshing) return;
        FChecks.SetChecked(static_cast<size_t>(FList->row(item)),
                           item->checkState() == Qt::Checked);
        if (FChanged) FChanged();
    });
    connect(FList, &QListWidget::currentRowChanged, this, [this](int current) {
        if (FRefreshing) return;
        FChecks.Select(current);
        FDescription->setText(QString::fromUtf8(FChecks.SelectedDescription()));
    });
    // Refresh keeps the item handlers quiet, so the change is reported by hand, once for the whole
    // list instead of once per item.
    auto checkAll = [this](bool checked) {
        FChecks.CheckAll(checked);
        Refresh();
        if (FChanged) FChanged();
    };
    connect(FAll, &QPushButton::clicked, this, [checkAll] { checkAll(true); });
    connect(FNone, &QPushButton::clicked, this, [checkAll] { checkAll(false); });
}

void TGroupCheckPage::Refresh() {
    // Without this flag, clear() would report row -1 and overwrite the stored selection, and
    // setting the check states would report changes the user did not make.
    FRefreshing = true;
    FList->clear();
    // Row and group number can differ: if the checks held groups 0 and 3, row 1 would be the
    // second check and show the caption of group 3, "Community Info".
    for (const TGroupCheck& check : FChecks.Items()) {
        auto* item =
            new QListWidgetItem(QString::fromUtf8(kBackupGroupStrs[check.Group].Caption), FList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(check.Checked ? Qt::Checked : Qt::Unchecked);
    }
    FList->setCurrentRow(FChecks.Selected());
    FRefreshing = false;
    // The row handler was held off above, so the description is set here.
    FDescription->setText(QString::fromUtf8(FChecks.SelectedDescription()));
}

namespace {

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// "Other path:", the path and its "..." button, which opens the folder selection over the
// wizard without a nested event loop.
QLineEdit* AddPathRow(QWidget* page, QVBoxLayout* layout, const char* objectName,
                      const char* browseText) {
    layout->addWidget(new QLabel("Other path:", page));
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(page);
    edit->setObjectName(objectName);
    auto* browse = new QPushButton("...", page);
    browse->setObjectName("BrowseButton");
    browse->setFixedWidth(32);
    row->addWidget(edit, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    // The lambda keeps the bare browseText pointer, so the text must live as long as the page; the
    // callers pass constants. With page as context, the connection ends when the page is
    // destroyed.
    QObject::connect(browse, &QPushButton::clicked, page, [page, edit, browseText] {
        QString start = edit->text();
        // A typed path that no longer exists would be a useless starting point, so the selection
        // then opens in the home folder.
        if (start.isEmpty() || !platform::FolderExists(start.toStdString()))
            start = QDir::homePath();
        auto* dialog = new QFileDialog(page->window(), "Select Folder", start);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->setLabelText(QFileDialog::LookIn, QString::fromUtf8(browseText));
        // setText fires textChanged, so a chosen folder reaches the steps by the same route as a
        // typed one. Cancelling emits no fileSelected and leaves the text alone.
        QObject::connect(dialog, &QFileDialog::fileSelected, edit,
                         [edit](const QString& folder) { edit->setText(folder); });
        dialog->open();
    });
    return edit;
}

// Title and information line of the page, and Back and Cancel hidden where the steps say so.
void ShowPageFrame(TBaseWizard& wizard, const TWizardPageText& text, bool hideBackAndCancel) {
    wizard.TitleLabel()->setText(QString::fromUtf8(text.Title));
    wizard.InfoLabel()->setText(QString::fromUtf8(text.Info));
    wizard.BackButton()->setVisible(!hideBackAndCancel);
    if (auto* cancel = wizard.findChild<QPushButton*>("CancelBtn"))
        cancel->setVisible(!hideBackAndCancel);
}

}  // namespace

// TBackupWizard --------------------------------------------------------------------------------

TBackupWizard::TBackupWizard(QWidget* parent) : TBaseWizard(TBackupWizardParts::Steps, parent) {
    setProperty(kHelpContextProperty, kBackupHelpContext);
    // The host has to know the wizard before any work starts, since Start takes the buttons and
    // the target of the completion from it.
    Host.Attach(this);
    setWindowTitle(QString::fromUtf8(kBackupWizardCaption));
    resize(540, 430);
    auto changed = [this] { UpdateButtons(); };
    FContents = new TGroupCheckPage(QString::fromUtf8(kBackupContentsLabel), Steps().Groups(),
                                    changed, this);
    // The pages are added in the order the steps count them: contents, target, summary.
    // PageChanged uses the steps' number to choose the texts, so a different order would put the
    // wrong title over a page.
    AddPage(FContents);

    auto* target = new QWidget(this);
    auto* targetLayout = new QVBoxLayout(target);
    targetLayout->addWidget(WrappedLabel(QString::fromUtf8(kBackupTargetLabel), target));
    FTarget = AddPathRow(target, targetLayout, "TargetPath", kBackupBrowseText);
    targetLayout->addStretch();
    AddPage(target);

    auto* summary = new QWidget(this);
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(WrappedLabel(QString::fromUtf8(kBackupDoneLabel), summary));
    FWritten = WrappedLabel("", summary);
    FWritten->setObjectName("WrittenLabel");
    summaryLayout->addWidget(FWritten);
    summaryLayout->addStretch();
    AddPage(summary);

    FContents->Refresh();
    // Set before the connection below, so that loading the stored path is not taken for input.
    FTarget->setText(QString::fromStdString(Steps().TargetPath()));
    connect(FTarget, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The steps get the path without outer blanks, while the field keeps what was typed: "
        // /home/a " is passed on as "/home/a".
        Steps().SetTargetPath(text.trimmed().toStdString());
        UpdateButtons();
    });
    connect(Pages(), &QStackedWidget::currentChanged, this, [this] { PageChanged(); });
    // The stacked widget chose its first page before the connection was made, so the first title
    // and buttons are set here.
    PageChanged();
}

TBackupWizard::~TBackupWizard() {
    // The host's own destructor would join too late: by then the wizard base is gone, and so is
    // Steps, which is declared after Host and therefore destroyed before it, while the work may
    // still use both.
    Host.Join();
}

void TBackupWizard::PageChanged() {
    const int32_t page = Steps().Current();
    ShowPageFrame(*this, TBackupWizardSteps::kPageTexts[page], Steps().HidesBackAndCancel());
    if (page == TBackupWizardSteps::SummaryPage)
        FWritten->setText(QString::fromStdString(Steps().WrittenFile()));
}

void TBackupWizard::reject() {
    // QDialog sends Escape and closing the window through reject as well, so this one test covers
    // them. Letting the dialog go now would block the GUI thread in the destructor's Join until
    // the work ends.
    if (Host.Working()) return;
    TBaseWizard::reject();
}

// TRestoreWizard -------------------------------------------------------------------------------

TRestoreWizard::TRestoreWizard(std::function<void()> restart, QWidget* parent)
    : TRestoreWizardParts(std::move(restart)), TBaseWizard(TRestoreWizardParts::Steps, parent) {
    setProperty(kHelpContextProperty, kRestoreHelpContext);
    Host.Attach(this);
    // The stacked widget reports a change of page, not new content on the same page. This hook
    // lets the steps have the current page drawn again.
    Host.OnPageChanged = [this] {
        PageChanged();
        UpdateButtons();
    };
    setWindowTitle(QString::fromUtf8(kRestoreWizardCaption));
    resize(540, 430);

    auto* source = new QWidget(this);
    auto* sourceLayout = new QVBoxLayout(source);
    auto* select = WrappedLabel(QString::fromUtf8(kRestoreSelectLabel), source);
    select->setObjectName("SelectLabel");
    sourceLayout->addWidget(select);
    FSource = AddPathRow(source, sourceLayout, "SourcePath", kRestoreBrowseText);
    sourceLayout->addStretch();
    AddPage(source);

    auto* choice = new QWidget(this);
    auto* choiceLayout = new QVBoxLayout(choice);
    choiceLayout->addWidget(WrappedLabel(QString::fromUtf8(kRestoreListLabel), choice));
    FFiles = new QListWidget(choice);
    FFiles->setObjectName("FileList");
    choiceLayout->addWidget(FFiles, 1);
    AddPage(choice);

    auto* content = new QWidget(this);
    auto* contentLayout = new QVBoxLayout(content);
    // The embedded check page has layout margins of its own, so the outer layout takes none and
    // the row above it sets its own.
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* restoringRow = new QHBoxLayout;
    restoringRow->setContentsMargins(9, 9, 9, 0);
    restoringRow->addWidget(new QLabel("Restoring:", content));
    FRestoring = new QLabel(content);
    FRestoring->setObjectName("RestoreLabel");
    QFont bold = FRestoring->font();
    bold.setBold(true);
    FRestoring->setFont(bold);
    restoringRow->addWidget(FRestoring, 1);
    contentLayout->addLayout(restoringRow);
    FContent = new TGroupCheckPage(
        QString::fromUtf8(kRestoreItemsLabel), Steps().Groups(), [this] { UpdateButtons(); },
        content);
    contentLayout->addWidget(FContent, 1);
    AddPage(content);

    auto* summary = new QWidget(this);
    auto* summaryLayout = new QVBoxLayout(summary);
    auto* restartLabel = WrappedLabel(QString::fromUtf8(kRestoreRestartLabel), summary);
    restartLabel->setObjectName("RestartLabel");
    auto* finishLabel = WrappedLabel(QString::fromUtf8(kRestoreFinishLabel), summary);
    finishLabel->setObjectName("FinishLabel");
    summaryLayout->addWidget(restartLabel);
    summaryLayout->addWidget(finishLabel);
    summaryLayout->addStretch();
    AddPage(summary);

    FSource->setText(QString::fromStdString(Steps().SourcePath()));
    connect(FSource, &QLineEdit::textChanged, this, [this](const QString& text) {
        Steps().SetSourcePath(text.trimmed().toStdString());
        UpdateButtons();
    });
    // PageChanged fills the list with its signals blocked, so refilling does not arrive here as a
    // choice.
    connect(FFiles, &QListWidget::currentRowChanged, this, [this](int row) {
        Steps().SelectBackup(row);
        UpdateButtons();
    });
    connect(Pages(), &QStackedWidget::currentChanged, this, [this] { PageChanged(); });
    PageChanged();
}

TRestoreWizard::~TRestoreWizard() {
    Host.Join();
}

void TRestoreWizard::PageChanged() {
    const int32_t page = Steps().Current();
    ShowPageFrame(*this, TRestoreWizardSteps::kPageTexts[page], Steps().HidesBackAndCancel());
    if (page == TRestoreWizardSteps::SelectPage) {
        // Without the blocker, clear() would send row -1 to SelectBackup. With backup 2 selected,
        // SelectedBackup() would then give -1 below, and the user's choice would be lost.
        const QSignalBlocker block(FFiles);
        FFiles->clear();
        for (const TBackupFileEntry& entry : Steps().Backups())
            FFiles->addItem(QString::fromStdString(BackupListText(entry)));
        FFiles->setCurrentRow(Steps().SelectedBackup());
    }
    if (page == TRestoreWizardSteps::ContentPage) {
        FRestoring->setText(QString::fromStdString(Steps().RestoringText()));
        // The checks are read again each time the page is shown, as they may have changed since
        // the last visit.
        FContent->Refresh();
    }
}

void TRestoreWizard::reject() {
    if (Host.Working()) return;
    // The summary page shows only Finish: the restore is written and waits for the restart, so
    // Escape or closing the window finishes as that button does.
    if (Steps().HidesBackAndCancel()) {
        // A disabled button ignores click(), in which case the window stays open.
        NextButton()->click();
        return;
    }
    TBaseWizard::reject();
}

void ShowBackupWizard(QWidget* parent) {
    auto* wizard = new TBackupWizard(parent);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->open();
}

void ShowRestoreWizard(QWidget* parent, IShell& shell) {
    // The wizard keeps a reference to the shell and open() returns at once, so the shell must
    // outlive the wizard.
    auto* wizard = new TRestoreWizard([&shell] { shell.PostRestartForRestore(); }, parent);
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->open();
}

// TRestoringDataWindow -------------------------------------------------------------------------

TRestoringDataWindow::TRestoringDataWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setProperty(kHelpContextProperty, kRestoreHelpContext);
    setWindowTitle(QString::fromUtf8(kRestoringDataCaption));
    // Keeps the window from taking the keyboard focus when it appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Panel);
    bevel->setFrameShadow(QFrame::Raised);
    auto* bevelLayout = new QVBoxLayout(bevel);
    auto* text = new QLabel(QString::fromUtf8(kRestoringDataText), bevel);
    text->setAlignment(Qt::AlignCenter);
    bevelLayout->addWidget(text);
    FProgress = new QProgressBar(bevel);
    FProgress->setObjectName("ProgressBar");
    // Qt draws a range of 0 to 0 as an endless busy bar, so the empty bar starts with 0 to 1.
    FProgress->setRange(0, 1);
    FProgress->setValue(0);
    bevelLayout->addWidget(FProgress);
    layout->addWidget(bevel);
    // The size must be fixed before the move, which centres by rect(). On a free area of 1920 by
    // 1080 at the origin the centres are (959, 539) and (169, 44), so the window goes to (790,
    // 495).
    setFixedSize(340, 90);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TRestoringDataWindow::SetProgress(int64_t step, int64_t steps) {
    // At least one step is assumed, so 0 steps gives the range 0 to 1 and not the busy bar. Both
    // counts are narrowed to int and have to fit it.
    FProgress->setRange(0, static_cast<int>(std::max<int64_t>(steps, 1)));
    // QProgressBar ignores a value outside its range, so the step is clamped: step 7 of 5 shows a
    // full bar.
    FProgress->setValue(
        static_cast<int>(std::clamp<int64_t>(step, 0, std::max<int64_t>(steps, 1))));
    // repaint() draws before it returns, whereas update() would leave a paint event waiting for
    // the event loop.
    repaint();
}

}  // namespace orinthe
