/*
 * Drives a real TBrowserView with live pages and checks what comes back through its signals, its
 * cached state and its callbacks. BrowserViewTest owns one shown view per test; Load waits until a
 * page is ready, Eval runs a script and waits for its value, and the derived fixtures add a link
 * handler, the log, or a server with a folder. Pages answer asynchronously, so a test acts and
 * then lets the event loop run until the expected state appears; that something does not happen is
 * checked after a delay or after a result that must come first. Resources and keyboard menus
 * outlive a view, so the tests that set them also clear them.
 */
#include "ui/BrowserView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLineEdit>
#include <QMimeData>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWheelEvent>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Logs/AppLogs.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "support/Waits.h"
#include "ui/BrowserPolicies.h"
#include "ui/BrowserPrinting.h"
#include "ui/BrowserSchemes.h"
#include "ui/KeyboardMenus.h"

namespace orinthe {
namespace {

// A deadline only: the first page of a browser engine that starts beside seven others on two
// busy cores has taken longer than 15 s.
constexpr int kWaitMs = test::kDeadlineMs;

// The zero margins matter as much as the height: with the engine's default margins the anchors
// would not fall on multiples of 100, and the positions the tests expect would shift.
constexpr const char* kUnitStyle = "body{margin:0} p{margin:0;height:100px}";

// A page of 60 units, each 100 pixels high and opened by its unit anchor, so that anchor fsN
// starts at y = (N - 1) * 100; the head gives them their height.
std::string UnitPage(const std::string& head = std::string("<style>") + kUnitStyle + "</style>") {
    // With the closing paragraph the styled page is 61 * 100 = 6100 pixels high. A view of 600 can
    // therefore scroll to 5500, which leaves room to bring the anchors the tests use to the very
    // top.
    std::string html = "<!DOCTYPE html><html><head>" + head + "</head><body>";
    for (int i = 1; i <= 60; ++i)
        html += "<p><a name=\"fssm\" id=\"fs" + std::to_string(i) + "\"></a>Unit " +
                std::to_string(i) + "</p>";
    return html + "<p id=\"end\">end</p></body></html>";
}

// Base of the tests that need a page. The view is 800 by 600 pixels, and the expected scroll
// positions, middle anchors and mouse points rely on that size, so changing it changes their
// numbers.
class BrowserViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view = std::make_unique<TBrowserView>();
        view->resize(800, 600);
        view->show();
        // Key and focus tests need the view's window to be the active one, since a widget in an
        // inactive window does not get the keyboard focus.
        QApplication::setActiveWindow(view.get());
    }
    // Handlers set by derived fixtures capture those fixtures' members, which are destroyed before
    // the members of this base class. Dropping the view here makes it go while everything its
    // handlers refer to still exists.
    void TearDown() override { view.reset(); }

    // Content is the default trust, so a test that wants page scripts to run has to ask for
    // ptProgram. The default base is a local folder, which also decides what the page may load.
    void Load(const std::string& html, TPageTrust trust = TPageTrust::ptContent,
              const QUrl& base = QUrl("file:///tmp/")) {
        view->LoadHtml(html, base, trust);
        WaitReady();
    }
    void WaitReady() {
        // An ASSERT leaves only the function it stands in, so after a failure here the calling
        // test still goes on with its next line.
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return view->IsReady(); }, kWaitMs)) << "page not ready";
        ASSERT_TRUE(view->LoadSucceeded());
    }
    // Runs a script in the bridge's world and waits for its value.
    QJsonValue Eval(const QString& script) {
        bool done = false;
        QJsonValue result;
        view->RunScript(script, [&](const QJsonValue& v) {
            result = v;
            done = true;
        });
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has one
        // to return. After a timeout the caller gets the null value that result started with.
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs)) << qPrintable(script);
        return result;
    }
    // The centre of an element, in the coordinates of the engine's input widget.
    QPoint CentreOf(const QString& selector) {
        // The selector is pasted between single quotes, so it must not contain one. The rectangle
        // is relative to the visible part of the page, which is why it can serve as a widget
        // position without adding the scroll offset.
        const QJsonObject r =
            Eval("(function(){var r=document.querySelector('" + selector +
                 "').getBoundingClientRect();return {x:r.left+r.width/2,y:r.top+r.height/2};})()")
                .toObject();
        return QPoint(static_cast<int>(r.value("x").toDouble()),
                      static_cast<int>(r.value("y").toDouble()));
    }
    // Synthetic mouse and key events go to the view's focus proxy, the inner widget through which
    // the engine takes its input, and not to the view itself.
    QWidget* Input() { return view->focusProxy(); }
    // Takes a function that starts a scroll with the callback it is handed, so that one helper
    // serves ScrollTo, ScrollToAnchor and ShowRange. The sequence number the call returns is
    // dropped here; a test that needs it stores it inside its own function.
    TScrollState ScrollAndWait(std::function<uint64_t(TBrowserView::TScrollCallback)> call) {
        bool done = false;
        TScrollState state;
        call([&](const TScrollState& s) {
            state = s;
            done = true;
        });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs));
        return state;
    }
    // Scrolls as the page itself would (not through the view), and waits for the report.
    TScrollState UserScrollTo(int y) {
        QSignalSpy spy(view.get(), &TBrowserView::Scrolled);
        Eval(QString("window.scrollTo(0, %1); 0").arg(y));
        // Both conditions are needed: the position alone could come from a scroll made through the
        // view, and the user's mark alone from an earlier scroll to another place.
        EXPECT_TRUE(orinthe::test::WaitFor(
            [&] { return view->ScrollState().ByUser() && view->ScrollState().ScrollY == y; },
            kWaitMs))
            << "no user scroll to " << y;
        return view->ScrollState();
    }
    // The nodes are JavaScript expressions, not selectors. An offset counts characters when the
    // expression gives a text node and child nodes when it gives an element, so most callers pass
    // a firstChild.
    void Select(const QString& startNode, int startOffset, const QString& endNode, int endOffset) {
        QSignalSpy spy(view.get(), &TBrowserView::SelectionChanged);
        Eval(QString("(function(){var r=document.createRange();r.setStart(%1,%2);r.setEnd(%3,%4);"
                     "var s=getSelection();s.removeAllRanges();s.addRange(r);return 0;})()")
                 .arg(startNode)
                 .arg(startOffset)
                 .arg(endNode)
                 .arg(endOffset));
        // The change may already be reported while Eval waits for the script's value. The count
        // covers that case, and the spy has to exist before the script runs for it to work.
        EXPECT_TRUE(spy.wait(test::Deadline(kWaitMs)) || spy.count() > 0);
    }

    std::unique_ptr<TBrowserView> view;
};

// The page's script would mark the body if it ran, so the missing attribute proves that it did
// not. Eval still works because it runs in the bridge's world, apart from the page's own scripts.
TEST_F(BrowserViewTest, ContentPageScriptsDoNotRunWhileTheBridgeDoes) {
    Load(
        "<html><body><p id=\"p\">text</p>"
        "<script>document.body.setAttribute('data-ran', 'yes');</script></body></html>");
    EXPECT_TRUE(view->BridgeConnected());
    EXPECT_TRUE(Eval("document.body.getAttribute('data-ran')").isNull());
    EXPECT_TRUE(
        Eval("document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]') !== null")
            .toBool());
    // The bridge's calls work in the page all the same.
    std::string body;
    view->GetBodyHtml([&](const std::string& html) { body = html; });
    // The empty string stands for no answer yet, which works because this page's body is never
    // empty.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !body.empty(); }, kWaitMs));
    EXPECT_NE(body.find("id=\"p\""), std::string::npos);
}

// The page's script writes down what it sees while the body is being parsed, so "object" also
// shows that the bridge was in place before the first script of the body ran.
TEST_F(BrowserViewTest, ProgramPagesRunTheirScriptsAndSeeTheBridge) {
    Load(
        "<html><body><script>document.body.setAttribute('data-bridge', "
        "typeof window.__orinthe);</script></body></html>",
        TPageTrust::ptProgram);
    EXPECT_TRUE(view->BridgeConnected());
    EXPECT_EQ(Eval("document.body.getAttribute('data-bridge')").toString(), "object");

    // The same view showing content next keeps that page's scripts off.
    Load(
        "<html><body><script>document.body.setAttribute('data-ran', 'yes');</script>"
        "</body></html>");
    EXPECT_TRUE(view->BridgeConnected());
    EXPECT_TRUE(Eval("document.body.getAttribute('data-ran')").isNull());
}

TEST_F(BrowserViewTest, LongPageRendersPixels) {
    std::string html = "<html><body style=\"background:white\">";
    for (int i = 0; i < 400; ++i)
        html += "<p>Line " + std::to_string(i) + " of a long page of text.</p>";
    Load(html + "</body></html>");
    // Drawing follows loading; wait until the picture shows something other than background.
    int inked = 0;
    QImage shot;
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] {
            // The picture is converted to a format without alpha so that every pixel compares
            // directly with opaque white. The count starts again for each picture, since the view
            // may be grabbed many times before it has drawn.
            shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
            inked = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (shot.pixel(x, y) != qRgb(255, 255, 255)) ++inked;
            // A view of 800 by 600 has 480,000 pixels at scale 1. The threshold lies far below
            // what a screen full of text gives, but above a few stray pixels such as an edge.
            return inked > 1000;
        },
        kWaitMs))
        << "the view shows only background (" << inked << " pixels)";
    // With the variable set, the last picture is kept at that path for a person to look at; the
    // result of the test does not depend on it.
    if (const QByteArray path = qgetenv("ORINTHE_UI_SHOT"); !path.isEmpty()) shot.save(path);
}

TEST_F(BrowserViewTest, ScriptsPendingWhenTheViewGoesAnswerNobody) {
    Load(UnitPage());
    // The owner of the callback goes with the view, as a frame's members do.
    auto owner = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owner;
    int calls = 0;
    // The callback holds a second reference to the owner. Once the local one is reset below, only
    // the callback keeps the object alive, so an expired watch proves that the view destroyed the
    // callback and did not merely leave it uncalled.
    view->RunScript("new Promise(function(){}); 1", [&calls, owner](const QJsonValue&) {
        ++*owner;
        ++calls;
    });
    owner.reset();
    view.reset();
    // Lets the event loop run, so that an answer already on its way would have its chance to
    // arrive at the callback.
    QTest::qWait(50);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(watch.expired());
}

TEST_F(BrowserViewTest, ScrollReportsTheTopAnchor) {
    Load(UnitPage());
    EXPECT_EQ(view->ScrollState().TopAnchor, "fs1");
    EXPECT_EQ(view->ScrollState().AnchorCount, 60);

    // The first anchor at or below the top stays the top one while it starts less than 3 pixels
    // down; from 3 pixels on, the one before it is.
    struct {
        int y;
        const char* top;
        const char* middle;
    } cases[] = {
        {1000, "fs11", "fs14"}, {998, "fs11", "fs14"},  {997, "fs10", "fs13"},
        {1050, "fs11", "fs14"}, {1099, "fs12", "fs15"},
    };
    for (const auto& c : cases) {
        const TScrollState s = UserScrollTo(c.y);
        EXPECT_EQ(s.TopAnchor, c.top) << "y " << c.y;
        EXPECT_EQ(s.MiddleAnchor, c.middle) << "y " << c.y;
        // A scroll that no call of the view made carries the number 0, which is why the calls' own
        // numbers must never be 0.
        EXPECT_EQ(s.Sequence, 0u);
    }
}

// Each scroll call gets a number, and the record it causes carries the same number. This is how an
// owner tells the echo of its own scroll from a move by the user, and the test goes through all
// records and not just the last, since a false echo may come in between.
TEST_F(BrowserViewTest, OwnScrollsAreToldApartFromTheUsers) {
    Load(UnitPage());
    QSignalSpy spy(view.get(), &TBrowserView::Scrolled);
    uint64_t seq = 0;
    const TScrollState s = ScrollAndWait([&](auto done) {
        // The number is returned at once while the record comes later, so the owner knows what to
        // expect before it arrives.
        seq = view->ScrollToAnchor("fs20", true, false, done);
        return seq;
    });
    EXPECT_NE(seq, 0u);
    EXPECT_EQ(s.Reason, TScrollReason::srProgram);
    EXPECT_EQ(s.Sequence, seq);
    EXPECT_EQ(s.TopAnchor, "fs20");
    // The 20th unit starts at (20 - 1) * 100 = 1900.
    EXPECT_EQ(s.ScrollY, 1900);

    UserScrollTo(500);
    // Every record the view got: the program's own scroll once, then the user's; the engine's
    // scroll event of the program's scroll never passed for the user's.
    std::vector<TScrollState> records;
    for (const auto& args : spy) records.push_back(args.at(0).value<TScrollState>());
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front().Sequence, seq);
    for (const TScrollState& r : records)
        EXPECT_FALSE(r.ByUser() && r.ScrollY == 1900) << "the program's scroll echoed as user's";
    EXPECT_EQ(records.back().Reason, TScrollReason::srUser);
    EXPECT_EQ(records.back().TopAnchor, "fs6");
}

