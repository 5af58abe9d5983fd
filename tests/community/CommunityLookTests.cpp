// The community pages as a new user meets them, on community fixtures: the Discuss prompt, the
// log-in list, the guest's groups, the registration wizard's name check and the categories.
// Under Xvfb (CommunityLook.UnderXvfb) ORINTHE_SHOT_DIR keeps a screenshot of each step.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>

#include <filesystem>

#include "community/CommunityWindowFixture.h"
#include "community/Accounts/AgreementDlgs.h"
#include "community/Library/CLTreeFrames.h"
#include "community/Accounts/CommunityLoginDlgs.h"
#include "community/Accounts/UpdateUserInfoDlgs.h"
#include "community/Discussion/NewsgroupContentFrames.h"
#include "community/Library/CLOverwriteDlgs.h"
#include "community/Library/DocDownloaders.h"
#include "community/Discussion/DiscardMsgDlgs.h"
#include "community/Discussion/GroupTreeFrames.h"
#include "community/Documents/MetaDataDlg.h"
#include "community/NavigatorPages.h"
#include "community/Accounts/RegistrationWizardForms.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "study/Library/NavigatorFrames.h"
#include "support/RegisteredInstances.h"
#include "support/TabOrders.h"
#include "ui/BrowserView.h"

namespace orinthe {
namespace {

using test::TRecordedRequest;
using test::TReply;

// The KJV (1-1) is in the library, book 1-2 is not.
constexpr const char* kGroups =
    "[BookGroups]\r\n1-1=20\r\n1-2=21\r\n"
    "[20]\r\nName=Bibles\\King James Version\r\nPublicRead=1\r\n"
    "[21]\r\nName=Bibles\\Missing Book\r\nPublicRead=1\r\n"
    "[5]\r\nName=General\\Welcome\r\nPublicRead=1\r\nPublicWrite=1\r\n"
    "[Messages]\r\n20=4\r\n5=2\r\n";
// Brand 4, the one SetUp writes to the brand file, leads to set 7, and that set holds categories
// 1, 3 and 4. A backslash in a category name nests it, which puts Easter under Sermons.
constexpr const char* kInfo =
    "[Brands]\r\n4=7\r\n[Sets]\r\n7=Fennick\r\n[SetContents]\r\n7=1\r\n7=3\r\n7=4\r\n"
    "[Categories]\r\n1=Sermons\r\n3=Sermons\\Easter\r\n4=Studies\r\n"
    "[Counts]\r\n1=2\r\n3=12\r\n4=5\r\n";

// Adds to the base fixture what the whole walk needs: a toolbar manager, a brand file, the
// agreement text and the replies for groups, categories and accounts. The replies stay the same
// throughout a test, so the order of requests does not matter.
class CommunityLook : public test::CommunityWindowFixture {
  protected:
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
    void SetUp() override {
        // Comes first, since the user folder that the paths below point into and the server are
        // set up there.
        CommunityWindowFixture::SetUp();
        const std::string brands = GetUserDataFile(dfData, BrandsFileName);
        // The write below needs its folder, which a fresh user folder may not have yet.
        std::filesystem::create_directories(std::filesystem::path(brands).parent_path());
        platform::WriteFileAtomic(brands,
                                  "[4]\r\nName=Fennick\r\nPath=Fennick\r\nDefaultGroups=0\r\n");
        // Runs after the write, so that the brand file is already in place when the brands are set
        // up.
        InitBrands(0, 0);
        std::filesystem::copy_file(std::string(ORINTHE_SOURCE_DATA_DIR) + AgreementFileName,
                                   GetUserDataFile(dfData, AgreementFileName));
        Server.Serve("/or3/dggroups2.asp", TReply::Text(kGroups));
        Server.Serve("/clibinfo.asp", TReply::Text(kInfo));
        // One address serves two purposes, told apart by the query. The request for questions gets
        // two of them; any other request, such as the wizard's name check, hears that there is no
        // such user, which the wizard takes as a free name.
        Server.Serve("/or3/dgusers.asp", [](const TRecordedRequest& r) {
            if (r.Query == "action=questions")
                return TReply::Text(
                    "errcode=0\r\ncount=2\r\nQuestionText1=Your first pet's name?\r\n"
                    "QuestionText2=The city you were born in?");
            return TReply::Text("errcode=1\r\nerrmsg=No such user");
        });
    }
    void TearDown() override {
        // Undoes InitBrands while the base fixture is still up, the reverse of the order in SetUp.
        FreeBrands();
        CommunityWindowFixture::TearDown();
    }
    static void Shot(QWidget* widget, const char* name) {
        const QByteArray folder = qgetenv("ORINTHE_SHOT_DIR");
        // Without the variable or the widget this returns before the wait, so an ordinary run
        // loses no time on pictures.
        if (folder.isEmpty() || !widget) return;
        QTest::qWait(200);
        widget->grab().save(QString::fromUtf8(folder) + "/" + name);
    }
    // Finds a dialog that was opened by a click and so was never returned to the test. It gives
    // null when there is none; the visibility check skips dialogs that are closed but not yet
    // deleted.
    template <class T>
    static T* TopLevel() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = dynamic_cast<T*>(w); found && found->isVisible()) return found;
        return nullptr;
    }
};

