/*
 * Carries the page logic of the backup and restore wizards. A page with long work answers false
 * from ValidatePage and passes two closures to the host: one that works on copied input, and one
 * that takes the result back into the members. On success WorkDone sets a flag and calls GoNext;
 * the second ValidatePage finds the flag through TakePageWorkDone and lets the page go. Results
 * travel between the closures in shared_ptr objects, so the worker does not write to page state.
 * InitWizard has to run first, since it loads the starting path that the pages check.
 */
#include "maintenance/Backups/Core/BackupWizards.h"

#include <filesystem>

#include "foundation/Settings/DataPaths.h"
#include "foundation/Text/UserDates.h"
#include "maintenance/Backups/Core/BackupTypes.h"
#include "maintenance/Backups/Core/BackupUtils.h"
#include "maintenance/Backups/Core/Backups.h"
#include "platform/Files.h"

namespace orinthe {

namespace fs = std::filesystem;

// TGroupChecks ---------------------------------------------------------------------------------

void TGroupChecks::Reset(std::vector<int32_t> groups) {
    // Each group starts checked and the first one is selected. An empty list selects -1, for which
    // SelectedDescription answers an empty text.
    FItems.clear();
    for (int32_t group : groups) FItems.push_back({group, true});
    FSelected = FItems.empty() ? -1 : 0;
}

void TGroupChecks::SetChecked(size_t item, bool checked) {
    // An index past the end is ignored.
    if (item < FItems.size()) FItems[item].Checked = checked;
}

void TGroupChecks::CheckAll(bool checked) {
    for (auto& item : FItems) item.Checked = checked;
}

bool TGroupChecks::AnyChecked() const {
    for (const auto& item : FItems)
        if (item.Checked) return true;
    // An empty list counts as nothing checked, which keeps Next disabled while the restore wizard
    // is still reading a backup's groups.
    return false;
}

// Answers table indexes, not list positions: items for groups 2, 4 and 5 with 4 unchecked give {2,
// 5}.
std::vector<int32_t> TGroupChecks::CheckedGroups() const {
    std::vector<int32_t> groups;
    for (const auto& item : FItems)
        if (item.Checked) groups.push_back(item.Group);
    return groups;
}

std::string TGroupChecks::SelectedDescription() const {
    if (FSelected < 0 || FSelected >= static_cast<int32_t>(FItems.size())) return "";
    // FSelected is a position in the list, and the group found there is the index into the text
    // table. With groups {2, 5} and FSelected 1 the text is that of group 5.
    return kBackupGroupStrs[FItems[static_cast<size_t>(FSelected)].Group].Description;
}

std::string BackupDateText(std::chrono::system_clock::time_point date) {
    return FormatShortDateLongTime(date);
}

std::string BackupListText(const TBackupFileEntry& entry) {
    return BackupDateText(entry.Date) + " (" + ExtractFileNamePart(entry.FileName) + ")";
}

namespace {

std::vector<int32_t> AllGroups() {
    std::vector<int32_t> groups;
    for (int32_t group = 0; group < kBackupGroupCount; ++group) groups.push_back(group);
    return groups;
}

}  // namespace

std::function<std::string()> CatchWorkErrors(std::function<std::string()> work) {
    // The closure owns the work, so it can run after the caller has returned.
    return [work = std::move(work)]() -> std::string {
        try {
            return work();
        } catch (const std::exception& e) {
            // An exception with an empty text must not yield an empty message, because WorkDone
            // would take that for success and leave the page.
            return *e.what() ? std::string(e.what()) : std::string("Unknown error");
        } catch (...) {
            return "Unknown error";
        }
    };
}

// TWorkWizardSteps -----------------------------------------------------------------------------

bool TWorkWizardSteps::TakePageWorkDone() {
    // Reading the flag clears it, so it lets one leave through. If the user comes back to the page
    // and presses Next again, the work runs anew with the current choices.
    const bool done = FPageWorkDone;
    FPageWorkDone = false;
    return done;
}

void TWorkWizardSteps::WorkDone(const std::string& message) {
    if (!message.empty()) {
        // The flag stays false after a failure, so the next press of Next starts the work again.
        FHost.ShowMessage(message);
        return;
    }
    // Must be set before GoNext: the host then asks ValidatePage again, and without the flag that
    // would start the same work a second time.
    FPageWorkDone = true;
    FHost.GoNext();
}

// TBackupWizardSteps ---------------------------------------------------------------------------

TBackupWizardSteps::TBackupWizardSteps(IBackupWizardHost& host)
    : TWorkWizardSteps(3, host), FWork(std::make_unique<TBackupWork>()) {}

TBackupWizardSteps::~TBackupWizardSteps() = default;

// Offers all groups checked and the folder that was stored when a backup wizard was last finished.
void TBackupWizardSteps::InitWizard() {
    FGroups.Reset(AllGroups());
    FTargetPath = ReadBackupLocation().LastPath;
}

bool TBackupWizardSteps::CanGoNext(int32_t page) {
    if (page == ContentsPage) return FGroups.AnyChecked();
    if (page == TargetPage) return !FTargetPath.empty();
    return true;
}

int32_t TBackupWizardSteps::GetNextPage(int32_t page, TWizardDirection direction) {
    // The backup is written: there is no way back from the summary.
    if (page == SummaryPage && direction == TWizardDirection::wdBack) return kWizardNoPage;
    return TWizardNavigator::GetNextPage(page, direction);
}

// Runs twice for a page with work: the first call starts it and answers false, the second takes
// the flag and answers true. The contents page builds the zips that the target page then copies,
// so that order must stay.
bool TBackupWizardSteps::ValidatePage(int32_t page) {
    if (page == SummaryPage || TakePageWorkDone()) return true;
    auto done = [this](const std::string& message) { WorkDone(message); };
    if (page == ContentsPage) {
        // A copy, taken on the GUI thread, so that the worker does not read the check list while
        // the page may use it.
        const std::vector<int32_t> groups = FGroups.CheckedGroups();
        // The worker gets a bare pointer while FWork keeps ownership, so this object must outlive
        // the running work.
        TBackupWork* work = FWork.get();
        FHost.StartWork("Creating files...", CatchWorkErrors([work, groups] {
                            work->BuildZips(groups);
                            return std::string();
                        }),
                        done);
        return false;
    }
    const std::string folder = FTargetPath;
    // The question is asked here because CopyToTarget runs off the GUI thread, where no dialog may
    // open. That is also why it gets nullptr for its own confirmation below.
    if (!platform::FolderExists(platform::WithTrailingSlash(folder)) &&
        FHost.Confirm(kCreatePathText)) {
        // The error code keeps create_directories from throwing for a file system error; the
        // folder test that follows decides whether it worked.
        std::error_code error;
        fs::create_directories(folder, error);
    }
    // Covers a refused question as well as a failed creation. The page stays so that another path
    // can be entered.
    if (!platform::FolderExists(platform::WithTrailingSlash(folder))) {
        FHost.ShowMessage(kUnusablePathText);
        return false;
    }
    TBackupWork* work = FWork.get();
    // Read before the work starts, so the date in the file name is that of the click and the clock
    // function is not called from the worker.
    const auto now = Now();
    // Shared by both closures: the worker fills it, and the completion reads it after the worker
    // has ended.
    auto written = std::make_shared<std::string>();
    FHost.StartWork("Copying file...", CatchWorkErrors([work, folder, now, written] {
                        return work->CopyToTarget(folder, nullptr, now, *written);
                    }),
                    [this, written](const std::string& message) {
                        // Stored before WorkDone, because WorkDone moves on to the summary page.
                        // After a failure the former value stays.
                        if (message.empty()) FWrittenFile = *written;
                        WorkDone(message);
                    });
    return false;
}

// The folder is remembered on Finish, not when it is typed; both wizards read it back in
// InitWizard.
void TBackupWizardSteps::FinishClick() {
    TBackupLocation location;
    location.LastPath = FTargetPath;
    WriteBackupLocation(location);
}

// TRestoreWizardSteps --------------------------------------------------------------------------

TRestoreWizardSteps::TRestoreWizardSteps(IBackupWizardHost& host, std::function<void()> restart)
    : TWorkWizardSteps(4, host), FRestart(std::move(restart)) {}

void TRestoreWizardSteps::InitWizard() {
    FBackups.clear();
    FSourcePath = ReadBackupLocation().LastPath;
}

// The pointer leads into FBackups and is valid until the next scan replaces that list.
const TBackupFileEntry* TRestoreWizardSteps::ChosenBackup() const {
    // With a single backup the index is not consulted, since the selection page may have been
    // skipped.
    if (FBackups.size() == 1) return &FBackups[0];
    if (FSelectedBackup < 0 || FSelectedBackup >= static_cast<int32_t>(FBackups.size()))
        return nullptr;
    return &FBackups[static_cast<size_t>(FSelectedBackup)];
}

std::string TRestoreWizardSteps::RestoringText() const {
    const TBackupFileEntry* chosen = ChosenBackup();
    return chosen ? BackupListText(*chosen) : "";
}

void TRestoreWizardSteps::PageShown(int32_t page) {
    // Preselects the first entry, so Next is allowed without a click in the list.
    if (page == SelectPage && FSelectedBackup < 0 && !FBackups.empty()) FSelectedBackup = 0;
    if (page != ContentPage) return;
    // Emptied before the work starts: CanGoNext then refuses the page until the groups of the
    // chosen backup have arrived, and groups of a backup chosen earlier cannot be used.
    FGroups.Reset({});
    const TBackupFileEntry* chosen = ChosenBackup();
    if (!chosen) return;
    // The name is copied because the worker must not reach into FBackups through the pointer.
    const std::string file = chosen->FileName;
    auto groups = std::make_shared<std::vector<int32_t>>();
    FHost.StartWork(kOpeningBackupText, CatchWorkErrors([file, groups] {
                        *groups = ListBackupGroups(file);
                        return std::string();
                    }),
                    [this, groups](const std::string& message) {
                        if (!message.empty()) {
                            // The group list stays empty here, so Next stays disabled and the user
                            // has to go back to choose another backup.
                            FHost.ShowMessage(message);
                            return;
                        }
                        // The list must be filled before PageChanged, which makes the host show
                        // it.
                        FGroups.Reset(std::move(*groups));
                        FHost.PageChanged();
                    });
}

bool TRestoreWizardSteps::CanGoNext(int32_t page) {
    if (page == SourcePage) return !FSourcePath.empty();
    if (page == SelectPage) return ChosenBackup() != nullptr;
    if (page == ContentPage) return FGroups.AnyChecked();
    return true;
}

int32_t TRestoreWizardSteps::GetNextPage(int32_t page, TWizardDirection direction) {
    const bool forward = direction == TWizardDirection::wdForward;
    // The files are already extracted on the summary page, so there is no page to go back to.
    if (page == SummaryPage && !forward) return kWizardNoPage;
    // With one backup found, a step that would land on page 1 goes from 0 to 2, and on the way
    // back from 2 to 0.
    int32_t next = TWizardNavigator::GetNextPage(page, direction);
    // One backup: nothing to choose, in either direction.
    if (next == SelectPage && !ShowBackupSelection(FBackups.size()))
        next = forward ? ContentPage : SourcePage;
    return next;
}

bool TRestoreWizardSteps::ValidatePage(int32_t page) {
    if (page == SourcePage) {
        if (TakePageWorkDone()) return true;
        const std::string source = FSourcePath;
        auto found = std::make_shared<std::vector<TBackupFileEntry>>();
        FHost.StartWork(kScanningBackupsText, CatchWorkErrors([source, found] {
                            *found = ScanBackupSource(source);
                            // Finding nothing is reported like a failure: the message is shown and
                            // the source page stays.
                            return found->empty() ? std::string(kNoBackupFilesText)
                                                  : std::string();
                        }),
                        [this, found](const std::string& message) {
                            // Replaced after a failure too, so no backups of a former folder
                            // remain. It must happen before WorkDone, as GoNext needs the new
                            // count to decide whether the selection page is skipped.
                            FBackups = std::move(*found);
                            FSelectedBackup = FBackups.empty() ? -1 : 0;
                            WorkDone(message);
                        });
        return false;
    }
    // The flag is tested, and so cleared, for the content page alone; the selection and summary
    // pages have no work and may be left at once.
    if (page != ContentPage || TakePageWorkDone()) return true;
    const TBackupFileEntry* chosen = ChosenBackup();
    if (!chosen) return false;
    const std::string file = chosen->FileName;
    const std::vector<int32_t> groups = FGroups.CheckedGroups();
    auto extracted = std::make_shared<std::vector<std::string>>();
    FHost.StartWork("Restoring files...", CatchWorkErrors([file, groups, extracted] {
                        *extracted = ExtractBackupGroups(file, groups);
                        return std::string();
                    }),
                    [this, extracted](const std::string& message) {
                        // Taken over on success, so a failed extraction leaves the former list
                        // untouched.
                        if (message.empty()) FExtracted = *extracted;
                        WorkDone(message);
                    });
    return false;
}

void TRestoreWizardSteps::FinishClick() {
    // An empty function is allowed; Finish then does nothing more.
    if (FRestart) FRestart();
}

}  // namespace orinthe
