/*
 * Runs the program's start as three stages of named steps, which TStartupStages registers in its
 * constructor and TStartupSequencer runs in the order of registration. The last step of stage 0
 * posts stage 1 and the last of stage 1 posts stage 2, so a stage that is stopped or fails does
 * not lead to the next. A step that must wait for an answer pauses the sequencer, and the answer's
 * callback resumes it behind that step. Desktop loads asked for during stage 1 are held back until
 * its end. The update check and the offers follow stage 2, and FreeManagers takes down what the
 * stages created.
 */
#include "shell/Startup/Core/StartupStages.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <system_error>

#include "engine/Books/FileOpeners.h"
#include "engine/Library/FileNotifiers.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/Library/PathSuppliers.h"
#include "engine/Library/TreeMonitors.h"
#include "engine/Search/QueryDefinitions.h"
#include "engine/Search/SearchResults.h"
#include "foundation/Containers/GlobalTypes.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Links/ServerInfo.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Logs/StartupLogs.h"
#include "foundation/Program/AppInfo.h"
#include "foundation/Program/BrandTypes.h"
#include "foundation/Program/Brands.h"
#include "foundation/Program/ProgramStrings.h"
#include "foundation/Settings/CommandLines.h"
#include "foundation/Settings/DataPaths.h"
#include "foundation/Settings/IniFiles.h"
#include "foundation/Settings/MorvaPaths.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "shell/Content/Core/ContentServices.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/Startup/Core/InternalUpdates.h"
#include "shell/Startup/Core/ProgramSwitches.h"
#include "shell/Startup/Core/StartupTraces.h"

namespace orinthe {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGeneralSettings = "GeneralSettings";
// ChooseStartupAction passes over the brand with this ID when it picks one of two after a restart.
constexpr int32_t kRestartNeutralBrand = 100;
constexpr size_t kMaxOpenParams = 255;

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextNoCase(text.substr(0, prefix.size()), prefix);
}

// The name=value lines of a text, without line ends.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline splits at the line feed only, so text with CR LF line ends would leave a
        // carriage return at the end of a value, such as the host name InitBibleServer reads.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The value of the first line "Name=value" (name without regard to case), as a string list
// reads it.
std::string LineValue(const std::vector<std::string>& lines, std::string_view name) {
    for (const auto& line : lines) {
        const auto eq = line.find('=');
        // The first line with the name ends the search even when its value is empty. The name is
        // compared as it stands, so a space before the "=" makes it another name.
        if (eq != std::string::npos && SameTextNoCase(line.substr(0, eq), name))
            return line.substr(eq + 1);
    }
    return {};
}

std::string Format(TProgramString id, const std::string& value) {
    return FormatText(ProgramString(id), value);
}

}  // namespace

// Rules ----------------------------------------------------------------------------------------

std::string ResourceLibrary() {
    return GetSwitchValue(kResourceSwitch, kDefaultResourceLibrary);
}

std::string ResourceLibraryPath() {
    const std::string name = ResourceLibrary();
    // A name is refused when it is empty, begins with "/" or has ".." as one of its parts.
    // "resources/blue" passes; "resources/../other" is refused although it would end below the
    // program folder.
    bool leaves = name.empty() || name.front() == '/';
    for (const auto& part : fs::path(name)) leaves = leaves || part == "..";
    if (leaves)
        throw EInternalException("The resource folder \"" + name + "\" of the switch \"" +
                                 kResourceSwitch + "\" must be a folder below the program folder " +
                                 GetProgramFolder() + ".");
    return platform::IncludeTrailingSlash(GetProgramFolder() + name);
}

bool CategoryHasBooks(const TLibraryManager& library, const std::string& category) {
    TLibraryBookList books;
    library.GetBooksInCategory(category, books);
    return books.Count() > 0;
}

// TStartupSequencer ----------------------------------------------------------------------------

void TStartupSequencer::Add(int32_t stage, const std::string& name, const std::string& line,
                            std::function<void()> run) {
    // Steps of all stages share one list, and a stage runs its own in the order they were added,
    // so the order of the Add calls is the order of the start.
    FSteps.push_back(TStep{stage, std::nullopt, name, line, std::move(run)});
}

// The key lets another part supply the function later through Provide. Until then the step may
// have an empty function, which a run logs as not available and passes over.
void TStartupSequencer::Add(int32_t stage, TStartupStep key, const std::string& name,
                            const std::string& line, std::function<void()> run) {
    FSteps.push_back(TStep{stage, key, name, line, std::move(run)});
}

void TStartupSequencer::AddLine(int32_t stage, const std::string& line) {
    TStep step{stage, std::nullopt, line, line, nullptr};
    // The mark sets a pure log line apart from a step whose function is still absent; without it
    // each such line would be followed by the "not available" line.
    step.LineOnly = true;
    FSteps.push_back(std::move(step));
}

// Steps added without a key hold an empty optional, which equals no key, so they are not found
// here.
TStartupSequencer::TStep* TStartupSequencer::Find(TStartupStep key) {
    for (auto& step : FSteps)
        if (step.Key == key) return &step;
    return nullptr;
}

// The step must be registered first, which the constructor of TStartupStages does for its own
// keys. A second call replaces the function, and a call after the step has run has no effect on
// that run.
void TStartupSequencer::Provide(TStartupStep key, std::function<void()> run) {
    TStep* step = Find(key);
    if (!step)
        throw EInternalException("StartupStages: start-up step " +
                                 std::to_string(static_cast<int>(key)) + " is not registered");
    step->Run = std::move(run);
}

// False for a key that is not registered as well as for a registered step without a function.
bool TStartupSequencer::IsAvailable(TStartupStep key) const {
    for (const auto& step : FSteps)
        if (step.Key == key) return static_cast<bool>(step.Run);
    return false;
}

// A fresh run forgets the place of an earlier pause, so a later Resume cannot go back to it.
void TStartupSequencer::Run(int32_t stage, bool guardEach) {
    FPausedAt = -1;
    RunFrom(stage, 0, guardEach);
}

void TStartupSequencer::Resume(bool guardEach) {
    // Without a pause there is nothing to do, so a second Resume for the same pause is harmless.
    // The place is cleared before the steps run because one of them may pause again and store a
    // new one.
    if (FPausedAt < 0) return;
    const auto first = static_cast<size_t>(FPausedAt);
    FPausedAt = -1;
    RunFrom(FPausedStage, first, guardEach);
}

