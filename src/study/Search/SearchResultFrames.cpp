/*
 * Presents the hits of a TResultContainer as rows that are measured and drawn through list
 * callbacks, and turns clicks, keys and commands on them into links, copies and prints. The
 * container's events do no filling themselves: they set a pending flag and post a fill, so
 * ShowResults or AppendRows runs later from the event loop. ShowResults empties the window and
 * then calls AppendRows, which treats the list's item count as the index of the first hit still to
 * add. Measuring, drawing and hit testing share the header's section positions. The style manager
 * is shared state, so its default style and stack are set up anew before each use.
 */
#include "study/Search/SearchResultFrames.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <exception>
#include <utility>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/Search/SearchResults.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "reading/Exports/Core/ExportsIntf.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "study/StyledText/PainterCanvases.h"
#include "study/Controls/URLBars.h"
#include "study/Controls/VariableLists.h"
#include "study/StyledText/Core/MCGlobals.h"
#include "study/StyledText/Core/MCStyleManagers.h"
#include "study/StyledText/Core/MCTextRenderers.h"

namespace orinthe {

namespace {

constexpr int kInfoPanelHeight = 112;
// Lower limit of the book column in FitColumns; with no quick-jump captions the sum there is 0 +
// 8, so 40 wins.
constexpr int kMinBookColumnWidth = 40;
constexpr int kURLBarScrollSize = 10;
// Starting widths in column order. For the number and check columns they are also the minimum that
// FitColumns keeps; the last one gives way at once, because the last section stretches.
constexpr std::array<int, 5> kSectionWidths = {30, 30, 40, 120, 409};
// What a cell adds to its text: 2 pixels of margin on each side and room for a blank.
constexpr int kCellPadding = 8;

// The library pointer is read once, here, while both callbacks look up the current desktop at each
// call and so follow a change of desktop. Without a desktop they answer false and an empty folder.
TSearchResultSources ProgramSources() {
    TSearchResultSources sources;
    sources.Library = LibraryManager();
    sources.DefaultBible = [](TBookID& bible) {
        const TDesktop* desktop = CurrentDesktop();
        // True from the desktop means it fell back: no Bible is known.
        return desktop != nullptr && !desktop->GetDefaultBible(bible);
    };
    sources.DesktopFolder = [] {
        return CurrentDesktop() ? CurrentDesktopSettings().GetFolder() : std::string();
    };
    return sources;
}

// The frame keeps a reference, so the container has to exist before the window does, even if no
// search has run yet.
TResultContainer& ProgramContainer() {
    if (ResultContainer() == nullptr) CreateResultContainer();
    return *ResultContainer();
}

// QRect::right() and bottom() name the last pixel inside, while the edges built here lie one past
// it: a rectangle at 10 with width 20 has right() 29 and gives 30.
TMCRect ToMCRect(const QRect& r) {
    return {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

}  // namespace

TSearchResultsFrame::TSearchResultsFrame(TMCGlobals& styles, TExportContainerFactory exports,
                                         QWidget* parent)
    : TSearchResultsFrame(styles, std::move(exports), ProgramSources(), ProgramContainer(),
                          parent) {}

// The styles and the container are held by reference and must outlive the window; the destructor
// still calls the container. If Init throws, no handler has been registered yet, so nothing is
// left to remove.
TSearchResultsFrame::TSearchResultsFrame(TMCGlobals& styles, TExportContainerFactory exports,
                                         TSearchResultSources sources, TResultContainer& container,
                                         QWidget* parent)
    : TContentFrame(parent),
      FStyles(styles),
      FExports(std::move(exports)),
      FRules(std::move(sources)),
      FContainer(container) {
    // Before any widget: without its styles the window cannot show a row.
    FStyles.Init(MCStylesFolder(), {kSelectedRowStyle, kOddRowStyle, kEvenRowStyle, kLinkStyle,
                                    kHitStyle, kVerseStyle});
    Create();
    // Both handlers reach for FResultView or start fills that do, so they are added only after
    // Create has made the widgets.
    FContainer.OnChange.Add(this, &TSearchResultsFrame::ContainerChanged);
    FContainer.OnGrow.Add(this, &TSearchResultsFrame::ContainerGrew);
    CloseCode = kSearchResultsCloseCode;
}

// The handlers go first, so that stopping the search and clearing the texts cannot call back into
// a window that is being destroyed.
TSearchResultsFrame::~TSearchResultsFrame() {
    FContainer.OnChange.Remove(this, &TSearchResultsFrame::ContainerChanged);
    FContainer.OnGrow.Remove(this, &TSearchResultsFrame::ContainerGrew);
    // Nobody would see the rest of the rows.
    FContainer.StopSearch();
    FContainer.ClearHitTexts();
    // The list's callbacks point here; the list goes with the base widget.
    FResultView->OnMeasureItem = nullptr;
    FResultView->OnDrawItem = nullptr;
}

void TSearchResultsFrame::Create() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* infoPanel = new QWidget(this);
    infoPanel->setObjectName("InfoPanel");
    infoPanel->setFixedHeight(kInfoPanelHeight);
    auto* info = new QVBoxLayout(infoPanel);
    info->setContentsMargins(6, 6, 6, 0);
    info->setSpacing(4);
    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    FSearchText = new QLineEdit(infoPanel);
    FSearchText->setObjectName("SearchText");
    FSearchText->setReadOnly(true);
    FHitCount = new QLineEdit(infoPanel);
    FHitCount->setObjectName("HitCount");
    FHitCount->setReadOnly(true);
    FURLBar = new TURLBar(infoPanel);
    FURLBar->setObjectName("URLBar");
    FURLBar->SetScrollSize(kURLBarScrollSize);
    // The string is the one AppendRows stored with the caption: the index of a hit in decimal.
    FURLBar->OnClick = [this](const std::string& url) { URLBarClick(url); };
    FProgressBar = new QProgressBar(infoPanel);
    FProgressBar->setObjectName("SearchProgress");
    // Qt replaces %v with the value and %m with the maximum, so 3 of 12 reads "3 of 12 books".
    FProgressBar->setFormat("%v of %m books");
    FProgressBar->hide();
    FStopButton = new QPushButton("Stop", infoPanel);
    FStopButton->setObjectName("StopButton");
    FStopButton->setToolTip("Stop the search; the rows found so far stay");
    FStopButton->hide();
    connect(FStopButton, &QPushButton::clicked, this, [this] { StopSearch(); });
    // Between searches the count has the whole row; while one runs the bar takes little of it.
    FProgressBar->setMaximumWidth(140);
    fields->addWidget(new QLabel("Search text:", infoPanel), 0, 0);
    fields->addWidget(FSearchText, 0, 1);
    fields->addWidget(new QLabel("Found:", infoPanel), 1, 0);
    auto* found = new QHBoxLayout;
    found->setSpacing(8);
    found->addWidget(FHitCount, 1);
    found->addWidget(FProgressBar);
    found->addWidget(FStopButton);
    fields->addLayout(found, 1, 1);
    fields->addWidget(new QLabel("Quick jump:", infoPanel), 2, 0);
    fields->addWidget(FURLBar, 2, 1);
    fields->setColumnStretch(1, 1);
    info->addLayout(fields);
    info->addStretch(1);
    auto* line = new QFrame(infoPanel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    info->addWidget(line);
    // The toolbar is optional: without a manager, or when none is created, FToolbar stays null and
    // the check, copy and print commands remain in the popup menu.
    if (TToolbarManager* manager = ToolbarManager()) {
        FToolbar = manager->CreateToolbar(kSearchResultsToolbar, infoPanel);
        if (FToolbar) {
            // ToolbarClick has no branch for this name.
            FToolbar->HideItem("exportbtn");
            FToolbar->OnButtonClick = [this](TImageButton* sender) {
                if (sender) ToolbarClick(sender->Name());
            };
            info->addWidget(FToolbar);
        }
    }
    layout->addWidget(infoPanel);

    FHeader = new QHeaderView(Qt::Horizontal, this);
    FHeader->setObjectName("Header");
    // The model has no rows and serves only to give the header its five sections and labels; the
    // rows themselves live in the list below it.
    auto* columns = new QStandardItemModel(0, 5, FHeader);
    columns->setHorizontalHeaderLabels({"", "", "Book", "Description", "Context"});
    FHeader->setModel(columns);
    FHeader->setSectionsClickable(false);
    FHeader->setSectionsMovable(false);
    FHeader->setHighlightSections(false);
    FHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FHeader->setStretchLastSection(true);
    for (int i = 0; i < static_cast<int>(kSectionWidths.size()); ++i)
        FHeader->resizeSection(i, kSectionWidths[static_cast<size_t>(i)]);
    // One line high; the list takes the rest.
    FHeader->setFixedHeight(FHeader->fontMetrics().height() + 8);
    layout->addWidget(FHeader);

    FResultView = new TVariableListBox(this);
    FResultView->setObjectName("ResultView");
    FResultView->setFrameShape(QFrame::NoFrame);
    // The font and the last argument are ignored, since MeasureItem takes the font from the list
    // and the widths from the header.
    FResultView->OnMeasureItem = [this](const QFont&, int index, int) {
        return MeasureItem(index);
    };
    FResultView->OnDrawItem = [this](QPainter& painter, int index, const QRect& cell,
                                     bool selected) { DrawItem(painter, index, cell, selected); };
    FResultView->OnCheckHotSpot = [this](int index, const QRect& cell, const QPoint& p) {
        return CheckHotSpot(index, cell, p);
    };
    FResultView->OnHotSpotClick = [this](int index, int hotSpot) { HotSpotClick(index, hotSpot); };
    FResultView->OnKeyDown = [this](QKeyEvent* event) { return KeyDown(event); };
    layout->addWidget(FResultView, 1);
    // Row heights depend on how the description and context wrap, so a changed section makes them
    // stale. The connection comes after the list is created; the resizeSection calls above do not
    // reach it.
    connect(FHeader, &QHeaderView::sectionResized, this,
            [this] { FResultView->ResetItemHeights(); });

    FPopupMenu = new QMenu(this);
    // The button name doubles as the command, so a menu entry and the toolbar button of the same
    // name run the same branch of ToolbarClick.
    const auto addItem = [this](const char* caption, const char* hint, const char* button) {
        QAction* action = FPopupMenu->addAction(caption);
        action->setStatusTip(hint);
        action->setToolTip(hint);
        action->setObjectName(button);
        const std::string name = button;
        connect(action, &QAction::triggered, this, [this, name] { ToolbarClick(name); });
    };
    addItem("Select all", "Check all items", "checkallbtn");
    addItem("Clear all", "Clear all check marks", "checknonebtn");
    addItem("Invert check marks", "Reverse all check marks", "invertbtn");
    FPopupMenu->addSeparator();
    addItem("Copy checked", "Copy only checked items to the clipboard", "copybtn");
    addItem("Print checked", "Print only checked items", "printbtn");
    FResultView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FResultView, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Not exec(): no nested event loop.
        FPopupMenu->popup(FResultView->mapToGlobal(pos));
    });
}

// ---- The content frame

void TSearchResultsFrame::ActiveChanged() {
    TContentFrame::ActiveChanged();
    // This runs on both changes of state, but only becoming inactive frees the readers.
    if (!Active()) FRules.FreeReaders();
}

std::string TSearchResultsFrame::GetCaption() {
    return kSearchResultsCaption;
}

// Fills directly instead of waiting for an event, because the container may have had its results
// before this window listened. A fill already posted then finds its flag cleared and does nothing.
void TSearchResultsFrame::FrameShown() {
    TContentFrame::FrameShown();
    ShowResults();
    FResultView->setFocus();
    FResultView->SetItemIndex(0);
}

void TSearchResultsFrame::Print(bool preview) {
    PrintChecked(preview);
}

void TSearchResultsFrame::Copy() {
    if (FResultView->hasFocus())
        CopyChecked();
    else
        TContentFrame::Copy();
}

uint32_t TSearchResultsFrame::GetCapabilities() {
    return TContentFrame::GetCapabilities() | kCapabilityPrint;
}

// ---- Filling

void TSearchResultsFrame::ContainerChanged(TResultContainer*) {
    // The rows may point at hits that are gone: none show until the refill.
    FResultView->SetItemCount(0);
    // Done here as well as in ShowResults, because GetColumnText can be called between this event
    // and the posted refill.
    FRules.Reset();
    // The refill takes every row; an append posted before it would add to the old bar.
    FAppendPending = false;
    PostFill(FRefillPending, &TSearchResultsFrame::ShowResults);
}

void TSearchResultsFrame::ContainerGrew(TResultContainer*) {
    // A refill to come takes every row there is by then.
    if (FRefillPending) return;
    // Hits that arrive before the fill runs need no second post, as AppendRows reads the hit count
    // only when it starts.
    PostFill(FAppendPending, &TSearchResultsFrame::AppendRows);
}

// The flag is captured by reference, so it must be a member of this frame and not a local. The
// fill has to clear it itself, as ShowResults and AppendRows do in their first lines; otherwise
// later posts would be dropped. Example: a growth posts an append, then a change clears that flag
// and posts a refill. The append's callback finds false and returns, and the refill takes all
// rows.
void TSearchResultsFrame::PostFill(bool& pending, void (TSearchResultsFrame::*fill)()) {
    if (pending) return;
    pending = true;
    PostGuarded(this, "search results", [this, &pending, fill] {
        // Cleared when another fill took the rows first.
        if (!pending) return;
        (this->*fill)();
    });
}

void TSearchResultsFrame::ShowResults() {
    FRefillPending = false;
    FAppendPending = false;
    ++FRefillCount;
    // A count of 0 also makes AppendRows start again from hit 0.
    FResultView->SetItemCount(0);
    FRules.Reset();
    FURLBar->Clear();
    // AppendRows only ever raises this value, so it must start from 0 for the book column to
    // become narrower with a new result set.
    FWidestCaption = 0;
    const TSearchResults* results = FContainer.Results();
    if (results == nullptr) {
        FSearchText->clear();
        FHitCount->clear();
        ShowSearchState();
        return;
    }
    AppendRows();
}

void TSearchResultsFrame::AppendRows() {
    FAppendPending = false;
    const TSearchResults* results = FContainer.Results();
    if (results == nullptr) return;
    ++FAppendCount;
    // The rows shown are the first hits of the container in order. With 120 rows shown and 150
    // hits found, from is 120, 30 rows are appended, and the jump entries are asked for from hit
    // 120 on.
    const int32_t from = FResultView->ItemCount();
    const int32_t count = results->GetHitCount();
    if (count > from) {
        TFontMetricsCanvas canvas(FResultView->font());
        TMCStyleManager& styles = *FStyles.StyleManager();
        styles.SetDefaultStyle(kOddRowStyle);
        styles.ClearStack();
        styles.PushDefault(canvas);
        // The bar is laid out once for all books added, not again for each one.
        std::vector<std::pair<std::string, std::string>> jumps;
        for (const TQuickJumpEntry& entry : FRules.QuickJumpEntries(*results, from)) {
            // The bar hands back a string on a click, so the hit index travels as text and
            // URLBarClick parses it again.
            jumps.emplace_back(entry.Caption, std::to_string(entry.HitIndex));
            FWidestCaption = std::max(FWidestCaption, canvas.TextWidth(entry.Caption));
        }
        styles.ClearStack();
        FURLBar->AddItems(jumps);
        // Before the rows join, so that they are measured against the final section widths.
        FitColumns(count);
        FResultView->AppendItems(count - from, true);
    } else if (from == 0) {
        // No hits at all: after a refill the widest caption is 0, so the columns fall back to
        // their minimum widths. When rows are already shown and none are new, the widths stay as
        // they are.
        FitColumns(0);
    }
    // Set with each append and not just on a refill, because the query text can be announced after
    // the results.
    FSearchText->setText(QString::fromStdString(FContainer.QueryText()));
    ShowSearchState();
}

// The count is also the highest row number shown. With a widest digit of 8 pixels, 1234 rows need
// 4 * 8 + 8 = 40 pixels, while 99 rows need 24 and stay at the minimum of 30.
void TSearchResultsFrame::FitColumns(int32_t count) {
    // The number and book columns are as wide as their texts in the rows' own font.
    TMCStyleManager& styles = *FStyles.StyleManager();
    TFontMetricsCanvas canvas(FResultView->font());
    styles.SetDefaultStyle(kOddRowStyle);
    styles.ClearStack();
    styles.PushDefault(canvas);
    int digit = 0;
    for (char d = '0'; d <= '9'; ++d) digit = std::max(digit, canvas.TextWidth(std::string(1, d)));
    styles.ClearStack();
    const auto digits = static_cast<int>(std::to_string(count).size());
    const int numbers = std::max(kSectionWidths[kNumberColumn], digit * digits + kCellPadding);
    // A width that has not changed is left alone, here and for the two columns below, because each
    // sectionResized signal resets the heights of the rows.
    if (FHeader->sectionSize(kNumberColumn) != numbers)
        FHeader->resizeSection(kNumberColumn, numbers);
    const int box = FResultView->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    const int checks = std::max(kSectionWidths[kCheckColumn], box + kCellPadding);
    if (FHeader->sectionSize(kCheckColumn) != checks) FHeader->resizeSection(kCheckColumn, checks);
    // A widest caption of 95 pixels gives a column of 103.
    FBookColumnWidth = std::max(kMinBookColumnWidth, FWidestCaption + kCellPadding);
    if (FHeader->sectionSize(kBookColumn) != FBookColumnWidth)
        FHeader->resizeSection(kBookColumn, FBookColumnWidth);
}

void TSearchResultsFrame::ShowSearchState() {
    const TSearchResults* results = FContainer.Results();
    const bool searching = FContainer.Searching();
    FProgressBar->setVisible(searching);
    FStopButton->setVisible(searching);
    if (searching) {
        // QProgressBar shows a busy animation for the range 0 to 0, so a book count of 0 is raised
        // to 1.
        FProgressBar->setRange(0, std::max(FContainer.SearchBookCount(), 1));
        FProgressBar->setValue(FContainer.BooksSearched());
    }
    // The bar and the button above follow the search even when there are no results; only the
    // count text needs them.
    if (results == nullptr) return;
    std::string text = HitCountText(FContainer.OccurrenceCount(), results->GetHitCount());
    // How the search ended is told only once none is running; an end other than these two leaves
    // the plain count.
    if (!searching && FContainer.LastEnd() == TSearchEnd::seStopped)
        text += " The search was stopped.";
    else if (!searching && FContainer.LastEnd() == TSearchEnd::seFailed)
        text += " The search ended early.";
    FHitCount->setText(QString::fromStdString(text));
    // A count wider than its box shows its start.
    FHitCount->setCursorPosition(0);
}

// The bar and the button are not touched here; they follow at the next ShowSearchState.
void TSearchResultsFrame::StopSearch() {
    FContainer.StopSearch();
}

// Measuring, drawing and, through RowText, the export all take their texts here, so they work from
// the same strings.
std::string TSearchResultsFrame::GetColumnText(int32_t hit, int32_t column) {
    const TSearchResults* results = FContainer.Results();
    if (results == nullptr) {
        // The same answer for a bad column with or without results.
        if (column != kBookColumn && column != kDescriptionColumn && column != kContextColumn)
            throw EInternalException("Missing case " + std::to_string(column));
        return {};
    }
    return FRules.GetColumnText(*results, hit, column);
}

std::string TSearchResultsFrame::SearchText() {
    return FSearchText->text().toStdString();
}

std::string TSearchResultsFrame::HitCount() const {
    return FHitCount->text().toStdString();
}

// ---- Rows

int TSearchResultsFrame::ContextWidth() const {
    // Taken from the list's viewport and not from the header section, because a vertical scroll
    // bar narrows the viewport but not the header. With the context starting at 220 and a viewport
    // of 640, the result is 420.
    return FResultView->viewport()->width() - FHeader->sectionPosition(kContextColumn);
}

// Section positions count from the row's left edge. With the starting widths the description
// section begins at 100 and is 120 wide, so a row at top 50 and 20 high gives a cell at 102, 52 of
// 116 by 16.
QRect TSearchResultsFrame::CellRect(int column, const QRect& row) const {
    const int width = column == kContextColumn ? ContextWidth() : FHeader->sectionSize(column);
    return QRect(row.left() + FHeader->sectionPosition(column), row.top(), width, row.height())
        .adjusted(2, 2, -2, -2);
}

// Centred across the column but kept at the top, so that the box stays beside the first line of a
// tall row. A section of 30 gives a cell of 26, and a box of 13 then starts 6 pixels into it.
// Drawing and hit testing both use this rectangle.
QRect TSearchResultsFrame::CheckBoxRect(const QRect& row) const {
    const QRect cell = CellRect(kCheckColumn, row);
    const int size = FResultView->style()->pixelMetric(QStyle::PM_IndicatorWidth);
    return QRect(cell.left() + (cell.width() - size) / 2, cell.top(), size, size);
}

// The height is that of the taller styled cell, but at least one line, plus 4 for the margins:
// texts of 16 and 48 pixels give 52. Each row is measured in the odd-row style whatever its index
// or selection, so the row styles need matching font metrics for the heights to fit what DrawItem
// paints.
int TSearchResultsFrame::MeasureItem(int index) {
    TMCStyleManager& styles = *FStyles.StyleManager();
    TMCTextRenderer& renderer = *FStyles.TextRenderer();
    styles.SetDefaultStyle(kOddRowStyle);
    // A failure reaches the list, which logs it; every measure and draw clears the stack first.
    TFontMetricsCanvas canvas(FResultView->font());
    styles.ClearStack();
    styles.PushDefault(canvas);
    // The number and the book are one line of the row's font.
    const int lineHeight =
        std::max(QFontMetrics(FResultView->font()).height(), canvas.TextHeight("0"));
    int height = 0;
    for (int column : {kDescriptionColumn, kContextColumn}) {
        // The 4 pixels match what CellRect takes off both sides, so the text wraps here as it does
        // when drawn. A section narrower than that would give zero or less, hence the minimum of 1
        // below.
        const int width =
            (column == kContextColumn ? ContextWidth() : FHeader->sectionSize(column)) - 4;
        // Each text starts with only the default style on the stack, so nothing the previous one
        // left there affects it.
        styles.ClearStack();
        styles.PushDefault(canvas);
        height = std::max(height, renderer.Measure(GetColumnText(index, column), canvas, 0, 0,
                                                   std::max(width, 1)));
    }
    styles.ClearStack();
    return std::max(height, lineHeight) + 4;
}

void TSearchResultsFrame::DrawItem(QPainter& painter, int index, const QRect& row, bool selected) {
    // The row's style is the default style of every cell of the row.
    TMCStyleManager& styles = *FStyles.StyleManager();
    TMCTextRenderer& renderer = *FStyles.TextRenderer();
    // Selection comes before the stripes. The test uses the index from 0, so the row numbered 1
    // has the even style. This must precede PushDefault, which puts the default style to use.
    styles.SetDefaultStyle(selected         ? kSelectedRowStyle
                           : index % 2 != 0 ? kOddRowStyle
                                            : kEvenRowStyle);
    TPainterCanvas canvas(painter);
    styles.ClearStack();
    styles.PushDefault(canvas);
    // A row style without a brush colour leaves the background to the palette. The background is
    // painted first because the cells are drawn over it.
    if (!canvas.BrushColor().Set)
        painter.fillRect(row, selected ? palette().highlight() : palette().base());
    canvas.FillRect(ToMCRect(row));

    // These texts are not wrapped, so one wider than its column is cut at the cell. The save and
    // restore keep the clip from applying to the next cell.
    const auto plainText = [&](int column, const std::string& text) {
        const QRect cell = CellRect(column, row);
        painter.save();
        painter.setClipRect(cell);
        canvas.DrawText(cell.left(), cell.top(), text);
        painter.restore();
    };
    // Hits count from 0, the numbers shown from 1.
    plainText(kNumberColumn, std::to_string(index + 1));
    QStyleOptionButton box;
    box.rect = CheckBoxRect(row);
    box.state = QStyle::State_Enabled |
                (FResultView->GetChecked(index) ? QStyle::State_On : QStyle::State_Off);
    FResultView->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, FResultView);
    plainText(kBookColumn, GetColumnText(index, kBookColumn));
    // The pushed style served the plain cells; the styled ones start from an empty stack, with the
    // row's style still set as the default.
    styles.ClearStack();

