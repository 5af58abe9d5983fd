/*
 * Edits the program's settings through a model copied from the store when the dialog is built. The
 * constructor fills the controls from the model, TakeControls reads them back on OK, and Store
 * writes the model out and saves it; Cancel leaves the store untouched. The library folder goes
 * its own way: ChooseLibraryFolder puts it in the model at once, and Store applies it only after
 * the options are saved. ShowProgramSettings opens the dialog only when the settings file can be
 * read.
 */
#include "shell/Dialogs/OptionsDlgs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Settings/MorvaPaths.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {
// Used for both reading and writing the folder, so that the two cannot come to mean different
// paths.
constexpr TMorvaPath kLibraryPath = cpLibrary;
constexpr int32_t kOptionsHelpContext = 3100;
}  // namespace

TOptionsDlg::TOptionsDlg(int page, QWidget* parent)
    : QDialog(parent), FModel(LoadOptionsModel(Settings(), GetMorvaPath(kLibraryPath))) {
    setWindowTitle("Program Settings");
    setProperty(kHelpContextProperty, kOptionsHelpContext);
    auto* layout = new QVBoxLayout(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName("OptionsPages");

    auto* general = new QWidget(FPages);
    auto* g = new QVBoxLayout(general);
    auto* startup = new QGroupBox(" Startup ", general);
    auto* s = new QVBoxLayout(startup);
    s->addWidget(new QLabel("When the program starts:", startup));
    FStartup = new QComboBox(startup);
    FStartup->setObjectName("StartupAction");
    // The items must follow the enum's order without gaps: the list index is used as the
    // TStartupAction value, both when the stored choice is shown and when TakeControls casts it
    // back.
    for (int a = saShowDawnpage; a <= saDailyReading; ++a)
        FStartup->addItem(
            QString::fromStdString(StartupActionCaption(static_cast<TStartupAction>(a))));
    s->addWidget(FStartup);
    g->addWidget(startup);
    auto* updates = new QGroupBox(" Updates ", general);
    auto* u = new QGridLayout(updates);
    FCheckUpdates = new QCheckBox("Check for program updates every", updates);
    FUpdateInterval = new QSpinBox(updates);
    FShowOffers = new QCheckBox("Show Special Offers every", updates);
    FOfferInterval = new QSpinBox(updates);
    // The range is set before the values are filled in below; a spin box clamps, so a stored
    // interval out of range is shown, and on OK stored, as the nearest limit.
    for (QSpinBox* box : {FUpdateInterval, FOfferInterval})
        box->setRange(kMinInterval, kMaxInterval);
    u->addWidget(FCheckUpdates, 0, 0);
    u->addWidget(FUpdateInterval, 0, 1);
    u->addWidget(new QLabel("days.", updates), 0, 2);
    u->addWidget(FShowOffers, 1, 0);
    u->addWidget(FOfferInterval, 1, 1);
    u->addWidget(new QLabel("days (if any).", updates), 1, 2);
    g->addWidget(updates);
    auto* lib = new QGroupBox(" Library Path ", general);
    auto* l = new QGridLayout(lib);
    l->addWidget(new QLabel("Your library is being loaded from:", lib), 0, 0, 1, 2);
    FLibDir = new QLineEdit(lib);
    FLibDir->setObjectName("LibDir");
    FLibDir->setReadOnly(true);
    auto* change = new QPushButton("Change ...", lib);
    l->addWidget(FLibDir, 1, 0);
    l->addWidget(change, 1, 1);
    g->addWidget(lib);
    g->addStretch();
    FPages->addTab(general, "General");

    auto* connection = new QWidget(FPages);
    auto* c = new QVBoxLayout(connection);
    auto* types = new QGroupBox(" What type of Internet connection do you have? ", connection);
    auto* t = new QGridLayout(types);
    const char* captions[] = {"&Permanent (always on) connection",
                              "&Dial-Up (defined in Internet Explorer)", "&AOL (configure below)",
                              "&No Internet connection"};
    auto* group = new QButtonGroup(this);
    // The index is at once the array slot, the button id and the stored connection type, so the
    // captions must keep the order of those values. The grid fills by columns: 0 and 1 on the
    // left, 2 and 3 on the right.
    for (int i = 0; i < 4; ++i) {
        FConnection[i] = new QRadioButton(captions[i], types);
        group->addButton(FConnection[i], i);
        t->addWidget(FConnection[i], i % 2, i / 2);
    }
    // No dial-up or AOL here: the items stay disabled, their stored values kept.
    FConnection[ctDialUp]->setEnabled(false);
    FConnection[ctAOL]->setEnabled(false);
    c->addWidget(types);
    auto* aol = new QGroupBox(" AOL Options ", connection);
    aol->setEnabled(false);
    auto* a = new QVBoxLayout(aol);
    a->addWidget(new QCheckBox("Prompt &me before starting AOL", aol));
    a->addWidget(new QLabel("AOL program location:", aol));
    auto* aolProgram = new QLineEdit(QString::fromStdString(FModel.AOLProgram), aol);
    aolProgram->setReadOnly(true);
    a->addWidget(aolProgram);
    c->addWidget(aol);
    c->addStretch();
    FPages->addTab(connection, "Internet Connection");
    layout->addWidget(FPages);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // A button with the help role does not close the dialog, so the settings stay open behind the
    // help.
    QPushButton* help = buttons->addButton("Help", QDialogButtonBox::HelpRole);
    help->setObjectName("HelpButton");
    connect(help, &QPushButton::clicked, this,
            [] { RunGuarded("HelpButtonClick", [] { ShowHelpContext(kOptionsHelpContext); }); });
    layout->addWidget(buttons);
    // OK goes to TryAccept and not straight to accept, so that a failed save can keep the dialog
    // open.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { TryAccept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FCheckUpdates, &QCheckBox::toggled, this, &TOptionsDlg::ControlChanged);
    connect(FShowOffers, &QCheckBox::toggled, this, &TOptionsDlg::ControlChanged);
    connect(change, &QPushButton::clicked, this, [this] {
        const QString start = FLibDir->text();
        const QString chosen = QFileDialog::getExistingDirectory(this, "Library Directory", start);
        // An empty string means that the folder dialog was cancelled; the folder then stays as it
        // was.
        if (!chosen.isEmpty()) ChooseLibraryFolder(chosen.toStdString());
    });

    FStartup->setCurrentIndex(FModel.StartupAction);
    FCheckUpdates->setChecked(FModel.CheckUpdates);
    FUpdateInterval->setValue(FModel.UpdateInterval);
    FShowOffers->setChecked(FModel.ShowOffers);
    FOfferInterval->setValue(FModel.OfferInterval);
    FLibDir->setText(QString::fromStdString(FModel.LibraryFolder));
    // A disabled radio button can still be checked from code, so a stored dial-up or AOL choice is
    // shown and survives OK until the user picks another. The type indexes a four-item array and
    // must be 0 to 3.
    FConnection[FModel.ConnectionType]->setChecked(true);
    FPages->setCurrentIndex(page == 1 ? 1 : 0);
    // Needed although toggled is connected: a box whose stored value is false does not change,
    // sends no signal, and would leave its interval enabled.
    ControlChanged();
}

// The model gets the chosen folder together with the one shown, and the text is then read back
// from the model, so the line shows what OK will apply and not necessarily the raw choice.
void TOptionsDlg::ChooseLibraryFolder(const std::string& folder) {
    FModel.ChooseLibraryFolder(folder, FLibDir->text().toStdString());
    FLibDir->setText(QString::fromStdString(FModel.LibraryFolder));
}

void TOptionsDlg::ControlChanged() {
    FUpdateInterval->setEnabled(FCheckUpdates->isChecked());
    FOfferInterval->setEnabled(FShowOffers->isChecked());
}

// Leaves out the library folder, which the model already holds. With no connection button checked,
// the model keeps its type.
void TOptionsDlg::TakeControls() {
    FModel.StartupAction = static_cast<TStartupAction>(FStartup->currentIndex());
    FModel.CheckUpdates = FCheckUpdates->isChecked();
    FModel.UpdateInterval = FUpdateInterval->value();
    FModel.ShowOffers = FShowOffers->isChecked();
    FModel.OfferInterval = FOfferInterval->value();
    for (uint8_t i = 0; i < 4; ++i)
        if (FConnection[i]->isChecked()) FModel.ConnectionType = i;
}

bool TOptionsDlg::TryAccept() {
    // Store reports failure by throwing, and the guard turns that into a result; on any other than
    // grDone the dialog stays open with the user's entries, so that OK can be tried again.
    if (RunGuarded("Program Settings", [this] { Store(); }) != TGuardResult::grDone) return false;
    accept();
    return true;
}

void TOptionsDlg::Store() {
    TakeControls();
    // A full copy, taken before the model touches the store, since either the storing or the
    // saving may fail halfway.
    const TSettings before = Settings();
    try {
        StoreOptionsModel(FModel, Settings());
        Settings().Save();
    } catch (...) {
        // Without this the running program would use options that never reached the file, and a
        // later save could write them after all.
        Settings() = before;
        throw;
    }
    // Reached only after a successful save. An unchanged folder ends here, so the path is not
    // rewritten and no message appears.
    if (!FModel.LibraryChanged()) return;
    SetMorvaPath(kLibraryPath, FModel.LibraryFolder);
    // There may be no library manager; the new path is stored all the same.
    if (TLibraryManager* library = LibraryManager()) library->DeleteCacheOnExit = true;
    UserPrompter().ShowMessage(TPromptKind::pkInformation, kLibraryPathChangedMessage);
}

void ShowProgramSettings(QWidget* parent, int page) {
    // Read now: a file the user deleted or restored since the start is taken as it is now.
    const std::string unreadable = OpenProgramSettings()->LoadError();
    if (!unreadable.empty()) {
        UserPrompter().OpenMessage(
            TPromptKind::pkInformation,
            UnreadableSettingsRefusal(ProgramSettingsFileName(), unreadable));
        // Returning before a dialog exists means that no OK can save over a file that could not be
        // read.
        return;
    }
    TOptionsDlg dialog(page, parent);
    dialog.exec();
}

}  // namespace orinthe
