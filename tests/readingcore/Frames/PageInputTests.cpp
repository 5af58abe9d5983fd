/*
 * Checks how a book page's input is sorted before the frame acts on it. A clicked link becomes a
 * kind with a bookmark number or an anchor, and a key press with its modifiers becomes an action.
 * Both are plain functions, tested from tables.
 */
#include "reading/Frames/Core/PageInput.h"

#include <gtest/gtest.h>

namespace orinthe::test {

TEST(PageInputTest, LinksOfABookPage) {
    using K = TPageLinkKind;
    struct TCase {
        std::string Url;
        K Kind;
        int32_t Bookmark;
        std::string Anchor;
        bool InMarker = true;
    };
    // An anchor belongs to this page if the address is a bare "#name" or a file address of this
    // folder, with or without its last slash. The name is percent-decoded, so "n%20b" becomes "n
    // b". A "#" on another folder or a web address is followed as a link, with Anchor left empty.
    const std::string base = "/lib/books/kjv/";
    const TCase cases[] = {
        {"bkmk://123/", K::plBookmark, 123, ""},
        {"BKMK://7", K::plBookmark, 7, ""},
        {"bkmk://x/", K::plNothing, 0, ""},
        {"bkmk://0", K::plBookmark, 0, ""},
        {"bkmk://-3", K::plNothing, 0, ""},
        {"bkmk://", K::plNothing, 0, ""},
        // The book's own bookmark links toggle nothing: only the frame's markers do.
        {"bkmk://123/", K::plNothing, 0, "", false},
        {"BKMK://0", K::plNothing, 0, "", false},
        {"#fs12", K::plAnchor, 0, "fs12"},
        {"file:///lib/books/kjv/#notes", K::plAnchor, 0, "notes"},
        {"file:///lib/books/kjv#n%20b", K::plAnchor, 0, "n b"},
        {"file:///lib/books/other/#notes", K::plFollow, 0, ""},
        {"#", K::plFollow, 0, ""},
        {"http://library.orinthe.invalid/book.asp?pub=1&book=2#x", K::plFollow, 0, ""},
        {"file:///lib/books/kjv/map.html", K::plFollow, 0, ""},
    };
    for (const TCase& c : cases) {
        const TPageLink link = ClassifyPageLink(c.Url, base, c.InMarker);
        EXPECT_EQ(link.Kind, c.Kind) << c.Url;
        EXPECT_EQ(link.Bookmark, c.Bookmark) << c.Url;
        EXPECT_EQ(link.Anchor, c.Anchor) << c.Url;
    }
}

TEST(PageInputTest, KeysOfABookPage) {
    using A = TPageKeyAction;
    struct TCase {
        int32_t Code;
        bool Ctrl, Shift, Hd;
        A Action;
    };
    // Shift turns Ctrl+C into a key that is passed on, but Ctrl+H still highlights with it. Codes
    // 99 and 104 act like kVkC and kVkH. F7 and F8 need both Ctrl and the Hd flag; F5 is swallowed
    // with or without modifiers.
    const TCase cases[] = {
        {kVkF5, false, false, false, A::pkSwallow},
        {kVkF5, true, true, false, A::pkSwallow},
        {kVkShift, false, true, false, A::pkIgnore},
        {kVkControl, true, false, false, A::pkIgnore},
        {kVkC, true, false, false, A::pkCopy},
        {99, true, false, false, A::pkCopy},
        {kVkInsert, true, false, false, A::pkCopy},
        {kVkC, true, true, false, A::pkPassOn},  // Ctrl+Shift+C is no copy
        {kVkC, false, false, false, A::pkPassOn},
        {kVkH, true, false, false, A::pkHighlight},
        {104, true, true, false, A::pkHighlight},
        {kVkF8, true, false, true, A::pkNextHighlight},
        {kVkF7, true, false, true, A::pkPreviousHighlight},
        {kVkF8, true, false, false, A::pkPassOn},
        {38, false, false, false, A::pkPassOn},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ClassifyPageKey(c.Code, c.Ctrl, c.Shift, c.Hd), c.Action)
            << c.Code << " ctrl " << c.Ctrl << " shift " << c.Shift;
}

}  // namespace orinthe::test
