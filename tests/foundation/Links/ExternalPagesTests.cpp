/*
 * Checks how server entries, page names and the program parameter are joined into web addresses,
 * and which addresses reach the browser. The fixture stores a host and a recording opener in state
 * shared by the whole process; OpenURL and OpenProductPage call back into that opener, and the
 * tests read what it collected. Server, opener and parameter outlive a single test, so TearDown
 * clears them. IsWebLink needs none of this and is tested without the fixture.
 */
#include "foundation/Links/ExternalPages.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "foundation/Links/ServerInfo.h"

namespace orinthe {
namespace {

class TFakeOpener : public IURLOpener {
  public:
    void BeginBusy() override { ++Busy; }
    void EndBusy() override { --Busy; }
    // The address is recorded before either kind of failure, so Opened counts attempts, not
    // successes. Throw is looked at first and wins over Fail.
    bool OpenInBrowser(const std::string& url, std::string& errorText) override {
        Opened.push_back(url);
        if (Throw) throw std::runtime_error("broken");
        if (!Fail) return true;
        errorText = "No browser is configured";
        return false;
    }
    void ShowError(const std::string& errorText) override { Errors.push_back(errorText); }

    // Goes up with BeginBusy and down with EndBusy, so 0 after a call means the two were paired.
    int Busy = 0;
    bool Fail = false;
    bool Throw = false;
    std::vector<std::string> Opened;
    std::vector<std::string> Errors;
};

class ExternalPagesFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        SetServer(siHttp, {"www.host.test", "", ""});
        SetURLOpener(&Opener);
    }
    // Runs while Opener still exists: the stored pointer has to be dropped before the member is
    // destroyed.
    void TearDown() override {
        SetURLOpener(nullptr);
        SetServer(siHttp, {});
        SetProgramParameter("");
    }
    TFakeOpener Opener;
};

TEST_F(ExternalPagesFixture, AddressesAreBuiltOnServerZero) {
    // A product page gets the or3 folder and the .asp ending, ProductURL adds only the folder, and
    // ServerURL adds neither.
    EXPECT_EQ(ProductPageURL("downloadablebooks"),
              "http://www.host.test/or3/downloadablebooks.asp");
    EXPECT_EQ(ProductPageURL("cart", "?id=4"), "http://www.host.test/or3/cart.asp?id=4");
    EXPECT_EQ(ProductURL("updates/list.xml", "?v=4"),
              "http://www.host.test/or3/updates/list.xml?v=4");
    EXPECT_EQ(ProductFileURL("updates/list.xml", "?v=4"), ProductURL("updates/list.xml", "?v=4"));
    EXPECT_EQ(ServerURL("news/index.html"), "http://www.host.test/news/index.html");
}

TEST_F(ExternalPagesFixture, ServerEntryMayCarryAPortOrAScheme) {
    struct Case {
        const char* Server;
        const char* Expected;
    };
    // A bare host gets the http scheme, while an entry with a scheme keeps it as written, capitals
    // included. A trailing slash is not doubled: secure.test:8443/ and x give secure.test:8443/x.
    for (const Case& c : {Case{"host.test:8080", "http://host.test:8080/x"},
                          Case{"https://secure.test", "https://secure.test/x"},
                          Case{"https://secure.test:8443/", "https://secure.test:8443/x"},
                          Case{"HTTP://upper.test", "HTTP://upper.test/x"}}) {
        SetServer(siHttp, {c.Server, "", ""});
        EXPECT_EQ(ServerURL("x"), c.Expected) << c.Server;
    }
}

