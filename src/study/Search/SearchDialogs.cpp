/*
 * Builds the modal search form in code, keeps its fields in step with one another, and turns them
 * into a query definition. Widget signals and filtered keys lead to a few handlers that end in
 * RefreshSearchButton, which weighs Values() and the ticked books to enable Search. A run goes
 * through Prepare, which fills the field and loads the first saved search, then the modal loop,
 * where TrySearch decides whether the dialog may close, then Finish, which files the result.
 * FLoading mutes the field handlers while code sets many fields, and FSelectedQuery links the form
 * to a saved search.
 */
#include "study/Search/SearchDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "study/Library/LibraryFrames.h"

namespace orinthe {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The number of UTF-16 units of the first bytes of a UTF-8 text.
int Utf16Length(const std::string& text, int32_t bytes) {
    // Decodes just the leading bytes and counts the result, because QLineEdit positions are UTF-16
    // units, not bytes. The clamp keeps the count inside the text: for six bytes of text, 9 is
    // taken as 6 and -1 as 0.
    return static_cast<int>(
        QString::fromUtf8(text.data(),
                          std::clamp<int32_t>(bytes, 0, static_cast<int32_t>(text.size())))
            .size());
}

// The pages do not pass a wrapped label's height for their width on: it keeps three lines.
QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Two pixels are added to the three line heights, so the height follows the label's font.
    label->setMinimumHeight(label->fontMetrics().lineSpacing() * 3 + 2);
    return label;
}

}  // namespace

// The order matters: the pages, the library frame and the Search button must exist before
// ReadPresets and RestoreSettings, since those change fields whose handlers reach
// RefreshSearchButton, which uses all of them.
TSearchDlg::TSearchDlg(QWidget* parent, const std::string& presetsFile) : QDialog(parent) {
    setObjectName("Search");
    setWindowTitle("Search");
    setProperty(kHelpContextProperty, kSearchDialogHelpContext);
    setSizeGripEnabled(true);
    setMinimumSize(kSearchDialogMinWidth, kSearchDialogMinHeight);

    FPages = new QTabWidget(this);
    FPages->setObjectName("PageControl");
    // The page enumerators serve as tab indexes in RestoreSettings and Values, so the order of
    // these two calls must match them.
    FPages->addTab(BuildBooksPage(), "Books && Notes");
    FPages->addTab(BuildStrongsPage(), "Strong's numbers");

    auto* books = new QGroupBox(" Select Search Books  ", this);
    books->setObjectName("GroupBox2");
    auto* booksLayout = new QVBoxLayout(books);
    booksLayout->setContentsMargins(4, 4, 4, 4);
    FLibraryFrame = new TLibraryFrame(books);
    FLibraryFrame->setObjectName("LibraryFrame");
    FLibraryFrame->setMinimumWidth(120);
    booksLayout->addWidget(FLibraryFrame);

    auto* middle = new QHBoxLayout;
    middle->addWidget(books, 1);
    middle->addWidget(BuildOptions(), 0);

    FSearchButton = new QPushButton("&Search", this);
    FSearchButton->setObjectName("SearchButton");
    FSearchButton->setDefault(true);
    // Search starts disabled and is enabled by RefreshSearchButton alone, so each change that
    // affects the outcome has to end there.
    FSearchButton->setEnabled(false);
    FCancelButton = new QPushButton("Cancel", this);
    FCancelButton->setObjectName("CancelButton");
    FHelpButton = new QPushButton("He&lp", this);
    FHelpButton->setObjectName("HelpButton");
    // Qt makes a focused auto-default button the default one. With that off here and on Cancel,
    // Enter stays with Search.
    FHelpButton->setAutoDefault(false);
    FCancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(FSearchButton);
    buttons->addWidget(FCancelButton);
    buttons->addWidget(FHelpButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FPages, 0);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);

    // accept() is the way to an Accepted result, so a failed check leaves the dialog open with the
    // user's input in place.
    connect(FSearchButton, &QPushButton::clicked, this, [this] {
        if (TrySearch()) accept();
    });
    connect(FCancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(FHelpButton, &QPushButton::clicked, this, [] {
        RunGuarded("HelpButtonClick", [] { ShowHelpContext(kSearchDialogHelpContext); });
    });
    // Connected after the tabs are added: the first addTab already changes the current index, at a
    // time when the library frame and the Search button do not exist yet.
    connect(FPages, &QTabWidget::currentChanged, this, [this] { RefreshSearchButton(); });

    // Sets the range text, which runs QueryFieldChange through its signal; see the order described
    // at the constructor.
    ReadPresets(presetsFile);
    RestoreSettings();
    FLibraryFrame->AttachToolbar(kSrchDlgLibraryToolbar);
    // From here on a tick in the tree re-evaluates the Search button. LoadQuery takes this
    // callback out for a while and puts it back.
    FLibraryFrame->OnCheckChange = [this] { RefreshSearchButton(); };
    FQueryEdit->setFocus();
}