// Goes through the list from the given index and passes over the steps of other stages. A step's
// line is logged before its function runs, so the log's last line shows how far a failed start
// came. With guardEach each function runs in its own guard; otherwise an exception leaves the loop
// and the caller's guard for the whole stage deals with it.
void TStartupSequencer::RunFrom(int32_t stage, size_t first, bool guardEach) {
    // Both flags belong to one run: a stop or pause asked for before it starts does not count.
    FStopped = false;
    FPausing = false;
    for (size_t i = first; i < FSteps.size(); ++i) {
        const TStep& step = FSteps[i];
        if (step.Stage != stage) continue;
        if (!step.Line.empty()) StartupLog(step.Line);
        if (step.LineOnly) continue;
        if (StartupTraceOn()) StartupTrace("stage " + std::to_string(stage) + " " + step.Name);
        if (!step.Run) {
            // A step without a line of its own logs its name here, so that the "not available"
            // line has something to refer to.
            if (step.Line.empty()) StartupLog(step.Name);
            StartupLog(kNotAvailableLine);
            continue;
        }
        if (guardEach)
            RunGuarded(step.Name, step.Run);
        else
            step.Run();
        // Both requests are looked at only when the step's function has returned. A stop goes
        // first, so a step that terminates the program leaves no place for Resume.
        if (FStopped) break;
        if (FPausing) {
            FPausing = false;
            FPausedStage = stage;
            // The step that paused is not repeated: a pause at index 12 resumes at 13.
            FPausedAt = static_cast<int64_t>(i + 1);
            break;
        }
    }
}

// Rules ----------------------------------------------------------------------------------------

std::string StartupActionActivity(TStartupAction action) {
    // The texts are ones that ParseStartupActivity understands. An action without an activity
    // gives the empty text, with which the window opens and nothing more is started.
    switch (action) {
        case saDailyDevotional:
            return "dd";
        case saDiscussionGroups:
            return "discuss";
        case saDailyReading:
            return "brp";
        default:
            return "";
    }
}

// Settles the start action and, after a restart without the brand switch, the active brand too, so
// the brand list may be changed by this call.
TStartupAction ChooseStartupAction(uint8_t updateResult, TStartupAction stored, bool restarted,
                                   bool brandSwitchGiven, TBrandList& brands) {
    TStartupAction action = (updateResult & urNewsDownloaded) ? saShowDawnpage : stored;
    // With two brands the one whose ID is not kRestartNeutralBrand becomes active: IDs 100 and 7
    // give the second, 7 and 100 the first, 3 and 7 also the first. With more than two there is no
    // single choice, so the library is entered, even when news would have brought up the start
    // page.
    if (restarted && !brandSwitchGiven) {
        if (brands.Count() == 2) {
            TBrand& first = brands.GetBrand(0);
            brands.SetActiveBrand(first.ID != kRestartNeutralBrand ? &first : &brands.GetBrand(1));
        } else if (brands.Count() > 2) {
            action = saEnterLibrary;
        }
    }
    if (brands.Count() == 0)
        throw EInternalException(ProgramString(TProgramString::psNoBrandInformation));
    return action;
}

// Tries the fixed words first, as whole texts, then the two forms with a value. A text that fits
// none keeps the command's initial kind, which callers must expect.
TActivityCommand ParseStartupActivity(const std::string& activity) {
    struct TRow {
        const char* Text;
        TActivityKind Kind;
    };
    static constexpr TRow kRows[] = {
        {"read", TActivityKind::akRead},           {"brp", TActivityKind::akReadingPlanner},
        {"dd", TActivityKind::akDailyDevotional},  {"discuss", TActivityKind::akDiscuss},
        {"community", TActivityKind::akCommunity}, {"videos", TActivityKind::akVideos},
        {"shop", TActivityKind::akShop},           {"exit", TActivityKind::akExit},
        {"update", TActivityKind::akUpdate},
    };
    TActivityCommand command;
    for (const auto& row : kRows)
        if (SameTextNoCase(activity, row.Text)) {
            command.Kind = row.Kind;
            return command;
        }
    if (StartsWithNoCase(activity, "open")) {
        command.Kind = TActivityKind::akOpenBook;
        // Five characters are skipped, "open" and the separator after it: "open=pub=3&book=12"
        // leaves "pub=3&book=12", cut at 255 characters. With nothing behind the separator the
        // parameters stay empty, and OpenBookFromParams then opens nothing.
        if (activity.size() > 5) command.Params = activity.substr(5, kMaxOpenParams);
        return command;
    }
    if (activity.size() > 5 && StartsWithNoCase(activity, "prod=")) {
        // "prod=12" gives product 12. A value that is no number counts as 0, and 0 or a negative
        // number leaves the command without an activity.
        const int32_t product = ParseDecimalInteger(activity.substr(5)).value_or(0);
        if (product > 0) {
            command.Kind = TActivityKind::akProduct;
            command.Product = product;
        }
    }
    return command;
}

// Splits at "&" and reads the parts as name=value lines: "pub=3&book=12" gives Pub 3 and Book 12.
// The order of the parts and the case of the names do not matter; an absent or unreadable number
// becomes 0.
TBookID ParseBookParams(const std::string& params) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= params.size()) {
        const auto amp = params.find('&', start);
        // At the last part amp is npos, which as a length means the rest of the text.
        lines.push_back(params.substr(start, amp == std::string::npos ? amp : amp - start));
        if (amp == std::string::npos) break;
        start = amp + 1;
    }
    TBookID id;
    id.Pub = ParseDecimalInteger(LineValue(lines, "pub")).value_or(0);
    id.Book = ParseDecimalInteger(LineValue(lines, "book")).value_or(0);
    return id;
}

TLibraryBookPtr FindDailyDevotional(const TLibraryBookList& books) {
    auto dated = [](const TLibraryBookPtr& book) {
        return book && book->BookType == TBookType::btDateIndexed && !book->FileName.empty();
    };
    // The book that FindBook(0, 40) returns is preferred. Failing that, or when it is not
    // date-indexed or has no file, the first book of the list with a positive number that meets
    // both conditions is taken.
    if (auto book = books.FindBook(0, 40); dated(book)) return book;
    for (const auto& book : books)
        if (book->BookNum > 0 && dated(book)) return book;
    return nullptr;
}

