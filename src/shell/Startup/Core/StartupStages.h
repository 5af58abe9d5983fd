// The program's start-up in three stages. Stage 0 runs when the main window is made (caption,
// start-up log, folders, application log, a pending data restore, settings, brands, servers) and
// posts stage 1; stage 1 creates the program-wide managers in their fixed order, chooses the
// start-up activity and shows the main window, then posts stage 2; stage 2 makes the last touches,
// asks about downloaded books, posts the desktop load and runs the start-up activity, and posts
// the start-up checks behind the load: the automatic update check (on its worker) and the
// special offers, which never hold back the window or the first page.
//
// TStartupSequencer holds the steps of every stage in order. Each step writes its line to
// "startup.log" before it runs. A step that another part of the program carries out has a key
// (TStartupStep), so that a wrong name fails to compile; until that part gives it its work
// (Provide) it writes its line (or its name, when it has no line) and then "  (not available)",
// and is skipped. A step whose work is done elsewhere is only its line. Stages 0 and 1 stop at the
// first failure (shown, then the program ends); every step of stage 2 is guarded on its own, so one
// failing step does not keep back the desktop load.
//
// The rules the stages apply (start-up actions and activities, the restart brand rule, the
// install identifier, "bibleserver.ini", the desktop-load hold, offers due, downloaded books)
// are free functions and small classes here, tested without a window.
//
// Thread-safety: GUI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/UserPrompts.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Settings/GlobalSettings.h"
#include "shell/Content/Core/ContentServices.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CurrentUsers.h"

namespace orinthe {

class IContentServiceSource;
class IPropertyStream;
class IShell;
class TBrandList;
class TCurrentUser;
class TLibraryManager;
struct TBrand;

// Bits of the automatic update check's result.
inline constexpr uint8_t urProgramUpdated = 0x01;
inline constexpr uint8_t urNewsDownloaded = 0x02;
inline constexpr uint8_t urCatalogUpdated = 0x04;
inline constexpr uint8_t urUpdateDeclined = 0x10;
inline constexpr uint8_t urUpdateIncomplete = 0x20;
// The program check could not run: never "up to date".
inline constexpr uint8_t urCheckFailed = 0x40;

inline constexpr const char* kNotAvailableLine = "  (not available)";
inline constexpr const char* kRestoreFileName = "restore.dat";
inline constexpr const char* kFailedRestoreFileName = "restore.dat.failed";
inline constexpr const char* kBibleServerFileName = "bibleserver.ini";
inline constexpr const char* kLibraryDiscMarker = "orinthe.dat";
inline constexpr const char* kNoDailyDevotional = "There is no daily devotional in your library.";

// Steps ----------------------------------------------------------------------------------------

// The steps other parts of the program carry out.
enum class TStartupStep : uint8_t {
    ssInitFontManager,
    ssInitURLs,
    ssInitBookmarks,
    ssInitSmartLinks,
    ssInitStrongsMap,
    ssInitDownloadManager,
    ssInitToolbarManager,
    ssInitHighlighting,
    ssInitToolBars,
    ssCreateMainToolbar,
    ssCreateNavigator,
    ssCreateCommunityPages,
    ssApplyDesktopView,
    ssLoadDesktopSettings,
    ssTextSize,
};

class TStartupSequencer {
  public:
    struct TStep {
        int32_t Stage = 0;
        std::optional<TStartupStep> Key;  // set for a step another part provides
        std::string Name;                 // for the log and the command guard
        std::string Line;                 // written before the step runs; may be empty
        std::function<void()> Run;
        bool LineOnly = false;  // the work is done elsewhere: only the line is written
    };

    // Appends a step of the stages' own to its stage.
    void Add(int32_t stage, const std::string& name, const std::string& line,
             std::function<void()> run);
    // Appends a step that another part provides; without Run it is not available yet.
    void Add(int32_t stage, TStartupStep key, const std::string& name, const std::string& line,
             std::function<void()> run = nullptr);
    // Appends the line of work done elsewhere.
    void AddLine(int32_t stage, const std::string& line);
    // Gives the step its work. Raises EInternalException when the step is not registered.
    void Provide(TStartupStep key, std::function<void()> run);
    bool IsAvailable(TStartupStep key) const;
    const std::vector<TStep>& Steps() const { return FSteps; }

