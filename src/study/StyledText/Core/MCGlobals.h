// The program's one style manager and renderer of styled text, made from "mcstyles.ini" by the
// first window that needs them and freed by the main window when it goes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "study/StyledText/Core/MCStyleManagers.h"
#include "study/StyledText/Core/MCTextRenderers.h"

namespace orinthe {

inline constexpr const char* kMCStylesFileName = "mcstyles.ini";

// nullptr until InitMCGlobals.
TMCStyleManager* MCStyleManager();
TMCTextRenderer* MCTextRenderer();

// The folder of the "mcstyles.ini" that the program uses: the user's Data folder when it holds
// one, else the Data folder that ships.
std::string MCStylesFolder();

// Creates the manager from Folder + "mcstyles.ini" and the renderer on it, unless they exist.
// Raises EInternalException "<file> does not exist." for a missing file, and one naming the
// style when the styles lack one of RequiredStyles (then nothing is created).
void InitMCGlobals(const std::string& Folder, const std::vector<std::string>& RequiredStyles = {});
// EInternalException naming the first of the styles that the manager lacks.
void CheckMCStyles(const TMCStyleManager& Manager, const std::vector<std::string>& RequiredStyles);
void FreeMCGlobals();

}  // namespace orinthe
