// "Tutorial Videos", the list of the program's videos made in memory from the help folder's
// "helpvideos.xml" and "videolist.html" (its base address is the help folder, so nothing is
// written there), and the mini browser, a modal window over one web page with a status bar.
// Both are content pages: page scripts off, unknown link schemes refused.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

namespace orinthe {

class TBrowserView;

class TVideoHelpDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TVideoHelpDlg(QWidget* parent = nullptr);
    // Loads the page; false (after the message) when a file is missing.
    bool Prepare();
    TBrowserView* Browser() const { return FBrowser; }
    // What a link of the page does; public for the tests.
    bool FollowLink(const std::string& href);

  private:
    TBrowserView* FBrowser;
};

class TMiniBrowser : public QDialog {
    Q_OBJECT
  public:
    explicit TMiniBrowser(QWidget* parent = nullptr);
    void Navigate(const std::string& address);
    TBrowserView* Browser() const { return FBrowser; }
    QLabel* StatusPanel() const { return FStatus; }
    QLabel* ClosePanel() const { return FClose; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    TBrowserView* FBrowser;
    QLabel* FStatus;
    QLabel* FClose;
};

void ShowVideoHelp(QWidget* parent);
void ShowMiniBrowser(QWidget* parent, const std::string& address);

}  // namespace orinthe
