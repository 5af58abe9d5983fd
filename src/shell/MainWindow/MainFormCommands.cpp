// The main window's commands: the handlers of the menu table, the main toolbar's dispatch, the
// desktop and default-book popup menus, and the help router. Each command runs under the command
// guard (the menus run it there).
#include "shell/MainWindow/MainForms.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>

#include <filesystem>
#include <stdexcept>

#include "engine/Library/LibraryManagers.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/ProgramStrings.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/GlobalSettings.h"
#include "foundation/Settings/MorvaPaths.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Content/Core/TextSizes.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/DesktopDlgs.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/HelpWindows.h"
#include "shell/Dialogs/OptionsDlgs.h"
#include "shell/Dialogs/VideoHelp.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/HeapMonitors.h"
#include "shell/MainWindow/Core/MainCommands.h"
#include "shell/MainWindow/FocusKeys.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/MainWindow/ShellLayers.h"
#include "shell/Startup/StartupScreens.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/UIToolbars.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowManagers.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

constexpr const char* kNoDownloadsMessage =
    "There are no files waiting to be downloaded at this time.";
constexpr const char* kEurekaLogTest = "EurekaLog Test Exception";
constexpr const char* kTechnicalPage = "technical.htm";

// The exception of the crash-report tests: not an internal error, so the guard reports it.
class ETestException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A null widget gives false, since qobject_cast passes null through; RouteEdit relies on this when
// nothing has the focus.
bool IsTextBox(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w);
}

}  // namespace

// Index 0 is the top window. The result is null without windows or when the top one has no current
// frame, and it changes as the user switches, so handlers ask for it when they run rather than
// keep it.
TContentFrame* TMainForm::ActiveFrame() const {
    if (FWindowManager->GetWindowCount() == 0) return nullptr;
    TFrameWindow* top = FWindowManager->GetWindow(0);
    return top ? top->Container().Current() : nullptr;
}