// Runs after Cancel as well as after Search, so the size and page are kept either way. The child
// widgets are still alive here; the QWidget base deletes them later.
TSearchDlg::~TSearchDlg() {
    SaveSettings();
}

// The page is created without a parent; addTab in the constructor takes ownership. Signals are
// connected last, so setting the initial values here does not call handlers that need widgets
// built later.
QWidget* TSearchDlg::BuildBooksPage() {
    auto* page = new QWidget;
    page->setObjectName("BooksTab");
    auto* label = WrappedLabel(
        "Enter the search te&xt below. You may use the AND, OR, or NEAR keywords for special "
        "searching. Enclose the search text in quotes for phrase searches. Click the Help button "
        "for more information.",
        page);
    label->setObjectName("Label2");
    FQueryEdit = new QComboBox(page);
    FQueryEdit->setObjectName("QueryEdit");
    FQueryEdit->setEditable(true);
    // Without a completer, typing is not completed to the text of a saved search.
    FQueryEdit->setCompleter(nullptr);
    // Enter must not add the typed text as an item: the item indexes have to match those of
    // Queries(), as LoadQuery and FSelectedQuery use one number for both.
    FQueryEdit->setInsertPolicy(QComboBox::NoInsert);
    // Keys reach the combo box, which hands them to its line edit past any filter of the edit's
    // own; a key sent to the edit itself takes the edit's filter.
    FQueryEdit->installEventFilter(this);
    FQueryEdit->lineEdit()->installEventFilter(this);
    label->setBuddy(FQueryEdit);

    auto makeOperator = [page](const char* name, const char* text, const char* hint) {
        auto* button = new QPushButton(text, page);
        button->setObjectName(name);
        button->setToolTip(hint);
        // Keeps Enter with the Search button while an operator button has the focus.
        button->setAutoDefault(false);
        return button;
    };
    FAndButton = makeOperator("AndBtn", "&And", "Insert AND operator");
    FOrButton = makeOperator("OrBtn", "&Or", "Insert OR operator");
    FNearButton = makeOperator("NearBtn", "&Near", "Insert NEAR operator");
    FNearVerses = new QSpinBox(page);
    FNearVerses->setObjectName("NearVerses");
    // LoadQuery clamps to the same limits; change both together.
    FNearVerses->setRange(1, 99);
    FNearVerses->setValue(kDefaultNearRange);

    auto* operators = new QHBoxLayout;
    operators->addWidget(FAndButton);
    operators->addWidget(FOrButton);
    operators->addWidget(FNearButton);
    operators->addStretch(1);
    auto* near = new QHBoxLayout;
    near->addWidget(new QLabel("\"Near\" means within", page));
    near->addWidget(FNearVerses);
    near->addWidget(new QLabel("verses for Bible searches.", page));
    near->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(FQueryEdit);
    layout->addLayout(operators);
    layout->addLayout(near);
    layout->addStretch(1);

    using enum TQueryOperatorKind;
    connect(FAndButton, &QPushButton::clicked, this, [this] { InsertOperatorText(qoAnd); });
    connect(FOrButton, &QPushButton::clicked, this, [this] { InsertOperatorText(qoOr); });
    connect(FNearButton, &QPushButton::clicked, this, [this] { InsertOperatorText(qoNear); });
    connect(FQueryEdit, &QComboBox::editTextChanged, this, [this] { QueryFieldChange(); });
    // activated comes from a user's choice only, so the setCurrentIndex calls in LoadQuery do not
    // start another load.
    connect(FQueryEdit, &QComboBox::activated, this, [this](int index) { LoadQuery(index); });
    connect(FNearVerses, &QSpinBox::valueChanged, this, [this] { QueryFieldChange(); });
    return page;
}

