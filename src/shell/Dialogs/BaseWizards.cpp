/*
 * Lays out a wizard's frame, with a title band, a stack of pages and a row of buttons, and leaves
 * the order of steps to a TWizardNavigator. Clicks go to the navigator under the command guard,
 * and its state is then copied back into the widgets. The navigator is held by reference and has
 * to outlive the dialog, whose destructor still calls it.
 */
#include "shell/Dialogs/BaseWizards.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

TBaseWizard::TBaseWizard(TWizardNavigator& navigator, QWidget* parent)
    : QDialog(parent), FNavigator(navigator) {
    resize(461, 296);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* band = new QFrame(this);
    band->setFixedHeight(65);
    // Without the automatic fill the band would not paint its background role.
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    auto* bandLayout = new QVBoxLayout(band);
    FTitle = new QLabel(band);
    FTitle->setObjectName("TitleLabel");
    QFont bold = FTitle->font();
    bold.setBold(true);
    FTitle->setFont(bold);
    FInfo = new QLabel(band);
    FInfo->setObjectName("InfoLabel");
    FInfo->setWordWrap(true);
    FInfo->setContentsMargins(16, 0, 0, 0);
    bandLayout->addWidget(FTitle);
    bandLayout->addWidget(FInfo);
    layout->addWidget(band);
    FPages = new QStackedWidget(this);
    layout->addWidget(FPages, 1);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 6, 6, 6);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelBtn");
    FBack = new QPushButton(kWizardBack, this);
    FBack->setObjectName("BackButton");
    FNext = new QPushButton(kWizardNext, this);
    FNext->setObjectName("NextButton");
    FNext->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(FBack);
    buttons->addWidget(FNext);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FBack, &QPushButton::clicked, this, &TBaseWizard::BackClick);
    connect(FNext, &QPushButton::clicked, this, &TBaseWizard::NextClick);
    // Set after the widgets exist and before InitWizard, so a page switch made during the
    // initialisation already finds a complete frame.
    FNavigator.SetPageSwitch([this](int32_t) { ShowNavigatorState(); });
    RunGuarded("InitWizard", [this] { FNavigator.InitWizard(); });
}

TBaseWizard::~TBaseWizard() {
    // Removed before DoneWizard, so no page switch reaches a dialog being destroyed and the
    // navigator keeps no pointer to it.
    FNavigator.SetPageSwitch({});
    RunGuarded("DoneWizard", [this] { FNavigator.DoneWizard(); });
}

// The position in the stack is the navigator's page number, so pages have to be added in its
// order.
void TBaseWizard::AddPage(QWidget* page) {
    FPages->addWidget(page);
}

void TBaseWizard::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window gets this event each time it is shown again; the navigator's Show must run only for
    // the first.
    if (FShown) return;
    FShown = true;
    RunGuarded("FormShow", [this] { FNavigator.Show(); });
    UpdateButtons();
}

void TBaseWizard::UpdateButtons() {
    // The navigator works out its button states first; copying before that would show the old
    // ones.
    FNavigator.UpdateButtons();
    ShowNavigatorState();
}

void TBaseWizard::ShowNavigatorState() {
    const TWizardButtons& b = FNavigator.Buttons();
    FNext->setText(QString::fromStdString(b.NextCaption));
    FNext->setEnabled(b.NextEnabled);
    FBack->setEnabled(b.BackEnabled);
    // InitWizard runs in the constructor, when the stack is still empty, so page 0 fails this test
    // and the switch is skipped.
    if (FNavigator.Current() >= 0 && FNavigator.Current() < FPages->count())
        FPages->setCurrentIndex(FNavigator.Current());
}

void TBaseWizard::NextClick() {
    bool finish = FNavigator.Buttons().IsFinish;
    if (!finish) {
        // If Next throws, finish stays false and the wizard remains open. If it returns true, the
        // same click goes on to finish the work.
        RunGuarded("NextButtonClick", [this, &finish] { finish = FNavigator.Next(); });
        UpdateButtons();
    }
    if (!finish) return;
    // Closes with OK only when the work was done.
    if (RunGuarded("FinishClick", [this] { FNavigator.FinishClick(); }) == TGuardResult::grDone)
        accept();
}

void TBaseWizard::BackClick() {
    RunGuarded("BackButtonClick", [this] { FNavigator.Back(); });
    // Runs after a failed step too, so the buttons match the page the navigator is really on.
    UpdateButtons();
}

}  // namespace orinthe
