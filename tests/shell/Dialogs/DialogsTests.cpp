/*
 * Checks the program's small dialogs on their real widgets: the busy box and the counted tokens
 * that hold it up, the reminders with their stored switches, and the dialog for a book file that
 * cannot be opened. Each busy box test registers its own TBusyBox, since the free functions that
 * show, hide and find the box share that one instance. A modal dialog blocks whoever opens it, so
 * its answer is queued on a zero timer beforehand and runs in the dialog's own loop. The tests of
 * stacking on screen need a window manager and are skipped on platforms other than xcb.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <future>
#include <memory>
#include <thread>

#include "engine/Library/LibraryBooks.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/Dialogs/MissingBookFileDlgs.h"
#include "shell/Dialogs/ProgressDialogs.h"
#include "shellcore/ShellCoreFixtures.h"
#include "support/RegisteredInstances.h"
#include "ui/MessageBoxes.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

// The box must not be null and must hold the label, as neither is checked here.
QString MessageOf(QWidget* box) {
    return box->findChild<QLabel*>("MsgLabel")->text();
}

TEST(BusyDialog, TheFirstMessageStaysUntilHidden) {
    test::TRegisteredInstance<TBusyBox> busy;
    ShowBusyDialog("A", bpCentred);
    QWidget* box = BusyDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->findChild<QLabel*>("Label1")->text(), "One moment please...");
    // A second show neither makes a new box nor changes the text, and it is not counted either:
    // the single hide below takes the box away after two shows. Counting is left to the tokens.
    ShowBusyDialog("B", bpCentred);
    EXPECT_EQ(BusyDialog(), box);
    EXPECT_EQ(MessageOf(box), "A");
    HideBusyDialog();
    EXPECT_EQ(BusyDialog(), nullptr);
    // Hiding when nothing is shown does nothing, so callers need not check first.
    HideBusyDialog();
    EXPECT_EQ(BusyDialog(), nullptr);
}

TEST(BusyDialog, PlacedOnTheMainWindowOrTheWorkAreasBottomRight) {
    test::TRegisteredInstance<TBusyBox> busy;
    QWidget main;
    main.setGeometry(100, 100, 600, 400);
    main.show();
    SetBusyDialogAnchor(&main);

    ShowBusyDialog("centred", bpCentred);
    // Odd and even sizes round apart by one pixel.
    EXPECT_LE((BusyDialog()->geometry().center() - main.frameGeometry().center()).manhattanLength(),
              2);
    HideBusyDialog();

    ShowBusyDialog("corner", bpBottomRight);
    const QRect area = main.screen()->availableGeometry();
    EXPECT_EQ(BusyDialog()->frameGeometry().bottomRight(), area.bottomRight());
    HideBusyDialog();
    // The anchor is a plain pointer to a local widget, so it is cleared before that widget goes.
    SetBusyDialogAnchor(nullptr);
}

TEST(BusyDialog, AScopeHidesOnlyTheBoxItShowed) {
    test::TRegisteredInstance<TBusyBox> busy;
    {
        TBusyToken outer("outer");
        {
            // The box is up already, so the inner token adds a holder but leaves the text at
            // "outer". Its end takes away its own hold and nothing more.
            TBusyToken inner("inner");
            EXPECT_EQ(MessageOf(BusyDialog()), "outer");
        }
        EXPECT_NE(BusyDialog(), nullptr);
    }
    EXPECT_EQ(BusyDialog(), nullptr);
}

TEST(BusyDialog, TokensAreCountedWhoeverEndsFirstAndFromAnyThread) {
    test::TRegisteredInstance<TBusyBox> busy;
    // Calls from another thread reach this one as posted events, which wait until this thread
    // handles them. This delivers those and nothing else, without running an event loop.
    const auto settle = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); };
    {
        auto a = std::make_unique<TBusyToken>("A");
        auto b = std::make_unique<TBusyToken>("B");
        // The token that brought up the box ends first. The count falls from 2 to 1, so the box
        // stays, still with the text of "A", and goes when "B" ends.
        a.reset();
        ASSERT_NE(BusyDialog(), nullptr) << "B still holds the box";
        EXPECT_EQ(MessageOf(BusyDialog()), "A");
        b.reset();
        EXPECT_EQ(BusyDialog(), nullptr);
    }
    // A worker's token interleaved with the window's: the box stays while either holds it.
    std::promise<void> started, release;
    std::thread worker([&] {
        TBusyTokens tokens;
        tokens.Push("worker");
        started.set_value();
        release.get_future().wait();
        tokens.Pop();
        // The count goes from 1 for the worker to 2 with the window's token and back to 1 with the
        // first Pop. This extra one must not use up the window's hold, or the box would vanish too
        // early.
        tokens.Pop();  // one too many: nothing
    });
    started.get_future().wait();
    // The worker has pushed its token, but the box is made on this thread, so it is there only
    // after the posted call has run.
    settle();
    ASSERT_NE(BusyDialog(), nullptr);
    EXPECT_EQ(MessageOf(BusyDialog()), "worker");
    auto window = std::make_unique<TBusyToken>("window");
    release.set_value();
    // Joined before the events are delivered, so that everything the worker posted is in the queue
    // by then.
    worker.join();
    settle();
    ASSERT_NE(BusyDialog(), nullptr) << "the window's token still holds the box";
    // The text still comes from the token that showed the box, though that token has ended.
    EXPECT_EQ(MessageOf(BusyDialog()), "worker");
    window.reset();
    EXPECT_EQ(BusyDialog(), nullptr);
    EXPECT_EQ(BusyTokenCount(), 0);
}

// Sets just the two names that the dialog's title is chosen from.
TLibraryBook Book(const std::string& shortName, const std::string& title) {
    TLibraryBook book;
    book.ShortName = shortName;
    book.Title = title;
    return book;
}

// On a real X server under a window manager (BusyDialog.UnderXvfb): the busy box shows above the
// window whose work it brackets, and a box opened while it shows stands above it, wherever the
// busy box lies over it, and the click there is the box's. The rows: the library scan at
// start-up (no main window yet), a rescan over the main window, work started in a dialog.
TEST(BusyDialogOnScreen, ABoxOpenedWhileItShowsIsAboveItAndTakesTheClick) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    enum TOwner { oNone, oMainWindow, oDialog };
    for (const TOwner owner : {oNone, oMainWindow, oDialog}) {
        SCOPED_TRACE(owner);
        test::TRegisteredInstance<TBusyBox> busy;
        QWidget main;
        main.resize(700, 500);
        QDialog dialog(&main);
        dialog.resize(500, 400);
        QWidget* parent = nullptr;
        if (owner != oNone) {
            main.show();
            ASSERT_TRUE(orinthe::test::WaitExposed(&main));
            parent = &main;
        }
        if (owner == oDialog) {
            dialog.open();
            ASSERT_TRUE(orinthe::test::WaitFor([&] { return QApplication::activeWindow() == &dialog; }));
            parent = &dialog;
        }
        SetBusyDialogAnchor(&main);
        ShowBusyDialog("Scanning library...", bpCentred);
        QWidget* busyBox = BusyDialog();
        ASSERT_TRUE(orinthe::test::WaitExposed(busyBox));
        const QPoint busyCentre = busyBox->mapToGlobal(busyBox->rect().center());
        // Makes sure that the busy box really is on top before the message box opens. Otherwise
        // the check further down could pass without the message box having had to rise above
        // anything.
        EXPECT_TRUE(orinthe::test::WaitFor([&] {
            return QApplication::topLevelAt(busyCentre) == busyBox;
        })) << "the busy box is covered";

        QMessageBox* box =
            NewMessageBox(QMessageBox::Critical, "Orinthe",
                          "Duplicate book: \rkjv.mbp\rcopy/kjv.mbp", QMessageBox::Ok, parent);
        bool answered = false;
        QObject::connect(box, &QMessageBox::finished, [&] { answered = true; });
        // Uses open and not exec, so the call returns and the test can go on to move the busy box
        // while the message box waits.
        box->open();
        ASSERT_TRUE(orinthe::test::WaitExposed(box));
        QPushButton* ok = qobject_cast<QPushButton*>(box->button(QMessageBox::Ok));
        const QPoint okCentre = ok->mapToGlobal(ok->rect().center());
        // Moved over the box's button: a move never restacks.
        busyBox->move(okCentre - QPoint(busyBox->width() / 2, busyBox->height() / 2));
        const QPoint boxCentre = box->mapToGlobal(box->rect().center());
        EXPECT_TRUE(orinthe::test::WaitFor(
            [&] {
                return QApplication::widgetAt(okCentre) == ok &&
                       QApplication::topLevelAt(boxCentre) == box;
            }))
            << "at the button: "
            << (QApplication::topLevelAt(okCentre) == busyBox ? "the busy box" : "another window");
        // The click goes to whichever widget lies at that point and not straight to the button. If
        // the busy box covered it, the click would land there, answered would stay false and the
        // wait below would fail.
        if (QWidget* there = QApplication::widgetAt(okCentre))
            QTest::mouseClick(there, Qt::LeftButton, {}, there->mapFromGlobal(okCentre));
        EXPECT_TRUE(orinthe::test::WaitFor([&] { return answered; }));
        HideBusyDialog();
        SetBusyDialogAnchor(nullptr);
    }
}

// Work that starts while a box waits for its answer (a task's busy box) never covers that box.
TEST(BusyDialogOnScreen, ABoxWaitingForItsAnswerStaysAboveABusyBoxShownLater) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    test::TRegisteredInstance<TBusyBox> busy;
    QWidget main;
    main.resize(700, 500);
    main.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&main));
    QMessageBox* box =
        NewMessageBox(QMessageBox::Critical, "Orinthe", "No such user", QMessageBox::Ok, &main);
    box->open();
    // Waits until the message box is active, so that the busy box is certain to be shown later
    // than it, the reverse of the order in the test above.
    ASSERT_TRUE(orinthe::test::WaitFor([&] { return QApplication::activeWindow() == box; }));
    SetBusyDialogAnchor(&main);
    ShowBusyDialog("Checking username...", bpCentred);
    QWidget* busyBox = BusyDialog();
    ASSERT_TRUE(orinthe::test::WaitExposed(busyBox));
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    const QPoint okCentre = ok->mapToGlobal(ok->rect().center());
    // Lays the centre of the busy box on the OK button, so the two overlap there and the stacking
    // decides which widget is found.
    busyBox->move(okCentre - QPoint(busyBox->width() / 2, busyBox->height() / 2));
    EXPECT_TRUE(orinthe::test::WaitFor([&] { return QApplication::widgetAt(okCentre) == ok; }));
    HideBusyDialog();
    SetBusyDialogAnchor(nullptr);
    box->close();
}

// Reminders -----------------------------------------------------------------------------------

// OK is the reminder's cancel button too: Escape with the box ticked switches the message off,
// as OK does, whether the box has a loop of its own or not; the window's close button never does.
TEST(Reminders, EscapeWithTheBoxTickedSwitchesEveryReminderOff) {
    test::TUserFolderFixture user;
    test::TRegisteredInstance<TDesktopSwitch> desktops;
    LoadLastDesktop();
    const std::string file = "Desktops/" + std::string(kDefaultDesktopName) + "/Reminders.ini";
    using M = TReminderMessage;
    const M messages[] = {M::rmModeratedPost, M::rmActivePost,           M::rmDocWontBeIndexed,
                          M::rmMyDownloads,   M::rmLibraryWizardDoneMsg, M::rmPendingBookInstalls,
                          M::rmReplaceBook};
    const struct {
        const char* Name;
        bool Modal;   // ShowReminder, else OpenReminder
        bool Escape;  // else the window's close button
        bool Stored;
    } closes[] = {
        {"Escape, modal", true, true, true},
        {"Escape, open", false, true, true},
        {"close button, modal", true, false, false},
        {"close button, open", false, false, false},
    };
    const auto shown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TReminderDlg*>(w); d && d->isVisible()) return d;
        return static_cast<TReminderDlg*>(nullptr);
    };
    for (const auto& c : closes) {
        for (const M message : messages) {
            SCOPED_TRACE(std::string(c.Name) + ", " + ReminderKey(message));
            // Clears what the round before may have stored, so a switch found afterwards was set
            // by this round.
            CurrentDesktop()->OpenCategory(kRemindersCategory)->EraseSection();
            bool closed = false;
            // A QPointer becomes null when its widget is deleted, which is how the wait below
            // learns that the box is gone.
            QPointer<TReminderDlg> opened;
            // Ticks the box before closing it, so the way of closing alone decides what is stored.
            // If no reminder appears in time it returns early, closed stays false and the
            // assertion after it fails.
            const auto answer = [&] {
                if (!orinthe::test::WaitFor([&] { return shown() != nullptr; })) return;
                TReminderDlg* box = shown();
                opened = box;
                box->DontShow()->setChecked(true);
                if (c.Escape) {
                    // The key goes to the widget that has the focus, as a real key press would;
                    // without one it goes to the dialog itself.
                    QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
                    QTest::keyClick(focus, Qt::Key_Escape);
                } else {
                    box->close();
                }
                closed = true;
            };
            if (c.Modal) {
                // Queued first, because ShowReminder does not return until the box is answered.
                // OpenReminder returns at once, so there the answer is called directly.
                QTimer::singleShot(0, answer);
                ShowReminder(message);
            } else {
                ASSERT_NE(OpenReminder(message), nullptr);
                answer();
            }
            ASSERT_TRUE(closed);
            // The switches are written once the box and what it holds are gone.
            ASSERT_TRUE(orinthe::test::WaitFor([&] { return opened.isNull(); }));
            // Looks at the file itself, while the check after it asks the program's own reading of
            // the switch. Both must agree, and a file that does not exist counts as not stored.
            const bool stored =
                user.Exists(file) &&
                user.Read(file).find(ReminderKey(message) + "=1") != std::string::npos;
            EXPECT_EQ(stored, c.Stored);
            EXPECT_EQ(
                ReminderSwitchedOff(*CurrentDesktop()->OpenCategory(kRemindersCategory), message),
                c.Stored);
        }
    }
}

TEST(MissingBookFileDialog, ShowsTheBookAndTheError) {
    struct TCase {
        TLibraryBook Book;
        std::string Message;
        QString Title, Error;
    };
    // The short name is the title, and the full title is used when there is none. An empty message
    // is replaced by a fixed sentence. The last row holds markup, which must appear as typed and
    // not as formatting.
    const std::vector<TCase> cases = {
        {Book("KJV", "King James Version"), "The file kjv.dat is missing", "KJV",
         "The file kjv.dat is missing"},
        {Book("", "King James Version"), "", "King James Version",
         "(No error message was returned.)"},
        {Book("<b>x</b>", ""), "<i>y</i>", "<b>x</b>", "<i>y</i>"},
    };
    for (const TCase& c : cases) {
        TMissingBookFileDlg dialog;
        dialog.SetBook(c.Book, c.Message);
        EXPECT_EQ(dialog.windowTitle(), "Error Opening Book File");
        EXPECT_EQ(dialog.BookTitle()->text(), c.Title);
        EXPECT_EQ(dialog.ErrorLabel()->text(), c.Error);
        EXPECT_EQ(dialog.ErrorLabel()->textFormat(), Qt::PlainText);
        EXPECT_TRUE(dialog.RefreshButton()->isDefault());
    }
}

TEST(MissingBookFileDialog, LongTextsWrapAndNoLabelIsCut) {
    const std::string path = "/home/someone/Library/World English Bible/web.map";
    const struct {
        const char* Name;
        TLibraryBook Book;
        std::string Message;
    } cases[] = {
        {"short", Book("WEB", ""), "gone"},
        {"a damaged map", Book("WEB", ""),
         "The book file \"" + path +
             "\" is damaged and cannot be read (the map file has 0 sections instead of at "
             "least 1)."},
        {"a long title", Book("", "The World English Bible with Apocrypha and Glossary, 2020"),
         "The file is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMissingBookFileDlg dialog;
        dialog.SetBook(c.Book, c.Message);
        dialog.show();
        ASSERT_TRUE(orinthe::test::WaitExposed(&dialog));
        // The width stays at 297 however long the texts are, so room for a long message has to
        // come from wrapping and more height.
        EXPECT_EQ(dialog.width(), 297);
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            SCOPED_TRACE(label->text().toStdString());
            const QRect inside = label->geometry();
            EXPECT_TRUE(dialog.rect().contains(inside));
            // A wrapped label's height depends on the width it was given, so it is asked for that
            // width. An unwrapped one must have the full size of its hint, in width as well; for
            // wrapped labels the width check is left open with 0.
            const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                 : label->sizeHint().height();
            EXPECT_GE(label->height(), needed);
            EXPECT_GE(label->width(), label->wordWrap() ? 0 : label->sizeHint().width());
        }
        for (QLabel* a : dialog.findChildren<QLabel*>()) {
            for (QLabel* b : dialog.findChildren<QLabel*>()) {
                if (a != b) {
                    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
                }
            }
        }
    }
}

TEST(MissingBookFileDialog, EnterAndRefreshAnswerTrueEscapeAndCloseFalse) {
    struct TCase {
        const char* Name;
        std::function<void(TMissingBookFileDlg*)> Act;
        bool Expected;
    };
    const std::vector<TCase> cases = {
        {"Enter", [](TMissingBookFileDlg* d) { QTest::keyClick(d, Qt::Key_Return); }, true},
        {"Refresh", [](TMissingBookFileDlg* d) { d->RefreshButton()->click(); }, true},
        {"Escape", [](TMissingBookFileDlg* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
        {"Close", [](TMissingBookFileDlg* d) { d->CloseButton()->click(); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Needed because a call that showed no dialog and returned false would otherwise pass the
        // Escape and Close rows.
        bool acted = false;
        // Queued before the call below, which blocks until the dialog is answered. The cast makes
        // sure that the action is done on this dialog and not on some other modal window.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<TMissingBookFileDlg*>(QApplication::activeModalWidget())) {
                acted = true;
                c.Act(d);
            }
        });
        EXPECT_EQ(ShowMissingBookFileDlg(nullptr, Book("KJV", ""), "gone"), c.Expected);
        EXPECT_TRUE(acted);
    }
}

}  // namespace
}  // namespace orinthe