TEST_F(BrowserViewTest, ScrollCallVariants) {
    Load(UnitPage());
    // Only when hidden: a visible anchor stays where it is.
    TScrollState s =
        ScrollAndWait([&](auto done) { return view->ScrollToAnchor("fs3", true, true, done); });
    EXPECT_EQ(s.ScrollY, 0);
    // A range shorter than the view is centred: gap 100 in a view of 600 leaves 250 above.
    s = ScrollAndWait([&](auto done) { return view->ShowRange("fs30", "fs31", done); });
    EXPECT_EQ(s.ScrollY, 2900 - 250);
    // An anchor that does not exist still gets an answer, with Found false, so a caller that waits
    // for the callback is not left hanging.
    s = ScrollAndWait(
        [&](auto done) { return view->ScrollToAnchor("nowhere", true, false, done); });
    EXPECT_FALSE(s.Found);
    s = ScrollAndWait([&](auto done) { return view->ScrollTo(0, 4000, done); });
    // Scrolled to 4000, the top unit is number 4000 / 100 + 1 = 41.
    EXPECT_EQ(s.TopAnchor, "fs41");
}

// The view describes each end of a selection by the last unit anchor before it and the number of
// characters from there. Blanks are left out of that count, so a position does not depend on how
// the page spaces its text.
TEST_F(BrowserViewTest, SelectionMapsToItsPrecedingAnchorAndOffset) {
    Load(
        "<html><body><p>Before any anchor</p>"
        "<p><a name=\"fssm\" id=\"fs1\"></a>Alpha beta <b id=\"g\">gamma</b> delta</p>"
        "<p><a name=\"fssm\" id=\"fs2\"></a>epsilon <i id=\"z\">zeta</i></p></body></html>");
    Select("document.getElementById('g').firstChild", 0, "document.getElementById('z').firstChild",
           2);
    const TSelectionState& sel = view->Selection();
    EXPECT_FALSE(sel.Collapsed);
    EXPECT_EQ(sel.Start.AnchorId, "fs1");
    // Anchors are numbered from 0 in the order of the page, and -1 is left to mean that no anchor
    // comes before the point.
    EXPECT_EQ(sel.Start.AnchorIndex, 0);
    // The selection starts at the first letter of gamma. From fs1 to there stand Alpha with 5
    // letters and beta with 4, which makes 9, while TextFromAnchor keeps the blanks.
    EXPECT_EQ(sel.Start.Offset, 9);  // "Alpha beta " without blanks
    EXPECT_EQ(sel.Start.TextFromAnchor, "Alpha beta ");
    EXPECT_EQ(sel.End.AnchorId, "fs2");
    EXPECT_EQ(sel.End.Offset, 9);  // "epsilon ze"
    EXPECT_NE(sel.Text.find("gamma"), std::string::npos);
    EXPECT_NE(sel.Html.find("<b id=\"g\">gamma</b>"), std::string::npos);

    // A point before every anchor has none; a point right after an anchor has offset 0.
    Select("document.body.firstChild.firstChild", 2, "document.getElementById('fs2').nextSibling",
           0);
    // The start lies in the paragraph before fs1. The missing anchor shows as an empty id together
    // with index -1, so both have to be expected by whoever reads a selection.
    EXPECT_EQ(view->Selection().Start.AnchorId, "");
    EXPECT_EQ(view->Selection().Start.AnchorIndex, -1);
    EXPECT_EQ(view->Selection().End.AnchorId, "fs2");
    EXPECT_EQ(view->Selection().End.Offset, 0);
}

// Form values are kept in a cache that the view can read without asking the page. The test follows
// them in both directions: typing in the page reaches the cache, and changes made through the view
// reach the page and come back.
TEST_F(BrowserViewTest, FormValuesReachTheCache) {
    Load(
        "<html><body><form name=\"quiz\"><input type=\"text\" name=\"a\">"
        "<input type=\"checkbox\" name=\"c\"><select name=\"s\" multiple>"
        "<option value=\"x\">X</option><option>Y</option></select>"
        "<textarea name=\"t\">hi</textarea></form></body></html>");
    ASSERT_EQ(view->Forms().size(), 1u);
    const TFormState& form = view->Forms()[0];
    EXPECT_EQ(form.Name, "quiz");
    ASSERT_EQ(form.Fields.size(), 4u);
    EXPECT_EQ(form.Fields[0].Tag, "INPUT");
    EXPECT_EQ(form.Fields[0].Type, "TEXT");
    EXPECT_EQ(form.Fields[1].Type, "CHECKBOX");
    // The fields are grouped by tag and do not follow the page: the text area comes after the
    // select there but before it here. Updates address fields by this index, so the order is part
    // of the contract.
    EXPECT_EQ(form.Fields[2].Tag, "TEXTAREA");
    EXPECT_EQ(form.Fields[2].Value, "hi");
    EXPECT_EQ(form.Fields[3].Tag, "SELECT");
    ASSERT_EQ(form.Fields[3].Options.size(), 2u);
    EXPECT_EQ(form.Fields[3].Options[0].Value, "x");
    // An option without a value attribute is reported with an empty value although the page would
    // send its text, so a reader has to fall back on Text.
    EXPECT_EQ(form.Fields[3].Options[1].Value, "");
    EXPECT_EQ(form.Fields[3].Options[1].Text, "Y");

    // Typing goes to the cache with every change.
    Eval("document.querySelector('[name=a]').focus(); 0");
    view->FocusPage();
    QTest::keyClicks(Input(), "abc");
    // The cache is replaced as reports arrive, so the list is checked for being empty before its
    // first form is read.
    EXPECT_TRUE(orinthe::test::WaitFor(
        [&] { return !view->Forms().empty() && view->Forms()[0].Fields[0].Value == "abc"; },
        kWaitMs));

    TFormFieldUpdate check;
    check.Field = 1;
    check.Checked = true;
    TFormFieldUpdate choose;
    // Index 3 is the select in the cache's order. The flags stand for the options in turn, false
    // for X and true for Y, so a multiple choice is set as a whole.
    choose.Field = 3;
    choose.SelectedOptions.push_back(false);
    choose.SelectedOptions.push_back(true);
    // The callback gives the number of fields changed. As 0 would be a valid answer, -1 stands for
    // none yet.
    int32_t changed = -1;
    view->SetFormFields({check, choose}, [&](int32_t n) { changed = n; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return changed >= 0; }, kWaitMs));
    EXPECT_EQ(changed, 2);
    // The answer to the call and the report that renews the cache are separate messages, so the
    // cache needs a wait of its own.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return view->Forms()[0].Fields[1].Checked; }, kWaitMs));
    EXPECT_TRUE(view->Forms()[0].Fields[3].Options[1].Selected);
    EXPECT_FALSE(view->Forms()[0].Fields[3].Options[0].Selected);
}

// Adds an owner that records each request and gives the answer the test has chosen. Refusing is
// the default, so that the page stays and several links can be clicked one after another.
class BrowserLinkTest : public BrowserViewTest {
  protected:
    void SetUp() override {
        BrowserViewTest::SetUp();
        view->SetLinkHandler([this](const TLinkRequest& r) {
            requests.push_back(r);
            return answer;
        });
        // The links differ in what should become of them: two schemes the policy refuses, two it
        // hands to the owner, and one inside the page. The first tall block pushes sec2 out of the
        // view and the second leaves room to bring it to the top.
        Load(
            "<html><body style=\"margin:0\"><p><a id=\"u\" href=\"foo://bar\">unknown</a> "
            "<a id=\"j\" href=\"javascript:alert(1)\">script</a> "
            "<a id=\"b\" href=\"bkmk://12\">bookmark</a> "
            "<a id=\"h\" href=\"http://example.invalid/book.asp?pub=1\">book</a> "
            "<a id=\"in\" href=\"#sec2\">inside</a> <span id=\"plain\">plain</span></p>"
            "<div style=\"height:3000px\"></div><a name=\"sec2\" id=\"sec2\">two</a>"
            "<div style=\"height:3000px\"></div></body></html>");
    }
    void Click(const QString& selector, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(Input(), Qt::LeftButton, mods, CentreOf(selector));
    }

    std::vector<TLinkRequest> requests;
    TLinkAction answer = TLinkAction::laRefuse;
};

TEST_F(BrowserLinkTest, UnknownSchemesAreRefusedWithoutAsking) {
    QSignalSpy refused(view.get(), &TBrowserView::LinkRefused);
    Click("#u");
    ASSERT_TRUE(refused.wait(test::Deadline(kWaitMs)) || refused.count() > 0);
    EXPECT_EQ(refused.at(0).at(0).toUrl().toString(), "foo://bar");
    Click("#j");
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return refused.count() >= 2; }, kWaitMs));
    EXPECT_EQ(refused.at(1).at(0).toUrl().scheme(), "javascript");
    // The links were reported through the signal alone; the owner's handler was never called for
    // either.
    EXPECT_TRUE(requests.empty());
}

TEST_F(BrowserLinkTest, HandledLinksAreRequestsTheOwnerAnswers) {
    // Kept to prove after the refusal that the click did not move the page.
    const QUrl page = view->page()->url();
    Click("#b", Qt::ControlModifier);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return requests.size() == 1; }, kWaitMs));
    EXPECT_EQ(requests[0].Kind, TLinkKind::lkLink);
    EXPECT_EQ(requests[0].Href, "bkmk://12");
    EXPECT_TRUE(requests[0].Modifiers & Qt::ControlModifier);

    Click("#h");
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return requests.size() == 2; }, kWaitMs));
    // Url is the address as resolved and Href the text of the attribute. For a full address like
    // this one they are alike; a relative link is where they part.
    EXPECT_EQ(requests[1].Url, "http://example.invalid/book.asp?pub=1");
    // Buttons are numbered as in the page's own events, where 0 is the left one.
    EXPECT_EQ(requests[1].Button, 0);
    // Refused: the page stays.
    EXPECT_EQ(Eval("document.getElementById('h') !== null").toBool(), true);
    EXPECT_EQ(view->page()->url(), page);
    EXPECT_TRUE(view->IsReady());
}

TEST_F(BrowserLinkTest, InPageAnchorClicksAreReported) {
    // The handler reads this member when it is called, so it must be set before the click.
    answer = TLinkAction::laFollow;
    QSignalSpy scrolled(view.get(), &TBrowserView::Scrolled);
    Click("#in");
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return requests.size() == 1; }, kWaitMs));
    EXPECT_EQ(requests[0].Kind, TLinkKind::lkAnchor);
    // Anchor is the bare name, while Href keeps the sign as the page wrote it.
    EXPECT_EQ(requests[0].Anchor, "sec2");
    EXPECT_EQ(requests[0].Href, "#sec2");
    // Followed: the view scrolls there itself.
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return view->ScrollState().Reason == TScrollReason::srProgram; }, kWaitMs));
    // The target lies below a block of 3000 pixels, so any position past 2000 can come only from
    // the jump and not from a small shift of the page.
    EXPECT_GT(view->ScrollState().ScrollY, 2000);
}

TEST_F(BrowserLinkTest, ClicksBesideLinksAreReportedWithTheirElement) {
    QSignalSpy clicks(view.get(), &TBrowserView::PageClicked);
    Click("#plain");
    ASSERT_TRUE(clicks.wait(test::Deadline(kWaitMs)) || clicks.count() > 0);
    // The signal's argument names the element under the mouse, which lets the owner act on plain
    // parts of a page that carry no link.
    const auto click = clicks.at(0).at(0).value<TPageClick>();
    EXPECT_EQ(click.Target.Tag, "SPAN");
    EXPECT_EQ(click.Target.Id, "plain");
    EXPECT_TRUE(requests.empty());
}

// Trust does not pass along a link: the page clicked has program trust, and the file it leads to
// loads as content, with its script off.
TEST_F(BrowserViewTest, FollowedLinksLoadAsContent) {
    test::TTempDir dir;
    dir.Write("next.html",
              "<html><body><p id=\"next\">next</p>"
              "<script>document.body.setAttribute('data-ran','yes')</script>"
              "</body></html>");
    view->SetLinkHandler([](const TLinkRequest&) { return TLinkAction::laFollow; });
    Load("<html><body style=\"margin:0\"><a id=\"l\" href=\"next.html\">next</a></body></html>",
         TPageTrust::ptProgram, QUrl::fromLocalFile(QString::fromStdString(dir.Folder())));
    // The spy is made after the first page is ready, so the signal it waits for can only belong to
    // the page the link leads to.
    QSignalSpy ready(view.get(), &TBrowserView::PageReady);
    QTest::mouseClick(Input(), Qt::LeftButton, {}, CentreOf("#l"));
    ASSERT_TRUE(ready.wait(test::Deadline(kWaitMs)) || ready.count() > 0);
    EXPECT_EQ(view->Trust(), TPageTrust::ptContent);
    EXPECT_TRUE(Eval("document.getElementById('next') !== null").toBool());
    EXPECT_TRUE(Eval("document.body.getAttribute('data-ran')").isNull());
}

