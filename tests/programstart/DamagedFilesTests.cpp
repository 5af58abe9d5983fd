// The whole program, made and started in this process as main() does, on a user folder in which
// one file that the start or its book window reads is damaged: the program starts, the file costs
// only what depends on it, the user is told of it at most once and by its name, and the file is
// left as it was. Every box and dialog on the screen is read and answered as a user would (OK,
// or Close), to the program's end by the main window's close. A start runs the application to
// its end: ctest runs each row in a process of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "bookwriter/BookWriter.h"
#include "bookwriter/LibraryWriter.h"
#include "community/CommunityLayers.h"
#include "maintenance/MaintenanceLayers.h"
#include "platform/Files.h"
#include "reading/ReadingLayers.h"
#include "readingcore/ReadingFixtures.h"
#include "shell/Dialogs/OptionsDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/MainWindow/ShellLayers.h"
#include "shell/Windowing/WindowManagers.h"
#include "shellcore/ShellCoreFixtures.h"
#include "study/StudyLayers.h"
#include "support/Deadlines.h"
#include "ui/OneInst.h"

namespace orinthe {
namespace {

constexpr const char* kDesktop = "Desktops/My Desktop/";
// The Bible of the library and of the stored window.
constexpr int32_t kBiblePub = 7;
constexpr const char* kBibleLink = "BOOK:book.asp?book=1&pub=7";
// Boxes past this many are a loop: dialogs are then cancelled, so the program can end.
constexpr int kLoopBoxes = 12;

enum class TForm { fmIni, fmXml, fmBinary };
enum class TDamage { dmBinary, dmEmpty, dmLongLine, dmLongKey };

struct TUserFile {
    const char* Relative;  // below the user folder
    TForm Form;
    const char* Section;  // of an ini file, for the long key
    // The stored window depends on it: the start opens no book window.
    bool HoldsTheWindow = false;
    // A cache the program makes anew from the library: rewriting it loses nothing.
    bool Cache = false;
};

const TUserFile kUserFiles[] = {
    {"orinthe.ini", TForm::fmIni, "Connections"},
    {"Desktops/My Desktop/options.ini", TForm::fmIni, "Settings"},
    {"Desktops/My Desktop/WindowState.ini", TForm::fmIni, "WindowState", true},
    {"Desktops/My Desktop/MainForm.ini", TForm::fmIni, "MainForm"},
    {"Desktops/My Desktop/BookReading.ini", TForm::fmIni, "BookReading"},
    {"Desktops/My Desktop/Reminders.ini", TForm::fmIni, "Reminders"},
    {"Desktops/My Desktop/Queries.ini", TForm::fmIni, "Queries"},
    {"Desktops/My Desktop/bookmarktrees.xml", TForm::fmXml, ""},
    {"Desktops/My Desktop/7-1.bkm", TForm::fmXml, ""},
    {"Desktops/My Desktop/7-1.hlt", TForm::fmBinary, ""},
    {"Desktops/My Desktop/readingplan.xml", TForm::fmXml, ""},
    {"Data/librarycache.dat", TForm::fmBinary, "", false, true},
};

struct TDamagedFile {
    TUserFile File;
    TDamage Damage;
};

std::string DamageName(TDamage damage) {
    switch (damage) {
        case TDamage::dmBinary:
            return "BinaryGarbage";
        case TDamage::dmEmpty:
            return "Empty";
        case TDamage::dmLongLine:
            return "TenMegabyteLine";
        case TDamage::dmLongKey:
            return "KeyOf100K";
    }
    return "";
}

void PrintTo(const TDamagedFile& row, std::ostream* out) {
    *out << row.File.Relative << " " << DamageName(row.Damage);
}

std::vector<TDamagedFile> DamagedFiles() {
    std::vector<TDamagedFile> rows;
    for (const TUserFile& file : kUserFiles)
        for (TDamage damage :
             {TDamage::dmBinary, TDamage::dmEmpty, TDamage::dmLongLine, TDamage::dmLongKey})
            rows.push_back({file, damage});
    return rows;
}

std::string RandomBytes(size_t size) {
    std::mt19937 random(64);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

std::string DamagedBytes(const TDamagedFile& row) {
    const std::string longKey(100 * 1024, 'k');
    switch (row.Damage) {
        case TDamage::dmBinary:
            return RandomBytes(64 * 1024);
        case TDamage::dmEmpty:
            return "";
        case TDamage::dmLongLine:
            return std::string(10 * 1024 * 1024, 'x');
        case TDamage::dmLongKey:
            switch (row.File.Form) {
                case TForm::fmIni:
                    return "[" + std::string(row.File.Section) + "]\n" + longKey + "=1\n";
                case TForm::fmXml:
                    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + longKey + "/>\n";
                case TForm::fmBinary:
                    return longKey + "=1\n";
            }
    }
    return "";
}

// A box or dialog as the user saw it.
struct TShownBox {
    std::string Text;
    bool Error = false;  // a warning or error box, or a dialog other than Program Settings
    bool ProgramSettings = false;
};

std::string TextOf(QWidget* dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(dialog))
        return (box->text() + "\n" + box->informativeText()).toStdString();
    std::string text = dialog->windowTitle().toStdString();
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        text += "\n" + label->text().toStdString();
    return text;
}

// Answers the box as a careful user: Cancel where it asks, else OK; a dialog's OK, or Close;
// past the loop's count every dialog is cancelled. The answer is posted: what it opens may wait
// in a loop of its own, in which the reader must go on reading.
void Answer(QDialog* dialog, bool loop) {
    QAbstractButton* button = nullptr;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        button = box->button(QMessageBox::Cancel);
        if (!button) button = box->button(QMessageBox::No);
        if (!button) button = box->button(QMessageBox::Ok);
        if (!button) button = box->escapeButton();
    } else if (!loop) {
        // A user without a network, as the tests are.
        for (QRadioButton* option : dialog->findChildren<QRadioButton*>())
            if (option->text() == "&No Internet connection") option->setChecked(true);
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok); ok && ok->isEnabled())
                button = ok;
    }
    if (button)
        QTimer::singleShot(0, button, &QAbstractButton::click);
    else
        QTimer::singleShot(0, dialog, &QDialog::reject);
}

