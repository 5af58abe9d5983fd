// The document window on the real editor: a new document saved as a file of My Documents and
// opened again, the caption and short name, the properties dialog changing the title, the hit
// markup kept out of the file, opening that never rewrites the file, and the question on close,
// also at a quit.
#include "community/Documents/EditorContentFrames.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <sstream>

#include "community/CommunityWindowFixture.h"
#include "community/Documents/Core/DocumentWindowRules.h"
#include "community/Documents/MetaDataDlg.h"
#include "engine/Books/FileOpeners.h"
#include "engine/Index/IDXUtils.h"
#include "engine/Library/FileNotifiers.h"
#include "engine/Library/LibraryBooks.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/Settings/MorvaPaths.h"
#include "platform/Files.h"
#include "reading/Editing/Core/EditorRules.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/Pages/Core/MetaTags.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/UserPrompters.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "study/Search/SearchCommands.h"
#include "support/TempDir.h"
#include "ui/BrowserView.h"

namespace orinthe::test {
namespace {

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class EditorContentFrameTest : public CommunityWindowFixture {
  protected:
    void SetUp() override {
        CommunityWindowFixture::SetUp();
        if (!FileManager()) CreateFileManager();
        FSavedDocs = GetMorvaPath(cpMyDocuments);
        SetMorvaPath(cpMyDocuments, DocsDir.Folder());
        Docs = GetMorvaPath(cpMyDocuments);
        Frame = std::make_unique<TEditorContentFrame>();
        Frame->resize(700, 500);
        Frame->show();
        Frame->Ask = [this](const std::string& q, bool, std::function<void(TPromptAnswer)> a) {
            Questions.push_back(q);
            a(Answer);
        };
    }
    void TearDown() override {
        Frame.reset();
        SetMorvaPath(cpMyDocuments, FSavedDocs);
        CommunityWindowFixture::TearDown();
    }
    // The frame's editor ready (the fixture's frame by default).
    void Ready(TEditorContentFrame* frame = nullptr) {
        bool ready = false;
        (frame ? frame : Frame.get())->Editor()->WhenReady([&](bool) { ready = true; });
        ASSERT_TRUE(WaitFor([&] { return ready; }));
    }
    // The editor's document, or its body.
    std::string Html(bool body) {
        std::string html;
        bool got = false;
        auto done = [&](const std::string& h) {
            html = h;
            got = true;
        };
        if (body)
            Frame->Editor()->GetBodyHTML(done);
        else
            Frame->Editor()->GetHTML(done);
        EXPECT_TRUE(WaitFor([&] { return got; }));
        return html;
    }
    // Ctrl+S after a change: whether the file was written.
    bool SaveChanged() {
        Frame->Editor()->SetForceModified(true);
        bool done = false, saved = false;
        Frame->SaveDocument([&](bool ok) {
            saved = ok;
            done = true;
        });
        EXPECT_TRUE(WaitFor([&] { return done; }));
        return saved;
    }
    bool SaveAs(const std::string& file, TEditorContentFrame* frame = nullptr) {
        if (!frame) frame = Frame.get();
        bool done = false, saved = false;
        frame->SaveDocumentAs([&](bool ok) {
            saved = ok;
            done = true;
        });
        EXPECT_NE(frame->SaveDialog(), nullptr);
        if (!frame->SaveDialog()) return false;
        frame->SaveDialog()->selectFile(QString::fromStdString(file));
        static_cast<QDialog*>(frame->SaveDialog())->accept();
        EXPECT_TRUE(WaitFor([&] { return done; }));
        return saved;
    }

    TTempDir DocsDir;
    std::string FSavedDocs;
    std::string Docs;
    std::unique_ptr<TEditorContentFrame> Frame;
    std::vector<std::string> Questions;
    TPromptAnswer Answer = TPromptAnswer::paNo;
};

TEST_F(EditorContentFrameTest, NewDocumentSavedAsThenReopenedWithItsNames) {
    Frame->NewDocument();
    Ready();
    // F1 over the document asks for the window's help.
    EXPECT_EQ(HelpContextOf(&Frame->Editor()->Editor()), kDocumentHelpContext);
    EXPECT_EQ(Frame->ShortName(), "untitled");
    EXPECT_EQ(Frame->GetContentURL(), "");

    const std::string file = Docs + "notes.old.html";
    ASSERT_TRUE(SaveAs(file));
    EXPECT_EQ(Frame->FileName(), file);
    EXPECT_EQ(Frame->GetShortCaption(), "notes.old");
    EXPECT_EQ(Frame->GetCaption(), "notes.old.html");
    EXPECT_EQ(Frame->GetContentURL(), "EDIT:" + file);
    EXPECT_TRUE(std::filesystem::exists(file));

    // Declining to replace keeps the file name.
    Answer = TPromptAnswer::paNo;
    EXPECT_FALSE(SaveAs(Docs + "notes.old.html"));
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Frame->FileName(), file);

