/*
 * Drives the topic search frame the way a user does, with keys typed, a scope picked and a row
 * clicked, then checks the labels, the result list and the link handed to OnFollowLink. The
 * library of books is made before the frame in both tests, since the frame counts its books before
 * anything is typed. The second test gets its frame from the shell's maker function and shows that
 * the topic passed there waits for AfterShow.
 */
#include "study/Search/TopicSearchFrames.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "engine/Books/FileOpeners.h"
#include "readingcore/Frames/TopicBookFixtures.h"
#include "shell/Content/ContentMakers.h"
#include "study/Controls/VariableLists.h"
#include "support/FakeShell.h"

namespace orinthe::test {
namespace {

TEST(TopicSearchFrame, TypingSearchesAndAClickOpensTheHeadwordInItsBook) {
    TTopicLibrary library(true);
    TFakeShell shell;
    TTopicSearchFrame frame;
    frame.resize(500, 400);
    frame.show();
    EXPECT_EQ(frame.GetCaption(), "Topic Search");
    EXPECT_EQ(frame.ScopeCombo()->count(), 4);
    EXPECT_EQ(frame.BookCountLabel()->text().toStdString(), "(Searching 4 books)");

    // One letter gives no results; "jeR" gives six, so the mixed case does not hinder the match.
    QTest::keyClicks(frame.SearchEdit(), "j");
    EXPECT_EQ(frame.ResultList()->ItemCount(), 0);
    EXPECT_EQ(frame.ResultCountLabel()->text().toStdString(), "(Found 0 topics)");
    QTest::keyClicks(frame.SearchEdit(), "eR");
    EXPECT_EQ(frame.ResultList()->ItemCount(), 6);
    EXPECT_EQ(frame.ResultCountLabel()->text().toStdString(), "(Found 6 topics)");
    EXPECT_EQ(shell.ProgressSteps, 4);
    // The rows paint their headwords and books.
    EXPECT_FALSE(frame.grab().isNull());

    // "Topics" searches only the topical book.
    frame.ScopeCombo()->setCurrentIndex(2);
    // Qt emits activated only for a choice made by the user, so setCurrentIndex alone would not
    // raise this signal.
    emit frame.ScopeCombo()->activated(2);
    EXPECT_EQ(frame.BookCountLabel()->text().toStdString(), "(Searching 1 books)");
    ASSERT_EQ(frame.ResultList()->ItemCount(), 2);

    std::vector<std::string> followed;
    frame.OnFollowLink = [&](TContentFrame*, const std::string& link) { followed.push_back(link); };
    QTest::mouseClick(frame.ResultList()->viewport(), Qt::LeftButton, {},
                      frame.ResultList()->ItemRect(1).center());
    ASSERT_EQ(followed.size(), 1u);
    EXPECT_EQ(followed[0], frame.Search().ResultLink(1));
    EXPECT_NE(followed[0].find("pub=21&book=1&sec=1"), std::string::npos) << followed[0];
    // With two results the valid rows are 0 and 1; a click reported for row 2 must follow nothing.
    frame.ResultListItemClick(2);
    EXPECT_EQ(followed.size(), 1u);
}

TEST(TopicSearchFrame, TheShellsSlotOpensItWithTheTopicSearchedOnceShown) {
    TTopicLibrary library(true);
    std::unique_ptr<TContentFrame> frame(MakeTopicSearchView("jerus"));
    auto* search = dynamic_cast<TTopicSearchFrame*>(frame.get());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->ResultList()->ItemCount(), 0);
    EXPECT_EQ(search->Search().BookCount(), 4);
    search->AfterShow();
    EXPECT_EQ(search->SearchEdit()->text().toStdString(), "jerus");
    EXPECT_EQ(search->ResultList()->ItemCount(), 4);
    // Applied once only.
    search->SearchEdit()->clear();
    // The box was emptied first, so a topic applied again would bring the four results back.
    search->AfterShow();
    EXPECT_EQ(search->ResultList()->ItemCount(), 0);
}

}  // namespace
}  // namespace orinthe::test
