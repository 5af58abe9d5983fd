// Typing into a Bible note as a user does, on a real X server under a window manager: the KJV
// of the sample library at John 3:16 with its notes pane open in the main window, and after the
// window opened again with its pane (as a desktop restore opens it), after its maximise button,
// after its restore button, and after Strong's numbers or the verse layout were switched in the
// maximised window, a click of the X server's pointer inside the note's text, to the right of its
// line or below it gives the caret there, and every key typed lands in the note. Skipped
// elsewhere (SampleNoteKeys.UnderXvfb runs it).
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QTest>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Books/FileOpeners.h"
#include "foundation/Containers/Registrations.h"
#include "foundation/Scripture/BibleUtils.h"
#include "platform/Files.h"
#include "reading/BookReading/Core/BookmarkMarkers.h"
#include "reading/BookReading/Core/NoteManagers.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/Frames/BookContentFrames.h"
#include "reading/Frames/BookOpeners.h"
#include "reading/Frames/BookWindows.h"
#include "reading/ReadingLayers.h"
#include "reading/ReadingTestSupport.h"
#include "shell/Content/Core/HistoryManagers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Toolbars/ImageButtons.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "shellcore/ShellCoreFixtures.h"
#include "study/Notes/Core/BibleNoteManagers.h"
#include "study/Notes/Core/NoteUtils.h"
#include "study/Notes/NotePages.h"
#include "support/NoteStudies.h"
#include "support/RegisteredInstances.h"
#include "ui/ViewScripts.h"
#include "support/Waits.h"

#ifndef ORINTHE_SAMPLELIB_DIR
#define ORINTHE_SAMPLELIB_DIR ""
#endif

namespace orinthe::test {

namespace {

bool UnderWindowManager() {
    if (QGuiApplication::platformName() != "xcb") return false;
    QProcess xprop;
    xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

// A large note's load and save take their time on a loaded machine.
bool WaitLong(const std::function<bool()>& condition) {
    return WaitFor(condition);
}

void Xdotool(const QStringList& args) {
    QProcess::execute("xdotool", args);
}

void ClickAt(const QPoint& global) {
    Xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()),
             "click", "1"});
}

const TVerseRef kJohn316 = MakeVerseRef(43, 3, 16);
constexpr const char* kNoteText = "alpha omega";

class SampleNoteKeysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!UnderWindowManager()) GTEST_SKIP() << "no window manager on an X server";
        const std::string root = ORINTHE_SAMPLELIB_DIR;
        if (!std::filesystem::exists(root + "Library/kjv/kjv.mbp"))
            GTEST_SKIP() << "no sample library";
        desktops.Emplace().LoadLast();
        RegisterNoteManagerClass(TBibleNoteManager::Class());
        parts.StudyPart = &study;
        if (!FileManager()) CreateFileManager();
        TLibraryManager& library =
            CreateSampleLibraryManager(root, user.Dir.Folder() + "library.cache");
        Kjv = FindLibraryBook(library, "kjv.mbp");
        ASSERT_NE(Kjv, nullptr);
        WriteNoteFile(kNoteText);
        form.setGeometry(30, 30, 1100, 800);
        form.show();
        ASSERT_TRUE(orinthe::test::WaitExposed(&form));
    }
    // The note file with the note of John 3:16 holding that text (HTML), as an earlier session
    // wrote it.
    void WriteNoteFile(const std::string& text) {
        const std::string folder = CurrentDesktop()->GetFolder();
        std::filesystem::create_directories(folder);
        const std::string key = std::to_string(kJohn316);
        std::string html =
            platform::ReadWholeFile(std::string(ORINTHE_SOURCE_DATA_DIR) + kNoteTemplateFile);
        html.replace(
            html.find("<body></body>"), 13,
            "<body><div class=\"note\" id=\"note" + key + "\"><a id=\"" + key +
                "\"></a><table width=\"100%\" border=\"0\" cellpadding=\"0\""
                " cellspacing=\"2\"><tbody><tr><td nowrap class=\"tools\"><a id=\"deletelink" +
                key + "\" href=\"javascript:deleteNote('" + key +
                "')\" unselectable=\"on\">&nbsp;Delete&nbsp;</a></td><td width=\"95%\""
                " class=\"notetitle\" unselectable=\"on\">Jn 3:16</td></tr></tbody>"
                "</table><div class=\"notetext\" id=\"notetext" +
                key + "\" unselectable=\"no\" contenteditable=\"true\">" + text +
                "</div></div></body>");
        platform::WriteFileAtomic(NoteFile(), html);
    }
    std::string NoteFile() { return CurrentDesktop()->GetFolder() + "bible.html"; }
    void TearDown() override {
        if (form.WindowManager()) form.WindowManager()->CloseAllWindows();
        WaitFor([&] { return Frames().empty(); });
        if (LibraryManager()) FreeLibraryManager();
    }

    std::vector<TContentFrame*> Frames() {
        std::vector<TContentFrame*> frames;
        if (form.WindowManager()) form.WindowManager()->CollectFrames(frames);
        return frames;
    }
    TBookContentFrame* Frame() {
        const std::vector<TContentFrame*> frames = Frames();
        return frames.empty() ? nullptr : dynamic_cast<TBookContentFrame*>(frames.back());
    }
    TFrameWindow* Window() { return form.WindowManager()->GetWindow(0); }
    QJsonValue InNote(const QString& script) {
        return EvalInView(Frame()->NotesEditor()->Editor(), script);
    }
    QString NoteText() {
        return InNote(QString("(function () { var t = document.getElementById('notetext%1');"
                              " return t ? t.textContent.replace(/\\u00a0/g, ' ') : null; })()")
                          .arg(kJohn316))
            .toString();
    }
    // The note's length and first words, cheap to ask of a large note.
    QString NoteStart() {
        return InNote(QString("(function () { var t = document.getElementById('notetext%1');"
                              " return t ? t.textContent.length + ':' +"
                              " t.textContent.slice(0, 20).replace(/\\u00a0/g, ' ') : null; })()")
                          .arg(kJohn316))
            .toString();
    }
    // The page and its notes pane stand still: the page loaded, the note shown.
    bool Settled() {
        TBookContentFrame* frame = Frame();
        return frame && frame->DocumentComplete() && !frame->Busy() &&
               frame->Browser()->IsReady() && frame->NotesEditor() &&
               frame->NotesEditor()->isVisible() && frame->NotesEditor()->Editor().IsReady() &&
               NoteStart() == ShownStart;
    }
    // As a desktop restore brings the window back: its content link opens the pane.
    void OpenWindow() {
        TParamLines params = VerseParams(Kjv, kJohn316);
        params.push_back("notes=1");
        ASSERT_NE(OpenBookWindow(*form.WindowManager(), opener, Kjv, params), nullptr);
    }
    void ClickButton(const std::string& name) {
        for (TImageButton* b : Frame()->findChildren<TImageButton*>())
            if (b->Name() == name && b->isVisible()) {
                ClickAt(b->mapToGlobal(QPoint(b->width() / 3, b->height() / 2)));
                return;
            }
        ADD_FAILURE() << "no button " << name;
    }
    void ClickMaximiseButton() {
        const auto& r = Window()->Layout().Maximise;
        ClickAt(Window()->mapToGlobal(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2)));
    }
    // The screen point of a click: on the blank after the first word, right of the line, or
    // below the note.
    QPoint NotePoint(const std::string& place) {
        const QJsonArray box =
            InNote(QString("(function () { var t = document.getElementById('notetext%1');"
                           " var n = t.firstChild, r = document.createRange();"
                           " r.setStart(n, 5); r.setEnd(n, 6); var b = r.getBoundingClientRect(),"
                           " d = t.getBoundingClientRect();"
                           " return [b.left, b.top + b.height / 2, b.right, d.right, d.bottom,"
                           " window.innerHeight]; })()")
                       .arg(kJohn316))
                .toArray();
        int x = 0, y = 0;
        if (place == "inside") {
            x = static_cast<int>(box.at(0).toDouble()) + 1;
            y = static_cast<int>(box.at(1).toDouble());
        } else if (place == "after") {
            x = static_cast<int>(box.at(3).toDouble()) - 30;
            y = static_cast<int>(box.at(1).toDouble());
        } else {
            x = static_cast<int>(box.at(2).toDouble()) + 40;
            // Halfway between the note's end and the pane's.
            y = static_cast<int>((box.at(4).toDouble() + box.at(5).toDouble()) / 2);
        }
        return Frame()->NotesEditor()->Editor().mapToGlobal(QPoint(x, y));
    }

    TUserFolderFixture user;
    TRegistered<TDesktopSwitch> desktops;
    TRegisteredInstance<THistoryManager> history;
    TRegisteredInstance<TToolbarManager> toolbars{ORINTHE_RESOURCES_DIR};
    TNoteStudy study;
    TFakeBookFrameParts parts;
    TLibraryBookPtr Kjv;
    // NoteStart of the note as the file holds it.
    QString ShownStart = QString("%1:%2").arg(std::strlen(kNoteText)).arg(kNoteText);
    TBookOpener opener{&parts};
    TMainForm form{nullptr};
};

}  // namespace

