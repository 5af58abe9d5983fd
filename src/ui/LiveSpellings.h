// The engine's spelling check as the user types: the main dictionary of the spelling settings
// and, beside it as one more dictionary of the engine, the words the user added ("the active
// custom dictionary") and those ignored in this session. The engine reads dictionaries from one
// folder, named before it starts: the user folder's "Dictionaries/", where the program's own
// dictionaries are linked and the user's words are converted into the engine's format (by Qt's
// converter, run as a process with a deadline; without it the user's words stay underlined).
//
// GUI thread only.
#pragma once

#include <string>

class QWebEngineProfile;

namespace orinthe {

// Before the engine starts: the folder the engine reads its dictionaries from. A folder set from
// outside (QTWEBENGINE_DICTIONARIES_PATH) gives the program's dictionaries in place of its own.
void PrepareLiveSpellingFolder();
// Turns the check on for the profile when the settings say so, with the user's words.
void SetUpLiveSpelling(QWebEngineProfile* profile);
// The word is spelt right from now on: for good (into the user's words; raises
// platform::EFileError when their file cannot be written) or for this session.
void AcceptLiveSpellingWord(const std::string& word, bool forGood);

}  // namespace orinthe
