/*
 * Checks an address, hands it to the launcher and tells the user of a failure. OpenInBrowser only
 * returns the error text; showing it is a separate call to ShowError. FBusy counts the override
 * cursors set here, so nested BeginBusy and EndBusy calls pair up.
 */
#include "shell/MainWindow/URLOpeners.h"

#include <QApplication>
#include <QDesktopServices>

#include "engine/UserPrompts.h"
#include "ui/PostedCalls.h"

namespace orinthe {

bool IsDesktopScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    // A mail address has no host, so its path is tested instead; "https:page" is refused because
    // its host is empty.
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

TDesktopURLOpener::TDesktopURLOpener(TLauncher launcher) : FLauncher(std::move(launcher)) {
    if (!FLauncher) FLauncher = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

TDesktopURLOpener::~TDesktopURLOpener() {
    while (FBusy > 0) EndBusy();
}

void TDesktopURLOpener::BeginBusy() {
    ++FBusy;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TDesktopURLOpener::EndBusy() {
    // An extra call must not pop a cursor that other code pushed on Qt's application-wide stack.
    if (FBusy == 0) return;
    --FBusy;
    QApplication::restoreOverrideCursor();
}

bool TDesktopURLOpener::OpenInBrowser(const std::string& url, std::string& errorText) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || !IsDesktopScheme(address)) {
        errorText = "\"" + url + "\" is not a web or mail address.";
        return false;
    }
    if (FLauncher(address)) return true;
    errorText = "No web browser could be started for \"" + url + "\".";
    return false;
}

void TDesktopURLOpener::ShowError(const std::string& errorText) {
    PostCall(qApp, "ShowBrowserError",
             [errorText] { UserPrompter().OpenMessage(TPromptKind::pkError, errorText); });
}

}  // namespace orinthe
