/*
 * Builds the dialogs for naming a new desktop, deleting desktops and editing one desktop's
 * settings, and wraps each in a function that runs it modally. The naming and settings dialogs
 * send OK through their own TryAccept, which closes them only once the name passes or the settings
 * are saved. The naming dialog changes no desktop and only hands back the choices. The management
 * dialog acts at once, so closing it undoes nothing. The settings dialog keeps edits in its
 * widgets until OK, then writes them to the desktop, saves and tells the shell.
 */
#include "shell/Desktops/DesktopDlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/UserPrompts.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"

namespace orinthe {

namespace {
// The page of the settings dialog shown last, until the program ends.
int LastSettingsPage = 0;
}  // namespace

TDesktopPropertyDlg::TDesktopPropertyDlg(QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kDesktopsHelpContext);
    setWindowTitle("Create New Desktop");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("&Name for new desktop:", this);
    FName = new QLineEdit(this);
    FName->setObjectName("DesktopName");
    // The buddy link makes the label's mnemonic, Alt+N, move the focus to the field.
    label->setBuddy(FName);
    layout->addWidget(label);
    layout->addWidget(FName);
    auto* group = new QGroupBox(" Options ", this);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLabel("Start the new desktop with:", group));
    FStartFilled = new QRadioButton("&Settings from the current desktop", group);
    FStartFilled->setObjectName("StartFilled");
    FStartBlank = new QRadioButton(QString("&Default %1 settings").arg("Orinthe"), group);
    FStartBlank->setObjectName("StartBlank");
    // The two radio buttons share a parent, so Qt keeps them exclusive and reading FStartFilled
    // alone is enough to know the choice.
    FStartFilled->setChecked(true);
    groupLayout->addWidget(FStartFilled);
    groupLayout->addWidget(FStartBlank);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Not connected straight to accept, which would close the dialog with an unchecked name.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryAccept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool TDesktopPropertyDlg::TryAccept() {
    std::string name = FName->text().toStdString();
    const std::string refusal = ValidateDesktopName(name, FExisting.empty() ? nullptr : &FExisting);
    // The field gets the checked string back before the result is looked at. Name() reads the
    // field, so after acceptance it must hold exactly what passed the check.
    FName->setText(QString::fromStdString(name));
    if (!refusal.empty()) {
        UserPrompter().ShowMessage(TPromptKind::pkError, refusal);
        // The dialog stays open with the text in place, so the user can correct it and press OK
        // again.
        return false;
    }
    accept();
    return true;
}

bool TDesktopPropertyDlg::Execute(const std::vector<std::string>& existingNames) {
    // Must be set before exec, because TryAccept runs inside its event loop and compares against
    // this list.
    FExisting = existingNames;
    return exec() == QDialog::Accepted;
}

std::string TDesktopPropertyDlg::Name() const {
    return FName->text().toStdString();
}

bool TDesktopPropertyDlg::StartFilled() const {
    return FStartFilled->isChecked();
}

TManageDesktopsDlg::TManageDesktopsDlg(QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kDesktopsHelpContext);
    setWindowTitle("Manage Desktops");
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel("De&sktops", this);
    FList = new QListWidget(this);
    FList->setObjectName("DesktopList");
    label->setBuddy(FList);
    layout->addWidget(label);
    layout->addWidget(FList);
    auto* row = new QHBoxLayout;
    FDelete = new QPushButton("&Delete", this);
    auto* close = new QPushButton("Close", this);
    row->addWidget(FDelete);
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    std::vector<std::string> names;
    // The list is read once, when the dialog is built; from then on only DeleteClick changes it.
    ListDesktops(names);
    for (const std::string& n : names) FList->addItem(QString::fromStdString(n));
    if (FList->count() > 0) FList->setCurrentRow(0);
    // Both signals are needed: a click on the row that is already current does not change the row,
    // while moving with the keyboard sends no click.
    connect(FList, &QListWidget::itemClicked, this, &TManageDesktopsDlg::UpdateDeleteButton);
    connect(FList, &QListWidget::currentRowChanged, this, &TManageDesktopsDlg::UpdateDeleteButton);
    connect(FDelete, &QPushButton::clicked, this, &TManageDesktopsDlg::DeleteClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // The first row was selected before the signals were connected, so the button's starting state
    // has to be set by hand. In an empty list there is no current item and it is disabled.
    UpdateDeleteButton();
}