TEST_F(CommunityLook, ANewUserLogsInAsGuestAppliesForANameAndBrowsesTheCategories) {
    TNavigatorFrame navigator;
    auto* discuss = new TDiscussPage(&navigator);
    // Stands in for the library and reports book 1-1 alone. That is why the group of book 1-2,
    // "Missing Book", has to be absent from the tree further down.
    discuss->LibraryBooks = [] { return std::set<TBookID>{TBookID{1, 1}}; };
    auto* community = new TCommunityPage(&navigator);
    const int discussIndex = navigator.AddPage(discuss, DiscussPageCaption);
    const int communityIndex = navigator.AddPage(community, CommunityPageCaption);
    navigator.resize(260, 520);
    navigator.show();
    navigator.ShowPage(discussIndex);
    // Nobody is logged in yet, so the page shows its log-in sheet instead of groups.
    EXPECT_EQ(discuss->Sheets()->currentWidget(), discuss->LoginSheet());
    Shot(&navigator, "1-discuss-prompt.png");

    discuss->LogInButton()->click();
    TCommunityLoginDlg* login = nullptr;
    // The condition stores the dialog as it tests for it, so login is set once the wait succeeds.
    ASSERT_TRUE(WaitFor([&] { return (login = TopLevel<TCommunityLoginDlg>()) != nullptr; }));
    ASSERT_GE(login->UserListBox()->count(), 1);
    EXPECT_EQ(login->UserListBox()->item(0)->text(), "Guest");
    Shot(login, "2-login.png");
    login->UserListBox()->setCurrentRow(0);
    login->LoginButton()->click();
    // The root stays null until the group list has arrived, which makes it the sign that log-in
    // and loading are both done.
    ASSERT_TRUE(WaitFor([&] { return discuss->GroupRoot() != nullptr; }));
    TNewsgroupNode* bibles = discuss->GroupRoot()->FindChild("Bibles");
    ASSERT_NE(bibles, nullptr);
    EXPECT_NE(bibles->FindChild("King James Version"), nullptr);
    EXPECT_EQ(bibles->FindChild("Missing Book"), nullptr);
    discuss->GroupTree()->Tree()->expandAll();
    Shot(&navigator, "3-guest-groups.png");

    // "Apply for a screen name now." up to the green line of "Check It".
    login = ExecuteCommunityLoginDialog(true, {}, nullptr);
    login->NewUserClick();
    TRegistrationWizard* wizard = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (wizard = TopLevel<TRegistrationWizard>()) != nullptr; }));
    bool agreed = false;
    // The agreement is answered while the click on Next is still running, as the check of agreed
    // right after that click shows, so a timer has to press the button. Every 50 ms it looks for
    // the dialog and a ready page, and sets itself again if either is lacking. It is a
    // std::function so that the lambda can name itself when it does so.
    std::function<void()> agree = [&] {
        TAgreementDlg* dialog = TopLevel<TAgreementDlg>();
        if (dialog && dialog->Browser()->IsReady()) {
            Shot(dialog, "4-agreement.png");
            agreed = true;
            dialog->AgreeBtn()->click();
            return;
        }
        QTimer::singleShot(50, agree);
    };
    // Must be set before the click on Next, which leaves the test no chance to act until the
    // agreement is closed.
    QTimer::singleShot(50, agree);
    wizard->NextButton()->click();
    ASSERT_TRUE(agreed);
    wizard->FirstName()->setText("Ruth");
    wizard->LastName()->setText("Moab");
    // The spaces round the address must not keep the page from being accepted.
    wizard->Email()->setText(" ruth@example.org ");
    wizard->Answer()->setText("Naomi");
    Shot(wizard, "5-wizard-info.png");
    wizard->NextButton()->click();
    // No wait is needed here: the step from the info page to the name page asks the server
    // nothing.
    ASSERT_EQ(wizard->Steps().Current(), rpName);
    wizard->ScreenName()->setText("Ruth of Moab");
    wizard->CheckButton()->click();
    ASSERT_TRUE(WaitFor([&] { return wizard->Steps().NameAvailable(); }));
    EXPECT_EQ(wizard->ResultLine()->text(), NameAvailableText);
    // The expected colour comes from the same function as the result texts' tints, so a change of
    // shade does not break the test, but a wrong state does.
    const TRgb green = NameCheckTint(TNameCheck::ncAvailable);
    EXPECT_EQ(wizard->ResultLine()->palette().color(QPalette::Base),
              QColor(green.R, green.G, green.B));
    Shot(wizard, "6-wizard-name.png");
    // The wizard was opened from the log-in dialog, so it is ended first.
    wizard->reject();
    login->reject();
    ASSERT_TRUE(WaitFor([&] { return !TopLevel<TCommunityLoginDlg>(); }));

    navigator.ShowPage(communityIndex);
    community->LoadCommunityLibrary();
    ASSERT_TRUE(WaitFor([&] { return community->LibraryTree() != nullptr; }));
    community->TreeFrame()->Tree()->expandAll();
    // Without a parent index only top-level rows are counted: Sermons and Studies make two, and
    // Easter lies one level down.
    EXPECT_EQ(community->TreeFrame()->Model()->rowCount(), 2);
    Shot(&navigator, "7-community.png");
    EXPECT_EQ(BusyDialog(), nullptr);
}