    const auto styledText = [&](int column, const std::string& text) {
        const QRect cell = CellRect(column, row);
        painter.save();
        painter.setClipRect(cell);
        renderer.DrawEx(text, canvas, 0, 0, ToMCRect(cell));
        painter.restore();
    };
    const std::string description = GetColumnText(index, kDescriptionColumn);
    // The link tags are added for drawing only; measuring and export get the description without
    // them.
    styledText(kDescriptionColumn,
               std::string("<") + kLinkStyle + ">" + description + "</" + kLinkStyle + ">");
    styledText(kContextColumn, GetColumnText(index, kContextColumn));
}

// The check box answers only on the box itself, the description on its whole cell, blank parts
// included. Zero means no hot spot; the index is not needed because the columns lie alike in all
// rows.
int TSearchResultsFrame::CheckHotSpot(int, const QRect& row, const QPoint& p) const {
    if (CheckBoxRect(row).contains(p)) return kCheckHotSpot;
    if (CellRect(kDescriptionColumn, row).contains(p)) return kDescriptionHotSpot;
    return 0;
}

void TSearchResultsFrame::HotSpotClick(int index, int hotSpot) {
    if (hotSpot == kCheckHotSpot)
        FResultView->SetChecked(index, !FResultView->GetChecked(index));
    else if (hotSpot == kDescriptionHotSpot)
        HitClicked(index);
}