    TEditorContentFrame again;
    again.LoadDocument(file);
    bool ready = false;
    again.Editor()->WhenReady([&](bool) { ready = true; });
    ASSERT_TRUE(WaitFor([&] { return ready; }));
    EXPECT_EQ(again.GetShortCaption(), "notes.old");
    EXPECT_FALSE(again.HasChanges());
}

TEST_F(EditorContentFrameTest, TwoWindowsNeverHoldOneFile) {
    Frame->NewDocument();
    Ready();
    const std::string file = Docs + "Sermon.html";
    ASSERT_TRUE(SaveAs(file));
    const std::string saved = ReadAll(file);

    TEditorContentFrame other;
    other.NewDocument();
    Ready(&other);
    // Save As onto it: a message, nothing written, no question of replacing.
    EXPECT_FALSE(SaveAs(file, &other));
    ASSERT_FALSE(Prompter.Prompts.empty());
    EXPECT_EQ(Prompter.Prompts.back().Text, "Sermon.html is open in another window.");
    EXPECT_EQ(other.FileName(), std::string(UntitledDocument));
    EXPECT_EQ(ReadAll(file), saved);
    EXPECT_TRUE(Questions.empty());

    // File > Open of it leaves this window as it is.
    other.OpenDocumentFile(file);
    EXPECT_EQ(other.FileName(), std::string(UntitledDocument));
    EXPECT_EQ(Frame->OtherWindowOf(file), nullptr);
    EXPECT_EQ(other.OtherWindowOf(Docs + "./Sermon.html"), Frame.get());
}

// A link to a document open elsewhere is that document: Save As onto it is refused, and so is
// File > Open through it.
TEST_F(EditorContentFrameTest, SaveAsOntoALinkToAnOpenDocumentIsRefused) {
    Frame->NewDocument();
    Ready();
    const std::string file = Docs + "Sermon.html";
    ASSERT_TRUE(SaveAs(file));
    const std::string saved = ReadAll(file);
    const std::string link = DocsDir.Folder() + "Sermon-link.html";
    std::filesystem::create_symlink(file, link);

    TEditorContentFrame other;
    other.NewDocument();
    Ready(&other);
    EXPECT_FALSE(SaveAs(link, &other));
    ASSERT_FALSE(Prompter.Prompts.empty());
    EXPECT_EQ(Prompter.Prompts.back().Text, "Sermon-link.html is open in another window.");
    EXPECT_TRUE(Questions.empty());
    EXPECT_EQ(ReadAll(file), saved);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    other.OpenDocumentFile(link);
    EXPECT_EQ(other.FileName(), std::string(UntitledDocument));
}

// Save As onto a link asks about the file outside My Documents that it would overwrite.
TEST_F(EditorContentFrameTest, SaveAsOntoALinkNamesTheFileItLeadsTo) {
    TTempDir outside;
    const std::string target = outside.Write("Private.html", "<html>mine</html>");
    const std::string link = DocsDir.Folder() + "Shared.html";
    std::filesystem::create_symlink(target, link);
    Frame->NewDocument();
    Ready();
    Answer = TPromptAnswer::paNo;
    EXPECT_FALSE(SaveAs(link));
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], "The file " + platform::RealPath(target).value_or(target) +
                                " already exists. Do you want to replace the existing file?");
    EXPECT_EQ(ReadAll(target), "<html>mine</html>");
}