// Creates FMenus and sets the handlers that need no layer. It has to run before ConnectLayers and
// SetCommandHandler, which both use FMenus.
void TMainForm::InstallCommands() {
    SetHeapMonitorOn(HeapMonitorSwitch(GetCommandLineParams()));
    if (HeapMonitorOn()) {
        // In place of the idle refresh: the counts in the caption once a second.
        auto* timer = new QTimer(this);
        // Cuts the previous counts off the caption before adding the new ones. The marker has to
        // match the text of psHeapMonitorCaption: if the two differ, the caption grows by one more
        // copy at each tick.
        connect(timer, &QTimer::timeout, this, [this] {
            QString caption = windowTitle();
            if (const int at = caption.indexOf("(Blocks="); at >= 0) caption.truncate(at);
            const std::string counts = FormatNumber(
                FormatNumber(ProgramString(TProgramString::psHeapMonitorCaption), HeapBlockCount()),
                HeapByteCount());
            setWindowTitle(caption + QString::fromStdString(counts));
        });
        timer->start(1000);
    }
    FMenus = new TMainMenus(*this);
    FArrangeMenu = new QMenu(this);
    FArrangeMenu->setObjectName("ArrangeMenu");
    // These two actions are not run through the menu table, so they enter the command guard
    // themselves.
    FArrangeMenu->addAction("Tile &Vertical", this,
                            [this] { RunGuarded("TileVertical", [this] { TileWindows(0); }); });
    FArrangeMenu->addAction("Tile &Horizontal", this,
                            [this] { RunGuarded("TileHorizontal", [this] { TileWindows(1); }); });
    // F1 and the frames' caption help button go to the help router.
    SetHelpRouter([this](int32_t context) { ShowHelpTopic(context); });
    TFrameWindow::HelpHook = [](TContentFrame* frame) { ShowHelpContext(HelpContextOf(frame)); };
    // The help router and the hook outlive the form, and the router holds a pointer to it, so both
    // are cleared when the form goes. The lambda captures nothing, because by the time of this
    // signal the form's own members are already destroyed.
    connect(this, &QObject::destroyed, [] {
        SetHelpRouter(nullptr);
        TFrameWindow::HelpHook = nullptr;
    });
    // F1 in every window and dialog; F6, Ctrl+F6 and Ctrl+Tab over the panes and windows.
    new TFocusKeys(*this);
    FBackAction = FMenus->Action("GoBackAction");
    FForwardAction = FMenus->Action("GoForwardAction");
    TMainMenus& m = *FMenus;
    m.CanPrint = [this] {
        TContentFrame* f = ActiveFrame();
        return CanPrint(f != nullptr, f ? f->GetCapabilities() : 0);
    };
    // The queue is fetched anew at each question and may be null, which counts as no downloads.
    m.HasDownloads = [this] {
        IDownloadQueue* queue = FStages->DownloadQueue();
        return queue && queue->Count() > 0;
    };
    // Wraps a frame command so that it looks up the active frame when it is run and does nothing
    // without one. The call is captured by copy, since the returned handler lives on after this
    // method ends.
    auto onFrame = [this](std::function<void(TContentFrame&)> call) {
        return [this, call] {
            if (TContentFrame* f = ActiveFrame()) call(*f);
        };
    };
    m.SetHandler("PrintAction", onFrame([](TContentFrame& f) { f.Print(false); }));
    m.SetHandler("PreviewAction", onFrame([](TContentFrame& f) { f.Print(true); }));
    m.SetHandler("GoShortcut", onFrame([](TContentFrame& f) { f.FocusNavigator(); }));
    m.SetHandler("GoBackAction", onFrame([](TContentFrame& f) { f.GoBack(); }));
    m.SetHandler("GoForwardAction", onFrame([](TContentFrame& f) { f.GoForward(); }));
    m.SetHandler("CloseShortcut", [this] {
        if (FWindowManager->GetWindowCount() > 0) FWindowManager->GetWindow(0)->Close();
    });
    // Goes through Qt's close event, so the form can still refuse to close.
    m.SetHandler("ExitAction", [this] { close(); });
    m.SetHandler("CutAction", [this] { RouteEdit(TEditCommand::ecCut); });
    m.SetHandler("CopyAction", [this] { RouteEdit(TEditCommand::ecCopy); });
    m.SetHandler("PasteAction", [this] { RouteEdit(TEditCommand::ecPaste); });
    m.SetHandler("CreateDesktopAction", [this] { CreateDesktop(); });
    m.SetHandler("ManageDesktopsAction", [this] { ShowManageDesktops(this); });
    m.SetHandler("DesktopSettingsAction", [this] {
        if (CurrentDesktop()) ShowDesktopSettings(this, *CurrentDesktop(), *this);
    });
    m.SetHandler("ViewToolbarAction", [this] { ShowBars(); });
    m.SetHandler("ViewWindowBarAction", [this] { ShowBars(); });
    for (int level = 0; level < static_cast<int>(std::size(kZoomCommands)); ++level)
        m.SetHandler(kZoomCommands[level], [this, level] {
            // A command's index in kZoomCommands is its zoom level, 0 for the first. The level
            // goes to the opener, to the frames already open and to the stored setting; leaving
            // one out would let them disagree.
            FOpener->TextSize = level;
            for (TContentFrame* f : AllFrames()) f->SetZoom(level);
            StoreTextSize(level);
        });
    m.SetHandler("ArrangeAction", [this] { FWindowManager->Arrange(); });
    m.SetHandler("AutoArrangeAction", [this] {
        // The action's check mark is the input here: its state is copied to the window manager and
        // to the desktop.
        const bool on = FMenus->Action("AutoArrangeAction")->isChecked();
        FWindowManager->SetAutoArrange(on);
        // Without a current desktop the choice still holds for the window manager but is not
        // saved.
        if (TDesktop* d = CurrentDesktop()) {
            d->Options().AutoArrange = on;
            d->SaveSettings();
        }
    });
    m.SetHandler("LinkAction", [this] {
        const bool on = FMenus->Action("LinkAction")->isChecked();
        // The reading layer is null until ConnectLayers has supplied one. The desktop's option is
        // stored either way.
        if (FReading) FReading->LinkNewWindows(on);
        if (TDesktop* d = CurrentDesktop()) {
            d->Options().AutoLink = on;
            d->SaveSettings();
        }
    });
    m.SetHandler("SpecialOffersAction", [this] { FStages->ShowOffers(true, true); });
    m.SetHandler("ResultsAction", [this] { ShowSearchResults(); });
    m.SetHandler("SearchTopicsAction", [this] { OpenTopicSearch(""); });
    m.SetHandler("ShowDawnpageAction", [this] {
        // Has to come before the activity is chosen: StartPage reads this flag to decide whether
        // the shipped page may stand in for a missing one.
        FStages->SetStartScreenOnDemand(true);
        const std::string activity = FStages->ChooseStartupActivity();
        FStages->RunStartupActivity(activity);
    });
    m.SetHandler("PreferencesAction", [this] {
        FLayout->SaveWindowPosition();
        ShowProgramSettings(this, 0);
        // Passes the desktop's default Bible and paragraph mode to the reading layer again once
        // the settings call has returned.
        ApplyDefaultBible();
    });
    m.SetHandler("SpellSettingsAction", [this] { ShowSpellSettings(this); });
    // Asks the queue again instead of relying on HasDownloads. With books waiting, the question is
    // posted and so comes after this handler has returned; otherwise the user is told that there
    // is nothing to fetch.
    m.SetHandler("DownloadsAction", [this] {
        IDownloadQueue* queue = FStages->DownloadQueue();
        if (queue && queue->Count() > 0)
            PostPromptDownloadedBooks();
        else
            UserPrompter().ShowMessage(TPromptKind::pkInformation, kNoDownloadsMessage);
    });
    m.SetHandler("HelpAction", [this] { ShowHelpTopic(0); });
    m.SetHandler("VideoHelpAction", [this] { ShowVideoHelp(this); });
    m.SetHandler("MainSiteHelpAction", [] { OpenURL(ServerURL("")); });
    m.SetHandler("TechHelpAction", [] { OpenURL(ServerURL(kTechnicalPage)); });
    m.SetHandler("StudyHelpAction", [] { OpenProductPage("howtostudy"); });
    m.SetHandler("BuildHelpAction", [] { OpenProductPage("howtobuild"); });
    m.SetHandler("AboutAction", [this] {
        // With this switch the command fails on purpose, which gives a way to try out the guard's
        // crash report.
        if (HasSwitch("eurekalog")) throw ETestException(kEurekaLogTest);
        TCatalogVersionsSource versions;
        // The source stays an empty function without a maintenance layer. Otherwise it holds the
        // layer's pointer, so the layer has to live as long as the box may ask for versions.
        if (IMaintenanceForShell* maintenance = FMaintenance)
            versions = [maintenance] { return maintenance->CatalogVersions(); };
        ShowAboutBox(this, versions);
    });
    m.SetHandler("DiagnosticsAction", [this] { ShowDiagnostics(this); });
    m.SetHandler("ViewLogAction", [this] {
        // Added before the log is read, so that the line is part of the log shown.
        AddAppLog(HarfBuzzLoadedText());
        ShowLogViewer(this, GetAppLog());
    });
    m.SetHandler("SaveWindowPosAction", [this] { FLayout->SaveWindowLayout(); });
}

