/*
 * Carries one update check from the permission question to a byte of result bits.
 * AutoCheckForUpdates decides whether a start-up check is due and then calls CheckForUpdates,
 * which asks for permission and a connection and runs the program step, the brands' news, the
 * catalogue and the community counts in that order. What a step does comes from the
 * TInternetUpdateSteps passed in. The time of a check goes through StampCheck, either to the
 * caller's Stamp function or into the settings.
 */
#include "maintenance/Updates/Core/InternetUpdates.h"

#include "foundation/Logs/StartupLogs.h"
#include "foundation/Program/BrandTypes.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/GlobalSettings.h"
#include "maintenance/Connections/Core/GeneralConnections.h"

namespace orinthe {

namespace {

void StampCheck(const TInternetUpdateSteps& steps) {
    const auto now = steps.Now();
    if (steps.Stamp) {
        steps.Stamp(now);
        return;
    }
    Settings().LastUpdateCheck = now;
    Settings().Save();
}

}  // namespace

// The steps hold prompts by reference, so prompts must outlive them; lockFile is copied into the
// function.
TInternetUpdateSteps DefaultInternetUpdateSteps(IUpdatePrompts& prompts,
                                                const std::string& lockFile) {
    TInternetUpdateSteps steps;
    steps.ProgramUpdate = [&prompts, lockFile](bool force, bool noPrompt) {
        return RunProgramUpdate(force, noPrompt, prompts, lockFile);
    };
    steps.NewsUpdate = [&prompts](TBrand& brand) { return RunNewsUpdate(brand, prompts); };
    return steps;
}

// Outcomes are combined with "or": a declined program update (0x10) followed by fresh news (0x02)
// returns 0x12.
uint8_t CheckForUpdates(bool force, bool noPrompt, bool newsOnly,
                        const TInternetUpdateSteps& steps) {
    // After "Configure..." the question is put again, because the settings may now allow the
    // connection.
    for (;;) {
        const int32_t allowed = CheckInternetAllowed(kUpdateReasonText);
        if (allowed == InternetAllowed) break;
        // "Configure..." opened the settings; anything else is no.
        if (allowed != InternetDeniedConfigure) return kUpdateCheckFailed;
    }
    if (!EnsureInternetConnection(kUpdateReasonText, false)) return kUpdateCheckFailed;

    uint8_t result = 0;
    if (!newsOnly) {
        StartupLog("Checking for program updates.");
        const TProgramUpdateStatus status = steps.ProgramUpdate(force, noPrompt);
        StartupLog("Status = " + ProgramUpdateStatusName(status));
        // Both cases leave before the news and before the stamp, so the last-check time stays as
        // it was.
        if (status == usUpdated) return kUpdateInstallerStarted;
        if (status == usIncomplete) return kUpdateIncomplete;
        if (status == usUnwanted) result |= kUpdateDeclined;
        if (status == usCheckFailed) result |= kUpdateCheckFailed;
    }
    std::vector<TBrand> copies;
    TBrandList* brands = steps.Brands ? nullptr : BrandList();
    // Flags set on these copies end with this function; the caller learns of them through
    // NewsArrived and the brand's index.
    if (steps.Brands) copies = *steps.Brands;
    const int32_t count = brands ? brands->Count() : static_cast<int32_t>(copies.size());
    for (int32_t i = 0; i < count; ++i) {
        TBrand& brand = brands ? brands->GetBrand(i) : copies[static_cast<size_t>(i)];
        StartupLog("Checking news status for " + brand.Name);
        // A flag left from an earlier run must not be announced again, so only a change from false
        // to true counts.
        const bool before = brand.NewsArrived;
        const TNewsStatus status = steps.NewsUpdate(brand);
        StartupLog("Status = " + NewsStatusName(status));
        if (brand.NewsArrived && !before && steps.NewsArrived) steps.NewsArrived(i);
        // The flag is tested besides the status because news can arrive while the start page
        // fails, which answers nsIncomplete.
        if (status == nsUpdated || (brand.NewsArrived && !before)) result |= kUpdateNewsArrived;
    }
    if (!newsOnly) {
        StartupLog("Checking catalog status.");
        if (!steps.CatalogUpdate) {
            StartupLog(kStepSkippedLine);
        } else {
            const TCatalogStatus status = steps.CatalogUpdate();
            StartupLog("Status = " + CatalogStatusName(status));
            if (status == csUpdated) result |= kUpdateCatalogFetched;
        }
    }
    if (steps.CommunityCounts)
        steps.CommunityCounts();
    else
        StartupLog(std::string("Community document counts:") + kStepSkippedLine);
    // A run that got this far is stamped, even when the program check failed: else every start
    // would run it again.
    if (!newsOnly) StampCheck(steps);
    return result;
}

uint8_t AutoCheckForUpdates(bool restarted, bool newsOnly, bool shiftHeld,
                            const TInternetUpdateSteps& steps) {
    TSettings& settings = Settings();
    if (shiftHeld || settings.ConnectionType == 3) return 0;
    if (!restarted) {
        if (!settings.CheckUpdates) return 0;
        // Only whole days count: 6 days and 23 hours give 6, which is still below an interval of
        // 7.
        const auto days =
            std::chrono::floor<std::chrono::days>(steps.Now() - settings.LastUpdateCheck).count();
        if (days < settings.UpdateInterval) return 0;
    }
    switch (ConfirmInternetConnection(kUpdateReasonText, settings.UpdateInterval, true)) {
        case ConnectionConfirmed:
            // After a restart the interval test is passed over and the program step is told not to
            // prompt.
            return CheckForUpdates(false, restarted, newsOnly, steps);
        case ConnectionSkipInterval:
            // Stamping without a check makes the interval start anew from now.
            StampCheck(steps);
            return 0;
        default:
            return 0;
    }
}

}  // namespace orinthe
