// The font manager in the program: its busy box and error box on Qt, the fonts it installs added
// to the application's fonts, and its place in the program (the start-up step
// "InitFontManager()", the font installation of a book about to open, the builder's font check,
// and the font states checked again when another instance rebuilt the library).
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "maintenance/Fonts/Core/FontManagers.h"
#include "shell/Dialogs/ProgressDialogs.h"

class QWidget;

namespace orinthe {

inline constexpr const char* kFontDirectoryErrorText =
    "Orinthe was unable to open the font directory. Select Help | Check for updates to reinstall "
    "this file.";

class TQtFontHost : public IFontHost {
  public:
    explicit TQtFontHost(QWidget* owner = nullptr) : FOwner(owner) {}
    void ShowBusyBox(const std::string& text) override;
    void HideBusyBox() override;
    void ShowInstallError(const std::string& caption, const std::string& text) override;
    void FontInstalled(const std::string& fileName) override;

  private:
    QWidget* FOwner;
    TBusyTokens FBusy;
};

// The start-up step over host: the manager over the shared folder's cache and the program's
// fonts folder, into the owner's member. A cache that failed to open resets the program version
// (the next update check brings a sound one) and says so; a missing cache is only logged.
void InitProgramFontManager(std::unique_ptr<TFontManager>& owner, TQtFontHost& host);

}  // namespace orinthe