void TManageDesktopsDlg::UpdateDeleteButton() {
    QListWidgetItem* item = FList->currentItem();
    // Looked up on every call, and there may be no current desktop, in which case the name
    // compared is empty.
    const std::string current = CurrentDesktop() ? CurrentDesktop()->Name() : "";
    FDelete->setEnabled(item && CanDeleteDesktop(item->text().toStdString(), current));
}

void TManageDesktopsDlg::DeleteClick() {
    QListWidgetItem* item = FList->currentItem();
    if (!item) return;
    // The name is copied out before the item can be destroyed.
    const std::string name = item->text().toStdString();
    const std::string question = "Are you sure you want to delete the desktop named " + name +
                                 "? If you have personal notes, highlighting, or bookmarks, they "
                                 "will be deleted too.";
    // Only an explicit yes goes on; every other answer leaves the desktop alone.
    if (UserPrompter().Ask(TPromptKind::pkConfirmation, question, TPromptButtons::pbYesNo,
                           TPromptAnswer::paNo) != TPromptAnswer::paYes)
        return;
    // The row goes only when the deletion reports success, so a desktop that could not be deleted
    // stays listed. takeItem hands ownership to the caller, hence the delete.
    if (DeleteDesktop(name)) delete FList->takeItem(FList->row(item));
    // Another row may be current now, or none, so the button is judged afresh.
    UpdateDeleteButton();
}

