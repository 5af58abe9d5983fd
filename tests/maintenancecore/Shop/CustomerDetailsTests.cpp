/*
 * Checks the stored customer details and the country tables. The first tests point the program at
 * a temporary home through a fake environment, write a TUserInfo to an ini file and check its
 * content and permissions. The table tests fix the sizes, the order of the rows and the results
 * for indexes or codes outside the table.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "foundation/Settings/IniFiles.h"
#include "maintenance/Shop/Core/CountryLists.h"
#include "maintenance/Shop/Core/UserInfo.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

class CustomerDetails : public ::testing::Test {
  protected:
    CustomerDetails() {
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user";
    }
    test::TTempDir Dir;
    platform::TFakeEnvironment Env;
    // Declared after Env because it refers to it: members are destroyed in reverse order, so the
    // replacement ends before Env is gone.
    platform::TScopedEnvironment UseEnv{Env};
};

TEST_F(CustomerDetails, RoundTripInAPrivateFile) {
    TUserInfo empty;
    ReadUserInfo(empty);
    EXPECT_EQ(empty.Country, "USA");
    EXPECT_EQ(empty.First, "");

    const TUserInfo info{"Ann", "",      "Lee", "1 Main St", "Apt 2",          "Austin",
                         "TX",  "78701", "US",  "555-0100",  "ann@example.com"};
    WriteUserInfo(info);
    TUserInfo read;
    ReadUserInfo(read);
    EXPECT_EQ(read, info);
    struct stat st {};
    ASSERT_EQ(::stat((Dir.Folder() + "user/Data/orderinfo.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const TIniFile file(Dir.Read("user/Data/orderinfo.ini"));
    // Eleven entries, one for each value in the sample, so the empty second value is stored as
    // well.
    EXPECT_EQ(file.SectionValues("Registration Info").size(), 11u);
}

// The mode given when a file is created has no effect on one that exists, so 0644 has to be
// tightened to 0600 explicitly.
TEST_F(CustomerDetails, AnExistingWideOpenFileBecomesPrivate) {
    const std::string name =
        Dir.Write("user/Data/orderinfo.ini", "[Registration Info]\nFirst=Old\n");
    ::chmod(name.c_str(), 0644);
    TUserInfo info;
    info.First = "New";
    WriteUserInfo(info);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(CountryLists, CountsMatchTheTable) {
    EXPECT_EQ(CountryCount(), 217);
    // The counts include the blank entry at index 0, so row 0 has indexes 0 to 54. The "stale"
    // entry put in first shows that the list is replaced rather than extended.
    const int counts[] = {55, 9, 14, 19, 7, 33, 152, 20, 22, 47, 13, 9, 27};
    const char* names[] = {"State", "State", "Province", "Amt",    "Laani",  "State",   "County",
                           "Fylke", "Lan",   "County",   "Region", "County", "District"};
    for (int row = 0; row < 13; ++row) {
        std::vector<std::string> entries{"stale"};
        GetSubdivisionNames(row, entries);
        EXPECT_EQ(static_cast<int>(entries.size()), counts[row]) << row;
        EXPECT_EQ(entries.front(), "") << row;
        EXPECT_EQ(SubdivisionName(row), names[row]) << row;
    }
    std::vector<std::string> countries;
    GetCountryNames(countries);
    EXPECT_EQ(countries.front(), "United States");
    EXPECT_EQ(countries.back(), "Zimbabwe");
    EXPECT_EQ(CountryCode(216), "ZW");
}

TEST(CountryLists, CodesAndNames) {
    EXPECT_EQ(IndexOfCountryCode("USA"), -1);
    EXPECT_EQ(IndexOfCountryCode("de"), IndexOfCountryCode("DE"));
    EXPECT_EQ(CountryName(IndexOfCountryCode("DE")), "Germany");
    // Four rows share the code GB, so a code alone does not identify a row.
    for (int uk = 9; uk <= 12; ++uk) EXPECT_EQ(CountryCode(uk), "GB");
    EXPECT_EQ(SubdivisionName(13), NoSubdivisionName);
    EXPECT_EQ(SubdivisionName(-1), NoSubdivisionName);
    std::vector<std::string> none{"x"};
    GetSubdivisionNames(13, none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(SubdivisionCode(13, 0), "");
    EXPECT_EQ(SubdivisionCode(0, 54), "XX");
    EXPECT_EQ(SubdivisionEntryName(0, 54), "(other)");
    EXPECT_EQ(SubdivisionCode(0, 55), "");
    EXPECT_EQ(SubdivisionCode(0, 0), "");
    EXPECT_EQ(SubdivisionEntryName(0, IndexOfSubdivisionCode(0, "tx")), "Texas");
    EXPECT_EQ(IndexOfSubdivisionCode(0, ""), -1);
    EXPECT_EQ(CountryCode(217), "");
}

}  // namespace
}  // namespace orinthe
