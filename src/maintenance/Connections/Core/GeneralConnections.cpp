/*
 * Decides whether a feature may go online and tells the user why not. EnsureInternetConnection
 * checks the stored settings first and contacts the server last, so a missing setup or a type of
 * none ends it without network traffic. ConfirmInternetConnection builds on it and adds the choice
 * of when to try again, while CheckInternetAllowed looks at the stored type alone. The installed
 * UI, the once-per-run notice flag and the test timeout are process-wide atomics, since workers
 * may read them while another thread sets them.
 */
#include "maintenance/Connections/Core/GeneralConnections.h"

#include <atomic>

#include "engine/UserPrompts.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/StartupLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/GlobalSettings.h"
#include "maintenance/Downloads/Core/HTTPDownloaders.h"
#include "platform/HttpTransfers.h"

namespace orinthe {
namespace {

constexpr uint8_t kNoConnection = 3;

std::atomic<IConnectionUI*> gUI{nullptr};
std::atomic<bool> gDeniedNoticeShown{false};
std::atomic<int64_t> gServerTestTimeoutMs{10000};

// Replaces the first '%' and the character after it, whatever that is; later placeholders stay.
// With "The %s servers" and "Orinthe" the match is at 4 and the result is "The Orinthe servers".
// The value is not scanned, so a '%' inside it is harmless.
std::string Format(const char* pattern, const std::string& value) {
    std::string text = pattern;
    size_t at = text.find('%');
    if (at != std::string::npos && at + 1 < text.size()) text.replace(at, 2, value);
    return text;
}

std::string Paragraphs(const std::string& first, const std::string& second) {
    return first + "\r\n\r\n" + second;
}

// Answers every reply at once: the server test needs no body.
class TAnyReply : public platform::IHttpReceiver {
  public:
    bool OnReply(const platform::THttpReply&) override { return false; }
    void OnBody(const char*, size_t) override {}
};

// Ties the busy box to a scope, so EndBusy also runs when an exception leaves it. Copying is
// deleted because a copy would end the same box twice.
class TBusy {
  public:
    explicit TBusy(IConnectionUI& ui, const std::string& text) : FUI(ui) { FUI.BeginBusy(text); }
    ~TBusy() { FUI.EndBusy(); }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

