/*
 * Copies the program's options from the settings into an editable model and back. LoadOptionsModel
 * brings stored values into the range the controls can show, the dialog changes the model, and
 * StoreOptionsModel writes it out. The library folder travels in the model but comes in as a
 * separate argument and is not stored here.
 */
#include "shell/Dialogs/Core/OptionsModels.h"

#include <algorithm>

#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"

namespace orinthe {

void TOptionsModel::ChooseLibraryFolder(const std::string& chosen, const std::string& dialogStart) {
    // An empty choice keeps the folder shown.
    if (chosen.empty()) return;
    const std::string folder = platform::WithTrailingSlash(chosen);
    // Both sides get a trailing slash before comparing. Choosing the start folder again therefore
    // leaves the shown text alone, and a missing slash does not make LibraryChanged true.
    if (folder != platform::WithTrailingSlash(dialogStart)) LibraryFolder = folder;
}

TOptionsModel LoadOptionsModel(const TSettings& settings, const std::string& libraryFolder) {
    TOptionsModel m;
    m.StartupAction = settings.StartupAction;
    m.CheckUpdates = settings.CheckUpdates;
    // A stored 0 becomes 1 and a stored 45 becomes 30.
    m.UpdateInterval = std::clamp(settings.UpdateInterval, kMinInterval, kMaxInterval);
    m.ShowOffers = settings.ShowOffers;
    m.OfferInterval = std::clamp(settings.OfferInterval, kMinInterval, kMaxInterval);
    m.LibraryFolder = libraryFolder;
    // Both folders start equal, so LibraryChanged is false until a folder is chosen.
    m.StartLibraryFolder = libraryFolder;
    // A stored value above 3 names no connection type and reads as permanent.
    m.ConnectionType =
        settings.ConnectionType <= ctNone ? settings.ConnectionType : uint8_t{ctPermanent};
    m.AOLPrompt = settings.AOLPrompt;
    m.AOLProgram = settings.AOLProgram;
    m.AOLParams = settings.AOLParams;
    m.AOLLogin = settings.AOLLogin <= 1 ? settings.AOLLogin : 2;
    return m;
}

void StoreOptionsModel(const TOptionsModel& m, TSettings& settings) {
    settings.StartupAction = m.StartupAction;
    settings.CheckUpdates = m.CheckUpdates;
    // Loaded intervals lie within 1 to 30, so the narrowing loses nothing as long as edits keep
    // that range.
    settings.UpdateInterval = static_cast<uint16_t>(m.UpdateInterval);
    settings.ShowOffers = m.ShowOffers;
    settings.OfferInterval = static_cast<uint16_t>(m.OfferInterval);
    settings.ConnectionType = m.ConnectionType;
    settings.AOLPrompt = m.AOLPrompt;
    settings.AOLProgram = m.AOLProgram;
    settings.AOLParams = m.AOLParams;
    settings.InetConfig = true;
    settings.AOLLogin = m.AOLLogin;
}

std::string UnreadableSettingsRefusal(const std::string& fileName, const std::string& error) {
    return "Program Settings cannot be changed now: the settings file \"" + fileName +
           "\" could not be read (" + error +
           "), so nothing chosen there could be saved. Delete the file to start again from the "
           "default settings, or restore it from a backup of your data (Options | Restore...), "
           "then open Program Settings again.";
}

}  // namespace orinthe
