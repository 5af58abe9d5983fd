/*
 * Rebuilds a note file by splitting a base document into notes and the text between them, then
 * copying it piece by piece with the changed notes swapped in. MergeNoteFile gathers the changed
 * notes from the pane's document and passes them to MergeChangedNotes, which filters each through
 * WrittenNotes. The text between notes is held as views, so the document that was split must
 * outlive the merge.
 */
#include "study/Notes/Core/NoteFileMerge.h"

#include <map>
#include <optional>

namespace orinthe {

namespace {

bool IsEmptyNote(const TNoteChunk& note) {
    return note.HasText && NoteTextIsEmpty(note.Text);
}

// The bytes a changed note is written as: its notes of that key that are not empty, joined;
// nothing when the pane's HTML holds no note of the key at all.
std::optional<std::string> WrittenNotes(const TChangedNote& note) {
    // An empty string still enters the replacements and so removes the file's note, whereas
    // nullopt keeps the key out of them.
    if (note.Html.empty()) return std::string();
    const std::string page = "<body>" + note.Html + "</body>";
    TNoteFileParts parts;
    SplitNoteFile(page, parts);
    std::string written;
    bool found = false;
    for (const TNoteChunk& chunk : parts.Notes) {
        if (chunk.Key != note.Key) continue;
        found = true;
        if (!IsEmptyNote(chunk)) written += chunk.Html;
    }
    if (!found) return std::nullopt;
    return written;
}

}  // namespace

std::string MergeChangedNotes(std::string_view mine, std::string_view disk,
                              const std::vector<TChangedNote>& changed) {
    TNoteFileParts base;
    std::string_view text = disk;
    if (!SplitNoteFile(disk, base)) {
        // This must name the document that base was split from, because the insertion offset below
        // is measured from its start.
        text = mine;
        if (!SplitNoteFile(mine, base)) return std::string(mine);
    }
    std::map<uint32_t, std::string> replaced;
    for (const TChangedNote& note : changed)
        if (std::optional<std::string> written = WrittenNotes(note)) replaced[note.Key] += *written;

    // A key the file lacks goes before the first note of a greater key.
    const size_t count = base.Notes.size();
    std::map<size_t, std::string> inserted;
    // Keys come in ascending order, so additions at one place stay sorted: with 5 and 9 in the
    // file, new keys 6 and 7 both get index 1 and are joined as 6, 7.
    for (const auto& [key, html] : replaced) {
        size_t at = count;
        bool onDisk = false;
        for (size_t i = 0; i < count; ++i) {
            if (base.Notes[i].Key == key) onDisk = true;
            if (at == count && base.Notes[i].Key > key) at = i;
        }
        if (!onDisk) inserted[at] += html;
    }

    std::string merged;
    merged.reserve(text.size());
    std::set<uint32_t> written;
    for (size_t i = 0; i < count; ++i) {
        merged += base.Others[i];
        if (const auto it = inserted.find(i); it != inserted.end()) merged += it->second;
        const TNoteChunk& note = base.Notes[i];
        const auto it = replaced.find(note.Key);
        if (it == replaced.end()) {
            merged += note.Html;
        } else if (written.insert(note.Key).second) {
            // Only the first note of a repeated key is replaced; later ones are dropped, as the
            // replacement already holds all the text for that key.
            merged += it->second;
        }
    }
    const std::string_view tail = base.Others.back();
    // AppendAt counts from the start of the whole text: if the tail starts at 900 and AppendAt is
    // 950, the split falls at 50.
    const size_t at = base.AppendAt - static_cast<size_t>(tail.data() - text.data());
    merged += tail.substr(0, at);
    if (const auto it = inserted.find(count); it != inserted.end()) merged += it->second;
    merged += tail.substr(at);
    return merged;
}

std::string MergeNoteFile(std::string_view mine, std::string_view disk,
                          const std::set<uint32_t>& changed) {
    TNoteFileParts own;
    SplitNoteFile(mine, own);
    std::vector<TChangedNote> notes;
    for (const uint32_t key : changed) {
        TChangedNote& note = notes.emplace_back();
        note.Key = key;
        for (const TNoteChunk& chunk : own.Notes)
            if (chunk.Key == key) note.Html += chunk.Html;
    }
    return MergeChangedNotes(mine, disk, notes);
}

}  // namespace orinthe
