/*
 * Checks the MD5 of strings against known digests, and the digest of a file against that of the
 * same bytes in memory.
 */
#include "platform/Digests.h"

#include <gtest/gtest.h>

#include "platform/Files.h"
#include "support/TempDir.h"

namespace orinthe::platform {
namespace {

TEST(Digests, MD5MatchesTheReferenceValues) {
    // The case with an embedded zero gives its length, 3, because a string built from the bare
    // literal would end after the "a".
    struct TCase {
        std::string data;
        const char* md5;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
    };
    for (const auto& c : cases) EXPECT_EQ(MD5Hex(c.data), c.md5) << c.data;
}

TEST(Digests, FileDigestReadsTheWholeFileAndRaisesForAMissingOne) {
    test::TTempDir dir;
    // Larger than one read block.
    const std::string data(200 * 1024 + 7, 'x');
    const std::string file = dir.Write("big.bin", data);
    EXPECT_EQ(FileMD5Hex(file), MD5Hex(data));
    EXPECT_THROW(FileMD5Hex(dir.Folder() + "missing"), EFileError);
}

}  // namespace
}  // namespace orinthe::platform