// An existing identifier is kept; only an empty one is replaced by a new one. Either way
// SetInstallID receives it, so the running program has it even when it could not be saved.
std::string VerifyInstallID(IPropertyStream& settings) {
    auto category = settings.GetCategory(InstallIDSection);
    std::string id = category->ReadString(InstallIDKey, "");
    if (id.empty()) {
        id = NewInstallID();
        category->WriteString(InstallIDKey, id);
        // A file that could not be read was told of when it was opened and is never written:
        // the identifier lasts for this run, and the program goes on with its defaults.
        if (settings.LoadError().empty()) settings.Flush();
    }
    SetInstallID(id);
    return id;
}

// True only when the host was accepted. A missing file or one without a "BibleServer" value is an
// ordinary case and is not logged; an unreadable file or a refused host is, and the link server
// host is then left alone.
bool InitBibleServer(const std::string& fileName) {
    std::error_code error;
    if (!fs::is_regular_file(fileName, error)) return false;
    std::string text;
    try {
        text = LoadFileString(fileName);
    } catch (const std::exception& e) {
        AddAppLog(std::string("InitBibleServer: ") + e.what());
        return false;
    }
    const std::string host = LineValue(TextLines(text), "BibleServer");
    if (host.empty()) return false;
    if (!SetLinkServerHost(host)) {
        AddAppLog("InitBibleServer: refused the Bible server host \"" + host + "\"");
        StartupLog("Refused Bible server host in " + std::string(kBibleServerFileName));
        return false;
    }
    return true;
}

bool OffersDue(const TSettings& settings, uint8_t updateResult,
               std::chrono::system_clock::time_point now) {
    if (!settings.ShowOffers) return false;
    if (updateResult & urCatalogUpdated) return true;
    // Whole days count, rounded down: 47 hours are 1 day, so an interval of 2 days is due from 48
    // hours on. A last offer in the future, after the clock was set back, gives a negative number
    // and is not due for an interval of 0 or more.
    const auto days = std::chrono::floor<std::chrono::days>(now - settings.LastOffer).count();
    return days >= settings.OfferInterval;
}

// Picks the longest mount point that holds the folder. For "/media/disc/lib/" with "/", "/media"
// and "/media/disc" mounted the result is "/media/disc/"; with an empty mount list it is "/".
std::string MountPointOf(const std::string& folder, const std::string& mounts) {
    std::string best = "/";
    std::istringstream in(mounts);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, point;
        if (!(fields >> device >> point)) continue;
        std::string prefix = platform::WithTrailingSlash(point);
        // The prefix ends in a slash so that "/media/disc" does not match the folder
        // "/media/disc2/". This also means the folder needs its own trailing slash to match when
        // it is the mount point itself.
        if (folder.compare(0, prefix.size(), prefix) == 0 && point.size() > best.size())
            best = point;
    }
    return platform::WithTrailingSlash(best);
}

// Holds are counted, so the waiting load runs only when the last one is released; a Release
// without a Hold does not take the count below 0.
void TDesktopLoadHold::Release() {
    if (FCount > 0) --FCount;
    if (FCount == 0 && FPending) {
        // The load is taken out of the slot before it runs, so a request made from inside it is
        // not overwritten or run twice.
        auto load = std::move(FPending);
        FPending = nullptr;
        load();
    }
}

// There is one slot: a later request during a hold replaces the earlier one, and only the last
// desktop asked for is loaded. Without a hold the load runs before this returns.
void TDesktopLoadHold::RequestLoad(std::function<void()> load) {
    if (FCount > 0)
        FPending = std::move(load);
    else
        load();
}

// This form asks and installs before it returns, so done is called inside the call. The
// PromptDownloadedBooks step relies on done coming either way, now or later.
void IDownloadQueue::RunPrompt(IUserPrompter& prompter, std::function<void(bool installed)> done) {
    const bool installed = PromptDownloadedBooks(*this, prompter);
    if (done) done(installed);
}

// Shows unfinished downloads first, then offers the completed ones for installation, and reminds
// the user of those still left. True when at least one book was installed, which the caller takes
// as the sign to rescan the library.
bool PromptDownloadedBooks(IDownloadQueue& queue, IUserPrompter& prompter) {
    bool incomplete = false;
    int32_t completed = 0;
    for (int32_t i = 0; i < queue.Count(); ++i) {
        if (queue.Completed(i))
            ++completed;
        else
            incomplete = true;
    }
    if (incomplete) queue.ShowDownloads();

    // Counted again because downloads may have finished or been removed while they were shown; the
    // question must name the present number.
    completed = 0;
    for (int32_t i = 0; i < queue.Count(); ++i)
        if (queue.Completed(i)) ++completed;
    bool installed = false;
    if (completed > 0) {
        std::string question = ProgramString(TProgramString::psOneBookReadyToInstall);
        if (completed > 1) {
            question = ProgramString(TProgramString::psBooksReadyToInstall);
            question = FormatNumber(question, completed);
        }
        const TPromptAnswer answer =
            prompter.Ask(TPromptKind::pkConfirmation, question, TPromptButtons::pbYesNoCancel,
                         TPromptAnswer::paCancel);
        if (answer == TPromptAnswer::paYes) {
            // EndUpdate must follow on both ways out, so an exception from an install is caught,
            // the update ended and the exception passed on.
            queue.BeginUpdate();
            try {
                // Runs from the last entry to the first, so that an install that takes its entry
                // out of the queue does not shift the ones still to come.
                for (int32_t i = queue.Count() - 1; i >= 0; --i)
                    if (queue.Completed(i) && queue.Install(i)) installed = true;
            } catch (...) {
                queue.EndUpdate();
                throw;
            }
            queue.EndUpdate();
        } else if (answer == TPromptAnswer::paCancel) {
            // Cancel means giving the downloads up, so it is confirmed before they are deleted. No
            // to the first question, or anything but Yes to the second, leaves them in the queue.
            if (prompter.Ask(TPromptKind::pkConfirmation,
                             ProgramString(TProgramString::psCancelInstallDownloads),
                             TPromptButtons::pbYesNo, TPromptAnswer::paNo) == TPromptAnswer::paYes)
                queue.DeleteCompleted();
        }
    }
    // Looks at the queue itself, not at the answers, so books whose install did not succeed are
    // reminded of too. One completed entry is enough for the one reminder.
    for (int32_t i = 0; i < queue.Count(); ++i)
        if (queue.Completed(i)) {
            queue.ShowPendingReminder();
            break;
        }
    return installed;
}

// TStartupStages -------------------------------------------------------------------------------

