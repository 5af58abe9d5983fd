/*
 * Turns short lists of verses into book descriptions for the book writer. Both sample Bibles go
 * through VerseBook, which puts a title unit in front, so the list item at index i becomes unit i
 * + 1. The order of the lists therefore fixes the unit numbers that the query tests use.
 */
#include "engine/SearchFixtures.h"

namespace orinthe::test {

TBookDesc VerseBook(const std::vector<TVerseText>& units, TBookType type, bool utf8) {
    TBookDesc book;
    // Each description gets this same id, so a caller that needs two distinct books has to change
    // one.
    book.Pub = 3;
    book.Book = 30;
    book.BookType = type;
    book.UTF8 = utf8;
    THeadBlockDesc head;
    // The flag adds a charset tag but the text is not converted, so callers pass bytes that
    // already fit it.
    head.FirstHead = utf8 ? "<html><head><meta charset=\"utf-8\">\r\n" : "<html><head>\r\n";
    TUnitDesc title;
    title.Html = "<h1>Title page</h1>";
    head.Blocks.push_back({{title}});
    for (const TVerseText& v : units) {
        TUnitDesc u;
        u.Html = "<p>" + v.Text + "</p>";
        if (v.Verse != 0) u.Verses = {v.Verse};
        head.Blocks.push_back({{u}});
    }
    book.HeadBlocks = {head};
    book.Contents.Entries = {{0, 1, false, "Book", "", {}}};
    return book;
}

TBookDesc SampleBible() {
    return VerseBook({
        {Ref(kGenesis, 1, 1), "In the beginning God created the heaven and the earth."},
        {Ref(kGenesis, 1, 2), "And the earth was without form, and void."},
        {Ref(kGenesis, 1, 3), "And God said, Let there be light: and there was light."},
        {Ref(kGenesis, 2, 1), "Thus the heavens and the earth were finished."},
        {Ref(kJohn, 3, 16), "For God so loved the world, alpha."},
        {Ref(kJohn, 3, 17), "For God sent not his Son."},
        {Ref(kJohn, 3, 18), "He that believeth on him is not condemned."},
        {Ref(kJohn, 3, 19), "And this is the condemnation, beta, that light is come."},
        {Ref(kJohn, 3, 20), "For every one that doeth evil hateth the light, gamma."},
        {Ref(kJohn, 3, 36), "He that believeth on the Son hath everlasting life, delta."},
        {Ref(kJohn, 4, 1), "When therefore the Lord knew, epsilon."},
        {Ref(kRevelation, 22, 21),
         "The grace of our Lord be with you all, a well-known so-called blessing."},
    });
}

// John 3:16 is unit 1 here and unit 5 in SampleBible, so each shared verse lies four units lower.
TBookDesc NewTestamentOnly() {
    return VerseBook({
        {Ref(kJohn, 3, 16), "For God so loved the world, alpha."},
        {Ref(kJohn, 3, 17), "For God sent not his Son."},
        {Ref(kJohn, 3, 18), "He that believeth on him is not condemned."},
        {Ref(kJohn, 3, 19), "And this is the condemnation, beta, that light is come."},
        {Ref(kJohn, 3, 20), "For every one that doeth evil hateth the light, gamma."},
    });
}

}  // namespace orinthe::test