void TMainForm::ConnectLayers(IReadingForShell* reading, IStudyForShell* study,
                              IMaintenanceForShell* maintenance, ICommunityForShell* community) {
    // Checked before anything is changed, so a second call leaves the first connection as it was.
    // Any of the four layers may be null; the commands of a null layer then get no handler here.
    if (FLayersConnected) throw std::logic_error("The main window's layers are connected once");
    FLayersConnected = true;
    FReading = reading;
    FStudy = study;
    FMaintenance = maintenance;
    FCommunity = community;
    FOpener->SetLibraryBuilderOptions(maintenance);
    FLayout->SetReading(reading);
    if (study) {
        // The handlers keep the raw layer pointers, so the layers have to outlive the menu
        // commands that use them.
        FMenus->SetHandler("SearchAction", [study] { study->Search(); });
        FMenus->SetHandler("ViewBookmarksAction", [study] { study->ViewBookmarks(); });
    }
    if (maintenance) {
        // Goes through the form rather than straight to the layer, because the form keeps the
        // running flag and disables the action during a check.
        FMenus->SetHandler("CheckUpdateAction", [this] { CheckForUpdates(); });
        FMenus->SetHandler("BackupAction", [maintenance] { maintenance->Backup(); });
        FMenus->SetHandler("RestoreAction", [maintenance] { maintenance->Restore(); });
        FMenus->SetHandler("UnlockBooksAction", [maintenance] { maintenance->UnlockBooks(); });
    }
    if (community) {
        // New and open share one call; a new document is asked for with an empty file name.
        FMenus->SetHandler("NewDocAction", [community] { community->OpenDocument(""); });
        FMenus->SetHandler("OpenDocAction", [this, community] {
            ChooseDocumentToOpen(this, [community](const std::string& fileName) {
                community->OpenDocument(fileName);
            });
        });
    }
}

