/*
 * Carries the current desktop between its stored form and the live main window. Saving reads the
 * main window's place, the bars, the frame windows and the queries into the desktop; restoring
 * replays a stored layout through a target that opens windows and addresses them by number. Before
 * a quit the windows and forms are asked, and a close that met a refusal is parked in one
 * process-wide slot until an answer resumes or drops it. Two event filters, installed as a stored
 * placement is applied, keep the main window's normal bounds apart from its maximised frame, and
 * later saves rely on them.
 */
#include "shell/Desktops/DesktopLayouts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <filesystem>
#include <functional>
#include <optional>
#include <utility>

#include "engine/Library/LibraryManagers.h"
#include "engine/Search/QueryDefinitions.h"
#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/Program/BrandTypes.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/ShellLayers.h"
#include "shell/Startup/Core/StartupStages.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowManagers.h"
#include "shell/Windowing/WindowRects.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The restore made through the window manager and the opener; windows are numbered as made.
class TRestoreIntoWindows : public IRestoreTarget {
  public:
    TRestoreIntoWindows(TWindowManager& windows, TContentOpener& opener)
        : FWindows(windows), FOpener(opener) {}

    // The result is the window's position in FMade, the number the other methods take. A failed
    // open returns -1 and uses up no number: if the second of three opens fails, the third window
    // gets 1.
    int OpenWindow(const TRestoreTab& tab) override {
        TFrameWindow* window = nullptr;
        switch (tab.Kind) {
            case ckBook:
                window = FOpener.OpenBookWithParams(tab.Book, tab.Params, true);
                break;
            case ckFile:
                window = FOpener.OpenFile(tab.FileName, tab.Params);
                break;
            case ckTSK:
                window = FOpener.OpenTSK(tab.Params);
                break;
            case ckEdit:
                window = FOpener.OpenDocument(tab.FileName);
                break;
            case ckGroup:
                // A group has no opening call of its own here, so its frame is built first and
                // then given a window; without a frame the window stays null and the result is -1.
                if (TContentFrame* frame = GroupFrame(tab)) window = FOpener.OpenInNewWindow(frame);
                break;
            default:
                break;
        }
        if (!window) return -1;
        FMade.emplace_back(window);
        return static_cast<int>(FMade.size()) - 1;
    }
    // Builds a bare frame where OpenWindow makes a whole window. A kind without a case here,
    // ckEdit among them, yields no frame and so false.
    bool AddTab(int index, const TRestoreTab& tab) override {
        TFrameWindow* window = Window(index);
        if (!window) return false;
        TContentFrame* frame = nullptr;
        switch (tab.Kind) {
            case ckBook:
                frame = FOpener.CreateFrameForBook(tab.Book, tab.Params);
                break;
            case ckFile:
                frame = FOpener.Makers().File(tab.FileName, tab.Params);
                if (frame) FOpener.PrepareFrame(frame);
                break;
            case ckTSK:
                frame = FOpener.Makers().TSK(tab.Params);
                break;
            case ckGroup:
                frame = GroupFrame(tab);
                break;
            default:
                break;
        }
        // The null test comes first, so AddFrame is not reached without a frame; otherwise its
        // answer is the result.
        return frame && window->AddFrame(frame);
    }
    int TabCount(int index) override {
        TFrameWindow* window = Window(index);
        return window ? window->Container().FrameCount() : 0;
    }
    void SetBounds(int index, const TRect& bounds) override {
        TFrameWindow* window = Window(index);
        if (!window) return;
        // A maximised window keeps its place; the bounds are where it comes back to.
        const bool normal = window->WindowState() == TWindowState::wsNormal;
        if (normal) window->setGeometry(ToQRect(bounds));
        // Read back after setGeometry, because Qt fits the size to the widget's minimum and
        // maximum: the bounds kept are those the window really took, not those asked for.
        window->SetNormalBounds(normal ? window->geometry() : ToQRect(bounds));
    }
    void SelectTab(int index, int tab) override {
        if (TFrameWindow* window = Window(index)) window->Container().SelectTab(tab);
    }
    void BringToFront(int index) override {
        if (TFrameWindow* window = Window(index)) {
            FWindows.BringWindowToFront(window);
            window->SetActive(true);
        }
    }
    // Numbers whose window was not made or is gone are left out and the rest keep their order: for
    // 2, 0, 1 with window 0 closed, the bar receives windows 2 and 1.
    void OrderBar(const std::vector<int>& windows) override {
        TWindowBar* bar = FWindows.WindowBar();
        if (!bar) return;
        std::vector<TFrameWindow*> order;
        for (const int index : windows)
            if (TFrameWindow* window = Window(index)) order.push_back(window);
        bar->OrderButtons(order);
    }

