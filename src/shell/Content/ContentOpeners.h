// The main window's half that decides where content opens: the link dispatcher's handlers, the
// opening of books from links, the library pane and the window layout, the placing of new
// frames (a new window, or a new tab of the top book window when Ctrl is held as the command
// starts), the missing-book-file dialog and the library rescan under the busy box. The rules
// come from shell/Content/Core/FramePlacements.h; the frames come from the content makers.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Links/JumpManagers.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Content/Core/FramePlacements.h"
#include "shell/Content/Core/TextSizes.h"
#include "shell/Windowing/FrameWindowLists.h"

class QWidget;

namespace orinthe {

class ILibraryBuilderOptionsSource;
class TContentFrame;
class TFrameWindow;
class TLibraryManager;
class TWindowManager;

inline constexpr const char* kScanningLibraryMessage = "Scanning library...";

class TContentOpener : public IJumpHandler {
  public:
    // Parent is the main window (dialogs are centred on it).
    TContentOpener(QWidget* parent, TWindowManager& windows);
    ~TContentOpener() override;

    // Whether Ctrl is held; read once as each command starts.
    std::function<bool()> CtrlHeld;
    // Posts the library rescan (the main window's message); without it nothing is posted.
    std::function<void()> PostRescan;
    // Hides the library pane (the desktop's "AutoCloseLibrary"); none while there is no pane.
    std::function<void()> HideLibrary;
    // The desktop's default Bible; without it the current desktop's.
    std::function<TBookID()> DefaultBible;

    // The link dispatcher over the library manager, and the rebuild handler; undone by
    // FreeLibrary.
    void InitLibrary(TLibraryManager& library);
    void FreeLibrary();
    TJumpManager* JumpManager() const { return FJumps.get(); }
    // Rebuilds the library (Force skips the cache) and merges the user's book list, under the
    // busy box; the box goes also when either fails.
    void RescanLibrary(bool force);
    // What fills the rebuilds' builder options (the maintenance layer; null: the defaults).
    void SetLibraryBuilderOptions(ILibraryBuilderOptionsSource* source) {
        FBuilderOptions = source;
    }
    // Every frame's link handler: true when the link led somewhere.
    bool DispatchLink(TContentFrame* frame, const std::string& link);
    // The views the opener makes (without layers until the shell sets them); the set lives as
    // long as the opener, so frames may keep a reference to it.
    void SetMakers(const TContentMakers& makers) { FMakers = makers; }
    const TContentMakers& Makers() const { return FMakers; }

    // IJumpHandler
    TBookID GetDefaultBible() override;
    void OpenBook(const TLibraryBookPtr& book, const TParamLines& params) override;
    void OpenSpecial(int32_t bookNumber, const TParamLines& params) override;
    void OpenFile(const std::string& fileName, TBookID context, const TParamLines& params) override;
    void PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) override;
    void ReportMissingBook(int32_t pub, int32_t book) override;

    // A window showing the book is reused unless NewWindow; the window, or null.
    TFrameWindow* OpenBookWithParams(const TLibraryBookPtr& book, const TParamLines& params,
                                     bool newWindow);
    // The library pane's open: always a new frame (but the planner's window is reused).
    void OpenLibraryBook(const TLibraryBookPtr& book, const TParamLines& params);
    void OpenBookByID(int32_t pub, int32_t book);
    // The book's frame with the link handler set; null when there is none or it failed (then
    // the missing-book-file dialog was shown).
    TContentFrame* CreateFrameForBook(const TLibraryBookPtr& book, const TParamLines& params);
    // A new window for the frame, or a new tab of the first window showing a book view when
    // Ctrl is held. MadeWindow tells which.
    TFrameWindow* PlaceFrame(TContentFrame* frame, bool ctrlHeld, bool* madeWindow = nullptr);
    // A new window for the frame; closed again when the frame failed to load (null then).
    TFrameWindow* OpenInNewWindow(TContentFrame* frame);
    // A book's frame placed as above; when its first page fails, the missing-book-file dialog.
    TFrameWindow* PlaceBookFrame(const TLibraryBook& book, TContentFrame* frame, bool ctrlHeld,
                                 bool newWindow);
    TFrameWindow* OpenFile(const std::string& fileName, const TParamLines& params);
    TFrameWindow* OpenTSK(const TParamLines& params);
    TFrameWindow* OpenDocument(const std::string& fileName);
    void OfferMissingBooks(const TLibraryBookPtr& book);
    // The fonts a book names that are still missing are installed.
    void CheckBookFonts(const TLibraryBookPtr& book);
    // Hourglass while a topic search view opens in a new window.
    TFrameWindow* OpenTopicSearch(const std::string& topic);
    // The window holding the search results comes to the front with that tab, else a new one.
    TFrameWindow* ShowSearchResults();
    // A new window for the group's view (which group windows are reused is the maker's rule).
    TFrameWindow* OpenDiscussionGroup(const std::string& group);
    TFrameWindow* OpenCommunityCategory(int32_t setID, int32_t categoryID,
                                        const std::string& categoryName);
    // The frame windows as the placement rules read them.
    TFrameWindowList Windows() const;
    // The text size (0 to 4) every frame opens at.
    int32_t TextSize = kDefaultTextSize;
    // Gives a made frame the link dispatcher, the cache folder and the text size.
    void PrepareFrame(TContentFrame* frame);

  private:
    // A made frame with the link handler, in a new window; null for none.
    TFrameWindow* OpenLinked(TContentFrame* frame);
    void BibleFramesRebuilding(TLibraryManager* library);

    QPointer<QWidget> FParent;
    TWindowManager& FWindows;
    TLibraryManager* FLibrary = nullptr;
    std::unique_ptr<TJumpManager> FJumps;
    ILibraryBuilderOptionsSource* FBuilderOptions = nullptr;
    TContentMakers FMakers;
    // Why the frame placed last failed (TContentContainer::LoadError).
    std::optional<std::string> FLastLoadError;
};

}  // namespace orinthe
