/*
 * Exercises the navigator's Discuss and Community pages and their trees, first alone and then
 * inside a main window with its layers. The pages fill from the fixture's server: a test serves a
 * reply, causes the load by a change of user, a load call or a shown page, and waits for the tree
 * or for the end of loading. The current user and the current desktop are shared with the pages,
 * so setting them is how the tests steer logins, options and saved tree state. The window tests
 * run the needed start-up steps by hand before they look for the pages.
 */
#include "community/CommunityLayers.h"
#include "community/NavigatorPages.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "community/Accounts/Core/CommunityUsers.h"
#include "community/Library/Core/CLCategories.h"
#include "community/CommunityWindowFixture.h"
#include "community/Library/CLTreeFrames.h"
#include "community/Discussion/GroupTreeFrames.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "platform/Files.h"
#include "reading/ReadingLayers.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Toolbars/ToolbarManagers.h"
#include "shell/Toolbars/UIToolbars.h"
#include "study/Library/LibraryFrames.h"
#include "study/Library/NavigatorFrames.h"
#include "study/StudyLayers.h"
#include "support/LayerFakes.h"
#include "support/RegisteredInstances.h"

namespace orinthe {
namespace {

using test::TReply;

// Brand 4 belongs to set 7, which holds categories 1 and 3. The backslash puts Easter below
// Sermons, and the counts make the captions "Sermons (2)" and "Easter (12)".
constexpr const char* kInfo =
    "[Brands]\r\n4=7\r\n[Sets]\r\n7=Fennick\r\n[SetContents]\r\n7=1\r\n7=3\r\n"
    "[Categories]\r\n1=Sermons\r\n3=Sermons\\Easter\r\n[Counts]\r\n1=2\r\n3=12\r\n";

class NavigatorPagesTest : public test::CommunityWindowFixture {
  protected:
    // A member, so it is registered before SetUp runs and stays so until after TearDown; the group
    // tree's toolbar is used throughout the tests.
    test::TRegisteredInstance<TToolbarManager> Toolbars{ORINTHE_RESOURCES_DIR};
    void SetUp() override {
        CommunityWindowFixture::SetUp();
        // The brands file must be in place before InitBrands. Its one brand, 4, is what the group
        // list request later carries as "b=4".
        const std::string brands = GetUserDataFile(dfData, BrandsFileName);
        std::filesystem::create_directories(std::filesystem::path(brands).parent_path());
        platform::WriteFileAtomic(brands,
                                  "[4]\r\nName=Fennick\r\nPath=Fennick\r\nDefaultGroups=0\r\n");
        InitBrands(0, 0);
    }
    void TearDown() override {
        // Brands are freed while the base fixture is still set up, the reverse of the order in
        // SetUp.
        FreeBrands();
        CommunityWindowFixture::TearDown();
    }
};

TEST_F(NavigatorPagesTest, LoggingOffOnDiscussEmptiesTheTreeAndShowsThePrompt) {
    Server.Serve("/or3/dggroups2.asp",
                 TReply::Text("[10]\r\nName=Languages\\Greek\r\n[Messages]\r\n10=3\r\n"));
    TDiscussPage page;
    page.show();
    EXPECT_EQ(page.Sheets()->currentWidget(), page.LoginSheet());
    // The change of user alone starts the load. Id 0, the guest, counts as logged in; -1 means
    // nobody is.
    CurrentUser()->SetUser(0, "Guest");
    ASSERT_TRUE(WaitFor([&] { return page.GroupRoot() != nullptr; }));
    EXPECT_EQ(Server.RequestsTo("/or3/dggroups2.asp").back().Query, "b=4");
    EXPECT_EQ(page.Sheets()->currentWidget(), page.GroupTree());
    TGroupTreeFrame* tree = page.GroupTree();
    // One top row, the folder Languages; Greek lies below it.
    EXPECT_EQ(tree->Model()->rowCount(), 1);
    EXPECT_TRUE(tree->EmptyLabel()->isHidden());
    EXPECT_TRUE(std::filesystem::is_directory(GetDataFolder(dfDiscussion) + "Guest/"));
    EXPECT_EQ(BusyDialog(), nullptr);

    // The toolbar keeps the window choice in the desktop and logs out.
    ASSERT_NE(tree->Toolbar(), nullptr);
    // The two window buttons act as a pair over one option, ReuseDGWindows. Each state query
    // passes the opposite of the expected state, so an answer that merely echoed the argument
    // would fail.
    tree->ToolbarClick("multwinbtn");
    EXPECT_FALSE(CurrentDesktop()->Options().ReuseDGWindows);
    EXPECT_EQ(tree->Toolbar()->GetButtonState("multwinbtn", bsUp), bsDown);
    tree->ToolbarClick("onewinbtn");
    EXPECT_TRUE(CurrentDesktop()->Options().ReuseDGWindows);
    EXPECT_EQ(tree->Toolbar()->GetButtonState("multwinbtn", bsDown), bsUp);
    // A weak pointer does not keep the nodes alive, so it can show that both the page and its tree
    // let go of them on logout.
    std::weak_ptr<TNewsgroupNode> old = page.GroupRoot();
    tree->ToolbarClick("logoutbtn");
    EXPECT_EQ(CurrentUser()->UserID(), -1);
    EXPECT_EQ(page.Sheets()->currentWidget(), page.LoginSheet());
    EXPECT_EQ(tree->Model()->rowCount(), 0);
    EXPECT_TRUE(old.expired()) << "nobody else held the tree";

    // A list of no groups says so.
    Server.Serve("/or3/dggroups2.asp", TReply::Text("[Messages]\r\n"));
    CurrentUser()->SetUser(0, "Guest");
    // An empty list still yields a root, so a null root means not loaded and the label alone tells
    // that there are no groups.
    ASSERT_TRUE(WaitFor([&] { return page.GroupRoot() != nullptr; }));
    EXPECT_FALSE(tree->EmptyLabel()->isHidden());
}

TEST_F(NavigatorPagesTest, AListThatComesAfterAChangeOfUserIsDropped) {
    TReply slow = TReply::Text("[10]\r\nName=Prayer\r\n");
    // Holds the reply back long enough for the user to change while the request is under way.
    slow.BlockDelay = std::chrono::milliseconds(300);
    Server.Serve("/or3/dggroups2.asp", slow);
    TDiscussPage page;
    page.show();
    CurrentUser()->SetUser(0, "Guest");
    ASSERT_TRUE(page.Loading());
    CurrentUser()->SetUser(-1, "");
    // The null root below proves something only once loading has ended; before that it would be
    // null in any case.
    ASSERT_TRUE(WaitFor([&] { return !page.Loading(); }));
    EXPECT_EQ(page.GroupRoot(), nullptr);
    EXPECT_EQ(page.Sheets()->currentWidget(), page.LoginSheet());
}

TEST_F(NavigatorPagesTest, GroupTreeClicks) {
    TGroupTreeFrame frame;
    frame.resize(300, 300);
    frame.show();
    auto root = std::make_shared<TNewsgroupNode>();
    // AddGroup makes a node for each part of the path and returns the last, so 10 goes to Koine
    // while Languages and Greek are its folders.
    root->AddGroup(10, "Languages\\Greek\\Koine")->GroupID = 10;
    root->AddGroup(11, "Prayer")->GroupID = 11;
    int clicks = 0;
    // Adds up ids instead of counting calls: 11 means one click that reached Prayer, and a click
    // on Koine would show as 10.
    frame.OnGroupClick = [&](TNewsgroupNode& group) { clicks += group.GroupID; };
    frame.SetRoot(root);
    QTreeView* tree = frame.Tree();
    // Aims at the middle of the row, so the row must be on display: below a closed folder it has
    // no place to click.
    auto click = [&](const QModelIndex& index, Qt::MouseButton button) {
        const QPoint at = tree->visualRect(index).center();
        QTest::mousePress(tree->viewport(), button, {}, at);
        QTest::mouseRelease(tree->viewport(), button, {}, at);
    };
    const QModelIndex folder = frame.Model()->index(0, 0);
    const QModelIndex prayer = frame.Model()->index(1, 0);
    click(folder, Qt::LeftButton);
    EXPECT_TRUE(tree->isExpanded(folder));
    click(folder, Qt::LeftButton);
    EXPECT_FALSE(tree->isExpanded(folder));
    EXPECT_EQ(clicks, 0);
    click(prayer, Qt::RightButton);
    EXPECT_EQ(tree->currentIndex(), prayer) << "a right click selects";
    EXPECT_EQ(clicks, 0) << "and opens nothing";
    click(prayer, Qt::LeftButton);
    EXPECT_EQ(clicks, 11);

    // Mark All as Read only for a group shown in a window.
    frame.OnCatchUp = [](TNewsgroupNode& group) { group.MarkAllRead(); };
    // Only Prayer counts as open, so the menu has an entry for it and stays empty for the folder.
    frame.IsGroupOpen = [](TNewsgroupNode& group) { return group.GroupID == 11; };
    // The menu is filled anew for the current row, which is still Prayer from the clicks above.
    frame.LocalMenuPopup();
    EXPECT_FALSE(frame.LocalMenu()->isEmpty());
    tree->setCurrentIndex(folder);
    frame.LocalMenuPopup();
    EXPECT_TRUE(frame.LocalMenu()->isEmpty());

    // After "Expand all" every folder is open, and a click on its name still closes it.
    frame.ToolbarClick("expandbtn");
    const QModelIndex greek = frame.Model()->index(0, 0, folder);
    for (const QModelIndex& f : {folder, greek}) EXPECT_TRUE(tree->isExpanded(f));
    // Greek goes first: once Languages is closed, Greek has no row left to click.
    for (const QModelIndex& f : {greek, folder}) {
        click(f, Qt::LeftButton);
        EXPECT_FALSE(tree->isExpanded(f));
    }
    EXPECT_EQ(clicks, 11);

    // The old tree's nodes no longer reach the frame.
    frame.SetRoot(nullptr);
    EXPECT_FALSE(root->FindChild("Prayer")->OnChange);
}

TEST_F(NavigatorPagesTest, GroupTextsShowWholeAndTheColumnScrollsSideways) {
    TGroupTreeFrame frame;
    // Narrow on purpose, so that the group's text cannot fit and the column has to grow past the
    // view.
    frame.resize(120, 300);
    frame.show();
    auto root = std::make_shared<TNewsgroupNode>();
    TNewsgroupNode* kjv = root->AddGroup(10, "Bibles\\King James Version");
    kjv->GroupID = 10;
    kjv->SetMessageCount(4);
    root->AddGroup(11, "Prayer")->GroupID = 11;
    frame.SetRoot(root);
    QTreeView* tree = frame.Tree();
    const QModelIndex folder = frame.Model()->index(0, 0);
    tree->expand(folder);
    const QModelIndex group = frame.Model()->index(0, 0, folder);
    ASSERT_EQ(group.data().toString(), "King James Version (4)");
    // Measured in bold, so the row must have room for the text even when it is drawn that way.
    QFont bold = tree->font();
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(group.data().toString());
    EXPECT_GE(tree->visualRect(group).width(), textWidth);
    EXPECT_GT(tree->columnWidth(0), tree->viewport()->width());
    // Wider than its texts, the column fills the view.
    frame.resize(900, 300);
    // Lets the events of the resize run before the width is read.
    QTest::qWait(0);
    EXPECT_EQ(tree->columnWidth(0), tree->viewport()->width());
    frame.SetRoot(nullptr);
}

TEST_F(NavigatorPagesTest, CommunityPageOnNoConnectionAFailureAndASuccess) {
    TCommunityPage page;
    page.show();
    {
        // The outage lasts as long as this object, so the load has to finish inside the block.
        auto down = ServerDown();
        page.LoadCommunityLibrary();
        ASSERT_TRUE(WaitFor([&] { return !page.Loading(); }));
    }
    EXPECT_EQ(page.Sheets()->currentWidget(), page.ConnectPage());
    EXPECT_EQ(page.LibraryTree(), nullptr);
    // Passes if either recorder has an entry, so it does not fix the way the message is shown.
    EXPECT_FALSE(Prompter.Prompts.empty() && UI.Calls.empty()) << "the user is told";

    Server.Serve("/clibinfo.asp", TReply::Text("down", 500));
    // A failed load leaves no tree behind, and so the page can be asked again without being made
    // anew.
    page.LoadCommunityLibrary();
    ASSERT_TRUE(WaitFor([&] { return !page.Loading(); }));
    EXPECT_EQ(page.Sheets()->currentWidget(), page.ConnectPage());
    EXPECT_EQ(page.LibraryTree(), nullptr) << "the next visit tries again";
    EXPECT_EQ(Prompter.Prompts.back().Text, FormatText(CategoriesFailedText, "500"));

    // The saved state opens "Sermons".
    CurrentDesktop()->OpenCategory(CategoryTreeStateCategory)->WriteInteger("Count", 1);
    CurrentDesktop()
        ->OpenCategory(CategoryTreeStateCategory)
        ->WriteString("Item0", "Fennick\\Sermons");
    Server.Serve("/clibinfo.asp", TReply::Text(kInfo));
    page.ConnectButton()->click();
    ASSERT_TRUE(WaitFor([&] { return !page.Loading(); }));
    ASSERT_NE(page.LibraryTree(), nullptr);
    EXPECT_EQ(page.Sheets()->currentWidget(), page.TreeFrame());
    TCLTreeModel* model = page.TreeFrame()->Model();
    ASSERT_EQ(model->rowCount(), 1);
    // With a single set there is no row for the set itself, so row 0 is Sermons, although the
    // saved path names Fennick first.
    const QModelIndex sermons = model->index(0, 0);
    EXPECT_EQ(model->data(sermons, Qt::DisplayRole).toString(), "Sermons (2)");
    EXPECT_EQ(model->data(model->index(0, 0, sermons), Qt::DisplayRole).toString(), "Easter (12)");
    EXPECT_TRUE(page.TreeFrame()->Tree()->isExpanded(sermons));
    EXPECT_EQ(BusyDialog(), nullptr);
}

// Records what the pages' trees ask; every group counts as open.
class TRecordingPageHost : public ICommunityPageHost {
  public:
    void GroupClick(TNewsgroupNode& group) override {
        Calls.push_back("click " + std::to_string(group.GroupID));
    }
    void CatchUp(TNewsgroupNode& group) override {
        Calls.push_back("catch up " + std::to_string(group.GroupID));
    }
    bool IsGroupOpen(TNewsgroupNode&) override { return true; }
    void CategoryClick(TCLTreeFrame& frame) override {
        // A click on a category with sub-categories is reported too, but selects no category; it
        // is recorded as "(none)".
        const TCommunityLibraryNode* category = frame.SelectedCategory();
        Calls.push_back("category " + (category ? category->Name() : std::string("(none)")));
    }
    std::vector<std::string> Calls;
};

void ClickRow(QTreeView* tree, const QModelIndex& index) {
    const QPoint at = tree->visualRect(index).center();
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, at);
}

// The pages the step makes answer their trees' clicks through the host they were given.
TEST_F(NavigatorPagesTest, ThePagesTreesAskTheirHost) {
    Server.Serve("/or3/dggroups2.asp", TReply::Text("[10]\r\nName=Prayer\r\n"));
    Server.Serve("/clibinfo.asp", TReply::Text(kInfo));
    TRecordingPageHost host;  // outlives the pages, which go with the window
    TMainForm form(nullptr);
    TReadingLayer reading(form);
    TStudyLayer study(form, reading);
    test::TConnectedLayers layers(form, &reading, &study);
    // Runs only the step that makes the navigator. The pages are then made directly, so that they
    // get the recording host and not the community layer's own.
    for (const auto& step : form.Stages().Sequencer().Steps())
        if (step.Key == TStartupStep::ssCreateNavigator) step.Run();
    TCommunityPage* community = CreateCommunityPages(form, host);
    ASSERT_NE(community, nullptr);
    form.resize(900, 600);
    form.show();
    TNavigatorFrame* navigator = Navigator(form);
    TDiscussPage* discuss = DiscussPage(form);

    CurrentUser()->SetUser(0, "Guest");
    navigator->ShowPage(navigator->Pages()->indexOf(discuss));
    ASSERT_TRUE(WaitFor([&] { return discuss->GroupRoot() != nullptr; }));
    TGroupTreeFrame* groups = discuss->GroupTree();
    const QModelIndex prayer = groups->Model()->index(0, 0);
    ClickRow(groups->Tree(), prayer);
    // The menu is built for the current row, so Prayer is made current whatever the click did.
    groups->Tree()->setCurrentIndex(prayer);
    groups->LocalMenuPopup();
    ASSERT_FALSE(groups->LocalMenu()->actions().isEmpty());
    // The host says that every group is open, so the menu has an entry; its first one must arrive
    // as "catch up 10".
    groups->LocalMenu()->actions().front()->trigger();

    navigator->ShowPage(navigator->Pages()->indexOf(community));
    ASSERT_TRUE(WaitFor([&] { return community->LibraryTree() != nullptr; }));
    TCLTreeFrame* categories = community->TreeFrame();
    const QModelIndex sermons = categories->Model()->index(0, 0);
    ClickRow(categories->Tree(), sermons);
    // Easter can be clicked only while Sermons is open, hence the click on the parent first.
    ClickRow(categories->Tree(), categories->Model()->index(0, 0, sermons));
    EXPECT_EQ(host.Calls, (std::vector<std::string>{"click 10", "catch up 10", "category (none)",
                                                   "category Easter"}));
    // A prompt would mean that a load failed or a question came up, so each one fails the test
    // with its own text.
    for (const auto& p : Prompter.Prompts) ADD_FAILURE() << p.Text;
}

// The start-up activities of the navigator, on a main window as start-up makes its pane.
TEST_F(NavigatorPagesTest, EachActivityOfTheNavigatorShowsItsPage) {
    // Ann is known on this computer and the desktop's last user.
    TCommunityUsers(GetDataFolder(dfDiscussion)).Add(41, "Ann");
    // The Discuss activity logs in by this name without asking. The name, the stored id 41 and the
    // server's reply must agree.
    CurrentDesktop()->Options().LastUser = "Ann";
    Server.Serve("/or3/dgusers.asp",
                 TReply::Text("errcode=0\r\nid=41\r\nscreenname=Ann\r\nfirstname=Ann\r\n"
                              "lastname=Lee\r\nemail=ann@example.org\r\nquestionID=2\r\n"
                              "answer=Rome\r\nstatus=1\r\n"));
    Server.Serve("/or3/dggroups2.asp", TReply::Text("[10]\r\nName=Prayer\r\n"));
    Server.Serve("/clibinfo.asp", TReply::Text(kInfo));
    TMainForm form(nullptr);
    TReadingLayer reading(form);
    TStudyLayer study(form, reading);
    TCommunityLayer communityLayer(form, reading);
    test::TConnectedLayers layers(form, &reading, &study, nullptr, &communityLayer);
    EXPECT_FALSE(RunNavigatorActivity(form, TActivityKind::akRead)) << "no navigator yet";
    // The navigator and the community pages are the only steps run, in the order the sequencer
    // keeps them.
    for (const auto& step : form.Stages().Sequencer().Steps())
        if (step.Key == TStartupStep::ssCreateNavigator ||
            step.Key == TStartupStep::ssCreateCommunityPages)
            step.Run();
    int videos = 0;
    // Takes the place of the real command, so the videos activity can be counted.
    form.SetCommandHandler("VideoHelpAction", [&] { ++videos; });
    form.resize(900, 600);
    form.show();
    TNavigatorFrame* navigator = Navigator(form);
    ASSERT_NE(navigator, nullptr);
    QWidget* library = navigator->LibraryPane();
    QWidget* discuss = DiscussPage(form);
    QWidget* community = CommunityPage(form);

    // Done tells when an activity's work has arrived, as logins and lists come from the server
    // later. Discuss needs both the login as 41 and the group list.
    const struct {
        TActivityKind Kind;
        QWidget* Page;  // null: no page
        std::function<bool()> Done;
    } cases[] = {
        {TActivityKind::akDiscuss, discuss,
         [&] { return CurrentUser()->UserID() == 41 && DiscussPage(form)->GroupRoot(); }},
        {TActivityKind::akRead, library, [] { return true; }},
        {TActivityKind::akCommunity, community,
         [&] { return CommunityPage(form)->LibraryTree() != nullptr; }},
        {TActivityKind::akVideos, nullptr, [&] { return videos == 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        // Hidden before each case, so an activity that needs the pane must show it itself; akRead
        // is expected to leave it hidden.
        form.SetLibraryVisible(false);
        ASSERT_TRUE(RunNavigatorActivity(form, c.Kind));
        EXPECT_TRUE(WaitFor(c.Done));
        // Videos has no page, so the checks on the pane do not apply.
        if (!c.Page) continue;
        EXPECT_EQ(navigator->Pages()->currentWidget(), c.Page);
        EXPECT_EQ(form.LibraryVisible(), c.Kind != TActivityKind::akRead);
        // The desktop's load, which comes after the activity, keeps the page.
        navigator->SetPageIndex(0);
        // Page 0 was asked for just before, so for a page at another index this tells the
        // activity's choice from a fall back to the first page.
        study.LoadNavigator(*CurrentDesktop()->OpenCategory(kBookReadingCategory));
        EXPECT_EQ(navigator->Pages()->currentWidget(), c.Page);
    }
    // The navigator has nothing for this kind and reports so by returning false, as it did before
    // the pane existed.
    EXPECT_FALSE(RunNavigatorActivity(form, TActivityKind::akShop));
    EXPECT_EQ(Server.RequestsTo("/or3/dgusers.asp").back().Query, "action=info&screenname=Ann");
    for (const auto& p : Prompter.Prompts) ADD_FAILURE() << p.Text;
}

}  // namespace
}  // namespace orinthe