TEST_F(SampleNoteKeysTest, EveryKeyTypedAfterAClickLandsInTheNote) {
    // Each step is done to the window as it stands after the step before.
    const std::vector<std::string> steps = {"restore",  "maximise", "restore-down",
                                            "maximise", "strongs",  "layout"};
    struct TPlace {
        std::string Name;
        std::string Typed;  // the text after the keys "M1 "
    };
    const std::vector<TPlace> places = {
        {"inside", "alphaM1  omega"}, {"after", "alpha omegaM1 "}, {"below", "alpha omegaM1 "}};
    for (const TPlace& place : places) {
        for (const std::string& step : steps) {
            SCOPED_TRACE(step + ", a click " + place.Name);
            if (step == "restore") {
                form.WindowManager()->CloseAllWindows();
                ASSERT_TRUE(WaitFor([&] { return Frames().empty(); }));
                OpenWindow();
            } else if (step == "maximise" || step == "restore-down") {
                const TWindowState before = Window()->WindowState();
                ClickMaximiseButton();
                ASSERT_TRUE(WaitFor([&] { return Window()->WindowState() != before; }));
            } else {
                int fixUps = 0;
                Frame()->OnPageFixedUp = [&] { ++fixUps; };
                ClickButton(step == "strongs" ? "StrongsBtn" : "ModeBtn");
                // The page is rendered anew.
                ASSERT_TRUE(WaitFor([&] { return fixUps > 0; }));
                Frame()->OnPageFixedUp = nullptr;
            }
            ASSERT_TRUE(WaitFor([&] { return Settled(); })) << NoteText().toStdString();
            ClickAt(NotePoint(place.Name));
            Xdotool({"type", "--delay", "60", "M1 "});
            const QString typed = QString::fromStdString(place.Typed);
            WaitFor([&] { return NoteText() == typed; });
            EXPECT_EQ(NoteText().toStdString(), place.Typed);
            // The next step starts from the note as it was.
            InNote(QString("document.getElementById('notetext%1').textContent = '%2';"
                           " getSelection().removeAllRanges(); true")
                       .arg(kJohn316)
                       .arg(kNoteText));
            Frame()->Browser()->FocusPage();
        }
    }
}

// The keys typed right before the window's close or Ctrl+S are in the file written, however
// far the page is behind them: a large note keeps it busy with every key.
TEST_F(SampleNoteKeysTest, KeysTypedRightBeforeACloseOrASaveAreWritten) {
    std::string html = kNoteText;
    size_t length = html.size();
    for (int i = 0; html.size() < 300'000; ++i) {
        const std::string line = "line " + std::to_string(i) + " of a long note, kept for years.";
        html += "<p>" + line + "</p>";
        length += line.size();
    }
    struct TCase {
        std::string Name;
        QString Key;  // pressed right after the word
    };
    for (const TCase& c : std::vector<TCase>{{"close", "ctrl+F4"}, {"save", "ctrl+s"}}) {
        SCOPED_TRACE(c.Name);
        form.WindowManager()->CloseAllWindows();
        ASSERT_TRUE(WaitFor([&] { return Frames().empty(); }));
        WriteNoteFile(html);
        ShownStart = QString("%1:%2").arg(length).arg(QString(kNoteText) + "line 0 of");
        OpenWindow();
        ASSERT_TRUE(WaitLong([&] { return Settled(); }))
            << NoteStart().toStdString() << " " << ShownStart.toStdString();
        ClickAt(NotePoint("inside"));
        // "Zed" and the key, back to back.
        Xdotool({"key", "--delay", "1", "shift+z", "e", "d", c.Key});
        if (c.Name == "close") {
            ASSERT_TRUE(WaitLong([&] { return Frames().empty(); })) << NoteStart().toStdString();
        }
        const auto written = [&] {
            return platform::ReadWholeFile(NoteFile()).find("alphaZed omega") != std::string::npos;
        };
        EXPECT_TRUE(WaitLong(written)) << [&] {
            const std::string f = platform::ReadWholeFile(NoteFile());
            const size_t at = f.find("contenteditable");
            return (at == std::string::npos ? f.substr(0, 300) : f.substr(at, 300)) + " / " +
                   (Frame() ? NoteStart().toStdString() : std::string("gone"));
        }();
    }
}

}  // namespace orinthe::test
