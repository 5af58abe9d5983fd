/*
 * Exercises the frame that shows a topic book as an outline, from opening through navigation,
 * links and pop-ups to copying and printing. Each test gets a fresh library on disk and a smart
 * link manager with a default Bible; the frame takes its start from Params, which must be set
 * before LoadBook. The headword box, the tree and the position are then checked against each
 * other, since moving one has to move the others. Export tests must prepare the template and the
 * container factory before they build the frame, because the factory is passed to its constructor.
 */
#include "reading/Frames/TopicContentFrames.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

#include "engine/Books/FileOpeners.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Settings/CommandLines.h"
#include "reading/Exports/ExportContainers.h"
#include "reading/Links/SmartLinks.h"
#include "reading/ReadingTestSupport.h"
#include "readingcore/Frames/TopicBookFixtures.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Controls/CaptionTreeViews.h"
#include "shell/Controls/VirtualCombos.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "support/FakeShell.h"
#include "support/RegisteredInstances.h"
#include "support/TopLevels.h"
#include "support/Waits.h"

#ifndef ORINTHE_RESOURCES_DIR
// Defined only when the build has not given the folder, so that the Toolbars member below compiles
// either way.
#define ORINTHE_RESOURCES_DIR ""
#endif

namespace orinthe::test {
namespace {

// Reads one level only: the children of the given parent, or the roots for the default invalid
// index.
std::vector<std::string> Captions(TTopicContentFrame& frame, const QModelIndex& parent = {}) {
    std::vector<std::string> captions;
    QAbstractItemModel* model = frame.Tree()->model();
    for (int row = 0; row < model->rowCount(parent); ++row)
        captions.push_back(model->index(row, 0, parent).data().toString().toStdString());
    return captions;
}

// The topic library as the program's, with a John Bible (5-1) as the pop-ups' Bible.
class TopicFrameTest : public ::testing::Test {
  protected:
    test::TRegisteredInstance<THistoryManager> History;
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
    static void SetUpTestSuite() {
        // The file manager belongs to the whole process and may already exist from another suite,
        // so it is made only when there is none.
        if (!FileManager()) CreateFileManager();
    }
    void SetUp() override {
        Library = std::make_unique<TTopicLibrary>(true);
        // The Bible is added before its number, 5-1, is named as the default.
        AddJohnBible(Library->Library.Lib);
        SmartLinks.Emplace().SetDefaultBible(TBookID{5, 1});
        Nave = Library->Book({21, 1});
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // use Nave without checking it.
        ASSERT_NE(Nave, nullptr);
    }
    void TearDown() override {
        // The link manager goes first, while the library with its default Bible still exists.
        SmartLinks.Reset();
        Library.reset();
    }
    // The export template of the user's Data folder and the program's export container.
    void UseTopicsTemplate() {
        // User ends with a separator, so names are appended directly to it.
        std::filesystem::create_directories(Library->Library.User + "Data");
        Library->Library.Dir.Write("user/Data/Topics.ht", "<h1><#name></h1><#data>");
        // The file is written through Dir but looked up through User, which confirms that both
        // lead to the same folder. A failed assertion returns from this helper only, leaving
        // Exports unset.
        ASSERT_TRUE(std::filesystem::exists(Library->Library.User + "Data/Topics.ht"))
            << Library->Library.User;
        Exports = ExportContainerFactory();
    }
    // Nave's outline of Jerusalem in a shown, active frame.
    void ShowJerusalem(TTopicContentFrame& frame) {
        // LoadBook reads the start topic from Params, so the order matters.
        frame.Params = {"TocPath=Jerusalem"};
        frame.LoadBook(Nave);
        frame.show();
        // Qt gives keyboard focus only within the active window, and the copy test depends on
        // focus.
        QApplication::setActiveWindow(&frame);
    }

