// The start screen: a borderless window over a brand's start page, with the program's version, a
// link to the update check and arrows between the start pages of several brands. A page link
// whose href holds "!" closes it with the text after the "!" as the start-up command (the
// decisions are shell/Startup/Core/StartScreenModels). Start pages come from the server: they are
// content pages, page scripts off.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/Startup/Core/StartScreenModels.h"
#include "shell/Startup/Core/StartupStages.h"

class QLabel;
class QPushButton;

namespace orinthe {
struct TBrand;
}

namespace orinthe {

class TBrowserView;

inline constexpr const char* kShippedStartPageFile = "startup.html";

class TStartupScreen : public QDialog {
    Q_OBJECT
  public:
    TStartupScreen(std::vector<std::string> pages, int32_t index, QWidget* parent = nullptr);
    const std::string& Command() const { return FCommand; }
    const TStartPageStepper& Stepper() const { return FStepper; }
    TBrowserView* Browser() const { return FBrowser; }
    QPushButton* PrevButton() const { return FPrev; }
    QPushButton* NextButton() const { return FNext; }
    // A link of the page; true when it chose a command (the screen closes).
    bool LinkClicked(const std::string& href);
    void Step(bool forward);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void ShowPage();

    std::vector<std::string> FPages;
    TStartPageStepper FStepper;
    std::string FCommand;
    TBrowserView* FBrowser;
    QPushButton* FPrev;
    QPushButton* FNext;
};

// The brand's start page "startup/startup.html" of its folder; none when the file is missing.
std::optional<TStartPage> GetStartupPage(const TBrand& brand, int32_t brandIndex);
// The start page that ships in the resource folder ("startup.html"), for a brand without one of
// its own; none when the file is missing.
std::optional<TStartPage> ShippedStartupPage(const std::string& resourceFolder, int32_t brandIndex);

// The screen over the pages from StartIndex; with the switch "ns" no screen and "read".
TStartScreenResult ShowStartupScreen(const std::vector<TStartPage>& pages, int32_t startIndex,
                                     QWidget* parent);

}  // namespace orinthe