class DamagedStartTest : public ::testing::Test {
  protected:
    DamagedStartTest() {
        User.Env.Variables["ORINTHE_HOME"] =
            std::filesystem::path(ORINTHE_PROGRAM).parent_path().string();
        Root = User.Dir.Folder();
        for (const char* folder : {"lib/john", "shared", "docs", "dl", "run"})
            std::filesystem::create_directories(Root + folder);
        User.Dir.Write("registry.ini", "[Morva]\nSharedFolder=" + Root + "shared/\nLibraryFolder=" +
                                           Root + "lib/\nMyDocumentsFolder=" + Root +
                                           "docs/\nMyDownloadsFolder=" + Root + "dl/\n");
        WriteBook(test::JohnBible(kBiblePub), Root + "lib/john/john.dat");
        TBookPropertiesDesc properties;
        properties.Pub = kBiblePub;
        properties.Book = 1;
        properties.BookType = "btBible";
        properties.Title = "John Bible";
        properties.ShortName = "JB";
        properties.HasNT = true;
        WriteBookProperties(properties, Root + "lib/john/john.mbp");
        // A configured connection without the automatic checks, on the desktop last used, with
        // its one Bible window and an option of its own.
        User.Write("orinthe.ini",
                   "[GeneralSettings]\nStartupAction=saEnterLibrary\n"
                   "InstallID=0b5a4a0e-3c1d-4f8e-9a51-6c0de1090000\n"
                   "[Connections]\nInetConfig=1\nCheckUpdates=0\nShowOffers=0\n"
                   "[Desktops]\nLastDesktop=My Desktop\n");
        User.Write(std::string(kDesktop) + "options.ini",
                   "[Settings]\nParagraphMode=0\n[DefaultBooks]\nDefBookCount=0\n"
                   "LastBiblePub=7\nLastBibleBook=1\n");
        User.Write(std::string(kDesktop) + "WindowState.ini",
                   std::string("[WindowState]\nWindowCount=1\nWindow0ContentCount=1\n"
                               "Window0Content0=") +
                       kBibleLink + "\nWindow0Selected=0\n");
    }

