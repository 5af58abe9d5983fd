#include "study/StyledText/Core/MCGlobals.h"

#include <memory>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Containers/Registrations.h"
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
    CheckMCStyles(*manager, RequiredStyles);
    FTextRenderer = std::make_unique<TMCTextRenderer>(*manager);
    FStyleManager = std::move(manager);
}

TMCStyleManager* MCStyleManager() {
    const TMCGlobals* globals = TRegistered<TMCGlobals>::Current();
    return globals ? globals->StyleManager() : nullptr;
}

TMCTextRenderer* MCTextRenderer() {
    const TMCGlobals* globals = TRegistered<TMCGlobals>::Current();
    return globals ? globals->TextRenderer() : nullptr;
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
    TMCGlobals* globals = TRegistered<TMCGlobals>::Current();
    if (!globals) throw EInternalException("MCGlobals: no owner of the text styles.");
    globals->Init(Folder, RequiredStyles);
}

}  // namespace orinthe