  private:
    // Shared by OpenWindow and AddTab, so a group frame is prepared the same way on both paths.
    // Null when the maker has no frame for the identifier.
    TContentFrame* GroupFrame(const TRestoreTab& tab) {
        TContentFrame* frame = FOpener.Makers().SavedDiscussionGroup(tab.GroupID);
        if (frame) FOpener.PrepareFrame(frame);
        return frame;
    }
    // Accepts a number out of range, such as the -1 of a failed OpenWindow, and answers null; a
    // window destroyed since it was made gives null too. Callers therefore test the result, not
    // the number.
    TFrameWindow* Window(int index) const {
        if (index < 0 || index >= static_cast<int>(FMade.size())) return nullptr;
        return FMade[static_cast<size_t>(index)].data();
    }
    TWindowManager& FWindows;
    TContentOpener& FOpener;
    // Entries are not removed when a window goes, since that would shift the numbers already
    // handed out; the QPointer turns null instead.
    std::vector<QPointer<TFrameWindow>> FMade;
};

// Holds the window manager's arranging back while windows are restored.
class TRestoringWindows {
  public:
    explicit TRestoringWindows(TWindowManager& windows) : FWindows(windows) {
        FWindows.SetRestoring(true);
    }
    // Runs on each way out of the scope, an exception included. The flag is cleared before
    // Arrange, so the restored windows are arranged together, once, and only if automatic
    // arranging is on.
    ~TRestoringWindows() {
        FWindows.SetRestoring(false);
        if (FWindows.AutoArrange()) FWindows.Arrange();
    }

  private:
    TWindowManager& FWindows;
};

// An empty result means success, so a failure for which Qt has no text gets a fixed one; otherwise
// it would read as a start that worked. The process is detached and so outlives this program,
// which a restart needs.
std::string DefaultStarter(const TRestartCommand& command) {
    QStringList arguments;
    for (const std::string& a : command.Arguments) arguments << QString::fromStdString(a);
    QProcess process;
    process.setProgram(QString::fromStdString(command.Program));
    process.setArguments(arguments);
    process.setWorkingDirectory(QString::fromStdString(command.WorkingFolder));
    if (process.startDetached()) return {};
    const QString error = process.errorString();
    return error.isEmpty() ? "the restarter could not be started" : error.toStdString();
}

}  // namespace

// LoadWindowPosition takes the front entry as the work area, hence the primary screen goes in
// first and the loop skips it to avoid listing it twice. Empty when Qt reports no screen.
std::vector<TRect> AvailableScreens() {
    std::vector<TRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.push_back(ToTRect(primary->availableGeometry()));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens.push_back(ToTRect(screen->availableGeometry()));
    return screens;
}

std::string RestoreFileName() {
    return GetUserFolder() + kRestoreFileName;
}

std::string IDesktopLayoutHost::StartDetached(const TRestartCommand& command) {
    return DefaultStarter(command);
}

TDesktopLayout::TDesktopLayout(QMainWindow& form, TWindowManager& windows, TContentOpener& opener,
                               IDesktopLayoutHost* host)
    : FForm(form), FWindows(windows), FOpener(opener), FHost(host) {}

// Closing ----------------------------------------------------------------------------------------

namespace {
// The close (a quit or a restart) that waits for a window's answer.
struct TCloseWait {
    // Turns null when the context is destroyed; the wait then counts as absent and neither
    // function is run.
    QPointer<QObject> Context;
    std::function<void()> GoOn;
    std::function<void()> Refused;
};
// One slot for the whole program: a new wait replaces the one before it, whose Refused is not
// called.
TCloseWait& CloseWaiting() {
    static TCloseWait waiting;
    return waiting;
}
}  // namespace

