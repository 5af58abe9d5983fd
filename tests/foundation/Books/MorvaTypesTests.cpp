/*
 * Checks book identifiers, the stored names of book types, the version and UTF-8 flag read from a
 * file header, and a linked chain of byte blocks. Most rules are written as tables of cases, with
 * the failing case streamed into the message. The header tests share MakeHeader: its five-number
 * form packs a dotted version into two words and passes them to the form that writes the bytes.
 * The tests share no state, so they can run in any order.
 */
#include "foundation/Books/MorvaTypes.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "foundation/Books/MorvaUtils.h"
#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {
namespace {

// Null and valid are separate answers, not opposites: an identifier is null when both numbers are
// zero, and the valid cases have Pub at zero or above with Book above zero. So {4, 0} and {-1, 3}
// are neither null nor valid, while {0, 5} is valid.
TEST(BookID, NullAndValidRules) {
    struct Case {
        int32_t pub, book;
        bool null, valid;
    };
    const Case cases[] = {
        {0, 0, true, false},  {0, 5, false, true},   {-1, 3, false, false},
        {4, 0, false, false}, {-2, 1, false, false}, {7, 12, false, true},
    };
    for (const Case& c : cases) {
        const TBookID id = MakeBookID(c.pub, c.book);
        EXPECT_EQ(id.Pub, c.pub);
        EXPECT_EQ(id.Book, c.book);
        EXPECT_EQ(IsNullBookID(id), c.null) << c.pub << "," << c.book;
        EXPECT_EQ(IsValidBookID(id), c.valid) << c.pub << "," << c.book;
    }
    EXPECT_TRUE(SameBookID(MakeBookID(3, 4), MakeBookID(3, 4)));
    EXPECT_FALSE(SameBookID(MakeBookID(3, 4), MakeBookID(4, 3)));
    EXPECT_FALSE(SameBookID(MakeBookID(3, 4), MakeBookID(3, 5)));
}

// The array index doubles as the enumeration value, so the order of the names matters as much as
// their spelling. Inserting a value in the middle of either enumeration shifts the later ones and
// fails here.
TEST(BookTypeNames, EveryValueRoundTripsByItsStoredName) {
    const std::array<const char*, 11> types = {"btBible",       "btCommentary",    "btWordIndexed",
                                               "btDateIndexed", "btLiterature",    "btAtlas",
                                               "btLesson",      "btUnstructured",  "btNotes",
                                               "btVerseList",   "btCrossReference"};
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto type = static_cast<TBookType>(i);
        EXPECT_EQ(BookTypeToStr(type), types[i]);
        EXPECT_EQ(StrToBookType(types[i]), type);
    }
    const std::array<const char*, 5> subTypes = {"bstNone", "bstTopics", "bstStrongsCompatible",
                                                 "bstStudyNotes", "bstInterlinear"};
    for (std::size_t i = 0; i < subTypes.size(); ++i) {
        const auto subType = static_cast<TBookSubType>(i);
        EXPECT_EQ(BookSubTypeToStr(subType), subTypes[i]);
        EXPECT_EQ(StrToBookSubType(subTypes[i]), subType);
    }
}

TEST(BookTypeNames, ParsingIgnoresCase) {
    EXPECT_EQ(StrToBookType("btbible"), TBookType::btBible);
    EXPECT_EQ(StrToBookType("BTCROSSREFERENCE"), TBookType::btCrossReference);
    EXPECT_EQ(StrToBookSubType("BSTtopics"), TBookSubType::bstTopics);
}

