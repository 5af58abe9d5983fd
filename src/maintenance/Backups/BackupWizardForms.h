// The "Create Backup" and "Restore Wizard" dialogs over the wizard base, and the borderless
// "Restoring Data" window of the start after a restore. The page logic is in
// maintenance/Backups/Core/BackupWizards; these windows show it and pass the input on.
//
// A page's long work (zipping, copying, extracting) runs on a worker thread under the busy box;
// the buttons wait (Cancel and closing the window too), and the result comes back to the GUI
// thread from the event loop.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "maintenance/Backups/Core/BackupWizards.h"
#include "shell/Dialogs/BaseWizards.h"
#include "shell/Dialogs/ProgressDialogs.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace orinthe {

class IShell;

// The wizards' host: the work on a worker, the questions as message boxes.
class TWizardWorkHost : public IBackupWizardHost {
  public:
    ~TWizardWorkHost() override;
    void Attach(TBaseWizard* wizard) { FWizard = wizard; }
    bool Working() const { return FWorking; }
    // Waits for a work still running (the wizard goes away).
    void Join();

    void StartWork(const std::string& busyText, std::function<std::string()> work,
                   std::function<void(const std::string& message)> done) override;
    void StartLookUp(const std::string& busyText, std::function<std::string()> work,
                     std::function<void(const std::string& message)> done) override;
    // A look-up runs: the wizard's Cancel stays on and stops it.
    bool LookingUp() const { return FWorking && FLookUp; }
    // Stops the look-up (its transfers end within a second), waits for it and forgets its Done.
    void StopLookUp();
    void ShowMessage(const std::string& text) override;
    bool Confirm(const std::string& text) override;
    void GoNext() override;
    void PageChanged() override {
        if (OnPageChanged) OnPageChanged();
    }
    // The wizard's own page refresh.
    std::function<void()> OnPageChanged;

  private:
    QPointer<TBaseWizard> FWizard;
    void Start(const std::string& busyText, std::function<std::string()> work,
               std::function<void(const std::string& message)> done, bool lookUp);

    std::thread FWorker;
    bool FWorking = false;
    bool FLookUp = false;
    // The running work's stop; a stopped work's Done does not run.
    std::shared_ptr<std::atomic<bool>> FStop;
    std::unique_ptr<TBusyToken> FBusy;
};

// The check list of the backup groups with "Select All", "Select None" and the description.
class TGroupCheckPage : public QWidget {
  public:
    // Changed runs after every change of the checks.
    TGroupCheckPage(const QString& label, TGroupChecks& checks, std::function<void()> changed,
                    QWidget* parent = nullptr);
    // Shows the items of the checks again.
    void Refresh();
    QListWidget* List() const { return FList; }
    QLabel* Description() const { return FDescription; }
    QPushButton* SelectAllButton() const { return FAll; }
    QPushButton* SelectNoneButton() const { return FNone; }

  private:
    TGroupChecks& FChecks;
    std::function<void()> FChanged;
    QListWidget* FList;
    QLabel* FDescription;
    QPushButton* FAll;
    QPushButton* FNone;
    bool FRefreshing = false;
};

// Holds what the wizard base needs before it is made.
struct TBackupWizardParts {
    TWizardWorkHost Host;
    TBackupWizardSteps Steps{Host};
};

class TBackupWizard : private TBackupWizardParts, public TBaseWizard {
  public:
    explicit TBackupWizard(QWidget* parent = nullptr);
    ~TBackupWizard() override;
    TBackupWizardSteps& Steps() { return TBackupWizardParts::Steps; }
    TGroupCheckPage* ContentsPage() const { return FContents; }
    QLineEdit* TargetPath() const { return FTarget; }
    QLabel* WrittenLabel() const { return FWritten; }

  protected:
    // Not while a page's work runs.
    void reject() override;

  private:
    void PageChanged();

    TGroupCheckPage* FContents = nullptr;
    QLineEdit* FTarget = nullptr;
    QLabel* FWritten = nullptr;
};

struct TRestoreWizardParts {
    explicit TRestoreWizardParts(std::function<void()> restart) : Steps(Host, std::move(restart)) {}
    TWizardWorkHost Host;
    TRestoreWizardSteps Steps;
};

class TRestoreWizard : private TRestoreWizardParts, public TBaseWizard {
  public:
    // Restart: what Finish asks of the main window.
    explicit TRestoreWizard(std::function<void()> restart, QWidget* parent = nullptr);
    ~TRestoreWizard() override;
    TRestoreWizardSteps& Steps() { return TRestoreWizardParts::Steps; }
    QLineEdit* SourcePath() const { return FSource; }
    QListWidget* FileList() const { return FFiles; }
    QLabel* RestoreLabel() const { return FRestoring; }
    TGroupCheckPage* ContentPage() const { return FContent; }

  protected:
    void reject() override;

  private:
    void PageChanged();

    QLineEdit* FSource = nullptr;
    QListWidget* FFiles = nullptr;
    QLabel* FRestoring = nullptr;
    TGroupCheckPage* FContent = nullptr;
};

// Opens the wizards (not modal to the event loop: they open over the main window and free
// themselves when closed).
void ShowBackupWizard(QWidget* parent);
void ShowRestoreWizard(QWidget* parent, IShell& shell);

inline constexpr const char* kRestoringDataCaption = "Restoring Data";
inline constexpr const char* kRestoringDataText = "Restoring data files. One moment please...";

// The borderless window of the restore at start-up; it paints itself at every step, since it
// is shown before the event loop runs.
class TRestoringDataWindow : public QWidget {
  public:
    TRestoringDataWindow();
    void SetProgress(int64_t step, int64_t steps);
    QProgressBar* ProgressBar() const { return FProgress; }

  private:
    QProgressBar* FProgress;
};

}  // namespace orinthe
