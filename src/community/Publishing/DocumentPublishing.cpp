/*
 * Builds a four-page wizard and drives one publishing run from it. The constructor makes the pages
 * and ends in SetPage; from then on FPage and FCategory decide which buttons are live.
 * NextButtonClick checks the page being left, moves on and, on reaching the status page, calls
 * StartRun, which copies the entered values into a request and starts the run. The run reports
 * back through the listener overrides, and PublishEnded sets FEnded, which turns Running() false
 * and lets the dialog close. PublishDocument checks the file and the category tree before it makes
 * a dialog.
 */
#include "community/Publishing/DocumentPublishing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <filesystem>

#include "community/Library/Core/CLCategories.h"
#include "community/Library/CLTreeFrames.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/ExternalPages.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The picture at the wizard's left.
class TWizardPicture : public QWidget {
  public:
    explicit TWizardPicture(QWidget* parent) : QWidget(parent) { setFixedWidth(110); }

  protected:
    // Everything is placed relative to c, so the drawing follows the widget's size. In the
    // 281-pixel dialog, less the 8-pixel bottom margin, the widget is 273 high and c lies at (55,
    // 122.85); the pages then span x from 19 to 91.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, QColor(0x2b, 0x4c, 0x7e));
        fill.setColorAt(1, QColor(0x8f, 0xb3, 0xd9));
        p.fillRect(rect(), fill);
        p.setRenderHint(QPainter::Antialiasing);
        // An open book.
        const QPointF c(width() / 2.0, height() * 0.45);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawPolygon(QPolygonF({c + QPointF(0, -18), c + QPointF(-36, -28), c + QPointF(-36, 22),
                                 c + QPointF(0, 32)}));
        p.drawPolygon(QPolygonF(
            {c + QPointF(0, -18), c + QPointF(36, -28), c + QPointF(36, 22), c + QPointF(0, 32)}));
        // An arrow below the book, its tip at c + (0, 50), pointing up at it.
        p.drawLine(c + QPointF(0, 50), c + QPointF(0, 80));
        p.drawLine(c + QPointF(0, 50), c + QPointF(-10, 62));
        p.drawLine(c + QPointF(0, 50), c + QPointF(10, 62));
    }
};

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// The label only emits linkActivated for its dummy "#" target; the handler opens the page. The
// lambda keeps the bare pointer, so page must live as long as the label, as a string literal does.
QLabel* LinkLabel(const char* page, QWidget* parent) {
    auto* label = new QLabel("<a href=\"#\">What's this?</a>", parent);
    QObject::connect(label, &QLabel::linkActivated, label,
                     [page] { RunGuarded("WhatIsClick", [page] { OpenProductPage(page); }); });
    return label;
}

}  // namespace

