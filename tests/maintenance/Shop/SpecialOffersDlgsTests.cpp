/*
 * Drives the special offers dialog through its buttons, its keyboard, its links and its embedded
 * page, and checks the answer handed to the callback together with what lands in offerhistory.xml.
 * The fixture writes a catalogue with two offers and two small templates into a scratch folder,
 * and fixes the clock so that the dates are stable. Open starts the dialog and finds its window; a
 * test then acts on it and reads Answer and History. A closed dialog goes away only when events
 * run, so tests give the event loop a turn after closing one.
 */
#include "maintenance/Shop/SpecialOffersDlgs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <optional>

#include "maintenancecore/Shop/CatalogFixture.h"
#include "platform/Clock.h"
#include "support/LoopbackServer.h"
#include "ui/BrowserView.h"
#include "ui/ViewScripts.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using namespace std::chrono;

class SpecialOffersDlgTest : public test::TShopFoldersTest {
  protected:
    SpecialOffersDlgTest() {
        // Noon leaves room for time zones: converting it to local time stays on the same calendar
        // day for offsets from -12:00 to just under +12:00.
        Clock.SetNow(system_clock::time_point(test::FixtureToday().time_since_epoch() + 12h));
        Dir.Write("shared/Products/products.xml",
                  test::CatalogXml(test::ProductXml({.id = 20, .name = "B"}) +
                                       test::ProductXml({.id = 21, .name = "A"}),
                                   test::OfferXml({.id = 20, .effective = "12/10/2026"}) +
                                       test::OfferXml({.id = 21, .effective = "11/30/2026"})));
        Dir.Write("shared/Products/specialoffers.html", "<body><#offers></body>");
        Dir.Write("shared/Products/offertemplate.html", "<a href=\"show://<#id>\"><#name></a>");
    }

    // Opens the dialog; null when none opened (Answer then holds what done got).
    TSpecialOffersDlg* Open(bool showAll) {
        // Clearing the last answer lets a test tell "done was not called" from an answer of 0.
        Answer.reset();
        ShowSpecialOffersDialog(nullptr, false, showAll, [this](int32_t p) { Answer = p; });
        // ShowSpecialOffersDialog hands back no window, so the open one is looked up among the
        // top-level widgets. The visibility check passes over a closed dialog that is still
        // waiting to be deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TSpecialOffersDlg*>(w); d && d->isVisible()) return d;
        return nullptr;
    }
    // Gives empty text while no history file exists, so a test can ask before anything was
    // recorded.
    std::string History() const {
        const std::string file = Dir.Folder() + "shared/Products/offerhistory.xml";
        return std::filesystem::exists(file) ? Dir.Read("shared/Products/offerhistory.xml") : "";
    }
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // Must stay declared before UseClock, which refers to it: members are destroyed in reverse
    // order, so the scope ends while the clock still exists.
    platform::TManualClock Clock;
    platform::TScopedClock UseClock{Clock};
    std::optional<int32_t> Answer;
};

