// The desktop dialogs: the name dialog of a new desktop ("Create New Desktop"), "Manage
// Desktops" that deletes desktops, and the current desktop's settings ("Settings for %s"). The
// rules (names, when Delete is allowed, the delete itself) are those of
// shell/Desktops/Core/Desktops.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QCheckBox;
class QTabWidget;

namespace orinthe {

class IShell;
class TDesktop;

class TDesktopPropertyDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TDesktopPropertyDlg(QWidget* parent = nullptr);
    // Modal; true when closed with OK (the name is then trimmed and valid).
    bool Execute(const std::vector<std::string>& existingNames);
    std::string Name() const;
    bool StartFilled() const;
    QLineEdit* DesktopName() const { return FName; }
    // Checks the name as OK does; true when the dialog closed.
    bool TryAccept();

  private:
    QLineEdit* FName;
    QRadioButton* FStartFilled;
    QRadioButton* FStartBlank;
    std::vector<std::string> FExisting;
};

class TManageDesktopsDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TManageDesktopsDlg(QWidget* parent = nullptr);
    QListWidget* DesktopList() const { return FList; }
    QPushButton* DeleteButton() const { return FDelete; }
    void UpdateDeleteButton();
    // Asks, deletes the selected desktop, and drops it from the list when its folder is gone.
    void DeleteClick();

  private:
    QListWidget* FList;
    QPushButton* FDelete;
};

class TDesktopSettingsDlg : public QDialog {
    Q_OBJECT
  public:
    TDesktopSettingsDlg(TDesktop& desktop, IShell& shell, QWidget* parent = nullptr);
    // OK's work: the ten options into the desktop, saved, one desktop-settings message. A failed
    // save leaves the options as they were and raises.
    void Store();
    // OK: Store through the command guard; the dialog closes only when it worked.
    bool TryAccept();
    QTabWidget* Pages() const { return FPages; }

  private:
    TDesktop& FDesktop;
    IShell& FShell;
    QTabWidget* FPages;
    QCheckBox *FAutoClose, *FShowTOCLit, *FShowTOC, *FAutoArrange, *FAutoLink, *FRedWords, *FXRefs,
        *FStrongs;
    QRadioButton *FVertical, *FHorizontal, *FParagraph, *FVersePerLine;
};

bool ExecuteDesktopNameDialog(QWidget* parent, const std::vector<std::string>& existing,
                              std::string& name, bool& startFilled);
void ShowManageDesktops(QWidget* parent);
// True when closed with OK.
bool ShowDesktopSettings(QWidget* parent, TDesktop& desktop, IShell& shell);

}  // namespace orinthe
