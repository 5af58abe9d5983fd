/*
 * Shows the download queue as a list with skip, remove, start/pause and close buttons, and asks on
 * closing whether the list is kept. Button clicks drive the queue run directly; the run answers
 * through listener methods, which post their work to the dialog instead of touching widgets at
 * once. List rows and run items share their indexes, so both must change together. Every way out
 * passes through done(), which finishes the run once before the dialog ends.
 */
#include "maintenance/Downloads/DownloadDlgs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

#include "maintenance/Downloads/FileDownloaderDlgs.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "ui/BorderIcons.h"
#include "ui/DialogButtons.h"
#include "ui/MessageBoxes.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// TCancelDownloadsDlg -------------------------------------------------------------------------

TCancelDownloadsDlg::TCancelDownloadsDlg(QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kDownloadsHelpContext);
    setWindowTitle(kCancelDownloadsCaption);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(kCancelDownloadsText, this);
    text->setWordWrap(true);
    top->addWidget(text, 1);
    layout->addLayout(top);
    FKeepList = new QRadioButton(kKeepListText, this);
    // Keeping the list is preselected, so a plain OK discards nothing.
    FKeepList->setChecked(true);
    FDiscardList = new QRadioButton(kDiscardListText, this);
    layout->addWidget(FKeepList);
    layout->addWidget(FDiscardList);
    const TOKCancelButtons buttons = MakeOKCancelButtons(*this);
    FOK = buttons.OK;
    layout->addWidget(buttons.Box);
    connect(buttons.Box, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

bool TCancelDownloadsDlg::Discard() const {
    return FDiscardList->isChecked();
}

// TDownloadDlg --------------------------------------------------------------------------------

TDownloadDlg::TDownloadDlg(TDownloadManager& manager, QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kDownloadsHelpContext);
    setWindowTitle(kDownloadsCaption);
    SetNoBorderIcons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Books to be downloaded: (in the order listed)", this));
    FList = new QTreeWidget(this);
    FList->setRootIsDecorated(false);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->setHeaderLabels({"Name", "Size", "Status"});
    // The row order is the download order and the row number is the run's index, so the headers
    // offer no clicking.
    FList->header()->setSectionsClickable(false);
    FList->header()->setStretchLastSection(false);
    FList->setColumnWidth(0, 180);
    FList->setColumnWidth(1, 60);
    FList->setColumnWidth(2, 140);
    FList->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    FList->setMinimumWidth(180 + 60 + 140 + 24);
    layout->addWidget(FList);

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(new QLabel("Status:", this));
    FStatusLabel = new QLabel("(none)", this);
    // Without this the label would not paint the Window colour set below.
    FStatusLabel->setAutoFillBackground(true);
    QPalette info = FStatusLabel->palette();
    info.setColor(QPalette::Window, info.color(QPalette::ToolTipBase));
    info.setColor(QPalette::WindowText, info.color(QPalette::ToolTipText));
    FStatusLabel->setPalette(info);
    FStatusLabel->setMargin(2);
    statusRow->addWidget(FStatusLabel, 1);
    layout->addLayout(statusRow);

    auto* buttons = new QHBoxLayout;
    FSkip = new QPushButton("Skip", this);
    FRemove = new QPushButton("Remove", this);
    FControl = new QPushButton("Start Downloading", this);
    FControl->setDefault(true);
    FClose = new QPushButton("Close", this);
    FClose->setToolTip("Click here to close this dialog, but allow resuming later.");
    buttons->addWidget(FSkip);
    buttons->addWidget(FRemove);
    buttons->addStretch();
    buttons->addWidget(FControl);
    buttons->addWidget(FClose);
    layout->addLayout(buttons);

    FWatch = new TFileDownloadWatch(this);
    // Made before the run, so that CatalogFilesProgress has a watch to hand out as soon as the run
    // exists.
    FWatch->setParent(this);
    FRun = std::make_unique<TDownloadQueueRun>(manager, static_cast<IDownloadRunListener&>(*this));
    const auto items = FRun->Items();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* item = new QTreeWidgetItem(FList);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Needs the row to be in the list and FRun to be set, since the texts are read from the
        // run's items.
        ShowRow(static_cast<int32_t>(i));
    }
    FStatusLabel->setText(Q(FRun->StatusLine()));

    connect(FList, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(FControl, &QPushButton::clicked, this, [this] { ControlClicked(); });
    connect(FSkip, &QPushButton::clicked, this, [this] { SkipClicked(); });
    connect(FRemove, &QPushButton::clicked, this, [this] { RemoveClicked(); });
    connect(FClose, &QPushButton::clicked, this, [this] { CloseClicked(); });
    UpdateButtons();
}

TDownloadDlg::~TDownloadDlg() {
    // A run waiting for the error box answers and ends.
    FWaits.Stop();
    delete FErrorBox;
    // The run holds this dialog as its listener, so it is ended here, while the members its
    // callbacks use still exist.
    FRun.reset();
}

QMessageBox* TDownloadDlg::ErrorBox() const {
    return FErrorBox;
}

void TDownloadDlg::Later(std::function<void(TDownloadDlg&)> call) {
    // The call is moved into the posted lambda and must own what it uses: the listener methods
    // capture text and numbers by value, because their arguments may be gone when it runs.
    PostCall(this, "DownloadWindow", [this, call = std::move(call)] { call(*this); });
}

void TDownloadDlg::StatusLineChanged(const std::string& text) {
    Later([text](TDownloadDlg& d) { d.FStatusLabel->setText(Q(text)); });
}

void TDownloadDlg::ItemChanged(int32_t index) {
    // Only the index travels; ShowRow reads the item's state on arrival, so several queued calls
    // for one row all show the newest state.
    Later([index](TDownloadDlg& d) { d.ShowRow(index); });
}