void IStartupServices::DetectLibraryAccess() {
    // The shipped library counts as read-only without a test. The qualified name below calls the
    // free function; unqualified, it would find this method.
    if (IsShippedLibrary())
        SetLibraryAccess(laReadOnly);
    else
        orinthe::DetectLibraryAccess(GetMorvaPath(cpLibrary));
}

// Does nothing before InitLibrary has created the manager. The builder is owned here and lent to
// Rebuild for the length of the call.
void IStartupServices::RescanLibrary(bool force) {
    TLibraryManager* library = LibraryManager();
    if (!library) return;
    auto builder = CreateLibraryBuilder();
    library->Rebuild(builder.get(), force);
}

// Without services from the caller the default behaviour of IStartupServices stands in through
// FNoServices.
TStartupStages::TStartupStages(IStartupHost& host, IShell& shell)
    : TStartupStages(host, shell, FNoServices) {}

// Only registers the steps; nothing of the start runs yet, so keyed steps can still be provided
// before the stages run. Host, shell and services are used by the steps and callbacks and must
// outlive this object.
TStartupStages::TStartupStages(IStartupHost& host, IShell& shell, IStartupServices& services)
    : FHost(host), FShell(shell), FServices(services) {
    RegisterStage0();
    RegisterStage1();
    RegisterStage2();
}

TStartupStages::~TStartupStages() = default;

// The flag is set before the host is told, so whatever the host calls back finds the program
// ending. The running step still finishes; the sequencer leaves out the steps after it.
void TStartupStages::Terminate() {
    FTerminating = true;
    FHost.Terminate();
    FSequencer.Stop();
}

// The order carries the dependencies: the log and the paths come before the migrations, and these
// before the settings they convert are opened.
void TStartupStages::RegisterStage0() {
    auto& s = FSequencer;
    s.Add(0, "UpdateCaption", "", [this] { FHost.SetCaption("Orinthe 4 - "); });
    s.Add(0, "ProgramParameter", "", [] { SetProgramParameter(ProgramParameterText); });
    s.Add(0, "StartStartupLog", "", [] { StartStartupLog(false); });
    s.Add(0, "Version", "", [] { StartupLog("Version = " + ProgramVersionNumber()); });
    s.Add(0, "InitMorvaPaths (1)", "InitMorvaPaths (1)", [] { InitMorvaPaths(); });
    s.Add(0, "RunInternalUpdates", "", [] {
        const auto messages = RunInternalUpdates([](const std::string& line) { StartupLog(line); });
        for (const auto& message : messages)
            UserPrompter().ShowMessage(TPromptKind::pkWarning, message);
    });
    // The paths are read a second time because the migrations may have filled in the library
    // folders. A registry file that cannot be read ends the program only when there is no shipped
    // library to use instead.
    s.Add(0, "InitMorvaPaths (2)", "InitMorvaPaths (2)", [this] {
        const bool read = InitMorvaPaths();
        if (UseShippedLibrary()) {
            StartupLog("Using the shipped library " + GetMorvaPath(cpLibrary));
            return;
        }
        if (read) return;
        AddAppLog("Cannot read the library folders from " + MorvaPathsFileName());
        UserPrompter().ShowMessage(TPromptKind::pkInformation,
                                   ProgramString(TProgramString::psRegistryUnreadable) +
                                       "\r\n\r\n" + MorvaPathsFileName());
        Terminate();
    });
    s.Add(0, "LogProgramPaths", "", [this] { LogProgramPaths(); });
    s.Add(0, "InitAppLog", "InitAppLog", [] { InitAppLog(); });
    // Before any setting is read: the restored ini files must not be overwritten by the next
    // save of the values read before them.
    s.Add(0, "RestorePendingData", "", [this] { RestorePendingData(); });
    s.Add(0, "InitPropertyStreams()", "InitPropertyStreams()", [] { InitPropertyStreams(); });
    s.Add(0, "InitSettings()", "InitSettings()", [] { InitSettings(); });
    s.Add(0, "InitBrands()", "InitBrands()", [this] { InitBrandList(); });
    s.Add(0, "InitServers()", "InitServers()", [] { InitServers(); });
    s.Add(0, "GenericIcon", "", [this] {
        if (HasSwitch("generic")) FHost.SetGenericIcon();
    });
    // As the last step this is reached only when no earlier one stopped the stage or threw; after
    // a pause for a restore it comes with the resumed part.
    s.Add(0, "PostStartupStage1", "", [this] { FShell.PostStartupStage1(); });
}