// Start-up services ---------------------------------------------------------------------------

bool TMainForm::ConfigureConnection() {
    UserPrompter().ShowMessage(TPromptKind::pkInformation,
                               ProgramString(TProgramString::psConfigureConnection));
    // Page 1 is the connection page, while the Preferences command opens page 0. The result is
    // true whatever the user does there.
    ShowProgramSettings(this, 1);
    return true;
}

// Home and "Dawnpage Screen" show the shipped page when the active brand has none; the start-up
// shows no screen then.
std::optional<TStartPage> TMainForm::StartPage(const TBrand& brand, int32_t brandIndex) {
    auto page = GetStartupPage(brand, brandIndex);
    // The shipped page is used just for a request made on demand. The active brand is recognised
    // by its address, so a copy of the same brand would not qualify.
    if (!page && FStages->StartScreenOnDemand() && BrandList() &&
        &brand == BrandList()->ActiveBrand())
        page = ShippedStartupPage(ResourceLibraryPath(), brandIndex);
    return page;
}

TStartScreenResult TMainForm::ShowStartScreen(const std::vector<TStartPage>& pages,
                                              int32_t startIndex) {
    return ShowStartupScreen(pages, startIndex, this);
}

bool TMainForm::OpenLibraryBook(const TLibraryBookPtr& book) {
    // The true returned below says that the request was passed on, not that the book was shown.
    FOpener->OpenLibraryBook(book, {});
    return true;
}

void TMainForm::InitLibraryServices(TLibraryManager& library) {
    FOpener->InitLibrary(library);
}

void TMainForm::RescanLibrary(bool force) {
    FOpener->RescanLibrary(force);
}

bool TMainForm::RunActivity(const TActivityCommand& command) {
    // Until the layers are connected no part carries out an activity.
    if (!FLayersConnected) return false;
    // Maintenance is asked before community, and the first layer that returns true ends the
    // search.
    if (FMaintenance && FMaintenance->RunActivity(command)) return true;
    if (FCommunity && FCommunity->RunActivity(command)) return true;
    // An activity that neither layer takes is logged and still reported as handled. False
    // therefore has one meaning: the layers are not connected yet.
    AddAppLog("Startup activity " + std::to_string(static_cast<int32_t>(command.Kind)) +
              " is not available");
    return true;
}

IStartupMaintenance* TMainForm::Maintenance() {
    return FMaintenance;
}

void TMainForm::SetCommandHandler(TCommandId command, std::function<void()> handler) {
    // The old handler is cleared first, so that a command which already has one can be given
    // another.
    FMenus->SetHandler(command, nullptr);
    FMenus->SetHandler(command, std::move(handler));
}

void TMainForm::ArrangeIfAuto() {
    if (FWindowManager->AutoArrange()) FWindowManager->Arrange();
}

void TMainForm::ApplyDefaultBible() {
    TDesktop* d = CurrentDesktop();
    // Callers need no test of their own: without a desktop or a reading layer there is nothing to
    // apply.
    if (!d || !FReading) return;
    TBookID bible;
    d->GetDefaultBible(bible);
    FReading->ApplyDefaultBible(bible, d->Options().ParagraphMode);
}

// Works in two steps: it collects facts about the focus into a TEditFocus, then carries out the
// target that RouteEditCommand chooses from them. The focus, the frame and the view may each be
// null, and the state records which of them exist.
void TMainForm::RouteEdit(TEditCommand command) {
    QWidget* focus = QApplication::focusWidget();
    TContentFrame* frame = ActiveFrame();
    auto* view = qobject_cast<TBrowserView*>(focus);
    TEditFocus state;
    state.HasActiveFrame = frame != nullptr;
    // The frame itself counts as inside, since isAncestorOf is false for a widget and itself.
    state.FocusInActiveFrame = frame && focus && (focus == frame || frame->isAncestorOf(focus));
    state.FocusIsBrowser = view != nullptr;
    // An editor is told from other page views by its object name alone, so renaming that widget
    // would change where its edit commands go.
    state.FocusIsEditor = view && view->objectName() == "Editor";
    state.FocusIsTextBox = IsTextBox(focus);
    switch (RouteEditCommand(command, state)) {
        case TEditTarget::etFrame:
            // Copy and paste are the two commands a frame takes. A cut must not be routed here, as
            // the else branch would paste.
            if (command == TEditCommand::ecCopy)
                frame->Copy();
            else
                frame->Paste();
            break;
        case TEditTarget::etBrowser:
            // The view is not null here as long as RouteEditCommand gives this target just for a
            // state with FocusIsBrowser set.
            view->ExecCommand(command == TEditCommand::ecCut    ? "cut"
                              : command == TEditCommand::ecCopy ? "copy"
                                                                : "paste");
            break;
        case TEditTarget::etFocusedWidget: {
            const char* slot = command == TEditCommand::ecCut    ? "cut"
                               : command == TEditCommand::ecCopy ? "copy"
                                                                 : "paste";
            // The three text box classes have no common base with these slots, so the slot is
            // called by name. A class added to IsTextBox needs slots named cut, copy and paste.
            QMetaObject::invokeMethod(focus, slot);
            break;
        }
        case TEditTarget::etNone:
            break;
    }
}