TPublishDlg::TPublishDlg(std::string fileName, const TDocumentInfo& info,
                         std::unique_ptr<TCommunityLibraryTree> tree, QWidget* parent)
    : QDialog(parent), FFileName(std::move(fileName)), FInfo(info), FTreeData(std::move(tree)) {
    setProperty(kHelpContextProperty, kPublishingHelpContext);
    setObjectName("DocumentPublishing");
    setWindowTitle("Publishing Wizard");
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    outer->addWidget(new TWizardPicture(this));
    auto* right = new QVBoxLayout;
    right->setContentsMargins(8, 8, 8, 0);
    outer->addLayout(right, 1);
    FPages = new QStackedWidget(this);
    right->addWidget(FPages, 1);

    auto* intro = new QWidget(FPages);
    auto* il = new QVBoxLayout(intro);
    il->setContentsMargins(0, 0, 0, 0);
    auto* welcome = WrappedLabel("Welcome to the Community Library Publishing Wizard!", intro);
    QFont bold = welcome->font();
    bold.setBold(true);
    welcome->setFont(bold);
    il->addWidget(welcome);
    il->addWidget(WrappedLabel(
        "This first step in publishing your document is to confirm that all of the following "
        "information is correct. If any of this information is not correct, press the Cancel "
        "button, and then press the \"Info\" button while editing the document in the word "
        "processor.",
        intro));
    // Adds one caption and read-only value row to the intro page, and returns the edit so that the
    // caller can name it.
    auto field = [intro, il](const QString& caption, const std::string& value) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(caption, intro);
        label->setFixedWidth(45);
        auto* edit = new QLineEdit(QString::fromStdString(value), intro);
        edit->setReadOnly(true);
        row->addWidget(label);
        row->addWidget(edit);
        il->addLayout(row);
        return edit;
    };
    field("Author:", FInfo.Author)->setObjectName("Author");
    field("Title:", FInfo.Title)->setObjectName("Title");
    il->addWidget(
        WrappedLabel("If all of the above information is correct, press the Next button.", intro));
    il->addStretch();
    FPages->addWidget(intro);

    auto* category = new QWidget(FPages);
    auto* cl = new QVBoxLayout(category);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(WrappedLabel("Please select a document category, then click Next.", category));
    FTree = new TCLTreeFrame(category);
    FTree->SetShowCounts(false);
    FTree->SetTree(FTreeData.get());
    // A click that leaves no category selected sets FCategory back to 0, which disables Next again
    // through UpdateButtons.
    FTree->OnCategoryClick = [this](TCLTreeFrame& frame) {
        FCategory = frame.SelectedCategory() ? frame.SelectedCategory()->CategoryID() : 0;
        FSet = frame.SelectedCategory() && frame.SelectedSet() ? frame.SelectedSet()->SetID() : 0;
        UpdateButtons();
    };
    cl->addWidget(FTree, 1);
    FPages->addWidget(category);

    auto* infoPage = new QWidget(FPages);
    auto* nl = new QVBoxLayout(infoPage);
    nl->setContentsMargins(0, 0, 0, 0);
    auto* sumRow = new QHBoxLayout;
    auto* sumLabel = new QLabel("Please enter a &summary for this document:", infoPage);
    sumRow->addWidget(sumLabel, 1);
    sumRow->addWidget(LinkLabel("whatissummary", infoPage));
    nl->addLayout(sumRow);
    FSummary = new QPlainTextEdit(infoPage);
    FSummary->setObjectName("Summary");
    FSummary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next field instead of putting a tab character into the summary.
    FSummary->setTabChangesFocus(true);
    sumLabel->setBuddy(FSummary);
    // QPlainTextEdit has no maximum length of its own, so the excess is cut after each change.
    // Pasting 130 characters into an empty field keeps the first 120; setPlainText then fires
    // textChanged again, and that nested call returns at once because 120 is within the limit. The
    // cursor is moved because setPlainText puts it back at the start.
    connect(FSummary, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = FSummary->toPlainText();
        if (text.size() <= SummaryLimit) return;
        FSummary->setPlainText(text.left(SummaryLimit));
        FSummary->moveCursor(QTextCursor::End);
    });
    nl->addWidget(FSummary, 1);
    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(new QLabel("Please enter keywords for this document:", infoPage), 1);
    keyRow->addWidget(LinkLabel("whatiskeywords", infoPage));
    nl->addLayout(keyRow);
    FKeywords = new QLineEdit(infoPage);
    FKeywords->setObjectName("Keywords");
    FKeywords->setMaxLength(KeywordsLimit);
    nl->addWidget(FKeywords);
    nl->addWidget(
        WrappedLabel("Click the Finish button when done entering the above info.", infoPage));
    FPages->addWidget(infoPage);

    auto* status = new QWidget(FPages);
    auto* sl = new QVBoxLayout(status);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(new QLabel("Status:", status));
    FStatus = new QLineEdit(status);
    FStatus->setObjectName("StatusLine");
    FStatus->setReadOnly(true);
    sl->addWidget(FStatus);
    sl->addWidget(new QLabel("Progress:", status));
    FProgress = new QProgressBar(status);
    FProgress->setObjectName("ProgressBar");
    // A range of 0 to 0 would make Qt show the moving busy bar; 0 to 1 at value 0 shows an empty
    // one until the first progress report sets the real number of parts.
    FProgress->setRange(0, 1);
    FProgress->setValue(0);
    sl->addWidget(FProgress);
    FDone = WrappedLabel(
        "Thank you for your submission. Your document is now available on the Community Library.",
        status);
    FDone->setObjectName("DoneLabel");
    FDone->hide();
    sl->addWidget(FDone);
    sl->addStretch();
    FPages->addWidget(status);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FBack = new QPushButton("< &Back", this);
    FNext = new QPushButton("&Next >", this);
    FCancel = new QPushButton("Cancel", this);
    FNext->setDefault(true);
    buttons->addWidget(FBack);
    buttons->addWidget(FNext);
    buttons->addSpacing(8);
    buttons->addWidget(FCancel);
    right->addLayout(buttons);
    connect(FBack, &QPushButton::clicked, this,
            [this] { RunGuarded("BackButtonClick", [this] { BackButtonClick(); }); });
    connect(FNext, &QPushButton::clicked, this,
            [this] { RunGuarded("NextButtonClick", [this] { NextButtonClick(); }); });
    connect(FCancel, &QPushButton::clicked, this,
            [this] { RunGuarded("CancelButtonClick", [this] { CancelButtonClick(); }); });
    // The extra 110 is the fixed width of the picture at the left.
    setFixedSize(412 + 110, 281);
    // Comes last because SetPage and UpdateButtons use the page stack, the summary field and the
    // buttons made above.
    SetPage(TPublishPage::ppIntro);
}

