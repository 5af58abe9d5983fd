/*
 * Builds the main window and ties start-up, desktops, the library, the frame windows, the toolbars
 * and other running instances together. The constructor lays out the widgets and registers the
 * window as the shell; FormCreate runs the first start-up stage, and the later stages, the desktop
 * load and many commands are posted instead of called directly. Menu actions hold the view state:
 * loading a desktop sets their check marks, and the bars are shown from those. Library changes go
 * through a rescan that refreshes the book count and category buttons. Closing asks the windows
 * first, saves the layout, then quits; teardown frees frame windows before the library they read.
 */
#include "shell/MainWindow/MainForms.h"

#include <QVBoxLayout>
#include <QWebEngineView>

#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/Dialogs/OptionsDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/MainWindow/ShellLayers.h"
#include "shell/Toolbars/ChevronManagers.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowManagers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Library/LibraryManagers.h"
#include "engine/Library/PathSuppliers.h"
#include "engine/Search/SearchRuns.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/CommandLines.h"
#include "shell/Content/Core/ContentServices.h"
#include "shell/Content/Core/TextSizes.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/Startup/Core/StartupTraces.h"
#include "ui/AccessKeys.h"
#include "ui/BrowserCompositing.h"
#include "ui/KeyboardMenus.h"
#include "ui/ModalFocus.h"
#include "ui/OneInst.h"
#include "ui/PostedCalls.h"
#include "ui/WindowOwners.h"

namespace orinthe {

namespace {

// The hint label and the progress bar share this width, so that swapping one for the other during
// a search leaves the library panel where it is.
constexpr int kHintPanelWidth = 420;
constexpr int kLibraryPanelWidth = 50;

// Only the first combination of a sequence counts: "Ctrl+K, Ctrl+B" is read as Ctrl+K.
// Ctrl+Shift+F gives the key code of F with ssShift and ssCtrl set. Modifiers other than Shift,
// Alt and Ctrl are dropped, and an empty sequence gives a default TKeyShift.
TKeyShift KeyShiftOf(const QKeySequence& sequence) {
    if (sequence.isEmpty()) return {};
    const QKeyCombination combination = sequence[0];
    TKeyShift key;
    key.Key = static_cast<int32_t>(combination.key());
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ShiftModifier) key.Shift |= ssShift;
    if (modifiers & Qt::AltModifier) key.Shift |= ssAlt;
    if (modifiers & Qt::ControlModifier) key.Shift |= ssCtrl;
    return key;
}

}  // namespace

// The bus may be null. The window then hears nothing from other instances, and RescanAndRefresh
// tells them nothing.
TMainForm::TMainForm(TInstanceBus* bus, QWidget* parent)
    : QMainWindow(parent), FBus(bus), FSearchLog(HasSwitch("searchlog")) {
    setObjectName("MainForm");
    // Made before ProvideToolbarSteps, which registers its steps with the sequencer of this
    // object. The form is passed three times because it fills three roles for the stages.
    FStages = std::make_unique<TStartupStages>(*this, *this, *this);
    auto* workspace = new QWidget(this);
    workspace->setObjectName("WorkArea");
    FWorkLayout = new QVBoxLayout(workspace);
    FWorkLayout->setContentsMargins(0, 0, 0, 0);
    FWorkLayout->setSpacing(0);
    FWindowManager = new TWindowManager(workspace);
    FWindowBar = new TWindowBar(workspace);
    FWindowManager->SetWindowBar(FWindowBar);
    // The stretch of 1 gives the window manager all spare height, and the window bar keeps its
    // own. CreateMainToolbar later inserts the toolbar at index 0, above both.
    FWorkLayout->addWidget(FWindowManager, 1);
    FWorkLayout->addWidget(FWindowBar);
    setCentralWidget(workspace);
    BuildMenus();
    BuildStatusBar();
    ProvideToolbarSteps();
    if (FBus) {
        connect(FBus, &TInstanceBus::ActivateRequested, this, &TMainForm::InstanceActivate);
        connect(FBus, &TInstanceBus::MessageReceived, this, &TMainForm::InstanceMessage);
    }
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationInactive) ApplicationDeactivated();
            });
    // From here other code can reach the window through globals. The destructor takes the shell,
    // the search progress and the search start back, so that none of them points to a window that
    // is gone.
    SetShell(this);
    SetSearchProgress(this);
    InstallSearchStart();
    InitContentOpening();
    InstallWindowOwners(this);
    InstallModalFocus(true);
    InstallAccessKeys(true);
    InstallKeyboardMenus(true);
}

// The order matters: the layout takes a reference to the opener, so the opener has to exist first.
void TMainForm::InitContentOpening() {
    FOpener = std::make_unique<TContentOpener>(this, *FWindowManager);
    // The opener gets the posted form, so a rescan it asks for does not run inside the opener's
    // own call.
    FOpener->PostRescan = [this] { PostRescanAndRefresh(); };
    FLayout = std::make_unique<TDesktopLayout>(*this, *FWindowManager, *FOpener, this);
    FBusyBox.Emplace();
    SetBusyDialogAnchor(this);
}

