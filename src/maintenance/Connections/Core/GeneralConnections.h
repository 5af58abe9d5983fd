// The connection policy: before any feature goes online it asks EnsureInternetConnection whether
// it may. The answer follows the connection type of the options store (section "Connections":
// InetConfig, ConnectionType) and a test of the program's web server, and every message names
// the feature through the reason text its caller gives.
//
// Connection types 0 (permanent), 1 (dial-up) and 2 (AOL) all count as connected here: there is
// no dial-up or AOL client to start on this system, so types 1 and 2 only keep their two
// start-up log lines; type 3 is "no Internet connection". The server test is a HEAD of the
// product folder address ("/or3/" on the web server of the servers list): any HTTP answer within
// ServerTestTimeout means reachable. The command-line switch "nsc" skips the test.
//
// What the user sees goes through IConnectionUI: the message boxes, the busy text, the four
// notices ("Servers Offline", the Internet "Error" box, "No Connection Available", "Internet
// Connection Required") and opening the connection settings (which returns when they close).
// The shell installs its dialogs with SetConnectionUI; without one, TPrompterConnectionUI shows
// the notices' texts through the engine's prompter.
//
// Thread-safety: the policy blocks for the server test (at most ServerTestTimeout), so callers
// run it on the worker that does the feature's network work; an IConnectionUI must be safe to
// call from that worker (the shell's marshals to the GUI thread). The options store is read as
// the options store allows.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace orinthe {

// The texts of the policy.
inline constexpr const char* ProductName = "Orinthe";
inline constexpr const char* NotConfiguredText =
    "Orinthe has not been configured for Internet access.";
inline constexpr const char* SetupPromptText =
    "%s\r\n\r\nThis feature requires an active Internet connection. Click OK below to indicate "
    "what type of connection you have.";
inline constexpr const char* DialPromptText =
    "%s\r\n\r\nWould you like to establish an Internet Connection now?";
inline constexpr const char* CheckingServerText = "Checking server availability...";
inline constexpr const char* ServersOfflineCaption = "Servers Offline";
inline constexpr const char* ServersOfflineText =
    "The %s servers appear to be offline. Please try again later.";
inline constexpr const char* ServersOfflineHint =
    "If this problem persists, you may need to adjust your Internet connection options.";
inline constexpr const char* ServersOfflineOptionsText =
    "Click here to configure your connection now.";
inline constexpr const char* InternetErrorCaption = "Error";
inline constexpr const char* InternetErrorLinkText =
    "Click here for more information from our website";
inline constexpr const char* DefaultErrorHelpPage = "errorhelp";
inline constexpr const char* InternetDeniedCaption = "No Connection Available";
inline constexpr const char* InternetDeniedText =
    "However, your Internet connection is currently set to \"None.\" Click the Configure button "
    "below to configure your connection type now.";
inline constexpr const char* ConnectionRequiredCaption = "Internet Connection Required";
inline constexpr const char* ConnectionRequiredText =
    "This feature requires an internet connection, and none was detected at this time. Please "
    "select an option from below.";
inline constexpr const char* TryNextRunText = "Try again next time";
inline constexpr const char* TryNextRunHint =
    "Use this option to skip this Internet feature for now, but try it again the next time you "
    "run %s.";
// %s: the interval, "1 day" or "N days" (IntervalDaysText).
inline constexpr const char* TryNextIntervalText = "Try again in %s";
inline constexpr const char* TryNextIntervalHint =
    "This option will skip this feature for now, and will try again in %s. You can change "
    "the number of days between tries in the Program Settings dialog box.";
// "1 day", else "N days".
std::string IntervalDaysText(int32_t days);

// The answers of CheckInternetAllowed.
inline constexpr int32_t InternetAllowed = 1;
inline constexpr int32_t InternetDeniedClosed = 2;
inline constexpr int32_t InternetDeniedConfigure = 6;

