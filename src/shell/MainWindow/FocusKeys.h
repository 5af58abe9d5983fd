// The keys that move between the program's windows and panes, and F1, for every window of the
// program: an event filter on the application, so that F1 also reaches a modal dialog, which
// blocks the main window's shortcuts.
// - F1 asks for the help of the window the user works in: a dialog's own help context; in the
//   main window the content frame that has the keys, else the active frame window's frame (a
//   click on a tab bar or a caption leaves the keys with the window, not with the frame).
// - In the main window: F6 and Shift+F6 go round its panes (the library pane, then the active
//   frame's KeyPanes: navigator, page, notes); Ctrl+F6 and Ctrl+Shift+F6 to the next and previous
//   frame window; Ctrl+Tab and Ctrl+Shift+Tab to the next and previous tab, on to the next
//   (previous) window after a window's last (first) tab, from any pane.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>

#include <cstdint>
#include <vector>

class QKeyEvent;
class QWidget;

namespace orinthe {

class TMainForm;

class TFocusKeys : public QObject {
    Q_OBJECT
  public:
    // Installs itself on the application; a child of the form.
    explicit TFocusKeys(TMainForm& form);

    // The help context F1 gives when the keys are with Focus (null: none has them).
    int32_t HelpContextOfKeys(QWidget* focus) const;
    // The main window's panes in F6 order, hidden ones included.
    std::vector<QWidget*> Panes() const;
    void StepPane(bool forward);
    void StepWindow(bool forward);
    void StepTab(bool forward);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The key's command; false when the key is not one of these here.
    bool Handle(QWidget* target, const QKeyEvent& key, bool run);
    void Help(QWidget* target);

    TMainForm& FForm;
};

// Gives the keys to a pane: a line edit selected whole, a page view's page, else the pane's
// last focused control, else its first control that takes Tab, content before buttons.
void FocusPane(QWidget* pane);

}  // namespace orinthe