    std::unique_ptr<TTopicLibrary> Library;
    TRegistered<TSmartLinkManager> SmartLinks;
    // Stays as default-constructed unless a test calls UseTopicsTemplate or assigns its own
    // factory.
    TExportContainerFactory Exports;
    TLibraryBookPtr Nave;
};

TEST_F(TopicFrameTest, TheOpenerShowsTheOutlineOfTheTocPathWithItsButtons) {
    TBookOpener opener;
    InstallTopicFrame(opener, Exports);
    // The opener chooses the frame's type and returns the base class; the cast below proves the
    // choice, while the unique_ptr keeps ownership.
    std::unique_ptr<TContentFrame> made = opener.CreateFrame(Nave, {"TocPath=Jerusalem"});
    auto* frame = dynamic_cast<TTopicContentFrame*>(made.get());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Position(), 1);
    EXPECT_EQ(Captions(*frame), (std::vector<std::string>{"History", "Tom & Jerry <&", "See Love"}));
    // The first entry is open and selected.
    const QModelIndex history = frame->IndexAt({0});
    EXPECT_TRUE(frame->Tree()->isExpanded(history));
    EXPECT_EQ(frame->Tree()->currentIndex(), history);
    EXPECT_EQ(Captions(*frame, history), (std::vector<std::string>{"John 3:16", "Kings"}));
    EXPECT_EQ(frame->Navigator()->text().toStdString(), "Jerusalem");
    EXPECT_EQ(frame->GetCaption(), "Nave Topics");
    EXPECT_EQ(frame->GetShortCaption(), "NT");
    EXPECT_NE(frame->GetCapabilities() & kCapabilityPrint, 0u);
    EXPECT_EQ(frame->GetContentURL(), GetTopicFrameContentURL({21, 1}, 1));