TEST_F(BrowserViewTest, PagesDoNotNavigateOnTheirOwn) {
    test::TTempDir dir;
    dir.Write("other.html", "<html><body><p id=\"other\">other</p></body></html>");
    QSignalSpy started(view.get(), &QWebEngineView::loadStarted);
    Load(
        "<html><head><meta http-equiv=\"refresh\" content=\"0;url=other.html\"></head>"
        "<body><p id=\"here\">here</p></body></html>",
        TPageTrust::ptContent, QUrl::fromLocalFile(QString::fromStdString(dir.Folder())));
    // The loads counted up to here are those of the page itself; only one beyond them would be the
    // refresh.
    const int loads = started.count();
    // The refresh would start within moments of the load; give it that long.
    EXPECT_FALSE(orinthe::test::WaitFor([&] { return started.count() > loads; }, 1500));
    EXPECT_TRUE(Eval("document.getElementById('here') !== null").toBool());
}

// A server that is gone leaves the view blank, not with the engine's own error page (drawn
// without its scripts: an empty button and nothing else).
TEST_F(BrowserViewTest, APageFromAServerThatIsGoneLeavesTheViewBlank) {
    // Listening and closing again yields a port that was free a moment ago and now has nobody
    // behind it, so the connection is refused at once and not after a network timeout.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QSignalSpy ready(view.get(), &TBrowserView::PageReady);
    view->LoadUrl(QUrl(QString("http://127.0.0.1:%1/about.html").arg(port)), TPageTrust::ptContent);
    // A failed load also ends in this signal, and only LoadSucceeded tells the two apart. An owner
    // that waits for a page is therefore released either way.
    ASSERT_TRUE(ready.wait(test::Deadline(kWaitMs)) || ready.count() > 0);
    EXPECT_FALSE(view->LoadSucceeded());
    QString html;
    bool done = false;
    view->page()->toHtml([&](const QString& h) {
        html = h;
        done = true;
    });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs));
    // The engine's error page has a button, and its absence is what shows that the view put a
    // blank page in its place. The message quotes only the start of whatever was found.
    EXPECT_FALSE(html.contains("<button", Qt::CaseInsensitive)) << html.left(300).toStdString();
}

// Pages that refresh themselves, with an owner that follows every link it is asked about.
class BrowserRefreshTest : public BrowserViewTest {
  protected:
    void SetUp() override {
        BrowserViewTest::SetUp();
        // The refusals are counted in the application log, so it has to exist before a test loads
        // its page.
        InitAppLog();
        view->SetLinkHandler([this](const TLinkRequest& r) {
            asked.push_back(r.Url);
            return TLinkAction::laFollow;
        });
    }
    void TearDown() override {
        // The base class takes the view down first, so the log is still there for whatever the
        // view writes while it goes.
        BrowserViewTest::TearDown();
        FreeAppLog();
    }
    // A delay of 0 makes the page leave as soon as it is loaded. The id doubles as visible text,
    // so a page can be recognised both by script and by eye.
    static std::string RefreshingTo(const std::string& url, const std::string& id) {
        return "<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + url +
               "\"></head><body><p id=\"" + id + "\">" + id + "</p></body></html>";
    }
    int RefusalsLogged() {
        // The comparison counts as 0 or 1, so the sum is the number of lines that hold the phrase.
        // The phrase has to match the wording of the log message.
        int n = 0;
        for (const std::string& line : GetAppLog())
            n += line.find("by itself; refused") != std::string::npos;
        return n;
    }
    // The page stays, unasked, with one line in the log.
    void ExpectStill(const char* id) {
        QSignalSpy started(view.get(), &QWebEngineView::loadStarted);
        EXPECT_FALSE(orinthe::test::WaitFor([&] { return started.count() > 0; }, 1500));
        EXPECT_TRUE(Eval(QString("document.getElementById('%1') !== null").arg(id)).toBool());
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(asked.empty()) << asked.front();
        EXPECT_EQ(RefusalsLogged(), 1);
    }

    std::vector<std::string> asked;
};

// Since this fixture's owner follows whatever it is asked about, letting one refresh through would
// send the view back and forth between the two files without end. It has to stay on the first.
TEST_F(BrowserRefreshTest, TwoSectionsThatRefreshToEachOtherSitStill) {
    test::TTempDir dir;
    dir.Write("one.html", RefreshingTo("two.html", "one"));
    dir.Write("two.html", RefreshingTo("one.html", "two"));
    view->LoadFile(dir.Folder() + "one.html", TPageTrust::ptContent);
    WaitReady();
    ExpectStill("one");
}

TEST_F(BrowserRefreshTest, FramesThatRefreshThemselvesOrEachOtherLoadOnce) {
    test::TTempDir dir;
    dir.Write("book/self.html", RefreshingTo("self.html", "self"));
    dir.Write("book/a.html", RefreshingTo("b.html", "a"));
    dir.Write("book/b.html", RefreshingTo("a.html", "b"));
    // One frame refreshes to itself and the other to a second file that refreshes back. Both
    // addresses lie in the page's folder, so the files may be framed, and only the repeated
    // loading is at issue.
    Load(
        "<html><body><iframe id=\"f1\" src=\"self.html\"></iframe>"
        "<iframe id=\"f2\" src=\"a.html\"></iframe></body></html>",
        TPageTrust::ptContent, QUrl::fromLocalFile(QString::fromStdString(dir.Folder() + "book/")));
    // A mark on each frame's document goes when the frame loads again.
    const auto marked = [&](const char* frame, const char* id) {
        // Each call raises a counter stored on the frame's document, and a document that loads
        // again starts without it. While the frame is not there yet the script gives false, which
        // toInt reads as 0.
        return Eval(QString("(function(){var d=document.getElementById('%1').contentDocument;"
                            "if(!d||!d.getElementById('%2'))return false;"
                            "d.__seen=(d.__seen||0)+1;return d.__seen;})()")
                        .arg(frame, id))
            .toInt();
    };
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return marked("f1", "self") > 0; }, kWaitMs));
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return marked("f2", "a") > 0; }, kWaitMs));
    QTest::qWait(2000);
    // The call above gave at least 1, so a result over 1 means the same document is still there; a
    // frame that had loaded again would answer 1.
    EXPECT_GT(marked("f1", "self"), 1);
    EXPECT_GT(marked("f2", "a"), 1);
    EXPECT_TRUE(asked.empty());
    // The two frames together leave a single line, so a page full of refreshing frames does not
    // fill the log.
    EXPECT_EQ(RefusalsLogged(), 1);
}

// An inline frame is never asked about: the frame's sandbox stops its refresh.
TEST_F(BrowserRefreshTest, AnInlineFrameThatRefreshesItselfSitsStill) {
    // The frame's HTML stands inside a quoted attribute, which is why its own attributes go
    // without quotes. A refresh without an address loads the same document again.
    Load(
        "<html><body><iframe id=\"f\" srcdoc=\"<meta http-equiv=refresh content=0>"
        "<p id=inline>inline</p>\"></iframe></body></html>",
        TPageTrust::ptContent, QUrl("file:///tmp/book/"));
    const auto marked = [&] {
        return Eval("(function(){var d=document.getElementById('f').contentDocument;"
                    "if(!d||!d.getElementById('inline'))return 0;"
                    "d.__seen=(d.__seen||0)+1;return d.__seen;})()")
            .toInt();
    };
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return marked() > 0; }, kWaitMs));
    // Its one refresh, made before the sandbox was on, is over within moments.
    QTest::qWait(1500);
    // Taken after the first refresh is over, so the number belongs to the document that should
    // last. If that one were replaced later, its counter would begin again at 1 and could not
    // exceed this value.
    const int before = marked();
    QTest::qWait(2000);
    EXPECT_GT(marked(), before);
    EXPECT_TRUE(asked.empty());
}

TEST_F(BrowserRefreshTest, ARefreshToTheWebIsNotFollowed) {
    test::TLoopbackServer server;
    server.Serve("/", test::TReply::Text("<p id=\"web\">web</p>"));
    Load(RefreshingTo(server.URL("/"), "book"), TPageTrust::ptContent, QUrl("file:///tmp/book/"));
    ExpectStill("book");
    // The empty list is stronger than the page staying in place: it shows that not even a request
    // left for the address.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(BrowserViewTest, BookPagesFrameOnlyTheirOwnFolder) {
    test::TTempDir dir;
    dir.Write("book/inside.html", "<p>inside</p>");
    dir.Write("outside.html", "<p>outside</p>");
    Load(
        "<html><body><iframe id=\"in\" src=\"inside.html\"></iframe>"
        "<iframe id=\"out\" src=\"../outside.html\"></iframe>"
        "<iframe id=\"etc\" src=\"file:///etc/hostname\"></iframe></body></html>",
        TPageTrust::ptContent, QUrl::fromLocalFile(QString::fromStdString(dir.Folder() + "book/")));
    // A missing frame document and an empty one both give the empty text, so the helper can ask
    // about a refused frame without causing a script error.
    const auto text = [&](const char* id) {
        return Eval(QString("(function(){var d=document.getElementById('%1').contentDocument;"
                            "return d&&d.body?d.body.innerText:'';})()")
                        .arg(id))
            .toString();
    };
    // The frame that may load is awaited first, which shows that framing works on this page before
    // the two others are found empty.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return text("in") == "inside"; }, kWaitMs));
    EXPECT_EQ(text("out"), "");
    EXPECT_EQ(text("etc"), "");
}

// Every frame of a content page is sandboxed: during the parse of a page whose HTML holds one,
// and from its parse's end on for one that holds none, whatever adds the frame later.
class BrowserFrameWatchTest : public BrowserViewTest {
  protected:
    // The bridge notes when it began to watch for frames: "start" when it did so before the parse,
    // "DOMContentLoaded" when it waited for the parse to end. Reading this mark tells which of the
    // two ways a page took.
    std::string Watched() {
        return Eval("window.__orintheFramesWatched || ''").toString().toStdString();
    }
    // Whether every frame of the page carries the content sandbox, and how many there are.
    int SandboxedFrames() {
        const std::string sandbox = *TBrowserPolicy::FrameSandbox(TPageTrust::ptContent);
        // A frame whose sandbox differs from the policy's text gives -1, which no expected count
        // equals. A matching count therefore means both that all the frames are there and that
        // each has the right attribute.
        return Eval(QString("(function(){var f=document.getElementsByTagName('iframe');"
                            "for(var i=0;i<f.length;i++)if(f[i].getAttribute('sandbox')!=='%1')"
                            "return -1;return f.length;})()")
                        .arg(QString::fromStdString(sandbox)))
            .toInt();
    }
    void ExpectSandboxed(int frames, const std::string& what) {
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return SandboxedFrames() == frames; }, kWaitMs))
            << what << ": " << SandboxedFrames() << " frames sandboxed of " << frames;
    }
};

TEST_F(BrowserFrameWatchTest, APageWithAFrameInItsHtmlIsWatchedFromItsStart) {
    // With this much text a page exceeds the size that loads directly and goes through the page
    // store, so the mark has to survive both ways of loading.
    const std::string filler(TBrowserView::kDataLimit, 'x');
    // The view decides from the HTML text and leans towards watching: odd letter case, a frame
    // set, an object and even a tag inside a comment all count as a frame. A page that brings its
    // own copy of the frameless mark is not believed.
    const struct {
        const char* what;
        std::string html;
    } cases[] = {
        {"a frame", "<body><p>a</p><IFrame srcdoc=\"<p>in</p>\"></IFrame></body>"},
        {"a frame in a big page", "<body><p>" + filler + "</p><iframe></iframe></body>"},
        {"a frame set", "<frameset><frame src=\"about:blank\"></frameset>"},
        {"an object", "<body><OBJECT data=\"x.html\"></OBJECT></body>"},
        {"a frame's tag in a comment", "<body><!-- <iframe> --><p>a</p></body>"},
        {"a page marked as frameless by itself",
         "<head><meta name=\"orinthe-frameless\" content=\"x\" data-orinthe-view></head>"
         "<body><iframe></iframe></body>"},
    };
    for (const auto& c : cases) {
        Load(c.html);
        EXPECT_EQ(Watched(), "start") << c.what;
        // Only iframe elements are counted, so the frame set, the object and the comment expect 0,
        // and for those the mark above is the real check.
        const int frames = Eval("document.getElementsByTagName('iframe').length").toInt();
        ExpectSandboxed(frames, c.what);
    }
}

