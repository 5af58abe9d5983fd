// Feeds arbitrary bytes to the reader of the note layout as a note file, and saves through the
// merge of a save. The reader's parts always join to the file; a save that changes nothing, or
// hands back a note as the file holds it, writes the same bytes; a save of one note (added,
// typed into, deleted, or left empty) changes that note only: every other note keeps its bytes
// and is found again, and what is no note stays as it was.
// Run: fuzz_NoteFileFuzz -dict=tests/fuzz/dict/NoteFileFuzz.dict tests/fuzz/corpus/NoteFileFuzz
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Documents/NoteFiles.h"
#include "study/Notes/Core/NoteFileMerge.h"

namespace {

using namespace orinthe;
using fuzz::Check;

// A note as the page hands it over: a division in the program's own layout.
std::string NewNote(uint32_t key, const std::string& text) {
    const std::string n = std::to_string(key);
    return "<div class=\"note\" id=\"note" + n + "\"><a id=\"" + n +
           "\"></a><table><tr><td class=\"tools\">Delete</td><td class=\"notetitle\">T</td></tr>"
           "</table><div class=\"notetext\" id=\"notetext" +
           n + "\" contenteditable=\"true\">" + text + "</div></div>";
}

std::string Outside(const TNoteFileParts& parts) {
    std::string text;
    for (const std::string_view other : parts.Others) text += other;
    return text;
}

size_t CountOf(const TNoteFileParts& parts, uint32_t key) {
    size_t n = 0;
    for (const TNoteChunk& note : parts.Notes) n += note.Key == key;
    return n;
}

// The merged file read again: the notes of the file but those of Key, in order and byte for
// byte, and the note of Key where it was or where it goes (its text Text; none when empty).
void CheckSaved(const TNoteFileParts& file, const std::string& merged, uint32_t key,
                const std::string& text) {
    TNoteFileParts saved;
    Check(SplitNoteFile(merged, saved));
    Check(Outside(saved) == Outside(file));
    std::vector<std::string_view> before;
    std::vector<std::string_view> after;
    for (const TNoteChunk& note : file.Notes)
        if (note.Key != key) before.push_back(note.Html);
    size_t found = 0;
    for (const TNoteChunk& note : saved.Notes) {
        if (note.Key != key) {
            after.push_back(note.Html);
            continue;
        }
        ++found;
        Check(note.Text == text);
    }
    Check(before == after);
    Check(found == (text.empty() ? 0u : 1u));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    TNoteFileParts parts;
    const bool isNoteFile = SplitNoteFile(file, parts);
    Check(JoinNoteFile(parts) == file);
    Check(parts.Others.size() == parts.Notes.size() + 1);
    Check(parts.AppendAt <= file.size());
    for (const TNoteChunk& note : parts.Notes) {
        Check(file.compare(note.Start, note.Html.size(), note.Html) == 0);
        Check(note.Text.size() < note.Html.size());
        NoteTextIsEmpty(note.Text);
    }
    Check(MergeNoteFile(file, file, std::set<uint32_t>{}) == file);
    if (!isNoteFile) return 0;

    // A key the file lacks: a new note, typed into or left empty.
    uint32_t fresh = static_cast<uint32_t>(size * 2654435761u);
    while (CountOf(parts, fresh) != 0) ++fresh;
    CheckSaved(parts, MergeChangedNotes(file, file, {{fresh, NewNote(fresh, "new text")}}), fresh,
               "new text");
    Check(MergeChangedNotes(file, file, {{fresh, NewNote(fresh, " &nbsp;<br>")}}) == file);
    Check(MergeChangedNotes(file, file, {{fresh, "no note"}}) == file);

    // A note the file holds once: handed back as it is, typed into, deleted.
    for (size_t i = 0; i < parts.Notes.size() && i < 8; ++i) {
        const TNoteChunk& note = parts.Notes[i];
        if (CountOf(parts, note.Key) != 1) continue;
        if (!(note.HasText && NoteTextIsEmpty(note.Text)))
            Check(MergeChangedNotes(file, file, {{note.Key, std::string(note.Html)}}) == file);
        CheckSaved(parts, MergeChangedNotes(file, file, {{note.Key, NewNote(note.Key, "typed")}}),
                   note.Key, "typed");
        std::string deleted = file;
        deleted.erase(note.Start, note.Html.size());
        Check(MergeChangedNotes(file, file, {{note.Key, std::string()}}) == deleted);
    }
    return 0;
}
