/*
 * Opens books, files, tools and community views as tabs or windows, and serves as the handler that
 * the link dispatcher calls back. InitLibrary must run before links and books can open, since both
 * need the library it stores. A book goes through a plan that either reuses a shown tab or creates
 * a frame, which is then prepared, placed and checked for load errors. A failed placement leaves
 * its error in FLastLoadError, where PlaceBookFrame picks it up for the missing file dialog.
 */
#include "shell/Content/ContentOpeners.h"

#include <QGuiApplication>
#include <QWidget>

#include "engine/Library/LibraryBuilders.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Books/MorvaUtils.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Program/ProgramStrings.h"
#include "foundation/Settings/DataPaths.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Content/ContentMakers.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/MissingBookFileDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowManagers.h"

namespace orinthe {

namespace {

// The program's message with the publisher and the book number in its two "%d".
std::string MissingBookText(int32_t pub, int32_t book) {
    // The calls nest inside out: pub goes in first and book takes the placeholder that is left, so
    // swapping them would swap the numbers.
    return FormatNumber(FormatNumber(ProgramString(TProgramString::psBookNotInLibrary), pub), book);
}

// The hourglass for a scope.
struct TWaitCursor {
    // Qt stacks override cursors, so each set needs exactly one restore. The destructor gives it
    // even when an exception leaves the scope, and nested waits unwind properly.
    TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor a second time and take away one that somebody else had set.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

TContentOpener::TContentOpener(QWidget* parent, TWindowManager& windows)
    : CtrlHeld([] { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }),
      FParent(parent),
      FWindows(windows) {}

TContentOpener::~TContentOpener() {
    // Takes the rebuild handler off the library, which would otherwise call into a destroyed
    // opener.
    FreeLibrary();
}

TFrameWindowList TContentOpener::Windows() const {
    // The lambda holds this, so a list must not outlive the opener.
    return TFrameWindowList(FWindows,
                            [this](TContentFrame* frame) { return FMakers.Describe(frame); });
}

// Library services ------------------------------------------------------------------------------

void TContentOpener::InitLibrary(TLibraryManager& library) {
    // Drops the previous registration first; a second call, even with the same library, then
    // leaves only one rebuild handler.
    FreeLibrary();
    FLibrary = &library;
    library.OnReadDownloadBook = [this](const std::string& fileName) {
        return FMakers.ReadDownloadBook(fileName);
    };
    FJumps = std::make_unique<TJumpManager>(library, this);
    library.OnRebuilding.Add(this, &TContentOpener::BibleFramesRebuilding);
}

void TContentOpener::FreeLibrary() {
    if (!FLibrary) return;
    // The manager may have gone first at the end of the program.
    if (LibraryManager() == FLibrary)
        FLibrary->OnRebuilding.Remove(this, &TContentOpener::BibleFramesRebuilding);
    FJumps.reset();
    FLibrary = nullptr;
}

void TContentOpener::RescanLibrary(bool force) {
    // A rescan also works before InitLibrary, on the global manager.
    TLibraryManager* library = FLibrary ? FLibrary : LibraryManager();
    if (!library) return;
    // The token stays alive until the function returns, so it spans both the rebuild and
    // AddListedBooks.
    TBusyToken busy(kScanningLibraryMessage, bpCentred);
    TLibraryBuilderOptions options;
    if (FBuilderOptions) FBuilderOptions->FillLibraryBuilderOptions(options);
    auto builder = CreateLibraryBuilder(std::move(options));
    // The builder stays owned here and is only lent to the library for the call.
    library->Rebuild(builder.get(), force);
    library->AddListedBooks();
}

void TContentOpener::BibleFramesRebuilding(TLibraryManager* /*library*/) {
    const TFrameWindowList windows = Windows();
    for (int w = 0; w < windows.WindowCount(); ++w)
        for (int t = 0; t < windows.TabCount(w); ++t)
            if (windows.Tab(w, t).View == TTabView::tvBible)
                FMakers.ClearCrossReferences(windows.Frame(w, t));
}

bool TContentOpener::DispatchLink(TContentFrame* frame, const std::string& link) {
    if (!FJumps) return false;
    // A link without a source frame is sent with a default book ID as its context.
    return FJumps->JumpTo(frame ? frame->BookID : TBookID{}, link);
}

// The dispatcher's handlers
// ------------------------------------------------------------------------

TBookID TContentOpener::GetDefaultBible() {
    // The DefaultBible callback, when set, wins over the desktop. With neither, the ID is returned
    // as constructed.
    if (DefaultBible) return DefaultBible();
    TBookID bible;
    if (TDesktop* desktop = CurrentDesktop()) desktop->GetDefaultBible(bible);
    return bible;
}

void TContentOpener::OpenBook(const TLibraryBookPtr& book, const TParamLines& params) {
    // Links pass false for newWindow, which leaves the plan free to reuse a tab.
    OpenBookWithParams(book, params, false);
}

void TContentOpener::OpenSpecial(int32_t bookNumber, const TParamLines& params) {
    // Any other special number is ignored without a message.
    if (bookNumber == kSpecialTarget) OpenTSK(params);
}

void TContentOpener::OpenFile(const std::string& fileName, TBookID /*context*/,
                              const TParamLines& params) {
    // The context book is dropped, and so is the window that the overload returns.
    OpenFile(fileName, params);
}

void TContentOpener::PlayAudio(const TLibraryBookPtr& book, const TParamLines& params) {
    TWaitCursor wait;
    FMakers.PlayAudio(book, params);
}

void TContentOpener::ReportMissingBook(int32_t pub, int32_t book) {
    UserPrompter().ShowMessage(TPromptKind::pkInformation, MissingBookText(pub, book));
}

// Opening books ----------------------------------------------------------------------------------

TFrameWindow* TContentOpener::OpenBookWithParams(const TLibraryBookPtr& book,
                                                 const TParamLines& params, bool newWindow) {
    if (!book || !FLibrary) return nullptr;
    // Ctrl is read before planning and loading, because the user may have let go of it by the time
    // the frame is placed.
    const bool ctrl = CtrlHeld && CtrlHeld();
    const TFrameWindowList windows = Windows();
    const TOpenBookPlan plan =
        PlanOpenBook(windows, *FLibrary, GetDefaultBible(), book, params, newWindow);
    switch (plan.Kind) {
        case TOpenBookPlan::okInvalidVerse:
            UserPrompter().ShowMessage(TPromptKind::pkError, kInvalidScriptureLinkMessage);
            // Aborts the whole operation by exception, where a missing Bible just returns null.
            // Callers must let EAbort through or handle it without a second message.
            throw EAbort();
        case TOpenBookPlan::okNoBible:
            UserPrompter().ShowMessage(TPromptKind::pkInformation, kNoBibleForVerseMessage);
            return nullptr;
        case TOpenBookPlan::okReuse: {
            TFrameWindow* window = windows.Window(plan.Reuse.Window);
            TContentFrame* frame = windows.Frame(plan.Reuse.Window, plan.Reuse.Tab);
            if (plan.RestoreWindow)
                FWindows.ChangeWindowState(window, FWindows.MaximisedMode()
                                                       ? TWindowState::wsMaximised
                                                       : TWindowState::wsNormal);
            FWindows.BringWindowToFront(window);
            // Tabs are brought forward by their index in the container, so the frame is searched
            // for there by pointer.
            TContentContainer& container = window->Container();
            for (int i = 0; i < container.FrameCount(); ++i)
                if (container.Frame(i) == frame) container.BringFrameToFront(i);
            // The link's parameters go in last, when the tab is already in front; ApplyLinkParams
            // then has the frame react through ParamsChanged.
            frame->ApplyLinkParams(params);
            return window;
        }
        case TOpenBookPlan::okCreate:
            break;
    }
    // From here on the plan's book counts, not the argument. Its fonts are dealt with before the
    // view that uses them is loaded.
    CheckBookFonts(plan.Book);
    TContentFrame* frame = CreateFrameForBook(plan.Book, params);
    if (!frame) return nullptr;
    // Done before the frame is placed, so it is unlinked by the time it enters a window.
    if (plan.Unlinked) FMakers.Unlink(frame);
    return PlaceBookFrame(*plan.Book, frame, ctrl, newWindow);
}

void TContentOpener::OpenLibraryBook(const TLibraryBookPtr& book, const TParamLines& params) {
    if (!book) return;
    const bool ctrl = CtrlHeld && CtrlHeld();
    TWindowTab shown;
    // The planner reports the tab through shown, which is read only in the loReuseShown case.
    switch (PlanOpenLibraryBook(Windows(), *book, shown)) {
        case TLibraryOpen::loOfferMissing:
            OfferMissingBooks(book);
            return;
        case TLibraryOpen::loReuseShown: {
            const TFrameWindowList windows = Windows();
            TFrameWindow* window = windows.Window(shown.Window);
            FWindows.BringWindowToFront(window);
            window->Container().ShowBook(book->GetBookID());
            break;
        }
        case TLibraryOpen::loCreate: {
            CheckBookFonts(book);
            TContentFrame* frame = CreateFrameForBook(book, params);
            if (!frame) return;
            // A frame that fails as a tab of another window leaves only its own tab; a window
            // made for it closes again.
            PlaceBookFrame(*book, frame, ctrl, false);
            break;
        }
    }
    // Reached after a reuse or a placement. The missing books offer and a null frame have returned
    // by now, so the library window stays up in those cases.
    if (TDesktop* desktop = CurrentDesktop();
        desktop && desktop->Options().AutoCloseLibrary && HideLibrary)
        HideLibrary();
}

void TContentOpener::OpenBookByID(int32_t pub, int32_t book) {
    if (!FLibrary) return;
    // An unknown publisher and book pair is ignored silently.
    if (TLibraryBookPtr found = FLibrary->Books().FindBook(pub, book)) OpenLibraryBook(found, {});
}

void TContentOpener::CheckBookFonts(const TLibraryBookPtr& book) {
    if (book->Fonts && !book->Fonts->empty()) FMakers.InstallFonts(book);
}

void TContentOpener::OfferMissingBooks(const TLibraryBookPtr& book) {
    if (!FLibrary) return;
    TLibraryBookList missing;
    FLibrary->GetBooksWithoutFile(missing);
    // With no book lacking its file there is nothing to offer, and no prompt appears.
    if (!missing.IsEmpty()) FMakers.OfferMissingBooks(book, missing);
}

TContentFrame* TContentOpener::CreateFrameForBook(const TLibraryBookPtr& book,
                                                  const TParamLines& params) {
    TContentFrame* frame = nullptr;
    try {
        frame = FMakers.Book(book, params);
    } catch (const EAbort&) {
        // EAbort is caught ahead of the general handler so that a cancelled load passes on to the
        // caller and does not raise the missing file dialog.
        throw;
    } catch (const std::exception& e) {
        // The rescan is requested only when the dialog returns true and a PostRescan callback is
        // set. The failure ends here: callers just see null.
        if (ShowMissingBookFileDlg(FParent, *book, e.what()) && PostRescan) PostRescan();
        return nullptr;
    }
    if (frame) PrepareFrame(frame);
    return frame;
}

TFrameWindow* TContentOpener::PlaceBookFrame(const TLibraryBook& book, TContentFrame* frame,
                                             bool ctrlHeld, bool newWindow) {
    // Other openers also leave errors here without reading them. Without the reset, an old one
    // could be blamed on this book.
    FLastLoadError.reset();
    // newWindow takes precedence: the Ctrl state matters only when it is false.
    TFrameWindow* window = newWindow ? OpenInNewWindow(frame) : PlaceFrame(frame, ctrlHeld);
    // A null window alone is not enough; the dialog needs a recorded load error to show.
    if (!window && FLastLoadError &&
        ShowMissingBookFileDlg(FParent, book, *FLastLoadError) && PostRescan)
        PostRescan();
    return window;
}

void TContentOpener::PrepareFrame(TContentFrame* frame) {
    // The handler keeps this, so the opener must still exist whenever a prepared frame follows a
    // link.
    frame->OnFollowLink = [this](TContentFrame* sender, const std::string& link) {
        DispatchLink(sender, link);
    };
    frame->TempFolder = GetUserDataFolder(dfCache);
    // Sets the text size of the moment. Changing TextSize later does not reach frames already
    // prepared.
    frame->SetZoom(TextSize);
}

TFrameWindow* TContentOpener::PlaceFrame(TContentFrame* frame, bool ctrlHeld, bool* madeWindow) {
    const TFrameWindowList windows = Windows();
    const int target = PlaceFrameWindow(windows, ctrlHeld);
    // Tells what was decided, not whether it worked: for a target of -1 it is true even if the new
    // window then fails to load, and for 0 it is false because the first window is used.
    if (madeWindow) *madeWindow = target < 0;
    if (target < 0) return OpenInNewWindow(frame);
    TFrameWindow* window = windows.Window(target);
    // A minimised target is shown again first, in the manager's current mode, so that the new tab
    // does not land in a hidden window.
    if (windows.Minimised(target))
        FWindows.ChangeWindowState(
            window, FWindows.MaximisedMode() ? TWindowState::wsMaximised : TWindowState::wsNormal);
    FWindows.BringWindowToFront(window);
    // On failure the container takes the frame out again and keeps its other tabs.
    if (window->AddFrame(frame)) return window;
    // The window stays open, as it may hold other tabs; OpenInNewWindow closes its window instead.
    FLastLoadError = window->LoadError();
    return nullptr;
}

TFrameWindow* TContentOpener::OpenLinked(TContentFrame* frame) {
    // Accepts null, so callers can pass a maker's result straight in.
    if (!frame) return nullptr;
    PrepareFrame(frame);
    return OpenInNewWindow(frame);
}

TFrameWindow* TContentOpener::OpenInNewWindow(TContentFrame* frame) {
    TFrameWindow* window = FWindows.OpenWindow(frame);
    if (window && window->LoadFailed()) {
        // The error is copied before CloseNow, after which the window should not be used.
        FLastLoadError = window->LoadError();
        window->CloseNow();
        return nullptr;
    }
    return window;
}

TFrameWindow* TContentOpener::OpenFile(const std::string& fileName, const TParamLines& params) {
    // Nothing is caught here: an exception from loading the file goes to the caller.
    TContentFrame* frame = FMakers.File(fileName, params);
    if (!frame) return nullptr;
    // Links in a shown file open through the dispatcher like any other.
    PrepareFrame(frame);
    return OpenInNewWindow(frame);
}

TFrameWindow* TContentOpener::OpenTSK(const TParamLines& params) {
    return OpenLinked(FMakers.TSK(params));
}

TFrameWindow* TContentOpener::OpenDocument(const std::string& fileName) {
    // A file already open is brought forward: two windows on one file would undo each other's saves.
    const TFrameWindowList windows = Windows();
    // Every tab of every window is compared by its content URL, and the first match wins.
    for (int w = 0; w < windows.WindowCount(); ++w)
        for (int t = 0; t < windows.TabCount(w); ++t)
            if (TContentFrame* frame = windows.Frame(w, t);
                frame && IsEditContentOf(frame->GetContentURL(), fileName)) {
                TFrameWindow* window = windows.Window(w);
                FWindows.BringWindowToFront(window);
                TContentContainer& container = window->Container();
                for (int i = 0; i < container.FrameCount(); ++i)
                    if (container.Frame(i) == frame) container.BringFrameToFront(i);
                return window;
            }
    return OpenLinked(FMakers.Document(fileName));
}

TFrameWindow* TContentOpener::OpenTopicSearch(const std::string& topic) {
    // Lasts until after the return expression is evaluated, so it covers both making the view and
    // opening its window.
    TWaitCursor wait;
    return OpenLinked(FMakers.TopicSearch(topic));
}

TFrameWindow* TContentOpener::ShowSearchResults() {
    const TFrameWindowList windows = Windows();
    for (int w = 0; w < windows.WindowCount(); ++w) {
        TContentContainer& container = windows.Window(w)->Container();
        for (int i = 0; i < container.FrameCount(); ++i)
            if (container.Frame(i)->CloseCode == kSearchResultsCloseCode) {
                TFrameWindow* window = windows.Window(w);
                // BarClick is called only for a minimised window, before the window and then the
                // tab are brought forward.
                if (FWindows.StateOf(window) == TWindowState::wsMinimised)
                    FWindows.BarClick(window);
                FWindows.BringWindowToFront(window);
                container.BringFrameToFront(i);
                return window;
            }
    }
    return OpenLinked(FMakers.SearchResults());
}

TFrameWindow* TContentOpener::OpenDiscussionGroup(const std::string& group) {
    return OpenLinked(FMakers.DiscussionGroup(group));
}

TFrameWindow* TContentOpener::OpenCommunityCategory(int32_t setID, int32_t categoryID,
                                                    const std::string& categoryName) {
    // Community library views follow no links of the program.
    TContentFrame* frame = FMakers.CommunityCategory(setID, categoryID, categoryName);
    // PrepareFrame is left out, so the opener sets no link handler, cache folder or zoom on this
    // frame. FollowLink does nothing while OnFollowLink is empty.
    return frame ? OpenInNewWindow(frame) : nullptr;
}

}  // namespace orinthe
