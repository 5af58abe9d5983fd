#include "study/Notes/Core/NoteFileMerge.h"

#include <algorithm>

namespace orinthe {

std::string MergeNoteFile(std::string_view mine, std::string_view disk,
                          const std::set<uint32_t>& changed) {
    TNoteFileParts own;
    TNoteFileParts file;
    if (!SplitNoteFile(mine, own) || !SplitNoteFile(disk, file)) return std::string(mine);
    std::vector<TNoteChunk> notes;
    for (const TNoteChunk& note : own.Notes)
        if (changed.contains(note.Key)) notes.push_back(note);
    for (const TNoteChunk& note : file.Notes)
        if (!changed.contains(note.Key)) notes.push_back(note);
    std::stable_sort(notes.begin(), notes.end(),
                     [](const TNoteChunk& a, const TNoteChunk& b) { return a.Key < b.Key; });
    std::string merged(own.Head);
    for (const TNoteChunk& note : notes) merged += note.Html;
    merged += own.Tail;
    return merged;
}

}  // namespace orinthe