TPublishDlg::~TPublishDlg() {
    // The worker ends before anything it reports to goes.
    FRun.reset();
}

void TPublishDlg::SetPage(TPublishPage page) {
    FPage = page;
    // The page's number is used as the index in the stack, so the constructor must add its pages
    // in the order of the TPublishPage values.
    FPages->setCurrentIndex(static_cast<int>(page));
    // The summary is typed at once, without a click into it.
    if (page == TPublishPage::ppInfo) FSummary->setFocus();
    UpdateButtons();
}

void TPublishDlg::UpdateButtons() {
    // The button rules are worked out from the page and from whether a category is chosen. Cancel
    // is not among them: it stays enabled on every page, also during the run.
    const TPublishButtons b = PublishButtons(FPage, FCategory != 0);
    FBack->setEnabled(b.Back);
    FNext->setEnabled(b.Next);
    FNext->setText(QString::fromStdString(b.NextCaption));
}

void TPublishDlg::NextButtonClick() {
    // These checks hold even when the method is called directly and not through the button, which
    // UpdateButtons may have disabled.
    if (FPage == TPublishPage::ppStatus) return;
    if (FPage == TPublishPage::ppCategory && FCategory == 0) return;
    if (FPage == TPublishPage::ppInfo) {
        // An empty result means that the summary and keywords are acceptable; otherwise its text
        // is shown and the wizard stays on this page with the input kept.
        const std::string problem = PublishInfoProblem(FSummary->toPlainText().toStdString(),
                                                       FKeywords->text().toStdString());
        if (!problem.empty()) {
            UserPrompter().ShowMessage(TPromptKind::pkInformation, problem);
            return;
        }
    }
    // FPage has changed once SetPage returns, so the next line tests the new page. The status page
    // is in front before the run can report anything to it.
    SetPage(NextPublishPage(FPage));
    if (FPage == TPublishPage::ppStatus) StartRun();
}

void TPublishDlg::BackButtonClick() {
    SetPage(PreviousPublishPage(FPage));
}

// Copies all input into the request here on the GUI thread, so the run does not need to read the
// widgets.
void TPublishDlg::StartRun() {
    TPublishRequest request;
    request.FileName = FFileName;
    // -1 stands for no current user.
    request.UserID = CurrentUser() ? CurrentUser()->UserID() : -1;
    request.Author = FInfo.Author;
    request.Title = FInfo.Title;
    request.Category = FCategory;
    request.Summary = FSummary->toPlainText().toStdString();
    request.Keywords = FKeywords->text().toStdString();
    // The dialog is the run's listener, and the poster passes calls on through PostCall with the
    // dialog as their target. FRun is assigned before Start, so Running() is already true when the
    // worker begins.
    FRun = std::make_unique<TPublishRun>(
        request, *this,
        [this](std::function<void()> call) { PostCall(this, "PublishRun", std::move(call)); },
        MakePublisher);
    FRun->Start();
}

