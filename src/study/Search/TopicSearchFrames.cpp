/*
 * Searches for topics by title as the user types and opens the one clicked. FSearch holds the
 * scope, the text and the results; the window keeps no copy and reads them again for each row it
 * paints. A change of text or scope goes to FSearch first, and ShowResults then brings the row
 * count and both labels into line. A clicked row goes back to FSearch as an index, which yields
 * the link to follow. A text given in advance waits in FInitialText until AfterShow puts it into
 * the edit.
 */
#include "study/Search/TopicSearchFrames.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "shell/Content/ContentMakers.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "study/Controls/VariableLists.h"

namespace orinthe {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

constexpr int kTitleWidth = 180;
// Only a starting width, since the last section stretches to fill the header.
constexpr int kBookWidth = 244;

}  // namespace

TTopicSearchFrame::TTopicSearchFrame(const TLibraryManager* library, QWidget* parent)
    : TContentFrame(parent), FSearch(library) {
    QFont tahoma = font();
    // Where Tahoma is not installed, Qt falls back to the family the widget had before.
    tahoma.setFamilies({"Tahoma", tahoma.family()});
    setFont(tahoma);
    auto* layout = new QVBoxLayout(this);

    // The prompt and the edit keep their heights however short the window is; the result
    // list gives way.
    auto* panel1 = new QWidget(this);
    panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* top = new QVBoxLayout(panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(new QLabel("Enter at least 2 characters of the topic", panel1));
    FSearchEdit = new QLineEdit(panel1);
    FSearchEdit->setObjectName("SearchEdit");
    FSearchEdit->setFixedWidth(249);
    top->addWidget(FSearchEdit);
    layout->addWidget(panel1);

    auto* scopeRow = new QHBoxLayout;
    scopeRow->addWidget(new QLabel("Select where to search", this));
    FScopeCombo = new QComboBox(this);
    FScopeCombo->setObjectName("ScopeCombo");
    // ScopeComboClick casts the chosen index straight to TTopicScope, so the names must stand in
    // the order of the enum's values.
    for (const char* name : kTopicScopeNames) FScopeCombo->addItem(name);
    scopeRow->addWidget(FScopeCombo);
    FBookCountLabel = new QLabel("(Searching 0 books)", this);
    FBookCountLabel->setObjectName("BookCountLabel");
    scopeRow->addWidget(FBookCountLabel);
    FSelectBooksButton = new QPushButton("Select books", this);
    FSelectBooksButton->setEnabled(false);
    FSelectBooksButton->hide();
    scopeRow->addWidget(FSelectBooksButton);
    scopeRow->addStretch(1);
    layout->addLayout(scopeRow);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(new QLabel("Click on a result to open it in a window", this));
    FResultCountLabel = new QLabel("(Found 0 topics)", this);
    FResultCountLabel->setObjectName("ResultCountLabel");
    countRow->addWidget(FResultCountLabel);
    countRow->addStretch(1);
    layout->addLayout(countRow);

    auto* columns = new QStandardItemModel(0, 2, this);
    columns->setHorizontalHeaderLabels({"Title", "Book"});
    FHeader = new QHeaderView(Qt::Horizontal, this);
    FHeader->setModel(columns);
    FHeader->setSectionsClickable(false);
    FHeader->resizeSection(0, kTitleWidth);
    FHeader->resizeSection(1, kBookWidth);
    FHeader->setStretchLastSection(true);
    FHeader->setFixedHeight(FHeader->sizeHint().height());
    layout->addWidget(FHeader);
    // The rows read the column edge from the header as they paint, and their height does not
    // depend on it, so a repaint is enough. The list is created below; the resizeSection calls
    // above come before this connection and so do not use it too early.
    connect(FHeader, &QHeaderView::sectionResized, this,
            [this] { FResultList->viewport()->update(); });

    FResultList = new TVariableListBox(this);
    FResultList->setObjectName("ResultList");
    FResultList->setFrameShape(QFrame::StyledPanel);
    // All rows are one line high; the 2 extra pixels leave room for the offset of 1 at the top in
    // DrawItem.
    FResultList->OnMeasureItem = [](const QFont& font, int, int) {
        return QFontMetrics(font).boundingRect("A").height() + 2;
    };
    FResultList->OnDrawItem = [this](QPainter& painter, int index, const QRect& cell,
                                     bool selected) { DrawItem(painter, index, cell, selected); };
    FResultList->OnItemClick = [this](int index) {
        RunGuarded("Open topic", [&] { ResultListItemClick(index); });
    };
    layout->addWidget(FResultList, 1);

    // textChanged also fires for setText, which AfterShow relies on; textEdited would not.
    connect(FSearchEdit, &QLineEdit::textChanged, this,
            [this] { RunGuarded("Topic search", [this] { SearchEditChange(); }); });
    // activated fires only for a choice by the user and not for setCurrentIndex, so the
    // constructor calls ScopeComboClick itself to set the first scope and fill the labels.
    connect(FScopeCombo, &QComboBox::activated, this,
            [this] { RunGuarded("Topic search scope", [this] { ScopeComboClick(); }); });
    FScopeCombo->setCurrentIndex(0);
    ScopeComboClick();
}

TTopicSearchFrame::~TTopicSearchFrame() = default;

void TTopicSearchFrame::AfterShow() {
    TContentFrame::AfterShow();
    if (!FInitialText.empty()) {
        const std::string text = std::move(FInitialText);
        // A moved-from string has an unspecified value, so it is emptied explicitly. A later
        // AfterShow then does not overwrite what the user has typed since.
        FInitialText.clear();
        // The edit's change runs the search.
        FSearchEdit->setText(Q(text));
    }
    FSearchEdit->setFocus();
    // Needed even after setText, because SearchEditChange refreshes the window only when
    // SetSearchText returns true.
    ShowResults();
}

void TTopicSearchFrame::SearchEditChange() {
    // The shell is passed only if there is one, else null. A false result leaves the rows and
    // labels as they are.
    if (FSearch.SetSearchText(FSearchEdit->text().toStdString(), HasShell() ? &Shell() : nullptr))
        ShowResults();
}

void TTopicSearchFrame::ScopeComboClick() {
    // A combo box without a selection reports -1, which is treated as the first scope.
    const int index = std::max(FScopeCombo->currentIndex(), 0);
    FSearch.SetScope(static_cast<TTopicScope>(index), FSearchEdit->text().toStdString());
    ShowResults();
}

void TTopicSearchFrame::ResultListItemClick(int index) {
    // A row of an earlier list (the list changes under the keyboard) opens nothing.
    if (index < 0 || index >= static_cast<int>(FSearch.Results().size())) return;
    FollowLink(FSearch.ResultLink(index));
}

void TTopicSearchFrame::ShowResults() {
    // The count must match the results after each search, because rows are looked up by index in
    // FSearch.
    FResultList->SetItemCount(static_cast<int>(FSearch.Results().size()));
    FBookCountLabel->setText(Q(FSearch.BookCountLabel()));
    FResultCountLabel->setText(Q(FSearch.ResultCountLabel()));
}

void TTopicSearchFrame::DrawItem(QPainter& painter, int index, const QRect& cell, bool selected) {
    const auto& results = FSearch.Results();
    // FSearch gets its new results before the list gets its new count, so a paint in between could
    // ask for a row that no longer exists.
    if (index < 0 || index >= static_cast<int>(results.size())) return;
    const TTopicResult& result = results[static_cast<size_t>(index)];
    const QPalette& colours = palette();
    painter.fillRect(cell, colours.color(selected ? QPalette::Highlight : QPalette::Base));
    painter.setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // With the edge at 180, the title starts at 2 and is 178 wide; in a row 424 wide the book
    // starts at 182 and has 242. The max calls keep a very narrow column from giving a negative
    // width.
    const int edge = FHeader->sectionSize(0);
    const QRect title(cell.left() + 2, cell.top() + 1, std::max(edge - 2, 0), cell.height() - 1);
    painter.save();
    // Cuts a long title at the column edge, so that it does not run into the book name.
    painter.setClipRect(QRect(cell.left(), cell.top(), edge, cell.height()));
    painter.drawText(title, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Q(result.Text));
    painter.restore();
    const QRect book(cell.left() + edge + 2, cell.top() + 1, std::max(cell.width() - edge - 2, 0),
                     cell.height() - 1);
    painter.save();
    // The book name starts right of the edge and is left-aligned, so only the end of the row has
    // to cut it.
    painter.setClipRect(cell);
    painter.drawText(book, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Q(result.BookName));
    painter.restore();
}

// No search runs here; the topic is only stored until the frame is shown. The new frame is not
// kept here, so the caller takes charge of it.
TContentFrame* MakeTopicSearchView(const std::string& topic) {
    auto* frame = new TTopicSearchFrame();
    frame->SetInitialText(topic);
    return frame;
}

}  // namespace orinthe
