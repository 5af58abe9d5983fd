/*
 * Checks the table of servers read from an ini file and the codec that stores their passwords as
 * hex text. InitServers picks the file from the user or program folder and InitServersFrom takes a
 * given one; both fill the same process-wide table that GetServer and SetServer work on, with
 * problems going to the application log. The fixture points both folders into a temporary one and
 * clears table and log afterwards. The codec tests go from the plain form to the stored form,
 * which adds a prefix and filler.
 */
#include "foundation/Links/ServerInfo.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Settings/IniFiles.h"
#include "platform/Environment.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Matches a part of any log line, so indentation and details around the text do not matter.
bool LogHas(const std::string& text) {
    for (const auto& line : GetAppLog())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

class ServerInfoFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        // Only the names are set; neither folder is created, which lets a test check that loading
        // creates nothing.
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user";
        // Lines added before the log is started are dropped, so LogHas would find nothing without
        // this.
        InitAppLog();
    }
    void TearDown() override {
        FreeAppLog();
        // The table outlives the fixture, and its entries would otherwise be seen by the next
        // test.
        for (int i = 0; i < ServerCount; ++i) SetServer(i, {});
    }
    test::TTempDir Dir;
    platform::TFakeEnvironment Env;
    // Declared after Env, which it refers to, so it is destroyed first.
    platform::TScopedEnvironment UseEnv{Env};
};

TEST_F(ServerInfoFixture, ReadsTheThreeSectionsAndDecodesPasswords) {
    // Section and key names are written in mixed case on purpose, since they must match in any
    // case. The password contains =, which is hidden from the ini syntax by the hex encoding.
    std::string text =
        "[http]\nserver=www.host.test\n[FTP]\nServer=ftp.host.test:2121\n"
        "UserName=up\npassword=" +
        EncodeStoredPassword("s3cr=t") + "\n[orders]\nserver=https://orders.host.test\n";
    std::string file = Dir.Write("program/Data/servers.ini", text);
    InitServers();
    EXPECT_EQ(GetServer(siHttp).Server, "www.host.test");
    EXPECT_EQ(GetServer(siHttp).UserName, "");
    EXPECT_EQ(GetServer(siFtp).Server, "ftp.host.test:2121");
    EXPECT_EQ(GetServer(siFtp).UserName, "up");
    EXPECT_EQ(GetServer(siFtp).Password, "s3cr=t");
    EXPECT_EQ(GetServer(siOrders).Server, "https://orders.host.test");
    // Loading only reads: the shipped file keeps its bytes and no copy appears in the user folder.
    EXPECT_EQ(Dir.Read("program/Data/servers.ini"), text);
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "user/Data/servers.ini"));
}

TEST_F(ServerInfoFixture, MissingFileGivesEmptyServersAndCreatesNothing) {
    // Old values are put in first, to show that a missing file empties the table and does not
    // leave it as it was.
    SetServer(siHttp, {"old.host", "u", "p"});
    InitServers();
    for (int i = 0; i < ServerCount; ++i) {
        EXPECT_EQ(GetServer(i).Server, "");
        EXPECT_EQ(GetServer(i).Password, "");
    }
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "user"));
    EXPECT_FALSE(std::filesystem::exists(Dir.Path() / "program"));
}

TEST_F(ServerInfoFixture, BadPasswordIsLoggedAndLeftEmpty) {
    // ZZ is not a hex prefix, so decoding raises. The loader has to catch that, keep the server
    // name of the section and go on to the next one.
    std::string file = Dir.Write("servers.ini",
                                 "[http]\nserver=a.test\npassword=ZZ00\n[orders]\nserver=b.test\n"
                                 "password=" +
                                     EncodeStoredPassword("ok") + "\n");
    EXPECT_NO_THROW(InitServersFrom(file));
    EXPECT_EQ(GetServer(siHttp).Server, "a.test");
    EXPECT_EQ(GetServer(siHttp).Password, "");
    EXPECT_EQ(GetServer(siOrders).Password, "ok");
    EXPECT_TRUE(LogHas("Error decoding password"));
}

TEST_F(ServerInfoFixture, DamagedFilesGiveEmptyServersAndStayAsTheyWere) {
    // The length is given because the text holds a NUL byte, at which a plain literal would end.
    const std::string binary("[http]\nserver=a.test\n\0\x01\xff", 23);
    const std::string truncated = "[http]\nserver=trunc.test\n[ftp]\nserv";
    for (const std::string& content : {binary, truncated}) {
        std::string file = Dir.Write("servers.ini", content);
        EXPECT_NO_THROW(InitServersFrom(file));
        EXPECT_EQ(GetServer(siFtp).Server, "");
        EXPECT_EQ(Dir.Read("servers.ini"), content);
    }
    // The truncated text was loaded last, so its complete http section counts while the cut-off
    // key in ftp gives nothing.
    EXPECT_EQ(GetServer(siHttp).Server, "trunc.test");
    EXPECT_TRUE(LogHas("binary data"));
}

TEST_F(ServerInfoFixture, UsersListWinsOverTheShippedOne) {
    Dir.Write("program/Data/servers.ini", "[http]\nserver=shipped.test\n");
    Dir.Write("user/Data/servers.ini", "[http]\nserver=mine.test\n");
    InitServers();
    EXPECT_EQ(GetServer(siHttp).Server, "mine.test");
}

