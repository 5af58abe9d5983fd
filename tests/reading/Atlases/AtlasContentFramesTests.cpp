/*
 * Drives an atlas content frame with small generated SWF movies and checks what the or3 and web
 * addresses coming out of a movie or its page do. City names end up in the frame's label,
 * references go out through OnFollowLink and are collected in Followed, and web addresses must not
 * load by themselves. A test writes its movie first, then loads the book, then polls, because the
 * page and the movie run asynchronously. Tests that need the movie to run skip themselves when no
 * player is installed; the others call the frame directly or read the page's text.
 */
#include "reading/Atlases/AtlasContentFrames.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

#include "bookwriter/SwfWriter.h"
#include "engine/UserPrompts.h"
#include "foundation/Links/LinkUtils.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "reading/ReadingTestSupport.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "ui/BrowserSchemes.h"
#include "ui/BrowserView.h"

namespace orinthe {
namespace {

using test::Evaluate;
using test::WaitFor;

class AtlasFrameTest : public ::testing::Test {
  protected:
    AtlasFrameTest() {
        // Scoped is a member, so the fake environment is already in force here, and both folders
        // lie inside the temporary one.
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program/";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user/";
        // With the program folder moved, the page templates must be copied there from the source
        // data.
        for (const char* name : {kMovieTemplateFile, kSeeAlsoTemplateFile})
            Dir.Write(std::string("program/Data/") + name,
                      platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + name));
        TBrowserResources::SetFolder(ORINTHE_RESOURCES_DIR);
        // These two numbers make up the movie's resource name, atlas/500-20.swf, which the size
        // test looks up.
        Book->PubNum = 500;
        Book->BookNum = 20;
        Book->Title = "Sample Bible Atlas";
        Book->FileName = Dir.Folder() + "atlas/atlas.mbp";
        Frame.resize(600, 500);
        Frame.OnFollowLink = [this](TContentFrame*, const std::string& link) {
            Followed.push_back(link);
        };
    }
    // The resource folder is static state that outlives the fixture, so it is cleared for whatever
    // test runs next.
    ~AtlasFrameTest() override { TBrowserResources::SetFolder({}); }

    // Puts the movie beside the book's path under the same base name, atlas.swf for atlas.mbp.
    // Call it before OwnLoadBook.
    void WriteMovie(const TSwfMovieDesc& movie) {
        Dir.Write("atlas/atlas.swf", WriteSwfMovie(movie));
    }