// The message quotes the text exactly as given. A trailing blank is not trimmed, so "btBible " is
// refused, and the short form without the bt or bst prefix is refused too.
TEST(BookTypeNames, UnknownNamesRaiseWithTheText) {
    struct Case {
        std::string text;
        bool subType;
        std::string message;
    };
    const Case cases[] = {
        {"", false, "\"\" is not a valid book type"},
        {"Bible", false, "\"Bible\" is not a valid book type"},
        {"btBible ", false, "\"btBible \" is not a valid book type"},
        {"Topics", true, "\"Topics\" is not a valid book subtype"},
    };
    for (const Case& c : cases) {
        try {
            if (c.subType) {
                StrToBookSubType(c.text);
            } else {
                StrToBookType(c.text);
            }
            // Reached when the parser returned normally. This records the failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << "no exception for \"" << c.text << "\"";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
    // Empty text means bstNone for a subtype, whereas the first case above shows that it raises
    // for a book type.
    EXPECT_EQ(StrToBookSubType(""), TBookSubType::bstNone);
}

// The eleven book types take the values 0 to 10, so 11 is the first value past the end.
TEST(BookTypeNames, ValueOutsideTheEnumerationRaises) {
    EXPECT_THROW(BookTypeToStr(static_cast<TBookType>(11)), EInternalException);
    EXPECT_THROW(BookSubTypeToStr(static_cast<TBookSubType>(200)), EInternalException);
}

// Writes both version words least significant byte first, high word at bytes 9 to 12 and low word
// at 13 to 16, with the flag at byte 21. For high 0x00030005 the bytes from 9 on are 5, 0, 3, 0.
// The other bytes stay zero.
std::array<uint8_t, kBookFileHeaderSize> MakeHeader(uint32_t high, uint32_t low, uint8_t flag) {
    std::array<uint8_t, kBookFileHeaderSize> h{};
    for (int i = 0; i < 4; ++i) {
        h[9 + i] = static_cast<uint8_t>(high >> (8 * i));
        h[13 + i] = static_cast<uint8_t>(low >> (8 * i));
    }
    h[21] = flag;
    return h;
}

std::array<uint8_t, kBookFileHeaderSize> MakeHeader(int a, int b, int c, int d, uint8_t flag) {
    return MakeHeader(static_cast<uint32_t>(a << 16 | b), static_cast<uint32_t>(c << 16 | d), flag);
}

TEST(CompareBookFileVersion, ComparesHighThenLowPart) {
    const auto h = MakeHeader(3, 5, 0, 0, 0);
    EXPECT_EQ(CompareBookFileVersion(h, 3, 5, 0, 0), 0);
    // The high word decides first: 3.5 beats 3.4 although the low part 9.9 is greater than 0.0.
    EXPECT_EQ(CompareBookFileVersion(h, 3, 4, 9, 9), 1);
    EXPECT_EQ(CompareBookFileVersion(h, 3, 8, 4, 62), -1);
    // With equal high words the low word decides, and there 5.1 is above 5.0 while 4.255 is below
    // it.
    EXPECT_EQ(CompareBookFileVersion(MakeHeader(3, 0, 5, 1, 0), 3, 0, 5, 0), 1);
    EXPECT_EQ(CompareBookFileVersion(MakeHeader(3, 0, 4, 255, 0), 3, 0, 5, 0), -1);
}

TEST(CompareBookFileVersion, HugeStoredVersionReadsAsNewerNotWrapped) {
    // A 32-bit difference would wrap these to "older".
    EXPECT_EQ(CompareBookFileVersion(MakeHeader(0x80030000u, 0, 0), 3, 0, 0, 0), 1);
    // As a signed 32-bit number, 0xFFFFFFFF minus 0x00030000 would be negative and give -1. The
    // next case puts the same trap in the low word.
    EXPECT_EQ(CompareBookFileVersion(MakeHeader(0xFFFFFFFFu, 0, 0), 3, 0, 0, 0), 1);
    EXPECT_EQ(CompareBookFileVersion(MakeHeader(0x00030000u, 0xFFFFFFFFu, 0), 3, 0, 0, 0), 1);
    EXPECT_EQ(CompareBookFileVersion(MakeHeader(0u, 0u, 0), 255, 255, 255, 255), -1);
}

TEST(CompareBookFileVersion, ShortHeaderRaises) {
    // The flag sits at byte 21, so 21 bytes end just before it. The version comparison refuses
    // this header as well, although the version bytes are present.
    const std::array<uint8_t, 21> shortHeader{};
    EXPECT_THROW(CompareBookFileVersion(shortHeader, 3, 0, 0, 0), EInternalException);
    EXPECT_THROW(IsUTF8BookHeader(shortHeader), EInternalException);
}

TEST(IsUTF8BookHeader, FlagTrustedOnlyForRightWriters) {
    struct Case {
        int a, b, c, d;
        uint8_t flag;
        bool utf8;
    };
    const Case cases[] = {
        {3, 0, 7, 2, 1, false},   {3, 0, 7, 3, 1, true},  {3, 0, 0, 0, 1, false},
        {3, 0, 6, 1, 1, false},   {3, 0, 4, 1, 1, false}, {3, 0, 0, 1, 1, true},
        {2, 9, 9, 9, 1, false},   {3, 5, 0, 0, 0, false}, {3, 5, 0, 0, 128, false},
        {3, 5, 0, 0, 255, false}, {3, 5, 0, 0, 2, true},  {4, 0, 0, 0, 127, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUTF8BookHeader(MakeHeader(c.a, c.b, c.c, c.d, c.flag)), c.utf8)
            << c.a << "." << c.b << "." << c.c << "." << c.d << " flag " << int(c.flag);
    }
}

TEST(BlockChain, BlocksAreKeptInOrderAndFreedTogether) {
    TBlockChain chain;
    EXPECT_TRUE(chain.IsEmpty());
    auto first = chain.AddBlock(8);
    first[0] = 1;
    auto second = chain.AddBlock(3);
    second[2] = 2;
    ASSERT_EQ(chain.Count(), 2u);
    ASSERT_NE(chain.First(), nullptr);
    // The bytes not written through the returned block are zero, so new blocks must start out
    // cleared.
    EXPECT_EQ(chain.First()->Data, std::vector<uint8_t>({1, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_NE(chain.First()->Next, nullptr);
    EXPECT_EQ(chain.First()->Next->Data, std::vector<uint8_t>({0, 0, 2}));
    EXPECT_EQ(chain.First()->Next->Next, nullptr);

    TBlockChain moved = std::move(chain);
    EXPECT_TRUE(chain.IsEmpty());
    FreeBlockChain(moved);
    EXPECT_TRUE(moved.IsEmpty());
    EXPECT_EQ(moved.First(), nullptr);
    // A freed chain can be used again and counts from zero.
    moved.AddBlock(1);
    EXPECT_EQ(moved.Count(), 1u);
}

// Freeing must loop over the links, because a nested call for each of 300000 blocks could exhaust
// the stack. The chain is filled twice so that both FreeBlockChain and the destructor meet a long
// one.
TEST(BlockChain, LongChainIsFreedWithoutRecursion) {
    TBlockChain chain;
    for (int i = 0; i < 300000; ++i) chain.AddBlock(0);
    FreeBlockChain(chain);
    for (int i = 0; i < 300000; ++i) chain.AddBlock(0);
    // and the destructor
}

}  // namespace
}  // namespace orinthe
