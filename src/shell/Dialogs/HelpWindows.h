// The help window: the program's help pages in a window of its own beside the program, non-modal
// and resizable, one at a time. F1 or a Help button opens it at the page that the asking window's
// help context names; asked again it shows that page and comes to the front, never a second
// window. Escape and Ctrl+W close it. Its place and size are kept in the desktop's "HelpWindow"
// category ("FormPos") when it closes, and put back (onto a screen) when it opens again.
//
// A modal dialog blocks every window but its own: help asked for under one becomes that dialog's
// transient window, so that it takes keys and clicks while the dialog is open.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <string>

namespace orinthe {

class TBrowserView;

inline constexpr const char* kHelpWindowTitle = "Orinthe Help";
inline constexpr const char* kHelpWindowCategory = "HelpWindow";

class THelpWindow : public QWidget {
    Q_OBJECT
  public:
    // A window of owner (freed with it), placed the first time over the window Over.
    THelpWindow(QWidget* owner, QWidget* over);
    ~THelpWindow() override;

    void ShowPage(const std::string& file);
    const std::string& PageFile() const { return FPageFile; }
    TBrowserView* Browser() const { return FBrowser; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void RestorePlace(QWidget* over);
    void SavePlace();

    TBrowserView* FBrowser;
    std::string FPageFile;
};

// Shows the page file in the help window, made on first use as a window of owner (freed with it),
// raised and given the keys; under a modal dialog it belongs to that dialog while it is open.
THelpWindow* ShowHelpWindow(QWidget* owner, const std::string& file);
// The help window when one is open (shown); null otherwise.
THelpWindow* OpenHelpWindow();

}  // namespace orinthe