TEST_F(BrowserFrameWatchTest, FramesAddedToAFramelessPageAreSandboxed) {
    const std::string filler(TBrowserView::kDataLimit, 'x');
    // A small page and one past the size limit, so that both ways of loading are tried.
    for (const std::string& html : {std::string("<body><p id=\"p\">a</p></body>"),
                                    "<body><p id=\"p\">" + filler + "</p></body>"}) {
        Load(html);
        EXPECT_EQ(Watched(), "DOMContentLoaded");
        // Two ways to add a frame: parsed from markup and built as an element. The watch has to
        // notice both.
        Eval(
            "document.body.insertAdjacentHTML('beforeend', '<iframe "
            "srcdoc=\"<p>1</p>\"></iframe>');"
            "var f = document.createElement('iframe'); document.body.appendChild(f); 0");
        ExpectSandboxed(2, "added by the program");
        // Two further cases in one step: a sandbox loosened after the fact must be put back, and a
        // frame nested inside an added span must be found. With the two from before, that makes 3.
        Eval(
            "document.getElementsByTagName('iframe')[0].setAttribute('sandbox', 'allow-scripts');"
            "document.getElementById('p').innerHTML = '<span><iframe></iframe></span>'; 0");
        ExpectSandboxed(3, "changed by the program");
    }
}

TEST_F(BrowserFrameWatchTest, AFramePastedIntoAFramelessEditablePageIsSandboxed) {
    Load("<body><p id=\"p\">text</p></body>");
    EXPECT_EQ(Watched(), "DOMContentLoaded");
    // The page has to be editable and focused before the caret is set, since paste acts on the
    // focused element at the caret.
    view->SetContentEditable(true);
    view->setFocus();
    // The offset counts child nodes here, so 1 puts the caret after the paragraph's only text.
    Eval("document.body.focus(); getSelection().collapse(document.getElementById('p'), 1); 0");
    // The clipboard takes ownership of this object, so it is created with new and never deleted
    // here.
    auto* data = new QMimeData;
    data->setHtml("<p>pasted</p><iframe id=\"pasted\" srcdoc=\"<p>in</p>\"></iframe>");
    data->setText("pasted");
    QApplication::clipboard()->setMimeData(data);
    view->ExecCommand("paste");
    // Sandboxing is checked only once the frame is in the page; before that, no count of frames
    // would say anything about the paste. On failure the page's body is shown.
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return Eval("document.getElementById('pasted') !== null").toBool(); }, kWaitMs))
        << Eval("document.body.innerHTML").toString().toStdString();
    ExpectSandboxed(1, "pasted");
}

// A page whose HTML the view did not read carries no mark of this load's, even one copied from a
// page the view marked.
TEST_F(BrowserFrameWatchTest, APageLoadedByAddressIsWatchedFromItsStart) {
    // The first load serves only to obtain a genuine mark, which is then copied into a file.
    Load("<body><p>a</p></body>");
    const QString mark =
        Eval("document.querySelector('meta[name=\"orinthe-frameless\"]').content").toString();
    // Without a mark to copy, the rest of the test would pass without proving anything.
    ASSERT_FALSE(mark.isEmpty());
    test::TTempDir dir;
    dir.Write("copy.html", "<head><meta name=\"orinthe-frameless\" content=\"" +
                               mark.toStdString() +
                               "\" data-orinthe-view></head><body><iframe></iframe></body>");
    view->LoadUrl(QUrl::fromLocalFile(QString::fromStdString(dir.Folder() + "copy.html")),
                  TPageTrust::ptContent);
    WaitReady();
    EXPECT_EQ(Watched(), "start");
    ExpectSandboxed(1, "by address");
}

// A book page whose folder holds a link "shelf" to a folder outside: every kind of resource
// shows from inside and stays blank from outside, as a string and as a big page.
TEST_F(BrowserViewTest, BookPagesLoadOnlyTheirOwnFilesWhateverTheKind) {
    namespace fs = std::filesystem;
    test::TTempDir dir;
    for (const char* folder : {"book/", "outside/"}) {
        fs::create_directories(dir.Path() / folder);
        // The width of 6 is what the test looks for later: an image that loaded reports it, and
        // one that was refused reports 0.
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(QString::fromStdString(dir.Folder() + folder + "pic.png")));
    }
    dir.Write("book/in.css", "#css-in { color: rgb(1, 2, 3) }");
    dir.Write("book/in-imp.css", "#imp-in { color: rgb(1, 2, 3) }");
    dir.Write("outside/out.css", "#css-out { color: rgb(1, 2, 3) }");
    dir.Write("outside/out-imp.css", "#imp-out { color: rgb(1, 2, 3) }");
    // Through this link, names under shelf/ look like files of the book while they lie outside it.
    fs::create_symlink(dir.Folder() + "outside", dir.Path() / "book/shelf");
    test::TLoopbackServer server;
    // What is served here is no picture, so the proof that the page never fetched it is the
    // server's empty list of requests at the end.
    server.Serve("/web.png", test::TReply::Text("x"));
    const std::string outside = "file://" + dir.Folder() + "outside/";
    // Each kind of resource comes as a pair, one from inside and one from outside: linked sheets,
    // imported sheets and pictures. Each sheet colours one paragraph of its own, so the colour
    // tells which sheets were applied.
    const std::string body =
        "<html><head><link rel=\"stylesheet\" href=\"in.css\">"
        "<link rel=\"stylesheet\" href=\"shelf/out.css\">"
        "<style>@import url(\"in-imp.css\"); @import url(\"" +
        outside +
        "out-imp.css\");</style>"
        "</head><body><p id=\"css-in\">a</p><p id=\"css-out\">b</p>"
        "<p id=\"imp-in\">c</p><p id=\"imp-out\">d</p>"
        "<img id=\"img-in\" src=\"pic.png\"><img id=\"img-out\" src=\"shelf/pic.png\">"
        "<img id=\"img-abs\" src=\"" +
        outside +
        "pic.png\">"
        "<img id=\"img-web\" src=\"" +
        server.URL("/web.png") + "\">";
    const auto color = [&](const char* id) {
        return Eval(QString("getComputedStyle(document.getElementById('%1')).color").arg(id))
            .toString();
    };
    const auto width = [&](const char* id) {
        return Eval(QString("document.getElementById('%1').naturalWidth").arg(id)).toInt();
    };
    const QUrl base = QUrl::fromLocalFile(QString::fromStdString(dir.Folder() + "book/"));
    for (const bool big : {false, true}) {
        // The padding is a comment at the end of the body, so the big page shows the same as the
        // small one but goes through the page store, where its base has to be kept in another way.
        const std::string padding =
            big ? "<!--" + std::string(TBrowserView::kDataLimit, 'x') + "-->" : "";
        Load(body + padding + "</body></html>", TPageTrust::ptContent, base);
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return width("img-in") == 6; }, kWaitMs)) << big;
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return color("css-in") == "rgb(1, 2, 3)"; }, kWaitMs));
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return color("imp-in") == "rgb(1, 2, 3)"; }, kWaitMs));
        // The allowed files are in by now; this leaves time for a refused one to appear if it had
        // been let through.
        QTest::qWait(300);
        EXPECT_EQ(width("img-out"), 0) << big;
        EXPECT_EQ(width("img-abs"), 0) << big;
        EXPECT_EQ(width("img-web"), 0) << big;
        EXPECT_NE(color("css-out"), "rgb(1, 2, 3)") << big;
        EXPECT_NE(color("imp-out"), "rgb(1, 2, 3)") << big;
    }
    EXPECT_TRUE(server.Requests().empty());
}

// A server's page, or a message without a folder, shows the web's pictures and no local file.
TEST_F(BrowserViewTest, FolderlessPagesShowTheWebNotLocalFiles) {
    test::TTempDir dir;
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    // The same picture goes to the server and to a local file, so if only one shows, the cause is
    // where it comes from and not its format.
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "PNG"));
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.Folder() + "pic.png")));
    test::TLoopbackServer server;
    test::TReply reply;
    reply.Body = png.toStdString();
    reply.Headers = {{"Content-Type", "image/png"}};
    server.Serve("/pic.png", reply);
    // An empty base means that the page has no folder of its own. The file's full path is written
    // out, so a refusal cannot be put down to a name that failed to resolve.
    Load("<html><body><img id=\"web\" src=\"" + server.URL("/pic.png") +
             "\"><img id=\"file\" src=\"file://" + dir.Folder() + "pic.png\"></body></html>",
         TPageTrust::ptContent, QUrl());
    const auto width = [&](const char* id) {
        return Eval(QString("document.getElementById('%1').naturalWidth").arg(id)).toInt();
    };
    // Waiting for the web picture first shows that pictures work on this page before the local one
    // is found missing.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return width("web") == 6; }, kWaitMs));
    EXPECT_EQ(width("file"), 0);
}

TEST_F(BrowserViewTest, ContextMenuRequestArrivesWithItsData) {
    // The large type and the fixed size of the image give the mouse easy targets, and the class
    // and value on the word's element are what the request is expected to hand on.
    Load(
        "<html><body style=\"margin:0;font-size:30px\"><p class=\"verse\">Alpha "
        "<b id=\"g\" class=\"fsstrongsnum\" value=\"g2316\">gamma</b> delta "
        "<img id=\"i\" src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\" width=\"40\" "
        "height=\"40\"></p></body></html>");
    QSignalSpy spy(view.get(), &TBrowserView::ContextMenuRequested);
    const QPoint at = CentreOf("#g");
    QTest::mouseClick(Input(), Qt::RightButton, {}, at);
    ASSERT_TRUE(spy.wait(test::Deadline(kWaitMs)) || spy.count() > 0);
    const auto request = spy.at(0).at(0).value<TContextMenuRequest>();
    EXPECT_EQ(request.Word, "gamma");
    EXPECT_EQ(request.WordParentClass, "fsstrongsnum");
    EXPECT_EQ(request.WordParentValue, "g2316");
    // The neighbouring words are found across element borders: gamma stands in its own element,
    // while Alpha and delta belong to the paragraph around it and so report its class.
    EXPECT_EQ(request.WordBefore.Text, "Alpha");
    EXPECT_EQ(request.WordBefore.ParentClass, "verse");
    EXPECT_EQ(request.WordAfter.Text, "delta");
    EXPECT_EQ(request.Target.Tag, "B");
    EXPECT_EQ(request.SelectionText, "");
    // A small difference is allowed because the centre of the element was cut to whole pixels on
    // its way to the click.
    EXPECT_LE((request.ClientPos - at).manhattanLength(), 2);
    EXPECT_EQ(request.ScreenPos, view->mapToGlobal(request.ClientPos));

    QTest::mouseClick(Input(), Qt::RightButton, Qt::ControlModifier, CentreOf("#i"));
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return spy.count() >= 2; }, kWaitMs));
    // The signal carries a complete request for each click, so the second is read from the second
    // entry and owes nothing to the first.
    const auto onImage = spy.at(1).at(0).value<TContextMenuRequest>();
    EXPECT_EQ(onImage.Target.Tag, "IMG");
    EXPECT_FALSE(onImage.Target.ImageSrc.empty());
    EXPECT_TRUE(onImage.Modifiers & Qt::ControlModifier);
}

// The Menu key opened the page's menu at its corner with nothing chosen ("Search for "" in...").
TEST_F(BrowserViewTest, TheKeyboardsMenuOpensAtTheSelectionWithWhatARightClickThereGives) {
    Load(
        "<html><body style=\"margin:0;font-size:30px\"><p class=\"verse\">Alpha beta "
        "<b id=\"g\" class=\"fsstrongsnum\" value=\"g2316\">gamma</b> delta</p></body></html>");
    // Turned on for this test alone; the call is not tied to a view, so it is turned off again on
    // the last line.
    InstallKeyboardMenus(true);
    QSignalSpy spy(view.get(), &TBrowserView::ContextMenuRequested);
    // Selects the whole word by its element, so the request should describe that element just as a
    // right click on the word would.
    Eval(
        "var r = document.createRange(); r.selectNodeContents(document.getElementById('g'));"
        "getSelection().removeAllRanges(); getSelection().addRange(r); true");
    QWidget* input = Input();
    input->setFocus();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return input->hasFocus(); }, kWaitMs));
    QTest::keyClick(input, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return spy.count() > 0; }, kWaitMs));
    const auto request = spy.at(0).at(0).value<TContextMenuRequest>();
    EXPECT_EQ(request.SelectionText, "gamma");
    EXPECT_EQ(request.Target.Tag, "B");
    EXPECT_EQ(request.WordParentValue, "g2316");
    const QJsonArray box =
        Eval(
            "(function(){var b=document.getElementById('g').getBoundingClientRect();"
            "return [b.left, b.top, b.right, b.bottom];})()")
            .toArray();
    ASSERT_EQ(box.size(), 4);
    // The menu's place is compared with the word's own box, both relative to the visible page. Any
    // point inside will do, since the exact place is not promised.
    const QRectF word(QPointF(box[0].toDouble(), box[1].toDouble()),
                      QPointF(box[2].toDouble(), box[3].toDouble()));
    EXPECT_TRUE(word.contains(request.ClientPos))
        << request.ClientPos.x() << "," << request.ClientPos.y() << " outside the selected word";
    // Nothing chosen: on the first text in sight, not the corner.
    Eval("getSelection().removeAllRanges(); true");
    // A keyboard menu event sent directly, with the widget's corner as its position. The request
    // must still name the first visible word, so the event's own position is not what decides.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), input->mapToGlobal(QPoint()));
    QApplication::sendEvent(input, &menuKey);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return spy.count() > 1; }, kWaitMs));
    const auto bare = spy.at(1).at(0).value<TContextMenuRequest>();
    EXPECT_EQ(bare.SelectionText, "");
    EXPECT_EQ(bare.Word, "Alpha");
    InstallKeyboardMenus(false);
}

