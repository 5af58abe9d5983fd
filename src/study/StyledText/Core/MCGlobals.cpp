/*
 * Builds the style manager and its renderer on first use and checks that the styles a window needs
 * are there. Later Init calls ignore Folder and only check their own RequiredStyles.
 */
#include "study/StyledText/Core/MCGlobals.h"

#include <memory>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

void TMCGlobals::Init(const std::string& Folder, const std::vector<std::string>& RequiredStyles) {
    if (FStyleManager) {
        CheckMCStyles(*FStyleManager, RequiredStyles);
        return;
    }
    auto manager =
        std::make_unique<TMCStyleManager>(platform::WithTrailingSlash(Folder) + kMCStylesFileName);
    // The check comes before either member is set, so a throw leaves both empty and a later Init
    // starts afresh.
    CheckMCStyles(*manager, RequiredStyles);
    FTextRenderer = std::make_unique<TMCTextRenderer>(*manager);
    // Moving the pointer leaves the manager where it is, so the renderer's reference stays valid.
    FStyleManager = std::move(manager);
}

std::string MCStylesFolder() {
    const std::string file = GetDataFile(dfData, kMCStylesFileName);
    return file.substr(0, file.size() - ExtractFileNamePart(file).size());
}

void CheckMCStyles(const TMCStyleManager& Manager, const std::vector<std::string>& RequiredStyles) {
    const std::vector<std::string> missing = Manager.MissingStyles(RequiredStyles);
    if (!missing.empty())
        throw EInternalException(
            "The text style \"" + missing.front() + "\" is missing from " +
            (Manager.FileName().empty() ? std::string(kMCStylesFileName) : Manager.FileName()) +
            ".");
}

}  // namespace orinthe