// Desktops ------------------------------------------------------------------------------------

bool TMainForm::CloseWindowsForSwitch() {
    // Saved while the windows are still open; after they close there would be no layout left to
    // record.
    FLayout->SaveDesktopState();
    FWindowManager->CloseAllWindows();
    // A closed window may still be in the list until it is deleted, so the test is whether each
    // one is closing, not whether the list is empty. One that is not closing has refused, and the
    // switch is called off.
    for (int i = 0; i < FWindowManager->GetWindowCount(); ++i)
        if (!FWindowManager->GetWindow(i)->IsClosing()) return false;
    return true;
}

void TMainForm::CreateDesktop() {
    std::vector<std::string> names;
    ListDesktops(names);
    std::string name;
    bool startFilled = true;
    // The existing names go to the dialog, which fills in the new name and whether to start with a
    // copy. Cancelling leaves everything untouched, as nothing has been written yet.
    if (!ExecuteDesktopNameDialog(this, names, name, startFilled)) return;
    TBusyCursor busy;
    {
        // The block ends this object before the same desktop is copied to and opened below. The
        // desktop is already saved at this point, so it stays in the list even if a window then
        // refuses to close.
        TDesktop created(name);
        created.SaveSettings();
    }
    // A window that refuses to close keeps the current desktop.
    if (!CloseWindowsForSwitch()) return;
    // Comes after CloseWindowsForSwitch, which has just saved the current state, so the copy has
    // the latest layout.
    if (startFilled && CurrentDesktop()) CopyDesktop(CurrentDesktop()->Name(), name);
    SwitchDesktop(name);
}

void TMainForm::SwitchDesktopTo(const std::string& name) {
    if (!CloseWindowsForSwitch()) return;
    SwitchDesktop(name);
}

void TMainForm::ShowDesktopMenu() {
    QMenu menu(this);
    menu.addAction("Create Desktop...", this, [this] { FMenus->Run("CreateDesktopAction"); });
    menu.addAction("Manage Desktops...", this, [this] { FMenus->Run("ManageDesktopsAction"); });
    menu.addSeparator();
    std::vector<std::string> names;
    ListDesktops(names);
    for (const TDesktopMenuEntry& e :
         BuildDesktopMenu(names, CurrentDesktop() ? CurrentDesktop()->Name() : "")) {
        // Qt takes a single ampersand in a menu text as a shortcut mark, so "Law & Gospel" is
        // shown from the text "Law && Gospel". The plain name is kept as the action's data,
        // because the text can no longer serve as the name.
        QAction* a = menu.addAction(QString::fromStdString(DoubleAmpersands(e.Name)));
        a->setCheckable(true);
        a->setChecked(e.Checked);
        a->setData(QString::fromStdString(e.Name));
    }
    QAction* chosen = menu.exec(DropDownPoint("DesktopsBtn", menu.sizeHint()));
    // The create and manage actions carry no data and have already run through their own slots.
    // Valid data therefore means that a desktop was chosen; null means that the menu was
    // dismissed.
    if (chosen && chosen->data().isValid()) {
        const std::string name = chosen->data().toString().toStdString();
        RunGuarded("SwitchDesktopClick", [this, name] { SwitchDesktopTo(name); });
    }
}