TEST_F(SpecialOffersDlgTest, EachButtonRecordsItsAnswerOnceTheDialogClosed) {
    struct Case {
        const char* what;
        std::function<void(TSpecialOffersDlg&)> act;
        int32_t answer;
        int removed, nothing, clicked;
    };
    const Case cases[] = {
        {"No Thanks", [](TSpecialOffersDlg& d) { d.NoThanksButton()->click(); }, 0, 2, 0, 0},
        {"Remind Me in 7 Days", [](TSpecialOffersDlg& d) { d.LaterButton()->click(); }, 0, 0, 2, 0},
        {"Escape", [](TSpecialOffersDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, 0, 0, 2, 0},
        {"the close box", [](TSpecialOffersDlg& d) { d.close(); }, 0, 0, 2, 0},
        {"show://20", [](TSpecialOffersDlg& d) { d.FollowLink(ParseOfferLink("show://20")); }, 20,
         0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh history. "No Thanks" records oaRemoved for both offers, and
        // offers turned down are not shown again, so the next Open would otherwise find no dialog.
        std::filesystem::remove(Dir.Folder() + "shared/Products/offerhistory.xml");
        TSpecialOffersDlg* dialog = Open(false);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Special Offers");
        EXPECT_EQ(dialog->NoThanksButton()->text(), "No Thanks");
        EXPECT_EQ(dialog->LaterButton()->text(), "Remind Me in 7 Days");
        EXPECT_FALSE(dialog->LaterButton()->isHidden());
        EXPECT_FALSE(Answer) << "nothing is recorded while the dialog is open";
        EXPECT_EQ(History(), "");
        c.act(*dialog);
        // No event loop runs between the action and this check, so the answer and the history must
        // both be written by the time the action returns.
        ASSERT_TRUE(Answer);
        EXPECT_EQ(*Answer, c.answer);
        const std::string history = History();
        EXPECT_EQ(Count(history, "oaRemoved"), c.removed) << history;
        EXPECT_EQ(Count(history, "oaNothing"), c.nothing) << history;
        EXPECT_EQ(Count(history, "oaClicked"), c.clicked) << history;
        QTest::qWait(0);  // the dialog deletes itself
    }
}

TEST_F(SpecialOffersDlgTest, ShowAllHasOnlyCloseAndKeepsTheHistory) {
    // Offer 20 starts out as turned down, while offer 21 has no entry yet.
    Dir.Write("shared/Products/offerhistory.xml",
              "<?xml version=\"1.0\"?><offerhistory><offer id=\"20\"><display date=\"12/14/26\" "
              "action=\"oaRemoved\"/></offer></offerhistory>");
    const std::string before = History();
    TSpecialOffersDlg* dialog = Open(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->NoThanksButton()->text(), "Close");
    EXPECT_TRUE(dialog->LaterButton()->isHidden());
    dialog->FollowLink(ParseOfferLink("show://x"));
    EXPECT_TRUE(dialog->isVisible()) << "a link without a number chooses nothing";
    dialog->NoThanksButton()->click();
    ASSERT_TRUE(Answer);
    EXPECT_EQ(*Answer, 0);
    // Compares the whole text, so even an added oaNothing entry for a displayed offer would fail
    // here.
    EXPECT_EQ(History(), before);
    QTest::qWait(0);

    // Without "Special Offers..." the offer turned down stays away.
    dialog = Open(false);
    ASSERT_NE(dialog, nullptr);
    dialog->LaterButton()->click();
    // One entry is the seeded one for offer 20, the other is new for offer 21. Had offer 20 been
    // shown again, there would be three.
    EXPECT_EQ(Count(History(), "<display"), 2);
    QTest::qWait(0);
}

TEST_F(SpecialOffersDlgTest, TheOffersLoadNothingFromTheWebButShowTheProductsPicture) {
    test::TLoopbackServer spy;
    spy.Serve("/spy.png", test::TReply::Text("x"));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(Dir.Folder() + "shared/Products/pic.png")));
    const std::string remote = spy.URL("/spy.png");
    // The page and the offer template reach for the server in four ways: a stylesheet, a page
    // background, an inline background and an image. Only the #image tag names a local file.
    Dir.Write("shared/Products/specialoffers.html",
              "<html><head><link rel=\"stylesheet\" href=\"" + spy.URL("/style.css") +
                  "\"><style>body{background:url(" + spy.URL("/bg.png") +
                  ")}</style></head><body><img id=\"pic\" src=\"<#image pic.png>\">"
                  "<#offers></body></html>");
    Dir.Write("shared/Products/offertemplate.html",
              "<div style=\"background-image:url(" + remote + ")\"><img src=\"" + remote +
                  "\"><#name></div>");
    TSpecialOffersDlg* dialog = Open(false);
    ASSERT_NE(dialog, nullptr);
    TBrowserView& view = *dialog->Browser();
    // Yields -1 until both the document and the picture have finished loading, then the picture's
    // natural width. A picture that failed to load also counts as complete but has width 0, so the
    // wait ends and the width check reports it.
    const QString shown =
        "(function(){var p=document.getElementById('pic');"
        "return document.readyState==='complete'&&!!p&&p.complete?p.naturalWidth:-1;})()";
    int width = -1;
    ASSERT_TRUE(orinthe::test::WaitFor(
        [&] { return (width = test::EvalInView(view, shown).toInt(-1)) >= 0; },
        test::kPageWaitMs));
    EXPECT_EQ(width, 4) << "the Products picture shows";
    // Requests may still arrive after the page is complete; without this pause the check for none
    // could pass too early.
    QTest::qWait(300);
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(spy.Requests().empty()) << spy.Requests().front().Path;
    dialog->NoThanksButton()->click();
    QTest::qWait(0);
}

TEST_F(SpecialOffersDlgTest, AMissingTemplateOrCatalogueShowsNoDialog) {
    std::filesystem::remove(Dir.Folder() + "shared/Products/specialoffers.html");
    EXPECT_EQ(Open(false), nullptr);
    ASSERT_TRUE(Answer);
    // The offers count as put off when the page cannot be built: the answer is 0 and both get
    // oaNothing, just as with "Remind Me in 7 Days".
    EXPECT_EQ(*Answer, 0);
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text,
              "The template file used to display the special offers could not be found. (" +
                  Dir.Folder() + "shared/Products/specialoffers.html)");
    EXPECT_EQ(Count(History(), "oaNothing"), 2);

    // The automatic call asks nothing when the catalogue is missing.
    std::filesystem::remove(Dir.Folder() + "shared/Products/products.xml");
    // Drops the template message from the first half, so that the check below sees only prompts of
    // the second call.
    Prompter.Prompts.clear();
    EXPECT_EQ(Open(false), nullptr);
    ASSERT_TRUE(Answer);
    // Here -1 sets a missing catalogue apart from the 0 of a dialog put off. The template is still
    // missing too, yet no message about it appears, so the catalogue is dealt with first.
    EXPECT_EQ(*Answer, -1);
    EXPECT_TRUE(Prompter.Prompts.empty());
}

}  // namespace
}  // namespace orinthe