    // Starts the program and answers every box; once the first desktop load has opened what it
    // will and no box is open, runs each step in turn (again after no box is open), then closes
    // the main window; the program's exit code.
    using TStep = std::function<void(TMainForm&)>;
    int RunProgram(std::vector<TStep> steps) {
        TInstanceBus bus(QString::fromStdString(Root + "run"), "ORINTHE-damaged",
                         User.User + "orinthe.lock");
        int code = -1;
        TShellLayer shell(TShellOptions{nullptr, nullptr, &bus});
        TReadingLayer reading(shell.Form());
        TStudyLayer study(shell.Form(), reading);
        TMaintenanceLayer maintenance(shell.Form());
        TCommunityLayer community(shell.Form(), reading);
        reading.Connect(study);
        study.Connect(maintenance.BookActions());
        maintenance.Connect(community);
        shell.Connect(reading, study, maintenance, community);

        QTimer reader;
        int pause = 0;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            if (pause > 0) {
                --pause;
                return;
            }
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QDialog*>(window);
                if (!dialog || !dialog->isVisible() || dialog == BusyDialog()) continue;
                auto* box = qobject_cast<QMessageBox*>(dialog);
                TShownBox shown{TextOf(dialog), false,
                                qobject_cast<TOptionsDlg*>(dialog) != nullptr};
                const bool asked = !box && StepOpensADialog;
                StepOpensADialog = StepOpensADialog && !asked;
                shown.Error = box ? box->icon() == QMessageBox::Critical ||
                                        box->icon() == QMessageBox::Warning
                                  : !shown.ProgramSettings && !asked;
                Shown.push_back(shown);
                Answer(dialog, Shown.size() > kLoopBoxes);
                // Until the posted answer has closed it.
                pause = 4;
                return;
            }
        });
        reader.start(50);
        // Started once stage 2 has asked for the desktop and the load has run, with no box
        // waiting: then the window is closed as the user would.
        QTimer watcher;
        int quiet = 0;
        bool closing = false;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (closing) return;
            const bool ready =
                shell.Form().Stages().Stage1End() == TStage1End::seShown &&
                User.Exists("startup.log") &&
                User.Read("startup.log").find("Checking installed fonts.") != std::string::npos;
            bool boxOpen = false;
            for (QWidget* window : QApplication::topLevelWidgets())
                boxOpen = boxOpen || (qobject_cast<QDialog*>(window) && window->isVisible() &&
                                      window != BusyDialog());
            quiet = ready && !boxOpen ? quiet + 1 : 0;
            // Two seconds without a box: the desktop's windows and their pages are up.
            if (quiet < 40) return;
            quiet = 0;
            Started = true;
            if (!steps.empty()) {
                const TStep step = steps.front();
                steps.erase(steps.begin());
                // A step's dialog runs a loop of its own, in which this timer fires too.
                closing = true;
                step(shell.Form());
                closing = false;
                return;
            }
            closing = true;
            shell.Form().close();
        });
        watcher.start(50);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->isVisible())
                    std::printf("still open: %s \"%s\"\n", window->metaObject()->className(),
                                window->windowTitle().toStdString().c_str());
            Hung = true;
            QApplication::exit(99);
        });
        deadline.start(test::Deadline());
        code = shell.Run();
        maintenance.StopWork();
        return code;
    }

    std::string Read(const std::string& relative) const {
        return User.Exists(relative) ? User.Read(relative) : std::string();
    }

    test::TUserFolderFixture User;
    std::string Root;
    std::vector<TShownBox> Shown;
    // The next dialog is the one a step asked for.
    bool StepOpensADialog = false;
    bool Started = false;
    bool Hung = false;
};

class DamagedStart : public DamagedStartTest, public ::testing::WithParamInterface<TDamagedFile> {};