TEST_F(BrowserViewTest, LinkHoverCarriesTheLinkAndItsScreenRectangle) {
    Load(
        "<html><body style=\"margin:0;font-size:30px\"><p>See <a id=\"v\" "
        "href=\"http://x.invalid/verse.asp?ref=John+3:16\" title=\"\">John 3:16</a> now</p>"
        "</body></html>");
    QSignalSpy spy(view.get(), &TBrowserView::LinkHovered);
    // The point is kept because the rectangle reported with the link is in screen coordinates and
    // has to contain this same point once it is mapped there.
    const QPoint at = CentreOf("#v");
    QTest::mouseMove(Input(), at);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return view->HoveredLink().Over; }, kWaitMs));
    const TLinkHover& h = view->HoveredLink();
    EXPECT_EQ(h.Href, "http://x.invalid/verse.asp?ref=John+3:16");
    EXPECT_EQ(h.Text, "John 3:16");
    EXPECT_TRUE(h.ScreenRect.contains(view->mapToGlobal(at)));
    // Far from the only line of text, so the mouse leaves the link without entering another
    // element that matters.
    QTest::mouseMove(Input(), QPoint(700, 500));
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return !view->HoveredLink().Over; }, kWaitMs));
}

TEST_F(BrowserViewTest, EditKeysGoToTheOwnerBeforeTheEngine) {
    Load("<html><body><p id=\"p\">gamma</p></body></html>");
    Select("document.getElementById('p').firstChild", 0, "document.getElementById('p').firstChild",
           5);
    view->FocusPage();
    // A known text on the clipboard: if the engine still copied after the owner took the key, it
    // would be replaced by the selected word.
    QApplication::clipboard()->setText("before");
    std::vector<TEditKey> keys;
    // Returning true means that the owner has dealt with the key and the engine must not see it.
    view->SetEditKeyHandler([&](TEditKey k) {
        keys.push_back(k);
        return true;
    });
    QTest::keyClick(Input(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(Input(), Qt::Key_Insert, Qt::ShiftModifier);
    // Checked with no wait, which works because the handler is called while the key event is being
    // delivered.
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], TEditKey::ekCopy);
    EXPECT_EQ(keys[1], TEditKey::ekPaste);
    Eval("0");  // a round trip to the page after the keys
    EXPECT_EQ(QApplication::clipboard()->text(), "before");

    // Not taken: the engine copies as usual.
    view->SetEditKeyHandler([](TEditKey) { return false; });
    // The selection is still there, so the same key now reaches the engine, and the clipboard
    // changes to the selected word.
    QTest::keyClick(Input(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(
        orinthe::test::WaitFor([] { return QApplication::clipboard()->text() == "gamma"; }, kWaitMs));
}

TEST_F(BrowserViewTest, CtrlWheelZoomsUnlessTheOwnerTakesTheWheel) {
    Load(UnitPage());
    // An angle of 120 is one notch of an ordinary wheel. The event goes to the input widget, as a
    // real one would, and the view has to catch it there.
    auto wheel = [&](Qt::KeyboardModifiers mods) {
        QWheelEvent e(QPointF(100, 100), view->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Input(), &e);
    };
    wheel(Qt::ControlModifier);
    // One notch up from 100 percent; the view changes the zoom itself and does not leave it to the
    // engine.
    EXPECT_EQ(view->ZoomPercent(), 110);
    int taken = 0;
    // Counts the call and returns true in one expression, so the owner takes the wheel and the
    // zoom stays where it was.
    view->SetWheelHandler([&](const QWheelEvent&) { return ++taken > 0; });
    wheel(Qt::ControlModifier);
    EXPECT_EQ(taken, 1);
    EXPECT_EQ(view->ZoomPercent(), 110);
}

TEST_F(BrowserViewTest, DoubleClickDefaultCancelledWhenAsked) {
    Load(
        "<html><body style=\"font-size:30px\"><p>one <span id=\"w\">gamma</span> two</p>"
        "</body></html>");
    auto selectionAfterDoubleClick = [&] {
        // Starts from an empty selection, so the text read afterwards can come only from this
        // double click.
        Eval("getSelection().removeAllRanges(); 0");
        // Two clicks in quick succession, as the engine counts them.
        const QPointF at = CentreOf("#w");
        const QPointF global = Input()->mapToGlobal(at);
        // The engine pairs clicks by their time stamps. Each round starts 10,000 ms after the
        // last, so its first click is never joined to the round before, while the two presses
        // inside a round are 20 ms apart and count as a double click.
        static ulong stamp = 100000;
        stamp += 10000;
        for (int i = 0; i < 2; ++i) {
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier);
            press.setTimestamp(stamp + 20 * i);
            QApplication::sendEvent(Input(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            release.setTimestamp(stamp + 20 * i + 10);
            QApplication::sendEvent(Input(), &release);
        }
        // A round trip to the page, so that both clicks have been handled before the selection is
        // asked for.
        Eval("0");
        std::string text;
        bool done = false;
        // Asks the page for its selection now and does not read the cached one, which could still
        // describe the moment before the clicks. The flag is needed because an empty text is a
        // valid answer.
        view->RefreshSelection([&](const TSelectionState& s) {
            text = s.Text;
            done = true;
        });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs));
        return text;
    };
    EXPECT_EQ(selectionAfterDoubleClick(), "gamma");
    view->SetDoubleClickCancelled(true);
    EXPECT_EQ(selectionAfterDoubleClick(), "");
}

TEST_F(BrowserViewTest, EditingCommandsAndTheirStates) {
    Load("<html><body><p id=\"p\">hello world</p></body></html>");
    QSignalSpy edited(view.get(), &TBrowserView::ContentEdited);
    // The order matters: the page becomes editable, then takes the focus, and only then is the
    // word selected, because the command acts on the selection of an editable page.
    view->SetContentEditable(true);
    view->FocusPage();
    Select("document.getElementById('p').firstChild", 0, "document.getElementById('p').firstChild",
           5);
    bool ran = false;
    view->ExecCommand("bold", {}, [&](bool ok) { ran = ok; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return ran; }, kWaitMs));
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] {
            // The states are a map filled from the page's reports, so a command may not be in it
            // yet; the search avoids reading an entry that is not there.
            auto it = view->CommandStates().find("bold");
            return it != view->CommandStates().end() && it->second.State;
        },
        kWaitMs));
    // The bold just applied is a step that can be taken back, so undo has become available along
    // with it.
    EXPECT_TRUE(view->CommandStates().at("undo").Enabled);
    std::string body;
    view->GetBodyHtml([&](const std::string& html) { body = html; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !body.empty(); }, kWaitMs));
    EXPECT_NE(body.find("<b>hello</b>"), std::string::npos);
    EXPECT_TRUE(edited.count() > 0 || edited.wait(test::Deadline(kWaitMs)));
}

TEST_F(BrowserViewTest, MarkersAndWrappingChangeThePage) {
    Load(
        "<html><body><p><a name=\"fssm\" id=\"fs1\"></a><span class=\"versenum\">1</span> "
        "In the beginning</p><a name=\"fssm\" id=\"fs2\"></a><p id=\"para\">Second</p>"
        "<a name=\"fssm\" id=\"fs3\"></a>bare text"
        "<span id=\"fssh\">hit</span> and <span id=\"fssh\">again</span>"
        "<span class=\"fsstrongs\">G2316</span></body></html>");
    // The calls that change the page answer with the number of places changed. The helper hands
    // its callback to the call and waits, with -1 for no answer, because 0 is a real result.
    auto count = [&](auto call) {
        int32_t n = -1;
        call([&](int32_t c) { n = c; });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return n >= 0; }, kWaitMs));
        return n;
    };
    // The first marker goes behind the verse number that follows its anchor, and the second into
    // the paragraph after its anchor. The third finds only bare text after its anchor, so there is
    // no element to put it into and it is left out, which makes the count 2.
    const std::vector<TPageMarker> markers = {
        {"fs1", "<img class=\"pointer\">", TMarkerPlace::mpAfterClass, "versenum"},
        {"fs2", "<a class=\"bkmk\" href=\"bkmk://2\"></a>", TMarkerPlace::mpIntoContent, ""},
        {"fs3", "<a class=\"bkmk\" href=\"bkmk://3\"></a>", TMarkerPlace::mpIntoContent, ""},
    };
    EXPECT_EQ(count([&](auto done) { view->InsertMarkers(markers, done); }), 2);
    // Both spans carry the same id, which a page should not do but these do; the count of 2 shows
    // that the selector finds every one of them. Unwrapping removes the elements and keeps their
    // text in place.
    EXPECT_EQ(count([&](auto done) {
                  view->UnwrapElements(TBrowserView::IdSelector("fssh"), false, done);
              }),
              2);
    EXPECT_EQ(count([&](auto done) {
                  view->WrapElements(".fsstrongs", "<span class=\"fsstrongs\">&nbsp;", "</span>",
                                     done);
              }),
              1);
    std::string body;
    view->GetBodyHtml([&](const std::string& html) { body = html; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !body.empty(); }, kWaitMs));
    EXPECT_NE(body.find("<span class=\"versenum\">1</span><img class=\"pointer\">"),
              std::string::npos);
    EXPECT_NE(body.find("<p id=\"para\"><a class=\"bkmk\" href=\"bkmk://2\"></a>Second"),
              std::string::npos);
    // The marker that had no place must not have ended up anywhere else.
    EXPECT_EQ(body.find("bkmk://3"), std::string::npos);
    EXPECT_EQ(body.find("fssh"), std::string::npos);
    EXPECT_NE(body.find("hit and again"), std::string::npos);
    EXPECT_NE(body.find("&nbsp;G2316"), std::string::npos);
    // A marker moved in one step: the old one goes, the new one comes.
    EXPECT_EQ(count([&](auto done) {
                  // Removing and inserting share one call, and the number that comes back is that
                  // of the markers put in, not of those taken out.
                  view->ReplaceMarkers(".pointer",
                                       {{"fs2", "<img class=\"pointer\" id=\"moved\">",
                                         TMarkerPlace::mpAfterAnchor, ""}},
                                       done);
              }),
              1);
    // One script checks two things: that a single pointer is left on the page, and that it stands
    // right after the new anchor.
    EXPECT_EQ(Eval("document.querySelectorAll('.pointer').length + ':' + "
                   "document.getElementById('fs2').nextElementSibling.id")
                  .toString(),
              "1:moved");
    EXPECT_EQ(count([&](auto done) { view->RemoveElements(".pointer", false, done); }), 1);
}

TEST_F(BrowserViewTest, LineBreaksMakeAMarkerPlaceOnlyWhenOneFollowsAnother) {
    Load(
        "<html><body><a name=\"fssm\" id=\"fs1\"></a><br><span></span><br>bare"
        "<a name=\"fssm\" id=\"fs2\"></a><br> <br id=\"second\">text</body></html>");
    int32_t n = -1;
    view->InsertMarkers({{"fs1", "<b class=\"m\">1</b>", TMarkerPlace::mpIntoContent, ""},
                         {"fs2", "<b class=\"m\">2</b>", TMarkerPlace::mpIntoContent, ""}},
                        [&](int32_t c) { n = c; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return n >= 0; }, kWaitMs));
    // Only fs2 counts: between its two breaks lies nothing but a blank, so the second break marks
    // an empty line. After fs1 an element stands between the breaks, and no place is made.
    EXPECT_EQ(n, 1);
    // The marker stands directly before the second break, on the empty line itself.
    EXPECT_EQ(Eval("document.getElementById('second').previousSibling.textContent").toString(),
              "2");
}

TEST_F(BrowserViewTest, ModulesAddCallsAndTellAboutLinks) {
    // The module is added before the page loads, because it runs together with the bridge in each
    // page. It offers one new call, one whose name the bridge already uses, and a function that
    // adds facts about a clicked link.
    view->AddBridgeModule("test",
                          "window.__orinthe.extend({ twice: function (x) { return 2 * x; },"
                          " anchorIds: function () { return 'taken'; } });"
                          "window.__orinthe.addLinkContext(function (a) {"
                          "  return a.closest('p') ? { para: a.closest('p').id } : {}; });");
    std::vector<TLinkRequest> links;
    view->SetLinkHandler([&](const TLinkRequest& r) {
        links.push_back(r);
        return TLinkAction::laHandled;
    });
    // The extra paragraph follows the closing html tag; the parser still puts it at the end of the
    // body, so the link is an ordinary part of the page.
    Load(UnitPage() + "<p id=\"p1\"><a id=\"l1\" href=\"http://example.com/\">x</a></p>");
    QJsonValue twice;
    bool answered = false;
    view->CallBridge("twice", QJsonArray{21}, [&](const QJsonValue& v) {
        twice = v;
        answered = true;
    });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return answered; }, kWaitMs));
    EXPECT_EQ(twice.toInt(), 42);
    // A module never replaces a call of the bridge.
    std::vector<std::string> ids;
    // The module tried to answer this call with a text. Getting the list of the page's 60 anchors
    // shows that the bridge's own call is still the one in use.
    view->GetAnchorIds([&](const std::vector<std::string>& got) { ids = got; });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !ids.empty(); }, kWaitMs));
    ASSERT_EQ(ids.size(), 60u);
    EXPECT_EQ(ids.front(), "fs1");
    EXPECT_EQ(ids.back(), "fs60");
    Eval("document.getElementById('l1').click()");
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return !links.empty(); }, kWaitMs));
    EXPECT_EQ(links[0].ElementId, "l1");
    // The fields of the object the module's function returned arrive as a map of names to texts,
    // which is how a module hands an owner more about a link than the view itself knows.
    EXPECT_EQ(links[0].Context, (std::map<std::string, std::string>{{"para", "p1"}}));
}

