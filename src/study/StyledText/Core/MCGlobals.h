// The program's one style manager and renderer of styled text, made from "mcstyles.ini" by the
// first window that needs them. The study layer owns them and hands them to the windows that draw
// styled text; it frees them when it goes.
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

    // Creates the manager from Folder + "mcstyles.ini" and the renderer on it, unless they
    // exist. Raises EInternalException "<file> does not exist." for a missing file, and one
    // naming the style when the styles lack one of RequiredStyles (then nothing is created).
    void Init(const std::string& Folder, const std::vector<std::string>& RequiredStyles);
    // nullptr until Init.
    TMCStyleManager* StyleManager() const { return FStyleManager.get(); }
    TMCTextRenderer* TextRenderer() const { return FTextRenderer.get(); }

  private:
    std::unique_ptr<TMCStyleManager> FStyleManager;
    // Goes first: it draws with the manager's styles.
    std::unique_ptr<TMCTextRenderer> FTextRenderer;
};

// The folder of the "mcstyles.ini" that the program uses: the user's Data folder when it holds
// one, else the Data folder that ships.
std::string MCStylesFolder();

// EInternalException naming the first of the styles that the manager lacks.
void CheckMCStyles(const TMCStyleManager& Manager, const std::vector<std::string>& RequiredStyles);

}  // namespace orinthe
