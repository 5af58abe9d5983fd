// The program's way to the user's browser for OpenURL: web and mail addresses go to the desktop
// (QDesktopServices::openUrl), a busy cursor shows meanwhile, and a failure is told in an error
// box posted to the event loop, since OpenURL is often called from a page's link callback.
// Addresses of any other scheme (a local file, a script) are never handed to the desktop.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QUrl>

#include <functional>
#include <string>

#include "foundation/Links/ExternalPages.h"

namespace orinthe {

class TDesktopURLOpener : public IURLOpener {
  public:
    // What starts the browser; QDesktopServices::openUrl when empty.
    using TLauncher = std::function<bool(const QUrl&)>;
    explicit TDesktopURLOpener(TLauncher launcher = {});
    ~TDesktopURLOpener() override;

    void BeginBusy() override;
    void EndBusy() override;
    bool OpenInBrowser(const std::string& url, std::string& errorText) override;
    void ShowError(const std::string& errorText) override;

  private:
    TLauncher FLauncher;
    int FBusy = 0;
};

// True for the schemes the desktop may open: http, https and mailto.
bool IsDesktopScheme(const QUrl& url);

}  // namespace orinthe
