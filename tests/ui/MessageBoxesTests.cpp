/*
 * Checks that text from outside the program reaches a message box literally: markup is not
 * interpreted, direction controls are dropped and line ends become single newlines. Each text goes
 * through PlainBoxText alone and then through NewMessageBox, which must show the same result.
 */
#include "ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <memory>

namespace orinthe {
namespace {

TEST(MessageBoxes, OutsideTextShowsAsPlainTextWithoutReorderingControls) {
    struct {
        const char* Name;
        std::string Text;
        QString Shown;
    } cases[] = {
        {"markup", "The font <b>Bold</b> failed", "The font <b>Bold</b> failed"},
        {"a right-to-left override", "Bad coupon \u202Eabc.exe", "Bad coupon abc.exe"},
        {"embeddings and isolates", "\u202Aa\u202B\u202C\u202Db\u2066c\u2067\u2068\u2069",
         "abc"},
        {"line breaks", "one\r\ntwo\rthree\nfour", "one\ntwo\nthree\nfour"},
        {"an ordinary mark stays", "a\u200Fb", QString::fromUtf8("a\u200Fb")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainBoxText(c.Text), c.Shown) << c.Name;
        std::unique_ptr<QMessageBox> box(
            NewMessageBox(QMessageBox::Information, "Orinthe", c.Text, QMessageBox::Ok, nullptr));
        EXPECT_EQ(box->textFormat(), Qt::PlainText) << c.Name;
        EXPECT_EQ(box->text(), c.Shown) << c.Name;
        // The box deletes itself only when closed; it is not closed here, so the unique_ptr
        // remains its one owner.
        EXPECT_TRUE(box->testAttribute(Qt::WA_DeleteOnClose));
    }
}

}  // namespace
}  // namespace orinthe
