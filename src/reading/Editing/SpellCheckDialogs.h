// The spelling check of the HTML editor (F9, "spellbtn"): a non-modal dialog over the editor that
// walks the document's misspelt words, offers hunspell's suggestions and changes a word in the
// document (as an edit of the user's, so it can be undone), ignores it or adds it to the user's
// words. The checking itself is Qt-free (SpellChecks.h).
//
// Thread-safety: GUI thread only.
#pragma once

class QDialog;

namespace orinthe {

class TEditorFrame;

// Opens the dialog for the frame (it closes with the frame); null when no dictionary could be
// loaded, after telling the user. The check is over when the dialog finishes (Close, Escape).
QDialog* OpenSpellCheckDialog(TEditorFrame& frame);

}  // namespace orinthe
