/*
 * Loads small HTML documents from a temporary folder into a document frame and asks the live page
 * what came of it: where it scrolled, which hits are marked, which style applies. Parameters go in
 * before the book is loaded, or later through ApplyLinkParams, which reloads the document only
 * when the hits change. Loading and scrolling finish later than the calls that start them, so the
 * tests let the page come to rest before they measure. Links that leave the page arrive in a list
 * the fixture keeps.
 */
#include "reading/Frames/DocContentFrames.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonValue>
#include <QToolButton>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Documents/DocReaders.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Text/Base64.h"
#include "reading/Links/SmartLinks.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Content/ContentMakers.h"
#include "support/LayerFakes.h"
#include "support/TempDir.h"
#include "ui/BrowserView.h"

namespace orinthe::test {

namespace {

// Hits at the positions (below 4096, in order), each at word 0, in the "hl" form.
std::string HitText(std::vector<int32_t> positions) {
    // The first position is written in two radix-64 digits, hence the limit of 64 * 64 = 4096.
    // Each hit then adds its distance from the one before and its word: positions 3 and 5 give a
    // start of 3 and distances 0 and 2. The list must not be empty and must ascend.
    std::string text = "2" + IntToRadix64(positions.front(), 2) + "21";
    int32_t last = positions.front();
    for (int32_t p : positions) {
        text += IntToRadix64(p - last, 2) + IntToRadix64(0, 1);
        last = p;
    }
    return text;
}

// A tall document with a style sheet beside it, sections "fsxf0" to "fsxf5", a link in the
// page, one out of it and a titled one.
std::string TallDocument(const std::string& extra = {}) {
    std::string html =
        "<html><head><meta name=\"title\" content=\"Tall\"><title>Tall</title>"
        "<link rel=\"stylesheet\" href=\"doc.css\"></head><body>"
        "<p><a id=\"in\" href=\"#bottom\">down</a> <a id=\"out\" "
        "href=\"http://library.orinthe.invalid/x.asp?a=1\">out</a> <a id=\"titled\" title=\"Note\" "
        "href=\"http://library.orinthe.invalid/y\">y</a></p>";
    for (int n = 0; n < 6; ++n) {
        html += "<a name=\"fsxf" + std::to_string(n) + "\"></a><h2>Section " + std::to_string(n) +
                "</h2>";
        // Six sections of eight paragraphs make the page much taller than the 300 pixel frame, so
        // that scrolling to a section can be measured.
        for (int k = 0; k < 8; ++k) html += "<p class=\"u\">Word" + std::to_string(n) + " text</p>";
    }
    return html + extra + "<p id=\"bottom\">The end</p></body></html>";
}

// The frame is a member and already shown when a test begins, but no book is loaded until the test
// calls Open, so a test can first point Book at another file.
class DocFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!FileManager()) CreateFileManager();
        Dir.Write("docs/doc.css", "p.u { color: rgb(1, 2, 3); }");
        Book = std::make_shared<TLibraryBook>();
        Book->Origin = TBookOrigin::boDownload;
        Book->PubNum = -1;
        Book->BookNum = 4;
        Book->Title = "C:\\Downloads\\Tall.htm";
        Book->FileName = Dir.Write("docs/doc.htm", TallDocument());
        Frame.OnFollowLink = [this](TContentFrame*, const std::string& link) {
            Followed.push_back(link);
        };
        Frame.resize(600, 300);
        Frame.show();
    }
    // The parameters are assigned first because the load reads them to choose the place and the
    // hits.
    void Open(const TParamLines& params) {
        Frame.AssignParams(&params);
        Frame.OwnLoadBook(Book);
        Idle();
    }
    // A ready page may still have scripts to run. Each Evaluate waits for an answer from the page,
    // so two of them give earlier work the time to finish before anything is measured.
    void Idle() {
        ASSERT_TRUE(WaitFor([&] { return Frame.Browser()->IsReady(); }));
        Evaluate(*Frame.Browser(), "0");
        Evaluate(*Frame.Browser(), "0");
    }
    // The element's top in the view, in CSS pixels.
    double Top(const std::string& name) {
        // The sections carry only a name and the other elements only an id, so both are tried.
        return Evaluate(*Frame.Browser(),
                        QString("(document.getElementById('%1')||document.getElementsByName('%1')"
                                "[0]).getBoundingClientRect().top")
                            .arg(QString::fromStdString(name)))
            .toDouble();
    }
    int Marks() {
        // Every mark has the same id. A selector query counts them all, where getElementById would
        // find just the first.
        return Evaluate(*Frame.Browser(), "document.querySelectorAll('#fssh').length").toInt();
    }

    TTempDir Dir;
    TLibraryBookPtr Book;
    // Declared before the frame, which keeps its address, so that it is destroyed after it.
    TContentMakers Makers;
    TDocContentFrame Frame{&Makers};
    std::vector<std::string> Followed;
};

