/*
 * Builds the two navigator pages, loads their content in the background and connects them to the
 * main window. Each page owns a task runner: a load gathers its inputs on the GUI thread, the task
 * fills a shared result, and the completion step puts that result into the widgets. A busy runner
 * makes a new load return at once, so callers may ask repeatedly. The Discuss page follows the
 * current user and uses a generation count to recognise lists that arrive too late. The Community
 * page owns its category tree while the tree frame holds a plain pointer to it, so the frame has
 * to let go before the tree is freed.
 */
#include "community/NavigatorPages.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <set>

#include "community/Library/Core/CLCategories.h"
#include "community/Library/Core/DocDownloaders.h"
#include "community/Tasks/Core/CommunityTasks.h"
#include "community/Discussion/Core/NavigatorGroups.h"
#include "community/Library/CLTreeFrames.h"
#include "community/Accounts/CommunityLoginDlgs.h"
#include "community/Accounts/Core/CommunityLogins.h"
#include "community/Discussion/GroupTreeFrames.h"
#include "community/Tasks/QtCommunityHosts.h"
#include "engine/Library/LibraryManagers.h"
#include "engine/UserPrompts.h"
#include "foundation/GlobalUtils.h"
#include "foundation/Links/ExternalPages.h"
#include "foundation/Logs/AppLogs.h"
#include "foundation/Program/BrandTypes.h"
#include "foundation/Program/Brands.h"
#include "foundation/Settings/DataPaths.h"
#include "maintenance/Connections/Core/GeneralConnections.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/CurrentUsers.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/MainWindow/MainMenus.h"
#include "shell/Startup/Core/StartupStages.h"
#include "study/Library/LibraryFrames.h"
#include "study/Library/NavigatorFrames.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {


