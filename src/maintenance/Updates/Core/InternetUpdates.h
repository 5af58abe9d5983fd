// The check-for-updates run: the program update, the news and start page of every brand, the
// book catalogue and the community document counts in one run, with result bits for the caller
// (end the program for an installer, open new news, announce a catalogue). AutoCheckForUpdates
// runs it at start-up when the options ask for it and the interval has passed.
//
// The steps are functions, so that each comes from its own module (a step that is not there yet
// is logged as skipped) and tests put in fakes. A program check that could not run sets
// kUpdateCheckFailed, so the caller never says "up to date" for it; such a run does not stamp
// LastUpdateCheck, so the next start tries again.
//
// Thread-safety: blocks for the transfers; run it off the GUI thread with the steps' Brands,
// Stamp and NewsArrived set, so that the run changes neither the brand list nor the options
// store from its thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/Program/BrandTypes.h"
#include "maintenance/Shop/Core/CatalogUpdates.h"
#include "maintenance/Updates/Core/NewsUpdates.h"
#include "maintenance/Updates/Core/Updates.h"

namespace orinthe {

class IUpdatePrompts;
struct TBrand;

// Result bits.
inline constexpr uint8_t kUpdateInstallerStarted = 0x01;
inline constexpr uint8_t kUpdateNewsArrived = 0x02;
inline constexpr uint8_t kUpdateCatalogFetched = 0x04;
inline constexpr uint8_t kUpdateDeclined = 0x10;
inline constexpr uint8_t kUpdateIncomplete = 0x20;
inline constexpr uint8_t kUpdateCheckFailed = 0x40;

inline constexpr const char* kUpdateReasonText = "Orinthe is ready to check for updates.";
inline constexpr const char* kStepSkippedLine = "  (skipped: not available)";

struct TInternetUpdateSteps {
    std::function<TProgramUpdateStatus(bool force, bool noPrompt)> ProgramUpdate;
    std::function<TNewsStatus(TBrand& brand)> NewsUpdate;
    std::function<TCatalogStatus()> CatalogUpdate;
    std::function<void()> CommunityCounts;
    std::function<std::chrono::system_clock::time_point()> Now = [] {
        return std::chrono::system_clock::now();
    };
    // A run off the GUI thread works on this copy of the brand list and hands what it changes
    // to that thread through the two functions below; without it the run works on the brand
    // list and the options store themselves.
    std::optional<std::vector<TBrand>> Brands;
    // The time of a check that ran (or was skipped for the interval), for "LastUpdateCheck".
    std::function<void(std::chrono::system_clock::time_point checked)> Stamp;
    // News arrived for the brand at that index.
    std::function<void(int32_t brandIndex)> NewsArrived;
};

// The program update and the news over the prompts; the catalogue and community steps are not
// set. LockFile: the instance lock file the update's installer waits
// for.
TInternetUpdateSteps DefaultInternetUpdateSteps(IUpdatePrompts& prompts,
                                                const std::string& lockFile = "");

// Whether the Check for Updates command may tell "You have the most current version of
// Orinthe.": not after a declined, failed or impossible program update.
inline bool ReportsUpToDate(uint8_t bits) {
    return (bits & (kUpdateDeclined | kUpdateIncomplete | kUpdateCheckFailed)) == 0;
}

uint8_t CheckForUpdates(bool force, bool noPrompt, bool newsOnly,
                        const TInternetUpdateSteps& steps);
// ShiftHeld: the user held Shift as the program started.
uint8_t AutoCheckForUpdates(bool restarted, bool newsOnly, bool shiftHeld,
                            const TInternetUpdateSteps& steps);

}  // namespace orinthe
