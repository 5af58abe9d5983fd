// The main window and switchboard of the shell. TMainForm is made hidden by the program body;
// FormCreate runs start-up stage 0, and the later stages arrive as posted calls. It implements
// IShell (posted messages become posted calls, dropped when the window is gone), the start-up
// host and its services, its desktop layout's host, and the search progress display: a bar over the
// first status panel, with the "searchlog" switch also written to "searchlog.txt". Messages from
// other running instances (activate, library rebuilt, update shutdown) arrive through the instance
// bus.
//
// The window stays thin: what the start-up decides lives in shell/Startup/Core/StartupStages.h.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

#include "engine/Search/SearchProgress.h"
#include "foundation/Containers/Registrations.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/MainWindow/Core/MainCommands.h"
#include "shell/MainWindow/Core/SettingsErrorReports.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Startup/Core/StartupStages.h"
#include "shell/Toolbars/UIToolbars.h"

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QProgressBar;
class QVBoxLayout;

namespace orinthe {

class ICommunityForShell;
class IMaintenanceForShell;
class IPropertyCategory;
class IReadingForShell;
class IStudyForShell;
class TContentFrame;
class TImageButton;
class TInstanceBus;
class TMainMenus;
class TWindowBar;
class TWindowManager;
class TBusyBox;
class TChevronManagers;
class TToolbarManager;
class TContentOpener;

inline constexpr const char* kSearchLogFileName = "searchlog.txt";

class TMainForm : public QMainWindow,
                  public IShell,
                  public IStartupHost,
                  public IStartupServices,
                  public IDesktopLayoutHost,
                  public ISearchProgress {
    Q_OBJECT

  public:
    // Bus may be null (no other instances are reached).
    explicit TMainForm(TInstanceBus* bus, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The instance bus the window was made with; null without one.
    TInstanceBus* Bus() const;
    // Start-up stage 0; false when the program must end before its event loop.
    bool FormCreate();
    TStartupStages& Stages() { return *FStages; }
    // Where content opens (links, the library pane, the layout) and the desktop's saved state.
    TContentOpener& Opener() const { return *FOpener; }
    TDesktopLayout& Layout() const { return *FLayout; }
    // The desktop-load message: the main window's place, the desktop's settings and layout.
    void LoadDesktop();
    // The desktop's window options: auto-arrange and orientation.
    void LoadDesktopSettings();
    // Closes the navigator, then the frame windows without asking: the program ends and the
    // layers above the shell go next. The window itself stays until it is destroyed.
    void CloseContent();
    // Set once stage 1 or 2 asked the program to end.
    bool TerminateRequested() const { return FTerminateRequested; }

    // IShell
    void PostStartupStage1() override;
    void PostStartupStage2() override;
    void PostStartupChecks() override;
    void PostLoadDesktop() override;
    void SearchProgressStart(int32_t steps) override;
    void SearchProgressStep(int32_t step, const std::string& text) override;
    void SearchProgressEnd() override;
    void DesktopSettingsChanged() override;
    bool MenuShortcut(const TKeyShift& key) override;
    void ShowSearchResults() override;
    void PostSearch() override;
    void PostConnectionSettings() override;
    void SetBackForward(bool canGoBack, bool canGoForward) override;
    void ShowStatusText(const std::string& text) override;
    void PostRestartForRestore() override;
    bool IsBookShown(TBookID id) override;
    void CloseBookTabs(TBookID id) override;
    void PostOfferMissingBooks() override;
    void PostPromptDownloadedBooks() override;
    void RescanAndRefresh() override;
    void PostRescanAndRefresh() override;
    void PostReloadCommunityLibrary() override;
    void PostWindowOpened(TFrameWindow* window) override;
    void OpenTopicSearch(const std::string& topic) override;
    void CollectShownBooks(TLibraryBookList& list) override;
    std::vector<TBookID> CollectOpenBooks() override;
    bool OtherTabShowsType(TContentFrame* frame) override;
    void PostCheckForUpdates() override;

    // IStartupHost
    void SetCaption(const std::string& caption) override;
    void SetGenericIcon() override;
    void LoadWindowPosition() override;
    void ShowMainWindow() override;
    void PrepareMainWindow() override;
    void CloseMainWindow() override;
    void Terminate() override;
    void ConnectCurrentUser(TCurrentUser& user) override;
    std::vector<IContentServiceSource*> ContentServiceSources() override;

    // IStartupServices: the window's own, and the layers' once they are connected.
    bool ConfigureConnection() override;
    std::optional<TStartPage> StartPage(const TBrand& brand, int32_t brandIndex) override;
    TStartScreenResult ShowStartScreen(const std::vector<TStartPage>& pages,
                                       int32_t startIndex) override;
    bool OpenLibraryBook(const TLibraryBookPtr& book) override;
    void InitLibraryServices(TLibraryManager& library) override;
    void RescanLibrary(bool force) override;
    bool RunActivity(const TActivityCommand& command) override;
    IStartupMaintenance* Maintenance() override;

    // IDesktopLayoutHost (and Terminate above)
    QWidget* WindowBarWidget() const override;
    bool ToolbarShown() const override;
    bool HasNavigator() const override { return FSplitter != nullptr; }
    void LoadNavigator(IPropertyCategory& reading) override;
    void SaveNavigator(IPropertyCategory& reading) override;

    // ISearchProgress
    // Searches on a worker post to the event loop and report a failed book through the guard.
    static void InstallSearchStart();
    void SearchStarted(int32_t bookCount) override;
    void SearchingBook(int32_t index, const std::string& fileName) override;
    void SearchEnded() override;

    // The menu-shortcut search over the main menu.
    bool FindMenuShortcut(const TKeyShift& key);
    QProgressBar* ProgressBar() const { return FProgressBar; }
    TWindowManager* WindowManager() const { return FWindowManager; }
    TWindowBar* WindowBar() const { return FWindowBar; }
    // The layers above, given once before FormCreate (a second call throws std::logic_error);
    // each may be null (a window under test). Without the maintenance layer "Check for Updates"
    // stays disabled, without the community "New Document" and "Open Document...", and the
    // commands of a layer not given; the hooks of a layer not given do nothing.
    void ConnectLayers(IReadingForShell* reading, IStudyForShell* study,
                       IMaintenanceForShell* maintenance, ICommunityForShell* community);
    // The main toolbar, once start-up made it.
    TUIToolbar* MainToolbar() const { return FMainToolbar; }
    // Tags and enables the category buttons by the books the library has.
    void UpdateCategoryButtons();

    // Commands (MainFormCommands.cpp) ------------------------------------------------------------
    TMainMenus* Menus() const { return FMenus; }
    // "Tile &Vertical" and "Tile &Horizontal": the arrange button's drop-down.
    QMenu* ArrangeMenu() const { return FArrangeMenu; }
    // The desktop's "Orientation" (0 side by side, 1 one above the other), saved, then arranged.
    void TileWindows(int32_t orientation);
    // Gives a menu command its handler (and enables it), in place of the one a layer gave.
    void SetCommandHandler(TCommandId command, std::function<void()> handler);
    // The current frame of the top frame window; null when none is open.
    TContentFrame* ActiveFrame() const;
    void ShowDesktopMenu();
    // Saves the desktop state, closes the windows and switches; a window that refuses to close
    // stops the switch and the current desktop stays.
    void SwitchDesktopTo(const std::string& name);
    void OpenCategoryBook(int32_t tag);
    void ApplyDefaultBible();
    // The help page of a context id in the help window (HelpWindows.h), the help's contents for a
    // context without a page; when the help is not installed, the question whether to run the
    // update check.
    void ShowHelpTopic(int32_t contextId);

    // The navigator pane (the layers above make it) in the window's left strip, beside the work
    // area and sized by its right edge; the form owns it. Until it is given "&Library" is not
    // available. It starts hidden.
    void SetNavigatorPane(QWidget* pane);
    QWidget* NavigatorPane() const { return FNavigator; }
    // The check of "&Library", the pane, the "LibraryBtn" state; re-arranges when auto-arrange
    // is on.
    void SetLibraryVisible(bool visible);
    bool LibraryVisible() const;
    int32_t NavigatorWidth() const;
    // A stored width by LibraryPaneWidth: 200 when it is negative or wider than the form.
    void SetNavigatorWidth(int32_t width);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // With the start-up trace on: the loads of the pages the first desktop load opened.
    void TracePageLoads();
    // The opener of content and the desktop's layout, with their start-up steps.
    void InitContentOpening();
    // Closes the frame windows without asking and lets go of the library services.
    void FreeContentOpening();
    void BuildMenus();
    void InstallCommands();
    void RouteEdit(TEditCommand command);
    void ArrangeIfAuto();
    bool CloseWindowsForSwitch();
    void CreateDesktop();
    void CheckForUpdates();
    void UpdateCheckDone(uint8_t bits);
    QPoint DropDownPoint(const std::string& buttonName, QSize menuSize) const;
    void BuildStatusBar();
    // Posts a call that runs under the command guard; a message not handled yet is logged.
    void Post(TShellMessage message, std::function<void()> call);
    void NotAvailable(TShellMessage message);
    void InstanceMessage(const QString& message, const QString& argument);
    void InstanceActivate();
    void LibraryRebuiltElsewhere();
    void UpdateShutdown(const QString& folder);
    void ApplicationDeactivated();
    void UpdateLibraryPanel();
    void ProvideToolbarSteps();
    void CreateMainToolbar();
    // The desktop's "ShowToolbar" and "ShowWindowBar" into their actions, applied.
    void ApplyDesktopView();
    // The toolbar and the window bar as their actions are checked.
    void ShowBars();
    void ToolbarButtonClick(TImageButton* button);
    void CategoryDropDown(TImageButton* button);
    void CategoryButtonHint(TImageButton* button, std::string& hint);
    void CurrentUserChanged(TCurrentUser* user);
    std::vector<TContentFrame*> AllFrames() const;

    QPointer<TInstanceBus> FBus;
    QSplitter* FSplitter = nullptr;
    QPointer<QWidget> FNavigator;
    TWindowManager* FWindowManager = nullptr;
    TWindowBar* FWindowBar = nullptr;
    QVBoxLayout* FWorkLayout = nullptr;
    QPointer<TUIToolbar> FMainToolbar;
    bool FToolbarsMade = false;
    TRegistered<TBusyBox> FBusyBox;
    // Made by the toolbar steps of stage 1; freed after the main toolbar.
    TRegistered<TToolbarManager> FToolbars;
    TRegistered<TChevronManagers> FChevrons;
    // Before the managers, which save their settings as they go.
    TSettingsErrorReports FSettingsErrors;
    std::unique_ptr<TStartupStages> FStages;
    std::unique_ptr<TContentOpener> FOpener;
    std::unique_ptr<TDesktopLayout> FLayout;
    QLabel* FHintPanel = nullptr;
    QLabel* FLibraryPanel = nullptr;
    QProgressBar* FProgressBar = nullptr;
    TMainMenus* FMenus = nullptr;
    QMenu* FArrangeMenu = nullptr;
    IReadingForShell* FReading = nullptr;
    IStudyForShell* FStudy = nullptr;
    IMaintenanceForShell* FMaintenance = nullptr;
    ICommunityForShell* FCommunity = nullptr;
    bool FLayersConnected = false;
    bool FUpdateCheckRunning = false;
    QAction* FBackAction = nullptr;
    QAction* FForwardAction = nullptr;
    std::vector<QAction*> FMenuActions;
    std::vector<std::unique_ptr<IContentServiceSource>> FServiceSources;
    bool FSearchLog = false;
    bool FTerminateRequested = false;
    bool FPageLoadsTraced = false;
};

}  // namespace orinthe