    test::TTempDir Dir;
    platform::TFakeEnvironment Env;
    // Must follow Env, which it refers to. Members are destroyed in reverse, so Frame is gone
    // before the environment is restored and the folder removed.
    platform::TScopedEnvironment Scoped{Env};
    TLibraryBookPtr Book = std::make_shared<TLibraryBook>();
    TAtlasContentFrame Frame;
    std::vector<std::string> Followed;
};

TEST_F(AtlasFrameTest, TheMovieInThePlayerSelectsItsCity) {
    if (!TAtlasContentFrame::HasMoviePlayer())
        GTEST_SKIP() << "the movie player is not installed (scripts/fetch-ruffle)";
    TSwfMovieDesc movie;
    movie.Rects = {{10, 10, 50, 50, 0xC02020, "or3://city/Bethlehem"}};
    // Requested by the movie as it starts, with no click. The %20 must reach the label as a space.
    movie.StartUrls = {"or3://city/Kiriath%20Jearim"};
    WriteMovie(movie);
    Frame.show();
    Frame.OwnLoadBook(Book);
    EXPECT_EQ(Frame.GetCaption(), "Sample Bible Atlas");
    // Holds straight after loading because the movie has not run yet; the label changes only once
    // events are processed.
    EXPECT_EQ(Frame.CityLabel()->text().toStdString(), kNoCityCaption);
    ASSERT_TRUE(WaitFor([&] { return Frame.CityLabel()->text() == "Kiriath Jearim"; }))
        << Frame.CityLabel()->text().toStdString();
    EXPECT_TRUE(Followed.empty());
    // The player's scripts and the bridge live in different worlds.
    EXPECT_EQ(Evaluate(*Frame.Browser(), "typeof window.RufflePlayer").toString(), "undefined");
    // The page's elements are shared between the worlds even though script globals are not.
    EXPECT_TRUE(Evaluate(*Frame.Browser(), "!!document.getElementById('player')").toBool());
}

TEST_F(AtlasFrameTest, MovieAddressesRunAsCommandsAndThePageNeverLeaves) {
    TSwfMovieDesc movie;
    WriteMovie(movie);
    Frame.OwnLoadBook(Book);
    ASSERT_TRUE(WaitFor([&] { return Frame.Browser()->IsReady(); }));
    EXPECT_TRUE(Frame.RunMovieAddress("or3://city/Jerusalem"));
    EXPECT_EQ(Frame.CityLabel()->text(), "Jerusalem");
    EXPECT_TRUE(Frame.RunMovieAddress("or3://ref/John%203:16&pub=1"));
    ASSERT_EQ(Followed.size(), 1u);
    // All the text after ref/ is decoded into one value, so "&pub=1" stays part of the reference
    // and does not become a second parameter of the verse link.
    EXPECT_EQ(Followed[0], CreateVerseURL({{"ref", std::string("John 3:16&pub=1")}}));
    // No dictionary: a key does nothing.
    EXPECT_TRUE(Frame.RunMovieAddress("or3://key/Shechem"));
    EXPECT_TRUE(Frame.RunMovieAddress("or3://unknown/x"));
    EXPECT_EQ(Followed.size(), 1u);
    EXPECT_FALSE(Frame.RunMovieAddress("https://example.invalid/"));

    // What the page asks for by itself: a city runs, anything else waits for the user.
    const QUrl shown = Frame.Browser()->url();
    Evaluate(*Frame.Browser(), "location.href = 'https://example.invalid/map'; 0");
    Evaluate(*Frame.Browser(), "location.href = 'or3://ref/Gen%201:1'; 0");
    // The city comes last because it is the one request with a visible result to wait for.
    Evaluate(*Frame.Browser(), "location.href = 'or3://city/Ur'; 0");
    ASSERT_TRUE(WaitFor([&] { return Frame.CityLabel()->text() == "Ur"; }));
    EXPECT_EQ(Followed.size(), 1u);
    EXPECT_EQ(Frame.Browser()->url(), shown);
}

TEST_F(AtlasFrameTest, ALoopingMovieFollowsNothingByItselfAndAClickOnce) {
    if (!TAtlasContentFrame::HasMoviePlayer())
        GTEST_SKIP() << "the movie player is not installed (scripts/fetch-ruffle)";
    TSwfMovieDesc movie;
    // The button is large, so that a click in the middle of the view lands on it.
    movie.Rects = {{0, 0, 550, 400, 0xC02020, "or3://ref/John%203:16"}};
    movie.StartUrls = {"or3://city/Jerusalem", "or3://ref/Gen%201:1", "or3://key/Ur",
                       "https://example.invalid/", "mailto:a@example.invalid"};
    // Looping makes the movie ask for its start addresses over and over, not just once.
    movie.Loop = true;
    WriteMovie(movie);
    Frame.show();
    Frame.OwnLoadBook(Book);
    ASSERT_TRUE(WaitFor([&] { return Frame.CityLabel()->text() == "Jerusalem"; }));
    QElapsedTimer still;
    still.start();
    // Ends early if a link is followed; otherwise the movie gets time for many rounds.
    WaitFor([&] { return !Followed.empty() || still.elapsed() > 10000; });
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Followed.empty()) << Followed.front();

    // A click counts for five seconds; on a loaded machine the movie's next frame may come
    // later than that, so the user clicks again.
    const QPoint centre = Frame.Browser()->rect().center();
    for (int click = 0; click < 5 && Followed.empty(); ++click) {
        QTest::mouseClick(Frame.Browser()->focusProxy(), Qt::LeftButton, {}, centre);
        QElapsedTimer waited;
        waited.start();
        // Six seconds outlast the five a click counts for, so two clicks are never in force
        // together.
        WaitFor([&] { return !Followed.empty() || waited.elapsed() > 6000; });
    }
    ASSERT_FALSE(Followed.empty());
    QElapsedTimer after;
    after.start();
    // The movie is still looping; a second link here would mean that one click had been used
    // twice.
    WaitFor([&] { return Followed.size() > 1 || after.elapsed() > 3000; });
    EXPECT_EQ(Followed.size(), 1u);
}

