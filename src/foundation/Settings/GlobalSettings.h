// The options store: the program-wide options that belong to no desktop (what to open at
// start-up, how the computer reaches the internet, how often to look for updates and offers),
// kept in the sections "GeneralSettings" and "Connections" of the program's ini file
// (OpenProgramSettings). One global instance lives from InitSettings to FreeSettings.
//
// Thread-safety: GUI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Settings/PropertyStreamIntf.h"

namespace orinthe {

enum TStartupAction : uint8_t {
    saShowDawnpage = 0,
    saEnterLibrary = 1,
    saDailyDevotional = 2,
    saDiscussionGroups = 3,
    saDailyReading = 4,
};

// The enumeration name ("saShowDawnpage", ...).
std::string StartupActionToStr(TStartupAction Action);
// The action whose name equals Text without regard to case; raises EInternalException
// "\"Text\" is not a valid Startup Action" for any other text.
TStartupAction StrToStartupAction(const std::string& Text);
// The caption of the settings dialog ("Show Dawnpage Screen", ...).
std::string StartupActionCaption(TStartupAction Action);

class TSettings {
  public:
    using TDateTime = std::chrono::system_clock::time_point;

    // Every option at its default; nothing is read.
    TSettings();

    // Reads the options from the program's ini file. An unknown start-up action raises
    // EInternalException; the file stays as it was.
    void Load();
    // Writes every option. Raises EIniFileError when the file cannot be written.
    void Save();
    // The same on a given stream (Load and Save open the program's own).
    void LoadFrom(IPropertyStream& Stream);
    void SaveTo(IPropertyStream& Stream);

    // Why the stream the options were last loaded from could not be read (the options are then
    // the defaults); empty when it was read or missing.
    const std::string& LoadError() const { return FLoadError; }

    // 1 January 1980, 00:00 local time: the first DOS date and the default of the two dates.
    static TDateTime DefaultDate();

    TStartupAction StartupAction;
    bool InetConfig;
    // 0 permanent connection, 1 dial-up, 2 AOL, 3 no internet connection.
    uint8_t ConnectionType;
    bool AOLPrompt;
    std::string AOLProgram;
    std::string AOLParams;
    // 0 the client logs on by itself, 1 the user types the password, 2 advanced settings.
    uint8_t AOLLogin;
    bool CheckUpdates;
    int32_t UpdateInterval;  // days
    TDateTime LastUpdateCheck;
    bool ShowOffers;
    int32_t OfferInterval;  // days
    TDateTime LastOffer;

  private:
    std::string FLoadError;
};

// Creates the global options store, which loads itself (and raises as Load does, leaving no
// store). FreeSettings frees it.
void InitSettings();
void FreeSettings();
// The global options store; raises EInternalException before InitSettings.
TSettings& Settings();

}  // namespace orinthe