TEST_F(DocFrameTest, ASectionIsCentredAndTheFolderIsTheBase) {
    Open({"sec=3"});
    const double top = Top("fsxf3");
    EXPECT_GT(Frame.Browser()->ScrollState().ScrollY, 0);
    EXPECT_NEAR(top, Frame.Browser()->ScrollState().ClientHeight / 2.0, 40);
    // The style sheet is linked by a relative name, so this unusual colour appears only if the
    // document's own folder is the base.
    EXPECT_EQ(Evaluate(*Frame.Browser(),
                       "getComputedStyle(document.querySelector('p.u')).color")
                  .toString(),
              "rgb(1, 2, 3)");
    EXPECT_EQ(Frame.Browser()->Trust(), TPageTrust::ptContent);
    // The title is a whole path and the caption is its last part.
    EXPECT_EQ(Frame.GetCaption(), "Tall.htm");
    EXPECT_EQ(Frame.BookID, (TBookID{-1, 4}));
}

TEST_F(DocFrameTest, HitsAreMarkedAndReloadOnlyWhenTheyChange) {
    Open({"hl=" + HitText({3, 5}), "idview=bottom"});
    EXPECT_EQ(Frame.DocumentLoads(), 1);
    EXPECT_EQ(Marks(), 2);
    // Same hits, another element: the frame only scrolls, and the load count stays at 1.
    Frame.ApplyLinkParams({"hl=" + HitText({3, 5}), "idview=fsxf1"});
    Idle();
    EXPECT_EQ(Frame.DocumentLoads(), 1) << "the same hits";
    Frame.ApplyLinkParams({"hl=" + HitText({4}), "idview=fsxf2"});
    Idle();
    EXPECT_EQ(Frame.DocumentLoads(), 2);
    EXPECT_EQ(Marks(), 1);
    EXPECT_NEAR(Top("fsxf2"), Frame.Browser()->ScrollState().ClientHeight / 2.0, 40);
    Frame.ApplyLinkParams({"hl=", "idview=fsxf2"});
    Idle();
    EXPECT_EQ(Frame.DocumentLoads(), 3) << "from some hits to none";
    EXPECT_EQ(Marks(), 0);
}

TEST_F(DocFrameTest, HitsThatDoNotFitTheDocumentAreDropped) {
    // The document has far fewer than 4000 places, so the hit is dropped, yet the section is still
    // scrolled to.
    Open({"hl=" + HitText({4000}), "sec=1"});
    EXPECT_EQ(Marks(), 0);
    EXPECT_GT(Frame.Browser()->ScrollState().ScrollY, 0);
    Open({"hl=9", "sec=1"});
    EXPECT_EQ(Marks(), 0);
}

