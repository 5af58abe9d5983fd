#include "ui/AccessKeys.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <map>
#include "support/Waits.h"

namespace orinthe {
namespace {

TEST(AccessKeys, ACaptionGetsAFreeLetterAWordsFirstFirstAndKeepsItsOwn) {
    struct {
        const char* Caption;
        const char* Used;
        const char* Keyed;
        QChar Key;
    } cases[] = {
        {"New Document", "", "&New Document", 'n'},
        {"New Document", "n", "New &Document", 'd'},
        {"New Document", "nd", "N&ew Document", 'e'},
        {"E&xit", "x", "E&xit", 'x'},                       // its own key stays, taken or not
        {"Maps && Atlases", "m", "Maps && &Atlases", 'a'},  // "&&" is text
        {"A&&B", "a", "A&&&B", 'b'},
        {"OK", "ok", "OK", QChar()},  // no free letter: unchanged
        {"...", "", "...", QChar()},
        {"Add-on Books...", "a", "Add-&on Books...", 'o'},
        {"Help\tF1", "help", "Help\tF1", QChar()},  // never a letter of the shortcut
        {"2 Timothy", "", "&2 Timothy", '2'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        QSet<QChar> used;
        for (const char* u = c.Used; *u; ++u) used.insert(QChar(*u));
        const qsizetype before = used.size();
        EXPECT_EQ(WithAccessKey(c.Caption, used), c.Keyed);
        EXPECT_EQ(AccessKeyOf(c.Keyed), c.Key);
        if (!c.Key.isNull()) {
            EXPECT_TRUE(used.contains(c.Key));
        }
        EXPECT_LE(used.size(), before + 1);
        // Qt reads the same key.
        EXPECT_EQ(QKeySequence::mnemonic(c.Keyed).isEmpty(), c.Key.isNull());
    }
}

// The keys of a window's captioned buttons: every one has a key, and none is shared with
// another button or a label.
void ExpectUniqueKeys(const QWidget& window, const QStringList& extraCaptions) {
    std::map<QChar, QString> owners;
    QStringList captions = extraCaptions;
    for (auto* button : window.findChildren<QAbstractButton*>()) captions << button->text();
    for (const QString& caption : captions) {
        const QChar key = AccessKeyOf(caption);
        EXPECT_FALSE(key.isNull()) << caption.toStdString();
        if (key.isNull()) continue;
        const auto [it, fresh] = owners.emplace(key, caption);
        EXPECT_TRUE(fresh) << caption.toStdString() << " and " << it->second.toStdString();
    }
}

TEST(AccessKeys, AShownDialogKeysItsButtonsAroundTheKeysItHasAndAgainWhenAltIsPressed) {
    InstallAccessKeys(true);
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel("&Name:", &dialog);
    auto* edit = new QLineEdit(&dialog);
    label->setBuddy(edit);
    auto* group = new QGroupBox("&Options", &dialog);
    auto* headings = new QCheckBox("&Headings", group);
    (new QVBoxLayout(group))->addWidget(headings);
    auto* help = new QPushButton("Help", &dialog);
    auto* next = new QPushButton("Next", &dialog);
    auto* ok = new QPushButton("OK", &dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{label, edit, group, help, next, ok})
        layout->addWidget(w);
    dialog.show();
    ASSERT_TRUE(orinthe::test::WaitExposed(&dialog));
    EXPECT_EQ(headings->text(), "&Headings");  // kept
    EXPECT_EQ(help->text(), "H&elp");          // "h" is the check box's
    EXPECT_EQ(next->text(), "Ne&xt");
    EXPECT_EQ(ok->text(), "O&K");
    ExpectUniqueKeys(dialog, {label->text(), group->title()});

    // A caption the dialog changes later is keyed before the user can use it.
    next->setText("Finish");
    QTest::keyPress(edit, Qt::Key_Alt);
    QTest::keyRelease(edit, Qt::Key_Alt);
    EXPECT_EQ(next->text(), "&Finish");
    ExpectUniqueKeys(dialog, {label->text(), group->title()});
    // And the key works: Alt with it clicks the button.
    int clicks = 0;
    QObject::connect(next, &QPushButton::clicked, [&] { ++clicks; });
    dialog.activateWindow();
    ASSERT_TRUE(orinthe::test::WaitActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(orinthe::test::WaitFor([&clicks] { return clicks == 1; }));  // an animated click
    InstallAccessKeys(false);
}

TEST(AccessKeys, AMessageBoxsOwnOKIsKeyedToo) {
    InstallAccessKeys(true);
    QMessageBox box(QMessageBox::Information, "Orinthe", "Text");  // OK added as it shows
    box.open();
    ASSERT_TRUE(orinthe::test::WaitExposed(&box));
    ASSERT_NE(box.button(QMessageBox::Ok), nullptr);
    QPushButton* ok = qobject_cast<QPushButton*>(box.button(QMessageBox::Ok));
    EXPECT_TRUE(orinthe::test::WaitFor([ok] { return ok->text() == "&OK"; }));
    InstallAccessKeys(false);
}

TEST(AccessKeys, AMenuKeysItsVisibleItemsEachTimeItShows) {
    InstallAccessKeys(true);
    QMenu menu;
    QAction* own = menu.addAction("&Print");
    QAction* preview = menu.addAction("Print Preview");
    menu.addSeparator();
    QAction* hidden = menu.addAction("Pages");
    hidden->setVisible(false);
    QAction* data = menu.addAction("Maps && Atlases");
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(orinthe::test::WaitExposed(&menu));
    EXPECT_EQ(own->text(), "&Print");
    EXPECT_EQ(preview->text(), "P&rint Preview");
    EXPECT_EQ(hidden->text(), "Pages");  // not shown: takes no key
    EXPECT_EQ(data->text(), "&Maps && Atlases");
    menu.close();
    // Shown again with an item back in sight: it gets a key of its own too.
    hidden->setVisible(true);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(orinthe::test::WaitExposed(&menu));
    EXPECT_EQ(AccessKeyOf(hidden->text()), QChar('a'));
    menu.close();
    InstallAccessKeys(false);
    // Switched off: nothing is keyed any more.
    QMenu later;
    QAction* plain = later.addAction("Plain");
    later.popup(QPoint(10, 10));
    ASSERT_TRUE(orinthe::test::WaitExposed(&later));
    EXPECT_EQ(plain->text(), "Plain");
}

}  // namespace
}  // namespace orinthe
