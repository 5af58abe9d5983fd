#include "reading/Frames/BookWindows.h"

#include "engine/Readers/BookReadingUtils.h"
#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/Core/ContentSyncing.h"
#include "reading/Frames/ScriptureContentFrames.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Content/Core/ContentLinks.h"
#include "shell/Content/Core/FramePlacements.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/DesktopLayouts.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowManagers.h"

namespace orinthe {

namespace {

bool Installed(const TLibraryBookPtr& book) {
    return book && !book->FileName.empty() && book->BookNum > 0;
}

}  // namespace

TFrameWindow* OpenBookWindow(TWindowManager& windows, TBookOpener& opener,
                             const TLibraryBookPtr& book, const TParamLines& params) {
    std::unique_ptr<TContentFrame> frame;
    try {
        frame = opener.CreateFrame(book, params);
    } catch (const std::exception& e) {
        UserPrompter().ShowMessage(TPromptKind::pkError, std::string(kErrorOpeningBookCaption) +
                                                             ": " + book->Title + "\n" + e.what());
        return nullptr;
    }
    if (!frame) return nullptr;
    return windows.OpenWindow(frame.release());
}

TLibraryBookPtr StartingBible() {
    TLibraryManager* library = LibraryManager();
    if (!library) return nullptr;
    TBookID id;
    if (TDesktop* desktop = CurrentDesktop(); desktop && !desktop->GetDefaultBible(id))
        if (auto book = library->Books().FindByID(id); Installed(book)) return book;
    for (const TLibraryBookPtr& book : library->Books())
        if (Installed(book) && book->BookType == TBookType::btBible &&
            book->Origin == TBookOrigin::boLibrary)
            return book;
    return nullptr;
}

TParamLines VerseParams(const TLibraryBookPtr& bible, TVerseRef ref) {
    TParamLines params;
    try {
        auto reader = OpenBookReader(bible);
        IScriptureReader* verses = reader->Feature<IScriptureReader>();
        int32_t position = 0;
        if (verses && verses->LocationToPosition(ref, position) && position > 0) {
            // A volume's "sec" is a position of its own, while the set may hold the verse in
            // another volume: the verse itself travels (a value below -1), for the frame to
            // find in the set as its location box and its marker do.
            const int64_t sec = bible->SetIndex >= 0 ? -static_cast<int64_t>(ref) : position;
            params.push_back(std::string(kSecParam) + "=" + std::to_string(sec));
        }
        reader->Close();
    } catch (const std::exception& e) {
        AddAppLog("The verse of " + bible->Title + " could not be found: " + e.what());
    }
    return params;
}

void OpenStartingBible(TMainForm& form, const TContentSyncManager& sync) {
    if (form.WindowManager()->GetWindowCount() > 0) return;
    TLibraryBookPtr bible = StartingBible();
    if (!bible) {
        AddAppLog("The desktop has no Bible to open");
        return;
    }
    // Through the shell's opener, so that the window follows its links. It comes from no link:
    // linked as every new window.
    TParamLines params = VerseParams(bible, MakeVerseRef(43, 3, 1));
    const bool linked = sync.LinkNewWindows();
    params.push_back(std::string(kLinkedParam) + "=" + (linked ? kLinkedParamValue : "0"));
    form.Opener().OpenBookWithParams(bible, params, true);
}

void UnlinkFrame(TContentFrame* frame) {
    // A Bible or commentary opened from a link does not follow the linked windows.
    if (auto* scripture = dynamic_cast<TScriptureContentFrame*>(frame))
        scripture->SetLinked(false, false);
}

}  // namespace orinthe
