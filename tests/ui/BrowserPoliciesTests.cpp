/*
 * Feeds hand-made page requests to TBrowserPolicy and checks the outcome of each. A request
 * carries the page's trust, the kind of move, the address and what is known so far: the view's own
 * load, the load under way, the user's gesture, the page's folder and the owner's answer. One link
 * can pass through Decide twice: without an answer it may come back as roAskOwner, and with the
 * answer filled in it gets its final outcome. The rules stand in tables, and the tests with real
 * folders exist because a local file is judged by where its links lead, not by its name.
 */
#include "ui/BrowserPolicies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/TempDir.h"

namespace orinthe {
namespace {

// One table for the kinds of request a program page and a content page can make. The outcome
// depends on the combination, so rows often differ in a single column, and that column is the rule
// the row is there for.
TEST(BrowserPolicy, DecidesByTrustRequestAndScheme) {
    constexpr TPageTrust P = TPageTrust::ptProgram;
    constexpr TPageTrust C = TPageTrust::ptContent;
    using K = TRequestKind;
    using O = TRequestOutcome;
    constexpr auto follow = TLinkAction::laFollow;
    // An empty answer means that the owner has not been asked yet, which is different from an
    // owner that refuses.
    const std::optional<TLinkAction> none;
    // The web load under way for the redirect rows. With it in Loading, a redirect counts as the
    // server's doing; with Loading empty or not a web address, the same kind counts as the page
    // moving itself.
    const char* const web = "http://example.invalid/redirect";
    // A clicked web link on a content page shows the two passes: with an owner, a gesture and no
    // answer it gives roAskOwner, with laFollow it gives roAllowAsContent, and with laHandled it
    // gives roRefuse because the owner has already dealt with it. On a program page laFollow gives
    // roLoadLater instead, since the trust has to change before the new page loads.
    struct {
        TPageTrust trust;
        K kind;
        const char* url;
        bool ownLoad;
        const char* loading;  // the main-frame navigation going ahead
        bool owner;           // a link handler is set
        std::optional<TLinkAction> answer;
        O expected;
        // The defaulted members stand last so that a row can leave them out. A row that needs a
        // folder must therefore spell out the gesture too, even when it is false.
        bool gesture = false;     // a user's click made the request
        const char* folder = "";  // the folder of the page's own files
    } cases[] = {
        // The view's own load goes ahead, whatever its kind; nothing else of these kinds does.
        {P, K::rkTyped, "file:///p/start.html", true, "", false, none, O::roAllow},
        {C, K::rkReload, "https://example.invalid/", true, "", true, none, O::roAllow},
        {C, K::rkTyped, "https://example.invalid/", false, "", true, none, O::roRefuse},
        {P, K::rkReload, "file:///p/start.html", false, "", true, none, O::roRefuse},
        {C, K::rkBackForward, "file:///b/page.html", false, "", true, none, O::roRefuse},
        {P, K::rkOther, "about:blank", false, "", true, none, O::roRefuse},
        // A server's redirect of a web load reaches web pages only, as content.
        {C, K::rkRedirect, "https://example.invalid/landing", false, web, true, none,
         O::roAllowAsContent},
        {P, K::rkRedirect, "http://example.invalid/landing", false, web, true, none,
         O::roLoadLater},
        {C, K::rkRedirect, "file:///etc/passwd", false, web, true, follow, O::roRefuse},
        // Any other redirect is the page moving itself: a link.
        {P, K::rkRedirect, "file:///p/next.html", false, "", true, none, O::roAskOwner},
        {P, K::rkRedirect, "file:///p/next.html", false, "file:///p/x.html", true, follow,
         O::roLoadLater},
        // Links the bridge did not catch.
        {C, K::rkLinkClicked, "foo://bar", false, "", true, none, O::roRefuseScheme, true},
        {C, K::rkLinkClicked, "http://example.invalid/", false, "", false, none, O::roRefuse, true},
        {C, K::rkLinkClicked, "http://example.invalid/", false, "", true, none, O::roAskOwner,
         true},
        {C, K::rkLinkClicked, "http://example.invalid/", false, "", true, follow,
         O::roAllowAsContent, true},
        {P, K::rkLinkClicked, "http://example.invalid/", false, "", true, follow, O::roLoadLater},
        {C, K::rkLinkClicked, "http://example.invalid/", false, "", true, TLinkAction::laHandled,
         O::roRefuse, true},
        {C, K::rkLinkClicked, "mailto:a@example.invalid", false, "", true, follow, O::roRefuse,
         true},
        // Forms past the bridge: a program page's never go.
        {P, K::rkFormSubmitted, "file:///p/next.html", false, "", true, follow, O::roRefuseForm},
        {C, K::rkFormSubmitted, "https://example.invalid/post", false, "", true, follow,
         O::roAllowAsContent, true},
        // A content page moves itself only on a user's click: a refresh or a script's move is
        // refused without asking, to a page of its book or to the web.
        {C, K::rkRedirect, "file:///b/next.html", false, "", true, follow, O::roRefuseUnasked},
        {C, K::rkRedirect, "https://example.invalid/", false, "data:text/html,x", true, follow,
         O::roRefuseUnasked},
        {C, K::rkLinkClicked, "file:///b/next.html", false, "", true, none, O::roRefuseUnasked},
        {C, K::rkFormSubmitted, "https://example.invalid/post", false, "", true, none,
         O::roRefuseUnasked},
        // Frames: a program page's hold the program's resources only.
        {P, K::rkSubFrame, "orres:frame.html", false, "", true, none, O::roAllow},
        {P, K::rkSubFrame, "file:///p/framed.html", true, "", true, none, O::roRefuseFrame},
        // A content page's hold the program's resources and its own folder's files only.
        {C, K::rkSubFrame, "file:///b/framed.html", false, "", true, none, O::roAllow, false,
         "file:///b/"},
        {C, K::rkSubFrame, "file:///b/sub/framed.html", false, "", true, none, O::roAllow, false,
         "file:///b/page.html"},
        {C, K::rkSubFrame, "orres:Hand", false, "", true, none, O::roAllow, false, "file:///b/"},
        {C, K::rkSubFrame, "about:blank", false, "", true, none, O::roAllow, false, "file:///b/"},
        {C, K::rkSubFrame, "file:///etc/hostname", false, "", true, none, O::roRefuse, false,
         "file:///b/"},
        {C, K::rkSubFrame, "file:///b/../etc/hostname", false, "", true, none, O::roRefuse, false,
         "file:///b/"},
        {C, K::rkSubFrame, "file:///bb/framed.html", false, "", true, none, O::roRefuse, false,
         "file:///b/"},
        {C, K::rkSubFrame, "file:///b/framed.html", false, "", true, none, O::roRefuse},
        {C, K::rkSubFrame, "https://example.invalid/", false, "", true, none, O::roRefuse, false,
         "file:///b/"},
        {C, K::rkSubFrame, "data:text/html,<p>x", false, "", true, none, O::roRefuse, false,
         "file:///b/"},
        {C, K::rkSubFrame, "javascript:alert(1)", false, "", true, none, O::roRefuse},
        // What the bridge reports: followed links load as content, when the view can load them.
        {C, K::rkPageLink, "bkmk:12", false, "", true, none, O::roAskOwner},
        {P, K::rkPageLink, "bkmk:12", false, "", true, follow, O::roRefuse},
        {P, K::rkPageLink, "http://example.invalid/", false, "", true, follow, O::roLoadAsContent},
        {C, K::rkPageLink, "javascript:alert(1)", false, "", true, none, O::roRefuseScheme},
        {C, K::rkPageAnchor, "file:///b/page.html#two", false, "", false, none,
         O::roScrollToAnchor},
        {C, K::rkPageAnchor, "file:///b/page.html#two", false, "", true, none, O::roAskOwner},
        {P, K::rkPageAnchor, "file:///p/page.html#two", false, "", true, TLinkAction::laRefuse,
         O::roRefuse},
        {C, K::rkPageForm, "https://example.invalid/post", false, "", true, follow, O::roRefuse},
        {P, K::rkPageForm, "https://example.invalid/post", false, "", true, follow,
         O::roLoadAsContent},
        {P, K::rkPageForm, "foo:x", false, "", true, none, O::roRefuseScheme},
    };
    // The policy is used as constructed, so the table also pins its default schemes: bkmk, http
    // and file links reach the owner or load, while foo and javascript are refused by scheme.
    const TBrowserPolicy policy;
    int row = 0;
    for (const auto& c : cases) {
        // A new request for each row keeps a field of the row before from leaking into this one.
        TPageRequest request;
        request.Trust = c.trust;
        request.Kind = c.kind;
        request.Url = QUrl(c.url);
        request.OwnLoad = c.ownLoad;
        request.Loading = QUrl(c.loading);
        request.HasOwner = c.owner;
        request.Answer = c.answer;
        request.UserGesture = c.gesture;
        request.Folder = QUrl(c.folder);
        // Rows are counted from 0 in the order of the table, so a failure can be found by its
        // number when several rows share an address.
        EXPECT_EQ(policy.Decide(request), c.expected) << "row " << row << ": " << c.url;
        ++row;
    }
    // Schemes are compared without regard to case. QUrl lowers the scheme of an address by itself,
    // so only a name passed as a string, as here, can show this.
    EXPECT_TRUE(policy.HandlesScheme("BKMK"));
}

// The frames of a content page, whatever their address, run nothing and cannot move themselves;
// a program or movie page's frames are the program's own resources.
TEST(BrowserPolicy, EveryFrameOfAContentPageIsSandboxedWithoutScripts) {
    // An empty optional means that no sandbox is put on the frames at all, which is not the same
    // as an empty sandbox attribute, the strictest one there is.
    const std::optional<std::string> content = TBrowserPolicy::FrameSandbox(TPageTrust::ptContent);
    ASSERT_TRUE(content.has_value());
    EXPECT_EQ(content->find("allow-scripts"), std::string::npos) << *content;
    // Without allow-same-origin the frame would get an origin of its own, and a script working in
    // the outer page could no longer reach the frame's document.
    EXPECT_NE(content->find("allow-same-origin"), std::string::npos) << *content;
    EXPECT_FALSE(TBrowserPolicy::FrameSandbox(TPageTrust::ptProgram).has_value());
    EXPECT_FALSE(TBrowserPolicy::FrameSandbox(TPageTrust::ptMovie).has_value());
}

// A movie page is the strictest of the three: even a followed link ends in roRefuse, because the
// owner shows the target elsewhere and the page stays. The user's input decides whether the owner
// is asked at all, except for addresses named as unasked.
TEST(BrowserPolicy, AMoviePageFollowsOnlyWhatItsUserAsksForAndNeverLeaves) {
    using K = TRequestKind;
    using O = TRequestOutcome;
    TBrowserPolicy policy;
    // This list decides what counts as a known scheme for the rows below: foo is not on it, so
    // foo:x is refused by scheme even with the user's gesture.
    policy.SetLinkSchemes({"or3", "http", "https", "file", "mailto"});
    policy.SetUnaskedLinks({"or3://city"});
    const std::optional<TLinkAction> none, handled = TLinkAction::laHandled;
    // The city rows show the two passes without a gesture: no answer gives roAskOwner, and
    // laHandled then gives roRefuse, which keeps the movie in place. The ref address needs the
    // gesture to get as far as the owner.
    struct {
        K kind;
        const char* url;
        bool gesture;
        std::optional<TLinkAction> answer;
        O expected;
    } cases[] = {
        // A city runs unasked; the owner shows it, the page stays.
        {K::rkRedirect, "or3://city/Jerusalem", false, none, O::roAskOwner},
        {K::rkRedirect, "or3://city/Jerusalem", false, handled, O::roRefuse},
        {K::rkOther, "or3://city/Jerusalem", false, none, O::roAskOwner},
        {K::rkRedirect, "or3://cityhall/Jerusalem", false, none, O::roRefuseUnasked},
        // Everything else only on the user's input.
        {K::rkRedirect, "or3://ref/John%203:16", false, none, O::roRefuseUnasked},
        {K::rkRedirect, "or3://ref/John%203:16", true, none, O::roAskOwner},
        {K::rkRedirect, "or3://key/Shechem", false, none, O::roRefuseUnasked},
        {K::rkRedirect, "https://example.invalid/", false, none, O::roRefuseUnasked},
        {K::rkLinkClicked, "https://example.invalid/", false, none, O::roRefuseUnasked},
        {K::rkRedirect, "https://example.invalid/", true, none, O::roAskOwner},
        {K::rkRedirect, "https://example.invalid/", true, TLinkAction::laFollow, O::roRefuse},
        {K::rkRedirect, "http://www.or3.example/book.asp?pub=1&book=2", false, none,
         O::roRefuseUnasked},
        {K::rkLinkClicked, "http://www.or3.example/book.asp?pub=1&book=2", true, none,
         O::roAskOwner},
        {K::rkRedirect, "mailto:a@example.invalid", false, none, O::roRefuseUnasked},
        {K::rkRedirect, "mailto:a@example.invalid", true, none, O::roAskOwner},
        {K::rkRedirect, "foo:x", true, none, O::roRefuseScheme},
        // Forms, reloads and history moves never go; frames hold the program's resources.
        {K::rkFormSubmitted, "https://example.invalid/post", true, none, O::roRefuse},
        {K::rkReload, "orres:atlas/x", true, none, O::roRefuse},
        {K::rkSubFrame, "orres:ruffle/frame.html", false, none, O::roAllow},
        {K::rkSubFrame, "file:///etc/hostname", true, none, O::roRefuseFrame},
        {K::rkSubFrame, "https://example.invalid/", true, none, O::roRefuseFrame},
    };
    int row = 0;
    for (const auto& c : cases) {
        TPageRequest request;
        request.Trust = TPageTrust::ptMovie;
        request.Kind = c.kind;
        request.Url = QUrl(c.url);
        // An owner is set for every row, so a refusal in this table comes from the movie's rules
        // and not from the lack of someone to ask.
        request.HasOwner = true;
        request.Answer = c.answer;
        request.UserGesture = c.gesture;
        EXPECT_EQ(policy.Decide(request), c.expected) << "row " << row << ": " << c.url;
        ++row;
    }
    // The view's own load passes before any rule about schemes or gestures: a data address is not
    // among the schemes set above, yet it is allowed.
    TPageRequest own;
    own.Trust = TPageTrust::ptMovie;
    own.Kind = K::rkOther;
    own.Url = QUrl("data:text/html,x");
    own.OwnLoad = true;
    EXPECT_EQ(policy.Decide(own), O::roAllow);
}

// Lexical checks of the path are not enough for frames, so this test builds real links in both
// directions across the folder's edge and expects the policy to follow them.
TEST(BrowserPolicy, ABookPageFramesOnlyFilesThatStayInItsFolderThroughLinks) {
    namespace fs = std::filesystem;
    test::TTempDir dir;
    dir.Write("book/page.html", "<p>");
    dir.Write("book/sub/framed.html", "<p>");
    dir.Write("outside/secret.html", "<p>");
    // Two ways out of the folder under a name that looks inside it: a link to a file and a link to
    // a whole folder.
    fs::create_symlink(dir.Folder() + "outside/secret.html", dir.Path() / "book/out.html");
    fs::create_symlink(dir.Folder() + "outside", dir.Path() / "book/outdir");
    // The opposite direction: a name outside the folder whose target is a file of the book.
    fs::create_symlink(dir.Folder() + "book/sub/framed.html", dir.Path() / "outside/in.html");
    // A link that starts and ends inside the folder must not be mistaken for a way out.
    fs::create_symlink(dir.Folder() + "book/sub", dir.Path() / "book/insub");
    const QString book = QString::fromStdString(dir.Folder() + "book/");
    // An encoded climb counts like a plain one: book/%2e%2e/outside/secret.html is
    // book/../outside/secret.html, which is outside/secret.html and refused. The row with sub/
    // climbs twice, in mixed case, to the same file.
    struct {
        QString url;
        TRequestOutcome expected;
    } cases[] = {
        {"file://" + book + "sub/framed.html", TRequestOutcome::roAllow},
        {"file://" + book + "insub/framed.html", TRequestOutcome::roAllow},
        {"file://" + book + "out.html", TRequestOutcome::roRefuse},
        {"file://" + book + "outdir/secret.html", TRequestOutcome::roRefuse},
        {"file://" + book + "../outside/secret.html", TRequestOutcome::roRefuse},
        {"file://" + book + "%2e%2e/outside/secret.html", TRequestOutcome::roRefuse},
        {"file://" + book + "sub/%2E%2E/%2e%2e/outside/secret.html", TRequestOutcome::roRefuse},
        // A link from outside into the folder is judged by where it leads.
        {"file://" + QString::fromStdString(dir.Folder()) + "outside/in.html",
         TRequestOutcome::roAllow},
    };
    const TBrowserPolicy policy;
    for (const auto& c : cases) {
        TPageRequest request;
        request.Trust = TPageTrust::ptContent;
        request.Kind = TRequestKind::rkSubFrame;
        request.Url = QUrl(c.url);
        request.HasOwner = true;
        // The folder is given as the address of the page itself; the directory that holds the page
        // is what counts, so sub/framed.html beside it is inside.
        request.Folder = QUrl::fromLocalFile(book + "page.html");
        EXPECT_EQ(policy.Decide(request), c.expected) << c.url.toStdString();
    }
}

// Covers what a page pulls into itself, such as pictures and style sheets. The page's folder picks
// the rule: with a local one, files inside it are allowed and the web is not; without one, the web
// is allowed and local files are not.
TEST(BrowserPolicy, WhatAPageLoadsIntoItselfByTrustSchemeAndPlace) {
    namespace fs = std::filesystem;
    test::TTempDir dir;
    dir.Write("book/pic.png", "x");
    dir.Write("book/sub/style.css", "x");
    dir.Write("docs/other/pic.png", "x");
    dir.Write("outside/secret.png", "x");
    // The link makes book/shelf/secret.png look like a file of the book although it lies in
    // outside/, so the row that uses it passes only if links are resolved first.
    fs::create_symlink(dir.Folder() + "outside", dir.Path() / "book/shelf");
    const QString top = QString::fromStdString(dir.Folder());
    const QString book = "file://" + top + "book/";
    constexpr TPageTrust P = TPageTrust::ptProgram;
    constexpr TPageTrust C = TPageTrust::ptContent;
    constexpr TPageTrust M = TPageTrust::ptMovie;
    constexpr auto A = TRequestOutcome::roAllow;
    constexpr auto R = TRequestOutcome::roRefuse;
    const QString local = book + "page.html";
    const QString web = "http://127.0.0.1:8080/page.asp";
    // Given with its closing slash, so that names appended below fall inside the folder.
    const QString docs = "file://" + top + "docs/";
    // The same picture shows how the folder decides: book/pic.png is allowed for a page in book/,
    // refused for a page with no folder, and refused for a movie even when its folder is book/.
    struct {
        TPageTrust trust;
        QString folder;  // the page's own folder
        QString url;
        TRequestOutcome expected;
        bool picture = false;
    } cases[] = {
        // Every page: the program's resources and inline data.
        {C, local, "orres:logo.png", A},
        {M, local, "ORRES:logo.png", A},
        {P, "", "data:image/png;base64,AA==", A},
        {C, web, "blob:http://127.0.0.1:8080/1", A},
        // A page with a local folder: its files, links resolved, and nothing of the web.
        {C, local, book + "pic.png", A, true},
        {C, local, book + "sub/style.css", A},
        {P, local, book + "sub/style.css", A},
        {C, local, book + "shelf/secret.png", R, true},
        {C, local, book + "../outside/secret.png", R, true},
        {C, local, book + "%2e%2e/outside/secret.png", R, true},
        {C, local, "file://" + top + "outside/secret.png", R, true},
        {C, local, "file:///etc/passwd", R},
        {C, local, "http://127.0.0.1:8080/pic.png", R, true},
        // Pages without one (server pages, a message): the web, never a local file.
        {C, web, "http://127.0.0.1:8080/pic.png", A, true},
        {C, "", "https://example.invalid/style.css", A},
        {C, "about:blank", "http://example.invalid/pic.png", A, true},
        {C, web, "file:///etc/passwd", R},
        {C, "", book + "pic.png", R, true},
        {C, web, "ftp://example.invalid/x", R},
        // A movie: nothing more.
        {M, local, book + "pic.png", R, true},
        {M, "", "http://127.0.0.1:8080/pic.png", R, true},
    };
    const TBrowserPolicy policy;
    for (const auto& c : cases) {
        TPageRequest request;
        request.Trust = c.trust;
        request.Kind = TRequestKind::rkResource;
        request.Url = QUrl(c.url);
        request.Folder = QUrl(c.folder);
        // The rows about pictures set this flag to show that being a picture opens nothing on its
        // own; it counts only together with a picture folder, as in the last part of this test.
        request.Picture = c.picture;
        EXPECT_EQ(policy.Decide(request), c.expected)
            << c.url.toStdString() << " on " << c.folder.toStdString();
    }
    // The user's documents may show pictures from the whole documents folder, nothing else.
    TPageRequest document;
    document.Kind = TRequestKind::rkResource;
    // The document lies in docs/mine/ and the picture in docs/other/, so the page's own folder
    // does not cover it and only the wider picture folder can let it in.
    document.Folder = QUrl(docs + "mine/doc.html");
    document.PictureFolder = QUrl(docs);
    document.Url = QUrl(docs + "other/pic.png");
    document.Picture = true;
    EXPECT_EQ(policy.Decide(document), A);
    // Same address, but no longer asked for as a picture: the wider folder does not apply and the
    // page's own folder refuses it.
    document.Picture = false;
    EXPECT_EQ(policy.Decide(document), R);
    document.Picture = true;
    // A picture again, but the path climbs out of docs/, so the wider folder has an edge of its
    // own.
    document.Url = QUrl(docs + "../outside/secret.png");
    EXPECT_EQ(policy.Decide(document), R);
}

// The address is one that all three kinds of page may frame, and the first check proves it. Only
// the redirect flag changes before the second check, so the refusal comes from the frame moving
// itself and not from where it goes.
TEST(BrowserPolicy, AFrameThatMovesItselfIsRefusedOnEveryPage) {
    const TBrowserPolicy policy;
    for (TPageTrust trust : {TPageTrust::ptProgram, TPageTrust::ptContent, TPageTrust::ptMovie}) {
        TPageRequest request;
        request.Trust = trust;
        request.Kind = TRequestKind::rkSubFrame;
        request.Url = QUrl("orres:frame.html");
        request.Folder = QUrl("file:///b/page.html");
        EXPECT_EQ(policy.Decide(request), TRequestOutcome::roAllow);
        request.Redirect = true;
        EXPECT_EQ(policy.Decide(request), TRequestOutcome::roRefuseUnasked);
    }
}

}  // namespace
}  // namespace orinthe
