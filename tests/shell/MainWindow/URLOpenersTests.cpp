/*
 * Checks which addresses reach the browser and how a failed launch is reported. A lambda stands in
 * for the launch: it records each URL and returns the starts flag, so success and failure can both
 * be played without a browser. The first test calls the opener directly; the second registers it
 * and goes through the global OpenURL, where a failed launch also has to produce a prompt.
 */
#include "shell/MainWindow/URLOpeners.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <vector>

#include "engine/UserPrompts.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(DesktopURLOpener, OpensWebAndMailAddressesOnly) {
    std::vector<QUrl> launched;
    bool starts = true;
    TDesktopURLOpener opener([&](const QUrl& url) {
        launched.push_back(url);
        return starts;
    });
    struct {
        const char* url;
        bool opened;
    } cases[] = {
        {"http://example.invalid/a?b=1", true},
        {"HTTPS://example.invalid/", true},
        {"mailto:someone@example.invalid", true},
        {"file:///etc/hostname", false},
        {"/etc/hostname", false},
        {"javascript:alert(1)", false},
        {"ftp://example.invalid/", false},
        {"http:///nohost", false},
        {"mailto:", false},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the size checked below is 1 or 0 for this address alone.
        launched.clear();
        std::string error;
        EXPECT_EQ(opener.OpenInBrowser(c.url, error), c.opened) << c.url;
        EXPECT_EQ(launched.size(), c.opened ? 1u : 0u) << c.url;
        EXPECT_EQ(error.empty(), c.opened) << c.url;
    }
    // A browser that does not start is an error, not a success.
    starts = false;
    std::string error;
    EXPECT_FALSE(opener.OpenInBrowser("http://example.invalid/", error));
    EXPECT_NE(error.find("http://example.invalid/"), std::string::npos);
}

TEST(DesktopURLOpener, OpenURLReachesTheBrowserAndAFailureIsShownLater) {
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    std::vector<QUrl> launched;
    bool starts = true;
    TDesktopURLOpener opener([&](const QUrl& url) {
        launched.push_back(url);
        return starts;
    });
    SetURLOpener(&opener);
    EXPECT_TRUE(OpenURL("https://example.invalid/page"));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].toString(), "https://example.invalid/page");
    EXPECT_FALSE(OpenURL("file:///etc/hostname"));
    // Still 1: the file address was turned down before the launcher was called.
    EXPECT_EQ(launched.size(), 1u);

    starts = false;
    EXPECT_FALSE(OpenURL("http://example.invalid/"));
    // The box comes from the event loop, not from inside the caller.
    EXPECT_TRUE(prompter.Prompts.empty());
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return !prompter.Prompts.empty(); }));
    EXPECT_EQ(prompter.Prompts[0].Kind, TPromptKind::pkError);
    // Nor does it wait in a loop of its own.
    EXPECT_TRUE(prompter.Prompts[0].Later);
    // The registered pointer refers to a local, so it is withdrawn before opener is destroyed.
    SetURLOpener(nullptr);
}

}  // namespace
}  // namespace orinthe