// Keyed steps mark the places of parts that are provided from outside. Their position counts as
// much as that of the others, because later steps may use what they set up.
void TStartupStages::RegisterStage1() {
    auto& s = FSequencer;
    // Must come before VerifyLibraryMedia, which asks for a disc only when the access found here
    // is laDisc.
    s.Add(1, "DetectLibraryAccess", "", [this] { FServices.DetectLibraryAccess(); });
    s.Add(1, "Restarted", "", [this] {
        FUpdateResult = 0;
        FRestarted = GetSwitchFlag("restart", false);
    });
    s.Add(1, "CheckInternetConfig", "", [this] { CheckInternetConfig(); });
    // The check itself runs once the first page is on its way (RunStartupChecks).
    s.Add(1, "InternetConfigured", "", [this] {
        if (!Settings().InetConfig) return;
        StartupLog("Internet configured.");
        FUpdateCheckDue = true;
    });
    // The verse pop-ups render without a hidden browser of their own.
    s.AddLine(1, "Init Smartlink browser");
    s.Add(1, "InitCurrentUsers()", "InitCurrentUsers()", [this] {
        // A current user that already exists is kept; the host is connected to whichever there is.
        if (!CurrentUser()) FCurrentUser.Emplace();
        FHost.ConnectCurrentUser(*CurrentUser());
    });
    // The shared images are read with the toolbars' picture map.
    s.AddLine(1, "InitAppData()");
    // The main window makes its work area and window bar with itself, the reading views the
    // content synchronisation manager with the book opener.
    s.AddLine(1, "InitWindowing()");
    s.AddLine(1, "InitContentSyncing()");
    s.Add(1, "InitFileNotifiers()", "InitFileNotifiers()", [] { CreateFileNotifier(); });
    s.Add(1, TStartupStep::ssInitFontManager, "InitFontManager()", "InitFontManager()");
    // The disc is checked before anything opens the library. When the user gives up, the reason is
    // stored for the caller and the program ends without an error.
    s.Add(1, "VerifyLibraryMedia()", "VerifyLibraryMedia()", [this] {
        if (VerifyLibraryMedia()) return;
        FStage1End = TStage1End::seNoLibraryMedia;
        Terminate();
    });
    // Comes before InitLibrary and may pause the stage, so the library is not scanned while a
    // recovery is still at work.
    s.Add(1, "RecoverInstalls", "", [this] { RecoverInstalls(); });
    s.Add(1, "InitLibrary()", "InitLibrary()", [this] { InitLibrary(); });
    // No part listens to the global events.
    s.AddLine(1, "InitGlobalEvents()");
    s.Add(1, "InitFileOpeners()", "InitFileOpeners()", [] { CreateFileManager(); });
    s.Add(1, TStartupStep::ssInitURLs, "InitURLs()", "InitURLs()");
    s.Add(1, "InitMonitors()", "InitMonitors()", [] { CreateMonitorManager(); });
    s.Add(1, "InitHistory()", "InitHistory()", [this] { FHistory.Emplace(); });
    s.Add(1, TStartupStep::ssInitBookmarks, "InitBookmarks()", "InitBookmarks()");
    s.Add(1, TStartupStep::ssInitSmartLinks, "InitSmartLinks()", "InitSmartLinks()");
    s.Add(1, TStartupStep::ssInitStrongsMap, "InitStrongsMap()", "InitStrongsMap()");
    // The host's sources are asked for at each collection, not stored, so the list reflects what
    // the host has at that moment.
    s.Add(1, "InitContentServices()", "InitContentServices()", [this] {
        FContentServices.Emplace([this](uint8_t kind, TContentServiceList& list) {
            CollectContentServices(FHost.ContentServiceSources(), kind, list);
        });
    });
    s.Add(1, TStartupStep::ssInitDownloadManager, "InitDownloadManager()", "InitDownloadManager()");
    s.Add(1, "VerifyInstallID()", "VerifyInstallID()", [] {
        auto settings = OpenProgramSettings();
        VerifyInstallID(*settings);
    });
    s.Add(1, TStartupStep::ssInitToolbarManager, "InitToolbarManager",
          "InitToolbarManager - " + GetProgramFolder() + ResourceLibrary());
    s.Add(1, TStartupStep::ssInitHighlighting, "InitHighlighting()", "InitHighlighting()");
    // Taken before the desktops exist, so a load asked for during the rest of the stage waits
    // until the window and its toolbars are ready. ReleaseDesktopLoad gives it back.
    s.Add(1, "HoldDesktopLoad", "", [this] { FLoadHold.Hold(); });
    s.Add(1, "InitDesktops()", "InitDesktops()", [this] {
        // The request function is set only after LoadLast, so opening the last desktop here posts
        // no load; stage 2 posts the first one itself.
        FDesktops.Emplace().LoadLast();
        // A desktop switch asks for the load of the new desktop's windows.
        FDesktops->SetLoadRequest([this] { FShell.PostLoadDesktop(); });
    });
    // The query list belongs to the current desktop, so this must follow InitDesktops; without a
    // desktop the stage fails here instead of later at the first search.
    s.Add(1, "InitQueries()", "InitQueries()", [] {
        if (!CurrentDesktop())
            throw EInternalException("StartupStages: no desktop for the queries");
        CreateQueryList(*CurrentDesktop());
        // The one set of search results, which every search replaces.
        if (!ResultContainer()) CreateResultContainer();
    });
    s.Add(1, "InitBibleServer()", "InitBibleServer()",
          [] { InitBibleServer(GetDataFile(dfData, kBibleServerFileName)); });
    // Comes before StartupActivity, which turns the chosen action into an activity and, for the
    // start page, uses the active brand that may be changed here.
    s.Add(1, "ChooseStartupAction", "", [this] { ChooseAction(); });
    s.Add(1, "StartupActivity", "", [this] { ChooseActivity(); });
    s.Add(1, "LoadWindowPosition", "LoadWindowPosition", [this] { FHost.LoadWindowPosition(); });
    s.Add(1, TStartupStep::ssInitToolBars, "InitToolBars", "InitToolBars");
    s.Add(1, TStartupStep::ssCreateMainToolbar, "Creating main toolbar", "Creating main toolbar");
    s.Add(1, "Show", "Show", [this] { FHost.ShowMainWindow(); });
    s.Add(1, TStartupStep::ssCreateNavigator, "CreateNavigator", "");
    s.Add(1, TStartupStep::ssCreateCommunityPages, "CreateCommunityPages", "");
    s.Add(1, TStartupStep::ssApplyDesktopView, "ApplyDesktopView", "");
    s.Add(1, TStartupStep::ssLoadDesktopSettings, "LoadDesktopSettings", "LoadDesktopSettings");
    s.Add(1, "Initialized", "", [this] { FInitialized = true; });
    s.Add(1, "Creating cache folder", "Creating cache folder",
          [] { fs::create_directories(GetUserDataFolder(dfCache)); });
    s.Add(1, TStartupStep::ssTextSize, "TextSize", "");
    // The result is stored before the release because a waiting load may run inside Release and
    // should find the stage completed. Stage 2 is posted last.
    s.Add(1, "ReleaseDesktopLoad", "", [this] {
        FStage1End = TStage1End::seShown;
        FLoadHold.Release();
        FShell.PostStartupStage2();
    });
}

void TStartupStages::RegisterStage2() {
    auto& s = FSequencer;
    s.Add(2, "CheckOR2Conversion", "CheckOR2Conversion",
          [] { AddAppLog("No data of a previous version to convert"); });
    s.Add(2, "PrepareMainWindow", "", [this] { FHost.PrepareMainWindow(); });
    // Fonts install when a book asks for them: there is no finaliser to wait for.
    s.AddLine(2, "Checking installed fonts.");
    // The running mark is set before the call because the answer may come inside it. If it does,
    // the mark is clear again when PostStartupChecks is reached and that step posts the checks; if
    // it comes later, that step leaves FChecksAfterPrompt behind and the answer posts them.
    s.Add(2, "PromptDownloadedBooks", "", [this] {
        if (!FDownloadQueue) return;
        FPromptRunning = true;
        FDownloadQueue->RunPrompt(UserPrompter(), [this](bool installed) {
            FPromptRunning = false;
            if (installed) FShell.RescanAndRefresh();
            if (FChecksAfterPrompt) {
                FChecksAfterPrompt = false;
                FShell.PostStartupChecks();
            }
        });
    });
    s.Add(2, "PostLoadDesktop", "", [this] { FShell.PostLoadDesktop(); });
    s.Add(2, "RunStartupActivity", "", [this] { RunStartupActivity(FStartupActivity); });
    // Queued behind the desktop load: nothing the user did not ask for comes before the page.
    // The downloaded books' question comes first: its end posts the checks.
    s.Add(2, "PostStartupChecks", "", [this] {
        if (FPromptRunning)
            FChecksAfterPrompt = true;
        else
            FShell.PostStartupChecks();
    });
}