TDesktopSettingsDlg::TDesktopSettingsDlg(TDesktop& desktop, IShell& shell, QWidget* parent)
    : QDialog(parent), FDesktop(desktop), FShell(shell) {
    setProperty(kHelpContextProperty, kDesktopsHelpContext);
    setWindowTitle(QString("Settings for %1").arg(QString::fromStdString(desktop.Name())));
    auto* layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    auto* general = new QWidget(FPages);
    auto* g = new QVBoxLayout(general);
    auto* books = new QGroupBox(" Books ", general);
    auto* b = new QVBoxLayout(books);
    auto* library = new QGroupBox(" Library ", books);
    auto* l = new QVBoxLayout(library);
    FAutoClose = new QCheckBox("Close Library after selecting a book", library);
    l->addWidget(FAutoClose);
    auto* toc = new QGroupBox(" Table Of Contents ", books);
    auto* t = new QVBoxLayout(toc);
    FShowTOCLit = new QCheckBox("Show for books navigated by TOC", toc);
    FShowTOC = new QCheckBox("Show for books with other navigation", toc);
    t->addWidget(FShowTOCLit);
    t->addWidget(FShowTOC);
    b->addWidget(library);
    b->addWidget(toc);
    auto* windows = new QGroupBox(" Windows ", general);
    auto* w = new QVBoxLayout(windows);
    FAutoArrange = new QCheckBox("Auto-arrange windows", windows);
    FAutoLink = new QCheckBox("New windows open as linked", windows);
    w->addWidget(FAutoArrange);
    w->addWidget(FAutoLink);
    w->addWidget(new QLabel("Arrange windows:", windows));
    FVertical = new QRadioButton("Vertically", windows);
    FHorizontal = new QRadioButton("Horizontally", windows);
    // A button group draws nothing; it makes its members exclusive. Orientation and text format
    // each have their own, so a choice in one pair never clears the other.
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(FVertical);
    orientation->addButton(FHorizontal);
    w->addWidget(FVertical);
    w->addWidget(FHorizontal);
    auto* bibles = new QGroupBox(" Bibles ", general);
    auto* bb = new QVBoxLayout(bibles);
    bb->addWidget(new QLabel("Select a text format:", bibles));
    FParagraph = new QRadioButton("Paragraph", bibles);
    FVersePerLine = new QRadioButton("One verse per line", bibles);
    auto* format = new QButtonGroup(this);
    format->addButton(FParagraph);
    format->addButton(FVersePerLine);
    bb->addWidget(FParagraph);
    bb->addWidget(FVersePerLine);
    bb->addWidget(new QLabel("Select which items are shown by default:", bibles));
    FRedWords = new QCheckBox("Jesus' words in red", bibles);
    FXRefs = new QCheckBox("Cross-references", bibles);
    FStrongs = new QCheckBox("Strong's numbers (if applicable)", bibles);
    bb->addWidget(FRedWords);
    bb->addWidget(FXRefs);
    bb->addWidget(FStrongs);
    // Made without a parent; adding it to the page's layout below passes on the ownership.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(books);
    left->addWidget(windows);
    columns->addLayout(left);
    columns->addWidget(bibles, 0, Qt::AlignTop);
    g->addLayout(columns);
    FPages->addTab(general, "General Settings");
    layout->addWidget(FPages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryAccept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The options are only read here and copied into the widgets. Nothing writes them back before
    // Store, which is why Cancel needs no undo.
    const TDesktopOptions& o = desktop.Options();
    FAutoClose->setChecked(o.AutoCloseLibrary);
    FShowTOCLit->setChecked(o.ShowTOCLit);
    FShowTOC->setChecked(o.ShowTOC);
    FAutoArrange->setChecked(o.AutoArrange);
    FAutoLink->setChecked(o.AutoLink);
    (o.Orientation == 1 ? FHorizontal : FVertical)->setChecked(true);
    (o.ParagraphMode ? FParagraph : FVersePerLine)->setChecked(true);
    FRedWords->setChecked(o.RedWords);
    FXRefs->setChecked(o.XRefs);
    FStrongs->setChecked(o.Strongs);
    // The remembered index is capped at the last page. With the single page added above this gives
    // 0.
    FPages->setCurrentIndex(std::min(LastSettingsPage, FPages->count() - 1));
    // Connected only after the pages are added and the index is set. QTabWidget reports a change
    // when its first tab is added, so an earlier connection would overwrite the remembered page
    // with 0.
    connect(FPages, &QTabWidget::currentChanged, this, [](int page) { LastSettingsPage = page; });
}

bool TDesktopSettingsDlg::TryAccept() {
    // Store reports failure by throwing, and any result but grDone keeps the dialog open with the
    // user's choices still in the widgets, so OK can be tried again.
    if (RunGuarded("Desktop Settings", [this] { Store(); }) != TGuardResult::grDone) return false;
    accept();
    return true;
}

// Changes the desktop's live options, saves them and puts the old ones back if saving throws. It
// is meant to run under the guard in TryAccept, since the exception leaves this method.
void TDesktopSettingsDlg::Store() {
    // Stays alive until the method returns, so it spans the assignments, the save, a possible
    // rollback and the call to the shell.
    TDesktopUpdate update(FDesktop);
    TDesktopOptions& o = FDesktop.Options();
    // A copy, not a reference, and taken before the first assignment; otherwise the rollback would
    // restore the new values.
    const TDesktopOptions before = o;
    o.AutoCloseLibrary = FAutoClose->isChecked();
    o.ShowTOCLit = FShowTOCLit->isChecked();
    o.ShowTOC = FShowTOC->isChecked();
    o.AutoArrange = FAutoArrange->isChecked();
    o.AutoLink = FAutoLink->isChecked();
    // Stores just 0 or 1. The constructor shows any value but 1 as vertical, so an Orientation of
    // 3 becomes 0 when the user presses OK without touching it.
    o.Orientation = FHorizontal->isChecked() ? 1 : 0;
    o.ParagraphMode = FParagraph->isChecked();
    o.RedWords = FRedWords->isChecked();
    o.XRefs = FXRefs->isChecked();
    o.Strongs = FStrongs->isChecked();
    try {
        FDesktop.SaveSettings();
    } catch (...) {
        // Since o refers to the desktop's own options, this assignment undoes the change in
        // memory, and the desktop does not go on with settings that were not saved.
        o = before;
        // Passes the same exception on, so the guard sees the failure and the shell is not
        // notified.
        throw;
    }
    // Comes after the save, so the shell reacts only to settings that have been stored.
    FShell.DesktopSettingsChanged();
}

// On Cancel it returns false and leaves name and startFilled as the caller set them, so they are
// to be read only after true.
bool ExecuteDesktopNameDialog(QWidget* parent, const std::vector<std::string>& existing,
                              std::string& name, bool& startFilled) {
    TDesktopPropertyDlg dialog(parent);
    if (!dialog.Execute(existing)) return false;
    name = dialog.Name();
    startFilled = dialog.StartFilled();
    return true;
}

// Returns no result because deletions have already taken effect when the dialog closes. A new
// dialog is built per call, so the list is current each time.
void ShowManageDesktops(QWidget* parent) {
    TManageDesktopsDlg dialog(parent);
    dialog.exec();
}

// True means the settings were saved and the shell was told, because the dialog can be accepted
// only after Store has succeeded. After false the options hold their earlier values.
bool ShowDesktopSettings(QWidget* parent, TDesktop& desktop, IShell& shell) {
    TDesktopSettingsDlg dialog(desktop, shell, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orinthe
