// The bundled sample library in a frame window: the opener shows the KJV at John 3. Skipped when
// the library has not been made.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QPrinter>
#include <QProcess>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "engine/Library/LibraryBuilders.h"
#include "engine/LibraryFixtures.h"
#include "foundation/Scripture/BibleUtils.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/BookWindows.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowBars.h"
#include "shell/Windowing/WindowManagers.h"
#include "support/RegisteredInstances.h"
#include "ui/BrowserPrinting.h"

#ifndef ORINTHE_SAMPLELIB_DIR
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace orinthe::test {

TEST(SampleBibleTest, TheKjvOpensAtJohnThreeInAFrameWindow) {
    const std::string root = ORINTHE_SAMPLELIB_DIR;
    // The parts are joined without a separator, so the folder that is passed in has to end in one.
    if (!std::filesystem::exists(root + "Library/kjv/kjv.mbp")) GTEST_SKIP() << "no sample library";
    TLibraryFixture user;  // the user folder and registry of the test
    test::TRegisteredInstance<THistoryManager> history;
    // The file manager may already exist from an earlier test in the same process, so it is
    // created only when absent.
    if (!FileManager()) CreateFileManager();
    // The cache goes into the test's own folder, not beside the sample library.
    TLibraryManager& library =
        CreateSampleLibraryManager(root, user.Dir.Folder() + "library.cache");
    const TLibraryBookPtr kjv = FindLibraryBook(library, "kjv.mbp");
    ASSERT_NE(kjv, nullptr);

    TWindowManager windows;
    windows.resize(1000, 700);
    windows.show();
    TBookOpener opener;
    // Book 43 is John. VerseParams must give exactly one line, because params[0] is taken apart
    // below to learn the expected position.
    const TParamLines params = VerseParams(kjv, MakeVerseRef(43, 3, 1));
    ASSERT_EQ(params.size(), 1u);
    TFrameWindow* window = OpenBookWindow(windows, opener, kjv, params);
    ASSERT_NE(window, nullptr);
    std::vector<TContentFrame*> frames;
    windows.CollectFrames(frames);
    ASSERT_EQ(frames.size(), 1u);
    auto* frame = dynamic_cast<TBookContentFrame*>(frames[0]);
    ASSERT_NE(frame, nullptr);
    // The page loads asynchronously, so scripts wait until the document is complete, the frame is
    // idle and the browser is ready.
    ASSERT_TRUE(WaitFor([&] {
        return frame->DocumentComplete() && !frame->Busy() && frame->Browser()->IsReady();
    }));
    const QString text = Evaluate(*frame->Browser(), "document.body.innerText").toString();
    EXPECT_NE(text.indexOf("For God so loved the world"), -1);
    // substr(4) drops a four-character key such as "sec=", so a line "sec=120" would give position
    // 120.
    EXPECT_EQ(frame->Core().Position, std::stoi(params[0].substr(4)));
    EXPECT_EQ(frame->GetCaption(), kjv->Title);

    // What the window shows is not one colour.
    const std::string shot = user.Dir.Folder() + "john3.png";
    // Declared outside the wait so that the last grab, the one that passed, is the picture saved
    // below.
    QImage image;
    ASSERT_TRUE(WaitFor([&] {
        // Painting can lag behind loading, so the grab is repeated. One pixel in 49 is sampled,
        // which keeps each round cheap, and more than eight colours must turn up.
        image = window->grab().toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
        return colours.size() > 8;
    }));
    EXPECT_TRUE(image.save(QString::fromStdString(shot)));

    // Printed to a PDF, the chapter stays text under the book's header.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QString::fromStdString(user.Dir.Folder() + "john3.pdf");
    printer.setOutputFileName(pdf);
    printer.setDocName(QString::fromStdString(frame->GetCaption()));
    TBrowserPrinting::SetPageMargins(printer);
    // -1 means the callback has not come yet; it then stores 0 or 1, so a failed print ends the
    // wait just as a good one does.
    int printed = -1;
    frame->Browser()->PrintTo(&printer, [&](bool ok) { printed = ok; });
    ASSERT_TRUE(WaitFor([&] { return printed >= 0; }));
    EXPECT_EQ(printed, 1);
    QProcess pdftotext;
    pdftotext.start("pdftotext", {pdf, "-"});
    // Where pdftotext cannot be started the wait returns false and the text checks are passed
    // over. simplified() turns line breaks into single spaces, so a phrase wrapped in the PDF
    // still matches.
    if (pdftotext.waitForFinished(20000) && pdftotext.exitCode() == 0) {
        const QString words = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
        EXPECT_TRUE(words.contains("God so loved the world")) << words.toStdString();
        EXPECT_TRUE(words.contains(QString::fromStdString(kjv->Title))) << words.toStdString();
        EXPECT_TRUE(words.contains("Page 1 of ")) << words.toStdString();
    }
    // The windows are closed while the library whose book they show still exists.
    windows.CloseAllWindows();
    FreeLibraryManager();
}

}  // namespace orinthe::test