void WaitForCloseAnswer(QWidget* mainWindow) {
    QPointer<QWidget> form = mainWindow;
    // Asked again from the event loop: windows answered before now agree.
    WaitForCloseAnswers(mainWindow, [form] {
        if (form) form->close();
    });
}

void WaitForCloseAnswers(QObject* context, std::function<void()> goOn,
                         std::function<void()> refused) {
    CloseWaiting() = {context, std::move(goOn), std::move(refused)};
}

bool GoOnWithQuit() {
    // The slot is emptied before anything is posted, so a second answer finds no wait and returns
    // false, and a resumed close that meets another refusal can store a fresh one.
    TCloseWait wait = std::exchange(CloseWaiting(), {});
    if (!wait.Context) return false;
    // Posted, not called, so the window that is answering can finish its own handling before the
    // close asks it again.
    PostCall(wait.Context, "CloseAnswered", std::move(wait.GoOn));
    return true;
}

void DropQuit() {
    TCloseWait wait = std::exchange(CloseWaiting(), {});
    if (wait.Context && wait.Refused) PostCall(wait.Context, "CloseRefused", std::move(wait.Refused));
}

void ForgetCloseWait() {
    CloseWaiting() = {};
}

void TDesktopLayout::WaitForCloseAnswers(std::function<void()> goOn,
                                         std::function<void()> refused) {
    // The qualification picks the free function; the bare name would find this member and call it
    // again without end.
    orinthe::WaitForCloseAnswers(&FForm, std::move(goOn), std::move(refused));
}

// Stops at the first refusal, so later windows and forms are not asked until the close is tried
// again. Nothing is saved or closed here, which lets the restart use it as a plain question.
bool TDesktopLayout::AskToClose() {
    for (int i = 0; i < FWindows.GetWindowCount(); ++i)
        if (!FWindows.GetWindow(i)->CanClose()) return false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == &FForm || !widget->isVisible()) continue;
        // ICloseQuery is not a QWidget, so this is a cast across to another base class; forms that
        // do not implement it give null and count as agreeing.
        if (auto* form = dynamic_cast<ICloseQuery*>(widget); form && !form->CloseQuery())
            return false;
    }
    return true;
}

// Saves only after full consent, while the frame windows still exist to be collected. A refusal
// leaves the stored desktop as it was.
bool TDesktopLayout::FormCloseQuery() {
    if (!AskToClose()) return false;
    SaveWindowPosition();
    SaveWindowLayout();
    return true;
}

// The main window's place ------------------------------------------------------------------------

void TDesktopLayout::LoadWindowPosition() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    const std::vector<TRect> screens = AvailableScreens();
    // With no screen reported, a fixed rectangle stands in, so the placement is still read against
    // a work area that is not empty.
    const TRect workArea = screens.empty() ? TRect{0, 0, 1024, 768} : screens.front();
    TMainPlacement placement =
        ReadMainPlacement(*desktop->OpenCategory(kMainFormCategory), workArea);
    // The stored bounds may come from a screen that is no longer attached, so they are fitted to
    // the present ones before they are applied or remembered.
    placement.Normal = MoveOntoScreens(placement.Normal, screens);
    ApplyPlacement(placement);
    if (FHost && FHost->HasNavigator())
        FHost->LoadNavigator(*desktop->OpenCategory(kBookReadingCategory));
}

void TDesktopLayout::ApplyPlacement(const TMainPlacement& placement) {
    // Where the platform takes no positions (Wayland) only the size and the state apply.
    const bool shown = FForm.isVisible();
    // The present state is taken before the first change, because setGeometry and setWindowState
    // below would alter the very values the plan is made from.
    const bool maximised = FForm.isMaximized();
    const QRect normal = FForm.normalGeometry().isValid() ? FForm.normalGeometry() : FForm.geometry();
    const TPlacementSteps steps = PlanMainPlacement(placement, shown, maximised,
                                                    ToTRect(FForm.geometry()), ToTRect(normal));
    const QRect bounds = ToQRect(placement.Normal);
    // Held until the window is next restored, when it is maximised now.
    FNormal.SetNormal(placement.Normal);
    // The watch is in place before the geometry and state change, so it sees the events these
    // steps cause on a window that is already visible.
    WatchNormalBounds();
    if (steps.SetBoundsFirst) FForm.setGeometry(bounds);
    if (steps.SetState) {
        // Only the maximised flag is replaced; a minimised or full-screen flag the window carries
        // stays set.
        const Qt::WindowStates state = FForm.windowState() & ~Qt::WindowMaximized;
        FForm.setWindowState(placement.Maximised ? state | Qt::WindowMaximized : state);
    }
    if (steps.SetBoundsAfter) FForm.setGeometry(bounds);
    // Needed just for a window about to be mapped maximised; one already on screen has been
    // handled by its window manager. The normal size goes along so the watch can tell it from the
    // maximised one.
    if (!shown && placement.Maximised) WatchStartMaximised(bounds.size());
}

