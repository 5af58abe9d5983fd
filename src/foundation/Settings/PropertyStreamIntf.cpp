/*
 * Holds the process-wide factory and error handler and sends stream requests and error reports
 * through them. SetPropertyStreamFactory has to run before CreatePropertyStream or
 * OpenProgramSettings, which throw otherwise.
 */
#include "foundation/Settings/PropertyStreamIntf.h"

#include <filesystem>
#include <iostream>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Environment.h"

namespace orinthe {
namespace {

TPropertyStreamFactory gFactory;
TPropertyStreamErrorHandler gErrorHandler;

}  // namespace

std::shared_ptr<IPropertyStream> CreatePropertyStream(const std::string& FileName) {
    if (!gFactory) throw EInternalException("Assertion failure (PropertyStreamIntf)");
    return gFactory(FileName);
}

void SetPropertyStreamFactory(TPropertyStreamFactory Factory) {
    gFactory = std::move(Factory);
}

void SetPropertyStreamErrorHandler(TPropertyStreamErrorHandler Handler) {
    gErrorHandler = std::move(Handler);
}

void ReportPropertyStreamError(const std::string& StreamName, const std::string& Message) {
    if (gErrorHandler)
        gErrorHandler(StreamName, Message);
    else
        std::cerr << Message << '\n';
}

std::string ProgramSettingsFileName() {
    // stem drops the folder and the last extension: "/opt/app/viewer.bin" gives "viewer".
    std::string name = std::filesystem::path(platform::ExecutablePath()).stem().string();
    if (name.empty()) name = "orinthe";
    // No separator is added here, so GetUserFolder has to return a path that ends in one.
    return GetUserFolder() + name + ".ini";
}

std::shared_ptr<IPropertyStream> OpenProgramSettings() {
    return CreatePropertyStream(ProgramSettingsFileName());
}

}  // namespace orinthe