TEST_P(DamagedStart, StartsAndTellsOfTheFileOnceAndLeavesIt) {
    const TDamagedFile& row = GetParam();
    const std::string damaged = DamagedBytes(row);
    User.Write(row.File.Relative, damaged);
    const std::string name = std::filesystem::path(row.File.Relative).filename().string();

    int windows = -1;
    const int code =
        RunProgram({[&](TMainForm& form) { windows = form.WindowManager()->GetWindowCount(); },
                    // The bookmarks window, which reads the bookmark folders.
                    [&](TMainForm& form) {
                        StepOpensADialog = true;
                        form.Menus()->Action("ViewBookmarksAction")->trigger();
                    }});

    EXPECT_FALSE(Hung);
    EXPECT_TRUE(Started);
    EXPECT_EQ(code, 0);
    int naming = 0, settingsDialogs = 0;
    for (const TShownBox& box : Shown) {
        const bool names = box.Text.find(name) != std::string::npos;
        naming += names;
        settingsDialogs += box.ProgramSettings;
        EXPECT_TRUE(names || !box.Error) << "a box about something else: " << box.Text;
        // What the user can do: delete it or restore it, or have it set aside.
        if (names) {
            EXPECT_TRUE(box.Text.find("Delete the file") != std::string::npos ||
                        box.Text.find("Set it aside") != std::string::npos)
                << box.Text;
        }
    }
    EXPECT_LE(naming, 1);
    // A new user's question and its dialog, at most once (an orinthe.ini that reads as one
    // without settings).
    EXPECT_LE(settingsDialogs, 1);
    EXPECT_LE(Shown.size(), 4u);
    for (const TShownBox& box : Shown) std::printf("box: %.300s\n", box.Text.c_str());

    // Only what depends on the file is lost: the stored Bible window opens and is stored again.
    if (!row.File.HoldsTheWindow) {
        EXPECT_EQ(windows, 1);
        const std::string layout = Read(std::string(kDesktop) + "WindowState.ini");
        EXPECT_NE(layout.find("Window0Content0=BOOK:"), std::string::npos) << layout;
        EXPECT_NE(layout.find("pub=7"), std::string::npos) << layout;
    }
    if (std::string(row.File.Relative) != std::string(kDesktop) + "options.ini") {
        EXPECT_NE(Read(std::string(kDesktop) + "options.ini").find("ParagraphMode=0"),
                  std::string::npos);
    }
    // A file the user was told of is left as it was; one the program read (an empty file, say)
    // it may write again by its own rules.
    if (naming > 0 && !row.File.Cache) {
        EXPECT_TRUE(Read(row.File.Relative) == damaged);
    }
}

TEST_F(DamagedStartTest, ABookWindowOpensWithADamagedDesktopOptionsFile) {
    const std::string damaged = RandomBytes(64 * 1024);
    const std::string file = User.Write(std::string(kDesktop) + "options.ini", damaged);
    int windows = -1;
    EXPECT_EQ(
        RunProgram({[&](TMainForm& form) { windows = form.WindowManager()->GetWindowCount(); }}),
        0);
    EXPECT_EQ(windows, 1);
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_NE(Shown[0].Text.find(file), std::string::npos) << Shown[0].Text;
    EXPECT_NE(Shown[0].Text.find("Delete the file"), std::string::npos) << Shown[0].Text;
    EXPECT_NE(Shown[0].Text.find("restore it from a backup"), std::string::npos);
    EXPECT_EQ(User.Read(std::string(kDesktop) + "options.ini"), damaged);
}

// Told once, at the start, with no new user's question; Program Settings, whose OK could not
// save, is not offered: asking for it says why.
TEST_F(DamagedStartTest, ADamagedProgramSettingsFileIsToldOnceAndItsDialogNotOffered) {
    const std::string damaged = RandomBytes(64 * 1024);
    const std::string file = User.Write("orinthe.ini", damaged);
    size_t toldAtTheStart = 0;
    EXPECT_EQ(RunProgram({[&](TMainForm& form) {
                  toldAtTheStart = Shown.size();
                  ShowProgramSettings(&form, 1);
              }}),
              0);
    EXPECT_EQ(toldAtTheStart, 1u);
    ASSERT_EQ(Shown.size(), 2u);
    for (const TShownBox& box : Shown) {
        EXPECT_FALSE(box.ProgramSettings);
        EXPECT_NE(box.Text.find(file), std::string::npos) << box.Text;
        EXPECT_NE(box.Text.find("Delete the file"), std::string::npos) << box.Text;
    }
    EXPECT_NE(Shown[1].Text.find("Program Settings cannot be changed now"), std::string::npos);
    EXPECT_EQ(User.Read("orinthe.ini"), damaged);
}

INSTANTIATE_TEST_SUITE_P(UserFiles, DamagedStart, ::testing::ValuesIn(DamagedFiles()),
                         [](const ::testing::TestParamInfo<TDamagedFile>& row) {
                             std::string name = row.param.File.Relative;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name + "_" + DamageName(row.param.Damage);
                         });

}  // namespace
}  // namespace orinthe