TEST_F(EditorContentFrameTest, SaveAsKeepsAQuotedNameWhole) {
    Frame->NewDocument();
    Ready();
    bool done = false, saved = false;
    Frame->SaveDocumentAs([&](bool ok) {
        saved = ok;
        done = true;
    });
    ASSERT_NE(Frame->SaveDialog(), nullptr);
    auto* field = Frame->SaveDialog()->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    field->setText(QStringLiteral("Notes \"on\" John"));
    static_cast<QDialog*>(Frame->SaveDialog())->accept();
    ASSERT_TRUE(WaitFor([&] { return done; }));
    EXPECT_TRUE(saved);
    const std::string file = Docs + "Notes \"on\" John.html";
    EXPECT_EQ(Frame->FileName(), file);
    EXPECT_EQ(Frame->GetShortCaption(), "Notes \"on\" John");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(Docs + "on.html"));
}

TEST_F(EditorContentFrameTest, TheNotesSearchLeavesAnEditedDocumentAsItIs) {
    TMainForm form{nullptr};
    auto* frame = new TEditorContentFrame();
    frame->Ask = [this](const std::string& q, bool, std::function<void(TPromptAnswer)> a) {
        Questions.push_back(q);
        a(TPromptAnswer::paCancel);
    };
    frame->NewDocument();
    TFrameWindow* window = form.WindowManager()->OpenWindow(frame);
    ASSERT_NE(window, nullptr);
    bool ready = false;
    frame->Editor()->WhenReady([&](bool) { ready = true; });
    ASSERT_TRUE(WaitFor([&] { return ready; }));
    frame->Editor()->SetModified(true);
    SaveAllNotes(form);
    QTest::qWait(100);
    EXPECT_TRUE(Questions.empty());
    EXPECT_EQ(form.WindowManager()->GetWindowCount(), 1);
    EXPECT_TRUE(frame->HasChanges());
}

TEST_F(EditorContentFrameTest, OpeningLeavesTheFileAsItWasAndSavingDropsHitMarkup) {
    const std::string file = Docs + "old.html";
    const std::string bytes =
        "\xEF\xBB\xBF<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=windows-1252\"></head><body><p>In the <span id=fssh>beginning</span>.</p>"
        "</body></html>";
    std::ofstream(file, std::ios::binary) << bytes;
    Frame->LoadDocument(file);
    Ready();
    EXPECT_EQ(ReadAll(file), bytes);

    EXPECT_TRUE(SaveChanged());
    const std::string written = ReadAll(file);
    EXPECT_EQ(written.find("fssh"), std::string::npos) << written;
    EXPECT_NE(written.find("beginning"), std::string::npos);
}