void TMainForm::TileWindows(int32_t orientation) {
    if (TDesktop* d = CurrentDesktop()) {
        d->Options().Orientation = orientation;
        d->SaveSettings();
    }
    // The desktop stores the number, 0 for vertical and 1 for horizontal, while the window manager
    // takes a flag that is true for horizontal. It has to be set before Arrange, which does the
    // tiling.
    FWindowManager->Orientation = orientation == 1;
    FWindowManager->Arrange();
}

QPoint TMainForm::DropDownPoint(const std::string& buttonName, QSize menuSize) const {
    // Without a toolbar or a button of that name the menu opens at the mouse pointer.
    TImageButton* button = FMainToolbar ? FMainToolbar->FindButton(buttonName) : nullptr;
    QPoint at = button ? button->mapToGlobal(button->rect().bottomLeft()) : QCursor::pos();
    const QPoint limit = mapToGlobal(rect().bottomRight());
    // Moves the menu left and up so that it ends inside the main window. With the right edge at
    // 1000, a menu 200 wide under a button at 900 opens at 800. The left and top edges are not
    // limited, so a menu wider than the window can start outside it.
    at.setX(std::min(at.x(), limit.x() - menuSize.width()));
    at.setY(std::min(at.y(), limit.y() - menuSize.height()));
    return at;
}

// Category buttons ----------------------------------------------------------------------------

void TMainForm::OpenCategoryBook(int32_t tag) {
    // The tag is an index into kCategoryButtons. A button with any other tag opens nothing.
    if (tag < 0 || tag >= static_cast<int32_t>(std::size(kCategoryButtons))) return;
    const std::string category = kCategoryButtons[tag].Category;
    TDesktop* d = CurrentDesktop();
    // An empty TBookID stands for "none" throughout: no desktop, no default and no last Bible look
    // the same to CategoryBookToOpen, and an empty result means that the user has yet to choose a
    // book.
    const TBookID book = CategoryBookToOpen(category, d ? d->GetDefaultBook(category) : TBookID{},
                                            d ? d->LastBible() : TBookID{});
    if (book == TBookID{}) {
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kNoBookChosenMessage);
        return;
    }
    // A remembered book may no longer be in the library; then the lookup gives null and nothing is
    // opened.
    TLibraryBookPtr found = LibraryManager() ? LibraryManager()->Books().FindByID(book) : nullptr;
    if (found) OpenLibraryBook(found);
}

void TMainForm::CategoryDropDown(TImageButton* button) {
    // Told apart by name before any tag is read. This menu belongs to the form, so popup may
    // return at once; the book menu below is a local object and has to stay in exec until the
    // choice is made.
    if (button->Name() == "ArrangeBtn") {
        FArrangeMenu->popup(DropDownPoint("ArrangeBtn", FArrangeMenu->sizeHint()));
        return;
    }
    RunGuarded("CategoryDropDown", [this, button] {
        const int32_t tag = button->Tag();
        if (tag < 0 || tag >= static_cast<int32_t>(std::size(kCategoryButtons)) ||
            !LibraryManager())
            return;
        const std::string category = kCategoryButtons[tag].Category;
        TDesktop* d = CurrentDesktop();
        const TBookID current = d ? d->GetDefaultBook(category) : TBookID{};
        QMenu menu(this);
        for (const TBookMenuEntry& e : BuildSelectBookMenu(*LibraryManager(), category, current)) {
            if (e.Separator) {
                menu.addSeparator();
                continue;
            }
            QAction* a = menu.addAction(QString::fromStdString(e.Caption));
            a->setCheckable(true);
            a->setChecked(e.Checked);
            // The two parts of the book's identifier travel as a point, which QVariant can hold as
            // it is: publisher 3, book 12 becomes (3, 12) and is taken apart again below in the
            // same order.
            a->setData(QPoint(e.Book.Pub, e.Book.Book));
        }
        QAction* chosen = menu.exec(DropDownPoint(button->Name(), menu.sizeHint()));
        // Without a desktop the menu can still be looked at, but there is nowhere to keep a
        // choice.
        if (!chosen || !d) return;
        const QPoint id = chosen->data().toPoint();
        // "Last Used Translation" clears the Bibles' default.
        d->SetDefaultBook(category, TBookID{id.x(), id.y()});
        // Run for any category, not just Bibles. For the others it passes on the default that the
        // desktop already had.
        ApplyDefaultBible();
    });
}

