/*
 * Keeps one factory per kind of frame in a map and turns a library book into a loaded content
 * frame. The constructor fills the map, and SetFactory can replace an entry before the next
 * CreateFrame. CreateFrame asks ChooseFrame for the kind and the way of loading, runs the factory,
 * assigns the parameters and then loads the book. The frame stays in a unique_ptr throughout, so
 * an error while loading frees it on the way out.
 */
#include "reading/Frames/BookOpeners.h"

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "reading/Frames/BibleContentFrames.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/DateContentFrames.h"
#include "reading/Frames/WordContentFrames.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"

namespace orinthe {

namespace {

// The toolbar of each kind's frame; the plain frame that stands in for it shows the same one.
// Topics, atlases and cross-references keep none: their own frames show no book page, or own
// other buttons of the same names.
const char* ToolbarOfKind(TFrameKind kind) {
    switch (kind) {
        case TFrameKind::fkBible:
            return "BibleToolbar";
        case TFrameKind::fkCommentary:
            return "CommToolbar";
        case TFrameKind::fkWordBook:
            return "WordToolbar";
        case TFrameKind::fkDatedBook:
            return "DateToolbar";
        case TFrameKind::fkLiterature:
            return "LitToolbar";
        default:
            return nullptr;
    }
}

std::unique_ptr<TContentFrame> PlainFrame(TFrameKind kind, IBookFrameParts* parts) {
    auto frame = std::make_unique<TBookContentFrame>(parts);
    const char* name = ToolbarOfKind(kind);
    if (TToolbarManager* manager = ToolbarManager(); manager && name) {
        // A toolbar that cannot be made costs only the toolbar: the error is logged and the frame
        // is still returned, so the book opens.
        try {
            frame->PlaceToolbar(manager->CreateToolbar(name));
        } catch (const std::exception& e) {
            AddAppLog(std::string("The toolbar ") + name + " could not be made: " + e.what());
        }
    }
    return frame;
}

}  // namespace

TBookOpener::TBookOpener(IBookFrameParts* parts) {
    // The assignments after this loop replace the plain factories of word books and dated books.
    // Each lambda captures the parts pointer and uses it only when a frame is made.
    for (TFrameKind kind : {TFrameKind::fkTopic, TFrameKind::fkWordBook, TFrameKind::fkDatedBook,
                            TFrameKind::fkAtlas, TFrameKind::fkCrossReference})
        FFactories[kind] = [kind, parts] { return PlainFrame(kind, parts); };
    FFactories[TFrameKind::fkBible] = [parts] {
        return std::make_unique<TBibleContentFrame>(parts);
    };
    FFactories[TFrameKind::fkCommentary] = [parts] {
        return std::make_unique<TScriptureContentFrame>(parts);
    };
    FFactories[TFrameKind::fkLiterature] = [parts] {
        return std::make_unique<TLitContentFrame>(parts);
    };
    FFactories[TFrameKind::fkWordBook] = [parts] {
        return std::make_unique<TWordContentFrame>(parts);
    };
    FFactories[TFrameKind::fkDatedBook] = [parts] {
        return std::make_unique<TDateContentFrame>(parts);
    };
}

void TBookOpener::SetFactory(TFrameKind kind, TFactory factory) {
    FFactories[kind] = std::move(factory);
}

std::unique_ptr<TContentFrame> TBookOpener::CreateFrame(const TLibraryBookPtr& book,
                                                        const TParamLines& params) {
    if (!book) throw EInternalException("CreateFrame needs a library book (BookOpeners)");
    const TFrameChoice choice = ChooseFrame(*book);
    auto it = FFactories.find(choice.Kind);
    if (choice.Kind == TFrameKind::fkNone) return nullptr;
    // An empty function given to SetFactory counts as no factory, and calling it would raise. This
    // case is logged, while fkNone above returns null silently.
    if (it == FFactories.end() || !it->second) {
        AddAppLog("Opening " + book->Title + ": the " + FrameKindName(choice.Kind) +
                  " view is not available");
        return nullptr;
    }
    std::unique_ptr<TContentFrame> frame = it->second();
    if (!frame) return nullptr;
    frame->AssignParams(&params);
    // A frame that lacks IOwnBookLoad falls through to LoadBook below, so a plain book frame
    // standing in for a topic or atlas view still gets its book.
    if (choice.Load == TFrameLoad::flOwnLoad) {
        if (auto* own = dynamic_cast<IOwnBookLoad*>(frame.get())) {
            own->OwnLoadBook(book);
            return frame;
        }
    }
    if (choice.Load != TFrameLoad::flNone) {
        // Kinds whose own frames come later are plain book frames, loaded as books.
        auto* bookFrame = dynamic_cast<TBookContentFrame*>(frame.get());
        if (!bookFrame)
            throw EInternalException("The " + FrameKindName(choice.Kind) +
                                     " frame loads no book (BookOpeners)");
        bookFrame->LoadBook(book);
    }
    return frame;
}

}  // namespace orinthe
