// Book pages that cost nothing while they are read: a content page's CSS animations, transitions,
// marquees and SVG animations hold still from the first view (the program's own pages move as
// they were made to), and a content page whose view is hidden or whose window is minimised is
// frozen until it shows again or the program calls into it.
#include "ui/PageRests.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QJsonValue>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include <memory>
#include <set>
#include <string>

#include "ui/BrowserView.h"
#include "ui/ViewScripts.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

constexpr int kWaitMs = 60000;
using TState = QWebEnginePage::LifecycleState;

// Everything a page without scripts can make move: a specific !important rule, an inline
// !important animation, a pseudo-element's, a finite fade that ends visible, a transition,
// a marquee (slow enough that frames see it move) and an SVG animation.
constexpr const char* kMovingPage =
    "<!DOCTYPE html><html><head><style>"
    "@keyframes spin { from { transform: rotate(0deg) } to { transform: rotate(360deg) } }"
    "@keyframes fade { from { opacity: 0 } to { opacity: 1 } }"
    "body { margin: 0 }"
    "#a.b { display: inline-block; animation: spin 1ms linear infinite !important }"
    "#fade { opacity: 0; animation: fade 10s forwards }"
    "#pseudo::before { content: 'x'; display: inline-block; animation: spin 1ms infinite }"
    "#t { transition: color 10s; color: rgb(0, 0, 0) } #t.on { color: rgb(0, 0, 255) }"
    "</style></head><body>"
    "<div id=\"a\" class=\"b\">a</div>"
    "<div id=\"inline\" style=\"display: inline-block; "
    "animation: spin 1ms linear infinite !important\">i</div>"
    "<div id=\"fade\">f</div><div id=\"pseudo\">p</div><div id=\"t\">t</div>"
    "<marquee id=\"m\" style=\"width: 300px\" scrollamount=\"10\" scrolldelay=\"20\" truespeed>"
    "<span id=\"mc\">moving words</span></marquee>"
    "<svg id=\"s\" width=\"100\" height=\"20\"><rect id=\"r\" width=\"10\" height=\"10\">"
    "<animate attributeName=\"width\" from=\"10\" to=\"100\" dur=\"1s\" "
    "repeatCount=\"indefinite\"/></rect></svg>"
    "</body></html>";

class PageRestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view = std::make_unique<TBrowserView>();
        view->resize(800, 600);
        view->show();
        QApplication::setActiveWindow(view.get());
    }
    void TearDown() override { view.reset(); }

    static void Load(TBrowserView& v, const std::string& html, TPageTrust trust) {
        v.LoadHtml(html, QUrl("file:///tmp/"), trust);
        ASSERT_TRUE(orinthe::test::WaitFor([&] { return v.IsReady(); }, kWaitMs)) << "page not ready";
        ASSERT_TRUE(v.LoadSucceeded());
    }
    static QJsonValue Eval(TBrowserView& v, const QString& script) {
        return test::EvalInView(v, script);
    }
    QJsonValue Eval(const QString& script) { return Eval(*view, script); }
    // Waits until the page has drawn that many frames more.
    void WaitFrames(int frames) {
        Eval(QString("window.__framesLeft = %1; (function next() {"
                     " if (--window.__framesLeft > 0) requestAnimationFrame(next); })(); 0")
                 .arg(frames));
        EXPECT_TRUE(
            orinthe::test::WaitFor([&] { return Eval("window.__framesLeft").toInt() <= 0; }, kWaitMs));
    }
    int Running() {
        return Eval(
                   "document.getAnimations().filter(function (a) {"
                   " return a.playState === 'running'; }).length")
            .toInt();
    }
    // How far the marquee's content stands from the marquee's own left edge.
    int MarqueeOffset() {
        return Eval(
                   "Math.round(document.getElementById('mc').getBoundingClientRect().left -"
                   " document.getElementById('m').getBoundingClientRect().left)")
            .toInt();
    }

    std::unique_ptr<TBrowserView> view;
};

TEST_F(PageRestTest, ContentPagesHoldStillFromTheFirstView) {
    Load(*view, kMovingPage, TPageTrust::ptContent);
    // The inline !important animation starts with the first frame, and stops there.
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return Running() == 0; }, kWaitMs))
        << Running() << " animations still running";
    EXPECT_EQ(Eval("getComputedStyle(document.getElementById('fade')).opacity").toString(), "1")
        << "a finite animation shows its end";
    EXPECT_EQ(Eval("(function () { var t = document.getElementById('t');"
                   " t.classList.add('on'); return getComputedStyle(t).color; })()")
                  .toString()
                  .toStdString(),
              "rgb(0, 0, 255)")
        << "a transition jumps to its end";
    EXPECT_EQ(Running(), 0);

    WaitFrames(5);
    EXPECT_EQ(MarqueeOffset(), 0) << "the marquee's content stands at its start";
    EXPECT_EQ(Eval("document.querySelectorAll('marquee #mc').length").toInt(), 1)
        << "the marquee keeps its content";
    EXPECT_TRUE(Eval("document.getElementById('s').animationsPaused()").toBool());
    EXPECT_EQ(Eval("document.getElementById('s').getCurrentTime()").toDouble(), 0.0);
    EXPECT_EQ(Eval("document.getElementById('r').width.animVal.value").toDouble(), 10.0);
}