    for (const char* name : {"SelectBookBtn", "ExpandBtn", "CollapseBtn"})
        EXPECT_NE(frame->Toolbar()->FindButton(name), nullptr) << name;
    frame->Toolbar()->FindButton("ExpandBtn")->Click();
    // "Kings" is a level below the roots, so this shows that the button opens nested entries too.
    EXPECT_TRUE(frame->Tree()->isExpanded(frame->IndexAt({0, 1})));
    frame->Toolbar()->FindButton("CollapseBtn")->Click();
    EXPECT_FALSE(frame->Tree()->isExpanded(history));
}

TEST_F(TopicFrameTest, AHeadwordJumpsToItsTopicAndLinksAreFollowed) {
    TTopicContentFrame frame;
    frame.Params = {"block=FF"};
    frame.LoadBook(Nave);
    // A block past the end opens at position 1, in Jerusalem.
    EXPECT_EQ(frame.Position(), 1);
    EXPECT_EQ(frame.Navigator()->text().toStdString(), "Jerusalem");

    frame.Navigator()->setText("love");
    frame.ComboNavigate();
    EXPECT_EQ(frame.Position(), 2);
    EXPECT_EQ(Captions(frame), (std::vector<std::string>{"Love of God", "Love of man"}));
    // An unknown headword leaves the frame on the topic it had, here position 2.
    frame.Navigator()->setText("Nothing");
    frame.ComboNavigate();
    EXPECT_EQ(frame.Position(), 2);
    // A history step to a book the library lost stays where it is; one in the book moves.
    frame.GoToLocation({99, 1}, 0);
    EXPECT_EQ(frame.Position(), 2);
    frame.GoToLocation({21, 1}, 0);
    EXPECT_EQ(frame.Navigator()->text().toStdString(), "Jericho");

    std::vector<std::string> followed;
    frame.OnFollowLink = [&](TContentFrame*, const std::string& link) { followed.push_back(link); };
    // Back to Jerusalem, where "History" starts open; the click that follows therefore closes it.
    frame.ShowSection(1);
    frame.NodeClicked(frame.IndexAt({0}));  // a folder toggles
    EXPECT_FALSE(frame.Tree()->isExpanded(frame.IndexAt({0})));
    EXPECT_TRUE(followed.empty());
    // "See Love" is a link, so the click is reported through OnFollowLink, and the list must hold
    // that single report.
    frame.NodeClicked(frame.IndexAt({2}));
    EXPECT_EQ(followed, (std::vector<std::string>{
                            "http://library.orinthe.invalid/book.asp?pub=21&book=1&key=Love"}));
    // Links are the hot entries; their hints are the verses.
    EXPECT_TRUE(frame.Tree()->IsHot(frame.IndexAt({0, 0})));
    EXPECT_FALSE(frame.Tree()->IsHot(frame.IndexAt({1})));
    // An entry that is no link has its own caption as its hint, with the special characters
    // unescaped.
    EXPECT_EQ(frame.NodeHint(frame.IndexAt({1})), "Tom & Jerry <&");
    EXPECT_NE(frame.NodeHint(frame.IndexAt({0, 0})).find("Text of this verse"), std::string::npos);
}

TEST_F(TopicFrameTest, AHeadwordOfASetsSecondVolumeShowsAtItsSetWidePosition) {
    TTopicContentFrame frame;
    // The set is opened by its first volume, and the headword typed below is found in the second.
    frame.LoadBook(Library->Book({30, 1}));
    EXPECT_EQ(frame.Navigator()->text().toStdString(), "Abba");
    frame.Navigator()->setText("Jerusalem");
    frame.ComboNavigate();
    // Two positions in the first volume, then Jerusalem the second of the second.
    EXPECT_EQ(frame.Position(), 3);
    EXPECT_EQ(frame.Navigator()->text().toStdString(), "Jerusalem");
    EXPECT_EQ(frame.GetContentURL(), GetTopicFrameContentURL({30, 1}, 3));
}

TEST_F(TopicFrameTest, APopupShowsOverALinkAndGoesWhenTheMouseLeavesTheTree) {
    TTopicContentFrame frame;
    frame.Params = {"TocPath=Jerusalem"};
    frame.LoadBook(Nave);
    frame.resize(400, 300);
    frame.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&frame));
    TSmartLinkManager& popups = *SmartLinkManager();
    QWidget* viewport = frame.Tree()->viewport();
    const auto over = [&](const QModelIndex& index) {
        // The label's rectangle is in viewport coordinates, so the move is sent to the viewport
        // and not to the tree.
        QTest::mouseMove(viewport, frame.Tree()->LabelRect(index).center());
    };
    // Round 0 ends with the mouse on entry {1}, so going back to the link in round 1 is a real
    // move again.
    for (int round = 0; round < 2; ++round) {
        QSignalSpy shown(&popups, &TSmartLinkManager::PopupShown);
        over(frame.IndexAt({0, 0}));
        ASSERT_TRUE(WaitFor([&] { return popups.PopupVisible(); })) << round;
        if (round == 0) {
            // Onto an entry that is no link.
            over(frame.IndexAt({1}));
        } else {
            // Out of the outline.
            QEvent leave(QEvent::Leave);
            // sendEvent delivers at once and takes no ownership, so the event can live on the
            // stack.
            QApplication::sendEvent(frame.Tree(), &leave);
        }
        EXPECT_TRUE(WaitFor([&] { return !popups.PopupVisible(); })) << round;
    }
}

