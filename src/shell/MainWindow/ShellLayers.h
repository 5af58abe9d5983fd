// The shell as one object, and what each layer above gives it.
//
// Each layer above the shell (reading views, study tools, maintenance, community) implements
// one of the abstract classes below: its start-up steps, the views it makes, the main window's
// hooks it serves and the commands it carries out. TShellLayer::Connect takes the four once,
// by reference, and wires them into the main window, its start-up stages and its content
// opener, and hands the opener the views they make (shell/Content/ContentMakers.h); a piece a layer
// leaves out does not compile. The shell's own parts (the start-up
// host, the toolbar steps, the start screen) are its own and wired by the main window.
//
// The program body makes the five layer objects, lowest first, connects them and runs; they
// are destroyed in reverse. The shell layer is the last to go: after the event loop it closes
// the frame windows and the navigator (Shutdown), so that nothing of a layer above outlives
// that layer.
//
// Thread-safety: GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/Links/JumpManagers.h"
#include "foundation/Books/MorvaTypes.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Dialogs/Core/SupportInfos.h"
#include "shell/Startup/Core/StartupStages.h"

namespace orinthe {

class IPropertyCategory;
class IURLOpener;
class IUserPrompter;
class TContentFrame;
class TDesktopURLOpener;
class TInstanceBus;
class TMainForm;
class TMessageBoxPrompter;
struct TDesktopOptions;

// What the reading views give the shell.
class IReadingForShell {
  public:
    virtual ~IReadingForShell() = default;
    // Start-up steps of stage 1.
    virtual void InitSmartLinks() = 0;
    virtual void InitStrongsMap() = 0;
    virtual void InitHighlighting() = 0;
    // The content frame of a library book, loaded; null for a kind without a frame.
    virtual TContentFrame* MakeBookView(const TLibraryBookPtr& book, const TParamLines& params) = 0;
    virtual TContentFrame* MakeFileView(const std::string& fileName,
                                        const TParamLines& params) = 0;
    virtual TContentFrame* MakeTSKView(const TParamLines& params) = 0;
    virtual void PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) = 0;
    // Unlinks a new Bible or scripture view from the linked windows.
    virtual void Unlink(TContentFrame* frame) = 0;
    // Hides and empties the cross-reference pane of a Bible view (the library is rebuilt).
    virtual void ClearCrossReferences(TContentFrame* frame) = 0;
    // After each desktop load (a Bible opens when no window came back).
    virtual void DesktopLoaded() = 0;
    // "LinkAction" and the desktop's "AutoLink".
    virtual void LinkNewWindows(bool linked) = 0;
    // The desktop's default Bible and paragraph mode, at each desktop load and after the
    // program settings.
    virtual void ApplyDefaultBible(TBookID bible, bool paragraphMode) = 0;
    // The linked windows' location and word into the desktop's options as the layout is
    // saved, and taken back, without notifying anybody, before a layout is restored.
    virtual void StoreSyncState(TDesktopOptions& options) = 0;
    virtual void RestoreSyncState(const TDesktopOptions& options) = 0;
    // What a frame shows, for the placement rules; by default what DescribeByLibrary says.
    virtual TTabView DescribeView(TContentFrame* frame);
};

// What the study tools give the shell.
class IStudyForShell {
  public:
    virtual ~IStudyForShell() = default;
    // Start-up steps of stage 1.
    virtual void InitBookmarks() = 0;
    virtual void CreateNavigator() = 0;
    virtual TContentFrame* MakeTopicSearchView(const std::string& topic) = 0;
    virtual TContentFrame* MakeSearchResultsView() = 0;
    // What the navigator keeps in the desktop's "BookReading" besides "ShowLibrary" and
    // "LibraryWidth", written as the main window's place is saved and read as it is loaded.
    virtual void SaveNavigator(IPropertyCategory& reading) = 0;
    virtual void LoadNavigator(IPropertyCategory& reading) = 0;
    // "Search..." and "View Bookmarks".
    virtual void Search() = 0;
    virtual void ViewBookmarks() = 0;
};