// Past the view's data limit a document comes in over the page scheme: saved, the file holds
// exactly what the editor holds and none of the view's own markup; opened again it is the same.
TEST_F(EditorContentFrameTest, ALargeDocumentSavedAndOpenedAgainKeepsEveryCharacter) {
    const std::string file = Docs + "large.html";
    std::string body;
    for (int32_t i = 0; body.size() <= TBrowserView::kDataLimit + 1000; ++i)
        body += "<p id=\"p" + std::to_string(i) + "\">caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D &amp; "
                "<b>" + std::to_string(i) + "</b></p>\n";
    std::ofstream(file, std::ios::binary)
        << "<!DOCTYPE html><html><head><title>Large</title></head><body>\n"
        << body << "<p id=\"last\">the end</p>\n</body></html>\n";
    Frame->LoadDocument(file);
    Ready();
    const std::string held = Html(false);
    ASSERT_NE(held.find("<p id=\"last\">the end</p>"), std::string::npos);
    EXPECT_NE(held.find(body), std::string::npos);

    ASSERT_TRUE(SaveChanged());
    const std::string written = ReadAll(file);
    EXPECT_EQ(written, EditorFileBytes(held));
    EXPECT_EQ(written.find("data-orinthe-view"), std::string::npos);
    EXPECT_EQ(written.find("contenteditable"), std::string::npos);

    TEditorContentFrame again;
    again.LoadDocument(file);
    Ready(&again);
    std::string reopened;
    bool got = false;
    again.Editor()->GetHTML([&](const std::string& html) {
        reopened = html;
        got = true;
    });
    ASSERT_TRUE(WaitFor([&] { return got; }));
    EXPECT_EQ(reopened, held);
}

// A document opened from a search hit: the hits of "hl" are marked and "idview" is their anchor;
// other hits load it again; Ctrl+S writes the file without any of that markup.
TEST_F(EditorContentFrameTest, HitsOfHlShownButNeverSaved) {
    const std::string file = Docs + "hits.html";
    std::ofstream(file, std::ios::binary)
        << "<html><head></head><body><p>In the beginning</p><p>God created</p></body></html>";
    const auto hitText = [](int32_t position, uint16_t word) {
        TOccurrenceList list;
        list.AddOccurrence(position, word, 1);
        const THitOccurrences run{{}, 0, &list};
        int32_t index = 0;
        return OccurrenceListsToText(std::span(&run, 1), index);
    };
    const auto body = [this] { return Html(true); };
    Frame->Params = {"hl=" + hitText(1, 2), "idview=1x2"};
    Frame->LoadDocument(file);
    Frame->ApplyParams();
    Ready();
    std::string shown = body();
    EXPECT_NE(shown.find("name=\"1x2\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("id=\"fssh\""), std::string::npos) << shown;
    EXPECT_FALSE(Frame->HasChanges());

    Frame->ApplyLinkParams({"hl=" + hitText(2, 0), "idview=2x0"});
    ASSERT_TRUE(WaitFor([&] { return body().find("name=\"2x0\"") != std::string::npos; }));
    EXPECT_EQ(body().find("name=\"1x2\""), std::string::npos);

    QWidget* input = Frame->Editor()->Editor().focusProxy();
    ASSERT_NE(input, nullptr);
    Frame->Editor()->FocusEditor();
    QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(file).starts_with("\xEF\xBB\xBF"); }));
    const std::string written = ReadAll(file);
    EXPECT_EQ(written.find("fssh"), std::string::npos) << written;
    EXPECT_EQ(written.find("fssa"), std::string::npos) << written;
    EXPECT_NE(written.find("God created"), std::string::npos) << written;
    EXPECT_TRUE(Questions.empty());
}

// Publishing a changed document saves it first; the checks go on by themselves once the save
// ended well (here to the log-in question) and stop without a word when it was declined.
TEST_F(EditorContentFrameTest, PublishGoesOnAfterTheSaveItStarts) {
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "declined");
        Frame->NewDocument();
        Ready();
        Frame->Editor()->SetForceModified(true);
        TRecordingPrompter prompter;
        prompter.Answers = {TPromptAnswer::paYes, TPromptAnswer::paNo};
        TScopedUserPrompter scope(prompter);
        Frame->Publish();
        ASSERT_EQ(prompter.Prompts.size(), 1u);
        ASSERT_NE(Frame->SaveDialog(), nullptr);
        if (saved) {
            Frame->SaveDialog()->selectFile(QString::fromStdString(Docs + "published.html"));
            static_cast<QDialog*>(Frame->SaveDialog())->accept();
            ASSERT_TRUE(WaitFor([&] { return prompter.Prompts.size() == 2; }));
            EXPECT_EQ(prompter.Prompts[1].Text.rfind("You must be logged in", 0), 0u)
                << prompter.Prompts[1].Text;
        } else {
            static_cast<QDialog*>(Frame->SaveDialog())->reject();
            QTest::qWait(200);
            EXPECT_EQ(prompter.Prompts.size(), 1u);
            EXPECT_TRUE(Frame->HasChanges());
        }
    }
}