  private:
    IConnectionUI& FUI;
};

}  // namespace

std::string IntervalDaysText(int32_t days) {
    // Only 1 takes the singular: 1 gives "1 day", 0 gives "0 days".
    return std::to_string(days) + (days == 1 ? " day" : " days");
}

// The prompter's UI ------------------------------------------------------------------------------

void TPrompterConnectionUI::ShowMessage(const std::string& text) {
    UserPrompter().ShowMessage(TPromptKind::pkInformation, text);
}

bool TPrompterConnectionUI::Confirm(const std::string& text) {
    return UserPrompter().Ask(TPromptKind::pkConfirmation, text, TPromptButtons::pbYesNo,
                              TPromptAnswer::paNo) == TPromptAnswer::paYes;
}

bool TPrompterConnectionUI::ShowServersOffline(const std::string& message) {
    ShowMessage(Paragraphs(message, ServersOfflineHint));
    // False keeps the caller from opening the settings, which this UI cannot show.
    return false;
}

void TPrompterConnectionUI::ShowInternetError(const std::string& message, const std::string&) {
    UserPrompter().ShowMessage(TPromptKind::pkError, message);
}

bool TPrompterConnectionUI::ShowInternetDenied(const std::string& featureText) {
    ShowMessage(Paragraphs(featureText, InternetDeniedText));
    return false;
}

TConnectionChoice TPrompterConnectionUI::ShowConnectionRequired(const std::string& reason,
                                                                int32_t) {
    ShowMessage(Paragraphs(reason, ConnectionRequiredText));
    return TConnectionChoice::TryNextRun;
}

IConnectionUI& ConnectionUI() {
    static TPrompterConnectionUI prompter;
    // Loaded once, so a concurrent SetConnectionUI(nullptr) cannot slip in between the test and
    // the dereference. The caller gets a plain reference, so an installed UI must outlive the
    // calls still using it.
    IConnectionUI* ui = gUI.load();
    return ui ? *ui : prompter;
}

void SetConnectionUI(IConnectionUI* ui) {
    gUI.store(ui);
}

std::chrono::milliseconds ServerTestTimeout() {
    return std::chrono::milliseconds(gServerTestTimeoutMs.load());
}

void SetServerTestTimeout(std::chrono::milliseconds timeout) {
    gServerTestTimeoutMs.store(timeout.count());
}

// The policy -------------------------------------------------------------------------------------

bool EnsureInternetConnection(const std::string& reason, bool ask) {
    // Nothing here dials, so the question that Ask allows is never put.
    (void)ask;
    IConnectionUI& ui = ConnectionUI();
    if (!Settings().InetConfig) {
        PromptInternetSetup(reason);
        // Read again because the settings dialog may have changed it; closing the dialog without
        // completing the setup ends the attempt.
        if (!Settings().InetConfig) return false;
    }
    // Taken after the setup step, so a type chosen there already counts.
    uint8_t type = Settings().ConnectionType;
    if (type == kNoConnection) {
        ui.ShowMessage(NotConfiguredText);
        return false;
    }
    if (type == 1 || type == 2) {
        StartupLog("AOL or Dialup");
        StartupLog("Connected = True");
    }
    // The switch is looked at only after the checks above, so it skips the server test but not a
    // missing setup or a type of none.
    if (HasSwitch("nsc")) return true;
    bool reachable;
    {
        // The inner scope takes the busy box down before the offline notice opens.
        TBusy busy(ui, CheckingServerText);
        reachable = TestServerConnection();
    }
    if (!reachable) ShowServersOffline();
    return reachable;
}

void PromptInternetSetup(const std::string& reason) {
    IConnectionUI& ui = ConnectionUI();
    ui.ShowMessage(Format(SetupPromptText, reason));
    ui.OpenConnectionSettings();
}

std::string GetAOLProgramPath() {
    return {};
}

void ShowServersOffline() {
    IConnectionUI& ui = ConnectionUI();
    if (ui.ShowServersOffline(Format(ServersOfflineText, ProductName))) ui.OpenConnectionSettings();
}

void ShowInternetError(const std::string& message, const std::string& helpPage) {
    // The default page is filled in here, so an installed UI receives "errorhelp" instead of an
    // empty name.
    ConnectionUI().ShowInternetError(message, helpPage.empty() ? DefaultErrorHelpPage : helpPage);
}

int32_t CheckInternetAllowed(const std::string& featureText) {
    if (Settings().ConnectionType != kNoConnection) return InternetAllowed;
    // The exchange reads and sets the flag in one step, so of several workers arriving together
    // only one shows the notice. A permitted type returns earlier and leaves the flag untouched.
    if (gDeniedNoticeShown.exchange(true)) return InternetDeniedClosed;
    IConnectionUI& ui = ConnectionUI();
    if (!ui.ShowInternetDenied(featureText)) return InternetDeniedClosed;
    ui.OpenConnectionSettings();
    return InternetDeniedConfigure;
}

int32_t ConfirmInternetConnection(const std::string& reason, int32_t intervalDays, bool ask) {
    if (EnsureInternetConnection(reason, false)) return ConnectionConfirmed;
    // With type none the user has normally just been told about it, so no second dialog follows.
    // After a failed server test the choice comes on top of the offline notice.
    if (ask && Settings().ConnectionType != kNoConnection) {
        TConnectionChoice choice = ConnectionUI().ShowConnectionRequired(reason, intervalDays);
        return choice == TConnectionChoice::TryNextInterval ? ConnectionSkipInterval
                                                            : ConnectionSkipThisRun;
    }
    return ConnectionSkipThisRun;
}

bool TestServerConnection() {
    platform::THttpRequest request;
    request.Method = platform::THttpMethod::Head;
    request.URL = ProductURL("");
    request.UserAgent = DownloadUserAgent;
    request.Timeout = ServerTestTimeout();
    try {
        platform::THttpTransfer transfer;
        TAnyReply receiver;
        // Returning normally is the whole test: the reply's status is not examined, so an error
        // page counts as reachable too. Only EHttpError is turned into false; other exceptions
        // pass to the caller.
        transfer.Perform(request, receiver);
        return true;
    } catch (const platform::EHttpError&) {
        return false;
    }
}

void ResetConnectionNotices() {
    gDeniedNoticeShown.store(false);
}

}  // namespace orinthe