QWidget* TSearchDlg::BuildStrongsPage() {
    auto* page = new QWidget;
    page->setObjectName("StrongsTab");
    auto* label = WrappedLabel(
        "Search for Strong's numbers when you want to find occurrences of original language "
        "words in Bibles or other books. (Note: the KJV and NASB Bibles have embedded Strong's "
        "numbers.)",
        page);
    label->setObjectName("Label6");
    auto* numberLabel = new QLabel("Strong's &number", page);
    numberLabel->setObjectName("Label9");
    FStrongsEdit = new QLineEdit(page);
    FStrongsEdit->setObjectName("StrongsEdit");
    FStrongsEdit->setMaxLength(kStrongsEditMaxLength);
    FStrongsEdit->setToolTip("Enter strongs number");
    // Pasted text too stays a number.
    FStrongsEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), FStrongsEdit));
    FStrongsEdit->setMaximumWidth(80);
    // The filter sees a key before the validator does, so a letter that selects a testament can
    // act on the radio buttons instead of being refused as a non-digit.
    FStrongsEdit->installEventFilter(this);
    numberLabel->setBuddy(FStrongsEdit);
    FHebrewRadio = new QRadioButton("Hebrew (&Old Testament)", page);
    FHebrewRadio->setObjectName("HebrewRadio");
    FHebrewRadio->setToolTip(QString("Hebrew numbers range from 1 -  %1").arg(kMaxHebrewStrongs));
    FHebrewRadio->setChecked(true);
    FGreekRadio = new QRadioButton("&Greek (New Testament)", page);
    FGreekRadio->setObjectName("GreekRadio");
    FGreekRadio->setToolTip(
        QString("Greek numbers are in the range from 1 - %1").arg(kMaxGreekStrongs));

    auto* grid = new QGridLayout;
    grid->addWidget(numberLabel, 0, 0);
    grid->addWidget(FStrongsEdit, 0, 1);
    grid->addWidget(FHebrewRadio, 0, 2);
    grid->addWidget(FGreekRadio, 1, 2);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(FStrongsEdit, &QLineEdit::textChanged, this, [this] { QueryFieldChange(); });
    // clicked is not emitted by setChecked, so code that switches these buttons has to call
    // QueryFieldChange itself, as eventFilter does.
    connect(FHebrewRadio, &QRadioButton::clicked, this, [this] { QueryFieldChange(); });
    connect(FGreekRadio, &QRadioButton::clicked, this, [this] { QueryFieldChange(); });
    return page;
}

