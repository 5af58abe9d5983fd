/*
 * Checks the window that shows the properties of a book or a volume set as a page, the actions
 * that open it or start an update, and the small dialog that asks for the update method. Tests on
 * the fixture add their books and sets first and then call Rebuild, because the library lists what
 * that scan finds. Pages load in the background, so a test waits for a heading before it clicks a
 * link or reads the page. The library manager is shared by the whole program, which is why it is
 * freed after each test that made one.
 */
#include "maintenance/Library/BookInfoDlgs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Downloads/Core/DownloadManagers.h"
#include "maintenance/Library/BookUpdateTypeDlgs.h"
#include "maintenance/Library/Core/BookInfos.h"
#include "maintenance/Library/LibraryBookActionsImpl.h"
#include "maintenancecore/Install/InstallFixture.h"
#include "reading/ReadingTestSupport.h"
#include "support/TabOrders.h"
#include "ui/BrowserView.h"

#ifndef ORINTHE_SAMPLELIB_DIR
// A build that names no sample folder still compiles; the sample test looks for its book below
// this path and skips when the book is not there.
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace orinthe {
namespace {

using test::Evaluate;
using test::WaitFor;

// A library fixture with the shipped templates in its user Data folder, and the program's
// library manager over it.
class BookInfoDlgTest : public ::testing::Test {
  protected:
    // The copy throws if a template is missing from the source folder or is already in place, so a
    // broken set-up ends the test here and not later as an odd page.
    void SetUp() override {
        const std::string data = F.User + "Data/";
        std::filesystem::create_directories(data);
        for (const char* name :
             {kMBPInfoTemplate, kUWInfoTemplate, kSetInfoTemplate, kLanguagesFileName})
            std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + name, data + name);
    }
    // Runs before F is destroyed, so the manager is gone before the folders it was made over.
    void TearDown() override { FreeLibraryManager(); }

    // Frees an earlier manager, makes a new one over the fixture's folders and scans at once, so
    // books added after the call are not listed. The reference is to the program's one manager and
    // is dead after the next Rebuild or TearDown.
    TLibraryManager& Rebuild() {
        FreeLibraryManager();
        TLibraryManager& library =
            CreateLibraryManager(std::make_shared<test::TFixedPathSupplier>(F.Folders()));
        // The locale is fixed and the cache lies in the test's own folder, so neither the machine
        // nor an earlier run changes what the scan gives.
        TLibraryBuilderOptions options;
        options.UKLocale = false;
        options.CacheFileName = F.Dir.Folder() + "cache.dat";
        library.Rebuild(CreateLibraryBuilder(options).get(), true);
        return library;
    }

    test::TLibraryFixture F;
};

// A page without an h1 gives an empty text and no script error, so this can be polled while a page
// is still loading.
QString Heading(TBrowserView& view) {
    return Evaluate(view,
                    "document.querySelector('h1') ? document.querySelector('h1').textContent"
                    " : ''")
        .toString();
}

// Readiness alone does not tell which page has loaded, so the heading is compared as well.
bool WaitHeading(TBrowserView& view, const QString& text) {
    return WaitFor([&] { return view.IsReady() && Heading(view) == text; });
}

// Clicks the page's element of the selector as a user would (the page's own click event).
void Click(TBrowserView& view, const QString& selector) {
    // The selector is put between single quotes in the script, so it must hold none itself.
    Evaluate(view, "document.querySelector('" + selector + "').click()");
}

// Volume 1 is asked for, but as a set holds it, the set's page comes up. From there the test goes
// down to volume 2 by its link in the list and back up by the page's own link.
TEST_F(BookInfoDlgTest, ShowsAVolumesSetAndFollowsItsLinks) {
    F.AddBook("vol1", 9, 1, "Volume One");
    F.AddBook("vol2", 9, 2, "Volume Two");
    F.AddSet("vols.set", {{9, 1}, {9, 2}}, "V", "Two Volumes");
    TLibraryManager& library = Rebuild();

    TBookInfoDlg dialog(library);
    EXPECT_EQ(dialog.windowTitle(), "Properties");
    EXPECT_EQ(dialog.size(), QSize(463, 269));
    EXPECT_EQ(dialog.CloseButton()->text(), "Close");
    EXPECT_NE(dialog.Grip(), nullptr);
    dialog.ShowInfo(*library.Books().FindBook(9, 1));
    dialog.show();
    TBrowserView& view = *dialog.Browser();
    ASSERT_TRUE(WaitHeading(view, "Two Volumes"));

    Click(view, "ul.volumes li:nth-child(2) a");
    ASSERT_TRUE(WaitHeading(view, "Volume Two"));
    Click(view, "div.linkback a");
    ASSERT_TRUE(WaitHeading(view, "Two Volumes"));
    // Scripts of the page stay off.
    EXPECT_EQ(view.Trust(), TPageTrust::ptContent);

    // Esc in the page closes the window, as the Close button does.
    QWidget* page = view.focusProxy() ? view.focusProxy() : &view;
    // When the view has a focus proxy, that widget takes the keys, so a key sent to the view
    // itself would not come the way a user's does.
    QTest::keyClick(page, Qt::Key_Escape);
    // The key reaches the dialog by way of the page, so the close is waited for; the button's
    // click below has to close the window within the call.
    EXPECT_TRUE(WaitFor([&] { return !dialog.isVisible(); }));
    dialog.show();
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The page is made after the buttons; Tab still goes round in the order of the layout.
TEST_F(BookInfoDlgTest, TabGoesThroughThePageWhereTheLayoutPutsIt) {
    // No set file is written here, so the page shown is the volume's own.
    F.AddBook("vol1", 9, 1, "Volume One");
    TLibraryManager& library = Rebuild();
    TBookInfoDlg dialog(library);
    dialog.ShowInfo(*library.Books().FindBook(9, 1));
    dialog.show();
    ASSERT_TRUE(WaitHeading(*dialog.Browser(), "Volume One"));
    EXPECT_EQ(test::TabOrderMismatch(&dialog), "");
}

// Web, file and custom addresses all have to end the same way: the view reports the address in its
// signal and the page stays. The last one even starts like an address of the program's own but is
// refused too.
TEST_F(BookInfoDlgTest, OtherLinksAreRefused) {
    TLibraryManager& library = Rebuild();
    TBookInfoDlg dialog(library);
    dialog.show();
    TBrowserView& view = *dialog.Browser();
    QSignalSpy refused(&view, &TBrowserView::LinkRefused);
    for (const char* href : {"http://127.0.0.1:9/", "https://example.com/", "file:///etc/hostname",
                             "bkmk:12", "lb-other://set/?s=0"}) {
        // Emptied for each address, so that the count below can only come from this click.
        refused.clear();
        dialog.ShowPage(std::string("<h1>Stay</h1><a id=\"x\" href=\"") + href + "\">x</a>");
        ASSERT_TRUE(WaitHeading(view, "Stay"));
        Click(view, "#x");
        ASSERT_TRUE(WaitFor([&] { return refused.count() > 0; })) << href;
        EXPECT_EQ(refused.first().at(0).toUrl(), QUrl(href)) << href;
        EXPECT_EQ(Heading(view), "Stay") << href;
    }
}

// The order of steps matters: the books are scanned while they are whole, and the first update is
// asked for before the install host and the download manager are set.
TEST_F(BookInfoDlgTest, ActionsShowErrorsAndHandUpdatesToTheQueue) {
    const std::string mbp = F.AddBook("damaged", 5, 1, "Damaged Book");
    F.AddBook("vol1", 9, 1, "Volume One");
    F.AddBook("vol2", 9, 2, "Volume Two");
    F.AddSet("vols.set", {{9, 1}, {9, 2}}, "V", "Two Volumes");
    TLibraryManager& library = Rebuild();
    // Damaged only after the scan: the library still lists the book by its title, and the broken
    // XML is met when its properties are opened.
    platform::WriteFileAtomic(mbp, "<bookproperties");
    TRecordingPrompter prompter;
    // Sends the program's prompts to the recorder for as long as this object lives.
    TScopedUserPrompter scoped(prompter);
    TLibraryBookActionsImpl actions(nullptr);

    // A damaged property file: an error, no window.
    actions.ShowBookProperties(*library.Books().FindBook(5, 1));
    ASSERT_EQ(prompter.Prompts.size(), 1u);
    EXPECT_EQ(prompter.Prompts[0].Kind, TPromptKind::pkError);
    EXPECT_NE(prompter.Prompts[0].Text.find("Damaged Book"), std::string::npos);

    // The method dialog answers through the button the user clicks.
    const auto answer = [](const char* button) {
        // UpdateBooks shows the method dialog as a modal one, so the click must be arranged before
        // the call. The timer fires once events run again and waits until the dialog is the active
        // modal window; if it never comes, nothing is clicked.
        QTimer::singleShot(0, [button] {
            WaitFor([] {
                return qobject_cast<TBookUpdateTypeDlg*>(QApplication::activeModalWidget()) !=
                       nullptr;
            });
            auto* dialog = qobject_cast<TBookUpdateTypeDlg*>(QApplication::activeModalWidget());
            if (dialog) QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
        });
    };
    const std::vector<TLibraryBookPtr> volumes = {library.Books().FindBook(9, 1),
                                                  library.Books().FindBook(9, 2)};
    prompter.Prompts.clear();
    answer("FromCDButton");
    // No install host is set yet, so after the message with the set's name and its count of 2 the
    // user is told that there is no disc installer.
    actions.UpdateBooks(volumes, "Two Volumes");
    ASSERT_EQ(prompter.Prompts.size(), 2u);
    EXPECT_EQ(prompter.Prompts[0].Text, SetVolumesMessage("Two Volumes", 2));
    EXPECT_EQ(prompter.Prompts[1].Text, kNoDiscInstallerText);

    // From the Internet once the queue runs: the volumes are queued and the install step asked.
    TDownloadManager downloads(GetUserDataFolder(dfDownloads));
    test::TRecordingInstallHost host;
    actions.SetInstallHost(&host);
    actions.SetDownloadManager(&downloads);
    prompter.Prompts.clear();
    answer("FromInternetButton");
    actions.UpdateBooks(volumes, "Two Volumes");
    // Both volumes go into the queue, but the install step is asked for once for the pair.
    EXPECT_EQ(downloads.Count(), 2);
    EXPECT_EQ(host.Calls, std::vector<std::string>{"post install downloads"});
    // Cancel does nothing.
    answer("CancelButton");
    // The counts are those of the update before, which shows that nothing was added.
    actions.UpdateBooks(volumes, "Two Volumes");
    EXPECT_EQ(downloads.Count(), 2);
    EXPECT_EQ(host.Calls.size(), 1u);
}

// The case without a button presses Esc, which must give the same answer as Cancel.
TEST(BookUpdateTypeDlg, ButtonsGiveTheMethod) {
    struct TCase {
        const char* button;
        TBookUpdateMethod method;
    } cases[] = {{"FromCDButton", TBookUpdateMethod::umFromCD},
                 {"FromInternetButton", TBookUpdateMethod::umFromInternet},
                 {"CancelButton", TBookUpdateMethod::umCancel},
                 {nullptr, TBookUpdateMethod::umCancel}};
    for (const auto& c : cases) {
        TBookUpdateTypeDlg dialog;
        EXPECT_EQ(dialog.windowTitle(), "Select Update Method");
        EXPECT_EQ(dialog.FromCDButton()->text(), "Update From CD");
        EXPECT_EQ(dialog.FromInternetButton()->text(), "Update From Internet");
        EXPECT_EQ(dialog.CancelButton()->text(), "Cancel");
        // open() returns at once, so the clicks can follow directly, without a timer as a modal
        // exec() would need.
        dialog.open();
        if (c.button)
            QTest::mouseClick(dialog.findChild<QPushButton*>(c.button), Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Method(), c.method) << (c.button ? c.button : "Esc");
    }
}

// The properties of the sample library's KJV, drawn; saved where ORINTHE_TEST_SHOTS names a
// folder.
TEST(BookInfoDlgSample, TheKjvPropertiesAreDrawn) {
    const std::string root = ORINTHE_SAMPLELIB_DIR;
    if (!std::filesystem::exists(root + "Library/kjv/kjv.mbp")) GTEST_SKIP() << "no sample library";
    // The books come from the sample folder, while the templates and the cache go to a temporary
    // one.
    test::TLibraryFixture user;
    const std::string data = user.User + "Data/";
    std::filesystem::create_directories(data);
    for (const char* name : {kMBPInfoTemplate, kLanguagesFileName})
        std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + name, data + name);
    TLibraryManager& library =
        test::CreateSampleLibraryManager(root, user.Dir.Folder() + "library.cache");
    const TLibraryBookPtr kjv = test::FindLibraryBook(library, "kjv.mbp");
    ASSERT_NE(kjv, nullptr);

    TBookInfoDlg dialog(library);
    dialog.ShowInfo(*kjv);
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return dialog.Browser()->IsReady(); }));
    EXPECT_NE(Evaluate(*dialog.Browser(), "document.body.innerText").toString().indexOf("500:"),
              -1);
    // A drawn page is not one colour.
    QImage shot;
    // The view can report that it is ready before its pixels are drawn, so the window is grabbed
    // again until a sampled pixel differs from the one at (10, 10). Every third pixel of the upper
    // half is looked at: a grab of 463 by 269 pixels gives 155 columns and 45 rows.
    const bool drawn = WaitFor([&] {
        shot = dialog.grab().toImage();
        const QRgb first = shot.pixel(10, 10);
        for (int y = 0; y < shot.height() / 2; y += 3)
            for (int x = 0; x < shot.width(); x += 3)
                if (shot.pixel(x, y) != first) return true;
        return false;
    });
    EXPECT_TRUE(drawn);
    if (const QByteArray folder = qgetenv("ORINTHE_TEST_SHOTS"); !folder.isEmpty())
        shot.save(QString::fromLocal8Bit(folder) + "/V1D-properties.png");
    FreeLibraryManager();
}

}  // namespace
}  // namespace orinthe
