/*
 * Checks the form and uniqueness of new install identifiers, and that the stored identifier reads
 * back as it was set, even when empty.
 */
#include "foundation/Program/AppInfo.h"

#include <gtest/gtest.h>

#include <set>

namespace orinthe {
namespace {

TEST(InstallID, NewIdentifierIsAnUpperCaseGuidWithoutBraces) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string id = NewInstallID();
        ASSERT_EQ(id.size(), 36u);
        for (size_t j = 0; j < id.size(); ++j) {
            // Hyphens at 8, 13, 18 and 23 split the 36 characters into groups of 8, 4, 4, 4 and
            // 12.
            if (j == 8 || j == 13 || j == 18 || j == 23)
                EXPECT_EQ(id[j], '-') << id;
            else
                EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(id[j])) ||
                            (id[j] >= 'A' && id[j] <= 'F'))
                    << id;
        }
        // The third group starts at index 14 with the GUID's version digit; 4 marks a random one.
        EXPECT_EQ(id[14], '4') << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(InstallID, KeepsWhatIsSet) {
    std::string id = NewInstallID();
    SetInstallID(id);
    EXPECT_EQ(InstallID(), id);
    SetInstallID("");
    EXPECT_EQ(InstallID(), "");
}

}  // namespace
}  // namespace orinthe