QGroupBox* TSearchDlg::BuildOptions() {
    auto* box = new QGroupBox(" Options ", this);
    box->setObjectName("GroupBox3");
    auto* rangeLabel = new QLabel("&Range:", box);
    FRangeEdit = new QLineEdit(box);
    FRangeEdit->setObjectName("RangeEdit");
    rangeLabel->setBuddy(FRangeEdit);
    auto* presetLabel = new QLabel("&Preset:", box);
    FPresetList = new QComboBox(box);
    FPresetList->setObjectName("PresetList");
    // Long range names do not widen the options at the tree's cost.
    FPresetList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    FPresetList->setMinimumContentsLength(12);
    presetLabel->setBuddy(FPresetList);
    FSearchInText = new QCheckBox("&Text", box);
    FSearchInText->setObjectName("SearchInText");
    FSearchInText->setChecked(true);
    FSearchInHeadings = new QCheckBox("&Headings", box);
    FSearchInHeadings->setObjectName("SearchInHeadings");
    FSearchInHeadings->setChecked(true);
    FSearchInBooks = new QCheckBox("&Books", box);
    FSearchInBooks->setObjectName("SearchInBooks");
    FSearchInBooks->setChecked(true);
    FSearchInNotes = new QCheckBox("Not&es", box);
    FSearchInNotes->setObjectName("SearchInNotes");

    auto* layout = new QGridLayout(box);
    layout->setVerticalSpacing(4);
    layout->addWidget(rangeLabel, 0, 0);
    layout->addWidget(FRangeEdit, 0, 1, 1, 2);
    layout->addWidget(presetLabel, 1, 0);
    layout->addWidget(FPresetList, 1, 1, 1, 2);
    layout->addWidget(new QLabel("What to search:", box), 2, 0, 1, 3);
    layout->addWidget(FSearchInText, 3, 1);
    layout->addWidget(FSearchInHeadings, 3, 2);
    layout->addWidget(new QLabel("Where to search:", box), 4, 0, 1, 3);
    layout->addWidget(FSearchInBooks, 5, 1);
    layout->addWidget(FSearchInNotes, 5, 2);
    layout->setRowStretch(6, 1);
    layout->setColumnStretch(2, 1);
    box->setMinimumWidth(200);

    // textChanged also fires when code sets the range, while the textEdited signal used next fires
    // for the user's edits only. That difference lets PresetListClick fill the range without
    // throwing the list back to entry 0.
    connect(FRangeEdit, &QLineEdit::textChanged, this, [this] { QueryFieldChange(); });
    // A key typed into the range makes it a custom one.
    connect(FRangeEdit, &QLineEdit::textEdited, this, [this] { FPresetList->setCurrentIndex(0); });
    connect(FPresetList, &QComboBox::activated, this,
            [this](int index) { PresetListClick(index); });
    // Each pair is wired both ways. As clicked ignores setChecked, correcting the partner does not
    // come back as a second click, and LoadQuery can set all four boxes freely.
    connect(FSearchInText, &QCheckBox::clicked, this,
            [this] { PairClicked(FSearchInText, FSearchInHeadings); });
    connect(FSearchInHeadings, &QCheckBox::clicked, this,
            [this] { PairClicked(FSearchInHeadings, FSearchInText); });
    connect(FSearchInBooks, &QCheckBox::clicked, this,
            [this] { PairClicked(FSearchInBooks, FSearchInNotes); });
    connect(FSearchInNotes, &QCheckBox::clicked, this,
            [this] { PairClicked(FSearchInNotes, FSearchInBooks); });
    return box;
}

// Fills FPresets first and the combo box from it, so an index means the same entry in both. With
// named ranges the first one is preselected; without them the whole Bible becomes the range under
// the custom entry.
void TSearchDlg::ReadPresets(const std::string& presetsFile) {
    FPresets.clear();
    // The zero locations are placeholders: PresetListClick skips index 0 and so never turns them
    // into range text.
    FPresets.push_back({kCustomRangePreset, 0, 0});
    try {
        const TBibleRangeManager ranges =
            presetsFile.empty() ? TBibleRangeManager() : TBibleRangeManager(presetsFile);
        for (int32_t i = 0; i < ranges.Count(); ++i) FPresets.push_back(ranges.GetRange(i));
    } catch (const std::exception& e) {
        // A damaged ranges file costs the presets, not the search.
        AppendLogLine(std::string("Search dialog: no preset ranges: ") + e.what());
    }
    for (const TBibleRange& preset : FPresets) FPresetList->addItem(Q(preset.Name));
    if (FPresets.size() > 1) {
        FPresetList->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the range text has to be filled by an
        // explicit call.
        PresetListClick(1);
    } else {
        FPresetList->setCurrentIndex(0);
        FRangeEdit->setText(Q(PresetRangeText(kWholeBibleRange.Start, kWholeBibleRange.Stop)));
    }
}

// The defaults stand when there is no desktop, and also for values not yet read when reading
// throws.
void TSearchDlg::RestoreSettings() {
    int32_t width = kSearchDialogMinWidth;
    int32_t height = kSearchDialogMinHeight;
    int32_t page = spBooksAndNotes;
    if (TDesktop* desktop = CurrentDesktop()) {
        try {
            const auto category = desktop->OpenCategory(kSearchDialogCategory);
            width = category->ReadInteger("Width", width);
            height = category->ReadInteger("Height", height);
            page = category->ReadInteger("Page", page);
        } catch (const std::exception& e) {
            AppendLogLine(std::string("Search dialog: settings not read: ") + e.what());
        }
    }
    // A saved width of 400 is raised to 530, while 800 stays as it is.
    resize(std::max(width, kSearchDialogMinWidth), std::max(height, kSearchDialogMinHeight));
    // Any stored value other than spStrongs opens the first page, so an unknown page number does
    // no harm.
    FPages->setCurrentIndex(page == spStrongs ? spStrongs : spBooksAndNotes);
}

