/*
 * Checks how a library book's origin, number, type and subtype together choose the frame that
 * shows it and the way that frame is loaded. Each row fills a TLibraryBook with those four values,
 * passes it to ChooseFrame and compares both halves of the choice.
 */
#include "reading/Frames/Core/FrameChoices.h"

#include <gtest/gtest.h>

namespace orinthe::test {

TEST(FrameChoicesTest, TheFirstMatchingRowChoosesTheFrame) {
    using K = TFrameKind;
    using L = TFrameLoad;
    using T = TBookType;
    struct TCase {
        TBookOrigin Origin;
        int32_t BookNum;
        T Type;
        TBookSubType SubType;
        K Kind;
        L Load;
    };
    constexpr auto lib = TBookOrigin::boLibrary;
    constexpr auto none = TBookSubType::bstNone;
    // Neighbouring rows differ in few values to show which one decides. Number -100 gives the
    // planner although the type is Bible, but -101 gives no frame. The topics subtype matters for
    // a word-indexed book and not for a Bible. A verse list gets the literature frame when its
    // origin is the library and none when its origin is boVerseList. The last two rows differ in
    // origin alone.
    const TCase cases[] = {
        {lib, -100, T::btBible, none, K::fkPlanner, L::flNone},
        {lib, -101, T::btBible, none, K::fkNone, L::flNone},
        {lib, 4, T::btWordIndexed, TBookSubType::bstTopics, K::fkTopic, L::flOwnLoad},
        {lib, 4, T::btWordIndexed, none, K::fkWordBook, L::flLoadBook},
        {lib, 4, T::btBible, TBookSubType::bstTopics, K::fkBible, L::flLoadBook},
        {lib, 4, T::btCommentary, none, K::fkCommentary, L::flLoadBook},
        {lib, 4, T::btDateIndexed, none, K::fkDatedBook, L::flLoadBook},
        {lib, 4, T::btAtlas, none, K::fkAtlas, L::flOwnLoad},
        {lib, 4, T::btCrossReference, none, K::fkCrossReference, L::flOwnLoad},
        {lib, 4, T::btLiterature, none, K::fkLiterature, L::flLoadBook},
        {lib, 4, T::btLesson, none, K::fkLiterature, L::flLoadBook},
        {lib, 4, T::btUnstructured, none, K::fkLiterature, L::flLoadBook},
        {lib, 4, T::btNotes, none, K::fkLiterature, L::flLoadBook},
        {lib, 4, T::btVerseList, none, K::fkLiterature, L::flLoadBook},
        {TBookOrigin::boVerseList, 1, T::btVerseList, none, K::fkNone, L::flNone},
        {TBookOrigin::boDownload, 1, T::btUnstructured, none, K::fkDocument, L::flOwnLoad},
        {TBookOrigin::boMyDocument, 1, T::btUnstructured, none, K::fkUserDocument, L::flOwnLoad},
    };
    for (const TCase& c : cases) {
        TLibraryBook book;
        book.Origin = c.Origin;
        book.BookNum = c.BookNum;
        book.BookType = c.Type;
        book.SubType = c.SubType;
        const TFrameChoice choice = ChooseFrame(book);
        // The table has no row names, so the message gives the expected kind, the book number and
        // the type to identify the failing row.
        EXPECT_EQ(choice.Kind, c.Kind) << FrameKindName(c.Kind) << " for book " << c.BookNum
                                       << " of type " << static_cast<int>(c.Type);
        EXPECT_EQ(choice.Load, c.Load) << FrameKindName(c.Kind);
    }
}

}  // namespace orinthe::test