QLabel* Prompt(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

// Without a library manager the set is empty, so no book counts as owned.
std::set<TBookID> CurrentLibraryBooks() {
    const TLibraryManager* library = LibraryManager();
    return library ? LibraryBookNumbers(*library) : std::set<TBookID>{};
}

// Finds the nearest tab widget above the page and asks whether the page is its current tab. That
// can be true while the whole tab widget is hidden; visibility decides just for a page outside any
// tab widget.
bool IsFrontPage(const QWidget* page) {
    for (QWidget* w = page->parentWidget(); w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs->currentWidget() == page;
    return page->isVisible();
}

}  // namespace

// TDiscussPage ---------------------------------------------------------------------------------

TDiscussPage::TDiscussPage(QWidget* parent, TDiscussionServerState* state)
    : QWidget(parent),
      FState(state),
      FRunner(std::make_unique<TCommunityTaskRunner>(GuiPoster(this))) {
    setObjectName("DiscussPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSheets = new QStackedWidget(this);
    FLoginSheet = new QWidget(FSheets);
    FLoginSheet->setObjectName("LoginSheet");
    auto* login = new QVBoxLayout(FLoginSheet);
    // The href is a dummy: it makes the label emit linkActivated, and the handler opens the
    // product page.
    auto* whatAre = new QLabel("<a href=\"#\">What are discussion groups?</a>", FLoginSheet);
    whatAre->setObjectName("WhatAreLabel");
    connect(whatAre, &QLabel::linkActivated, this,
            [] { RunGuarded("WhatAreLabelClick", [] { OpenProductPage("whataregroups"); }); });
    login->addWidget(whatAre);
    login->addWidget(Prompt(LoginPromptText, FLoginSheet));
    FLogIn = new QPushButton("Log In", FLoginSheet);
    FLogIn->setObjectName("LogInButton");
    login->addWidget(FLogIn, 0, Qt::AlignLeft);
    login->addStretch();
    connect(FLogIn, &QPushButton::clicked, this, [this] {
        RunGuarded("LogInButtonClick",
                   [this] { ExecuteCommunityLoginDialog(true, {}, window(), FState); });
    });
    FTree = new TGroupTreeFrame(FSheets);
    FSheets->addWidget(FLoginSheet);
    FSheets->addWidget(FTree);
    layout->addWidget(FSheets);
    // Without a current user object the stack stays on the log-in sheet, which was added first. A
    // negative UserID means nobody is logged in.
    if (TCurrentUser* user = CurrentUser()) {
        user->OnChange.Add(this, &TDiscussPage::CurrentUserChanged);
        FSheets->setCurrentWidget(user->UserID() >= 0 ? static_cast<QWidget*>(FTree) : FLoginSheet);
    }
}

// Unsubscribes, since the user object can outlive the page and would otherwise call into a
// destroyed widget.
TDiscussPage::~TDiscussPage() {
    if (TCurrentUser* user = CurrentUser())
        user->OnChange.Remove(this, &TDiscussPage::CurrentUserChanged);
}

bool TDiscussPage::Loading() const {
    return FRunner->Busy();
}

bool TDiscussPage::IsCurrentPage() const {
    return IsFrontPage(this);
}

// Drops the old user's tree before anything else, then picks the sheet for the new state. Groups
// load at once just when this page is in front; otherwise PagePicked finds no root later and loads
// them.
void TDiscussPage::CurrentUserChanged(TCurrentUser* user) {
    FTree->SetRoot(nullptr);
    FGroupRoot.reset();
    // Raised on log-out too, so a list still on its way for the old user is dropped. A load
    // started at count 3 finds 4 here when it completes and reports itself as stale.
    ++FGeneration;
    if (!user || user->UserID() < 0) {
        FSheets->setCurrentWidget(FLoginSheet);
        return;
    }
    FSheets->setCurrentWidget(FTree);
    if (IsCurrentPage()) LoadGroups();
}

// Needs a logged-in user and an idle runner, otherwise it returns without calling OnGroupsLoaded.
// A change of user during a load therefore starts no second load from here.
void TDiscussPage::LoadGroups() {
    const TCurrentUser* user = CurrentUser();
    if (!user || user->UserID() < 0 || FRunner->Busy()) return;
    auto host = std::make_shared<TQtCommunityHost>(this, false, FState);
    TLoadGroupsRequest request;
    if (const TBrandList* brands = BrandList()) request.Brands = GroupBrands(*brands);
    // Read now, on the GUI thread, so the task works on a copy of the book numbers.
    request.Books = LibraryBooks ? LibraryBooks() : CurrentLibraryBooks();
    request.UserID = user->UserID();
    request.DiscussionFolder = GetDataFolder(dfDiscussion);
    // The request carries a plain pointer; the task's own copy of the shared host keeps it valid
    // while the load runs.
    request.Host = host.get();
    auto loaded = std::make_shared<TLoadedGroups>();
    const int32_t generation = FGeneration;
    // The qualified name is needed because the member function LoadGroups hides the free function
    // that does the loading.
    FRunner->Run([host, request, loaded] { *loaded = orinthe::LoadGroups(request); },
                 [this, loaded, generation](const std::string& error) {
                     const auto loadedNow = [this](bool stale) {
                         if (OnGroupsLoaded) OnGroupsLoaded(stale);
                     };
                     // A failed load leaves the root and the tree as they were, so after a failed
                     // reload the earlier list stays on show.
                     if (!error.empty()) {
                         UserPrompter().OpenMessage(TPromptKind::pkError, error);
                         loadedNow(false);
                         return;
                     }
                     // The user changed while the list came.
                     if (generation != FGeneration || !loaded->Root) {
                         // An unchanged count with no root is reported as not stale: the load
                         // ended without a list for the present user.
                         loadedNow(generation != FGeneration);
                         return;
                     }
                     FGroupRoot = loaded->Root;
                     FTree->SetRoot(FGroupRoot);
                     FSheets->setCurrentWidget(FTree);
                     loadedNow(false);
                 });
}

void TDiscussPage::PagePicked() {
    if (!FGroupRoot) LoadGroups();
}

// Unlike PagePicked this loads again even when a tree is present. The tree sheet being current
// stands for a logged-in user, so the log-in sheet causes no load.
void TDiscussPage::PageShownByProgram() {
    if (FSheets->currentWidget() == FTree) LoadGroups();
}

// The log-in runs on the same runner as the group load. While it runs, the load that
// CurrentUserChanged asks for is refused as busy, so the completion step asks again through
// PagePicked. If the log-in brought no user, LoadGroups returns without doing anything.
void TDiscussPage::AutoLogin() {
    const TCurrentUser* user = CurrentUser();
    if (!user || user->UserID() >= 0 || FRunner->Busy()) return;
    auto host = std::make_shared<TQtCommunityHost>(this, false, FState);
    FRunner->Run([host] { AutoLoginCommunity(*host); },
                 [this](const std::string& error) {
                     if (!error.empty()) {
                         UserPrompter().OpenMessage(TPromptKind::pkError, error);
                         return;
                     }
                     // The change of user came while this task still ran.
                     if (IsCurrentPage()) PagePicked();
                 });
}

// TCommunityPage -------------------------------------------------------------------------------

TCommunityPage::TCommunityPage(QWidget* parent, TDiscussionServerState* state)
    : QWidget(parent),
      FState(state),
      FRunner(std::make_unique<TCommunityTaskRunner>(GuiPoster(this))) {
    setObjectName("CommunityPage");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FSheets = new QStackedWidget(this);
    FConnectPage = new QWidget(FSheets);
    FConnectPage->setObjectName("ConnectPage");
    auto* connectLayout = new QVBoxLayout(FConnectPage);
    connectLayout->addWidget(Prompt(ConnectPromptText, FConnectPage));
    FConnect = new QPushButton("Connect Now", FConnectPage);
    FConnect->setObjectName("ConnectButton");
    connectLayout->addWidget(FConnect, 0, Qt::AlignLeft);
    connectLayout->addStretch();
    connect(FConnect, &QPushButton::clicked, this,
            [this] { RunGuarded("ConnectButtonClick", [this] { LoadCommunityLibrary(); }); });
    FTreeFrame = new TCLTreeFrame(FSheets);
    FSheets->addWidget(FConnectPage);
    FSheets->addWidget(FTreeFrame);
    layout->addWidget(FSheets);
}

// The order matters: the state is saved while the frame still has its tree, then the frame lets
// go. FLibraryTree is a member and is freed before the base class deletes the child widgets, so
// the frame would otherwise be left with a dangling pointer.
TCommunityPage::~TCommunityPage() {
    FTreeFrame->SaveTreeState();
    FTreeFrame->SetTree(nullptr);
}

bool TCommunityPage::Loading() const {
    return FRunner->Busy();
}

// Does nothing once a tree is loaded or while a download runs, which lets both page signals and
// the Connect button call it freely. After a failure FLibraryTree is still null, so the next call
// tries again.
void TCommunityPage::LoadCommunityLibrary() {
    if (FLibraryTree || FRunner->Busy()) return;
    auto host = std::make_shared<TQtCommunityHost>(this, false, FState);
    TCommunityLibrarySources sources;
    if (const TBrandList* brands = BrandList())
        for (const TGroupBrand& brand : GroupBrands(*brands)) sources.BrandIDs.push_back(brand.ID);
    // The set is captured when the lambda is created, so the worker looks books up in a snapshot
    // and does not touch the library manager.
    sources.HasBook = [books = CurrentLibraryBooks()](TBookID id) { return books.count(id) != 0; };
    // Filled by the worker and read by the completion step. Connected tells a missing connection,
    // which ends quietly here, from a download that failed.
    struct TDownload {
        bool Connected = false;
        THTTPDownloadResult Result;
        std::unique_ptr<TCommunityLibraryTree> Tree;
    };
    auto download = std::make_shared<TDownload>();
    FRunner->Run(
        [host, sources, download] {
            download->Connected = EnsureInternetConnection(AccessLibraryReason, false);
            if (!download->Connected) return;
            // Opened after the connection check, so the busy box covers just the download; it
            // lasts until the task returns.
            TBusyBoxScope busy(*host, UpdatingCategoriesText);
            download->Tree = DownloadCommunityLibraryTree(sources, &download->Result);
        },
        [this, download](const std::string& error) {
            // Set first so that each early return below leaves the connect page and its button in
            // view. Only the successful end switches to the tree.
            FSheets->setCurrentWidget(FConnectPage);
            if (!error.empty()) {
                UserPrompter().OpenMessage(TPromptKind::pkError, error);
                return;
            }
            if (!download->Connected) return;
            // A successful response without a tree counts as a failure as well, and the message
            // shows the status code in both cases.
            if (!download->Result.Success || !download->Tree) {
                UserPrompter().OpenMessage(
                    TPromptKind::pkError,
                    FormatText(CategoriesFailedText, std::to_string(download->Result.StatusCode)));
                return;
            }
            // The page takes ownership before the frame gets the plain pointer, and the saved
            // state is loaded once the frame has a tree to apply it to.
            FLibraryTree = std::move(download->Tree);
            FTreeFrame->SetTree(FLibraryTree.get());
            FTreeFrame->LoadTreeState();
            FSheets->setCurrentWidget(FTreeFrame);
        });
}

// The tree has to be released first because LoadCommunityLibrary returns early while one is
// present. State is saved before SetTree(nullptr), so the new tree can take it up after the
// download. While a download runs the request is dropped.
void TCommunityPage::RefreshCommunityLibrary() {
    if (FRunner->Busy()) return;
    if (FLibraryTree) FTreeFrame->SaveTreeState();
    FTreeFrame->SetTree(nullptr);
    FLibraryTree.reset();
    LoadCommunityLibrary();
}

// The step ---------------------------------------------------------------------------------------

TCommunityPage* CreateCommunityPages(TMainForm& form, ICommunityPageHost& host,
                                     TDiscussionServerState* state) {
    TNavigatorFrame* navigator = Navigator(form);
    if (!navigator) return nullptr;
    auto* discuss = new TDiscussPage(navigator, state);
    auto* community = new TCommunityPage(navigator, state);
    // The indices are captured by the handlers below, which tell the two pages apart by comparing
    // them with the signal's index.
    const int32_t discussIndex = navigator->AddPage(discuss, DiscussPageCaption);
    const int32_t communityIndex = navigator->AddPage(community, CommunityPageCaption);
    TGroupTreeFrame* groups = discuss->GroupTree();
    // The callbacks hold the host by reference, so it must stay alive for as long as they can be
    // called.
    groups->OnGroupClick = [&host](TNewsgroupNode& group) { host.GroupClick(group); };
    groups->OnCatchUp = [&host](TNewsgroupNode& group) { host.CatchUp(group); };
    groups->IsGroupOpen = [&host](TNewsgroupNode& group) { return host.IsGroupOpen(group); };
    community->TreeFrame()->OnCategoryClick = [&host](TCLTreeFrame& frame) {
        host.CategoryClick(frame);
    };
    // A page change loads groups when none are there, while PageShown below loads them again. For
    // the Community page both signals do the same, as its load is skipped once a tree exists.
    QObject::connect(navigator, &TNavigatorFrame::PageChanged, discuss,
                     [discuss, community, discussIndex, communityIndex](int index) {
                         if (index == discussIndex) discuss->PagePicked();
                         if (index == communityIndex) community->LoadCommunityLibrary();
                     });
    QObject::connect(navigator, &TNavigatorFrame::PageShown, discuss,
                     [discuss, community, discussIndex, communityIndex](int index) {
                         if (index == discussIndex) discuss->PageShownByProgram();
                         if (index == communityIndex) community->LoadCommunityLibrary();
                     });
    // Comes after the connections, so that signals raised by restoring the tab reach the handlers.
    // The index falls back to 0, the first page.
    if (TDesktop* desktop = CurrentDesktop()) {
        auto reading = desktop->OpenCategory(kBookReadingCategory);
        navigator->SetPageIndex(reading->ReadInteger(kLibraryTabKey, 0));
    }
    return community;
}

// Needs both a selected category and its set. The numbers and the name are copied out before the
// task starts, because the tree behind the frame may be replaced while the connection is checked.
// The form is held by reference and must outlive the task.
void OpenClickedCategory(TMainForm& form, TCommunityTaskRunner& runner, TCLTreeFrame& frame) {
    const TCommunityLibraryNode* category = frame.SelectedCategory();
    if (!category || !frame.SelectedSet()) return;
    const int32_t setID = frame.SelectedSet()->SetID();
    const int32_t categoryID = category->CategoryID();
    const std::string name = category->Name();
    auto connected = std::make_shared<bool>(false);
    runner.Run([connected] { *connected = EnsureInternetConnection(BrowseCategoryReason, true); },
               [&form, connected, setID, categoryID, name](const std::string& error) {
                   if (!error.empty()) {
                       UserPrompter().OpenMessage(TPromptKind::pkError, error);
                       return;
                   }
                   // A refused or missing connection leaves the flag false, and the click then
                   // ends without a message.
                   if (*connected) form.Opener().OpenCommunityCategory(setID, categoryID, name);
               });
}

bool RunNavigatorActivity(TMainForm& form, TActivityKind kind) {
    // Needs no navigator, so it is handled first. The command is posted, and the guarded pointer
    // skips it if the window has gone by then.
    if (kind == TActivityKind::akVideos) {
        QPointer<TMainForm> window(&form);
        PostCall(&form, "VideoHelpAction", [window] {
            if (window) window->Menus()->Run("VideoHelpAction");
        });
        return true;
    }
    TNavigatorFrame* navigator = Navigator(form);
    if (!navigator) return false;
    TDiscussPage* discuss = DiscussPage(form);
    QWidget* page = nullptr;
    if (kind == TActivityKind::akRead) page = navigator->LibraryPane();
    if (kind == TActivityKind::akDiscuss) page = discuss;
    if (kind == TActivityKind::akCommunity) page = CommunityPage(form);
    // Reached for kinds not handled here, and also when the pages have not been created yet.
    if (!page) return false;
    const int32_t index = navigator->Pages()->indexOf(page);
    // The read activity changes neither the pane's visibility nor the stored setting for it; it
    // just selects the page.
    const bool showPane = kind != TActivityKind::akRead;
    if (showPane) form.SetLibraryVisible(true);
    navigator->ShowPage(index);
    // The desktop's first load, which comes after the start-up activity, keeps the page.
    if (TDesktop* desktop = CurrentDesktop()) {
        auto reading = desktop->OpenCategory(kBookReadingCategory);
        // The same key that CreateCommunityPages reads to restore the tab.
        reading->WriteInteger(kLibraryTabKey, index);
        if (showPane) reading->WriteBool(kShowLibraryKey, true);
    }
    // Runs after ShowPage, because its completion step loads groups only if the Discuss page is in
    // front. discuss cannot be null here, as the page check above has passed.
    if (kind == TActivityKind::akDiscuss) discuss->AutoLogin();
    return true;
}

// Searches the navigator's children, so it returns null before CreateCommunityPages has run as
// well as without a navigator.
TDiscussPage* DiscussPage(TMainForm& form) {
    TNavigatorFrame* navigator = Navigator(form);
    return navigator ? navigator->findChild<TDiscussPage*>() : nullptr;
}

TCommunityPage* CommunityPage(TMainForm& form) {
    TNavigatorFrame* navigator = Navigator(form);
    return navigator ? navigator->findChild<TCommunityPage*>() : nullptr;
}

}  // namespace orinthe