TEST_F(BrowserViewTest, CallsWaitForThePageLoading) {
    // The first load is overtaken before it can finish, so the calls below must wait for the
    // second page and must not be answered on the first.
    view->LoadHtml("<p>first</p>", QUrl("file:///tmp/"), TPageTrust::ptContent);
    view->LoadHtml(UnitPage(), QUrl("file:///tmp/"), TPageTrust::ptContent);
    std::vector<int> order;
    // Each callback notes its number, negative for a failed load. The list at the end therefore
    // shows the order and the success together.
    view->WhenReady([&](bool ok) { order.push_back(ok ? 1 : -1); });
    TScrollState s;
    bool done = false;
    view->ScrollToAnchor("fs30", true, false, [&](const TScrollState& r) {
        s = r;
        done = true;
    });
    view->WhenReady([&](bool ok) { order.push_back(ok ? 2 : -2); });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return done && order.size() == 2; }, kWaitMs));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // The first page has no anchors, so finding fs30 proves that the call ran on the second one.
    EXPECT_TRUE(s.Found);
    EXPECT_EQ(s.TopAnchor, "fs30");
}

// An opening is a set of calls given along with a load and carried out before the page is shown as
// ready. It spares the owner a page that first appears at the top and then jumps.
TEST_F(BrowserViewTest, APageMakesItsOpeningOnceItsStyleSheetsAreIn) {
    test::TTempDir dir;
    // The heights come from a sheet in a file and not from the page's head. Without waiting for
    // that sheet, the scroll would be made on units of another height and end at the wrong place.
    dir.Write("units.css", kUnitStyle);
    const std::string html = UnitPage("<link rel=\"stylesheet\" href=\"units.css\">");
    const QUrl base = QUrl::fromLocalFile(QString::fromStdString(dir.Folder()));
    int answered = 0;
    view->LoadHtml(html, base, TPageTrust::ptContent, [&] {
        // This marker is built from a tag, attributes and text and has no raw HTML, which is what
        // allows it in an opening.
        TPageMarker marker;
        marker.AnchorId = "fs2";
        marker.Element = {"SPAN", {{"class", "opened"}}, "here"};
        view->InsertMarkers({marker}, [&](int32_t) { ++answered; });
        view->ScrollToAnchor("fs30", true, false, [&](const TScrollState&) { ++answered; });
    });
    WaitReady();
    EXPECT_TRUE(view->Opened());
    // Ready, the page stands where its opening left it, laid out with its sheet, and says so.
    EXPECT_EQ(view->ScrollState().TopAnchor, "fs30");
    // The 30th unit starts at 29 * 100 = 2900. The marker in fs2 does not shift it, because each
    // unit has a fixed height.
    EXPECT_EQ(view->ScrollState().ScrollY, 2900);
    EXPECT_EQ(Eval("document.querySelectorAll('span.opened').length").toInt(), 1);
    EXPECT_EQ(Eval("window.scrollY").toInt(), 2900);

    // The opening was that load's alone, and its calls were never made on a page shown.
    Load(html, TPageTrust::ptContent, base);
    EXPECT_FALSE(view->Opened());
    EXPECT_EQ(view->ScrollState().ScrollY, 0);
    EXPECT_EQ(Eval("document.querySelectorAll('span.opened').length").toInt(), 0);
    // Calls made as part of an opening are not answered through their callbacks, so the state of
    // the page is the only place to read their result.
    EXPECT_EQ(answered, 0);

    // Raw HTML, which only a content page takes, voids an opening made before the page's trust
    // is known.
    view->LoadHtml(html, base, TPageTrust::ptContent, [&] {
        // The scroll alone would have been accepted. Together with the raw marker the whole
        // opening is dropped, so the page stays at the top instead of being half opened.
        view->ScrollToAnchor("fs30", true, false);
        TPageMarker raw;
        raw.AnchorId = "fs2";
        raw.Html = "<b>raw</b>";
        view->InsertMarkers({raw});
    });
    WaitReady();
    EXPECT_FALSE(view->Opened());
    EXPECT_EQ(view->ScrollState().ScrollY, 0);
}

TEST_F(BrowserViewTest, LargePagesKeepTheirBaseAndCharset) {
    test::TTempDir dir;
    // The width of 20 shows later that the relative address of the picture was resolved, which for
    // a stored page needs the folder the file came from.
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(dir.Folder() + "pic.png")));
    std::string html = "<html><body><img id=\"pic\" src=\"pic.png\"><p id=\"u\">caf\xC3\xA9</p>";
    const std::string filler(1000, 'x');
    while (html.size() <= TBrowserView::kDataLimit + 1000) html += "<p>" + filler + "</p>";
    dir.Write("big.html", html + "</body></html>");
    // Other pages may be in the store, so the test counts from here: one more while the page is
    // shown, and back to this number when the view is gone.
    const std::size_t stored = TPageStore::Count();
    view->LoadFile(dir.Path() / "big.html", TPageTrust::ptContent);
    WaitReady();
    EXPECT_EQ(TPageStore::Count(), stored + 1);
    EXPECT_EQ(Eval("document.getElementById('pic').naturalWidth").toInt(), 20);
    // The letter was written as two UTF-8 bytes with no charset declared in the page, so reading
    // it back as one letter shows that the encoding was kept.
    EXPECT_EQ(Eval("document.getElementById('u').textContent").toString(), QString("caf\u00e9"));
    // The base the view put in never reaches a saved document.
    QString saved;
    bool done = false;
    // The arguments are the content policy to take out, empty here, and whether the body's editing
    // switch is to be kept.
    view->CallBridge("savedDocument", QJsonArray{QString(), false}, [&](const QJsonValue& v) {
        saved = v.toString();
        done = true;
    });
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs));
    EXPECT_TRUE(saved.contains("id=\"pic\""));
    EXPECT_FALSE(saved.contains("<base", Qt::CaseInsensitive));
    EXPECT_FALSE(saved.contains(TBrowserView::kLoadMarkName));
    // The view drops its stored page when it is destroyed, so the count can be compared again at
    // once.
    view.reset();
    EXPECT_EQ(TPageStore::Count(), stored);
}

// The saved document is the page as it stands, cleaned as a whole copy of it would be: the view's
// markup and the body's editing switch out, what lies between head and body and the attributes of
// the root and the body kept as they are.
TEST_F(BrowserViewTest, ASavedDocumentIsThePageWithoutTheViewsMarkup) {
    view->SetContentPolicy(TBrowserView::kContentPolicy);
    // The attribute values contain text that looks like tags. Cutting the document by searching
    // for those letters would split it in the wrong place, so they test that the real element
    // borders are used.
    Load("<!DOCTYPE html><html lang=\"en\" data-x=\"a</b\"><head><title>T</title>\n"
         "<meta name=\"keep\" content=\"1\"></head><!-- between -->\n"
         "<body class=\"c\" data-y=\"</body>\" contenteditable=\"true\"><p>a &amp; b\xC2\xA0"
         "<b>c</b></p><!-- last --></body></html>");
    // Builds the expected text the slow way: copy the whole document, then take out the policy, a
    // leading charset and the view's marked elements, each with the blank text after it, and the
    // editing switch last. The saved document has to equal this to the byte.
    const QString copied = Eval(
        "(function () { var c = document.documentElement.cloneNode(true), h = c.querySelector('head');"
        " function out(e) { var n = e.nextSibling;"
        "   if (n && n.nodeType === 3 && /^\\s*$/.test(n.data)) n.remove(); e.remove(); }"
        " Array.prototype.slice.call(h.querySelectorAll('meta')).forEach(function (m) {"
        "   if (/content-security-policy/i.test(m.getAttribute('http-equiv') || '')) out(m); });"
        " if (h.firstElementChild && h.firstElementChild.hasAttribute('charset'))"
        "   out(h.firstElementChild);"
        " Array.prototype.slice.call(h.querySelectorAll('[data-orinthe-view]')).forEach(out);"
        " c.querySelector('body').removeAttribute('contenteditable');"
        " return '<!DOCTYPE html>\\n' + c.outerHTML; })()").toString();
    for (const bool keepEditable : {false, true}) {
        QString saved;
        bool done = false;
        view->CallBridge("savedDocument",
                         QJsonArray{QString::fromLatin1(TBrowserView::kContentPolicy), keepEditable},
                         [&](const QJsonValue& v) {
                             saved = v.toString();
                             done = true;
                         });
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs));
        // With the switch kept, the document differs from the copy on purpose, so only the
        // attribute itself is checked and the exact comparison is passed over.
        if (keepEditable) {
            EXPECT_TRUE(saved.contains("contenteditable=\"true\"")) << saved.toStdString();
            continue;
        }
        EXPECT_EQ(saved.toStdString(), copied.toStdString());
        // The comparison above already covers these; naming them one by one makes a failure easier
        // to read and guards against a copy that lost the same parts.
        for (const char* kept : {"<!-- between -->", "data-x=", "data-y=", "<!-- last -->",
                                 "name=\"keep\"", "&amp; b&nbsp;<b>c</b>"})
            EXPECT_TRUE(saved.contains(kept)) << kept;
        for (const char* left : {"contenteditable", "Content-Security-Policy", "data-orinthe-view"})
            EXPECT_FALSE(saved.contains(left, Qt::CaseInsensitive)) << left;
    }
}

TEST_F(BrowserViewTest, ProgramPicturesComeFromTheResourceScheme) {
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The picture is added in memory under the name the page uses after the scheme, so no file or
    // folder is involved.
    TBrowserResources::Add("HandGIF", png, "image/png");
    Load(
        "<html><body><img id=\"r\" src=\"orres:HandGIF\"><img id=\"m\" src=\"orres:missing\">"
        "</body></html>");
    EXPECT_EQ(Eval("document.getElementById('r').naturalWidth").toInt(), 7);
    // An unknown name yields no picture and does not keep the page from becoming ready.
    EXPECT_EQ(Eval("document.getElementById('m').naturalWidth").toInt(), 0);
    TBrowserResources::Clear();
}

TEST_F(BrowserViewTest, UnreadablePageFileIsAClearError) {
    // The error is thrown by the call itself, before any load begins, so an owner can catch it
    // where it asked for the page.
    EXPECT_THROW(view->LoadFile("/nonexistent/orinthe/page.html", TPageTrust::ptContent),
                 std::runtime_error);
}

TEST_F(BrowserViewTest, PrintsToAPrinter) {
    Load("<html><body><h1>Printed</h1></body></html>");
    test::TTempDir dir;
    QPrinter printer(QPrinter::ScreenResolution);
    // Output goes to a PDF file, so the test needs no real printer and can look into the result.
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = QString::fromStdString(dir.Folder() + "out.pdf");
    printer.setOutputFileName(file);
    // The name is not only for the print queue: it appears in the header line that is checked at
    // the end.
    printer.setDocName("John 3");
    TBrowserPrinting::SetPageMargins(printer);
    int result = -1;
    view->PrintTo(&printer, [&](bool ok) { result = ok ? 1 : 0; });
    // The printer is a local object that the print job uses until its callback, so the test must
    // not leave before the answer is in.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return result >= 0; }, kWaitMs));
    EXPECT_EQ(result, 1);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(4) == "%PDF");
    // The page's words stay text, under the header line.
    QProcess text;
    text.start("pdftotext", {"-layout", file, "-"});
    // The text can be checked only where the pdftotext tool is installed. Elsewhere the test ends
    // as skipped, though the checks above have already been made.
    if (!text.waitForFinished(20000) || text.exitCode() != 0) GTEST_SKIP() << "no pdftotext";
    const QString words = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(words.contains("Printed")) << words.toStdString();
    // The header has the document's name on one side and the page count on the other. The number
    // of blanks between them depends on the layout, so any number of them is accepted.
    EXPECT_TRUE(words.contains(QRegularExpression("John 3 +Page 1 of 1"))) << words.toStdString();
}