// Called from the destructor, which an exception must not leave; failures to write are therefore
// caught and logged.
void TSearchDlg::SaveSettings() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    try {
        const auto category = desktop->OpenCategory(kSearchDialogCategory);
        category->WriteInteger("Width", width());
        category->WriteInteger("Height", height());
        category->WriteInteger("Page", FPages->currentIndex());
    } catch (const std::exception& e) {
        AppendLogLine(std::string("Search dialog: settings not saved: ") + e.what());
    }
}

// Looked up anew on each call. Prepare, LoadQuery and Finish must all see the same list, because
// FSelectedQuery and the combo box hold plain indexes into it.
TQueryList& TSearchDlg::Queries() {
    TQueryList* list = QueryList();
    return list ? *list : FOwnQueries;
}

// The muted handler cannot update FSelectedQuery while the list is refilled, so it is reset by
// hand. An empty list leaves the other fields as they were, and the refresh below covers that
// case.
void TSearchDlg::Prepare() {
    FLoading = true;
    FQueryEdit->clear();
    const TQueryList& queries = Queries();
    for (int32_t i = 0; i < queries.GetCount(); ++i)
        FQueryEdit->addItem(Q(queries.GetItem(i)->Text));
    // Adding the first item to an empty combo box makes it current and shows its text; this clears
    // the field again.
    FQueryEdit->setEditText({});
    FLoading = false;
    FSelectedQuery = -1;
    if (FQueryEdit->count() > 0) LoadQuery(0);
    RefreshSearchButton();
    FQueryEdit->setFocus();
}

// Reads the widgets after the modal loop has ended, so the dialog must still exist. An
// FSelectedQuery of -1 files the values as a new search.
TQueryDefinitionPtr TSearchDlg::Finish() {
    TLibraryBookList books;
    FLibraryFrame->GetCheckedBooks(books);
    return FileQueryDefinition(Queries(), FSelectedQuery, Values(), books);
}

// Any result but Accepted returns null before Finish, so a cancelled dialog files nothing.
TQueryDefinitionPtr TSearchDlg::Execute() {
    Prepare();
    if (exec() != QDialog::Accepted) return nullptr;
    return Finish();
}

// Fields of both pages are copied whichever is showing; Page tells which of them count.
TSearchDialogValues TSearchDlg::Values() const {
    TSearchDialogValues v;
    v.Page = FPages->currentIndex() == spStrongs ? spStrongs : spBooksAndNotes;
    v.QueryText = FQueryEdit->currentText().toStdString();
    v.StrongsText = FStrongsEdit->text().toStdString();
    v.Greek = FGreekRadio->isChecked();
    v.RangeText = FRangeEdit->text().toStdString();
    // Entry 0 gives an empty name, so a custom range is carried by RangeText alone.
    v.PresetName = FPresetList->currentIndex() > 0 ? FPresetList->currentText().toStdString() : "";
    v.SearchInText = FSearchInText->isChecked();
    v.SearchInHeadings = FSearchInHeadings->isChecked();
    v.SearchInBooks = FSearchInBooks->isChecked();
    v.SearchInNotes = FSearchInNotes->isChecked();
    v.NearVerses = FNearVerses->value();
    return v;
}

void TSearchDlg::RefreshSearchButton() {
    TLibraryBookList books;
    FLibraryFrame->GetCheckedBooks(books);
    FSearchButton->setEnabled(SearchEnabled(Values(), books.Count()));
}

void TSearchDlg::QueryFieldChange() {
    if (FLoading) return;
    // The saved search stays chosen while the field shows its text unchanged.
    const int index = FQueryEdit->currentIndex();
    // With item 2 reading "faith", typing an "s" gives -1, and deleting it gives 2 again while the
    // item is still current. A changed range or option alone does not break the link.
    FSelectedQuery =
        index >= 0 && FQueryEdit->itemText(index) == FQueryEdit->currentText() ? index : -1;
    RefreshSearchButton();
}

// The clicked box keeps the state the user gave it; only the partner is adjusted, through the
// second argument of KeepOneChecked.
void TSearchDlg::PairClicked(QCheckBox* box, QCheckBox* partner) {
    bool other = partner->isChecked();
    KeepOneChecked(box->isChecked(), other);
    partner->setChecked(other);
    QueryFieldChange();
}