namespace {

// Keeps the main window's normal bounds apart from its maximised frame (TNormalBounds), and puts
// them back on the window once it leaves the maximised state elsewhere.
class TNormalBoundsWatch : public QObject {
  public:
    // Owned by the form through the QObject parent, while the bounds belong to the layout and are
    // held by reference: the layout must live as long as events can reach this filter.
    TNormalBoundsWatch(QWidget& form, TNormalBounds& normal, std::function<bool()> settled)
        : QObject(&form), FForm(form), FNormal(normal), FSettled(std::move(settled)) {
        form.installEventFilter(this);
    }
    // Only observes: the result is false on every path, so the window still handles each event
    // itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &FForm) return false;
        switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
                // Moves and sizes set before the window is shown are preparation, not places it
                // has really had, and are not recorded.
                if (FForm.isVisible()) Seen();
                break;
            case QEvent::WindowStateChange: {
                const auto* change = static_cast<QWindowStateChangeEvent*>(event);
                // Acts on leaving the maximised state only if the window was seen maximised while
                // visible and the start has settled; otherwise a passing normal state during
                // start-up would be taken for a restore.
                if ((change->oldState() & Qt::WindowMaximized) && IsNormal() && FWasMaximised &&
                    FSettled())
                    // After Qt has taken the new state and the manager's bounds in.
                    PostCall(this, "RestoreBounds", [this] {
                        // The state is tested again because the window may have been maximised or
                        // minimised between posting and running.
                        if (IsNormal() && FNormal.PutBackOnRestore(ToTRect(FForm.geometry())))
                            FForm.setGeometry(ToQRect(FNormal.Normal()));
                    });
                if (FForm.isVisible()) Seen();
                break;
            }
            default:
                break;
        }
        return false;
    }

  private:
    bool IsNormal() const {
        return !(FForm.windowState() &
                 (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    }
    // The work area is refreshed first, as the window may have changed screens. A window that is
    // neither maximised nor normal, such as a minimised one, updates nothing else, so its frame
    // does not replace the remembered bounds.
    void Seen() {
        if (const QScreen* screen = FForm.screen())
            FNormal.SetWorkArea(ToTRect(screen->availableGeometry()));
        if (FForm.isMaximized()) {
            FWasMaximised = true;
            FNormal.SeenMaximised(ToTRect(FForm.geometry()));
        } else if (IsNormal()) {
            FNormal.SeenNormal(ToTRect(FForm.geometry()));
        }
    }
    QWidget& FForm;
    TNormalBounds& FNormal;
    std::function<bool()> FSettled;
    bool FWasMaximised = false;
};

}  // namespace

