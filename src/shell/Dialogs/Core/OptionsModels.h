// What the "Program Settings" dialog edits, without a window: the options it shows, taken from
// the options store and the library folder, and the rules of its controls. The dialog keeps one
// model while it is open; OK stores it, Cancel drops it.
//
// Dial-up and AOL connections do not exist here: their items and the AOL group stay disabled,
// and their stored values are kept as they were read.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/Settings/GlobalSettings.h"

namespace orinthe {

inline constexpr int32_t kMinInterval = 1;
inline constexpr int32_t kMaxInterval = 30;
inline constexpr const char* kLibraryPathChangedMessage =
    "You must exit and restart the application for your new library path to be used.";

enum TConnectionType : uint8_t { ctPermanent = 0, ctDialUp = 1, ctAOL = 2, ctNone = 3 };

struct TOptionsModel {
    TStartupAction StartupAction = saShowDawnpage;
    bool CheckUpdates = false;
    int32_t UpdateInterval = kMinInterval;
    bool ShowOffers = false;
    int32_t OfferInterval = kMinInterval;
    // The library folder shown, and the one the dialog started with.
    std::string LibraryFolder;
    std::string StartLibraryFolder;
    uint8_t ConnectionType = ctPermanent;
    bool AOLPrompt = false;
    std::string AOLProgram;
    std::string AOLParams;
    uint8_t AOLLogin = 0;  // 0, 1 or 2 (advanced)

    // The interval controls follow their check boxes.
    bool UpdateIntervalEnabled() const { return CheckUpdates; }
    bool OfferIntervalEnabled() const { return ShowOffers; }
    // The folder a folder dialog chose: with a trailing "/" it replaces the shown one when it
    // differs from the folder the dialog started at (exactly: folders are case-sensitive here).
    void ChooseLibraryFolder(const std::string& chosen, const std::string& dialogStart);
    // Folders compare exactly.
    bool LibraryChanged() const { return LibraryFolder != StartLibraryFolder; }
};

// The model of the stored options (intervals kept within 1 to 30, a log-on mode above 1 read as
// advanced).
TOptionsModel LoadOptionsModel(const TSettings& settings, const std::string& libraryFolder);
// Stores the model's options, and "InetConfig" true: the connection has been configured.
void StoreOptionsModel(const TOptionsModel& model, TSettings& settings);

// The dialog is not offered while the program's settings file cannot be read, since its OK could
// never save: this tells why, naming the file, and what the user can do.
std::string UnreadableSettingsRefusal(const std::string& fileName, const std::string& error);

}  // namespace orinthe