// A document shown takes the keys without a click; an empty one in its first paragraph (as the
// new-document template is).
TEST_F(EditorContentFrameTest, AnEmptyDocumentTakesTheKeyboard) {
    const std::string file = Docs + "empty.html";
    std::ofstream(file, std::ios::binary) << "<html><head></head><body>\n<p></p>\n</body></html>";
    Frame->LoadDocument(file);
    Ready();
    // The caret's line break is in once the document took the focus.
    ASSERT_TRUE(WaitFor([&] { return Html(false).find("<br>") != std::string::npos; }))
        << Html(false);
    QTest::keyClicks(Frame->Editor()->Editor().focusProxy(), "abc");
    ASSERT_TRUE(WaitFor([&] { return Html(false).find("<p>abc") != std::string::npos; }))
        << Html(false);
    EXPECT_TRUE(Frame->HasChanges());
}

// My Documents as the library's one folder.
class TDocumentsPaths : public IPathSupplier {
  public:
    explicit TDocumentsPaths(std::string docs) : FDocs(std::move(docs)) {}
    std::string GetPath(int32_t index) override {
        return index == static_cast<int32_t>(TBookOrigin::boMyDocument) ? FDocs : std::string();
    }

  private:
    std::string FDocs;
};

// Saved into My Documents, the document is a library book and the window holds it: a search
// hit's link on that book comes to this window, not to a second one on the same file.
TEST_F(EditorContentFrameTest, AClickBelowTheTextPutsTheCaretAtItsEnd) {
    Frame->NewDocument();
    Ready();
    QWidget* view = Frame->Editor()->Editor().focusProxy();
    ASSERT_NE(view, nullptr);
    // Away from the text first, then far below the one line.
    Frame->Editor()->Editor().RunScript(QStringLiteral("getSelection().removeAllRanges(); true"));
    QTest::qWait(300);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() - 20));
    QTest::qWait(100);
    QTest::keyClicks(view, "typed");
    ASSERT_TRUE(WaitFor([&] { return Html(true).find("typed") != std::string::npos; }))
        << Html(true);
    EXPECT_EQ(Html(false).find("data-orinthe"), std::string::npos);
}

TEST_F(EditorContentFrameTest, SavedIntoMyDocumentsTheWindowHoldsItsBook) {
    const bool ownNotifier = !FileNotifier();
    if (ownNotifier) CreateFileNotifier();
    TLibraryManager& library = CreateLibraryManager(std::make_shared<TDocumentsPaths>(Docs));
    Frame->NewDocument();
    Ready();
    ASSERT_TRUE(SaveAs(Docs + "held.html"));
    const TLibraryBookPtr book = library.Books().FindByFileName(Docs + "held.html");
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(Frame->BookID, book->GetBookID());
    Frame->NewDocument();
    EXPECT_EQ(Frame->BookID, TBookID{});
    Frame->LoadDocument(Docs + "held.html");
    EXPECT_EQ(Frame->BookID, book->GetBookID());
    Ready();
    FreeLibraryManager();
    if (ownNotifier) FreeFileNotifier();
}