// What the maintenance layer gives the shell: its start-up services
// (shell/Startup/Core/StartupStages.h says when each runs) and the library builders' options.
class IMaintenanceForShell : public IStartupMaintenance, public ILibraryBuilderOptionsSource {
  public:
    using TUpdateDone = std::function<void(uint8_t bits)>;
    // Start-up steps of stage 1; the download manager's step gives its queue.
    virtual void InitFontManager() = 0;
    virtual void InitURLs() = 0;
    virtual IDownloadQueue* InitDownloadManager() = 0;
    // The shop's activities (akShop, akProduct); false for any other.
    virtual bool RunActivity(const TActivityCommand& command) = 0;
    // The "Install Missing Books" prompt for the clicked book (may be null) and the books.
    virtual void OfferMissingBooks(const TLibraryBookPtr& book,
                                   const TLibraryBookList& missing) = 0;
    virtual void InstallFonts(const TLibraryBookPtr& book) = 0;
    virtual void ShowBookProperties(const TLibraryBookPtr& book) = 0;
    // A downloaded document read as a library book (the download scanner).
    virtual TLibraryBookPtr ReadDownloadBook(const std::string& fileName) = 0;
    // "Check for Updates" (Ctrl forces a program check). It runs off the GUI thread: it returns
    // at once and calls Done with the result bits on the GUI thread from the event loop (or
    // before it returns); meanwhile the command is disabled.
    virtual void CheckForUpdates(bool forced, TUpdateDone done) = 0;
    // Whether the active brand's news arrived, and its page.
    virtual bool BrandNewsChanged() = 0;
    virtual std::string BrandNewsPage() = 0;
    // The product catalogue's numbers for "Support Information".
    virtual TCatalogVersions CatalogVersions() = 0;
    // "Backup...", "Restore..." and the shop's "Unlock Books".
    virtual void Backup() = 0;
    virtual void Restore() = 0;
    virtual void UnlockBooks() = 0;
};

// What the community gives the shell.
class ICommunityForShell {
  public:
    virtual ~ICommunityForShell() = default;
    // Start-up step of stage 1: the navigator's "Discuss" and "Community" pages.
    virtual void CreateCommunityPages() = 0;
    // The navigator's activities (read, discuss, community, videos); false for any other.
    virtual bool RunActivity(const TActivityCommand& command) = 0;
    // An empty name starts a new document.
    virtual TContentFrame* MakeDocumentView(const std::string& fileName) = 0;
    virtual TContentFrame* MakeDiscussionGroupView(const std::string& group) = 0;
    // The view of a group window kept in a desktop, by group number; it may wait for the log-in.
    virtual TContentFrame* MakeSavedDiscussionGroupView(int32_t groupID) = 0;
    // The community library's page of a category of a set (a category below 0: all of them).
    virtual TContentFrame* MakeCommunityCategoryView(int32_t setID, int32_t categoryID,
                                                     const std::string& categoryName) = 0;
    // The community library's categories downloaded again.
    virtual void ReloadCommunityLibrary() = 0;
    // Opens a document in a new window (an empty name: a new document).
    virtual void OpenDocument(const std::string& fileName) = 0;
};

// Wires the four into the main window (its hooks, commands, start-up steps and services, the
// layout's sync state), once per window. The program gives all four; a test may leave a layer
// out (null), whose steps then write "(not available)" and whose commands stay disabled. The
// views the shell opens go through a TContentMakers over the same four, which whoever connects
// them hands the window's content opener (TShellLayer::Connect).
void ConnectLayers(TMainForm& form, IReadingForShell* reading, IStudyForShell* study,
                   IMaintenanceForShell* maintenance, ICommunityForShell* community);

// The outside seams the shell talks through; each one left null is the real one.
struct TShellOptions {
    IUserPrompter* Prompter = nullptr;   // message boxes over the main window
    IURLOpener* URLOpener = nullptr;     // the user's browser
    TInstanceBus* Bus = nullptr;         // this user folder's instance bus
};

class TShellLayer {
  public:
    explicit TShellLayer(TShellOptions options = {});
    ~TShellLayer();
    TShellLayer(const TShellLayer&) = delete;
    TShellLayer& operator=(const TShellLayer&) = delete;

    TMainForm& Form() { return *FForm; }
    TInstanceBus& Bus() { return *FBusUsed; }

    // Wires the layers above into the main window, once, before Run.
    void Connect(IReadingForShell& reading, IStudyForShell& study,
                 IMaintenanceForShell& maintenance, ICommunityForShell& community);
    // Stage 0, the single-instance check and the event loop; the program's exit code, 1 after a
    // failed start-up stage, whose box the user has closed before it returns. After
    // the loop every transfer is cancelled, every worker's wait for the user answers Cancel, and
    // the frame windows and the navigator close (Shutdown).
    int Run();
    // Closes the frame windows and the navigator: the layers above may go after it.
    void Shutdown();

  private:
    std::unique_ptr<TMessageBoxPrompter> FOwnPrompter;
    std::unique_ptr<TDesktopURLOpener> FOwnURLOpener;
    std::unique_ptr<TInstanceBus> FOwnBus;
    TInstanceBus* FBusUsed = nullptr;
    std::unique_ptr<TMainForm> FForm;
};

}  // namespace orinthe
