#include "study/Library/NavigatorFrames.h"

#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

#include "engine/Library/LibraryManagers.h"
#include "foundation/Settings/PropertyStreamIntf.h"
#include "reading/Highlighting/Core/Highlighting.h"
#include "shell/Content/ContentOpeners.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Desktops/Core/WindowLayouts.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Startup/Core/StartupStages.h"
#include "study/Library/LibraryFrames.h"

namespace orinthe {

namespace {

std::string CurrentDesktopName() {
    TDesktop* desktop = CurrentDesktop();
    return desktop ? desktop->Name() : std::string();
}

}  // namespace

TNavigatorFrame::TNavigatorFrame(QWidget* parent) : QWidget(parent) {
    setObjectName("Navigator");
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPages = new QTabWidget(this);
    FPages->setObjectName("NavigatorPages");
    FPages->setDocumentMode(true);
    FLibraryPane = new TLibraryFrame(FPages);
    FPages->addTab(FLibraryPane, kLibraryPageCaption);
    FLibraryPane->OnHasHighlights = [](const TLibraryBook& book) {
        THighlightManager* manager = HighlightManager();
        return manager && manager->HasHighlights(book.GetBookID());
    };
    // One page needs no tab row; pages that join later bring it back.
    FPages->tabBar()->setVisible(false);
    layout->addWidget(FPages);
    connect(FPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (!FShowing) emit PageChanged(index);
    });
}

int32_t TNavigatorFrame::AddPage(QWidget* page, const QString& caption) {
    const int32_t index = FPages->addTab(page, caption);
    FPages->tabBar()->setVisible(FPages->count() > 1);
    return index;
}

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

void TNavigatorFrame::SetPageIndex(int32_t index) {
    if (index < 0 || index >= FPages->count()) return;
    FShowing = true;
    FPages->setCurrentIndex(index);
    FShowing = false;
}

void TNavigatorFrame::SaveToDesktop(IPropertyCategory& reading) {
    reading.WriteInteger(kLibraryTabKey, PageIndex());
    FLibraryPane->SaveTreeState();
    FBoundDesktop = CurrentDesktopName();
}

void TNavigatorFrame::LoadFromDesktop(IPropertyCategory& reading) {
    SetPageIndex(reading.ReadInteger(kLibraryTabKey, 0));
    const std::string desktop = CurrentDesktopName();
    if (desktop != FBoundDesktop && FLibraryPane->Library()) BindLibrary(FLibraryPane->Library());
}

void TNavigatorFrame::BindLibrary(TLibraryManager* library) {
    FLibraryPane->SetLibraryManager(library, kMainLibraryDesktopKey);
    FBoundDesktop = CurrentDesktopName();
}

void InstallNavigator(TMainForm& form, TMainFormHooks& hooks, TStartupSequencer& sequencer) {
    // Filled by the step.
    auto made = std::make_shared<QPointer<TNavigatorFrame>>();
    hooks.OnSaveNavigator = [made](IPropertyCategory& reading) {
        if (*made) (*made)->SaveToDesktop(reading);
    };
    hooks.OnLoadNavigator = [made](IPropertyCategory& reading) {
        if (*made) (*made)->LoadFromDesktop(reading);
    };
    sequencer.Provide(TStartupStep::ssCreateNavigator, [&form, made] {
        auto* navigator = new TNavigatorFrame(&form);
        *made = navigator;
        form.SetNavigatorPane(navigator);
        TLibraryFrame* pane = navigator->LibraryPane();
        pane->AttachToolbar(kStdLibraryToolbar);
        // The pane's books are the library's own records.
        auto open = [&form](const TLibraryBookPtr& book) {
            if (book) form.Opener().OpenLibraryBook(book, {});
        };
        pane->OnBookClick = open;
        pane->OnVolumeClick = open;
        navigator->BindLibrary(LibraryManager());
        if (TDesktop* desktop = CurrentDesktop()) {
            auto reading = desktop->OpenCategory(kBookReadingCategory);
            form.SetLibraryVisible(reading->ReadBool(kShowLibraryKey, true));
            form.SetNavigatorWidth(reading->ReadInteger(kLibraryWidthKey, kFallbackLibraryWidth));
            navigator->SetPageIndex(reading->ReadInteger(kLibraryTabKey, 0));
        }
    });
}

TNavigatorFrame* Navigator(TMainForm& form) {
    return qobject_cast<TNavigatorFrame*>(form.NavigatorPane());
}

}  // namespace orinthe