// Runs before Qt deletes the child widgets, so the window manager and its windows are still there
// to be closed in order: hooks, navigator, search, frame windows, managers, toolbars.
TMainForm::~TMainForm() {
    InstallAccessKeys(false);
    InstallModalFocus(false);
    InstallWindowOwners(nullptr);
    // The navigator holds on to the library, which goes with the managers below.
    delete FNavigator.data();
    SetSearchProgress(nullptr);
    SetSearchStart({});
    // Cleared only if this window is still the registered shell; another one that took its place
    // stays.
    if (HasShell() && &Shell() == this) SetShell(nullptr);
    FreeContentOpening();
    // Comes after FreeContentOpening, since the frames and the library must be gone before their
    // managers.
    if (FStages->Initialized()) FStages->FreeManagers();
    // Set by either toolbar start-up step, so a start that stopped before them skips this part.
    // The toolbar goes before the manager that created it.
    if (FToolbarsMade) {
        delete FMainToolbar.data();
        FChevrons.Reset();
        FToolbars.Reset();
    }
}

TInstanceBus* TMainForm::Bus() const {
    return FBus;
}

void TMainForm::CloseContent() {
    // The navigator holds on to the library's books; the frames to the services above.
    delete FNavigator.data();
    FreeContentOpening();
}

// Shared by CloseContent and the destructor. The busy dialog loses its anchor first, so it cannot
// be placed against a window that is being taken down.
void TMainForm::FreeContentOpening() {
    SetBusyDialogAnchor(nullptr);
    // The frame windows go first, before the services their frames use.
    std::vector<TFrameWindow*> windows;
    // The pointers are copied first, because closing and deleting windows can change the manager's
    // list while it is being walked.
    for (int i = 0; i < FWindowManager->GetWindowCount(); ++i)
        windows.push_back(FWindowManager->GetWindow(i));
    for (TFrameWindow* w : windows) {
        w->CloseNow();
        delete w;
    }
    // Last, since the frames deleted above may still use library books until they are gone.
    FOpener->FreeLibrary();
}

bool TMainForm::FormCreate() {
    return FStages->RunStage0();
}

void TMainForm::ConnectCurrentUser(TCurrentUser& user) {
    user.OnChange.Add(this, &TMainForm::CurrentUserChanged);
}

// A null user is treated like one who is logged out.
void TMainForm::CurrentUserChanged(TCurrentUser* user) {
    // The community windows follow the log-in once they exist.
    AddAppLog(user && user->LoggedIn() ? "Logged in as " + user->ScreenName() : "Logged out");
}

void TMainForm::BuildMenus() {
    InstallCommands();
}

void TMainForm::BuildStatusBar() {
    FHintPanel = new QLabel(this);
    FHintPanel->setFixedWidth(kHintPanelWidth);
    FLibraryPanel = new QLabel(this);
    FLibraryPanel->setMinimumWidth(kLibraryPanelWidth);
    FProgressBar = new QProgressBar(this);
    FProgressBar->setFixedWidth(kHintPanelWidth);
    FProgressBar->setTextVisible(false);
    FProgressBar->hide();
    // The first two share one place: SearchProgressStart hides the label and shows the bar, and
    // SearchProgressEnd swaps them back. The library panel has the stretch and takes the rest of
    // the row.
    statusBar()->addWidget(FHintPanel);
    statusBar()->addWidget(FProgressBar);
    statusBar()->addWidget(FLibraryPanel, 1);
}

// The message's name goes along as the label of the guarded call. The start-up stages and the
// rescan use PostCall directly instead.
void TMainForm::Post(TShellMessage message, std::function<void()> call) {
    PostGuarded(this, ShellMessageName(message), std::move(call));
}

// Writes to the log only. It is the answer to a posted command whose part of the program has not
// been set up.
void TMainForm::NotAvailable(TShellMessage message) {
    AddAppLog(ShellMessageName(message) + " (not available)");
}

// Start-up ------------------------------------------------------------------------------------

void TMainForm::PostStartupStage1() {
    PostCall(this, ShellMessageName(TShellMessage::smStartupStage1),
             [this] { FStages->RunStage1(); });
}

void TMainForm::PostStartupStage2() {
    PostCall(this, ShellMessageName(TShellMessage::smStartupStage2),
             [this] { FStages->RunStage2(); });
}

void TMainForm::PostStartupChecks() {
    PostCall(this, ShellMessageName(TShellMessage::smStartupChecks),
             [this] { FStages->RunStartupChecks(); });
}

void TMainForm::PostLoadDesktop() {
    Post(TShellMessage::smLoadDesktop, [this] {
        // The load is handed over as a call, so the stages decide when it runs. Inside it the
        // order is fixed: the layers above let go of the old desktop, the new one is loaded, and
        // only then is FReading told that its windows are there.
        FStages->RequestDesktopLoad([this] {
            // What the layers above hold of the previous desktop goes before its windows come.
            StartupTrace("desktop load");
            NotifyDesktopLoading();
            LoadDesktop();
            StartupTrace("desktop windows");
            if (FReading) FReading->DesktopLoaded();
            TracePageLoads();
            StartupTrace("desktop loaded");
        });
    });
}