// With "authoring", Ctrl and a click copy an interbook link and the main window's status bar
// says so.
TEST_F(TopicFrameTest, ACtrlClickWhileAuthoringCopiesAnInterbookLinkToldInTheStatusBar) {
    // The switch lasts for this scope only and must be on before the frame is used.
    TScopedCommandLine commandLine({"authoring"});
    TFakeShell shell;
    TTopicContentFrame frame;
    ShowJerusalem(frame);
    // Emptied so that text left by an earlier copy cannot satisfy the last check.
    QApplication::clipboard()->clear();
    // NodeClicked receives only an index, so Ctrl has to be visible in the application's own
    // keyboard state; the assertion below confirms that it is.
    QTest::keyPress(frame.Tree(), Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(QApplication::keyboardModifiers() & Qt::ControlModifier);
    frame.NodeClicked(frame.IndexAt({0}));
    // Released before the checks, so a failing one does not leave Ctrl held for later tests.
    QTest::keyRelease(frame.Tree(), Qt::Key_Control);
    ASSERT_EQ(shell.StatusTexts.size(), 1u);
    // The clicked entry is "History", but the message names the book's short caption and the
    // topic's headword.
    EXPECT_EQ(shell.StatusTexts[0], "Interbook link copied -->> NT: Jerusalem");
    EXPECT_NE(QApplication::clipboard()->text().toStdString().find("Jerusalem"), std::string::npos);
}

TEST_F(TopicFrameTest, CopyWithTheTreeFocusedCopiesTheOutline) {
    UseTopicsTemplate();
    TTopicContentFrame frame(Exports);
    ShowJerusalem(frame);
    frame.Tree()->setFocus();
    // Copy goes by which widget has focus, so the test waits until the tree really has it.
    ASSERT_TRUE(WaitFor([&] { return frame.Tree()->hasFocus(); }));
    frame.Copy();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const std::string html = data->html().toStdString();
    EXPECT_NE(html.find("<h1>Nave Topics for Jerusalem"), std::string::npos) << html;
    // The same caption is escaped in the HTML and plain in the text below.
    EXPECT_NE(html.find("Tom &amp; Jerry &lt;&amp;"), std::string::npos) << html;
    const std::string text = data->text().toStdString();
    // The title has its own line.
    EXPECT_EQ(text.rfind("Nave Topics for Jerusalem\r\nHistory", 0), 0u) << text;
    EXPECT_NE(text.find("History"), std::string::npos) << text;
    EXPECT_NE(text.find("Tom & Jerry <&"), std::string::npos) << text;

    // With the headword box focused its own selection is copied.
    frame.Navigator()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return frame.Navigator()->hasFocus(); }));
    frame.Navigator()->selectAll();
    frame.Copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "Jerusalem");
}

TEST_F(TopicFrameTest, PrintWithoutADefaultPrinterAsksForOneAndPrintsTheOutline) {
    // With a default printer present the job could go to real paper, so the test is skipped.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a default printer would get the page";
    UseTopicsTemplate();
    // The file is there from the printer's first page on: the run's end says it is whole.
    const auto printed = std::make_shared<int>(0);
    // Replaces the factory set by UseTopicsTemplate, whose template file is still needed, and must
    // come before the frame is built.
    Exports = [printed] {
        auto container = std::make_shared<TExportContainer>();
        // A success adds 1 and a failure 100, so exactly 1 means a single good run; two successes
        // would give 2, and one of each 101.
        container->OnPrinted = [printed](bool ok) { *printed += ok ? 1 : 100; };
        return container;
    };
    TTopicContentFrame frame(Exports);
    ShowJerusalem(frame);
    // Returns while the dialog is still open, which lets the test find the dialog and answer it.
    frame.Print(false);
    auto* dialog = OpenTopLevel<QPrintDialog>();
    ASSERT_NE(dialog, nullptr);
    // The user chooses a PDF file.
    const std::string pdf = Library->Library.User + "outline.pdf";
    // The output is set on the dialog's own printer before accepting, since accepting is what
    // starts the job.
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(WaitFor([&] { return *printed != 0; }));
    ASSERT_EQ(*printed, 1);
    QPdfDocument document;
    ASSERT_EQ(document.load(QString::fromStdString(pdf)), QPdfDocument::Error::None);
    // Page 0 is the first page; reading its text back shows that the outline was printed as text.
    const QString text = document.getAllText(0).text();
    EXPECT_TRUE(text.contains("Nave Topics for Jerusalem")) << text.toStdString();
    EXPECT_TRUE(text.contains("History")) << text.toStdString();
}

}  // namespace
}  // namespace orinthe::test
