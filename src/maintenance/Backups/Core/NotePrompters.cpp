/*
 * Words the overwrite question's caption for a note file by its book, else by file name.
 */
#include "maintenance/Backups/Core/NotePrompters.h"

#include "foundation/Settings/DataPaths.h"
#include "study/Notes/Core/NoteUtils.h"

namespace orinthe {

std::string TNotePrompter::FileCaption(const std::string& fileName) {
    const std::string name = ExtractFileNamePart(fileName);
    int32_t pub = -1, book = -1;
    ParseNoteFileName(name, pub, book);
    if (pub == 0 && book == 0) return "Bible notes";
    // An empty lookup or an unknown book falls through to the file name.
    if (pub > 0 && FLookup)
        if (auto shortName = FLookup(pub, book)) return "Notes for " + *shortName;
    return TOverwritePrompter::FileCaption(fileName);
}

}  // namespace orinthe
