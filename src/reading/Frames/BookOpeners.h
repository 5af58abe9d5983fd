// The book opener: makes the content frame that shows a library book, by the choice table of
// reading/Frames/Core/FrameChoices.h, with one frame factory per kind of frame. Kinds whose own
// frames are not built yet open the plain book frame, with the toolbar of their kind when the
// program has its toolbar manager; the reading planner (InstallPlannerView), downloaded pages
// (InstallDocumentView) and the user's documents give no frame until a factory is set (logged). Frames that read their book themselves (topics, atlases,
// cross-references, documents) implement IOwnBookLoad and are loaded through it. A load that
// raises frees the half-built frame and passes the error on; placing the frame into a window is
// the caller's business. The book frames it makes get the parts it was made with.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "engine/Links/JumpManagers.h"
#include "reading/Frames/Core/FrameChoices.h"
#include "shell/Content/ContentFrames.h"

namespace orinthe {

class IAddBookmarkDialog;
class IHighlightSource;
class IStudyForReading;
class TBookContentFrame;
class TBookmarkManager;
class TContentSyncManager;
class THighlightPens;

// What a book frame uses of the program beyond its book, asked each time it is used: the
// program's highlights, the pen menu, the bookmarks, the dialog of a new bookmark and the linked
// windows' manager. The reading
// layer answers with what its start-up steps and the study tools have made; null for a part not
// made (yet). A frame without parts (a test's alone) shows no highlights and no bookmark markers
// and takes the proposed caption for a new bookmark.
class IBookFrameParts {
  public:
    virtual ~IBookFrameParts() = default;
    virtual IHighlightSource* Highlights() = 0;
    virtual THighlightPens* Pens() = 0;
    virtual TBookmarkManager* Bookmarks() = 0;
    virtual IAddBookmarkDialog* AddBookmarkDialog() = 0;
    virtual TContentSyncManager* ContentSync() = 0;
    // The study tools the reading layer was connected to; null without them (the notes editor
    // stays a plain editor).
    virtual IStudyForReading* Study() = 0;
};

// A frame that loads its book in its own way in place of TBookContentFrame::LoadBook; the opener
// calls it after the parameters are assigned.
class IOwnBookLoad {
  public:
    virtual ~IOwnBookLoad() = default;
    // Raises when the book cannot be shown; the opener then frees the frame.
    virtual void OwnLoadBook(const TLibraryBookPtr& book) = 0;
};

class TBookOpener {
  public:
    // A new frame of a kind, without owner; null when the kind has no frame.
    using TFactory = std::function<std::unique_ptr<TContentFrame>()>;

    // The book frames it makes use the parts (none: a test's frames alone); they outlive it.
    explicit TBookOpener(IBookFrameParts* parts = nullptr);

    // The new frame with the parameters and the book loaded, or null when the book's kind has no
    // frame. Raises what loading raises (the frame is gone by then).
    std::unique_ptr<TContentFrame> CreateFrame(const TLibraryBookPtr& book,
                                               const TParamLines& params);
    // Replaces the factory of a kind.
    void SetFactory(TFrameKind kind, TFactory factory);

  private:
    std::map<TFrameKind, TFactory> FFactories;
};

}  // namespace orinthe