void TDownloadDlg::RunningChanged(bool running) {
    Later([running](TDownloadDlg& d) {
        d.FRunning = running;
        d.FControl->setText(running ? "Pause Downloading" : "Start Downloading");
        // The run may have ended before this call arrived: show what it holds now.
        for (int32_t i = 0; i < d.FList->topLevelItemCount(); ++i) d.ShowRow(i);
        d.UpdateButtons();
    });
}

void TDownloadDlg::ShowError(const std::string& message) {
    // Opens the box without blocking and passes the pressed button to done when it finishes. Using
    // the box as the connection's context drops the connection together with the box.
    auto open = [this, message](TGuiWaits::TDone done) {
        QMessageBox* box =
            NewMessageBox(QMessageBox::Critical, "Orinthe", message, QMessageBox::Ok, this);
        connect(box, &QMessageBox::finished, box, [done](int result) { done(result); });
        FErrorBox = box;
        box->open();
    };
    // The run's worker waits for the answer; on the GUI thread the box only opens.
    if (QThread::currentThread() == thread())
        Later([open](TDownloadDlg&) { open([](int) {}); });
    else
        FWaits.Ask(open, QMessageBox::Ok);
}

void TDownloadDlg::AllCompleted() {
    Later([](TDownloadDlg& d) {
        // The dialog may have been closed between posting and arrival; a second done() would
        // replace the result already given.
        if (!d.FFinished) d.done(QDialog::Accepted);
    });
}

IFileDownloadProgress* TDownloadDlg::CatalogFilesProgress() {
    return FWatch;
}

void TDownloadDlg::ShowRow(int32_t index) {
    QTreeWidgetItem* item = FList->topLevelItem(index);
    const auto items = FRun->Items();
    // A posted call can arrive after its row was removed, so the index is checked against both the
    // list and the run's items.
    if (!item || index < 0 || index >= static_cast<int32_t>(items.size())) return;
    const TDownloadRunItem& shown = items[static_cast<size_t>(index)];
    item->setText(0, Q(shown.DisplayName));
    item->setText(1, Q(shown.SizeText));
    item->setText(2, Q(shown.StatusText));
    const bool inProgress = shown.Status == dsInProgress;
    // The empty brush takes the highlight away again once the item is no longer in progress.
    for (int column = 0; column < 3; ++column)
        item->setBackground(column, inProgress ? QBrush(QColor(QRgb(kMoneyGreen))) : QBrush());
    QFont font = FList->font();
    font.setBold(inProgress);
    item->setFont(2, font);
}

int32_t TDownloadDlg::SelectedIndex() const {
    QTreeWidgetItem* item = FList->currentItem();
    // The current item can stay current after it was deselected, so being current is not enough;
    // -1 means that no row is selected.
    if (!item || !item->isSelected()) return -1;
    return FList->indexOfTopLevelItem(item);
}

// Skip stays available during a run, while Remove and Close need it to have stopped, so the user
// pauses first.
void TDownloadDlg::UpdateButtons() {
    const bool selected = SelectedIndex() >= 0;
    FSkip->setEnabled(selected);
    FRemove->setEnabled(selected && !FRunning);
    FClose->setEnabled(!FRunning);
    FControl->setEnabled(FList->topLevelItemCount() > 0);
}

void TDownloadDlg::ControlClicked() {
    if (!FRunning) {
        if (FRun->Start()) {
            // Set at once instead of waiting for the posted RunningChanged, so that a quick second
            // click pauses rather than starts again. When Start refuses, nothing changes.
            FRunning = true;
            FControl->setText("Pause Downloading");
            UpdateButtons();
        }
        return;
    }
    // FRunning stays true here; only a posted RunningChanged clears it, so Remove and Close remain
    // disabled until the run reports that it has stopped.
    FRun->Pause();
}

void TDownloadDlg::SkipClicked() {
    const int32_t index = SelectedIndex();
    if (index >= 0) FRun->Skip(index);
}

void TDownloadDlg::RemoveClicked() {
    const int32_t index = SelectedIndex();
    // The run is asked first, and the row goes only if it agreed. After row 1 of 0, 1, 2 is
    // removed, the old row 2 becomes row 1, which must match the run's numbering.
    if (index < 0 || FRunning || !FRun->Remove(index)) return;
    // takeTopLevelItem hands the item over to the caller, hence the delete.
    delete FList->takeTopLevelItem(index);
    UpdateButtons();
}

void TDownloadDlg::CloseClicked() {
    // The second test keeps another question from opening while one is still up.
    if (FRunning || FCancelDlg) return;
    FCancelDlg = new TCancelDownloadsDlg(this);
    FCancelDlg->setAttribute(Qt::WA_DeleteOnClose);
    connect(FCancelDlg, &QDialog::finished, this, [this](int result) {
        // Deletion on close is deferred to the event loop, so the radio buttons can still be read
        // in this handler.
        if (result != QDialog::Accepted || !FCancelDlg) return;
        // When the run refuses to close, this dialog stays open.
        if (FRun->Close(FCancelDlg->Discard())) done(QDialog::Rejected);
    });
    FCancelDlg->open();
}

void TDownloadDlg::reject() {
    // Escape and the window's close request arrive here too, so they ask the same question and do
    // nothing during a run. The confirmed close calls done() directly, because reject() would lead
    // back to the question.
    CloseClicked();
}

void TDownloadDlg::done(int result) {
    if (!FFinished) {
        // Set before Finish, so that a repeated done() cannot finish the run twice and a late
        // AllCompleted finds the dialog already ended.
        FFinished = true;
        FRun->Finish();
    }
    QDialog::done(result);
}

}  // namespace orinthe