// Index 0 leaves the typed range untouched. The final refresh is needed for that case and for a
// preset whose text is already in the field, since neither emits textChanged.
void TSearchDlg::PresetListClick(int index) {
    if (index > 0 && index < static_cast<int>(FPresets.size())) {
        const TBibleRange& preset = FPresets[static_cast<size_t>(index)];
        FRangeEdit->setText(Q(PresetRangeText(preset.StartLoc, preset.EndLoc)));
    }
    RefreshSearchButton();
}

// Copies a saved search into the form, leaving the page and the Strong's fields alone.
void TSearchDlg::LoadQuery(int32_t index) {
    const TQueryList& queries = Queries();
    // Both upper bounds are checked because the combo box is a copy made in Prepare and may differ
    // in length from the list.
    if (index < 0 || index >= queries.GetCount() || index >= FQueryEdit->count()) return;
    std::vector<std::string> presetNames;
    // Entry 0 goes in too, so the PresetIndex that comes back fits the combo box directly.
    for (const TBibleRange& preset : FPresets) presetNames.push_back(preset.Name);
    const TLoadedQuery loaded = LoadQueryDefinition(*queries.GetItem(index), presetNames);
    FLoading = true;
    FQueryEdit->setCurrentIndex(index);
    FQueryEdit->setEditText(Q(loaded.QueryText));
    FSearchInText->setChecked(loaded.SearchInText);
    FSearchInHeadings->setChecked(loaded.SearchInHeadings);
    FSearchInBooks->setChecked(loaded.SearchInBooks);
    FSearchInNotes->setChecked(loaded.SearchInNotes);
    // Emits no activated signal, so PresetListClick does not run and the saved range text set next
    // stands.
    FPresetList->setCurrentIndex(loaded.PresetIndex);
    FRangeEdit->setText(Q(loaded.RangeText));
    FNearVerses->setValue(std::clamp(loaded.NearVerses, 1, 99));
    {
        // FLoading does not help here, as the callback goes straight to RefreshSearchButton, which
        // ignores the flag. Taking it out avoids a refresh per ticked book; one refresh follows
        // below.
        auto onCheck = std::move(FLibraryFrame->OnCheckChange);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly.
        FLibraryFrame->OnCheckChange = nullptr;
        QTreeView* tree = FLibraryFrame->Tree();
        tree->setUpdatesEnabled(false);
        // Ticks left from the previous search would otherwise be added to those of this one.
        FLibraryFrame->UncheckAll();
        for (const TBookID& id : loaded.Books) FLibraryFrame->CheckBook(id);
        tree->setUpdatesEnabled(true);
        FLibraryFrame->OnCheckChange = std::move(onCheck);
    }
    FLoading = false;
    RefreshSearchButton();
    // Set directly, because QueryFieldChange returned early while the fields were being filled.
    FSelectedQuery = index;
    FQueryEdit->setCurrentIndex(index);
}

void TSearchDlg::InsertOperatorText(TQueryOperatorKind op) {
    QLineEdit* edit = FQueryEdit->lineEdit();
    const std::string_view word = QueryOperatorWord(op);
    // The text is handled in UTF-16 units, so the offsets agree with the line edit's cursor
    // positions. The word is widened one char at a time, which holds for ASCII words only.
    const TOperatorInsertion r = InsertOperator(edit->text().toStdU16String(), FInsertionPoint,
                                                std::u16string(word.begin(), word.end()));
    if (!r.Inserted) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kOperatorHelpMessage);
    } else {
        edit->setText(QString::fromStdU16String(r.Text));
        QueryFieldChange();
    }
    // Kept on both paths. Clicking the button sends no key release to the field, so a second
    // operator relies on the point stored here.
    FInsertionPoint = r.InsertionPoint;
    FQueryEdit->setFocus();
    // setText moves the cursor to the end, so the caret is placed afterwards.
    edit->setCursorPosition(r.Caret);
}

