// The base of every step-by-step dialog: a title band, a page stack, and the Back, Next/Finish
// and Cancel buttons, driven by a TWizardNavigator (shell/Dialogs/Core/WizardNavigators) whose
// hooks the wizard overrides. The wizard closes with OK only after FinishClick returned normally;
// an exception goes to the command guard and the wizard stays open.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include "shell/Dialogs/Core/WizardNavigators.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace orinthe {

class TBaseWizard : public QDialog {
    Q_OBJECT
  public:
    // The navigator outlives the dialog; its page count is the number of pages added.
    TBaseWizard(TWizardNavigator& navigator, QWidget* parent = nullptr);
    ~TBaseWizard() override;

    // Adds a page in page order.
    void AddPage(QWidget* page);
    QLabel* TitleLabel() const { return FTitle; }
    QLabel* InfoLabel() const { return FInfo; }
    QPushButton* NextButton() const { return FNext; }
    QPushButton* BackButton() const { return FBack; }
    QStackedWidget* Pages() const { return FPages; }
    // Shows the buttons and page the navigator holds; call after the input that decides
    // CanGoNext changed.
    void UpdateButtons();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void NextClick();
    void BackClick();
    // The navigator's page and button states on the screen, as they stand.
    void ShowNavigatorState();

    TWizardNavigator& FNavigator;
    QLabel* FTitle;
    QLabel* FInfo;
    QStackedWidget* FPages;
    QPushButton* FNext;
    QPushButton* FBack;
    bool FShown = false;
};

}  // namespace orinthe