// The answers of ConfirmInternetConnection.
inline constexpr int32_t ConnectionConfirmed = 0;
inline constexpr int32_t ConnectionSkipThisRun = 1;
inline constexpr int32_t ConnectionSkipInterval = 2;

enum class TConnectionChoice { TryNextRun, TryNextInterval };

class IConnectionUI {
  public:
    virtual ~IConnectionUI() = default;
    // An information box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // A confirmation with Yes and No; true for Yes.
    virtual bool Confirm(const std::string& text) = 0;
    // The busy box with its text, and its end.
    virtual void BeginBusy(const std::string& text) = 0;
    virtual void EndBusy() = 0;
    // "Servers Offline" with its message (the product named); true when the user clicked the
    // options link.
    virtual bool ShowServersOffline(const std::string& message) = 0;
    // The Internet "Error" box; its link opens OpenProductPage (helpPage).
    virtual void ShowInternetError(const std::string& message, const std::string& helpPage) = 0;
    // "No Connection Available" for the feature; true when the user chose "Configure...".
    virtual bool ShowInternetDenied(const std::string& featureText) = 0;
    // "Internet Connection Required", "Try again next time" checked at first.
    virtual TConnectionChoice ShowConnectionRequired(const std::string& reason,
                                                     int32_t intervalDays) = 0;
    // Opens the program settings at the Internet connection page and returns when they close.
    virtual void OpenConnectionSettings() = 0;
    // False while the main window is not shown yet (start-up).
    virtual bool MainWindowVisible() { return true; }
};

// Shows every text through UserPrompter(): notices as information boxes, questions with Yes and
// No; the notices' choices get their defaults, and the settings cannot be opened.
class TPrompterConnectionUI : public IConnectionUI {
  public:
    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    void BeginBusy(const std::string&) override {}
    void EndBusy() override {}
    bool ShowServersOffline(const std::string& message) override;
    void ShowInternetError(const std::string& message, const std::string& helpPage) override;
    bool ShowInternetDenied(const std::string& featureText) override;
    TConnectionChoice ShowConnectionRequired(const std::string& reason,
                                             int32_t intervalDays) override;
    void OpenConnectionSettings() override {}
};

// The installed UI, or the prompter one.
IConnectionUI& ConnectionUI();
// Installs a UI (nullptr restores the prompter one). The caller keeps ownership.
void SetConnectionUI(IConnectionUI* ui);

// How long the server test waits for an answer.
std::chrono::milliseconds ServerTestTimeout();
void SetServerTestTimeout(std::chrono::milliseconds timeout);

// True when the program may go online now. Ask: the user asked for the feature (dial-up would
// ask first); kept for the callers, since no type here dials.
bool EnsureInternetConnection(const std::string& reason, bool ask);
// Tells the user that the feature needs the Internet, then opens the connection settings.
void PromptInternetSetup(const std::string& reason);
// There is no AOL client on this system: always empty.
std::string GetAOLProgramPath();
// The "Servers Offline" notice; its options link opens the connection settings.
void ShowServersOffline();
// The Internet "Error" box; an empty help page keeps "errorhelp".
void ShowInternetError(const std::string& message, const std::string& helpPage = "");
// 1 when the connection type is not none; else the "No Connection Available" notice, once per
// run (6 "Configure...", which opens the settings, or 2 "Close"; 2 at once on later calls).
int32_t CheckInternetAllowed(const std::string& featureText);
// 0 connected; else, when Ask and the type is not none, the "Internet Connection Required"
// choice: 2 to skip for the interval, 1 to skip until the next run; 1 without asking otherwise.
int32_t ConfirmInternetConnection(const std::string& reason, int32_t intervalDays, bool ask);
// True when the web server answers the HEAD of its product folder in time.
bool TestServerConnection();
// Forgets that the "No Connection Available" notice was shown (a new run, for tests).
void ResetConnectionNotices();

}  // namespace orinthe