namespace {

// Keeps a main window that is mapped maximised so until the window manager has shown it so. On a
// busy machine openbox can report the window's state before it has applied the maximised state it
// was mapped with (the state reads normal and nothing follows); the user can only restore a
// window that was shown maximised, so a normal state before that is asked to be maximised again.
class TStartMaximisedWatch : public QObject {
  public:
    TStartMaximisedWatch(QWidget& form, QSize normal)
        : QObject(&form), FForm(form), FNormal(normal) {
        form.installEventFilter(this);
        // However slow the start, the manager has answered long before this.
        QTimer::singleShot(kWatchMs, this, [this] { deleteLater(); });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &FForm) return false;
        // The maximised flag alone proves nothing, as it was set before mapping; a size other than
        // the normal one does. With normal bounds of 800 by 600, a resize to 800 by 600 keeps the
        // watch going and one to 1920 by 1040 ends it.
        if (event->type() == QEvent::Resize && FForm.isMaximized() && FForm.size() != FNormal) {
            deleteLater();  // shown maximised: from now on a change is the user's
        } else if (event->type() == QEvent::WindowStateChange && FForm.isVisible() &&
                   !(FForm.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized |
                                            Qt::WindowFullScreen))) {
            // Counts before comparing: the first three normal states each post a request, the
            // fourth ends the watch, so a manager that will not maximise is not asked forever.
            if (++FAsked > kMaxAsks) {
                deleteLater();
            } else {
                QPointer<QWidget> form(&FForm);
                PostCall(this, "Maximize", [form] {
                    if (form) form->setWindowState(form->windowState() | Qt::WindowMaximized);
                });
            }
        }
        return false;
    }

  private:
    static constexpr int kMaxAsks = 3;
    static constexpr int kWatchMs = 30000;
    QWidget& FForm;
    QSize FNormal;
    int FAsked = 0;
};

}  // namespace

void TDesktopLayout::WatchStartMaximised(QSize normal) {
    // The pointer clears itself once the watch has deleted itself, so a second call during the
    // watch does nothing and a later one can start another.
    if (FStartMaximisedWatch) return;
    FStartMaximisedWatch = new TStartMaximisedWatch(FForm, normal);
}

void TDesktopLayout::WatchNormalBounds() {
    if (FNormalWatch) return;
    // While a window mapped maximised is still being made so, its state is not the user's.
    FNormalWatch = new TNormalBoundsWatch(FForm, FNormal, [this] { return !FStartMaximisedWatch; });
}

void TDesktopLayout::SaveWindowPosition() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    // A maximised window's normal bounds are those kept apart from its frame (Qt's can be the
    // maximised size the window was mapped at).
    QRect normal =
        FForm.isMaximized() || FForm.isMinimized() ? FForm.normalGeometry() : FForm.geometry();
    if ((FForm.isMaximized() || FForm.isMinimized()) && FNormal.HasNormal())
        normal = ToQRect(FNormal.Normal());
    // A minimised window is stored as not maximised, even if it was maximised before. If Qt has no
    // valid normal geometry, the present geometry is stored instead.
    WriteMainPlacement(*desktop->OpenCategory(kMainFormCategory),
                       {ToTRect(normal.isValid() ? normal : FForm.geometry()),
                        FForm.isMaximized() && !FForm.isMinimized()});
    auto reading = desktop->OpenCategory(kBookReadingCategory);
    // The library pane and the toolbar keep their values until they exist.
    const bool navigator = FHost && FHost->HasNavigator();
    // Reading and writing back the same value keeps the user's choice and turns a missing key into
    // an explicit true.
    if (!navigator) reading->WriteBool(kShowLibraryKey, reading->ReadBool(kShowLibraryKey, true));
    reading->WriteBool(kShowToolbarKey,
                       FHost ? FHost->ToolbarShown() : reading->ReadBool(kShowToolbarKey, true));
    if (navigator) FHost->SaveNavigator(*reading);
    QWidget* bar = FHost ? FHost->WindowBarWidget() : nullptr;
    // Asks isHidden, not isVisible: a bar inside a main window that is not on screen is not
    // visible either, and would be stored as switched off.
    reading->WriteBool(kShowWindowBarKey,
                       bar ? !bar->isHidden() : reading->ReadBool(kShowWindowBarKey, true));
}

// The window layout ------------------------------------------------------------------------------

TStoredLayout TDesktopLayout::CollectLayout() const {
    TStoredLayout layout;
    for (int i = 0; i < FWindows.GetWindowCount(); ++i) {
        TFrameWindow* window = FWindows.GetWindow(i);
        TStoredWindow stored;
        // The frame of a maximised or minimised window is not where it should come back to, so
        // NormalBounds is stored for it; SetBounds fills that value again at the restore.
        const QRect bounds = window->WindowState() == TWindowState::wsNormal
                                 ? window->geometry()
                                 : window->NormalBounds();
        stored.Bounds = ToTRect(bounds);
        window->Container().CollectContentURLs(stored.Links);
        stored.Selected = window->Container().SelectedTab();
        if (const TWindowBar* bar = FWindows.WindowBar())
            stored.BarPosition = bar->ButtonIndex(window);
        layout.push_back(std::move(stored));
    }
    return layout;
}

