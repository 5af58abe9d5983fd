/*
 * Answers the note editor's page calls from a map of notes, with no browser. Calls become closures
 * on one queue and run in order when Flush is called, so a test decides when the answers arrive.
 * Run carries out a page function on the map, Type changes the map directly as a user would, and a
 * save hands out the same map as text.
 */
#include "studycore/Notes/NotePageFakes.h"

#include <stdexcept>

#include "engine/UserPrompts.h"

namespace orinthe::test {

namespace {

bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The title cell of a new note's HTML.
std::string TitleOf(const std::string& html) {
    // This must match the title cell that CreateNoteElement writes, attribute order included;
    // otherwise the title comes back empty.
    const std::string cell = "class=\"notetitle\" unselectable=\"on\">";
    const size_t start = html.find(cell);
    if (start == std::string::npos) return {};
    const size_t from = start + cell.size();
    return html.substr(from, html.find("</td>", from) - from);
}

}  // namespace

void TFakeNotePage::CallBridge(const std::string& function, const TBridgeArgs& args,
                               TBridgeCallback done) {
    // The arguments are captured by value, because the caller's references may be gone when the
    // queue runs.
    FQueue.push_back([this, function, args, done] {
        ++PageCalls;
        const TBridgeValue result = Run(function, args);
        if (done) done(result);
    });
}

void TFakeNotePage::WhenReady(std::function<void(bool)> continuation) {
    FQueue.push_back([continuation] { continuation(true); });
}

void TFakeNotePage::TakeForSave(const std::string&, const std::string& function,
                                const TBridgeArgs& args, TSaveTaken taken) {
    FQueue.push_back([this, function, args, taken = std::move(taken)] {
        ++PageCalls;
        ++Saves;
        const TBridgeValue answer = Run(function, args);
        const std::string html = Html();
        // The hand-over waits for another turn, behind calls already queued. The document was
        // taken before them, so their changes are not in it.
        FQueue.push_back([this, html, answer, taken] {
            taken(TSaveHandOver{html, answer, PrompterSavePrompts(UserPrompter()),
                                [this](bool saved) {
                                    // A failed save leaves the page modified, so the changes still
                                    // count as unsaved.
                                    if (saved) Modified = false;
                                }});
        });
    });
}

void TFakeNotePage::Confirm(const std::string& question, std::function<void(bool)> answer) {
    FQueue.push_back([question, answer = std::move(answer)] {
        answer(UserPrompter().Ask(TPromptKind::pkConfirmation, question, TPromptButtons::pbYesNo,
                                  TPromptAnswer::paNo) == TPromptAnswer::paYes);
    });
}

void TFakeNotePage::Flush() {
    while (!FQueue.empty()) {
        auto call = std::move(FQueue.front());
        // Removed before it runs, so a call may add to the queue or flush it without being run
        // twice.
        FQueue.pop_front();
        call();
    }
}

void TFakeNotePage::Type(uint32_t key, const std::string& text) {
    Notes.at(key).Text = text;
    Modified = true;
}

std::string TFakeNotePage::Html() const {
    std::string html = "<html><body>\n";
    for (const auto& [key, note] : Notes)
        html += std::to_string(key) + " " + note.Title + ": " + note.Text +
                (note.Shaded ? " [shaded]" : "") + "\n";
    return html + "</body></html>";
}

TBridgeValue TFakeNotePage::Run(const std::string& function, const TBridgeArgs& args) {
    if (function == "noteSave") {
        // The shown note is committed before TakeForSave reads the document, so a blank one is
        // dropped and a kept one loses its shading. An empty key means there is none to commit.
        if (!std::get<std::string>(args.at(0)).empty()) Run("noteCommit", {args.at(0), true});
        return std::string();
    }
    if (function == "noteAdopt" || function == "noteFound") return true;
    const std::string keyText = std::get<std::string>(args.at(0));
    const auto key = static_cast<uint32_t>(std::stoul(keyText));
    const auto note = Notes.find(key);
    if (function == "noteShow") {
        Calls.push_back("show " + keyText);
        // Decided before Notes[key] inserts the note. An existing note keeps its title and text.
        const bool created = note == Notes.end();
        if (created) Notes[key].Title = TitleOf(std::get<std::string>(args.at(1)));
        Notes[key].Shaded = true;
        return created;
    }
    if (function == "noteCommit") {
        const bool keep = std::get<bool>(args.at(1));
        Calls.push_back("commit " + keyText + (keep ? " keep" : " remove"));
        if (note == Notes.end()) return 0.0;
        // A blank note goes even when it was to be kept; 1.0 reports the removal.
        if (!keep || Blank(note->second.Text)) {
            Notes.erase(note);
            return 1.0;
        }
        note->second.Shaded = false;
        return 0.0;
    }
    if (function == "noteHasNote") return note != Notes.end() && !Blank(note->second.Text);
    throw std::invalid_argument("no page function " + function);
}

}  // namespace orinthe::test