void TMainForm::CategoryButtonHint(TImageButton* button, std::string& hint) {
    const int32_t tag = button->Tag();
    // The hint is left as the caller set it when the tag belongs to no category.
    if (tag < 0 || tag >= static_cast<int32_t>(std::size(kCategoryButtons))) return;
    const std::string category = kCategoryButtons[tag].Category;
    TDesktop* d = CurrentDesktop();
    hint = CategoryHintText(LibraryManager(), category, button->isEnabled(), button->HasArrowPart(),
                            d ? d->GetDefaultBook(category) : TBookID{},
                            d ? d->LastBible() : TBookID{});
}

void TMainForm::ToolbarButtonClick(TImageButton* button) {
    RunGuarded("ToolbarButtonClick", [this, button] {
        // The button's name and tag are first turned into an action, so that this switch needs no
        // button names. A command action without a command does nothing.
        const TToolbarDispatch d = DispatchMainToolbarButton(button->Name(), button->Tag());
        switch (d.Action) {
            case TToolbarAction::taCommand:
                if (d.Command) FMenus->Run(*d.Command);
                break;
            case TToolbarAction::taTopicSearch:
                OpenTopicSearch("");
                break;
            case TToolbarAction::taDesktopMenu:
                ShowDesktopMenu();
                break;
            case TToolbarAction::taCategoryBook:
                OpenCategoryBook(d.Tag);
                break;
            case TToolbarAction::taNone:
                break;
        }
    });
}

// Updates and help ------------------------------------------------------------------------------

void TMainForm::CheckForUpdates() {
    // One check at a time: the flag stays set until UpdateCheckDone clears it or the start fails.
    // The menu action is disabled as well, but requests can also come from elsewhere, such as
    // ShowHelpTopic.
    if (FUpdateCheckRunning) return;
    // Asks for the keyboard's state at this moment. Ctrl has to be down when the method runs,
    // which for a posted check is later than the request.
    const bool forced = (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    FUpdateCheckRunning = true;
    QAction* action = FMenus->Action("CheckUpdateAction");
    if (action) action->setEnabled(false);
    // The answer may come after the form is gone; the guarded pointer is null then and the result
    // is dropped.
    QPointer<TMainForm> self(this);
    try {
        FMaintenance->CheckForUpdates(forced, [self](uint8_t bits) {
            if (!self) return;
            RunGuarded("CheckUpdateAction", [&] { self->UpdateCheckDone(bits); });
        });
    } catch (...) {
        // If the start fails, no answer will come to reset these. Without this the command would
        // stay disabled and later requests would be ignored. The exception then goes on to the
        // caller.
        FUpdateCheckRunning = false;
        if (action) action->setEnabled(true);
        throw;
    }
}

void TMainForm::UpdateCheckDone(uint8_t bits) {
    // A result with no check running, such as a second answer to the same check, is ignored.
    if (!FUpdateCheckRunning) return;
    // The flag and the action are reset before any box is shown, so a failure further down cannot
    // leave the command blocked.
    FUpdateCheckRunning = false;
    if (QAction* action = FMenus->Action("CheckUpdateAction")) action->setEnabled(true);
    const TUpdateOutcome outcome = InterpretUpdateResult(
        bits, FMaintenance && FMaintenance->BrandNewsChanged(), Settings().ShowOffers);
    // Closing comes first and ends the method, so no news, offers or message appear while the
    // program shuts down.
    if (outcome.CloseProgram) {
        close();
        return;
    }
    if (outcome.ShowNews && FMaintenance) {
        const std::string page = FMaintenance->BrandNewsPage();
        if (!page.empty()) ShowMiniBrowser(this, page);
    }
    // Both arguments are false here, whereas the Special Offers command passes true for both.
    if (outcome.ShowOffers) FStages->ShowOffers(false, false);
    if (outcome.SayCurrent)
        UserPrompter().ShowMessage(TPromptKind::pkInformation, kMostCurrentVersion);
}

void TMainForm::ShowHelpTopic(int32_t contextId) {
    const std::string page = HelpPageFile(contextId);
    if (page.empty()) {
        // An empty page name means that there is no help file for this context. If the user
        // agrees, the update check is posted, so it starts after this method has returned.
        if (UserPrompter().Ask(
                TPromptKind::pkInformation, ProgramString(TProgramString::psHelpFileMissing),
                TPromptButtons::pbYesNo, TPromptAnswer::paNo) == TPromptAnswer::paYes)
            PostCheckForUpdates();
        return;
    }
    ShowHelpWindow(this, page);
}

}  // namespace orinthe