// True means the key is used up. Escape is taken only while a search runs and is otherwise left
// unhandled; Enter is used up even when there is no row to open.
bool TSearchResultsFrame::KeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && FContainer.Searching()) {
        StopSearch();
        return true;
    }
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    const int index = FResultView->ItemIndex();
    // FrameShown selects item 0 even in an empty list, so the index is checked against the count.
    if (index >= 0 && index < FResultView->ItemCount()) HitClicked(index);
    return true;
}

void TSearchResultsFrame::HitClicked(int32_t hit) {
    const std::string link = FRules.HitLink(FContainer, hit);
    if (!link.empty()) FollowLink(link);
}

void TSearchResultsFrame::URLBarClick(const std::string& url) {
    int index = 0;
    const auto [end, error] = std::from_chars(url.data(), url.data() + url.size(), index);
    // The whole string must be a number: "12x" stops before its end and is ignored, as are an
    // empty string and a value too large for int.
    if (error != std::errc() || end != url.data() + url.size()) return;
    // ContainerChanged empties the list at once but leaves the bar until the refill, so a click in
    // between can name a row that is gone.
    if (index < 0 || index >= FResultView->ItemCount()) return;
    FResultView->SetTopIndex(index);
}

// ---- Commands

void TSearchResultsFrame::ToolbarClick(const std::string& name) {
    // Commands are matched by button name; an unknown name does nothing.
    if (name == "searchbtn") {
        if (HasShell()) Shell().PostSearch();
        FResultView->setFocus();
    } else if (name == "checkallbtn") {
        FResultView->CheckAll();
    } else if (name == "checknonebtn") {
        FResultView->UncheckAll();
    } else if (name == "invertbtn") {
        FResultView->InvertChecks();
    } else if (name == "copybtn") {
        // GetColumnText can throw, and an exception must not travel through the Qt signal that led
        // here.
        RunGuarded("copy search results", [this] { CopyChecked(); });
    } else if (name == "printbtn") {
        RunGuarded("print search results", [this] { PrintChecked(false); });
    }
}

void TSearchResultsFrame::CopyChecked() {
    TBusyCursor wait;
    // The exporter reads the rows back through the private ISearchResultRows base, so this frame
    // must stay alive until the export is done.
    TSearchResultExport exporter(*this, true);
    CopyExportToClipboard(FExports, exporter);
}

void TSearchResultsFrame::PrintChecked(bool preview) {
    TSearchResultExport exporter(*this, true);
    PrintExport(FExports, exporter, preview);
}

// Counts the rows in the list and not the hits in the container, so hits found but not yet
// appended are left out of an export.
int32_t TSearchResultsFrame::RowCount() {
    return FResultView->ItemCount();
}

bool TSearchResultsFrame::RowChecked(int32_t row) {
    return FResultView->GetChecked(row);
}

std::string TSearchResultsFrame::RowText(int32_t row, int32_t column) {
    return GetColumnText(row, column);
}

}  // namespace orinthe