void TMainForm::TracePageLoads() {
    // The first desktop load's pages only: the launch.
    if (!StartupTraceOn() || FPageLoadsTraced) return;
    FPageLoadsTraced = true;
    // Finds the views that exist at this moment, at any depth below the window, so it has to run
    // after LoadDesktop. Views made later are not traced.
    for (QWebEngineView* view : findChildren<QWebEngineView*>()) {
        const std::string name = view->objectName().toStdString();
        connect(view, &QWebEngineView::loadStarted, this,
                [name] { StartupTrace("page load started " + name); });
        connect(view, &QWebEngineView::loadFinished, this,
                [name](bool ok) { StartupTrace("page loaded " + name + (ok ? "" : " (failed)")); });
    }
}

void TMainForm::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void TMainForm::SetGenericIcon() {
    // The desktop theme's icon of a program, else the style's stock computer icon.
    QIcon icon = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    // Set on the application as well, so that other windows without an icon of their own show it
    // too.
    QApplication::setWindowIcon(icon);
    setWindowIcon(icon);
}

// With a desktop the layout restores the stored place. Without one the window is centred on the
// primary screen.
void TMainForm::LoadWindowPosition() {
    if (CurrentDesktop()) {
        FLayout->LoadWindowPosition();
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    // Never larger than the available area. On 1920 by 1080 at the origin the size is 1100 by 760
    // and the centre is 959, 539, so the top left corner lands at 409, 159. A screen 1024 wide
    // gives a width of 1024.
    const QSize size(std::min(1100, screen.width()), std::min(760, screen.height()));
    setGeometry(QRect(screen.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

// The steps build on each other: the window has its position before its contents are laid out, and
// the settings are applied before RestoreWindowLayout opens windows that depend on them. Without a
// desktop nothing changes.
void TMainForm::LoadDesktop() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    FLayout->LoadWindowPosition();
    LoadDesktopSettings();
    FLayout->RestoreWindowLayout();
    // With the "generic" switch the title is the desktop's name alone; otherwise the program's
    // name stands in front of it.
    SetCaption(HasSwitch("generic") ? desktop->Name() : "Orinthe 4 - " + desktop->Name());
    FLayout->LoadQueries();
    FLayout->ValidateDefaultBooks();
    ApplyDefaultBible();
}

// Called from a start-up step, from LoadDesktop and after a settings change, so it must stay
// repeatable: it only sets states and adds nothing.
void TMainForm::LoadDesktopSettings() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    const TDesktopOptions& options = desktop->Options();
    FWindowManager->SetAutoArrange(options.AutoArrange);
    // The option is stored as a number, and only 1 gives true; other values count as false.
    FWindowManager->Orientation = options.Orientation == 1;
    if (QAction* a = FMenus ? FMenus->Action("AutoArrangeAction") : nullptr)
        a->setChecked(options.AutoArrange);
    if (QAction* a = FMenus ? FMenus->Action("LinkAction") : nullptr)
        a->setChecked(options.AutoLink);
    // Before the layout's windows open, so that they start linked or not.
    if (FReading) FReading->LinkNewWindows(options.AutoLink);
}

void TMainForm::ShowMainWindow() {
    // Made once, with the surface its browser views need, and mapped in the state
    // LoadWindowPosition gave it: the window manager takes it so at once.
    PrepareWindowForBrowserViews(*this);
    if (windowState() & Qt::WindowMaximized)
        showMaximized();
    else
        show();
    // The count is read again here, as the library may have been loaded since the panel was made.
    UpdateLibraryPanel();
    FSettingsErrors.WindowShown();
}

// Back and forward stay disabled until SetBackForward reports that there is somewhere to go.
void TMainForm::PrepareMainWindow() {
    FBackAction->setEnabled(false);
    FForwardAction->setEnabled(false);
    if (FMainToolbar) {
        FMainToolbar->SetItemEnabled("BackBtn", false);
        FMainToolbar->SetItemEnabled("ForwardBtn", false);
        // Clears every tag first. UpdateCategoryButtons then numbers the category buttons, so a
        // tag of -1 afterwards marks a button that is not one of them.
        for (TImageButton* button : FMainToolbar->findChildren<TImageButton*>()) button->SetTag(-1);
    }
    UpdateCategoryButtons();
}

// Toolbars -------------------------------------------------------------------------------------

void TMainForm::ProvideToolbarSteps() {
    // Only registers the steps; the sequencer runs them later. They capture this, so the form has
    // to outlive the sequencer it owns.
    auto& steps = FStages->Sequencer();
    steps.Provide(TStartupStep::ssInitToolbarManager, [this] {
        FToolbars.Emplace(ResourceLibraryPath());
        FToolbarsMade = true;
    });
    steps.Provide(TStartupStep::ssInitToolBars, [this] {
        // Kept if it already exists, so repeating this step does not replace the chevron manager.
        if (!FChevrons) FChevrons.Emplace();
        FToolbarsMade = true;
    });
    steps.Provide(TStartupStep::ssCreateMainToolbar, [this] { CreateMainToolbar(); });
    steps.Provide(TStartupStep::ssApplyDesktopView, [this] { ApplyDesktopView(); });
    steps.Provide(TStartupStep::ssLoadDesktopSettings, [this] { LoadDesktopSettings(); });
    steps.Provide(TStartupStep::ssTextSize, [this] {
        const int32_t level = StoredTextSize();
        // The opener takes the stored level as it is. A level outside the zoom table merely leaves
        // no zoom command checked, and the test for negative values comes first so that the table
        // is not indexed with one.
        FOpener->TextSize = level;
        if (level >= 0 && level < static_cast<int32_t>(std::size(kZoomCommands)))
            FMenus->Action(kZoomCommands[level])->setChecked(true);
    });
}

// The stored values go into the check marks and ShowBars reads them from there, so a desktop and a
// menu click lead to the same result. A missing key counts as shown.
void TMainForm::ApplyDesktopView() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    auto reading = desktop->OpenCategory(kBookReadingCategory);
    for (const auto& [key, command] :
         {std::pair{kShowToolbarKey, TCommandId("ViewToolbarAction")},
          std::pair{kShowWindowBarKey, TCommandId("ViewWindowBarAction")}}) {
        FMenus->Action(command)->setChecked(reading->ReadBool(key, true));
    }
    ShowBars();
}

void TMainForm::ShowBars() {
    if (FMainToolbar) FMainToolbar->setVisible(FMenus->Action("ViewToolbarAction")->isChecked());
    FWindowBar->setVisible(FMenus->Action("ViewWindowBarAction")->isChecked());
    // Showing or hiding a bar changes the height left for the frame windows.
    ArrangeIfAuto();
}

// Without a toolbar manager or a definition FMainToolbar stays null, which the other methods test
// for, so the program runs on without a toolbar.
void TMainForm::CreateMainToolbar() {
    if (!ToolbarManager()) return;
    FMainToolbar = ToolbarManager()->CreateToolbar("MainToolbar");
    if (!FMainToolbar) {
        AddAppLog("The toolbar definitions have no \"MainToolbar\"");
        return;
    }
    FWorkLayout->insertWidget(0, FMainToolbar);
    FMainToolbar->OnButtonClick = [this](TImageButton* b) { ToolbarButtonClick(b); };
    FMainToolbar->OnMenuClick = [this](TImageButton* b) { CategoryDropDown(b); };
    FMainToolbar->OnGetHintText = [this](TImageButton* b, std::string& hint) {
        CategoryButtonHint(b, hint);
    };
}

// Runs again after each rescan, since a category may have gained its first book or lost its last
// one. Without a library every category button is disabled.
void TMainForm::UpdateCategoryButtons() {
    if (!FMainToolbar) return;
    for (size_t i = 0; i < std::size(kCategoryButtons); ++i) {
        TImageButton* button = FMainToolbar->FindButton(kCategoryButtons[i].Button);
        // The toolbar definition may leave a category's button out.
        if (!button) continue;
        // The tag is the index into kCategoryButtons: the first entry's button gets 0, the second
        // 1.
        button->SetTag(static_cast<int32_t>(i));
        button->setEnabled(LibraryManager() &&
                           CategoryHasBooks(*LibraryManager(), kCategoryButtons[i].Category));
    }
}

// Goes through closeEvent, so a window can still refuse.
void TMainForm::CloseMainWindow() {
    close();
}

// The flag is set at once, while the quit is posted: quitting has no effect before the event loop
// runs, and the present call can finish first.
void TMainForm::Terminate() {
    FTerminateRequested = true;
    PostCall(qApp, "Terminate", [] { QCoreApplication::quit(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // A window or form that refuses keeps the program running, and nothing is saved.
    bool agreed = false;
    // An exception in AskToClose leaves agreed false, so a failed question counts as a refusal and
    // the window stays open.
    RunGuarded("FormCloseQuery", [&] { agreed = FLayout->AskToClose(); });
    if (!agreed) {
        // A window still asking goes on with the quit once its answer allows.
        WaitForCloseAnswer(this);
        event->ignore();
        return;
    }
    // The close is agreed now, so a wait left from an earlier refusal must not trigger another
    // one.
    ForgetCloseWait();
    // A layout that cannot be saved (a full disk) is told in one box, which the quit waits for;
    // it does not keep the program open.
    RunGuarded("SaveDesktopState", [this] {
        // Gather collects the messages of the settings that could not be saved, so several
        // failures do not open several boxes. Two messages are joined with an empty line between
        // them.
        const std::vector<std::string> unsaved =
            FSettingsErrors.Gather([this] { FLayout->SaveDesktopState(); });
        if (unsaved.empty()) return;
        std::string text;
        for (const std::string& message : unsaved) text += (text.empty() ? "" : "\n\n") + message;
        // Thrown inside the guard so that it is reported like any command's error; the close then
        // goes on below.
        throw EInternalException(text);
    });
    event->accept();
    // Notes still on their way to their files are written first.
    QuitWhenReleased();
}

// Search progress ------------------------------------------------------------------------------

void TMainForm::SearchProgressStart(int32_t steps) {
    // Steps count from 0, so five books give the range 0 to 4 and the last book fills the bar. One
    // step or none gives 0 to 0, which Qt shows as a moving busy bar.
    FProgressBar->setRange(0, std::max(steps - 1, 0));
    FProgressBar->setValue(0);
    FHintPanel->hide();
    FProgressBar->show();
    if (FSearchLog) {
        // Each search starts its log afresh, with the time on the first line.
        RemoveLogFile(kSearchLogFileName);
        AppendToLogFile(kSearchLogFileName,
                        FormatLogDateTime(std::chrono::system_clock::now(), true) + "\n");
    }
}

void TMainForm::SearchProgressStep(int32_t step, const std::string& text) {
    if (FSearchLog) AppendToLogFile(kSearchLogFileName, text + "\n");
    FProgressBar->setValue(step);
}

void TMainForm::SearchProgressEnd() {
    FProgressBar->hide();
    FHintPanel->show();
}

void TMainForm::InstallSearchStart() {
    TSearchStartOptions start;
    // Posted to the application and not to this window, and neither lambda captures the form, so a
    // running search does not depend on its lifetime.
    start.Post = [](std::function<void()> call) {
        PostCall(QCoreApplication::instance(), "search", std::move(call));
    };
    // A book that failed ends the search; the user is told as for any command.
    start.OnEnded = [](TSearchEnd end, const std::exception_ptr& error) {
        // Rethrowing inside the guard turns the stored exception into an ordinary command error.
        // Other ends of a search report nothing here.
        if (end == TSearchEnd::seFailed && error)
            RunGuarded("Search", [&error] { std::rethrow_exception(error); });
    };
    SetSearchStart(std::move(start));
}

void TMainForm::SearchStarted(int32_t bookCount) {
    SearchProgressStart(bookCount);
}

// The index is measured against the range set from bookCount in SearchStarted, so it runs from 0
// to bookCount - 1.
void TMainForm::SearchingBook(int32_t index, const std::string& fileName) {
    SearchProgressStep(index, fileName);
}

void TMainForm::SearchEnded() {
    SearchProgressEnd();
}

// Other messages -------------------------------------------------------------------------------

void TMainForm::DesktopSettingsChanged() {
    // The window's own settings go first, so the frames react with the new ones already in place.
    LoadDesktopSettings();
    for (TContentFrame* f : AllFrames()) f->DesktopSettingsChanged();
}

// A snapshot of plain pointers, good only until a frame closes. Code that closes frames or waits
// needs a QPointer, as CloseBookTabs uses.
std::vector<TContentFrame*> TMainForm::AllFrames() const {
    std::vector<TContentFrame*> frames;
    FWindowManager->CollectFrames(frames);
    return frames;
}

// Copies the menu tree into plain items, lets the search of the same name pick one by key, and
// triggers the matching action. The tree is built anew on each call, so changed menus and
// shortcuts are seen.
bool TMainForm::FindMenuShortcut(const TKeyShift& key) {
    FMenuActions.clear();
    std::function<std::vector<TMenuItemInfo>(const QList<QAction*>&)> collect =
        [&](const QList<QAction*>& actions) {
            std::vector<TMenuItemInfo> items;
            for (QAction* action : actions) {
                if (action->isSeparator()) continue;
                TMenuItemInfo item;
                // The id is the action's index in FMenuActions, which is how the match is turned
                // back into an action. File with Open and Save, followed by Edit, gives 0, 1, 2
                // and 3.
                item.Id = static_cast<int32_t>(FMenuActions.size());
                item.ShortCut = KeyShiftOf(action->shortcut());
                // Must come before the submenu is collected; otherwise its first entry would take
                // the id just given to this item.
                FMenuActions.push_back(action);
                if (action->menu()) item.Items = collect(action->menu()->actions());
                items.push_back(std::move(item));
            }
            return items;
        };
    // The namespace is spelled out because the method hides the free function of the same name.
    const int32_t id = orinthe::FindMenuShortcut(collect(menuBar()->actions()), key);
    if (id < 0) return false;
    FMenuActions[static_cast<size_t>(id)]->trigger();
    // True means that an action had this key, not that it did anything: triggering a disabled
    // action has no effect.
    return true;
}

bool TMainForm::MenuShortcut(const TKeyShift& key) {
    return FindMenuShortcut(key);
}

void TMainForm::ShowSearchResults() {
    FOpener->ShowSearchResults();
}

void TMainForm::PostSearch() {
    // The "Search..." command, once study gave it its handler.
    Post(TShellMessage::smSearch, [this] {
        // Asked when the posted call runs, so a handler set after the posting still counts.
        if (FMenus->HasHandler("SearchAction"))
            FMenus->Run("SearchAction");
        else
            NotAvailable(TShellMessage::smSearch);
    });
}

void TMainForm::PostConnectionSettings() {
    Post(TShellMessage::smConnectionSettings, [this] { ShowProgramSettings(this, 1); });
}

void TMainForm::ShowStatusText(const std::string& text) {
    FHintPanel->setText(QString::fromStdString(text));
}

void TMainForm::SetBackForward(bool canGoBack, bool canGoForward) {
    FBackAction->setEnabled(canGoBack);
    FForwardAction->setEnabled(canGoForward);
    if (FMainToolbar) {
        FMainToolbar->SetItemEnabled("BackBtn", canGoBack);
        FMainToolbar->SetItemEnabled("ForwardBtn", canGoForward);
    }
}

void TMainForm::PostRestartForRestore() {
    Post(TShellMessage::smRestartForRestore, [this] { FLayout->RestartForRestore(); });
}

namespace {
// The library's record of a shown book; null when the frame shows no library book.
TLibraryBookPtr ShownLibraryBook(const TContentFrame* frame) {
    const TLibraryManager* library = LibraryManager();
    // A default TBookID marks a frame without a book, so it is not looked up.
    if (!library || !frame || frame->BookID == TBookID{}) return nullptr;
    return library->Books().FindByID(frame->BookID);
}
}  // namespace

namespace {

// A frame's service as a list of services holds it: asked of the frame at every call, so that a
// list kept after the frame closed holds nothing that dangles.
class TFrameService final : public IVerseListService {
  public:
    TFrameService(TContentFrame* frame, uint8_t kind) : FFrame(frame), FKind(kind) {}
    std::string DisplayName() override {
        // Looked up on each call, as the frame may have closed since the last one; the name is
        // then empty.
        IContentService* s = Service();
        return s ? s->DisplayName() : std::string();
    }
    void AddVerse(int32_t pub, int32_t book, int32_t bibleBook, int32_t chapter,
                  int32_t verse) override {
        // The cast gives null both for a closed frame and for a service that takes no verses, so
        // in either case the verse is dropped quietly.
        if (auto* list = dynamic_cast<IVerseListService*>(Service()))
            list->AddVerse(pub, book, bibleBook, chapter, verse);
    }
    bool CanAddVerses() override {
        auto* list = dynamic_cast<IVerseListService*>(Service());
        return list && list->CanAddVerses();
    }

  private:
    IContentService* Service() const {
        // The QPointer turns null once the frame is deleted.
        TContentFrame* f = FFrame.data();
        return f ? f->GetService(FKind) : nullptr;
    }
    QPointer<TContentFrame> FFrame;
    uint8_t FKind;
};

// Stands for one frame in the list that ContentServiceSources returns. It holds the frame weakly,
// so after the frame has closed it offers no kinds and no services.
class TFrameServiceSource final : public IContentServiceSource {
  public:
    explicit TFrameServiceSource(TContentFrame* frame) : FFrame(frame) {}
    TContentServiceKinds GetServiceKinds() override {
        TContentFrame* f = FFrame.data();
        return TContentServiceKinds::FromBits(f ? f->GetServiceKinds() : 0);
    }
    std::shared_ptr<IContentService> GetService(uint8_t kind) override {
        TContentFrame* f = FFrame.data();
        // Checked here so that callers get null for a kind the frame lacks. Any other kind is
        // wrapped as a verse list, and CanAddVerses then tells whether it really is one.
        if (!f || !f->GetService(kind)) return nullptr;
        return std::make_shared<TFrameService>(f, kind);
    }

  private:
    QPointer<TContentFrame> FFrame;
};

}  // namespace

// The form owns the sources and the caller gets bare pointers, which the next call invalidates by
// clearing the list. Services already taken from a source live on, since they hold their own
// pointer to the frame.
std::vector<IContentServiceSource*> TMainForm::ContentServiceSources() {
    FServiceSources.clear();
    std::vector<IContentServiceSource*> sources;
    for (TContentFrame* f : AllFrames()) {
        FServiceSources.push_back(std::make_unique<TFrameServiceSource>(f));
        sources.push_back(FServiceSources.back().get());
    }
    return sources;
}

bool TMainForm::IsBookShown(TBookID id) {
    const TLibraryManager* library = LibraryManager();
    // A book that is no longer in the library counts as not shown, even if a tab still has it.
    if (!library || !library->Books().FindByID(id)) return false;
    return FWindowManager->FindWindowByBook(id) != nullptr;
}

void TMainForm::CloseBookTabs(TBookID id) {
    // Each frame is closed on its own: a frame that raises leaves the others to close.
    std::vector<std::pair<QPointer<TFrameWindow>, QPointer<TContentFrame>>> shown;
    // The matches are gathered before anything is closed, because removing a frame changes the
    // containers being walked.
    for (int i = 0; i < FWindowManager->GetWindowCount(); ++i) {
        TFrameWindow* w = FWindowManager->GetWindow(i);
        std::vector<TContentFrame*> frames;
        w->Container().CollectFrames(frames);
        for (TContentFrame* f : frames)
            if (f->BookID == id) shown.emplace_back(w, f);
    }
    for (const auto& [w, f] : shown)
        RunGuarded(ShellMessageName(TShellMessage::smCloseBookTabs), [&w, &f] {
            // Closing an earlier tab may have destroyed this window or frame, or moved the frame
            // elsewhere, so both pointers and the membership are tested again.
            if (w && f && w->Container().Holds(f)) w->Container().RemoveFrame(f);
        });
}

void TMainForm::PostOfferMissingBooks() {
    Post(TShellMessage::smOfferMissingBooks, [this] { Opener().OfferMissingBooks(nullptr); });
}

void TMainForm::PostPromptDownloadedBooks() {
    Post(TShellMessage::smPromptDownloadedBooks, [this] {
        IDownloadQueue* queue = FStages->DownloadQueue();
        // Without a download queue there is nothing to ask about.
        if (!queue) return;
        queue->RunPrompt(UserPrompter(), [this](bool installed) {
            // Only a finished installation changes the library, so other answers skip the rescan.
            if (installed) RescanAndRefresh();
        });
    });
}

void TMainForm::RescanAndRefresh() {
    RunGuarded(ShellMessageName(TShellMessage::smRescanLibrary), [this] {
        // Leaves only the guarded part; the broadcast below is still sent.
        if (!LibraryManager()) return;
        if (FMaintenance) FMaintenance->RefreshFontStates();
        FOpener->RescanLibrary(true);
        // Listeners are told after the scan, and the panel and buttons come last because they read
        // the new list.
        LibraryManager()->Changed();
        UpdateLibraryPanel();
        UpdateCategoryButtons();
    });
    // Outside the guard, so the other instances are told even when the rescan failed here.
    if (FBus) FBus->Broadcast(kLibraryRebuiltMessage);
}

void TMainForm::PostRescanAndRefresh() {
    // PostCall is enough, as RescanAndRefresh brings its own guard.
    PostCall(this, ShellMessageName(TShellMessage::smRescanLibrary),
             [this] { RescanAndRefresh(); });
}

void TMainForm::PostReloadCommunityLibrary() {
    Post(TShellMessage::smReloadCommunityLibrary, [this] {
        if (FCommunity)
            FCommunity->ReloadCommunityLibrary();
        else
            NotAvailable(TShellMessage::smReloadCommunityLibrary);
    });
}

void TMainForm::PostWindowOpened(TFrameWindow* window) {
    // The window may be closed and deleted before the posted call runs.
    QPointer<TFrameWindow> w(window);
    Post(TShellMessage::smWindowOpened, [this, w] {
        // Only the window at index 0 is acted on. If three windows open in a row, three calls are
        // posted, and just the one whose window is then first reaches AfterShowCurrent.
        if (w && !w->IsClosing() && FWindowManager->GetWindowCount() > 0 &&
            FWindowManager->GetWindow(0) == w)
            w->Container().AfterShowCurrent();
    });
}

void TMainForm::OpenTopicSearch(const std::string& topic) {
    FOpener->OpenTopicSearch(topic);
}

void TMainForm::CollectShownBooks(TLibraryBookList& list) {
    // Once per tab: a book shown twice is listed twice.
    for (TContentFrame* f : AllFrames())
        if (TLibraryBookPtr book = ShownLibraryBook(f); book && !book->FileName.empty())
            list.Add(book);
}

// Works from the frames' ids alone, without the library. Pub may be 0 but Book must be above 0: 0
// and 5 is taken, -1 and 5 or 3 and 0 is not.
std::vector<TBookID> TMainForm::CollectOpenBooks() {
    std::vector<TBookID> ids;
    for (TContentFrame* f : AllFrames())
        if (f->BookID.Pub >= 0 && f->BookID.Book > 0) ids.push_back(f->BookID);
    return ids;
}

// Compares library records, so a frame without one gives false. A second tab with the same book
// counts, since its type is the same.
bool TMainForm::OtherTabShowsType(TContentFrame* frame) {
    const TLibraryBookPtr own = ShownLibraryBook(frame);
    if (!own) return false;
    for (TContentFrame* f : AllFrames())
        if (f != frame)
            if (TLibraryBookPtr other = ShownLibraryBook(f);
                other && other->BookType == own->BookType)
                return true;
    return false;
}

void TMainForm::PostCheckForUpdates() {
    Post(TShellMessage::smCheckForUpdates, [this] {
        if (FMaintenance)
            FMenus->Run("CheckUpdateAction");
        else
            NotAvailable(TShellMessage::smCheckForUpdates);
    });
}

// Application events and other instances --------------------------------------------------------

bool TMainForm::event(QEvent* event) {
    // Qt sends an empty tip when the pointer leaves an item, which clears the panel again.
    if (event->type() == QEvent::StatusTip)
        FHintPanel->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return QMainWindow::event(event);
}

void TMainForm::ApplicationDeactivated() {
    for (TContentFrame* f : AllFrames()) f->AppDeactivated();
}

void TMainForm::InstanceActivate() {
    // Read before the window is restored, since that can change which one is active. An open
    // dialog is brought forward instead of the main window behind it.
    QWidget* window = QApplication::activeWindow();
    if (isMinimized()) showNormal();
    ForceForegroundWindow(window ? window : this);
    AppendLogLine("Activated by another start");
}

void TMainForm::InstanceMessage(const QString& message, const QString& argument) {
    // Messages with other names are ignored.
    if (message == kLibraryRebuiltMessage)
        LibraryRebuiltElsewhere();
    else if (message == kUpdateShutdownMessage)
        UpdateShutdown(argument);
}

// Does the same refresh as RescanAndRefresh but sends no broadcast; otherwise two instances would
// keep setting each other off.
void TMainForm::LibraryRebuiltElsewhere() {
    AppendLogLine("The library was rebuilt by another instance");
    RunGuarded(kLibraryRebuiltMessage, [this] {
        if (!LibraryManager()) return;
        if (FMaintenance) FMaintenance->RefreshFontStates();
        // As the first scan: the busy box, and the listed books that have no file.
        FOpener->RescanLibrary(false);
        LibraryManager()->Changed();
        UpdateLibraryPanel();
        UpdateCategoryButtons();
    });
}

void TMainForm::UpdateShutdown(const QString& folder) {
    AppendLogLine("Update shutdown requested");
    RunGuarded(kUpdateShutdownMessage, [this, folder] {
        try {
            WriteRestartFile(folder.toStdString());
        } catch (const std::exception& e) {
            AppendLogLine(std::string("Update shutdown failed; the program stays: ") + e.what());
            // Passed on so that close is not reached without a restart file, and the guard reports
            // the error.
            throw;
        }
        // This is an ordinary close, so a window that refuses still keeps the program running.
        close();
    });
}

// The navigator pane ------------------------------------------------------------------------------

void TMainForm::SetNavigatorPane(QWidget* pane) {
    // The old pane goes first; a null pane ends here and only removes it.
    delete FNavigator.data();
    FNavigator = pane;
    if (!pane) return;
    // Done for the first pane only: the work area moves into a splitter, and later panes just take
    // their place in it.
    if (!FSplitter) {
        // The main toolbar spans the window above the pane and the work area.
        QWidget* work = takeCentralWidget();
        auto* body = new QWidget(this);
        body->setObjectName("MainBody");
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (FMainToolbar) {
            FWorkLayout->removeWidget(FMainToolbar);
            layout->addWidget(FMainToolbar);
        }
        FSplitter = new QSplitter(Qt::Horizontal, body);
        FSplitter->setObjectName("NavigatorSplitter");
        FSplitter->setChildrenCollapsible(false);
        FSplitter->addWidget(work);
        layout->addWidget(FSplitter, 1);
        setCentralWidget(body);
        // A widget put into a shown window shows only once the event loop runs.
        if (isVisible()) body->show();
    }
    // The pane is at index 0 and the work area at 1. NavigatorWidth and SetNavigatorWidth rely on
    // this order.
    FSplitter->insertWidget(0, pane);
    // When the window is resized the work area takes the change and the pane keeps its width.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    // Stays hidden until LoadNavigator or the library command shows it.
    pane->hide();
    // The command comes with the first pane; a later pane keeps it.
    if (!FMenus->HasHandler("ViewLibraryAction"))
        FMenus->SetHandler("ViewLibraryAction", [this] {
            SetLibraryVisible(FMenus->Action("ViewLibraryAction")->isChecked());
        });
    FOpener->HideLibrary = [this] { SetLibraryVisible(false); };
}

QWidget* TMainForm::WindowBarWidget() const {
    return FWindowBar;
}

bool TMainForm::ToolbarShown() const {
    QAction* a = FMenus->Action("ViewToolbarAction");
    return !a || a->isChecked();
}

void TMainForm::LoadNavigator(IPropertyCategory& reading) {
    SetLibraryVisible(reading.ReadBool(kShowLibraryKey, true));
    // The present width is the default, so a desktop that stored none leaves the pane as it is.
    SetNavigatorWidth(reading.ReadInteger(kLibraryWidthKey, NavigatorWidth()));
    if (FStudy) FStudy->LoadNavigator(reading);
}

void TMainForm::SaveNavigator(IPropertyCategory& reading) {
    reading.WriteBool(kShowLibraryKey, LibraryVisible());
    reading.WriteInteger(kLibraryWidthKey, NavigatorWidth());
    if (FStudy) FStudy->SaveNavigator(reading);
}

// Answers from the command's check mark, so the state can be saved even when there is no pane.
bool TMainForm::LibraryVisible() const {
    QAction* action = FMenus->Action("ViewLibraryAction");
    return action && action->isChecked();
}

// The one place that changes the visibility, keeping the check mark, the pane and the toolbar
// button in step.
void TMainForm::SetLibraryVisible(bool visible) {
    if (QAction* action = FMenus->Action("ViewLibraryAction")) action->setChecked(visible);
    if (FNavigator) FNavigator->setVisible(visible);
    if (FMainToolbar) FMainToolbar->SetButtonState("LibraryBtn", visible ? bsDown : bsUp);
    if (!FWindowManager->MaximisedMode()) ArrangeIfAuto();
}

int32_t TMainForm::NavigatorWidth() const {
    if (!FNavigator || !FSplitter) return kFallbackLibraryWidth;
    // A hidden pane keeps the width it had.
    const int width = FSplitter->sizes().value(0);
    // The splitter reports 0 for a hidden pane, so the widget's own width is used then.
    return width > 0 ? width : FNavigator->width();
}

void TMainForm::SetNavigatorWidth(int32_t width) {
    if (!FNavigator || !FSplitter) return;
    const int32_t pane = LibraryPaneWidth(width, this->width());
    QList<int> sizes = FSplitter->sizes();
    // The splitter may be narrower than the window before it has been laid out, so the larger
    // width counts. With a total of 1100 and a pane of 250 the sizes become 250 and 850, and the
    // work area gets at least 1.
    const int total = std::max(FSplitter->width(), this->width());
    sizes[0] = pane;
    sizes[1] = std::max(total - pane, 1);
    FSplitter->setSizes(sizes);
    // Gives a hidden pane the width too, which is what NavigatorWidth reads while it is hidden.
    FNavigator->resize(pane, FNavigator->height());
}

void TMainForm::UpdateLibraryPanel() {
    // Before the library is loaded the panel reads "0 books".
    const int32_t count = LibraryManager() ? LibraryManager()->Books().Count() : 0;
    FLibraryPanel->setText(QString("%1 books").arg(count));
}

}  // namespace orinthe
