/*
 * Runs the registration wizard and the agreement dialog as real windows and checks what each
 * reports when it ends. Open starts a wizard whose callback copies the outcome, id, name and
 * new-name flag into the fixture; the tests press buttons, let the event loop run until a page or
 * one of those fields changes, and then compare. The loopback server of the base fixture plays the
 * account service, so a reply has to be served before the step that asks for it.
 */
#include "community/Accounts/RegistrationWizardForms.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <chrono>
#include <functional>

#include "community/Accounts/AgreementDlgs.h"
#include "community/CommunityWindowFixture.h"
#include "support/TempDir.h"
#include "support/Waits.h"

namespace orinthe {
namespace {

using test::TReply;

class RegistrationWizardFormTest : public test::CommunityWindowFixture {
  protected:
    // Returns a guarded pointer, because the wizard may be destroyed once it ends; a test then
    // sees null instead of a freed window.
    QPointer<TRegistrationWizard> Open(TQuestions questions) {
        return RunRegistrationWizard(
            std::move(questions), nullptr,
            [this](uint8_t outcome, int32_t id, const std::string& name, bool newName) {
                Outcome = outcome;
                ID = id;
                Name = name;
                NewName = newName;
            });
    }
    // Wider than the callback's uint8_t, so -1 can stand for "not finished yet" without matching a
    // reported outcome.
    int Outcome = -1;
    int32_t ID = 0;
    std::string Name;
    // Starts as true so that the false expected for an existing name can only come from the
    // callback.
    bool NewName = true;
};

TEST_F(RegistrationWizardFormTest, AnExistingNameIsActivatedWithItsAnswerInOtherCase) {
    // The reply picks question 2, so the wizard has to show "City?" and not the first entry. Name
    // and answer are stored as "Ann" and "Rex" while the test types "ann" and "rex".
    Server.Serve("/or3/dgusers.asp",
                 TReply::Text("errcode=0\r\nid=41\r\nscreenname=Ann\r\nquestionID=2\r\n"
                              "answer=Rex\r\nstatus=1"));
    auto wizard = Open({{1, "Pet?"}, {2, "City?"}});
    ASSERT_TRUE(WaitFor([&] { return wizard->isVisible(); }));
    EXPECT_EQ(wizard->TitleLabel()->text(), "New User Registration");
    EXPECT_FALSE(wizard->BackButton()->isEnabled());
    wizard->ExistingNameButton()->setChecked(true);
    wizard->NextButton()->click();
    EXPECT_EQ(wizard->TitleLabel()->text(), "Existing Screen Name");
    EXPECT_FALSE(wizard->NextButton()->isEnabled());
    wizard->ExistingScreenName()->setText("ann");
    wizard->NextButton()->click();
    ASSERT_TRUE(WaitFor([&] { return wizard->Steps().Current() == rpQuestion; }));
    EXPECT_EQ(wizard->findChild<QLabel*>("SecretQuestionLabel")->text(), "Question: City?");
    EXPECT_EQ(wizard->NextButton()->text(), "Finish");
    wizard->SecretAnswer()->setText("rex");
    wizard->NextButton()->click();
    ASSERT_TRUE(WaitFor([&] { return Outcome != -1; }));
    EXPECT_EQ(Outcome, 0);
    EXPECT_EQ(ID, 41);
    // The name comes back in the server's spelling, not as it was typed.
    EXPECT_EQ(Name, "Ann");
    EXPECT_FALSE(NewName);
    EXPECT_EQ(BusyDialog(), nullptr);
}

TEST_F(RegistrationWizardFormTest, AHeldBackLookUpEndsWithTheWizardAtCancelEscapeOrClose) {
    TReply held = TReply::Text("errcode=0\r\nid=41\r\nscreenname=Ann\r\nstatus=1");
    // Cutting at byte 0 and stalling there keeps the look-up pending, so each case stops it
    // midway.
    held.CutAfter = 0;
    held.StallAtCut = true;
    Server.Serve("/or3/dgusers.asp", held);
    const struct {
        const char* Name;
        std::function<void(TRegistrationWizard&)> Stop;
    } cases[] = {
        {"Cancel",
         [](TRegistrationWizard& w) { w.findChild<QPushButton*>("CancelBtn")->click(); }},
        {"Escape", [](TRegistrationWizard& w) { QTest::keyClick(&w, Qt::Key_Escape); }},
        {"the close box", [](TRegistrationWizard& w) { w.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture is shared by the three cases; without this reset the last wait would pass at
        // once on the previous outcome.
        Outcome = -1;
        auto wizard = Open({{1, "Pet?"}, {2, "City?"}});
        ASSERT_TRUE(WaitFor([&] { return wizard->isVisible(); }));
        wizard->ExistingNameButton()->setChecked(true);
        wizard->NextButton()->click();
        wizard->ExistingScreenName()->setText("ann");
        wizard->NextButton()->click();
        ASSERT_TRUE(WaitFor([&] { return BusyDialog() != nullptr; }));
        QTest::qWait(200);
        EXPECT_TRUE(wizard->findChild<QPushButton*>("CancelBtn")->isEnabled());
        const auto start = std::chrono::steady_clock::now();
        c.Stop(*wizard);
        ASSERT_TRUE(WaitFor([&] { return wizard.isNull() || !wizard->isVisible(); }));
        // A stop that had to sit out a whole stall limit, two seconds in the base fixture, would
        // miss this bound.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
        ASSERT_TRUE(WaitFor([&] { return Outcome != -1; }));
        EXPECT_EQ(Outcome, roFailed);
        EXPECT_EQ(BusyDialog(), nullptr);
        // Leaves time for a late prompt to turn up before the list is checked.
        QTest::qWait(100);
        EXPECT_TRUE(Prompter.Prompts.empty()) << "a stopped look-up tells nothing";
    }
}

TEST_F(RegistrationWizardFormTest, WithoutQuestionsTheInfoPageSaysSoAndStops) {
    auto wizard = Open({});
    ASSERT_TRUE(WaitFor([&] { return wizard->isVisible(); }));
    EXPECT_FALSE(wizard->NoQuestionsLabel()->isHidden());
    // Choice and text fields are filled in, so the empty question list is what remains to hold the
    // page back.
    wizard->Steps().Input().NewName = true;
    for (QLineEdit* edit :
         {wizard->FirstName(), wizard->LastName(), wizard->Email(), wizard->Answer()})
        edit->setText("x@y.org");
    EXPECT_FALSE(wizard->Steps().CanGoNext(rpInfo));
    wizard->reject();
    ASSERT_TRUE(WaitFor([&] { return Outcome != -1; }));
    EXPECT_EQ(Outcome, roFailed);
}

}  // namespace
}  // namespace orinthe

namespace orinthe {
namespace {

TEST(AgreementDlg, PleaseReadHasNoBorderIconsAndEscapeDoesNotAgree) {
    test::TTempDir dir;
    dir.Write("agreement.html", "<p>Be kind.</p>");
    TAgreementDlg dialog(dir.Folder() + "agreement.html");
    EXPECT_EQ(dialog.windowTitle(), "Please Read");
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    // The mask is tested as a whole: a single one of these bits in the flags fails the check.
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowSystemMenuHint));
    // Unlike exec, open returns at once, so the test itself can send the key.
    dialog.open();
    ASSERT_TRUE(orinthe::test::WaitExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);  // as "I Do Not Agree"
}

}  // namespace
}  // namespace orinthe
