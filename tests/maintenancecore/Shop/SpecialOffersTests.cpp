/*
 * Checks special offers from the stored history to the dialog's answer: which offers are held
 * back, what an answer records, how the page is filled from its templates and where a clicked link
 * leads. A fake view takes the dialog's place, notes the offers it is given and returns a preset
 * answer. The history tests use TOfferHistory alone, the SpecialOffersChoice tests go through
 * choosing, showing and recording over a temporary folder, and the SpecialOffersCall tests make
 * the whole call through TOfferShowing. The expected dates rest on the fixture's day, 12/15/2026.
 */
#include "maintenance/Shop/Core/SpecialOffers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "maintenancecore/Shop/CatalogFixture.h"
#include "platform/Clock.h"
#include "support/TempDir.h"
#include "support/UserDateLocales.h"

namespace orinthe {
namespace {

using namespace std::chrono;

// Ten in the morning of the fixture's day, local time.
TLocalTime Now() {
    return TLocalTime(test::FixtureToday().time_since_epoch() + 10h);
}

std::string HistoryXml(const std::string& offers) {
    return "<?xml version=\"1.0\"?><offerhistory>" + offers + "</offerhistory>";
}

// The date and action go in as given, so a case can also pass ones the history must refuse.
std::string Display(int id, const std::string& date, const char* action = "oaNothing") {
    return "<offer id=\"" + std::to_string(id) + "\"><display date=\"" + date + "\" action=\"" +
           action + "\"/></offer>";
}

// What the dialog answers, and what it was shown.
struct FakeOffersView {
    // The defaults answer "later" with nothing chosen; a test changes just what it needs.
    TOfferDialogResult Result = TOfferDialogResult::odrLater;
    int32_t Chosen = 0;
    std::vector<int32_t> Shown;
    int Calls = 0;

