// A verse pop-up on the bundled sample library, on a real X server: the pointer comes to rest on
// a scripture link of the first page of Nave's topical Bible and the pop-up shows the verse from
// the KJV, the Bible the new user has opened. Skipped without the library or off X (the pointer
// must really move); a picture of the screen is saved in ORINTHE_SCREENSHOT_DIR when that is set.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include "engine/Books/FileOpeners.h"
#include "engine/LibraryFixtures.h"
#include "engine/Readers/BookReadingUtils.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Links/LinkUtils.h"
#include "foundation/Scripture/BibleRefs.h"
#include "foundation/Scripture/BibleUtils.h"
#include "foundation/Settings/PropertyStreamImpl.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Links/SmartLinks.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "support/RegisteredInstances.h"
#include "ui/BrowserView.h"

namespace orinthe::test {

namespace {

// The page's text without its markup, blanks run together.
std::string PlainText(const std::string& html) {
    std::string text;
    bool inTag = false;
    for (char c : html) {
        if (c == '<') inTag = true;
        if (!inTag) {
            const bool blank = c == ' ' || c == '\r' || c == '\n' || c == '\t';
            if (!(blank && (text.empty() || text.back() == ' '))) text += blank ? ' ' : c;
        }
        if (c == '>') inTag = false;
    }
    return text;
}

}  // namespace

TEST(SampleVersePopup, ARestOnATopicalLinkShowsTheKjvVerse) {
    const std::string root = ORINTHE_SAMPLELIB_DIR;
    if (!std::filesystem::exists(root + "Library/nave")) GTEST_SKIP() << "no sample library";
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "the pointer cannot move here";
    TLibraryFixture user;
    test::TRegisteredInstance<THistoryManager> history;
    if (!FileManager()) CreateFileManager();
    TLibraryManager& library =
        CreateSampleLibraryManager(root, user.Dir.Folder() + "library.cache");
    const TLibraryBookPtr kjv = FindLibraryBook(library, "kjv.mbp");
    const TLibraryBookPtr nave = FindLibraryBook(library, "nave.mbp");
    ASSERT_TRUE(kjv && nave);
    // A new user's desktop: no Bible is known until one is opened.
    InitPropertyStreams();
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    TBookID none;
    ASSERT_TRUE(CurrentDesktop()->GetDefaultBible(none));
    TRegistered<TSmartLinkManager> smartLinks;
    TSmartLinkManager& manager = smartLinks.Emplace();
    manager.SetDefaultBible(none);

    TBookOpener opener;
    std::unique_ptr<TContentFrame> bible = opener.CreateFrame(kjv, {});
    ASSERT_NE(bible, nullptr);
    bible->setGeometry(820, 40, 400, 300);
    bible->show();
    bible->AfterShow();
    ASSERT_TRUE(WaitFor([&] { return CurrentDesktop()->LastBible() == kjv->GetBookID(); }));
    std::unique_ptr<TContentFrame> owned = opener.CreateFrame(nave, {});
    auto* frame = dynamic_cast<TBookContentFrame*>(owned.get());
    ASSERT_NE(frame, nullptr);
    frame->setGeometry(40, 40, 760, 600);
    frame->show();
    frame->AfterShow();
    ASSERT_TRUE(WaitFor([&] {
        return frame->DocumentComplete() && !frame->Busy() && frame->Browser()->IsReady();
    }));
    // The first verse link that lies wholly in the view.
    const QJsonObject link =
        Evaluate(
            *frame->Browser(),
            "(function () { var links = document.querySelectorAll('a[href*=\"verse.asp\"]');"
            " for (var i = 0; i < links.length; i++) { var r = links[i].getBoundingClientRect();"
            " if (r.top > 0 && r.bottom < window.innerHeight - 40 && r.width > 4)"
            " return {href: links[i].getAttribute('href'), x: r.left + r.width / 2,"
            " y: r.top + r.height / 2}; } return {}; })()")
            .toObject();
    ASSERT_TRUE(link.contains("href")) << "no verse link in view";
    const std::string href = link.value("href").toString().toStdString();

    QSignalSpy shown(&manager, &TSmartLinkManager::PopupShown);
    const QPoint at(static_cast<int>(link.value("x").toDouble()),
                    static_cast<int>(link.value("y").toDouble()));
    QCursor::setPos(frame->Browser()->mapToGlobal(at + QPoint(-2, 0)));
    QCursor::setPos(frame->Browser()->mapToGlobal(at));
    ASSERT_TRUE(WaitFor([&] { return shown.count() > 0; })) << href;
    ASSERT_TRUE(manager.PopupVisible());

    // What the KJV itself holds for the verse, as text.
    TParamLines params;
    ParseLinkParams(CrackLinkURL(href).ExtraInfo, params);
    TVerseRange range;
    ASSERT_TRUE(FindRefRange(GetParamValue(params, "ref"), 0, true, range)) << href;
    std::shared_ptr<IBookReader> reader = OpenBookReader(kjv);
    IScriptureReader* verses = reader->Feature<IScriptureReader>();
    ASSERT_NE(verses, nullptr);
    const std::string verse = PlainText(verses->GetRangeText(TVerseRange{range.Start, 0}));
    reader->Close();
    ASSERT_GT(verse.size(), 20u);
    const std::string shownText = PlainText(
        Evaluate(*manager.PopupView(), "document.body.innerHTML").toString().toStdString());
    EXPECT_NE(shownText.find(verse.substr(0, 20)), std::string::npos) << shownText;
    EXPECT_NE(shownText.find("(" + library.GetBookTitle(*kjv, true) + ")"), std::string::npos)
        << shownText;

    // The screen shows the pop-up's text once the renderer has drawn it.
    QImage screen;
    ASSERT_TRUE(WaitFor([&] {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const QRect popup = manager.PopupWindow()->geometry().adjusted(2, 2, -2, -2);
        std::set<QRgb> colours;
        for (int y = popup.top(); y < popup.bottom(); y += 3)
            for (int x = popup.left(); x < popup.right(); x += 3)
                colours.insert(screen.pixel(x, y));
        return colours.size() > 4;
    }));
    if (const char* dir = std::getenv("ORINTHE_SCREENSHOT_DIR"); dir && *dir)
        screen.save(QString::fromStdString(std::string(dir) + "/verse-popup.png"));
    // Away from the link, the pop-up goes.
    QCursor::setPos(frame->Browser()->mapToGlobal(QPoint(5, 590)));
    EXPECT_TRUE(WaitFor([&] { return !manager.PopupVisible(); }));
    owned.reset();
    bible.reset();
    smartLinks.Reset();
    desktops.Reset();
    FreeLibraryManager();
}

}  // namespace orinthe::test
