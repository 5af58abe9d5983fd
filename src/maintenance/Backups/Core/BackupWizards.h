// The page logic of the "Create Backup" and "Restore Wizard" dialogs, without a window: which
// page follows which, when Next is allowed, the texts of each page, the group checks and their
// descriptions, and the work a page asks for before it is left. The dialogs
// (maintenance/Backups/BackupWizardForms) show what these hold and pass the user's input in.
//
// A page whose work is long (zipping, copying, extracting) is not left at once: ValidatePage
// hands the work to the host, which runs it off the GUI thread, and answers false; when the work
// succeeded the host is told to go on (GoNext), and the page is then left without running it
// again. A failed work shows its message and the page stays.
//
// There are no floppy drives here: the target and the source are always a folder ("Other
// path").
//
// Thread-safety: GUI thread; the work the host runs touches only the backup work object and the
// files, never the page state.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maintenance/Backups/Core/Restores.h"
#include "shell/Dialogs/Core/WizardNavigators.h"

namespace orinthe {

class TBackupWork;

// What the wizards ask of their window.
class IBackupWizardHost {
  public:
    virtual ~IBackupWizardHost() = default;
    // Runs Work off the GUI thread under the busy text; Done gets, on the GUI thread, the message
    // Work answered or the message of its exception (empty when it worked). The wizard's buttons
    // wait meanwhile.
    virtual void StartWork(const std::string& busyText, std::function<std::string()> work,
                           std::function<void(const std::string& message)> done) = 0;
    // A work that only asks a server: Cancel, Escape or the close box stop it (its transfers end,
    // Done never runs) and end the wizard.
    virtual void StartLookUp(const std::string& busyText, std::function<std::string()> work,
                             std::function<void(const std::string& message)> done) {
        StartWork(busyText, std::move(work), std::move(done));
    }
    virtual void ShowMessage(const std::string& text) = 0;
    // OK and Cancel; true for OK.
    virtual bool Confirm(const std::string& text) = 0;
    // Leaves the page as the Next button would, now that its work is done.
    virtual void GoNext() = 0;
    // Shows the current page afresh: what it lists came in after it was shown.
    virtual void PageChanged() {}
};

struct TWizardPageText {
    const char* Title;
    const char* Info;
};

// A group of the check list: its table index, caption and check.
struct TGroupCheck {
    int32_t Group = 0;
    bool Checked = true;
};

// The check list both wizards share: "Select All", "Select None", the selected item's
// description.
class TGroupChecks {
  public:
    void Reset(std::vector<int32_t> groups);
    const std::vector<TGroupCheck>& Items() const { return FItems; }
    void SetChecked(size_t item, bool checked);
    void CheckAll(bool checked);
    bool AnyChecked() const;
    std::vector<int32_t> CheckedGroups() const;
    // The selected item (-1 none) and the description shown for it (empty for none).
    void Select(int32_t item) { FSelected = item; }
    int32_t Selected() const { return FSelected; }
    std::string SelectedDescription() const;

  private:
    std::vector<TGroupCheck> FItems;
    int32_t FSelected = -1;
};

// The date and time of a backup as the lists show them: the user's short date and long time,
// in local time.
std::string BackupDateText(std::chrono::system_clock::time_point date);
// A backup in the list of backups: its date and, since two may share one, its file's name.
std::string BackupListText(const TBackupFileEntry& entry);

// Runs a page's work and turns whatever it raises into a failure message; an empty message
// means success, so an error without text reads "Unknown error".
std::function<std::string()> CatchWorkErrors(std::function<std::string()> work);

// What both wizards share: the host, and the page whose work succeeded and may now be left.
class TWorkWizardSteps : public TWizardNavigator {
  public:
    TWorkWizardSteps(int32_t pageCount, IBackupWizardHost& host)
        : TWizardNavigator(pageCount), FHost(host) {}

  protected:
    // True once after the page's work succeeded.
    bool TakePageWorkDone();
    // Shows the work's message, or goes on to the next page.
    void WorkDone(const std::string& message);

    IBackupWizardHost& FHost;