TEST_F(ExternalPagesFixture, ProductPagesCarryTheProgramParameter) {
    // The parameter follows an existing query after & and otherwise starts one with ?, so ?cat=2
    // becomes ?cat=2&prog=or and a missing query becomes ?prog=or.
    SetProgramParameter(ProgramParameterText);
    EXPECT_TRUE(OpenProductPage("catalog", "?cat=2"));
    EXPECT_TRUE(OpenProductPage("catalog"));
    SetProgramParameter("");
    EXPECT_TRUE(OpenProductPage("catalog", "?cat=2"));
    ASSERT_EQ(Opener.Opened.size(), 3u);
    EXPECT_EQ(Opener.Opened[0], "http://www.host.test/or3/catalog.asp?cat=2&prog=or");
    EXPECT_EQ(Opener.Opened[1], "http://www.host.test/or3/catalog.asp?prog=or");
    EXPECT_EQ(Opener.Opened[2], "http://www.host.test/or3/catalog.asp?cat=2");
    EXPECT_EQ(Opener.Busy, 0);
}

TEST_F(ExternalPagesFixture, OnlyWebAddressesAreOpened) {
    // Opening is stricter than IsWebLink: ftp with a host is refused here although IsWebLink
    // accepts it.
    for (const char* url :
         {"/home/user/page.html", "C:\\books\\page.html", "page.html",
          "file:///home/user/page.html", "www.host.test/page", "mailto:a@b.test",
          "ftp://files.host.test/a", "javascript://host.test/%0Aalert(1)", "http:///nohost", ""})
        EXPECT_FALSE(OpenURL(url)) << url;
    EXPECT_TRUE(Opener.Opened.empty());
    // A refused address is turned down silently; only a failing browser leads to ShowError.
    EXPECT_TRUE(Opener.Errors.empty());
    EXPECT_TRUE(OpenURL("HTTPS://www.host.test/a"));
    EXPECT_TRUE(OpenURL("http://user@host.test:81/b"));
    EXPECT_EQ(Opener.Opened.size(), 2u);
}

TEST_F(ExternalPagesFixture, MissingServerOpensNothing) {
    SetServer(siHttp, {});
    SetProgramParameter(ProgramParameterText);
    EXPECT_FALSE(OpenProductPage("catalog"));
    EXPECT_TRUE(Opener.Opened.empty());
    EXPECT_TRUE(Opener.Errors.empty());
}

TEST_F(ExternalPagesFixture, BrowserFailureIsShownAndReported) {
    Opener.Fail = true;
    EXPECT_FALSE(OpenURL("http://www.host.test/"));
    ASSERT_EQ(Opener.Errors.size(), 1u);
    EXPECT_EQ(Opener.Errors[0], "No browser is configured");
    EXPECT_EQ(Opener.Busy, 0);
    // The exception has to pass through OpenURL to the caller, and the busy state must still be
    // ended on the way out.
    Opener.Throw = true;
    EXPECT_THROW(OpenURL("http://www.host.test/"), std::runtime_error);
    EXPECT_EQ(Opener.Busy, 0);
}

TEST_F(ExternalPagesFixture, WithoutAnOpenerNothingOpens) {
    SetURLOpener(nullptr);
    EXPECT_FALSE(OpenURL("http://www.host.test/"));
}

TEST(IsWebLink, NeedsASchemeAndAHost) {
    struct Case {
        const char* Url;
        bool Expected;
    };
    // What counts is a scheme followed by a host, not http itself: a file address naming a server
    // passes, one with three slashes has no host and fails. A port alone is no host, and a scheme
    // cannot begin with a digit.
    for (const Case& c :
         {Case{"http://host.test", true}, Case{"https://host.test/a?b#c", true},
          Case{"ftp://u:p@files.test:21/x", true}, Case{"http://[::1]:80/", true},
          Case{"file://server/share", true}, Case{"file:///local/file", false},
          Case{"http://", false}, Case{"http://:80/", false}, Case{"host.test", false},
          Case{"mailto:a@host.test", false}, Case{"c:\\x.html", false},
          Case{"/usr/share/doc", false}, Case{"1http://host.test", false}})
        EXPECT_EQ(IsWebLink(c.Url), c.Expected) << c.Url;
}

}  // namespace
}  // namespace orinthe
