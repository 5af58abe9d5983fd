#include "engine/Documents/NoteFiles.h"

#include <cstdlib>

namespace orinthe {

std::string GetNoteFileName(const std::string& desktopFolder, int32_t publisher, int32_t book,
                            bool perBook) {
    std::string name = desktopFolder;
    if (!name.empty() && name.back() != '/') name += '/';
    if (perBook) {
        // The magnitude in 64 bits: the book number of INT32_MIN has no positive int32.
        name += std::to_string(publisher) + "-" + std::to_string(std::llabs(int64_t{book}));
    } else {
        name += kBibleNotesName;
    }
    return name + kNotesFileExt;
}

}  // namespace orinthe
