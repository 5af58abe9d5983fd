// Books for the search tests, made with the book writer: small Bibles whose units are single
// verses, a commentary with shared paragraphs, and index-only files built from occurrence lists.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "engine/Books/MapFiles.h"

namespace orinthe::test {

constexpr uint32_t Ref(uint32_t book, uint32_t chapter, uint32_t verse) {
    return MakeRef24(book, chapter, verse);
}

inline constexpr uint32_t kGenesis = 1;
inline constexpr uint32_t kJohn = 43;
inline constexpr uint32_t kRevelation = 66;

// One unit: its verse (0 for none) and its text.
struct TVerseText {
    uint32_t Verse = 0;
    std::string Text;
};

// A book of one head block and one text block per unit; unit 0 is a title. Units with a verse
// get a verse entry.
TBookDesc VerseBook(const std::vector<TVerseText>& units, TBookType type = TBookType::btBible,
                    bool utf8 = false);

// The Bible of the query tests, by unit:
//  1 Gen 1:1 In the beginning God created the heaven and the earth.
//  2 Gen 1:2 And the earth was without form, and void.
//  3 Gen 1:3 And God said, Let there be light: and there was light.
//  4 Gen 2:1 Thus the heavens and the earth were finished.
//  5 John 3:16 For God so loved the world, alpha.
//  6 John 3:17 For God sent not his Son.
//  7 John 3:18 He that believeth on him is not condemned.
//  8 John 3:19 And this is the condemnation, beta, that light is come.
//  9 John 3:20 For every one that doeth evil hateth the light, gamma.
// 10 John 3:36 He that believeth on the Son hath everlasting life, delta.
// 11 John 4:1 When therefore the Lord knew, epsilon.
// 12 Rev 22:21 The grace of our Lord be with you all, a well-known so-called blessing.
TBookDesc SampleBible();
// Only John 3:16-3:20 of it.
TBookDesc NewTestamentOnly();

}  // namespace orinthe::test
