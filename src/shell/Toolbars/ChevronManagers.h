// The chevron: the button with a double right-pointing arrow that collects the image buttons
// that do not fit in a toolbar or a button panel, and its menu, which lists them. Toolbars built
// from the definitions own their chevron; panels of image buttons placed by their owner get one
// from a chevron manager, which arranges the panel whenever it is resized (the buttons keep
// their places; those that do not fit are hidden).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

#include <QToolButton>
class QWidget;

namespace orinthe {

class TImageButton;

inline constexpr const char* kChevronHint = "Click to show additional buttons";
inline constexpr const char* kChevronPicture = "ToolbarChevron";

// A flat chevron button, 20 pixels wide, without parent. Its picture comes from the toolbar
// pictures ("ToolbarChevron") when they are there, else from the style.
QToolButton* CreateChevronButton();

// Pops the chevron menu up at the chevron's bottom-right corner: one item per button, in the
// order given, with the button's hint, picture, check mark (two-state and down) and enabled
// state. A chosen item runs the button's click once the menu has closed, when the button still
// exists and has a click handler, without running pending events first: the click may free the
// toolbar, the chevron and the button. Background is the colour of the toolbar or panel.
void ShowChevronMenu(QWidget* chevron, const std::vector<TImageButton*>& buttons);

class TChevronManager : public QObject {
    Q_OBJECT
  public:
    explicit TChevronManager(QWidget* panel);
    ~TChevronManager() override;

    QWidget* Panel() const { return FPanel; }
    QToolButton* Chevron() const { return FChevron; }
    // The panel's image buttons sorted by Left, as the last arrangement found them.
    const std::vector<QPointer<TImageButton>>& Buttons() const { return FButtons; }
    void Arrange();
    void ShowMenu();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::vector<TImageButton*> CollectButtons() const;

    QPointer<QWidget> FPanel;
    QPointer<QToolButton> FChevron;
    std::vector<QPointer<TImageButton>> FButtons;
    size_t FFirstHidden = 0;
};

// The chevron managers of the panels; the main window owns the program's list (TRegistered) from
// its toolbar steps of stage 1 until shutdown.
class TChevronManagers {
  public:
    void Register(QWidget* panel);
    void Unregister(QWidget* panel);
    TChevronManager* Find(QWidget* panel) const;

  private:
    std::vector<std::unique_ptr<TChevronManager>> FManagers;
};

// Colours the panel with the toolbar tint and arranges it under a new manager of the registered
// list; nothing while no list is registered.
void RegisterChevronPanel(QWidget* panel);
// Frees the panel's manager; nothing when it has none.
void UnregisterChevronPanel(QWidget* panel);
TChevronManager* FindChevronManager(QWidget* panel);

}  // namespace orinthe
