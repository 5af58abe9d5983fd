// Opening books in frame windows for the running program, until the shell's own placement of
// new frames and its desktop load take over: a library book opens through the book opener in a
// new frame window of the main window's work area, and a desktop without windows opens its
// default Bible at John 3. A book that cannot be opened is reported with its error and leaves no
// window.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

#include "engine/Links/JumpManagers.h"
#include "foundation/Scripture/BibleTypes.h"
#include "reading/Frames/BookOpeners.h"

namespace orinthe {

class TContentSyncManager;
class TMainForm;
class TContentFrame;
class TFrameWindow;
class TWindowManager;

inline constexpr const char* kErrorOpeningBookCaption = "Error Opening Book File";

// The frame of the book in a new window; null when the book has no frame or could not be opened
// (the user was told).
TFrameWindow* OpenBookWindow(TWindowManager& windows, TBookOpener& opener,
                             const TLibraryBookPtr& book, const TParamLines& params);
// The desktop's default Bible, else the library's first installed Bible; null when none.
TLibraryBookPtr StartingBible();
// The parameters that open a Bible at a verse (its position as "sec"; for a volume of a set the
// verse itself, as a value below -1); none when the Bible lacks the verse.
TParamLines VerseParams(const TLibraryBookPtr& bible, TVerseRef ref);
// After a desktop load that brought back no window: the starting Bible at John 3, linked as
// the manager links every new window.
void OpenStartingBible(TMainForm& form, const TContentSyncManager& sync);
// A Bible or scripture view opened from a link leaves the linked windows.
void UnlinkFrame(TContentFrame* frame);

}  // namespace orinthe
