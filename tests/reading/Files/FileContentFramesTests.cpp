/*
 * Opens pictures and HTML files in a content frame and checks what its browser shows and which
 * links it hands out. The fixture points the program and user folders into a temporary directory
 * and records each followed link in Followed. Loading, clicks and the error box finish through the
 * event loop, so tests wait for a condition before checking the outcome.
 */
#include "reading/Files/FileContentFrames.h"

#include <QImage>

#include <gtest/gtest.h>

#include "engine/Books/FileTypes.h"
#include "engine/UserPrompts.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "reading/Files/Core/FilePages.h"
#include "reading/ReadingTestSupport.h"
#include "support/TempDir.h"
#include "ui/BrowserView.h"

namespace orinthe {
namespace {

using test::Evaluate;
using test::WaitFor;

class FileContentFrameTest : public ::testing::Test {
  protected:
    // The members already exist when this body runs, so the folder variables reach lookups made
    // from here on, not the frame's own construction.
    FileContentFrameTest() {
        Env.Variables["ORINTHE_HOME"] = Dir.Folder() + "program/";
        Env.Variables["ORINTHE_USER_HOME"] = Dir.Folder() + "user/";
        Frame.resize(500, 400);
        Frame.OnFollowLink = [this](TContentFrame*, const std::string& link) {
            Followed.push_back(link);
        };
    }
    void WriteTemplate() {
        // OpenFile puts the picture's address in place of %s, inside a quoted attribute.
        Dir.Write("program/Data/" + std::string(kImageTemplateFile),
                  "<html><body style=\"width:100%\"><img id=\"pic\" src=\"%s\"></body></html>");
    }

    test::TTempDir Dir;
    // Must stay ahead of Scoped, which is built from it and has to be destroyed first.
    platform::TFakeEnvironment Env;
    platform::TScopedEnvironment Scoped{Env};
    TFileContentFrame Frame;
    std::vector<std::string> Followed;
};

TEST_F(FileContentFrameTest, APictureWithQuotesAndLessThanInItsNameOpensAsImage) {
    WriteTemplate();
    // Unescaped, the quote in this name would end the src attribute, add an onerror attribute and
    // let <b> open an element. Writing the empty file first yields the path that the image is then
    // saved to.
    const std::string picture = Dir.Write("maps/x\" onerror=\"y<b>.PNG", "");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "PNG"));

    ASSERT_TRUE(Frame.OpenFile(picture, {}));
    ASSERT_TRUE(WaitFor([&] { return Frame.Loaded(); }));
    EXPECT_EQ(Frame.GetCaption(), "Image");
    EXPECT_EQ(Frame.GetContentURL(), "FILE:" + picture + "?caption=Image");
    // The name only names the picture: it adds nothing to the page.
    ASSERT_TRUE(WaitFor([&] {
        // naturalWidth stays 0 until the picture is decoded, so reaching 40, the width of the
        // saved image, proves the address led to the right file.
        return Evaluate(*Frame.Browser(), "document.getElementById('pic').naturalWidth").toInt() ==
               40;
    }));
    // The template's body holds just the img, so a count above 1 would mean part of the name was
    // parsed as markup.
    EXPECT_EQ(Evaluate(*Frame.Browser(), "document.body.querySelectorAll('*').length").toInt(), 1);
    EXPECT_FALSE(
        Evaluate(*Frame.Browser(), "document.getElementById('pic').hasAttribute('onerror')")
            .toBool());
}

TEST_F(FileContentFrameTest, ALinkInAShownHtmlFileGoesToTheLinkDispatcher) {
    const std::string page =
        Dir.Write("docs/study.html",
                  "<html><body><p>For God so loved the world, John 3:16.</p>"
                  "<a id=\"other\" href=\"other.html\">other</a></body></html>");
    ASSERT_TRUE(Frame.OpenFile(page, {"caption=Study"}));
    // Indexed first, as the user's documents are.
    EXPECT_TRUE(platform::FileExists(IndexFileNameFor(page, -1)));
    ASSERT_TRUE(WaitFor([&] { return Frame.Loaded(); }));
    EXPECT_EQ(Frame.GetCaption(), "Study");
    const QUrl shown = Frame.Browser()->url();

    // The plain reference became a verse link.
    Evaluate(*Frame.Browser(), "document.getElementById('fsxf0').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return Followed.size() == 1; }));
    EXPECT_EQ(Followed[0], "http://library.orinthe.invalid/verse.asp?ref=Jn+3%3a16");
    Evaluate(*Frame.Browser(), "document.getElementById('other').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return Followed.size() == 2; }));
    // The relative href arrives resolved against the page's folder, docs/. No other.html is
    // needed, since the link is only reported.
    EXPECT_EQ(Followed[1],
              QUrl::fromLocalFile(QString::fromStdString(Dir.Folder() + "docs/other.html"))
                  .toString()
                  .toStdString());
    // The frame keeps its file.
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame.Browser()->url(), shown);
    EXPECT_EQ(Frame.FileName(), page);
}

TEST_F(FileContentFrameTest, AMissingTemplateShowsTheErrorBoxFromAPostedCall) {
    TRecordingPrompter prompter;
    TScopedUserPrompter scoped(prompter);
    const std::string picture = Dir.Write("a.gif", "GIF89a");
    EXPECT_FALSE(Frame.OpenFile(picture, {}));
    // Still empty here because OpenFile only posts the message; it appears once WaitFor lets
    // events run.
    EXPECT_TRUE(prompter.Prompts.empty());
    ASSERT_TRUE(WaitFor([&] { return !prompter.Prompts.empty(); }));
    EXPECT_EQ(prompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_EQ(prompter.Prompts[0].Text, kMissingImageTemplateText);
}

TEST_F(FileContentFrameTest, AFileTheBrowserWouldOnlyDownloadIsRefused) {
    EXPECT_FALSE(Frame.OpenFile(Dir.Write("setup.zip", "PK"), {}));
    EXPECT_FALSE(Frame.OpenFile(Dir.Write("run.sh", "#!/bin/sh"), {}));
}

}  // namespace
}  // namespace orinthe