    // Runs the steps of the stage in order until one calls Stop. With GuardEach each step runs
    // through the command guard and a failure goes on with the next step; otherwise the first
    // exception leaves Run.
    void Run(int32_t stage, bool guardEach);
    // Ends the running stage after the current step; a paused stage does not go on.
    void Stop() {
        FStopped = true;
        FPausedAt = -1;
    }
    // Ends the running stage after the current step, to go on with the step after it at Resume
    // (a step whose work finishes later, off the GUI thread).
    void Pause() { FPausing = true; }
    bool Paused() const { return FPausedAt >= 0; }
    // Runs the rest of the paused stage as Run would; nothing when no stage is paused.
    void Resume(bool guardEach);

  private:
    TStep* Find(TStartupStep key);
    void RunFrom(int32_t stage, size_t first, bool guardEach);
    std::vector<TStep> FSteps;
    bool FStopped = false;
    bool FPausing = false;
    int32_t FPausedStage = 0;
    int64_t FPausedAt = -1;  // the step after the pause
};

// Rules ----------------------------------------------------------------------------------------

// The resource folder below the program folder that the switch "r" names.
inline constexpr const char* kResourceSwitch = "r";
inline constexpr const char* kDefaultResourceLibrary = "resources";
// The value of the switch "r", default "resources".
std::string ResourceLibrary();
// The program folder followed by the resource folder, ending with "/". Raises
// EInternalException for a name that leaves the program folder (empty, absolute, "..").
std::string ResourceLibraryPath();

// The category buttons of the main toolbar: row i is the button whose tag is i.
struct TCategoryButton {
    const char* Button;
    const char* Category;
};
inline constexpr TCategoryButton kCategoryButtons[] = {
    {"BibleBtn", "Bibles"},
    {"CommentaryBtn", "Commentaries"},
    {"DictionaryBtn", "Dictionaries & Encyclopedias"},
    {"WordStudyBtn", "Word Studies"},
    {"TopicsBtn", "Topics"},
    {"MapsBtn", "Maps & Atlases"},
};
// Whether the library lists at least one installed book of the category.
bool CategoryHasBooks(const TLibraryManager& library, const std::string& category);

// The activity of a start-up action other than saShowDawnpage: "", "dd", "discuss", "brp".
std::string StartupActionActivity(TStartupAction action);

// Steps 36 and 37 of stage 1: saShowDawnpage when news were downloaded, else the stored action.
// A restart without a "brand" switch value with exactly two brands makes the brand whose
// identifier is not 100 active; with more than two it starts in the library. An empty brand list
// raises EInternalException.
TStartupAction ChooseStartupAction(uint8_t updateResult, TStartupAction stored, bool restarted,
                                   bool brandSwitchGiven, TBrandList& brands);

enum class TActivityKind {
    akNone,
    akRead,
    akReadingPlanner,
    akDailyDevotional,
    akDiscuss,
    akCommunity,
    akVideos,
    akShop,
    akExit,
    akUpdate,
    akOpenBook,
    akProduct,
};

struct TActivityCommand {
    TActivityKind Kind = TActivityKind::akNone;
    std::string Params;   // akOpenBook: the text from the sixth character on (at most 255)
    int32_t Product = 0;  // akProduct: above 0
};

// The start-up activity, compared without regard to case; the first matching row wins.
TActivityCommand ParseStartupActivity(const std::string& activity);
// "pub=2&book=7" and the like: the two numbers (0 when missing or not a number).
TBookID ParseBookParams(const std::string& params);
// The dated book of the activity "dd": (0,40) when it is a date-indexed book with a file, else
// the first library book with a book number above 0, a file and the type btDateIndexed; null.
TLibraryBookPtr FindDailyDevotional(const TLibraryBookList& books);

// Reads "InstallID" of "GeneralSettings"; an empty one is replaced by a new identifier, which is
// written back. Sets and returns the install identifier.
std::string VerifyInstallID(IPropertyStream& settings);

// When the file exists: its name=value lines; a non-empty "BibleServer" replaces the link-server
// host. A host that is not a plain host name with an optional port is refused and logged. True
// when the host was replaced.
bool InitBibleServer(const std::string& fileName);

// Offers are due when they are switched on and the catalogue was updated at this start, or the
// whole days since the last offer reach the interval.
bool OffersDue(const TSettings& settings, uint8_t updateResult,
               std::chrono::system_clock::time_point now);

// The mount point of a folder in the mount table text (/proc/self/mounts); "/" when none
// matches.
std::string MountPointOf(const std::string& folder, const std::string& mounts);

// Holds back the desktop load: a load requested while held runs once, at the last release.
class TDesktopLoadHold {
  public:
    void Hold() { ++FCount; }
    // Lowers the hold (never below 0); runs the pending load when it falls to 0.
    void Release();
    // Runs the load now, or keeps it for the last release.
    void RequestLoad(std::function<void()> load);
    // Forgets a pending load (the program ends).
    void Drop() { FPending = nullptr; }
    int32_t Count() const { return FCount; }
    bool Pending() const { return static_cast<bool>(FPending); }