    void Show(const std::vector<IXMLProductType>& offers) {
        ++Calls;
        // Shown holds the latest list alone, while Calls adds up until a test resets it.
        Shown.clear();
        for (const IXMLProductType& offer : offers) Shown.push_back(offer.Id());
    }
};

// The call as the dialog makes it: open, show, finish; -1 when there is nothing to show.
int32_t ShowOffersThrough(FakeOffersView& view, bool showAll) {
    const std::unique_ptr<TOfferShowing> showing = TOfferShowing::Open(showAll);
    if (!showing) return -1;
    view.Show(showing->Offers());
    return showing->Finish(view.Result, view.Chosen);
}

TEST(OfferHistory, ShowingsHoldOffersBackForWholeDays) {
    struct Case {
        const char* what;
        TLocalTime now;
        std::string date;
        bool within;
    };
    // Early January 2076 makes a two-digit year cross the turn of the year: 12/30/75 has to be
    // read as 2075, three days back, while 12/30/25 lies decades away in whichever century.
    const TLocalTime jan2 = TLocalTime(sys_days(2076y / January / 2d).time_since_epoch() + 1h);
    // Distance counts in both directions and the limit itself is outside: from 12/15, both 12/9
    // and 12/21 are six days off and within 7, but 12/8 is seven days off and is not.
    const Case cases[] = {
        {"today", Now(), "12/15/26", true},
        {"six days ago", Now(), "12/9/26", true},
        {"seven days ago", Now(), "12/8/26", false},
        {"six days ahead", Now(), "12/21/26", true},
        {"the same day fifty years back", Now(), "12/15/76", false},
        {"a four-digit year", Now(), "12/10/2026", true},
        {"across the century window", jan2, "12/30/75", true},
        {"the window's other end", jan2, "12/30/25", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TTempDir dir;
        dir.Write("offerhistory.xml", HistoryXml(Display(20, c.date)));
        TOfferHistory history(dir.Folder() + "offerhistory.xml", c.now);
        EXPECT_EQ(history.ShownWithin(20, 7), c.within);
        // An offer without an entry counts as not shown.
        EXPECT_FALSE(history.ShownWithin(21, 7));
        EXPECT_FALSE(history.WasRemoved(20));
        // Loading and asking must not mark the history as changed, or a mere look would lead to a
        // write.
        EXPECT_FALSE(history.Changed());
    }
}

TEST(OfferHistory, RecordsRoundTripWithTwoDigitYears) {
    test::TTempDir dir;
    const std::string file = dir.Folder() + "Products/offerhistory.xml";
    {
        // No Save is called in this block, so the records have to be in the file by the time the
        // history goes out of scope.
        TOfferHistory history(file, Now());
        EXPECT_FALSE(history.FindOfferEntry(20));
        history.RecordShowing(20, TOfferAction::oaNothing);
        // A second record on the same day is added beside the first and does not replace it, hence
        // the two displays counted below. One oaRemoved among them is enough for WasRemoved.
        history.RecordShowing(20, TOfferAction::oaRemoved);
        history.RecordShowing(21, TOfferAction::oaClicked);
    }
    const std::string text = dir.Read("Products/offerhistory.xml");
    EXPECT_NE(text.find("<?xml version=\"1.0\""), std::string::npos);
    EXPECT_NE(text.find("date=\"12/15/26\" action=\"oaRemoved\""), std::string::npos);
    EXPECT_NE(text.find("action=\"oaClicked\""), std::string::npos);
    TOfferHistory again(file, Now());
    EXPECT_TRUE(again.WasRemoved(20));
    EXPECT_FALSE(again.WasRemoved(21));
    EXPECT_TRUE(again.ShownWithin(21, 7));
    EXPECT_EQ(std::distance(again.FindOfferEntry(20).children("display").begin(),
                            again.FindOfferEntry(20).children("display").end()),
              2);
}

TEST(OfferHistory, DamagedFilesFailClearlyAndStayAsTheyWere) {
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The first text is cut off and cannot be parsed; the others are well-formed XML with content
    // the history must refuse. The last field is a fragment that the message has to contain.
    const Case cases[] = {
        {"not XML", "<offerhistory><offer id=\"1\">", "damaged"},
        {"another root", "<products/>", "root"},
        {"an unreadable date", HistoryXml(Display(1, "13/40/08")), "13/40/08"},
        {"an unknown action", HistoryXml(Display(1, "1/2/08", "oaLost")), "oaLost"},
        {"an offer without a number", HistoryXml("<offer id=\"x\"/>"), "number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TTempDir dir;
        const std::string file = dir.Write("offerhistory.xml", c.text);
        try {
            TOfferHistory history(file, Now());
            ADD_FAILURE() << "no error";
        } catch (const EInternalException& e) {
            // The message must name the file as well as the fault, so that a user can find what to
            // repair.
            EXPECT_NE(std::string(e.what()).find(file), std::string::npos);
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        // The refused file must keep its exact text: writing back a half-read history would lose
        // the records in it.
        EXPECT_EQ(dir.Read("offerhistory.xml"), c.text);
    }
}

// Takes the steps of an offers call one by one, with a history whose clock a test can move on
// through Days.
class SpecialOffersChoice : public ::testing::Test {
  protected:
    // Offers 20 and 21 are current; 21 began earlier.
    void SetUp() override {
        Dir.Write("products.xml",
                  test::CatalogXml(test::ProductXml({.id = 20, .name = "B", .price = "9.99"}) +
                                       test::ProductXml({.id = 21, .name = "A", .price = "5"}),
                                   test::OfferXml({.id = 20, .effective = "12/10/2026"}) +
                                       test::OfferXml({.id = 21, .effective = "11/30/2026"})));
    }

    // The folder's catalogue, filtered on the fixture's day.
    std::unique_ptr<TProductCatalog> Catalog() const {
        auto catalog = std::make_unique<TProductCatalog>(Dir.Folder());
        catalog->SetLibraryInfo(
            std::make_shared<test::TFakeLibraryInfo>(std::set<std::pair<int, int>>{}));
        catalog->SetOffersEnabled(true);
        catalog->SetToday(test::FixtureToday());
        catalog->Filter();
        return catalog;
    }

    // Gives the recorded answer, or -1 when there was nothing to show. Days shifts the history's
    // clock while the catalogue stays on the fixture's day, so an offer that disappears was held
    // back by the history and has not simply run out.
    int32_t Run(bool showAll) {
        const std::unique_ptr<TProductCatalog> catalog = Catalog();
        TOfferHistory history(HistoryFile(), Now() + Days);
        const std::vector<IXMLProductType> offers = ChooseSpecialOffers(*catalog, history, showAll);
        int32_t answer = -1;
        if (!offers.empty()) {
            View.Show(offers);
            answer = RecordOfferAnswer(history, offers, showAll, View.Result, View.Chosen);
        }
        // Read before Save, so that it tells what the run recorded, whatever saving does to the
        // flag.
        Changed = history.Changed();
        // Called even when nothing was recorded; the tests rely on an unchanged history not
        // creating a file.
        history.Save();
        return answer;
    }

    std::string HistoryFile() const { return Dir.Folder() + "offerhistory.xml"; }
    bool HistoryExists() const { return std::filesystem::exists(HistoryFile()); }

    test::TTempDir Dir;
    FakeOffersView View;
    hours Days{0};
    bool Changed = false;
};

TEST_F(SpecialOffersChoice, TheAnswerDecidesWhatIsRecorded) {
    struct Case {
        const char* what;
        TOfferDialogResult result;
        int32_t chosen;
        bool removed20, removed21;
        bool clicked20;
    };
    // "No thanks" removes both offers shown, a choice marks a click, and the two ways of putting
    // it off do neither. In all four cases both offers count as shown today.
    const Case cases[] = {
        {"remind me later", TOfferDialogResult::odrLater, 0, false, false, false},
        {"escape", TOfferDialogResult::odrCancel, 0, false, false, false},
        {"no thanks", TOfferDialogResult::odrNoThanks, 0, true, true, false},
        {"chose 20", TOfferDialogResult::odrChosen, 20, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the history of the case before would hold both offers back and Run would
        // give -1.
        std::filesystem::remove(HistoryFile());
        View.Result = c.result;
        View.Chosen = c.chosen;
        EXPECT_EQ(Run(false), c.chosen);
        EXPECT_EQ(View.Shown, (std::vector<int32_t>{21, 20}));
        TOfferHistory history(HistoryFile(), Now());
        EXPECT_EQ(history.WasRemoved(20), c.removed20);
        EXPECT_EQ(history.WasRemoved(21), c.removed21);
        const std::string text = Dir.Read("offerhistory.xml");
        EXPECT_EQ(text.find("oaClicked") != std::string::npos, c.clicked20);
        EXPECT_TRUE(history.ShownWithin(20, 7));
        EXPECT_TRUE(history.ShownWithin(21, 7));
    }
}

TEST_F(SpecialOffersChoice, SixDaysHoldBackAndSevenShowAgain) {
    // Records a showing of both offers on 12/15, from which the days below are counted.
    EXPECT_EQ(Run(false), 0);
    Days = hours(6 * 24);
    View.Calls = 0;
    EXPECT_EQ(Run(false), -1);
    EXPECT_EQ(View.Calls, 0);
    // A run that shows nothing must not record a showing, or the wait would start afresh with each
    // attempt.
    EXPECT_FALSE(Changed);
    // Seven days reach the limit, so the answer is 0 again and not -1.
    Days = hours(7 * 24);
    EXPECT_EQ(Run(false), 0);
    EXPECT_EQ(View.Shown, (std::vector<int32_t>{21, 20}));
}

TEST_F(SpecialOffersChoice, NoThanksIsForGoodButForShowAll) {
    View.Result = TOfferDialogResult::odrNoThanks;
    EXPECT_EQ(Run(false), 0);
    const std::string after = Dir.Read("offerhistory.xml");
    // 400 days are far past the seven-day wait, so it is the recorded removal that still holds the
    // offers back.
    Days = hours(400 * 24);
    View.Calls = 0;
    EXPECT_EQ(Run(false), -1);
    EXPECT_EQ(View.Calls, 0);
    View.Result = TOfferDialogResult::odrCancel;
    // With showAll the removed offers appear again, and the history file stays exactly as it was.
    EXPECT_EQ(Run(true), 0);
    EXPECT_EQ(View.Shown, (std::vector<int32_t>{21, 20}));
    EXPECT_EQ(Dir.Read("offerhistory.xml"), after);
}

TEST_F(SpecialOffersChoice, ShowAllWritesNothing) {
    // Result is still odrLater; the chosen number comes back all the same.
    View.Chosen = 21;
    EXPECT_EQ(Run(true), 21);
    EXPECT_FALSE(Changed);
    EXPECT_FALSE(HistoryExists());
}

TEST_F(SpecialOffersChoice, OnlyTheOffersNotHeldBackAreShown) {
    // Offer 21 was shown five days before the fixture's day and is held back, while 20 has no
    // entry. Since 21 is not shown, it gains no second display.
    Dir.Write("offerhistory.xml", HistoryXml(Display(21, "12/10/26")));
    EXPECT_EQ(Run(false), 0);
    EXPECT_EQ(View.Shown, (std::vector<int32_t>{20}));
    TOfferHistory history(HistoryFile(), Now());
    EXPECT_EQ(std::distance(history.FindOfferEntry(21).children("display").begin(),
                            history.FindOfferEntry(21).children("display").end()),
              1);
}

TEST_F(SpecialOffersChoice, NoCurrentOffersShowNothing) {
    // Showing all lifts the history's hold, but cannot bring up a product that is not on offer.
    Dir.Write("products.xml", test::CatalogXml(test::ProductXml({.id = 10, .name = "R"}), ""));
    EXPECT_EQ(Run(true), -1);
    EXPECT_EQ(View.Calls, 0);
}

TEST_F(SpecialOffersChoice, ThePageCarriesEachOfferEscapedWithItsDescription) {
    // The XML parser turns the first name into <b>&, which the page has to escape again. Product
    // 20 carries description number 7; offer 21 never expires, so its date field stays empty.
    Dir.Write("products.xml",
              test::CatalogXml(
                  test::ProductXml({.id = 20,
                                    .name = "&lt;b&gt;&amp;",
                                    .price = "1234.5",
                                    .extra = "<DescriptionID>7</DescriptionID>"}) +
                      test::ProductXml({.id = 21, .name = "A", .price = "5"}),
                  test::OfferXml({.id = 20, .effective = "12/10/2026"}) +
                      test::OfferXml({.id = 21, .effective = "11/30/2026", .neverexpires = true})));
    // Description number 7 leads to this file, whose markup enters the page unescaped, unlike the
    // name. Product 21 has no description and gets an empty field.
    Dir.Write("offer7.html", "<i>seven</i>");
    // These six bytes become the eight base64 characters iVBORw0K, without padding.
    Dir.Write("pic.png", std::string("\x89PNG\r\n", 6));
    Dir.Write("x.gif", "GIF");
    // Three images: one in the folder, one reached through the parent folder and one that does not
    // exist. The last two end as an empty src and do not fail the page.
    Dir.Write("specialoffers.html",
              "<body><#offers><img src=\"<#image pic.png>\"><img src=\"<#image ../pic.png>\">"
              "<img src=\"<#image missing.png>\"></body>");
    Dir.Write("offertemplate.html", "[<#ID>|<#name>|<#price>|<#validuntil>|<#desc>]<#image x.gif>");
    // The British locale turns the date into 31/12/2026, while the price keeps its dollar form:
    // 1234.5 becomes $1,234.50.
    test::TScopedDateLocale dates("en_GB");
    const std::unique_ptr<TProductCatalog> catalog = Catalog();
    TOfferHistory history(HistoryFile(), Now());
    const TOffersPage page =
        ProduceOffersPage(Dir.Folder(), ChooseSpecialOffers(*catalog, history, true));
    ASSERT_TRUE(page.Found);
    // The offer template is filled once for each offer, 21 before 20, and the results are joined
    // where <#offers> stands.
    EXPECT_EQ(page.Html,
              "<body>[21|A|$5.00||]data:image/gif;base64,R0lG[20|&lt;b&gt;&amp;|$1,234.50|"
              "(valid until 31/12/2026)|<i>seven</i>]data:image/gif;base64,R0lG<img "
              "src=\"data:image/png;base64,iVBORw0K\"><img src=\"\">"
              "<img src=\"\"></body>");

    // Without the page template the result reports Found as false and names the expected file, and
    // nothing is thrown.
    std::filesystem::remove(Dir.Folder() + "specialoffers.html");
    const TOffersPage missing = ProduceOffersPage(Dir.Folder(), {});
    EXPECT_FALSE(missing.Found);
    EXPECT_EQ(missing.TemplateFile, Dir.Folder() + "specialoffers.html");
}

TEST(OfferLinks, ShowChoosesWebPagesNavigateAndTheRestIsRefused) {
    struct Case {
        const char* url;
        TOfferLink::TKind kind;
        int32_t product;
    };
    // A show link with an unreadable or negative number is still a choice, but of product 0. The
    // scheme's case matters, so SHOW is refused. Web addresses go to the content, mail to the
    // desktop, and file, script and relative links are refused.
    const Case cases[] = {
        {"show://12", TOfferLink::lkChoose, 12},
        {"show://12/", TOfferLink::lkChoose, 12},
        {"show://x", TOfferLink::lkChoose, 0},
        {"show://-3", TOfferLink::lkChoose, 0},
        {"SHOW://12", TOfferLink::lkRefused, 0},
        {"https://example.com/offer", TOfferLink::lkContent, 0},
        {"http://example.com/", TOfferLink::lkContent, 0},
        {"mailto:sales@example.com", TOfferLink::lkDesktop, 0},
        {"file:///etc/passwd", TOfferLink::lkRefused, 0},
        {"javascript:alert(1)", TOfferLink::lkRefused, 0},
        {"offer21.html", TOfferLink::lkRefused, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const TOfferLink link = ParseOfferLink(c.url);
        EXPECT_EQ(link.Kind, c.kind);
        EXPECT_EQ(link.Product, c.product);
    }
}

// The whole call over the shared Products folder, on the fixture's day.
class SpecialOffersCall : public test::TShopFoldersTest {
  protected:
    SpecialOffersCall() {
        // The clock counts in UTC, and noon there keeps the local date on the fixture's day in
        // zones less than twelve hours away.
        Clock.SetNow(system_clock::time_point(test::FixtureToday().time_since_epoch() + 12h));
    }

    // Not part of the constructor, so that a test can also run without a catalogue.
    void WriteCatalog() {
        Dir.Write("shared/Products/products.xml",
                  test::CatalogXml(test::ProductXml({.id = 20, .name = "B"}) +
                                       test::ProductXml({.id = 21, .name = "N"}),
                                   test::OfferXml({.id = 20}) +
                                       test::OfferXml({.id = 21, .showasnormal = true})));
    }

    platform::TManualClock Clock;
    // Declared after Clock, which it uses, so that it is destroyed before it.
    platform::TScopedClock UseClock{Clock};
    FakeOffersView View;
};

TEST_F(SpecialOffersCall, NoCatalogueShowsNothing) {
    // Cancel is the prepared answer for the prompter; with no catalogue to open there is no
    // showing, even when all offers are asked for.
    Prompter.Answers = {TPromptAnswer::paCancel};
    EXPECT_EQ(ShowOffersThrough(View, true), -1);
    EXPECT_EQ(View.Calls, 0);
}

TEST_F(SpecialOffersCall, RecordsBesideTheCatalogueAndLeavesADamagedHistoryAlone) {
    WriteCatalog();
    View.Chosen = 20;
    EXPECT_EQ(ShowOffersThrough(View, true), 20);
    EXPECT_EQ(View.Shown, (std::vector<int32_t>{20}));  // offers shown as normal stay out
    EXPECT_FALSE(std::filesystem::exists(Dir.Folder() + "shared/Products/offerhistory.xml"));
    // The same call without showAll does record. Result is still odrLater, so it is the chosen
    // number that makes the entry a click.
    EXPECT_EQ(ShowOffersThrough(View, false), 20);
    EXPECT_NE(Dir.Read("shared/Products/offerhistory.xml")
                  .find("<display date=\"12/15/26\" action=\"oaClicked\""),
              std::string::npos);

    // Cut off inside a tag, so that it cannot be parsed.
    const std::string damaged = "<offerhistory><offer id=\"20\"><display";
    Dir.Write("shared/Products/offerhistory.xml", damaged);
    View.Calls = 0;
    // The error has to come before the dialog opens; otherwise the user would give an answer that
    // cannot be recorded.
    EXPECT_THROW(ShowOffersThrough(View, false), EInternalException);
    EXPECT_EQ(View.Calls, 0);
    EXPECT_EQ(Dir.Read("shared/Products/offerhistory.xml"), damaged);
}

}  // namespace
}  // namespace orinthe