  private:
    bool FPageWorkDone = false;
};

inline constexpr const char* kScanningBackupsText = "Scanning for files...";
inline constexpr const char* kOpeningBackupText = "Opening backup file...";
inline constexpr const char* kBackupWizardCaption = "Create Backup";
inline constexpr const char* kBackupWizardHeading = "Backup Your Data";
inline constexpr const char* kBackupContentsLabel =
    "Place a check next to the items you would like to include in this backup.";
inline constexpr const char* kBackupTargetLabel =
    "Select where you would like to store this backup file.";
inline constexpr const char* kBackupDoneLabel = "Your program data has been backed up.";
inline constexpr const char* kBackupBrowseText = "Select where to store this backup data.";

class TBackupWizardSteps : public TWorkWizardSteps {
  public:
    enum TPage : int32_t { ContentsPage = 0, TargetPage = 1, SummaryPage = 2 };
    static constexpr TWizardPageText kPageTexts[] = {
        {"Select Backup Contents", "Select what items you would like to include in this backup."},
        {"Select Backup Location", "Select a destination for the backup data."},
        {"Backup Completed", ""},
    };

    explicit TBackupWizardSteps(IBackupWizardHost& host);
    // Removes the group zips and the outer zip.
    ~TBackupWizardSteps() override;

    TGroupChecks& Groups() { return FGroups; }
    const std::string& TargetPath() const { return FTargetPath; }
    void SetTargetPath(const std::string& path) { FTargetPath = path; }
    // The backup file written, once the copy succeeded.
    const std::string& WrittenFile() const { return FWrittenFile; }
    // On the summary page Back and Cancel are hidden.
    bool HidesBackAndCancel() const { return Current() == SummaryPage; }
    // The clock of the backup's name (tests set it).
    std::function<std::chrono::system_clock::time_point()> Now = [] {
        return std::chrono::system_clock::now();
    };

    void InitWizard() override;
    bool CanGoNext(int32_t page) override;
    int32_t GetNextPage(int32_t page, TWizardDirection direction) override;
    bool ValidatePage(int32_t page) override;
    void FinishClick() override;

  private:
    std::unique_ptr<TBackupWork> FWork;
    TGroupChecks FGroups;
    std::string FTargetPath;
    std::string FWrittenFile;
};

inline constexpr const char* kRestoreWizardCaption = "Restore Wizard";
inline constexpr const char* kRestoreSelectLabel =
    "Select a drive or path where Orinthe can find backup data.";
inline constexpr const char* kRestoreListLabel =
    "Select which backup to restore. Newest backups are listed first.";
inline constexpr const char* kRestoreItemsLabel = "Select which items to restore";
inline constexpr const char* kRestoreRestartLabel =
    "Orinthe must now restart in order to load the newly restored data files.";
inline constexpr const char* kRestoreFinishLabel = "Click the Finish button to restart Orinthe.";
inline constexpr const char* kRestoreBrowseText =
    "Select a folder that contains Orinthe backup data.";

class TRestoreWizardSteps : public TWorkWizardSteps {
  public:
    enum TPage : int32_t { SourcePage = 0, SelectPage = 1, ContentPage = 2, SummaryPage = 3 };
    static constexpr TWizardPageText kPageTexts[] = {
        {"Select Restore Source", "Find a list of backup data files."},
        {"Select Backup", "Select which backup to restore."},
        {"Select Restore Items", "Select which items you want restored."},
        {"Restore Completed", ""},
    };

    // Restart asks the main window to close everything and start again (on Finish).
    TRestoreWizardSteps(IBackupWizardHost& host, std::function<void()> restart);

    const std::string& SourcePath() const { return FSourcePath; }
    void SetSourcePath(const std::string& path) { FSourcePath = path; }
    const std::vector<TBackupFileEntry>& Backups() const { return FBackups; }
    // The backup chosen in the list (-1 none); the only one when there is one.
    void SelectBackup(int32_t index) { FSelectedBackup = index; }
    int32_t SelectedBackup() const { return FSelectedBackup; }
    // The text of the "Restoring:" label on the content page.
    std::string RestoringText() const;
    TGroupChecks& Groups() { return FGroups; }
    bool HidesBackAndCancel() const { return Current() == SummaryPage; }
    // The groups' zips "restore.dat" lists, once the extraction succeeded.
    const std::vector<std::string>& Extracted() const { return FExtracted; }

    void InitWizard() override;
    void PageShown(int32_t page) override;
    bool CanGoNext(int32_t page) override;
    int32_t GetNextPage(int32_t page, TWizardDirection direction) override;
    bool ValidatePage(int32_t page) override;
    void FinishClick() override;

  private:
    const TBackupFileEntry* ChosenBackup() const;

    std::function<void()> FRestart;
    std::string FSourcePath;
    std::vector<TBackupFileEntry> FBackups;
    int32_t FSelectedBackup = -1;
    TGroupChecks FGroups;
    std::vector<std::string> FExtracted;
};

}  // namespace orinthe
