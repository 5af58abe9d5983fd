// The program's one style manager and renderer of styled text, made from "mcstyles.ini" by the
// first window that needs them. The study layer owns them (a TRegistered<TMCGlobals>) and frees
// them when it goes; the accessors read the registered one.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "study/StyledText/Core/MCStyleManagers.h"
#include "study/StyledText/Core/MCTextRenderers.h"

namespace orinthe {

inline constexpr const char* kMCStylesFileName = "mcstyles.ini";

// The manager and the renderer on it, empty until the first Init.
class TMCGlobals {
  public:
    TMCGlobals() = default;
    TMCGlobals(const TMCGlobals&) = delete;
    TMCGlobals& operator=(const TMCGlobals&) = delete;

    // See InitMCGlobals.
    void Init(const std::string& Folder, const std::vector<std::string>& RequiredStyles);
    TMCStyleManager* StyleManager() const { return FStyleManager.get(); }
    TMCTextRenderer* TextRenderer() const { return FTextRenderer.get(); }

  private:
    std::unique_ptr<TMCStyleManager> FStyleManager;
    // Goes first: it draws with the manager's styles.
    std::unique_ptr<TMCTextRenderer> FTextRenderer;
};

// The registered owner's; nullptr until InitMCGlobals.
TMCStyleManager* MCStyleManager();
TMCTextRenderer* MCTextRenderer();

// The folder of the "mcstyles.ini" that the program uses: the user's Data folder when it holds
// one, else the Data folder that ships.
std::string MCStylesFolder();

// Creates the registered owner's manager from Folder + "mcstyles.ini" and the renderer on it,
// unless they exist. Raises EInternalException "<file> does not exist." for a missing file, and
// one naming the style when the styles lack one of RequiredStyles (then nothing is created);
// without a registered owner, one saying so.
void InitMCGlobals(const std::string& Folder, const std::vector<std::string>& RequiredStyles = {});
// EInternalException naming the first of the styles that the manager lacks.
void CheckMCStyles(const TMCStyleManager& Manager, const std::vector<std::string>& RequiredStyles);

}  // namespace orinthe
