/*
 * Decides which kind of frame shows a library book and how it is loaded. The rules are rows of one
 * table, each with an origin, a test on the book and the result. ChooseFrame takes the first row
 * that fits, so the order of the rows is part of the rules.
 */
#include "reading/Frames/Core/FrameChoices.h"

#include "engine/Library/LibraryManagers.h"

namespace orinthe {

namespace {

bool Any(const TLibraryBook&) {
    return true;
}
bool Planner(const TLibraryBook& b) {
    return b.BookNum == kPlannerBookNum;
}
bool OtherNegative(const TLibraryBook& b) {
    return b.BookNum < 0;
}
// Topic books are word-indexed books with their own subtype, so this test must be tried before the
// general word-indexed one.
bool Topics(const TLibraryBook& b) {
    return b.BookType == TBookType::btWordIndexed && b.SubType == TBookSubType::bstTopics;
}
template <TBookType Type>
bool OfType(const TLibraryBook& b) {
    return b.BookType == Type;
}

constexpr TBookOrigin kLib = TBookOrigin::boLibrary;

// Narrow rows stand before wide ones. The planner row precedes the one for negative numbers, which
// gives no frame whatever the book's type. The library row with Any must stay last of its origin:
// it sends the remaining types to the literature frame and would hide rows placed after it.
const TFrameChoiceRow kRows[] = {
    {kLib, Planner, TFrameKind::fkPlanner, TFrameLoad::flNone},
    {kLib, OtherNegative, TFrameKind::fkNone, TFrameLoad::flNone},
    {kLib, Topics, TFrameKind::fkTopic, TFrameLoad::flOwnLoad},
    {kLib, OfType<TBookType::btBible>, TFrameKind::fkBible, TFrameLoad::flLoadBook},
    {kLib, OfType<TBookType::btCommentary>, TFrameKind::fkCommentary, TFrameLoad::flLoadBook},
    {kLib, OfType<TBookType::btWordIndexed>, TFrameKind::fkWordBook, TFrameLoad::flLoadBook},
    {kLib, OfType<TBookType::btDateIndexed>, TFrameKind::fkDatedBook, TFrameLoad::flLoadBook},
    {kLib, OfType<TBookType::btAtlas>, TFrameKind::fkAtlas, TFrameLoad::flOwnLoad},
    {kLib, OfType<TBookType::btCrossReference>, TFrameKind::fkCrossReference,
     TFrameLoad::flOwnLoad},
    {kLib, Any, TFrameKind::fkLiterature, TFrameLoad::flLoadBook},
    {TBookOrigin::boVerseList, Any, TFrameKind::fkNone, TFrameLoad::flNone},
    {TBookOrigin::boDownload, Any, TFrameKind::fkDocument, TFrameLoad::flOwnLoad},
    {TBookOrigin::boMyDocument, Any, TFrameKind::fkUserDocument, TFrameLoad::flOwnLoad},
};

}  // namespace

// The span points at a static table, so it stays valid while the program runs.
std::span<const TFrameChoiceRow> FrameChoiceTable() {
    return kRows;
}

TFrameChoice ChooseFrame(const TLibraryBook& book) {
    for (const TFrameChoiceRow& row : kRows)
        if (row.Origin == book.Origin && row.Matches(book)) return {row.Kind, row.Load};
    // Reached for an origin without a row; the caller gets a default-constructed choice.
    return {};
}

std::string FrameKindName(TFrameKind kind) {
    switch (kind) {
        case TFrameKind::fkNone:
            return "None";
        case TFrameKind::fkPlanner:
            return "Planner";
        case TFrameKind::fkTopic:
            return "Topic";
        case TFrameKind::fkBible:
            return "Bible";
        case TFrameKind::fkCommentary:
            return "Commentary";
        case TFrameKind::fkWordBook:
            return "WordBook";
        case TFrameKind::fkDatedBook:
            return "DatedBook";
        case TFrameKind::fkAtlas:
            return "Atlas";
        case TFrameKind::fkCrossReference:
            return "CrossReference";
        case TFrameKind::fkLiterature:
            return "Literature";
        case TFrameKind::fkDocument:
            return "Document";
        case TFrameKind::fkUserDocument:
            return "UserDocument";
    }
    // The switch has no default, so compilers can warn when a new kind lacks a name; a value
    // outside the enumerators ends here.
    return "Unknown";
}

}  // namespace orinthe