// During the run this only asks for a stop and returns; the dialog stays open until a later click
// finds Running() false.
void TPublishDlg::CancelButtonClick() {
    if (Running()) {
        FRun->Cancel();
        return;
    }
    // Accepted means that a run took place and ended, even if it was cancelled or failed; Rejected
    // means that none was started.
    done(FEnded ? QDialog::Accepted : QDialog::Rejected);
}

void TPublishDlg::reject() {
    if (Running()) {
        FRun->Cancel();
        return;
    }
    QDialog::reject();
}

void TPublishDlg::closeEvent(QCloseEvent* event) {
    if (Running()) {
        FRun->Cancel();
        // The close is put off, not lost: the event is ignored now, and PublishEnded calls close()
        // again once Running() is false, which then reaches QDialog::closeEvent.
        FCloseWhenEnded = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TPublishDlg::PublishStatus(const std::string& text) {
    FStatus->setText(QString::fromStdString(text));
    // Paints the new text at once instead of waiting for the event loop's next paint.
    FStatus->repaint();
}

// The range is changed only when the number of parts differs. With 4 parts, the first report turns
// the range from 0 to 1 into 0 to 4, and part 1 then shows as a quarter.
void TPublishDlg::PublishProgress(int32_t part, int32_t partCount) {
    if (FProgress->maximum() != partCount) FProgress->setRange(0, partCount);
    FProgress->setValue(part);
}

void TPublishDlg::PublishShortAccept() {
    QApplication::beep();
}

void TPublishDlg::PublishMessage(const std::string& text) {
    UserPrompter().ShowMessage(TPromptKind::pkInformation, text);
}

void TPublishDlg::PublishError(const std::string& text) {
    UserPrompter().ShowMessage(TPromptKind::pkError, text);
}

void TPublishDlg::PublishEnded(bool complete) {
    // Set before anything else, because the close() at the end would be refused by closeEvent
    // while Running() is still true.
    FEnded = true;
    // The report of the end can arrive while the worker is still finishing, so its thread is
    // waited for here.
    if (FRun) FRun->WaitFor();
    if (complete) {
        // Fills the bar whatever part was reported last.
        FProgress->setValue(FProgress->maximum());
        FCancel->setText("Close");
        FDone->show();
        // The navigator fetches the community library's tree again.
        if (HasShell()) Shell().PostReloadCommunityLibrary();
        // Guarded like the button handlers, as the callback is the caller's own code.
        if (OnPublished) RunGuarded("Published", OnPublished);
    }
    // Applies to cancelled and failed runs as well as complete ones. It is the last step because
    // closing may lead to the dialog's deletion.
    if (FCloseWhenEnded) close();
}

TPublishDlg* PublishDocument(const std::string& fileName, const TDocumentInfo& info,
                             QWidget* parent, std::function<void()> onPublished) {
    std::error_code error;
    // The overload with an error code does not throw; an unreadable path and a folder are refused
    // with the same message as a missing file.
    if (!std::filesystem::is_regular_file(fileName, error)) {
        UserPrompter().ShowMessage(TPromptKind::pkError,
                                   "The file " + fileName + " was not found.");
        return nullptr;
    }
    std::unique_ptr<TCommunityLibraryTree> tree = LoadCommunityLibraryTree();
    // Keeps the constructor's precondition of at least one set; without it the category page would
    // offer nothing to choose.
    if (!tree || tree->SetCount() == 0) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, NoCategoriesForPublishing);
        return nullptr;
    }
    auto* dialog = new TPublishDlg(fileName, info, std::move(tree), parent);
    // The dialog deletes itself on closing, and open() returns at once, so the returned pointer is
    // valid only until the user closes the wizard.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set before open(), so the callback is in place before the user can start a run.
    dialog->OnPublished = std::move(onPublished);
    dialog->open();
    return dialog;
}

}  // namespace orinthe