  private:
    int32_t FCount = 0;
    std::function<void()> FPending;
};

// The download queue as the prompt for downloaded books sees it.
class IDownloadQueue {
  public:
    virtual ~IDownloadQueue() = default;
    virtual int32_t Count() = 0;
    // Downloaded and waiting for installation.
    virtual bool Completed(int32_t index) = 0;
    // The modal "Downloads" window.
    virtual void ShowDownloads() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    // Installs the entry's file from the downloads folder and removes it from the queue; false
    // when it could not be installed (it stays).
    virtual bool Install(int32_t index) = 0;
    // Deletes every completed entry with its file.
    virtual void DeleteCompleted() = 0;
    // The reminder of books waiting for installation.
    virtual void ShowPendingReminder() = 0;
    // Runs PromptDownloadedBooks over this queue and then Done with its answer, on the calling
    // (GUI) thread. By default all of it runs here, before it returns; a queue may run the
    // prompt elsewhere and call Done later.
    virtual void RunPrompt(IUserPrompter& prompter, std::function<void(bool installed)> done);
};

// Asks about the downloaded books; true when at least one was installed (the caller then
// rescans the library).
bool PromptDownloadedBooks(IDownloadQueue& queue, IUserPrompter& prompter);

// The stages ----------------------------------------------------------------------------------

// What the stages ask of the main window.
class IStartupHost {
  public:
    virtual ~IStartupHost() = default;
    virtual void SetCaption(const std::string& caption) = 0;
    // The program's icon becomes the system's stock program icon (stage 0, switch "generic").
    virtual void SetGenericIcon() = 0;
    // The main window's place (stage 1, "LoadWindowPosition").
    virtual void LoadWindowPosition() = 0;
    // Shows the main window (stage 1, "Show").
    virtual void ShowMainWindow() = 0;
    // The menus' last touches (stage 2).
    virtual void PrepareMainWindow() = 0;
    // Closes the main window as the user would.
    virtual void CloseMainWindow() = 0;
    // Tells the program to end: before the event loop main returns, in it the loop ends.
    virtual void Terminate() = 0;
    // The current user was made; the window follows its changes.
    virtual void ConnectCurrentUser(TCurrentUser& /*user*/) {}
    // The frames that offer content services, most recently active window first.
    virtual std::vector<IContentServiceSource*> ContentServiceSources() { return {}; }
};

// A brand's start page, as the start screen shows it.
struct TStartPage {
    int32_t BrandIndex = 0;
    int32_t FileAge = 0;
    std::string FileName;
};

struct TStartScreenResult {
    bool Chosen = false;
    std::string Command;
    int32_t PageIndex = -1;
};

using TUpdateCheckDone = std::function<void(uint8_t bits, const std::string& error)>;
using TRestoreDone = std::function<void(const std::string& error)>;

// The maintenance layer's services that the stages call (its object gives them with the rest of
// what it gives the shell).
class IStartupMaintenance {
  public:
    virtual ~IStartupMaintenance() = default;
    using TOffersDone = std::function<void(int32_t product)>;
    // Extracts the backup groups "restore.dat" lists. Like the update check it may finish
    // later: it calls Done once, with the message of the failure (empty when it worked), on the
    // GUI thread from the event loop or before it returns; a failure may also be raised. Stage 0
    // waits for it and goes on at its next step.
    virtual void RestoreData(const std::vector<std::string>& lines, TRestoreDone done) = 0;
    // Finishes or rolls back the book installations a killed run left in the library folder,
    // before the library manager reads it. It may finish later: it calls Done once, on the GUI
    // thread from the event loop or before it returns; stage 1 waits for it.
    virtual void RecoverInstalls(std::function<void()> done) = 0;
    // The automatic update check. It runs off the GUI thread: it returns at once and calls Done
    // once, later, on the GUI thread from the event loop, with the result bits or the message of
    // the exception that ended the check (then the bits are 0). Nothing waits for it: it starts
    // after the first desktop load. Done may also be called before it returns.
    virtual void AutoCheckForUpdates(bool restarted, TUpdateCheckDone done) = 0;
    // The special-offers dialog, opened without waiting for it; Done gets the chosen product
    // number once it closed (0 none), -1 when there were no offers. Ask lets a missing catalogue
    // be fetched first.
    virtual void ShowOffers(bool ask, bool all, TOffersDone done) = 0;
    // Refreshes the installed state of the font cache's fonts, before a rescan of the library
    // that this instance or another one asked for.
    virtual void RefreshFontStates() = 0;
};

// The services of other parts of the program that the stages call. Each one here does what the
// stages do while that service is not there yet (its step writes "(not available)" or does
// nothing, as noted); the main window overrides them with its own and its layers'.
class IStartupServices {
  public:
    virtual ~IStartupServices() = default;
    // Probes the library folder (here: DetectLibraryAccess of the library folder; the shipped
    // library is read only).
    virtual void DetectLibraryAccess();
    // Asks for the connection settings: a message, then "Program Settings" at the connection
    // page, modal. False when not available.
    virtual bool ConfigureConnection() { return false; }
    // A brand's start page, or none.
    virtual std::optional<TStartPage> StartPage(const TBrand& /*brand*/, int32_t /*brandIndex*/) {
        return std::nullopt;
    }
    // The start screen over the pages, starting at StartIndex (here nothing is chosen).
    virtual TStartScreenResult ShowStartScreen(const std::vector<TStartPage>& /*pages*/,
                                               int32_t /*startIndex*/) {
        return {};
    }
    // Opens a library book in a window; false when book windows are not available.
    virtual bool OpenLibraryBook(const TLibraryBookPtr& /*book*/) { return false; }
    // The library services the shell adds once the library manager exists (the link
    // dispatcher), and the first scan of the library (here a plain rebuild).
    virtual void InitLibraryServices(TLibraryManager& /*library*/) {}
    virtual void RescanLibrary(bool force);
    // The activities that other parts carry out (read, discuss, community, videos, shop,
    // update, product); false when not available.
    virtual bool RunActivity(const TActivityCommand& /*command*/) { return false; }
    // The maintenance layer's services; null while it is not there.
    virtual IStartupMaintenance* Maintenance() { return nullptr; }
};

// How stage 1 ended.
enum class TStage1End { seNotRun, seUpdated, seNoLibraryMedia, seNoActivity, seShown, seFailed };

class TStartupStages {
  public:
    // Without services, each is not available (IStartupServices' own behaviour).
    TStartupStages(IStartupHost& host, IShell& shell);
    TStartupStages(IStartupHost& host, IShell& shell, IStartupServices& services);
    ~TStartupStages();
    TStartupStages(const TStartupStages&) = delete;
    TStartupStages& operator=(const TStartupStages&) = delete;

