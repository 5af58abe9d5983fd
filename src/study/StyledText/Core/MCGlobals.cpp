#include "study/StyledText/Core/MCGlobals.h"

#include <memory>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

namespace {

std::unique_ptr<TMCStyleManager> gStyleManager;
std::unique_ptr<TMCTextRenderer> gTextRenderer;

}  // namespace

TMCStyleManager* MCStyleManager() {
    return gStyleManager.get();
}

TMCTextRenderer* MCTextRenderer() {
    return gTextRenderer.get();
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

void InitMCGlobals(const std::string& Folder, const std::vector<std::string>& RequiredStyles) {
    if (gStyleManager) {
        CheckMCStyles(*gStyleManager, RequiredStyles);
        return;
    }
    auto manager =
        std::make_unique<TMCStyleManager>(platform::WithTrailingSlash(Folder) + kMCStylesFileName);
    CheckMCStyles(*manager, RequiredStyles);
    gTextRenderer = std::make_unique<TMCTextRenderer>(*manager);
    gStyleManager = std::move(manager);
}

void FreeMCGlobals() {
    gTextRenderer.reset();
    gStyleManager.reset();
}

}  // namespace orinthe