// The loop asks for a web address again and again: a click on the empty map asks the user,
// whose No requests nothing and holds; the movie's button still runs, once; a script's click
// nothing.
TEST_F(AtlasFrameTest, AMoviesWebAddressAsksFirstAndLeavesTheClickToItsButton) {
    if (!TAtlasContentFrame::HasMoviePlayer())
        GTEST_SKIP() << "the movie player is not installed (scripts/fetch-ruffle)";
    // A local server records requests, so the test can prove that none was made.
    test::TLoopbackServer server;
    server.Serve("/loop", test::TReply::Text("x"));
    TRecordingPrompter prompter;
    TScopedUserPrompter scopedPrompter(prompter);
    TSwfMovieDesc movie;
    // The button fills only a corner: a click at (50, 50) hits it, one at (400, 300) falls on the
    // empty map.
    movie.Rects = {{0, 0, 100, 100, 0xC02020, "or3://ref/John%203:16"}};
    movie.StartUrls = {server.URL("/loop")};
    movie.Loop = true;
    WriteMovie(movie);
    Frame.show();
    Frame.OwnLoadBook(Book);
    ASSERT_TRUE(WaitFor([&] { return Frame.Browser()->IsReady(); }));
    QElapsedTimer still;
    still.start();
    // Without user input the looping address must not even raise the question.
    WaitFor([&] { return !prompter.Prompts.empty() || still.elapsed() > 4000; });
    EXPECT_TRUE(prompter.Prompts.empty());

    const std::string question = "This map wants to open " + server.URL("/loop") + ". Open it?";
    QWidget* input = Frame.Browser()->focusProxy();
    for (int click = 0; click < 5 && prompter.Prompts.empty(); ++click) {
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(400, 300));
        QElapsedTimer waited;
        waited.start();
        WaitFor([&] { return !prompter.Prompts.empty() || waited.elapsed() > 4000; });
    }
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Text, question);
    // No holds for that address: more input asks nothing more.
    QTest::keyClick(input, Qt::Key_Space);
    QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(400, 300));
    // There is no event to wait for when nothing should happen, so a fixed time has to pass before
    // the counts are checked.
    QTest::qWait(2500);
    EXPECT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Followed.empty()) << Followed.front();

    // The refused web address must not use up clicks meant for the button, though the movie keeps
    // asking for it.
    for (int click = 0; click < 5 && Followed.empty(); ++click) {
        QTest::mouseClick(input, Qt::LeftButton, {}, QPoint(50, 50));
        QElapsedTimer waited;
        waited.start();
        WaitFor([&] { return !Followed.empty() || waited.elapsed() > 4000; });
    }
    ASSERT_EQ(Followed.size(), 1u);
    EXPECT_EQ(Followed[0], CreateVerseURL({{"ref", std::string("John 3:16")}}));

    // A script clicking a link of its own is no user.
    Evaluate(*Frame.Browser(),
             "var a=document.createElement('a');a.href='or3://ref/Gen%201:1';"
             "document.body.appendChild(a);a.click();0");
    QTest::qWait(1500);
    EXPECT_EQ(Followed.size(), 1u);
    EXPECT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(AtlasFrameTest, WithoutAMovieThePanelStillWorksAndCanBeHidden) {
    Book->SetAttribute("InfoPanel", "0");
    // A child of a hidden window is never visible, so the check on the panel means something only
    // once the frame is shown.
    Frame.show();
    Frame.OwnLoadBook(Book);
    EXPECT_FALSE(Frame.InfoPanel()->isVisible());
    ASSERT_TRUE(WaitFor([&] { return Frame.Browser()->IsReady(); }));
    EXPECT_NE(Evaluate(*Frame.Browser(), "document.body.innerText")
                  .toString()
                  .toStdString()
                  .find("missing"),
              std::string::npos);
    // The label is set to plain text, so markup in a city name shows as typed characters.
    Frame.ShowCity("Jerusalem <b>");
    EXPECT_EQ(Frame.CityLabel()->text(), "Jerusalem <b>");
    EXPECT_EQ(Frame.CityLabel()->textFormat(), Qt::PlainText);
}

TEST_F(AtlasFrameTest, AMovieOver64MBIsNotPlayed) {
    Dir.Write("atlas/atlas.swf", "FWS");
    // Extends the three-byte file to one byte over the limit, which spares the test from building
    // that much data in memory.
    std::filesystem::resize_file(Dir.Folder() + "atlas/atlas.swf", kMaxMovieSize + 1);
    Frame.OwnLoadBook(Book);
    ASSERT_TRUE(WaitFor([&] { return Frame.Browser()->IsReady(); }));
    EXPECT_NE(Evaluate(*Frame.Browser(), "document.body.innerText")
                  .toString()
                  .toStdString()
                  .find("too large"),
              std::string::npos);
    // The refused movie must not be registered as a resource either, or the page could still fetch
    // it.
    EXPECT_FALSE(TBrowserResources::Find("atlas/500-20.swf").has_value());
}

}  // namespace
}  // namespace orinthe