    TStartupSequencer& Sequencer() { return FSequencer; }
    // The download queue (null: nothing is waiting), which the download manager's step gives.
    IDownloadQueue* DownloadQueue() const { return FDownloadQueue; }
    void SetDownloadQueue(IDownloadQueue* queue) { FDownloadQueue = queue; }

    // Stage 0; false when the program must end. A failed stage opens its box and the program
    // ends once the user has closed it: until then (not Terminating) the event loop must run.
    bool RunStage0();
    void RunStage1();
    void RunStage2();
    // The handler of the desktop-load message: loads now, or when the hold is released.
    void RequestDesktopLoad(std::function<void()> load);
    void RunStartupActivity(const std::string& activity);
    // The handler of the start-up checks message, queued behind the first desktop load: the
    // automatic update check on its worker when stage 1 found the connection configured, then
    // the special offers (after the check's result). A program update ends the program; news
    // show the start screen over the window.
    void RunStartupChecks();
    // Offers due: updates "LastOffer", saves the options and shows the offers.
    void CheckSpecialOffers();
    // Shows the offers; Manual tells the user when there are none.
    void ShowOffers(bool manual, bool all);

    // Frees the managers stage 1 made, in reverse order (only once the start-up completed).
    void FreeManagers();

    TStage1End Stage1End() const { return FStage1End; }
    bool Initialized() const { return FInitialized; }
    bool Terminating() const { return FTerminating; }
    // A stage failed with an error the user was shown: the program's exit code is not 0.
    bool Failed() const { return FFailed; }
    bool Restarted() const { return FRestarted; }
    uint8_t UpdateResult() const { return FUpdateResult; }
    const std::string& StartupActivity() const { return FStartupActivity; }
    TDesktopLoadHold& LoadHold() { return FLoadHold; }
    void SetStartScreenOnDemand(bool value) { FStartScreenOnDemand = value; }
    bool StartScreenOnDemand() const { return FStartScreenOnDemand; }
    // The start screen (or the stored action's activity); the activity to run.
    std::string ChooseStartupActivity();

