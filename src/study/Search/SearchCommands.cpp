#include "study/Search/SearchCommands.h"

#include <QPointer>

#include <memory>
#include <utility>

#include "engine/Library/LibraryManagers.h"
#include "engine/Search/QueryUtils.h"
#include "engine/Search/SearchRuns.h"
#include "shell/Content/ContentContainers.h"
#include "shell/Content/ContentFrames.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Desktops/Core/Desktops.h"
#include "shell/Dialogs/AppDialogs.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "shell/MainWindow/Core/ShellMessages.h"
#include "shell/MainWindow/MainForms.h"
#include "shell/Windowing/FrameWindows.h"
#include "shell/Windowing/WindowManagers.h"
#include "study/Library/LibraryFrames.h"
#include "study/Search/SearchDialogs.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {
constexpr const char* kSearchCommand = "SearchAction";
}  // namespace

void SaveAllNotes(TMainForm& form) {
    TWindowManager* windows = form.WindowManager();
    if (!windows) return;
    for (int i = 0; i < windows->GetWindowCount(); ++i) {
        TContentContainer& container = windows->GetWindow(i)->Container();
        for (int f = 0; f < container.FrameCount(); ++f) container.Frame(f)->SaveNotes();
    }
}

void RunSearchCommand(TMainForm& form, ILibraryBookActions* bookActions) {
    TLibraryManager* library = LibraryManager();
    if (!library) return;
    TQueryDefinitionPtr definition;
    bool notes = false;
    {
        TSearchDlg dialog(&form);
        SetupSearchLibraryPane(*dialog.LibraryFrame(), library,
                               [&form] { return form.CollectOpenBooks(); });
        dialog.LibraryFrame()->SetBookActions(bookActions);
        definition = dialog.Execute();
        notes = dialog.Values().SearchInNotes;
    }
    if (!definition) return;
    // Every window writes its notes, so the search reads them; nothing else is asked of it.
    if (notes) SaveAllNotes(form);
    // The dialog is gone before the search starts: it runs from the event loop, once the notes
    // the windows are writing are in their files.
    QPointer<TMainForm> owner(&form);
    PostWhenReleased(&form, kSearchCommand, [definition, owner] {
        RunGuarded(kSearchCommand, [&] {
            if (owner) RunSearchDefinition(*definition, *owner);
        });
    });
}

void RunSearchDefinition(const TQueryDefinition& definition, TMainForm& form) {
    // Documents and notes whose index is old are compiled before the search starts.
    TBusyCursor busy;
    TSearchRunOptions options;
    if (CurrentDesktop()) options.Desktop = &CurrentDesktopSettings();
    TSearchStartOptions start;
    start.OnShow = [owner = QPointer<TMainForm>(&form)] {
        if (owner) owner->ShowSearchResults();
    };
    StartQueryDefinition(definition, options, std::move(start));
}

}  // namespace orinthe
