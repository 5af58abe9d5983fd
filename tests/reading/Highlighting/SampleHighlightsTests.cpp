// Highlighting the sample library's KJV at John 3 as a user does: words of verse 16 selected,
// the toolbar's "HighlightBtn" clicked with the mouse, and the colour still there when the
// highlights are read again from the desktop folder and the book opens anew. Skipped when the
// library has not been made; run once more on a real X server (SampleHighlights.UnderXvfb;
// ORINTHE_SHOT=<file.png> keeps the window's picture).
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/Books/FileOpeners.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/BookWindows.h"
#include "reading/Highlighting/Core/Highlighting.h"
#include "reading/Highlighting/HighlightMenus.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "support/RegisteredInstances.h"

#ifndef ORINTHE_SAMPLELIB_DIR
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace orinthe::test {

namespace {

TBookContentFrame* OpenJohn3(TWindowManager& windows, TBookOpener& opener,
                             const TLibraryBookPtr& kjv) {
    if (!OpenBookWindow(windows, opener, kjv, VerseParams(kjv, MakeVerseRef(43, 3, 1))))
        return nullptr;
    std::vector<TContentFrame*> frames;
    windows.CollectFrames(frames);
    auto* frame = frames.empty() ? nullptr : dynamic_cast<TBookContentFrame*>(frames.back());
    if (!frame || !WaitFor([&] {
            return frame->DocumentComplete() && !frame->Busy() && frame->Browser()->IsReady();
        }))
        return nullptr;
    Evaluate(*frame->Browser(), "0");
    return frame;
}

// The text of the page's highlights and the colour of the first, "" without any.
QString Coloured(TBookContentFrame& frame) {
    return Evaluate(*frame.Browser(),
                    "(function(){var u=document.querySelectorAll('u[style]'),t=[];"
                    "for(var i=0;i<u.length;i++)t.push(u[i].textContent);"
                    "return u.length?t.join('|')+'|'+getComputedStyle(u[0]).backgroundColor:'';"
                    "})()")
        .toString();
}

}  // namespace

TEST(SampleHighlights, WordsOfJohn316StayColouredAfterTheBookOpensAgain) {
    const std::string root = ORINTHE_SAMPLELIB_DIR;
    if (!std::filesystem::exists(root + "Library/kjv/kjv.mbp")) GTEST_SKIP() << "no sample library";
    TLibraryFixture user;
    test::TRegisteredInstance<THistoryManager> history;
    if (!FileManager()) CreateFileManager();
    test::TRegisteredInstance<TToolbarManager> toolbars(ORINTHE_RESOURCES_DIR);
    const std::string desktop = user.Dir.Folder() + "desktop/";
    std::filesystem::create_directories(desktop);
    auto highlights = std::make_unique<THighlightManager>([desktop] { return desktop; });
    TFakeBookFrameParts parts;
    parts.HighlightPart = highlights.get();
    TLibraryManager& library =
        CreateSampleLibraryManager(root, user.Dir.Folder() + "library.cache");
    const TLibraryBookPtr kjv = FindLibraryBook(library, "kjv.mbp");
    ASSERT_NE(kjv, nullptr);

    TWindowManager windows;
    windows.resize(1000, 700);
    windows.show();
    TBookOpener opener(&parts);
    TBookContentFrame* frame = OpenJohn3(windows, opener, kjv);
    ASSERT_NE(frame, nullptr);
    const QJsonValue selected =
        Evaluate(*frame->Browser(), "window.find('For God so loved the world', true)");
    ASSERT_TRUE(selected.toBool());
    TImageButton* button = nullptr;
    for (TImageButton* b : frame->findChildren<TImageButton*>())
        if (b->Name() == "HighlightBtn") button = b;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(WaitFor([&] { return button->isVisible(); }));
    int highlighted = 0;
    frame->OnHighlighted = [&] { ++highlighted; };
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return highlighted > 0 && !frame->Busy(); }));
    ASSERT_TRUE(WaitFor([&] { return !Coloured(*frame).isEmpty(); }));
    EXPECT_EQ(Coloured(*frame), "For God so loved the world|rgb(255, 255, 128)");
    if (const char* out = std::getenv("ORINTHE_SHOT")) {
        Evaluate(*frame->Browser(), "document.querySelector('u[style]').scrollIntoView()");
        WaitFor([&] { return frame->Browser()->ScrollState().ScrollY > 0; });
        frame->window()->grab().toImage().save(QString::fromUtf8(out));
    }

    // As after a restart: the lists are read again and the book opens anew.
    windows.CloseAllWindows();
    ASSERT_TRUE(WaitFor([&] {
        std::vector<TContentFrame*> left;
        windows.CollectFrames(left);
        return left.empty();
    }));
    highlights->Reset();
    frame = OpenJohn3(windows, opener, kjv);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(Coloured(*frame), "For God so loved the world|rgb(255, 255, 128)");
    windows.CloseAllWindows();
    highlights.reset();
    FreeLibraryManager();
}

}  // namespace orinthe::test