// True while the program should go on, which includes a stage that is only paused for a restore;
// the rest of it then runs from the callback of RestorePendingData.
bool TStartupStages::RunStage0() {
    RunStage0Guarded([this] { FSequencer.Run(0, false); });
    return !FTerminating && !FFailed;
}

// Used for the first run and for the resumed part, so a failure in either ends the program in the
// same way. An aborted stage also ends it, but is not marked as failed.
void TStartupStages::RunStage0Guarded(const std::function<void()>& run) {
    const auto result = RunGuarded("Startup stage 0", run, [this] { EndAfterFailure(); });
    if (result == TGuardResult::grError || result == TGuardResult::grCrash) FFailed = true;
}

void TStartupStages::RunStage1() {
    RunStage1Guarded([this] { FSequencer.Run(1, false); });
}

// Serves the first run and the part resumed after RecoverInstalls. The outcome is set to seFailed
// for an abort as well, while FFailed is left for real errors only.
void TStartupStages::RunStage1Guarded(const std::function<void()>& run) {
    const auto result = RunGuarded("Startup stage 1", run, [this] { EndAfterFailure(); });
    if (result != TGuardResult::grDone) {
        // The program ends: a desktop load waiting for the hold must not run into it.
        FLoadHold.Drop();
        FStage1End = TStage1End::seFailed;
        if (result != TGuardResult::grAborted) FFailed = true;
    }
}

// The failure's box has been read (or the stage was aborted): only now the program ends.
void TStartupStages::EndAfterFailure() {
    if (!FTerminating) Terminate();
}

// Here each step has its own guard: the window is already shown, so one failing step should not
// keep the desktop or the checks from following.
void TStartupStages::RunStage2() {
    FSequencer.Run(2, true);
}

// Goes through the hold, so during stage 1 the load is only stored. Once the program is ending a
// request is dropped.
void TStartupStages::RequestDesktopLoad(std::function<void()> load) {
    if (FTerminating) return;
    FLoadHold.RequestLoad(std::move(load));
}

void TStartupStages::LogProgramPaths() {
    StartupLog("Exe path = " + GetProgramFolder());
    StartupLog("Lib path = " + GetMorvaPath(cpLibrary));
    StartupLog("Shared path = " + GetMorvaPath(cpShared));
    StartupLog("Catalog path = " + SharedFolderPath("Products"));
    StartupLog("MyDocs path = " + GetMorvaPath(cpMyDocuments));
    StartupLog("MyDlds path = " + GetMorvaPath(cpMyDownloads));
}

void TStartupStages::InitBrandList() {
    int32_t saved = 0;
    int32_t count = 0;
    {
        // The category is let go at the end of this block, before InitBrands runs. Both values
        // default to 0 when nothing was saved.
        auto general = OpenProgramSettings()->GetCategory(kGeneralSettings);
        saved = general->ReadInteger("SelectedBrand", 0);
        count = general->ReadInteger("BrandCount", 0);
    }
    InitBrands(saved, count);
    const TBrand* active = BrandList() ? BrandList()->ActiveBrand() : nullptr;
    StartupLog("Active brand = " + (active ? active->Name : std::string("(none)")));
}

void TStartupStages::CheckInternetConfig() {
    if (Settings().InetConfig) return;
    // Not a new user's first start: the answer could not be saved, and the file's box (once the
    // window shows) says what to do about it.
    if (!Settings().LoadError().empty()) {
        StartupLog("Internet config unknown: the settings file could not be read.");
        return;
    }
    StartupLog("No Internet config detected.");
    // A false answer means that the services have no way to configure the connection, which is
    // logged; the start goes on without one.
    if (!FServices.ConfigureConnection()) StartupLog(kNotAvailableLine);
}

// Either starts the update check, whose end leads to the offers, or goes straight to the offers
// when no check is due or no maintenance part exists.
void TStartupStages::RunStartupChecks() {
    if (FTerminating) return;
    IStartupMaintenance* maintenance = FServices.Maintenance();
    if (!FUpdateCheckDue || !maintenance) {
        if (FUpdateCheckDue) StartupLog("AutoCheckForUpdates" + std::string(kNotAvailableLine));
        RunGuarded("CheckSpecialOffers", [this] { CheckSpecialOffers(); });
        return;
    }
    // Cleared before the check starts, so a second call does not check again and only looks at the
    // offers.
    FUpdateCheckDue = false;
    // Done comes from the event loop once the worker ends, or at once; either way only once.
    auto answered = std::make_shared<bool>(false);
    TUpdateCheckDone done = [this, answered](uint8_t bits, const std::string& error) {
        // A check that reports its result and then throws would come here twice; the second call
        // is ignored.
        if (*answered) return;
        *answered = true;
        // A call from the event loop lies outside the guards of the stages, so the work gets its
        // own.
        RunGuarded("UpdateCheckDone", [this, bits, error] { UpdateCheckDone(bits, error); });
    };
    try {
        maintenance->AutoCheckForUpdates(FRestarted, done);
    } catch (const EAbort&) {
        // An abort is no error to show: no bits and no text, and the offers still get their turn.
        done(0, "");
    } catch (const std::exception& e) {
        done(0, e.what());
    }
}

// Handles the result in order of weight: an error, a program update, news, then the offers.
void TStartupStages::UpdateCheckDone(uint8_t bits, const std::string& error) {
    FUpdateResult = bits;
    if (!error.empty()) {
        UserPrompter().ShowMessage(TPromptKind::pkError,
                                   Format(TProgramString::psUpdateCheckFailed, error));
        // After an error the bits do not count, so there is no restart and no news, and the offers
        // depend on their interval alone.
        FUpdateResult = 0;
    }
    // The program ends for the update, so news and offers are left out.
    if (FUpdateResult & urProgramUpdated) {
        StartupLog("Restarting due to updates.");
        FStage1End = TStage1End::seUpdated;
        Terminate();
        return;
    }
    if (FUpdateResult & urNewsDownloaded) {
        // The news come in the start screen, over the window already shown: "exit" only
        // closes the screen.
        StartupLog("ShowStartupScreen()");
        const std::string activity = ChooseStartupActivity();
        StartupLog("Startup Activity = " + activity);
        if (!SameTextNoCase(activity, "exit")) RunStartupActivity(activity);
    }
    CheckSpecialOffers();
}

