// The catalogue update with its windows: the download goes through the "Downloading" dialog on
// the GUI thread while the update itself runs on a worker; the "Add-on Books..." command.
//
// Thread-safety: DialogCatalogHooks' download blocks its (worker) thread until the dialog on the
// GUI thread ends; the other functions are for the GUI thread.
#pragma once

#include <functional>

#include "maintenance/Shop/Core/CatalogUpdates.h"

class QObject;
class QWidget;

namespace orinthe {

class IUpdatePrompts;
class TMainForm;

// Busy box through the prompts (when given), download in the "Downloading" dialog.
TCatalogUpdateHooks DialogCatalogHooks(IUpdatePrompts* prompts);
// The catalogue step of the update check: CheckCatalogStatus over DialogCatalogHooks. An
// incomplete update tells CatalogIncompleteText, in a box when the user asked for the check, in
// the start-up log for the automatic one.
TCatalogStatus RunCatalogUpdateStep(IUpdatePrompts& prompts, bool automatic);
// Runs CheckCatalogStatus on a worker, with the busy box up while the version page comes; done
// gets the status on the GUI thread (dropped when the owner is gone). One fetch at a time: while
// one runs, nothing starts and the answer is false.
bool RunCatalogUpdate(QObject* owner, std::function<void(TCatalogStatus status)> done);
// A fetch started by RunCatalogUpdate has not ended yet.
bool CatalogUpdateRunning();
// The catalogue is missing: asks CatalogMissingQuestion by open() and, on Yes, fetches it
// (RunCatalogUpdate). fetched runs once a complete catalogue is filed and the owner is still
// there; an incomplete one tells CatalogIncompleteText. No tells CatalogRequiredText. refused
// runs for No, Cancel, a fetch already running and a question already open.
void FetchMissingCatalog(QWidget* owner, std::function<void()> fetched,
                         std::function<void()> refused);

// "Add-on Books...": the shop (Ctrl: all products); with Shift the Catalog Viewer.
void RunUnlockBooks(QWidget* owner);

}  // namespace orinthe
