// The main window's "Search..." command (the menu, Ctrl+F, the main toolbar's "SearchBtn" and
// the results window's request to search again): the search dialog over the library, the notes
// of the open windows saved when notes are searched, and then, once the dialog is gone, the
// search itself in a posted call, its results shown in the search results view.
//
// Thread-safety: GUI thread only.
#pragma once

namespace orinthe {

class ILibraryBookActions;
class TMainForm;
class TQueryDefinition;

// The command; the dialog's library pane offers the book actions given (null: none).
void RunSearchCommand(TMainForm& form, ILibraryBookActions* bookActions);
// Every frame of every window writes its notes (the search waits for them); nothing is asked
// and nothing closes or stops.
void SaveAllNotes(TMainForm& form);
// Starts a filed search on a worker (its documents compiled first, with the busy cursor); the
// form's results window shows with the first rows (or soon, without any) and fills as the search
// runs. Nothing shows when the form is gone by then.
void RunSearchDefinition(const TQueryDefinition& definition, TMainForm& form);

}  // namespace orinthe