// Checks the range first, whichever page is showing, and then the search text. The first problem
// found is reported and ends the check.
bool TSearchDlg::TrySearch() {
    const TSearchDialogValues values = Values();
    const std::string reversed = ReversedRangeMessage(values.RangeText);
    if (!reversed.empty()) {
        FRangeEdit->setFocus();
        FRangeEdit->selectAll();
        UserPrompter().ShowMessage(TPromptKind::pkError, reversed);
        return false;
    }
    const std::string text = SearchTextOf(values);
    const TQueryTextCheck check = CheckQueryText(text);
    if (check.Valid) return true;
    // Only this page shows the query field, so an error on the Strong's page gets the message
    // without a selection.
    if (values.Page == spBooksAndNotes) {
        FQueryEdit->setFocus();
        // The checker's offsets are bytes. In "é AND" the bytes 3 to 6 become units 2 to 5, so
        // three characters are selected from position 2.
        const int start = Utf16Length(text, check.ErrorStart);
        const int end = Utf16Length(text, check.ErrorEnd);
        FQueryEdit->lineEdit()->setSelection(start, end - start);
    }
    UserPrompter().ShowMessage(TPromptKind::pkError, check.Message);
    return false;
}

// Returning true swallows a key. Everything not handled here goes on to QDialog.
bool TSearchDlg::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    const bool release = event->type() == QEvent::KeyRelease;
    if ((press || release) && (watched == FQueryEdit || watched == FQueryEdit->lineEdit())) {
        auto* key = static_cast<QKeyEvent*>(event);
        QLineEdit* edit = FQueryEdit->lineEdit();
        // Keys without text, such as arrows, are not tested; for the others the first code point
        // decides.
        if (press && !key->text().isEmpty() &&
            !QueryKeyAccepted(static_cast<char32_t>(key->text().toUcs4().value(0))))
            return true;
        // Read on release, when the edit has already applied the key. With "faith" typed this
        // passes 5 and 0; with the word selected it passes 0 and 5. Both describe position 5. A
        // mouse click alone does not update the point.
        if (release) {
            const bool selected = edit->hasSelectedText();
            FInsertionPoint = InsertionPointAfterKey(
                selected ? edit->selectionStart() : edit->cursorPosition(),
                selected ? static_cast<int32_t>(edit->selectedText().size()) : 0);
        }
    } else if (press && watched == FStrongsEdit) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // No text counts as 0 and so passes the test below, as do control characters such as
        // Backspace at 0x08.
        const char32_t c = text.isEmpty() ? 0 : static_cast<char32_t>(text.toUcs4().value(0));
        // Editing keys without a character (arrows, Delete) and shortcuts pass.
        if (c >= 0x20 && c != 0x7F) {
            switch (StrongsKeyAction(c)) {
                case TStrongsKeyEffect::skSelectGreek:
                    // The two buttons share a parent, so checking one clears the other. The letter
                    // itself is swallowed and does not reach the number field.
                    FGreekRadio->setChecked(true);
                    QueryFieldChange();
                    return true;
                case TStrongsKeyEffect::skSelectHebrew:
                    FHebrewRadio->setChecked(true);
                    QueryFieldChange();
                    return true;
                case TStrongsKeyEffect::skDrop:
                    return true;
                case TStrongsKeyEffect::skAccept:
                    break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Call this before Execute: loading the first saved search ticks books in the pane, which needs
// its library by then.
void SetupSearchLibraryPane(TLibraryFrame& pane, TLibraryManager* library,
                            std::function<std::vector<TBookID>()> activeBooks) {
    pane.SetCheckBoxes(true);
    pane.SetTypeFilter({TBookType::btBible, TBookType::btCommentary, TBookType::btWordIndexed,
                        TBookType::btDateIndexed, TBookType::btLiterature, TBookType::btAtlas,
                        TBookType::btLesson, TBookType::btUnstructured, TBookType::btNotes,
                        TBookType::btVerseList});
    pane.SetOriginFilter(
        {TBookOrigin::boLibrary, TBookOrigin::boDownload, TBookOrigin::boMyDocument});
    // The callback is kept by the pane, so whatever it refers to must outlive the pane;
    // RunSearchCommand passes one that holds a reference to the main form.
    pane.OnGetActiveBooks = std::move(activeBooks);
    // Bound last, once the check boxes, both filters and the callback are in place.
    pane.SetLibraryManager(library, "");
}

}  // namespace orinthe