void TDesktopLayout::SaveWindowLayout() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    // The linked windows' state has to be in the options before SaveSettings, or the save would
    // miss it.
    if (FReading) FReading->StoreSyncState(desktop->Options());
    desktop->SaveSettings();
    orinthe::SaveWindowLayout(*desktop, CollectLayout());
}

void TDesktopLayout::RestoreWindowLayout() {
    TDesktop* desktop = CurrentDesktop();
    if (!desktop) return;
    if (FReading) FReading->RestoreSyncState(desktop->Options());
    const TStoredLayout layout = LoadWindowLayout(*desktop);
    if (layout.empty()) return;
    // Declared before the target and so destroyed after it: arranging stays held back until the
    // last window is restored. It comes after the empty test, so a desktop without a layout causes
    // no arranging.
    TRestoringWindows restoring(FWindows);
    TRestoreIntoWindows target(FWindows, FOpener);
    // Without a jump manager the answer is false, and the link counts as unresolved.
    const TBookLinkResolver resolve = [this](const std::string& body, TLibraryBookPtr& book,
                                             TParamLines& params) {
        return FOpener.JumpManager() && FOpener.JumpManager()->ResolveLink(body, book, params);
    };
    orinthe::RestoreWindowLayout(layout, resolve, target);
}

void TDesktopLayout::ValidateDefaultBooks() {
    TDesktop* desktop = CurrentDesktop();
    TLibraryManager* library = LibraryManager();
    if (!desktop || !library) return;
    bool changed = false;
    {
        // The inner block ends this update before SaveSettings is reached.
        TDesktopUpdate update(*desktop);
        for (size_t i = 0; i < desktop->DefaultBookCount(); ++i) {
            const TDefaultBook entry = desktop->DefaultBookAt(i);
            if (IsNullBookID(entry.Book)) continue;
            const TLibraryBookPtr book = library->Books().FindByID(entry.Book);
            // Being listed in the library is not enough: a book with an empty file name is cleared
            // as well. Entries already null were passed over above, so a run that finds nothing to
            // clear does not save.
            if (book && !book->FileName.empty()) continue;
            desktop->SetDefaultBook(entry.Category, TBookID{});
            changed = true;
        }
    }
    if (changed) desktop->SaveSettings();
}

void TDesktopLayout::LoadQueries() {
    if (TDesktop* desktop = CurrentDesktop(); desktop && QueryList())
        LoadQueryList(*QueryList(), *desktop);
}

// Asks nobody, unlike FormCloseQuery, and also saves the queries, which that method leaves out.
void TDesktopLayout::SaveDesktopState() {
    SaveWindowPosition();
    SaveWindowLayout();
    if (TDesktop* desktop = CurrentDesktop(); desktop && QueryList())
        SaveQueryList(*QueryList(), *desktop);
}

// The restart after a restore --------------------------------------------------------------------

TRestartResult TDesktopLayout::RestartForRestore() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const TBrand* brand = BrandList() ? BrandList()->ActiveBrand() : nullptr;
    // absolutePath has no slash at its end, so one is added: /opt/x/prog is passed as the folder
    // /opt/x/ and the name prog. Without an active brand the identifier is 0.
    const TRestartCommand command =
        BuildRestartCommand(GetHelperFolder(), program.absolutePath().toStdString() + "/",
                            program.fileName().toStdString(), brand ? brand->ID : 0);
    // Passes itself as the host, so the restart comes back to this object's CloseQuery,
    // WaitForCloseAnswers, DeleteRestoreFile, StartDetached and Terminate.
    return orinthe::RestartForRestore(*this, UserPrompter(), command);
}

void TDesktopLayout::DeleteRestoreFile() {
    std::error_code error;
    // This overload reports through the error code instead of throwing; the code is ignored, so
    // neither a missing file nor a failed removal stops the caller.
    std::filesystem::remove(RestoreFileName(), error);
}

std::string TDesktopLayout::StartDetached(const TRestartCommand& command) {
    return FHost ? FHost->StartDetached(command) : DefaultStarter(command);
}

void TDesktopLayout::Terminate() {
    if (FHost) FHost->Terminate();
}

}  // namespace orinthe