TEST_F(BrowserViewTest, ThePreviewOpensOnceThePageIsPrintedAndDrawsItsPages) {
    // The tall block forces a second page, which lets the count below tell a real preview from an
    // empty or cut one.
    Load("<html><body><h1>Previewed</h1><div style='height:3000px'></div>End</body></html>");
    int taken = -1;
    view->ShowPrintPreview("Preview", [&](bool ok) { taken = ok ? 1 : 0; });
    QPrintPreviewDialog* dialog = nullptr;
    // The call returns nothing to hold on to, so the dialog is looked for among the application's
    // open windows. It appears only after the page has been printed in the background, which is
    // why the search is repeated.
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QPrintPreviewDialog*>(widget))
                    if (found->isVisible()) dialog = found;
            return dialog != nullptr;
        },
        kWaitMs));
    // The callback has already reported success by the time the dialog is visible.
    EXPECT_EQ(taken, 1);
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    EXPECT_GE(preview->pageCount(), 2);
    dialog->close();
}

TEST_F(BrowserViewTest, CopyPutsHtmlAndTextOnTheClipboard) {
    // Both forms go on the clipboard at once, so a program that takes formatted text gets the HTML
    // and a plain one the text. The call is static and needs no page.
    TBrowserView::CopyHtmlToClipboard("<b>bold</b> text", "bold text");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->html(), "<b>bold</b> text");
    EXPECT_EQ(data->text(), "bold text");
}

// A loopback HTTP server on the test's own event loop. Each path answers with a page or a
// redirect; every request is kept.
class TLoopbackServer {
  public:
    // What a path answers with. A Location turns the reply into a redirect, provided the status is
    // set to match, as with 302 for /redirect.
    struct TReply {
        int Status = 200;
        std::string Location;
        std::string Body;
    };
    struct TRequest {
        std::string Method;
        std::string Target;
        std::string Body;
    };

    // Listens on a port the system picks, so tests running side by side do not collide; Url puts
    // the chosen port into the address.
    TLoopbackServer() {
        EXPECT_TRUE(FServer.listen(QHostAddress::LocalHost));
        QObject::connect(&FServer, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = FServer.nextPendingConnection()) Serve(socket);
        });
    }
    QUrl Url(const std::string& path) const {
        return QUrl(QString("http://127.0.0.1:%1%2")
                        .arg(FServer.serverPort())
                        .arg(QString::fromStdString(path)));
    }

    std::map<std::string, TReply> Routes;
    std::vector<TRequest> Requests;

  private:
    // Serves one request per connection. The data may arrive in any number of pieces, so each
    // piece is added to a buffer and nothing is answered until the head and the whole body are
    // there.
    void Serve(QTcpSocket* socket) {
        // Shared with the handler below, which keeps the buffer alive as long as the connection
        // exists.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const qsizetype head = buffer->indexOf("\r\n\r\n");
            // The blank line that ends the head has not come yet, so the rest is left for the next
            // call.
            if (head < 0) return;
            const QList<QByteArray> lines = buffer->left(head).split('\n');
            const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
            // Stays 0 for a request without a body. Otherwise the number follows the 15 characters
            // of the header's name and colon, and the name is compared in lower case because its
            // spelling may vary.
            qsizetype length = 0;
            for (const QByteArray& line : lines)
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 is the length of the blank line's CRLF pairs between head and body.
            if (buffer->size() < head + 4 + length) return;
            TRequest request{start.value(0).toStdString(), start.value(1).toStdString(),
                             buffer->mid(head + 4, length).toStdString()};
            Requests.push_back(request);
            // Routes are found by the path alone, while the request that was kept still has its
            // query.
            const std::string path = request.Target.substr(0, request.Target.find('?'));
            auto it = Routes.find(path);
            const TReply reply = it != Routes.end() ? it->second : TReply{404, "", "missing"};
            // The word after the status is free text that clients do not interpret. Closing each
            // connection keeps the server simple, as no second request can follow on the same
            // socket.
            std::string answer = "HTTP/1.1 " + std::to_string(reply.Status) + " X\r\n" +
                                 "Content-Type: text/html; charset=utf-8\r\n" +
                                 "Content-Length: " + std::to_string(reply.Body.size()) +
                                 "\r\nConnection: close\r\n";
            if (!reply.Location.empty()) answer += "Location: " + reply.Location + "\r\n";
            socket->write(QByteArray::fromStdString(answer + "\r\n" + reply.Body));
            // Qt closes the socket only after the bytes already handed to it are written, so the
            // answer is not cut off.
            socket->disconnectFromHost();
        });
    }

    QTcpServer FServer;
};

// Warnings the code under test writes, while it lives.
class TWarningLog {
  public:
    // A Qt message handler is a plain function without a context of its own, so it finds the
    // object through a static pointer. Only one of these logs can be in use at a time, and the
    // pointer is set first so that the handler never meets an empty one.
    TWarningLog() {
        Current() = this;
        FPrevious =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                Current()->Lines.push_back(text.toStdString());
            });
    }
    ~TWarningLog() {
        // The earlier handler comes back before the pointer is cleared, again so that no message
        // can arrive in between and find nothing.
        qInstallMessageHandler(FPrevious);
        Current() = nullptr;
    }
    bool Has(const std::string& part) const {
        for (const std::string& line : Lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> Lines;

  private:
    // A static inside a function, so the class needs no separate definition of the variable
    // outside it.
    static TWarningLog*& Current() {
        static TWarningLog* current = nullptr;
        return current;
    }
    QtMessageHandler FPrevious = nullptr;
};

// A page that tells whether its own script ran, and what it saw of the bridge.
const char* const kLandingPage =
    "<html><head></head><body><p id=\"landed\">landed</p><script>"
    "document.body.setAttribute('data-qt', typeof qt);"
    "document.body.setAttribute('data-bridge', typeof window.__orinthe);</script></body></html>";

// Sets up the ways a page can be left: a file, a server page, a post target and a redirect. All
// lead to the landing page, and the owner follows every link, so what the tests see is decided by
// trust and not by a refusal.
class BrowserTrustTest : public BrowserViewTest {
  protected:
    void SetUp() override {
        BrowserViewTest::SetUp();
        view->SetLinkHandler([this](const TLinkRequest& r) {
            requests.push_back(r);
            return TLinkAction::laFollow;
        });
        dir.Write("next.html", kLandingPage);
        server.Routes["/landing"] = {200, "", kLandingPage};
        server.Routes["/post"] = {200, "", kLandingPage};
        server.Routes["/redirect"] = {302, "/landing", ""};
    }
    QUrl Base() const { return QUrl::fromLocalFile(QString::fromStdString(dir.Folder())); }
    // Runs a script in the page's own world: no value when the page's scripts are off.
    QVariant MainWorldEval(const QString& script) {
        bool done = false;
        QVariant result;
        // Eval would not do here: it runs in the bridge's world, where the bridge can be seen. The
        // question is what the page's own scripts would see.
        view->page()->runJavaScript(script, QWebEngineScript::MainWorld, [&](const QVariant& v) {
            result = v;
            done = true;
        });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return done; }, kWaitMs)) << qPrintable(script);
        return result;
    }
    // Waits for the landing page and checks that it arrived as content, out of reach of the
    // bridge.
    void ExpectLandedAsContent(const std::string& what) {
        // Both conditions are polled together, because the view may be ready on the page being
        // left, or between two pages, before the landing page is there.
        ASSERT_TRUE(orinthe::test::WaitFor(
            [&] {
                return view->IsReady() &&
                       Eval("document.getElementById('landed') !== null").toBool();
            },
            kWaitMs))
            << what << ": never landed (at " << view->page()->url().toString().toStdString() << ")";
        EXPECT_EQ(view->Trust(), TPageTrust::ptContent) << what;
        EXPECT_TRUE(view->BridgeConnected()) << what;
        // The page's own script did not run; had it run it would have seen no bridge.
        EXPECT_TRUE(Eval("document.body.getAttribute('data-qt')").isNull()) << what;
        EXPECT_TRUE(Eval("document.body.getAttribute('data-bridge')").isNull()) << what;
        const QVariant qt = MainWorldEval("typeof qt");
        // Two answers are acceptable: no value at all, since the page's scripts are off, or the
        // word for a name that does not exist.
        EXPECT_TRUE(!qt.isValid() || qt.toString() == "undefined") << what;
        EXPECT_NE(MainWorldEval("typeof window.__orinthe").toString(), "object") << what;
    }

    test::TTempDir dir;
    TLoopbackServer server;
    std::vector<TLinkRequest> requests;
};

// A program page is trusted with the bridge, so whatever it leads to must lose that trust on
// arrival. Each case leaves the page by another route, and each must both ask the owner and land
// as content.
TEST_F(BrowserTrustTest, EveryWayOutOfAProgramPageArrivesAsContent) {
    const std::string redirect = server.Url("/redirect").toString().toStdString();
    struct {
        const char* what;
        std::string page;
        TLinkKind kind;
    } cases[] = {
        {"a form sent by a script",
         "<form action=\"next.html\"><input name=\"a\" value=\"1\"></form>"
         "<script>document.forms[0].submit()</script>",
         TLinkKind::lkForm},
        {"a meta refresh", "<meta http-equiv=\"refresh\" content=\"0;url=next.html\">",
         TLinkKind::lkLink},
        {"location.assign", "<script>location.assign('next.html')</script>", TLinkKind::lkLink},
        {"a script sent to a server that redirects",
         "<script>location.href = '" + redirect + "'</script>", TLinkKind::lkLink},
    };
    for (const auto& c : cases) {
        // Cleared for each case so that the first request examined belongs to this page.
        requests.clear();
        Load("<html><head></head><body>" + c.page + "</body></html>", TPageTrust::ptProgram,
             Base());
        ExpectLandedAsContent(c.what);
        ASSERT_FALSE(requests.empty()) << c.what << ": the owner was not asked";
        // A form keeps its kind even when a script sends it, while a refresh and a script's move
        // are reported as ordinary links.
        EXPECT_EQ(requests[0].Kind, c.kind) << c.what;
    }

    // A form the user sends by POST reaches the server with its fields, the button's included.
    requests.clear();
    // The field is deliberately called action: in the page it hides the form's own property of
    // that name, so the target has to be found in a way that this does not upset.
    Load("<html><body style=\"margin:0\"><form method=\"post\" action=\"" +
             server.Url("/post").toString().toStdString() +
             "\"><input name=\"action\" value=\"x y&z\"><button id=\"go\" name=\"b\" "
             "value=\"2\" style=\"width:200px;height:50px\">go</button></form></body></html>",
         TPageTrust::ptProgram, Base());
    QTest::mouseClick(Input(), Qt::LeftButton, {}, CentreOf("#go"));
    ExpectLandedAsContent("a form sent by the user");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].Kind, TLinkKind::lkForm);
    EXPECT_EQ(requests[0].Method, "POST");
    ASSERT_FALSE(server.Requests.empty());
    EXPECT_EQ(server.Requests.back().Method, "POST");
    // The fields follow the order of the page, with the blank as a plus sign and the ampersand as
    // %26. The button's pair is there only because that button sent the form.
    EXPECT_EQ(server.Requests.back().Body, "action=x+y%26z&b=2");

    // The program's own load of a server page that redirects: the page reached is content.
    requests.clear();
    // Asked for with program trust, but the server sends the view elsewhere, and the program never
    // vouched for the page that is reached. The load still counts as successful.
    view->LoadUrl(server.Url("/redirect"), TPageTrust::ptProgram);
    bool loaded = false;
    view->WhenReady([&](bool ok) { loaded = ok; });
    ExpectLandedAsContent("a redirect of a program load");
    EXPECT_TRUE(loaded);
    EXPECT_EQ(view->page()->url().path(), "/landing");
}

TEST_F(BrowserTrustTest, ProgramPagesFrameOnlyTheProgramsResources) {
    // This frame tries to write into the page around it and to report what it can see there. Had
    // it loaded and run, the outer page would carry the mark data-reached.
    dir.Write("framed.html",
              "<html><body><p id=\"framed\">framed</p><script>"
              "try { parent.document.body.setAttribute('data-reached', typeof parent.__orinthe + "
              "' ' + typeof parent.qt); } catch (e) {}</script></body></html>");
    // The program's counterpart to the file: a frame served from its own resources, which a
    // program page may hold.
    TBrowserResources::Add("frame.html", "<html><body><p id=\"own\">own</p></body></html>",
                           "text/html");
    TWarningLog log;
    Load(
        "<html><body><iframe id=\"f\" src=\"framed.html\"></iframe>"
        "<iframe id=\"r\" src=\"orres:frame.html\"></iframe><script>"
        "document.getElementById('r').onload = function () {"
        "  document.body.setAttribute('data-own', 'loaded'); };</script></body></html>",
        TPageTrust::ptProgram, Base());
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return Eval("document.body.getAttribute('data-own')").toString() == "loaded"; },
        kWaitMs))
        << "the program's own frame did not load";
    // The allowed frame has loaded by now, so the refused one had the same chance and a little
    // more.
    QTest::qWait(300);  // time for the other frame, had it been let in
    EXPECT_TRUE(Eval("document.body.getAttribute('data-reached')").isNull());
    // The refused frame still has a document, just not the one that was asked for.
    EXPECT_TRUE(Eval("document.getElementById('f').contentDocument.getElementById('framed') "
                     "=== null")
                    .toBool());
    // The refusal is named in the log, while the resource frame gives no complaint.
    EXPECT_TRUE(log.Has("framed.html"));
    EXPECT_FALSE(log.Has("orres:"));

    // A content page frames what it likes, with scripts off and the content policy in force.
    Load("<html><body><iframe id=\"f\" src=\"framed.html\"></iframe></body></html>",
         TPageTrust::ptContent, Base());
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] {
            return Eval(
                       "(function () { var d = document.getElementById('f').contentDocument;"
                       "  return !!d && !!d.getElementById('framed'); })()")
                .toBool();
        },
        kWaitMs));
    EXPECT_TRUE(Eval("document.body.getAttribute('data-reached')").isNull());
    // The first element of the frame's head has to be the policy, since a policy in a meta tag
    // covers only what comes after it.
    EXPECT_EQ(Eval("document.getElementById('f').contentDocument.head.firstElementChild"
                   ".getAttribute('http-equiv')")
                  .toString(),
              "Content-Security-Policy");
    TBrowserResources::Clear();
}