  private:
    void RegisterStage0();
    void RegisterStage1();
    void RegisterStage2();
    void Terminate();
    void LogProgramPaths();
    void InitBrandList();
    void CheckInternetConfig();
    void UpdateCheckDone(uint8_t bits, const std::string& error);
    // Runs stage-0 or stage-1 work as the stage runs: a failure ends the program.
    void RunStage0Guarded(const std::function<void()>& run);
    void RunStage1Guarded(const std::function<void()>& run);
    void EndAfterFailure();
    void RestorePendingData();
    // Removes the list after a restore that worked; sets it aside and raises after one that
    // failed.
    void FinishRestore(const std::string& error);
    bool VerifyLibraryMedia();
    void RecoverInstalls();
    void InitLibrary();
    void ChooseAction();
    void ChooseActivity();
    void OpenBookFromParams(const std::string& params);
    void OpenBook(const TLibraryBookPtr& book);

    IStartupHost& FHost;
    IShell& FShell;
    IStartupServices FNoServices;
    IStartupServices& FServices;
    IDownloadQueue* FDownloadQueue = nullptr;
    TStartupSequencer FSequencer;
    TDesktopLoadHold FLoadHold;
    TStage1End FStage1End = TStage1End::seNotRun;
    TStartupAction FStartupAction = saShowDawnpage;
    std::string FStartupActivity;
    uint8_t FUpdateResult = 0;
    bool FRestarted = false;
    bool FInitialized = false;
    bool FTerminating = false;
    bool FFailed = false;
    bool FStartScreenOnDemand = false;
    bool FManagersFreed = false;
    bool FUpdateCheckDue = false;
    // The downloaded books' question is open; the start-up checks wait for its end.
    bool FPromptRunning = false;
    bool FChecksAfterPrompt = false;
    // What stage 1 makes, in that order (FreeManagers frees them in reverse).
    TRegistered<TCurrentUser> FCurrentUser;
    TRegistered<THistoryManager> FHistory;
    TRegistered<TContentServiceProvider> FContentServices;
    TRegistered<TDesktopSwitch> FDesktops;
};

}  // namespace orinthe