TEST_F(CommunityLook, TabGoesRoundEachDialogInTheOrderOfItsLayout) {
    QWidget owner;
    owner.show();
    QPointer<TCommunityLoginDlg> login = ExecuteCommunityLoginDialog(true, {}, nullptr);
    ASSERT_TRUE(login);
    // The helper returns a description of the mismatch, so comparing with an empty text prints the
    // offending order on failure.
    EXPECT_EQ(test::TabOrderMismatch(login), "") << "Log In";
    login->NewUserClick();
    TRegistrationWizard* wizard = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (wizard = TopLevel<TRegistrationWizard>()) != nullptr; }));
    EXPECT_EQ(test::TabOrderMismatch(wizard), "") << "Registration";
    wizard->reject();
    auto* properties = new TfrmMetaDlg(&owner);
    properties->setAttribute(Qt::WA_DeleteOnClose);
    EXPECT_EQ(test::TabOrderMismatch(properties), "") << "Document properties";
    QPointer<TDiscardMsgDlg> discard = DiscardMessageText(&owner, [](bool) {});
    ASSERT_TRUE(discard);
    EXPECT_EQ(test::TabOrderMismatch(discard), "") << "Discard";
    discard->close();
    // The log-in dialog may already be gone by now; the guarded pointer is then null.
    if (login) login->reject();
    TCommunityUserInfo info;
    info.ScreenName = "Ruth";
    TUpdateUserInfoDlg update(info);
    TCLOverwriteDlg overwrite;
    // Declared after owner and so destroyed before it. A Qt parent deletes its remaining children,
    // which must not happen to an object on the stack.
    TDownloadProgressDlg progress(&owner);
    TDocDownloader downloader;
    const struct {
        const char* Name;
        QDialog* Dialog;
    } cases[] = {{"Update user info", &update},
                 {"Overwrite", &overwrite},
                 {"Download progress", &progress},
                 {"Document download", &downloader}};
    for (const auto& c : cases) EXPECT_EQ(test::TabOrderMismatch(c.Dialog), "") << c.Name;
}

}  // namespace
}  // namespace orinthe
