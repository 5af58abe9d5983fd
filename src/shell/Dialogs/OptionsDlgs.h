// "Program Settings": the options store's start-up action, update and offer intervals, the
// library folder and the connection type, over the Qt-free TOptionsModel. OK stores the options
// first and then the library folder, so a failed save changes nothing else.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include "shell/Dialogs/Core/OptionsModels.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QPushButton;

namespace orinthe {

class TOptionsDlg : public QDialog {
    Q_OBJECT
  public:
    // Page 0: general, 1: the Internet connection.
    TOptionsDlg(int page, QWidget* parent = nullptr);
    // OK's work: the model into the options store, saved, then the library folder. A failed
    // save leaves the store as it was and raises.
    void Store();
    // OK: Store through the command guard; the dialog closes only when it worked.
    bool TryAccept();
    TOptionsModel& Model() { return FModel; }
    QTabWidget* Pages() const { return FPages; }
    // Sets the shown library folder as the folder dialog would.
    void ChooseLibraryFolder(const std::string& folder);

  private:
    void ControlChanged();
    void TakeControls();

    TOptionsModel FModel;
    QTabWidget* FPages;
    QComboBox* FStartup;
    QCheckBox* FCheckUpdates;
    QSpinBox* FUpdateInterval;
    QCheckBox* FShowOffers;
    QSpinBox* FOfferInterval;
    QLineEdit* FLibDir;
    QRadioButton* FConnection[4];
};

// The dialog, modal; while the program's settings file cannot be read, a box that says why
// instead.
void ShowProgramSettings(QWidget* parent, int page);

}  // namespace orinthe