TEST_F(PageRestTest, TheProgramsOwnPagesMoveAsTheyWereMade) {
    Load(*view, kMovingPage, TPageTrust::ptProgram);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return Running() >= 3; }, kWaitMs)) << Running();
    const int start = MarqueeOffset();
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return MarqueeOffset() != start; }, kWaitMs))
        << "the marquee stands at " << start;
    EXPECT_FALSE(Eval("document.getElementById('s').animationsPaused()").toBool());
    EXPECT_TRUE(orinthe::test::WaitFor(
        [&] { return Eval("document.getElementById('s').getCurrentTime()").toDouble() > 0; },
        kWaitMs));
}

// The rule changes nothing on a page that does not move: drawn as a content page, it is the same
// picture as the same page drawn as one of the program's own, which has no such rule.
TEST_F(PageRestTest, AStillPageIsDrawnAsWithoutTheRule) {
    std::string page =
        "<!DOCTYPE html><html><head><style>body { margin: 8px; font: 15px serif }"
        " h1::before { content: '\\2022 '; color: rgb(160, 0, 0) }"
        " p.r { transform: rotate(2deg); background: rgb(230, 240, 255) }"
        " p.t { transition: color 1s; color: rgb(0, 90, 0) }</style></head><body>"
        "<h1>A still page</h1>";
    for (int i = 1; i <= 12; ++i)
        page += "<p class=\"" + std::string(i % 2 ? "r" : "t") + "\">Paragraph " +
                std::to_string(i) + " of words that do not move.</p>";
    page +=
        "<svg width=\"200\" height=\"40\"><rect width=\"120\" height=\"20\" "
        "fill=\"rgb(0, 0, 200)\"/></svg></body></html>";
    TBrowserView program;
    program.resize(view->size());
    program.show();
    Load(*view, page, TPageTrust::ptContent);
    Load(program, page, TPageTrust::ptProgram);
    QImage content, own;
    EXPECT_TRUE(orinthe::test::WaitFor(
        [&] {
            content = view->grab().toImage();
            own = program.grab().toImage();
            std::set<QRgb> colours;
            for (int y = 0; y < content.height(); y += 5)
                for (int x = 0; x < content.width(); x += 5) colours.insert(content.pixel(x, y));
            return content == own && colours.size() > 4;
        },
        kWaitMs))
        << "the content page is drawn otherwise";
}

TEST_F(PageRestTest, AHiddenViewsPageIsFrozenUntilItShowsOrIsCalled) {
    Load(*view, kMovingPage, TPageTrust::ptContent);
    QWebEnginePage* page = view->page();
    // A program page hidden at the same moment, and a view that works off screen, never shown.
    TBrowserView program;
    program.resize(400, 300);
    program.show();
    Load(program, "<p>program</p>", TPageTrust::ptProgram);
    TBrowserView offscreen;
    Load(offscreen, "<p>off screen</p>", TPageTrust::ptContent);

    EXPECT_EQ(page->lifecycleState(), TState::Active);
    view->hide();
    program.hide();
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return page->lifecycleState() == TState::Frozen; }, kWaitMs));
    EXPECT_TRUE(view->PageRest().Resting());
    EXPECT_EQ(program.page()->lifecycleState(), TState::Active) << "a program page";
    EXPECT_EQ(offscreen.page()->lifecycleState(), TState::Active) << "a view never shown";

    // A call wakes the page; it answers, and rests again.
    EXPECT_EQ(Eval("6 * 7").toInt(), 42);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return page->lifecycleState() == TState::Frozen; }, kWaitMs));
    // A page loaded while hidden rests once it is ready.
    Load(*view, "<p id=\"next\">next</p>", TPageTrust::ptContent);
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return page->lifecycleState() == TState::Frozen; }, kWaitMs));

    view->show();
    EXPECT_EQ(page->lifecycleState(), TState::Active);
    EXPECT_TRUE(Eval("document.getElementById('next') !== null").toBool());
}

TEST_F(PageRestTest, AMinimisedWindowsPageIsFrozenAndWakesWithTheWindow) {
    view.reset();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* inside = new TBrowserView(&window);
    layout->addWidget(inside);
    window.resize(600, 400);
    window.show();
    Load(*inside, "<p>words</p>", TPageTrust::ptContent);
    window.showMinimized();
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return inside->page()->lifecycleState() == TState::Frozen; },
                                kWaitMs));
    window.showNormal();
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return inside->page()->lifecycleState() == TState::Active; },
                                kWaitMs));
    EXPECT_EQ(Eval(*inside, "document.body.textContent").toString(), "words");
}

}  // namespace
}  // namespace orinthe
