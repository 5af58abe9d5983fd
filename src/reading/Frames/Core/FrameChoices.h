// Which content frame shows a library book: the book opener's choice table, as data. Each row
// names the origin, a further condition on the book, the kind of frame and how it is loaded;
// the first row that matches wins. The opener (reading/Frames/BookOpeners.h) keeps one frame
// factory per kind.
//
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/Library/LibraryBooks.h"

namespace orinthe {

enum class TFrameKind : uint8_t {
    fkNone,     // the book kind has no frame
    fkPlanner,  // the reading-planner view
    fkTopic,    // topic tree of a word-indexed topics book
    fkBible,
    fkCommentary,
    fkWordBook,
    fkDatedBook,
    fkAtlas,
    fkCrossReference,
    fkLiterature,
    fkDocument,      // a downloaded page
    fkUserDocument,  // one of the user's documents, in the editor
};

// How the new frame gets its book.
enum class TFrameLoad : uint8_t {
    flNone,      // the frame shows what it is without a book file
    flLoadBook,  // parameters, then the book content frame's LoadBook
    flOwnLoad,   // parameters, then the frame's own book or document load
};

struct TFrameChoiceRow {
    TBookOrigin Origin;
    bool (*Matches)(const TLibraryBook& book);
    TFrameKind Kind;
    TFrameLoad Load;
};

struct TFrameChoice {
    TFrameKind Kind = TFrameKind::fkNone;
    TFrameLoad Load = TFrameLoad::flNone;
};

// The rows, in the order they are tried.
std::span<const TFrameChoiceRow> FrameChoiceTable();
// The first matching row's kind and load; fkNone when no row matches.
TFrameChoice ChooseFrame(const TLibraryBook& book);
// The kind's name for logs ("Bible", "Literature", ...).
std::string FrameKindName(TFrameKind kind);

}  // namespace orinthe