TEST_F(EditorContentFrameTest, InfoDialogChangesTheTitle) {
    Frame->NewDocument();
    Ready();
    QWidget* view = Frame->Editor()->Editor().focusProxy();
    ASSERT_NE(view, nullptr);
    QTest::qWait(300);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() / 2, view->height() - 20));
    QTest::qWait(100);
    QTest::keyClicks(view, "first");
    ASSERT_TRUE(WaitFor([&] { return Html(true).find("first") != std::string::npos; }));
    Frame->EditDocumentInfo();
    ASSERT_TRUE(WaitFor([&] { return Frame->InfoDialog() != nullptr; }));
    auto* dialog = static_cast<TfrmMetaDlg*>(Frame->InfoDialog());
    dialog->leAuthor()->setText("Ann Writer");
    dialog->leTitle()->setText("My Notes");
    dialog->accept();
    ASSERT_TRUE(WaitFor([&] { return Frame->Editor()->ForceModified(); }));
    const std::string html = Html(false);
    ASSERT_FALSE(html.empty());
    const TDocumentInfo info = ReadDocumentInfo(THTMLDocument(html));
    EXPECT_EQ(info.Title, "My Notes");
    EXPECT_EQ(info.Author, "Ann Writer");
    // The document was not loaded again: the keyboard goes on where it was, and undo still
    // reaches the typing before the dialog.
    QTest::keyClicks(view, "second");
    ASSERT_TRUE(WaitFor([&] { return Html(true).find("firstsecond") != std::string::npos; }))
        << Html(true);
    bool undone = false;
    Frame->Editor()->Editor().RunScript(QStringLiteral("document.execCommand('undo')"),
                                        [&](const QJsonValue&) { undone = true; });
    ASSERT_TRUE(WaitFor([&] { return undone; }));
    EXPECT_TRUE(WaitFor([&] { return Html(true).find("firstsecond") == std::string::npos; }));
}

TEST_F(EditorContentFrameTest, CloseWithChangesAsks) {
    Frame->NewDocument();
    Ready();
    EXPECT_TRUE(Frame->CanClose());
    EXPECT_TRUE(Questions.empty());

    Frame->Editor()->SetForceModified(true);
    Answer = TPromptAnswer::paCancel;
    EXPECT_FALSE(Frame->CanClose());
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], "Do you want to save the changes you made to untitled?");
    EXPECT_TRUE(Frame->HasChanges());

    Answer = TPromptAnswer::paNo;
    Frame->CanClose();
    EXPECT_FALSE(Frame->HasChanges());
    EXPECT_TRUE(Frame->CanClose());
}

// The question comes in a box opened with open(): the quit that met it goes on or stays with the
// answer, and the document's window stays for the desktop saved at the quit.
TEST_F(EditorContentFrameTest, AQuitAskedAboutAnEditedDocumentGoesOnWithTheAnswer) {
    struct TCase {
        TPromptAnswer Answer;
        bool Quits, Saved;
    };
    const TCase cases[] = {{TPromptAnswer::paYes, true, true},
                           {TPromptAnswer::paNo, true, false},
                           {TPromptAnswer::paCancel, false, false}};
    for (const TCase& c : cases) {
        const int answer = static_cast<int>(c.Answer);
        const std::string file = DocsDir.Write("quit.html", "<html><body><p>old</p></body></html>");
        TMainForm form{nullptr};
        form.show();
        auto* frame = new TEditorContentFrame();
        TPromptAnswer given = c.Answer;
        frame->Ask = [&given](const std::string&, bool, std::function<void(TPromptAnswer)> a) {
            QTimer::singleShot(0, [a, given] { a(given); });
        };
        frame->LoadDocument(file);
        QPointer<TFrameWindow> window = form.WindowManager()->OpenWindow(frame);
        ASSERT_NE(window, nullptr);
        bool ready = false;
        frame->Editor()->WhenReady([&](bool) { ready = true; });
        ASSERT_TRUE(WaitFor([&] { return ready; }));
        frame->Editor()->SetModified(true);

        EXPECT_FALSE(form.close()) << answer;
        if (c.Quits) {
            EXPECT_TRUE(WaitFor([&] { return !form.isVisible(); })) << answer;
        } else {
            QTest::qWait(100);
            EXPECT_TRUE(form.isVisible()) << answer;
        }
        EXPECT_FALSE(window.isNull()) << answer;
        EXPECT_EQ(ReadAll(file) != "<html><body><p>old</p></body></html>", c.Saved) << answer;
        if (c.Quits) continue;
        // The quit the user stayed from is over: closing the window later closes only it.
        given = TPromptAnswer::paNo;
        window->CloseButton(false);
        EXPECT_TRUE(WaitFor([&] { return window.isNull(); }));
        QTest::qWait(50);
        EXPECT_TRUE(form.isVisible());
    }
}