// Hands the list left by a restore request to the maintenance part and holds stage 0 until it has
// finished. Without the file, the ordinary case, nothing happens.
void TStartupStages::RestorePendingData() {
    const std::string file = GetUserFolder() + kRestoreFileName;
    std::error_code error;
    if (!fs::exists(file, error)) return;
    IStartupMaintenance* maintenance = FServices.Maintenance();
    if (!maintenance) {
        // Kept for the part that restores it.
        AddAppLog(std::string(kRestoreFileName) + " is waiting: the data restore is not available");
        return;
    }
    std::vector<std::string> lines;
    try {
        // Blank lines are dropped, so the restore gets only lines with content.
        for (auto& line : TextLines(LoadFileString(file)))
            if (!line.empty()) lines.push_back(line);
    } catch (const std::exception& e) {
        // With a reason FinishRestore throws, so no restore starts from a list that was only
        // partly read.
        FinishRestore(e.what());
    }
    // As the update check: Done before the start returns goes straight on, later it resumes
    // the paused stage.
    struct TState {
        bool Returned = false;
        bool Done = false;
        std::string Error;
    };
    auto state = std::make_shared<TState>();
    TRestoreDone done = [this, state](const std::string& failure) {
        if (state->Done) return;
        state->Done = true;
        state->Error = failure;
        // Before RestoreData has returned, the result is only noted here and the code after the
        // call finishes the restore. Doing it here as well would finish it twice.
        if (!state->Returned) return;
        // This branch comes from the event loop, where the guard of the first run is gone.
        // FinishRestore throws on a failure, so Resume is then not reached and the program ends.
        RunStage0Guarded([this, state] {
            FinishRestore(state->Error);
            if (!FTerminating) FSequencer.Resume(false);
        });
    };
    try {
        maintenance->RestoreData(lines, done);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // Returned is still false at this point, so this only stores the text, and FinishRestore
        // below raises it as the stage's error. If done was already called, the first result
        // stands.
        done(e.what());
    }
    state->Returned = true;
    // A restore that is done by now is finished here and the stage runs on without a break;
    // otherwise the stage pauses and the callback above takes over.
    if (state->Done)
        FinishRestore(state->Error);
    else
        FSequencer.Pause();
}

void TStartupStages::FinishRestore(const std::string& failure) {
    const std::string file = GetUserFolder() + kRestoreFileName;
    std::error_code error;
    if (failure.empty()) {
        // The list is removed once it has been carried out, or the next start would restore the
        // same data again.
        fs::remove(file, error);
        return;
    }
    // A list that cannot be restored must not end every later start as well.
    const std::string failed = GetUserFolder() + kFailedRestoreFileName;
    fs::rename(file, failed, error);
    throw EInternalException("The backed-up data could not be restored: " + failure +
                             "\r\n\r\nThe list of the restore was kept as " + failed + ".");
}

bool TStartupStages::VerifyLibraryMedia() {
    // Only a library on a disc needs its medium; for other kinds of access the step passes at
    // once.
    if (LibraryAccess() != laDisc) return true;
    std::string mounts;
    try {
        // If the mount list cannot be read it stays empty, and the marker is then looked for below
        // "/".
        mounts = LoadFileString("/proc/self/mounts");
    } catch (const std::exception&) {
    }
    const std::string root = MountPointOf(GetMorvaPath(cpLibrary), mounts);
    // Each OK looks for the marker again, so the user may try as often as needed; another answer
    // gives up, and the caller ends the program.
    for (;;) {
        std::error_code error;
        if (fs::exists(root + kLibraryDiscMarker, error)) return true;
        if (UserPrompter().Ask(
                TPromptKind::pkInformation, ProgramString(TProgramString::psInsertDisc),
                TPromptButtons::pbOKCancel, TPromptAnswer::paCancel) != TPromptAnswer::paOK)
            return false;
    }
}

void TStartupStages::RecoverInstalls() {
    IStartupMaintenance* maintenance = FServices.Maintenance();
    if (!maintenance) return;
    // Done before the call returns goes straight on; later it resumes the paused stage.
    struct TState {
        bool Returned = false;
        bool Done = false;
    };
    auto state = std::make_shared<TState>();
    // A done after the return resumes the stage in its own guard, unless the program is ending; a
    // done inside the call only sets the flag, and the stage is not paused.
    maintenance->RecoverInstalls([this, state] {
        if (state->Done) return;
        state->Done = true;
        if (state->Returned && !FTerminating)
            RunStage1Guarded([this] { FSequencer.Resume(false); });
    });
    state->Returned = true;
    if (!state->Done) FSequencer.Pause();
}

// The manager must exist before the rescan, because RescanLibrary looks it up itself and does
// nothing without one. The services are set up in between, so they are in place for the first
// scan, which is not forced.
void TStartupStages::InitLibrary() {
    TLibraryManager& manager = CreateLibraryManager(CreatePathSupplier());
    FServices.InitLibraryServices(manager);
    FServices.RescanLibrary(false);
}

// FUpdateResult was set to 0 at the start of the stage and the update check runs only after stage
// 2, so normally the stored action decides here. News are dealt with later, in UpdateCheckDone.
void TStartupStages::ChooseAction() {
    if (!BrandList()) throw EInternalException(ProgramString(TProgramString::psNoBrandInformation));
    FStartupAction = ChooseStartupAction(FUpdateResult, Settings().StartupAction, FRestarted,
                                         !GetSwitchValue("brand", "").empty(), *BrandList());
}

void TStartupStages::ChooseActivity() {
    if (FStartupAction == saShowDawnpage) {
        StartupLog("ShowStartupScreen()");
        FStartupActivity = ChooseStartupActivity();
    } else {
        FStartupActivity = StartupActionActivity(FStartupAction);
    }
    StartupLog("Startup Activity = " + FStartupActivity);
    // "exit" and no choice are treated alike from here on. Only after the start page does an empty
    // activity end the program; for the other actions it means that the window opens with nothing
    // started.
    if (SameTextNoCase(FStartupActivity, "exit")) FStartupActivity.clear();
    if (FStartupAction == saShowDawnpage && FStartupActivity.empty()) {
        FStage1End = TStage1End::seNoActivity;
        Terminate();
    }
}

