/*
 * Reads fields from small in-memory views and fixes two rules: numbers are stored lowest byte
 * first, and a field may end exactly at the end of the file but not one byte later.
 */
#include "engine/Books/ByteViews.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/BookFixtures.h"

namespace orinthe {
namespace {

using test::MemoryView;

TEST(ByteView, ReadsLittleEndianFieldsInsideTheFile) {
    const TByteView v = MemoryView(std::string("\x01\x02\x03\x04\xFF\xFE", 6), "x.map");
    EXPECT_EQ(v.U8(5), 0xFE);
    EXPECT_EQ(v.U16(0), 0x0201);
    // The bytes FF FE make 0xFEFF, which is -257 as a signed number.
    EXPECT_EQ(v.I16(4), int16_t(0xFEFF));
    EXPECT_EQ(v.U32(2), 0xFEFF0403u);
    // The lowest byte is the last argument, so 01 02 03 becomes (3, 2, 1).
    EXPECT_EQ(v.Ref24(0), MakeRef24(3, 2, 1));
    EXPECT_EQ(v.Bytes(6, 0), "");
}

TEST(ByteView, RefusesEveryFieldThatRunsPastTheEnd) {
    const TByteView v = MemoryView("abcdef", "x.map");
    EXPECT_THROW(v.U8(6), EBookReadError);
    EXPECT_THROW(v.U16(5), EBookReadError);
    EXPECT_THROW(v.U32(3), EBookReadError);
    EXPECT_THROW(v.Ref24(4), EBookReadError);
    EXPECT_THROW(v.Bytes(2, 5), EBookReadError);
    // The largest offset plus 4 wraps round to 3, which would pass a plain comparison with the
    // size 6.
    EXPECT_THROW(v.U32(std::numeric_limits<size_t>::max()), EBookReadError);
    // Counts that would overflow a multiplication.
    EXPECT_THROW(v.CheckRange(0, std::numeric_limits<size_t>::max() / 2, 14), EBookReadError);
    EXPECT_THROW(v.Add(std::numeric_limits<size_t>::max(), 2), EBookReadError);
    // 2 + 2 * 2 is 6, exactly the end.
    EXPECT_NO_THROW(v.CheckRange(2, 2, 2));
}

TEST(ByteView, TextsMustEndInsideTheFile) {
    const TByteView v = MemoryView(std::string("ab\0cd", 5), "x.map");
    EXPECT_EQ(v.CStr(0), "ab");
    EXPECT_EQ(v.CStr(2), "");
    // From offset 3 there is "cd" and then the end of the file, with no zero byte to stop at.
    EXPECT_THROW(v.CStr(3), EBookReadError);
    EXPECT_THROW(v.CStr(5), EBookReadError);
}

TEST(ByteView, ErrorsNameTheFileAndCarryTheDamagedCode) {
    const TByteView v = MemoryView("ab", "/books/Genesis.map");
    try {
        v.U32(0);
        FAIL() << "no error";
    } catch (const EBookReadError& e) {
        EXPECT_EQ(e.Code(), EBookReadError::DamagedFile);
        EXPECT_NE(std::string(e.what()).find("\"/books/Genesis.map\""), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace orinthe