// The user's document of the library for the window's own load.
TLibraryBookPtr LibraryDocument(const std::string& file) {
    auto book = std::make_shared<TLibraryBook>();
    book->PubNum = -1;
    book->BookNum = 3;
    book->FileName = file;
    return book;
}

// The message box shown, or null.
QMessageBox* ShownMessageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

const std::string kSermon = "<html><head></head><body><p>Read John 3:16 today.</p></body></html>";

std::string ReadOnlyQuestionOf(const std::string& file) {
    return file +
           " is a read-only file, and this operation requires write access. Press OK to mark the "
           "file as writable.";
}

// A read-only library document: the window asks with a box it does not wait in, compiles once
// the user said OK, on a worker with no box open, and only then loads the linked document.
TEST_F(EditorContentFrameTest, ALibraryDocumentAsksWithoutWaitingAndLoadsAfterTheCompile) {
    const std::string file = Docs + "sermon.html";
    std::ofstream(file, std::ios::binary) << kSermon;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    TMessageBoxPrompter boxes;
    TScopedUserPrompter scope(boxes);
    // Runs only when an event loop runs inside the call: it then closes the box that loop waits
    // on, so that a nested question fails here instead of hanging.
    bool nestedLoop = false;
    QTimer::singleShot(0, [&] {
        nestedLoop = true;
        if (QMessageBox* box = ShownMessageBox()) box->reject();
    });
    Frame->OwnLoadBook(LibraryDocument(file));
    EXPECT_FALSE(nestedLoop);
    QMessageBox* box = ShownMessageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), ReadOnlyQuestionOf(file));
    // Named while it waits, untitled in all else: a save now goes nowhere near the file.
    EXPECT_EQ(Frame->GetShortCaption(), "sermon");
    EXPECT_EQ(Frame->FileName(), UntitledDocument);
    EXPECT_EQ(ReadAll(file), kSermon);
    EXPECT_EQ(FolderNames(Docs), (std::set<std::string>{"sermon.html"}));

    box->button(QMessageBox::Ok)->click();
    // The document loads after the compile, from the worker's posted result.
    EXPECT_EQ(Frame->FileName(), UntitledDocument);
    bool boxDuringCompile = false;
    ASSERT_TRUE(WaitFor([&] {
        boxDuringCompile = boxDuringCompile || ShownMessageBox() != nullptr;
        return Frame->FileName() == file && BusyTokenCount() == 0;
    }));
    EXPECT_FALSE(boxDuringCompile);
    EXPECT_NE(ReadAll(file).find("fsxf0"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(file + ".idx"));
    Ready();
    EXPECT_NE(Html(true).find("fsxf0"), std::string::npos) << Html(true);
    EXPECT_FALSE(Frame->HasChanges());
}