// Collects the brands' start pages, shows them and returns the command chosen, or "read" when
// there is no page or no choice. A choice may also change the active brand and save it.
std::string TStartupStages::ChooseStartupActivity() {
    TBrandList& brands = *BrandList();
    std::vector<TStartPage> pages;
    int32_t startIndex = -1;
    // The ages are cleared for all brands first, so that the comparison below sees only pages
    // collected in this round and not those of an earlier one.
    for (int32_t i = 0; i < brands.Count(); ++i) brands.GetBrand(i).StartPageAge = 0;
    for (int32_t i = 0; i < brands.Count(); ++i) {
        TBrand& brand = brands.GetBrand(i);
        const auto page = FServices.StartPage(brand, i);
        if (!page) continue;
        const bool active = &brand == brands.ActiveBrand();
        // A page of the same age as one already collected counts as the same page and is left out,
        // except for the active brand's. With equal ages in A and B and A active, only A's is
        // shown; with B active both are, and the screen starts at index 1.
        if (!active && brands.IndexOfFileAge(page->FileAge) >= 0) continue;
        if (active) startIndex = static_cast<int32_t>(pages.size());
        brand.StartPageAge = page->FileAge;
        pages.push_back(*page);
    }
    if (pages.empty()) return "read";
    // When the active brand has no page startIndex is still -1, and the first page is shown.
    const TStartScreenResult result = FServices.ShowStartScreen(pages, std::max(startIndex, 0));
    if (!result.Chosen) return "read";
    if (result.PageIndex >= 0 && result.PageIndex < static_cast<int32_t>(pages.size())) {
        // A position among the pages is not a position among the brands, since brands may have
        // been left out; BrandIndex leads back. An index outside the pages, such as the stepper's
        // -1 for no step, leaves the active brand as it is.
        TBrand& brand = brands.GetBrand(pages[static_cast<size_t>(result.PageIndex)].BrandIndex);
        brands.SetActiveBrand(&brand);
        auto general = OpenProgramSettings()->GetCategory(kGeneralSettings);
        general->WriteInteger("SelectedBrand", brand.ID);
        // Saved together with the brand because InitBrandList reads both and passes them to
        // InitBrands as a pair.
        general->WriteInteger("BrandCount", brands.Count());
    }
    return result.Command;
}

void TStartupStages::OpenBook(const TLibraryBookPtr& book) {
    if (!FServices.OpenLibraryBook(book))
        AddAppLog("Opening " + book->Title + ": book windows are not available");
}

void TStartupStages::OpenBookFromParams(const std::string& params) {
    const TBookID id = ParseBookParams(params);
    // One number other than 0 is enough for a search; with both 0 there is nothing to look for. A
    // book that is not found is passed over without a message.
    if ((id.Pub == 0 && id.Book == 0) || !LibraryManager()) return;
    if (auto book = LibraryManager()->Books().FindByID(id)) OpenBook(book);
}

// Runs the activities this object can do itself and hands the rest to the services. It is used by
// stage 2 and after the news screen, so it must not rely on being inside the start.
void TStartupStages::RunStartupActivity(const std::string& activity) {
    const TActivityCommand command = ParseStartupActivity(activity);
    switch (command.Kind) {
        case TActivityKind::akNone:
            return;
        case TActivityKind::akReadingPlanner:
            // Without a library or the planner's book nothing happens, whereas a missing daily
            // devotional is reported to the user.
            if (LibraryManager())
                if (auto book = LibraryManager()->Books().FindBook(0, kPlannerBookNum))
                    OpenBook(book);
            return;
        case TActivityKind::akDailyDevotional: {
            auto book = LibraryManager() ? FindDailyDevotional(LibraryManager()->Books()) : nullptr;
            if (book)
                OpenBook(book);
            else
                UserPrompter().ShowMessage(TPromptKind::pkInformation, kNoDailyDevotional);
            return;
        }
        case TActivityKind::akExit:
            // When the start screen was opened on demand, "exit" leaves the main window open.
            if (!FStartScreenOnDemand) FHost.CloseMainWindow();
            return;
        case TActivityKind::akOpenBook:
            OpenBookFromParams(command.Params);
            return;
        case TActivityKind::akUpdate:
            // The Check for Updates command, from the event loop (it runs on its own worker).
            FShell.PostCheckForUpdates();
            return;
        default:
            if (!FServices.RunActivity(command))
                AddAppLog("Startup activity \"" + activity + "\" is not available");
            return;
    }
}

void TStartupStages::CheckSpecialOffers() {
    // Without the offers dialog the last offer stays as it is, so the offers are due once it
    // comes.
    if (!FServices.Maintenance()) return;
    if (!OffersDue(Settings(), FUpdateResult, std::chrono::system_clock::now())) return;
    // The date is set before the offers are shown and before it is saved, so even when saving
    // fails the interval counts from now for the rest of this run.
    Settings().LastOffer = std::chrono::system_clock::now();
    try {
        Settings().Save();
    } catch (const EIniFileError& e) {
        // The offers still show; the settings file's trouble reached the user already.
        AddAppLog(std::string("The last offer's date was not saved: ") + e.what());
    }
    ShowOffers(false, false);
}

// The callback gets the product chosen: a positive number opens it, 0 does nothing, and a negative
// one means there were no offers, which is told only to a user who asked for them.
void TStartupStages::ShowOffers(bool manual, bool all) {
    IStartupMaintenance* maintenance = FServices.Maintenance();
    if (!maintenance) {
        AddAppLog("Special offers are not available");
        return;
    }
    maintenance->ShowOffers(manual, all, [this, manual](int32_t product) {
        if (product < 0 && manual)
            UserPrompter().ShowMessage(TPromptKind::pkInformation,
                                       ProgramString(TProgramString::psNoSpecialOffers));
        if (product > 0)
            FServices.RunActivity(TActivityCommand{TActivityKind::akProduct, "", product});
    });
}

// Takes the parts down roughly against the order of their creation, once only. The query list must
// go while its desktop still exists, the library after the parts that were set up on top of it,
// and the settings last.
void TStartupStages::FreeManagers() {
    if (FManagersFreed) return;
    FManagersFreed = true;
    FreeQueryList(CurrentDesktop());
    FreeResultContainer();
    FDesktops.Reset();
    FContentServices.Reset();
    FHistory.Reset();
    FreeMonitorManager();
    FreeFileManager();
    FreeLibraryManager();
    FreeFileNotifier();
    FCurrentUser.Reset();
    FreeBrands();
    FreeSettings();
}

}  // namespace orinthe
