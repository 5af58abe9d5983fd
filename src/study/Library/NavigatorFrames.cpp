/*
 * Shows the library pane and any further pages in a tab widget whose own tab bar is hidden, with a
 * row of wrapping buttons in its place. A click on a button switches the page, and the page change
 * in turn checks the matching button, so the two stay in step whichever side starts. Button ids
 * and page indexes are the same numbers, which holds only while both are added together and in one
 * order. Page and tree state are kept per desktop, and the name of the desktop last bound or saved
 * decides whether loading binds the library again.
 */
#include "study/Library/NavigatorFrames.h"

#include <QButtonGroup>
#include <QPointer>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/Library/LibraryManagers.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Startup/Core/StartupStages.h"
#include "study/Library/LibraryFrames.h"
#include "ui/AccessibleParts.h"

namespace orinthe {

namespace {

// Gives an empty name without a desktop, so "no desktop" can be compared like any other name.
std::string CurrentDesktopName() {
    TDesktop* desktop = CurrentDesktop();
    return desktop ? desktop->Name() : std::string();
}

}  // namespace

TNavigatorTabRow::TNavigatorTabRow(QWidget* parent) : QWidget(parent) {
    setObjectName("NavigatorTabs");
    SetAccessibleRole(*this, QAccessible::PageTabList);
    setAccessibleName("Navigator pages");
    FGroup = new QButtonGroup(this);
    FGroup->setExclusive(true);
    connect(FGroup, &QButtonGroup::idClicked, this, &TNavigatorTabRow::TabClicked);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Makes the parent layout ask heightForWidth, so the row grows taller when its buttons wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TNavigatorTabRow::AddTab(const QString& caption) {
    auto* tab = new QToolButton(this);
    // Read as the page tabs they stand for, not as check boxes.
    SetAccessibleRole(*tab, QAccessible::PageTab);
    tab->setText(caption);
    tab->setCheckable(true);
    tab->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tab->setFocusPolicy(Qt::TabFocus);
    // Count() is read before the button joins FTabs, so the ids run 0, 1, 2 and match the
    // positions in FTabs.
    FGroup->addButton(tab, Count());
    FTabs.push_back(tab);
    tab->show();
    if (Count() == 1) tab->setChecked(true);
    updateGeometry();
    Place(width(), true);
}

void TNavigatorTabRow::SetCurrent(int index) {
    // Checking a button from code does not raise idClicked, so this cannot start another page
    // switch. An index without a button, such as -1, changes nothing.
    if (QAbstractButton* tab = Tab(index)) tab->setChecked(true);
}

QAbstractButton* TNavigatorTabRow::Tab(int index) const {
    return index >= 0 && index < Count() ? FTabs[static_cast<size_t>(index)] : nullptr;
}

// Lays the buttons out from left to right and returns the total height; without apply it only
// measures. With width 100 and buttons 60, 50 and 40 wide, each 20 high, the second would end at
// 110 and moves to y 20, the third ends at 90 beside it, and the result is 40. No buttons give 0.
int TNavigatorTabRow::Place(int width, bool apply) const {
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (QToolButton* tab : FTabs) {
        const QSize size = tab->sizeHint();
        // The test for x > 0 keeps a button wider than the whole row at the start of its line
        // instead of leaving an empty line above it.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (apply) tab->setGeometry(x, y, size.width(), size.height());
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight;
}

int TNavigatorTabRow::heightForWidth(int width) const {
    return Place(width, false);
}

QSize TNavigatorTabRow::sizeHint() const {
    int width = 0;
    for (const QToolButton* tab : FTabs) width += tab->sizeHint().width();
    // The width is the sum of all buttons, so nothing wraps and the height is that of a single
    // line.
    return {width, Place(width, false)};
}

QSize TNavigatorTabRow::minimumSizeHint() const {
    // The widest caption whole.
    int width = 0;
    for (const QToolButton* tab : FTabs) width = std::max(width, tab->sizeHint().width());
    return {width, Place(width, false)};
}

void TNavigatorTabRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Place(width(), true);
}

TNavigatorFrame::TNavigatorFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("Navigator");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FTabs = new TNavigatorTabRow(this);
    FPages = new QTabWidget(this);
    FPages->setObjectName("NavigatorPages");
    FPages->setAccessibleName("Navigator");
    FPages->setDocumentMode(true);
    // The button row stands in for the tab bar, which cannot wrap.
    FPages->tabBar()->setVisible(false);
    FLibraryPane = new TLibraryFrame(FPages);
    FPages->addTab(FLibraryPane, kLibraryPageCaption);
    FTabs->AddTab(kLibraryPageCaption);
    // One page needs no tab row; pages that join later bring it back.
    FTabs->setVisible(false);
    layout->addWidget(FTabs);
    layout->addWidget(FPages);
    connect(FTabs, &TNavigatorTabRow::TabClicked, FPages, &QTabWidget::setCurrentIndex);
    // Connected after the library page was added, so that first page raises no PageChanged; AddTab
    // has already checked its button. FShowing is set while code switches the page, which leaves
    // PageChanged for the user's own switches.
    connect(FPages, &QTabWidget::currentChanged, this, [this](int index) {
        FTabs->SetCurrent(index);
        if (!FShowing) emit PageChanged(index);
    });
}

int32_t TNavigatorFrame::AddPage(QWidget* page, const QString& caption) {
    const int32_t index = FPages->addTab(page, caption);
    FTabs->AddTab(caption);
    FTabs->setVisible(FPages->count() > 1);
    return index;
}

// Emits PageShown even if the page was already in front, while PageChanged stays silent.
// SetPageIndex switches in the same way but emits neither signal.
void TNavigatorFrame::ShowPage(int32_t index) {
    if (index < 0 || index >= FPages->count()) return;
    FShowing = true;
    FPages->setCurrentIndex(index);
    FShowing = false;
    emit PageShown(index);
}

int32_t TNavigatorFrame::PageIndex() const {
    return FPages->currentIndex();
}

// An index outside the present pages is ignored and the current page stays, which covers a stored
// index whose page has not been added.
void TNavigatorFrame::SetPageIndex(int32_t index) {
    if (index < 0 || index >= FPages->count()) return;
    FShowing = true;
    FPages->setCurrentIndex(index);
    FShowing = false;
}

void TNavigatorFrame::SaveToDesktop(IPropertyCategory& reading) {
    reading.WriteInteger(kLibraryTabKey, PageIndex());
    FLibraryPane->SaveTreeState();
    // The pane now matches what this desktop holds, so loading the same desktop later does not
    // bind the library again.
    FBoundDesktop = CurrentDesktopName();
}

void TNavigatorFrame::LoadFromDesktop(IPropertyCategory& reading) {
    SetPageIndex(reading.ReadInteger(kLibraryTabKey, 0));
    const std::string desktop = CurrentDesktopName();
    // Binding again makes the pane read the view mode and expanded groups of the new desktop, so
    // that desktop must already be the current one. The same name skips the work and leaves the
    // tree as the user has it.
    if (desktop != FBoundDesktop && FLibraryPane->Library()) BindLibrary(FLibraryPane->Library());
}

void TNavigatorFrame::BindLibrary(TLibraryManager* library) {
    FLibraryPane->SetLibraryManager(library, kMainLibraryDesktopKey);
    FBoundDesktop = CurrentDesktopName();
}

// The navigator is a child of the form, so the click handlers may hold the form by reference.
// Actions, handlers and toolbar are set before the library is bound, so the pane is fully wired
// when its tree is first built.
TNavigatorFrame* CreateNavigator(TMainForm& form, ILibraryBookActions* bookActions,
                                 std::function<bool(const TLibraryBook&)> hasHighlights) {
    auto* navigator = new TNavigatorFrame(&form);
    form.SetNavigatorPane(navigator);
    TLibraryFrame* pane = navigator->LibraryPane();
    pane->SetBookActions(bookActions);
    pane->OnHasHighlights = std::move(hasHighlights);
    pane->AttachToolbar(kStdLibraryToolbar);
    // The pane's books are the library's own records.
    auto open = [&form](const TLibraryBookPtr& book) {
        if (book) form.Opener().OpenLibraryBook(book, {});
    };
    pane->OnBookClick = open;
    pane->OnVolumeClick = open;
    navigator->BindLibrary(LibraryManager());
    // Without a desktop the form keeps the visibility and width it already has.
    if (TDesktop* desktop = CurrentDesktop()) {
        auto reading = desktop->OpenCategory(kBookReadingCategory);
        form.SetLibraryVisible(reading->ReadBool(kShowLibraryKey, true));
        form.SetNavigatorWidth(reading->ReadInteger(kLibraryWidthKey, kFallbackLibraryWidth));
        navigator->SetPageIndex(reading->ReadInteger(kLibraryTabKey, 0));
    }
    return navigator;
}

// Gives null when the form has no navigator pane or holds a widget of another class there.
TNavigatorFrame* Navigator(TMainForm& form) {
    return qobject_cast<TNavigatorFrame*>(form.NavigatorPane());
}

}  // namespace orinthe