// A window closed under the question or while its compile runs: no crash, the late answer makes
// nothing writable, and the compile already running leaves its files whole.
TEST_F(EditorContentFrameTest, AWindowClosedMidQuestionOrMidCompileDropsTheResult) {
    Prompter.HoldAnswers = true;
    const std::string asked = Docs + "asked.html";
    std::ofstream(asked, std::ios::binary) << kSermon;
    std::filesystem::permissions(asked, std::filesystem::perms::owner_read);
    Frame->OwnLoadBook(LibraryDocument(asked));
    ASSERT_EQ(Prompter.Held.size(), 1u);
    Frame.reset();
    std::exchange(Prompter.Held.front(), nullptr)(TPromptAnswer::paOK);
    EXPECT_EQ(std::filesystem::status(asked).permissions(), std::filesystem::perms::owner_read);
    EXPECT_EQ(FolderNames(Docs), (std::set<std::string>{"asked.html"}));

    const std::string running = Docs + "running.html";
    std::ofstream(running, std::ios::binary) << kSermon;
    auto frame = std::make_unique<TEditorContentFrame>();
    frame->OwnLoadBook(LibraryDocument(running));
    frame.reset();
    ASSERT_TRUE(WaitFor(
        [&] { return std::filesystem::exists(running + ".xrf") && BusyTokenCount() == 0; }));
    QTest::qWait(50);
    EXPECT_EQ(FolderNames(Docs), (std::set<std::string>{"asked.html", "running.html",
                                                        "running.html.idx", "running.html.xrf"}));
    EXPECT_NE(ReadAll(running).find("fsxf0"), std::string::npos);
    EXPECT_EQ(Prompter.Prompts.size(), 1u);
}

// A compile that fails (its index cannot be written) is told once the worker ended, and the
// document loads all the same.
TEST_F(EditorContentFrameTest, AFailedCompileIsToldAfterTheWorkerAndTheDocumentStillLoads) {
    const std::string file = Docs + "blocked.html";
    std::ofstream(file, std::ios::binary) << kSermon;
    std::filesystem::create_directory(file + ".idx");
    std::filesystem::last_write_time(
        file + ".idx", std::filesystem::last_write_time(file) - std::chrono::seconds(10));
    Frame->OwnLoadBook(LibraryDocument(file));
    EXPECT_TRUE(Prompter.Prompts.empty());
    ASSERT_TRUE(WaitFor([&] { return Frame->FileName() == file; }));
    ASSERT_EQ(Prompter.Prompts.size(), 1u);
    EXPECT_EQ(Prompter.Prompts[0].Text, IndexFailureMessage(file));
    EXPECT_TRUE(Prompter.Prompts[0].Later);
    Ready();
    EXPECT_NE(Html(true).find("John"), std::string::npos) << Html(true);
}

// Publish of a read-only document: the question waits for its answer without holding up the
// window, then the compile runs (or, after Cancel, nothing is written) and the checks go on.
TEST_F(EditorContentFrameTest, PublishAsksAboutAReadOnlyFileAndGoesOnAfterTheAnswer) {
    for (const TPromptAnswer answer : {TPromptAnswer::paOK, TPromptAnswer::paCancel}) {
        const bool ok = answer == TPromptAnswer::paOK;
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        const std::string file = Docs + (ok ? "ok.html" : "cancel.html");
        std::ofstream(file, std::ios::binary) << kSermon;
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        Frame->LoadDocument(file);
        Ready();
        Prompter.Prompts.clear();
        Prompter.HoldAnswers = true;
        Frame->Publish();
        ASSERT_EQ(Prompter.Prompts.size(), 1u);
        EXPECT_EQ(Prompter.Prompts[0].Text, ReadOnlyQuestionOf(file));
        ASSERT_EQ(Prompter.Held.size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(file + ".idx"));
        Prompter.HoldAnswers = false;
        auto give = std::exchange(Prompter.Held.front(), nullptr);
        Prompter.Held.clear();
        give(answer);
        ASSERT_TRUE(WaitFor([&] { return Prompter.Prompts.size() == 2; }));
        EXPECT_EQ(Prompter.Prompts[1].Text.rfind("You must be logged in", 0), 0u)
            << Prompter.Prompts[1].Text;
        EXPECT_EQ(std::filesystem::exists(file + ".idx"), ok);
        EXPECT_EQ(ReadAll(file) == kSermon, !ok);
        for (const auto& prompt : Prompter.Prompts) EXPECT_TRUE(prompt.Later) << prompt.Text;
    }
}

}  // namespace
}  // namespace orinthe::test