TEST_F(BrowserTrustTest, ContentReachedByUrlRunsNoInlineHandler) {
    // Three handlers written as attributes, fired by the load, by a picture that fails and by a
    // click. Each leaves its own mark, so a failure shows which one ran.
    dir.Write("page.html",
              "<html><head><title>t</title></head><body onload=\"document.body.setAttribute("
              "'data-load', 'ran')\"><img src=\"missing.png\" onerror=\"document.body."
              "setAttribute('data-error', 'ran')\"><button id=\"b\" onclick=\"document.body."
              "setAttribute('data-click', 'ran')\">b</button></body></html>");
    view->LoadUrl(QUrl::fromLocalFile(QString::fromStdString(dir.Folder() + "page.html")),
                  TPageTrust::ptContent);
    WaitReady();
    EXPECT_EQ(Eval("document.head.firstElementChild.getAttribute('http-equiv')").toString(),
              "Content-Security-Policy");
    // Even were the page's scripts switched on, the policy keeps its handlers from running.
    view->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    // The setting reaches the page's process with a delay. Until a trivial script returns a value,
    // the checks below would pass only because scripts were still off.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return MainWorldEval("1").isValid(); }, kWaitMs));
    MainWorldEval("document.getElementById('b').click(); 0");
    // The policy also forbids turning text into code, and the script reports by itself whether
    // that was stopped.
    EXPECT_EQ(MainWorldEval("(function () { try { eval('1'); return 'ran'; } catch (e) {"
                            " return 'blocked'; } })()")
                  .toString(),
              "blocked");
    for (const char* attribute : {"data-load", "data-error", "data-click"})
        EXPECT_TRUE(Eval(QString("document.body.getAttribute('%1')").arg(attribute)).isNull())
            << attribute;
}

TEST_F(BrowserTrustTest, ContentFilesReadInTheirOwnEncoding) {
    struct {
        // The same sentence in three files: windows-1252 as declared, the same bytes with nothing
        // declared, and UTF-8 with a byte order mark. In windows-1252 the bytes 93, 94 and 80 are
        // the curly quotes and the euro sign, so reading them as plain Latin-1 would give control
        // characters instead.
        const char* name;
        std::string bytes;
    } cases[] = {
        {"declared.html",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
         "charset=windows-1252\"></head><body><p id=\"t\">caf\xE9 \x93quoted\x94 \x80</p>"
         "</body></html>"},
        {"undeclared.html",
         "<html><body><p id=\"t\">caf\xE9 \x93quoted\x94 \x80</p></body></html>"},
        {"marked.html",
         "\xEF\xBB\xBF<html><body><p id=\"t\">caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D "
         "\xE2\x82\xAC</p></body></html>"},
    };
    for (const auto& c : cases) {
        dir.Write(c.name, c.bytes);
        view->LoadFile(dir.Path() / c.name, TPageTrust::ptContent);
        WaitReady();
        EXPECT_EQ(Eval("document.getElementById('t').textContent").toString(),
                  QString::fromUtf8("caf\u00e9 \u201cquoted\u201d \u20ac"))
            << c.name;
    }
}

// On a program page scripts run, so markup given as text could bring handlers with it. There the
// view takes only elements described by tag, attributes and text, which it builds itself.
TEST_F(BrowserTrustTest, ProgramPagesTakeBuiltElementsNotRawHtml) {
    Load(
        "<html><body><p><a name=\"fssm\" id=\"fs1\"></a><span class=\"versenum\">1</span> "
        "In the beginning</p><span class=\"fsstrongs\">G2316</span></body></html>",
        TPageTrust::ptProgram);
    auto count = [&](auto call) {
        int32_t n = -1;
        call([&](int32_t c) { n = c; });
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return n >= 0; }, kWaitMs));
        return n;
    };
    // An image that fails to load and would then run its handler; the mark on the body would show
    // it.
    const std::string hostile =
        "<img src=x onerror=\"document.body.setAttribute('data-ran','1')\">";
    // Raw markup changes nothing here.
    EXPECT_EQ(count([&](auto done) {
                  view->InsertMarkers({{"fs1", hostile, TMarkerPlace::mpAfterAnchor, ""}}, done);
              }),
              0);
    EXPECT_EQ(count([&](auto done) { view->WrapElements(".fsstrongs", hostile, "", done); }), 0);

    // Built elements: book text stays text and attribute values stay values.
    TPageMarker marker{"fs1", "", TMarkerPlace::mpAfterClass, "versenum"};
    // The attribute value and the text both contain markup. Built as an element, they have to come
    // out letter for letter, without closing the tag or starting a new one.
    marker.Element = {
        "a", {{"class", "bkmk"}, {"href", "bkmk://2"}, {"title", "\"><b>t</b>"}}, hostile};
    TPageMarker scripted{"fs1", "", TMarkerPlace::mpAfterAnchor, ""};
    // Browsers drop leading blanks and inner tabs when they read an address, so this one would act
    // as a javascript link. It has to be recognised after the same clean-up and not by its plain
    // beginning.
    scripted.Element = {"a", {{"href", " java\tscript:alert(1)"}}, "x"};
    TPageMarker handler{"fs1", "", TMarkerPlace::mpAfterAnchor, ""};
    // Ruled out by an attribute that would run as a handler, even though the tag itself could be
    // harmless.
    handler.Element = {"img", {{"src", "x"}, {"onerror", "alert(1)"}}, ""};
    TPageMarker script{"fs1", "", TMarkerPlace::mpAfterAnchor, ""};
    script.Element = {"script", {}, "document.body.setAttribute('data-ran','1')"};
    EXPECT_EQ(count([&](auto done) {
                  // Of the four only the first is put in. The others are left out one by one and
                  // do not make the whole call fail.
                  view->InsertMarkers({marker, scripted, handler, script}, done);
              }),
              1);
    EXPECT_EQ(count([&](auto done) {
                  view->WrapElements(
                      ".fsstrongs", TPageElement{"span", {{"class", "fsstrongs"}}, "\u00A0"}, done);
              }),
              1);
    // A failed image reports its error later, so the mark is looked for only after a pause.
    QTest::qWait(200);
    EXPECT_TRUE(Eval("document.body.getAttribute('data-ran')").isNull());
    EXPECT_EQ(Eval("document.querySelector('a.bkmk').textContent").toString(),
              QString::fromStdString(hostile));
    EXPECT_EQ(Eval("document.querySelector('a.bkmk').title").toString(), "\"><b>t</b>");
    EXPECT_TRUE(Eval("document.querySelector('.versenum').nextSibling.className").toString() ==
                "bkmk");
    // None of the three tags may exist as an element, although all but script appear in the texts
    // that were inserted.
    EXPECT_EQ(Eval("document.querySelectorAll('img, script, b').length").toInt(), 0);
    EXPECT_EQ(Eval("document.querySelector('.fsstrongs').textContent").toString(),
              QString::fromUtf8("\u00a0G2316"));
}

// The place matters on both sides. Anything before the doctype would put the page into quirks
// mode, and a byte order mark counts only when it is the very first thing. So the markup goes
// directly after whichever of the two comes last, and to the front when there is neither.
TEST(InsertHeadMarkup, GoesAfterTheByteOrderMarkAndTheDoctype) {
    const std::string m = "<meta>";
    struct {
        const char* html;
        const char* expected;
    } cases[] = {
        {"<html><body>x", "<meta><html><body>x"},
        {"<!DOCTYPE html><html>", "<!DOCTYPE html><meta><html>"},
        {"\xEF\xBB\xBF<!doctype html>\n<p>", "\xEF\xBB\xBF<!doctype html><meta>\n<p>"},
        {"\xEF\xBB\xBF<p>", "\xEF\xBB\xBF<meta><p>"},
        {"  <!DOCTYPE html><p>", "  <!DOCTYPE html><meta><p>"},
        {"", "<meta>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBrowserView::InsertHeadMarkup(c.html, m), c.expected) << c.html;
}

TEST(ClassifyEditKey, CopyCutAndPasteCombinations) {
    // The modifiers have to match exactly: Ctrl+C is copy, but Ctrl+Shift+C is nothing, and
    // neither is C alone. The Insert and Delete forms are the older keys for the same three
    // actions.
    struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::optional<TEditKey> expected;
    } cases[] = {
        {Qt::Key_C, Qt::ControlModifier, TEditKey::ekCopy},
        {Qt::Key_Insert, Qt::ControlModifier, TEditKey::ekCopy},
        {Qt::Key_X, Qt::ControlModifier, TEditKey::ekCut},
        {Qt::Key_Delete, Qt::ShiftModifier, TEditKey::ekCut},
        {Qt::Key_V, Qt::ControlModifier, TEditKey::ekPaste},
        {Qt::Key_Insert, Qt::ShiftModifier, TEditKey::ekPaste},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_C, Qt::NoModifier, std::nullopt},
    };
    for (const auto& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
        EXPECT_EQ(ClassifyEditKey(e), c.expected) << c.key;
    }
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

// A load overtaken at once by the next one (a document loaded again, a chapter after a chapter)
// ends on the next page with that page's bridge. The bridge script of the first load can reach
// the next page (the script's update races the navigation): the page's own mark says its load.
TEST_F(BrowserViewTest, ALoadOvertakenAtOnceEndsOnTheNextPageWithItsBridge) {
    std::string large;  // paragraphs past the size that loads through the page scheme
    while (large.size() <= TBrowserView::kDataLimit)
        large += "<p>And the words of the letter went on for a while before the end.</p>\n";
    for (const bool big : {false, true}) {
        const std::string padding = big ? large : std::string();
        // No wait stands between the two loads, which is the point: the second has to begin while
        // the first is still on its way.
        view->LoadHtml("<p>first</p>" + padding, QUrl("file:///tmp/"), TPageTrust::ptContent);
        view->LoadHtml("<p id=\"second\">second</p>" + padding, QUrl("file:///tmp/"),
                       TPageTrust::ptContent);
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return view->IsReady(); }, kWaitMs)) << big;
        EXPECT_TRUE(view->LoadSucceeded()) << big;
        // Being ready is not enough, since a page could finish with the bridge of the load before
        // it; the connection has to belong to the page that is shown.
        EXPECT_TRUE(view->BridgeConnected()) << big;
        EXPECT_TRUE(Eval("document.getElementById('second') !== null").toBool()) << big;
    }
}


// Tab reaches the page where the layout puts it, also when the engine makes its input widget
// after the window's other controls.
TEST(BrowserViewTabOrder, TabReachesThePageBetweenTheControlsAroundIt) {
    // The controls below are children of this window and are destroyed with it, so none of them is
    // deleted by hand.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit(&window);
    // Made between the other two, which sets the tab order by creation. The engine's input widget
    // comes later and has to take the view's place in that order, not one at the end.
    auto* page = new TBrowserView(&window);
    auto* after = new QPushButton("OK", &window);
    layout->addWidget(before);
    layout->addWidget(page);
    layout->addWidget(after);
    window.resize(400, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    page->LoadHtml("<p>text</p>", QUrl("file:///tmp/"), TPageTrust::ptContent);
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return page->IsReady(); }, kWaitMs));
    // The input widget has to exist by now, since the checks below compare the focus with it.
    ASSERT_NE(page->focusProxy(), nullptr);
    before->setFocus();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return before->hasFocus(); }, kWaitMs));
    // The key goes to whatever has the focus at this moment, as a real key would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return QApplication::focusWidget() == page->focusProxy(); },
                                kWaitMs))
        << "Tab from the line before went to "
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    after->setFocus();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return after->hasFocus(); }, kWaitMs));
    // The way back is tried from the other side, because a widget put in the wrong place of the
    // chain can be reached in one direction and be missed in the other.
    QTest::keyClick(after, Qt::Key_Backtab);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return QApplication::focusWidget() == page->focusProxy(); },
                                kWaitMs))
        << "Shift+Tab from the button went to "
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
}

}  // namespace
}  // namespace orinthe