TEST(ServerInfo, ShippedListUsesHttpsAndHoldsNoCredentials) {
    // The macro must be a string literal ending in a separator, because the file name is joined to
    // it by the compiler.
    auto shipped = std::filesystem::path(ORINTHE_SOURCE_DATA_DIR "servers.ini");
    ASSERT_TRUE(std::filesystem::exists(shipped));
    InitServersFrom(shipped.string());
    for (int i = 0; i < ServerCount; ++i) {
        // rfind with position 0 looks only at the start, so a result of 0 means the text begins
        // with the prefix.
        EXPECT_EQ(GetServer(i).Server.rfind("https://", 0), 0u) << i;
        EXPECT_EQ(GetServer(i).UserName, "") << i;
        EXPECT_EQ(GetServer(i).Password, "") << i;
    }
    for (int i = 0; i < ServerCount; ++i) SetServer(i, {});
}

TEST(ServerInfo, IndexOutsideTheTableRaises) {
    // 3 lies just past the three entries and -1 just before them; reading and writing each check
    // the index.
    EXPECT_THROW(GetServer(3), EInternalException);
    EXPECT_THROW(SetServer(-1, {}), EInternalException);
}

// Password codec

std::string AllBytes() {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    return all;
}

TEST(PasswordCodec, RoundTripsEveryText) {
    for (const std::string& plain : {std::string(), std::string("a"), std::string("p@ss word!"),
                                     AllBytes(), std::string(100, 'x')}) {
        std::string encoded = EncodePassword(plain);
        // Each byte becomes two hex digits, so the length is exactly doubled and an empty text
        // stays empty.
        ASSERT_EQ(encoded.size(), plain.size() * 2);
        for (char c : encoded) EXPECT_TRUE(std::isxdigit(c) && !std::isupper(c)) << encoded;
        EXPECT_EQ(DecodePassword(encoded), plain);
        // The same text is stored repeatedly, so that each result has to decode, whatever prefix
        // and filler it was given.
        for (int i = 0; i < 20; ++i) {
            std::string stored = EncodeStoredPassword(plain);
            for (char c : stored) EXPECT_TRUE(std::isxdigit(c) && !std::islower(c)) << stored;
            EXPECT_EQ(DecodeStoredPassword(stored), plain);
        }
    }
}

TEST(PasswordCodec, KeyDependsOnThePositionOnly) {
    std::string once = EncodePassword("aaaa");
    // Equal letters at different positions get different codes, while the next check shows that a
    // following letter does not affect the one before it.
    EXPECT_NE(once.substr(0, 2), once.substr(2, 2));
    EXPECT_EQ(EncodePassword("ab").substr(0, 2), EncodePassword("ac").substr(0, 2));
}

TEST(PasswordCodec, StoredFormSkipsTheFiller) {
    std::string encoded = EncodePassword("secret");
    for (char& c : encoded) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The first two digits are a hex number whose remainder by 16 fits the filler lengths here: 35
    // leaves 3, 240 leaves 0 and 15 leaves 15. The filler may be any characters, as it is skipped
    // unread.
    EXPECT_EQ(DecodeStoredPassword("23"
                                   "xyz" +
                                   encoded),
              "secret");                                        // N = 35: 3 fillers
    EXPECT_EQ(DecodeStoredPassword("F0" + encoded), "secret");  // N = 240: none
    EXPECT_EQ(DecodeStoredPassword("0f" + std::string(15, '#') + encoded), "secret");
    EXPECT_EQ(DecodeStoredPassword("05ab"), "");  // filler beyond the end
}

TEST(PasswordCodec, DecodingStopsAtTheFirstPairThatIsNotHex) {
    std::string encoded = EncodePassword("abcd");
    // Four digits hold ab. The broken third pair ends the result there, although the fourth pair
    // is still valid; a single digit left over counts as broken too.
    EXPECT_EQ(DecodePassword(encoded.substr(0, 4) + "zz" + encoded.substr(6)), "ab");
    EXPECT_EQ(DecodePassword(encoded.substr(0, 4) + "7"), "ab");
    EXPECT_EQ(DecodePassword("g0"), "");
}

TEST(PasswordCodec, MalformedPrefixRaises) {
    // The prefix must be two hex digits. Unlike a bad pair later on, which only shortens the
    // result, a bad prefix raises.
    for (const char* stored : {"", "1", "G1abcd", " 1abcd", "x0"}) {
        try {
            DecodeStoredPassword(stored);
            ADD_FAILURE() << stored;
        } catch (const EInternalException& e) {
            EXPECT_STREQ(e.what(), "Error decoding password");
        }
    }
}

TEST(PasswordCodec, KeySequenceIsASetting) {
    ASSERT_EQ(GetPasswordKey(), DefaultPasswordKey());
    std::string withDefault = EncodePassword("word");
    SetPasswordKey({0x00});
    EXPECT_EQ(EncodePassword("AB"), "4142");
    EXPECT_NE(DecodePassword(withDefault), "word");
    EXPECT_THROW(SetPasswordKey({}), EInternalException);
    // The key is shared by the process, so the default has to return before other tests use the
    // codec.
    SetPasswordKey(DefaultPasswordKey());
    EXPECT_EQ(DecodePassword(withDefault), "word");
}

}  // namespace
}  // namespace orinthe
