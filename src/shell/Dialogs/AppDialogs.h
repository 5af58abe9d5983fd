// The small application dialogs: reminders, the HTML message box, the About box, "Support
// Information", "Diagnostics" (with a connection checker over a TCP connect that times out by
// itself), the application log, the spelling settings, and the busy cursor the commands hold.
// Texts and rules come from the Qt-free modules of shell/Dialogs/Core (Reminders, SupportInfos).
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/Dialogs/Core/Reminders.h"
#include "shell/Dialogs/Core/SupportInfos.h"
#include "shell/Dialogs/ProgressDialogs.h"

class QCheckBox;
class QKeyEvent;
class QPlainTextEdit;
class QPushButton;
class QTcpSocket;
class QTimer;

namespace orinthe {

class TBrowserView;

// The busy cursor while a command runs; restored also when it raises.
class TBusyCursor {
  public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

class TReminderDlg : public QDialog {
    Q_OBJECT
  public:
    TReminderDlg(const std::string& text, QWidget* parent = nullptr);
    QCheckBox* DontShow() const { return FDontShow; }
    QPushButton* OKButton() const { return FOK; }

  protected:
    // OK is the cancel button too: Escape closes the box as OK does; only the window's close
    // button rejects it.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QCheckBox* FDontShow;
    QPushButton* FOK;
};

// Shows the message unless the current desktop switched it off.
void ShowReminder(TReminderMessage message, QWidget* parent = nullptr);
// The same without a loop of its own: the box opens (named objectName) and its switch is kept
// when it closes. Null when the desktop switched the message off.
TReminderDlg* OpenReminder(TReminderMessage message, QWidget* parent = nullptr,
                           const char* objectName = "Reminder");

// "Open Document": a non-native file dialog over My Documents, opened with open(); the chosen
// file goes to Chosen under the command guard.
void ChooseDocumentToOpen(QWidget* parent, std::function<void(const std::string&)> chosen);

class THTMLMessageDlg : public QDialog {
    Q_OBJECT
  public:
    THTMLMessageDlg(const std::string& caption, const std::string& address,
                    QWidget* parent = nullptr);
    TBrowserView* Browser() const { return FBrowser; }

  private:
    TBrowserView* FBrowser;
};

// A web address or a local HTML file, modally; an empty caption keeps "Information".
void ShowHTMLMessage(const std::string& caption, const std::string& address,
                     QWidget* parent = nullptr);

// The facts of this installation for "Support Information"; the catalogue's numbers from Catalog
// (none without it).
TSupportFacts GatherSupportFacts(const TCatalogVersionsSource& catalog);
// "About Orinthe": the logo (145 x 160, drawn, framed) beside the program's name, the web
// address, the product, the build and the link to the support information.
std::unique_ptr<QDialog> CreateAboutBox(QWidget* parent, TCatalogVersionsSource catalog = {});
void ShowAboutBox(QWidget* parent, TCatalogVersionsSource catalog);
void ShowSupportInfo(QWidget* parent, const TCatalogVersionsSource& catalog);
void ShowLogViewer(QWidget* parent, const std::vector<std::string>& lines);
void ShowSpellSettings(QWidget* parent);

// Whether HarfBuzz, the text shaper in place of Uniscribe, is loaded: "<name> loaded from
// <file>" or "<name> is not loaded.".
std::string HarfBuzzLoadedText();
// The help router: shows the help of a context id; the main window installs it (none: nothing is
// shown).
void SetHelpRouter(std::function<void(int32_t contextId)> router);
void ShowHelpContext(int32_t contextId);
// The "helpContext" property (kHelpContextProperty) of the widget or of its nearest parent that
// has one; 0 for none.
int32_t HelpContextOf(const QWidget* widget);

// The help page of the context in the help folder, else the help's contents (index.html); empty
// when the help is not installed (no contents page), whatever other pages are there.
std::string HelpPageFile(int32_t contextId);

// Connects to the address's host and port (80 for http, 443 for https) and answers when the
// connection is made, refused or timed out.
class TSocketConnectionChecker : public QObject, public IConnectionChecker {
    Q_OBJECT
  public:
    explicit TSocketConnectionChecker(int timeoutMs = 5000, QObject* parent = nullptr);
    void Check(const std::string& url, std::function<void(bool reached)> done) override;

  private:
    int FTimeoutMs;
};

inline constexpr const char* kConnectingMessage = "Connecting...";

// Each check of the connection test shows the busy box "Connecting..." until it answers.
class TDiagnosticDlg : public QDialog, private IConnectionChecker {
    Q_OBJECT
  public:
    TDiagnosticDlg(std::vector<std::string> urls, IConnectionChecker& checker,
                   QWidget* parent = nullptr);
    ~TDiagnosticDlg() override;
    // "Internet Connection Diagnostics"; the report grows as the checks answer.
    void RunInternetTest();
    const TDiagnosticReport& Report() const { return *FReport; }
    QPushButton* CopyButton() const { return FCopy; }
    QPushButton* InternetButton() const { return FInternet; }

  private:
    void Check(const std::string& url, std::function<void(bool reached)> done) override;
    std::shared_ptr<TDiagnosticReport> FReport;
    std::vector<std::string> FUrls;
    IConnectionChecker& FChecker;
    QPushButton* FInternet;
    QPushButton* FCopy;
    std::unique_ptr<TBusyToken> FBusy;
};

// The addresses the connection test tries: the program's server and two public sites.
std::vector<std::string> DiagnosticAddresses();
void ShowDiagnostics(QWidget* parent);

}  // namespace orinthe