TEST_F(DocFrameTest, AMissingElementWaitsForAPageThatHasIt) {
    Open({"idview=later"});
    ASSERT_TRUE(WaitFor([&] { return Frame.PendingElement() == "later"; }));
    Dir.Write("docs/doc.htm", TallDocument("<p id=\"later\">Later</p>"));
    // The hits change from none to one, which forces a reload; that reads the rewritten file, and
    // the waiting element is found in it.
    Frame.ApplyLinkParams({"hl=" + HitText({2}), "idview=later"});
    Idle();
    ASSERT_TRUE(WaitFor([&] { return Frame.PendingElement().empty(); }));
    EXPECT_GT(Frame.Browser()->ScrollState().ScrollY, 0);
}

TEST_F(DocFrameTest, LinksGoToTheProgramAndAnchorsScrollInThePage) {
    Open({});
    Evaluate(*Frame.Browser(), "document.getElementById('out').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return !Followed.empty(); }));
    EXPECT_EQ(Followed, std::vector<std::string>{"http://library.orinthe.invalid/x.asp?a=1"});
    Evaluate(*Frame.Browser(), "document.getElementById('in').click(); 0");
    ASSERT_TRUE(WaitFor([&] { return Frame.Browser()->ScrollState().ScrollY > 0; }));
    // Gives a link wrongly sent to the program the chance to arrive before the list is counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(Followed.size(), 1u);
    EXPECT_EQ(Evaluate(*Frame.Browser(), "document.getElementById('in') !== null").toBool(), true)
        << "the page stays";
}

TEST_F(DocFrameTest, OnlyLinksWithoutATitleAskForAVersePopUp) {
    Open({});
    TRegistered<TSmartLinkManager> smartLinks;
    TSmartLinkManager& manager = smartLinks.Emplace();
    TLinkHover hover;
    hover.Over = true;
    hover.Href = hover.Url = "http://library.orinthe.invalid/y";
    hover.Title = "Note";
    // The signal is emitted by hand, so the test depends on neither the mouse nor the layout of
    // the page.
    emit Frame.Browser()->LinkHovered(hover);
    EXPECT_FALSE(manager.HasPendingLink());
    hover.Title.clear();
    emit Frame.Browser()->LinkHovered(hover);
    EXPECT_TRUE(manager.HasPendingLink());
    smartLinks.Reset();
}

TEST_F(DocFrameTest, AWindows1252DocumentIsRead) {
    // Bytes 93 and 94 are curly quotes in Windows-1252 but control characters in Latin-1, so they
    // tell the two encodings apart, which the accented letter alone would not.
    Book->FileName =
        Dir.Write("docs/old.htm", "<html><head><title>Old</title></head><body><p id=\"w\">caf\xE9 "
                                  "\x93quoted\x94</p></body></html>");
    Open({});
    EXPECT_EQ(Evaluate(*Frame.Browser(), "document.getElementById('w').textContent").toString(),
              QString::fromUtf8("caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D"));
}

TEST_F(DocFrameTest, TheInfoButtonShowsTheBookProperties) {
    Open({});
    struct TPropertiesShown : test::TNoMaintenance {
        std::vector<TLibraryBookPtr> Shown;
        void ShowBookProperties(const TLibraryBookPtr& b) override { Shown.push_back(b); }
    } maintenance;
    {
        // Assigned in place because the frame holds the address of Makers and sees the change. It
        // is put back before the local object it points to goes out of scope.
        Makers = TContentMakers(nullptr, nullptr, &maintenance, nullptr);
        EXPECT_EQ(Frame.InfoButton()->toolTip(), DocInfoHint);
        Frame.InfoButton()->click();
        Makers = TContentMakers();
    }
    const std::vector<TLibraryBookPtr>& shown = maintenance.Shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], Book);
}

TEST_F(DocFrameTest, AFileThatIsNoDocumentRaises) {
    Book->FileName = Dir.Write("docs/bad.htm", "just text, no head or body");
    EXPECT_THROW(Frame.OwnLoadBook(Book), EDocumentOpenError);
    Book->FileName = Dir.Folder() + "docs/gone.htm";
    EXPECT_ANY_THROW(Frame.OwnLoadBook(Book));
}

}  // namespace
}  // namespace orinthe::test
