// The help window: the program's help pages in a window of its own beside the program, non-modal
// and resizable, one at a time. F1 or a Help button opens it at the page that the asking window's
// help context names; asked again it shows that page and comes to the front, never a second
// window. Its links go to the other pages; "Contents", "Back" and "Forward" (Alt+Home, Alt+Left,
// Alt+Right) go over the contents and the pages shown. Escape and Ctrl+W close it. It opens
// beside the window that asked, never over a dialog while the screen has room
// (shell/Dialogs/Core/HelpPages); its size is kept in the desktop's "HelpWindow" category
// ("FormPos") when it closes.
//
// A modal dialog blocks every window but its own: help asked for under one becomes that dialog's
// transient window, so that it takes keys and clicks while the dialog is open.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <string>

#include "shell/Dialogs/Core/HelpPages.h"

class QPushButton;

namespace orinthe {

class TBrowserView;

inline constexpr const char* kHelpWindowTitle = "Orinthe Help";
inline constexpr const char* kHelpWindowCategory = "HelpWindow";

class THelpWindow : public QWidget {
    Q_OBJECT
  public:
    // A window of owner (freed with it), placed when first shown (PlaceBeside).
    explicit THelpWindow(QWidget* owner);
    ~THelpWindow() override;

    // Shows a page file (a new page of the history).
    void ShowPage(const std::string& file);
    void GoBack();
    void GoForward();
    void ShowContents();
    const std::string& PageFile() const { return FPageFile; }
    TBrowserView* Browser() const { return FBrowser; }
    QPushButton* BackButton() const { return FBack; }
    QPushButton* ForwardButton() const { return FForward; }
    // Moves the window beside Asking when it would cover it, or when it was never placed.
    void PlaceBeside(QWidget* asking);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CloseWindow();
    void Load(const std::string& file);
    TRect KeptPlace(const QMargins& frame);
    void SavePlace();

    TBrowserView* FBrowser;
    QPushButton* FContents;
    QPushButton* FBack;
    QPushButton* FForward;
    THelpHistory FHistory;
    std::string FPageFile;
    bool FPlaced = false;
};

// Shows the page file in the help window, made on first use as a window of owner (freed with it),
// beside the window that asked (the modal dialog, else the active window), raised and given the
// keys; under a modal dialog it belongs to that dialog while it is open.
THelpWindow* ShowHelpWindow(QWidget* owner, const std::string& file);
// The help window when one is open (shown); null otherwise.
THelpWindow* OpenHelpWindow();

}  // namespace orinthe
