// Note managers: what decides, for one book window with a notes pane, which note file the pane
// edits, which note key a position of the book stands for and what title a new note gets.
// TNoteManager is the base; the kinds (the Bible one, the one for commentaries, word books, dated
// books and general books) live with the study tools and register themselves here at start-up,
// first the Bible kind. The book window asks the registry whether its book can have notes at all
// and, when it can, for a manager of the first kind that accepts the book's reader.
//
// Thread-safety: GUI thread only. The registry is filled at start-up and read afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Readers/ReaderIntf.h"
#include "engine/Search/QueryDefinitions.h"
#include "reading/BookReading/Core/NoteEditorIntf.h"

namespace orinthe {

class TNoteManager {
  public:
    // Desktop is the current desktop, whose folder holds the note files.
    TNoteManager(std::shared_ptr<IBookReader> reader, INoteEditorHost& editorFrame,
                 IDesktopSettings& desktop);
    virtual ~TNoteManager() = default;
    TNoteManager(const TNoteManager&) = delete;
    TNoteManager& operator=(const TNoteManager&) = delete;

    // The window shows a text position (with the pane open); 0 after the pane was hidden.
    virtual void ShowNotes(int32_t position);
    // Saves what needs saving, then answers; the window may close when the answer is true.
    virtual void CanClose(std::function<void(bool canClose)> done);
    // Runs once the notes pane has loaded its file; the base runs it at once.
    virtual void WaitUntilReady(std::function<void()> continuation);
    // Whether the note of a key has text; the base answers false.
    virtual void HasNote(uint32_t key, std::function<void(bool)> answer);
    virtual void CreateEditor();
    // A Bible window keeps its manager when it loads another Bible and replaces the reader.
    virtual void SetReader(std::shared_ptr<IBookReader> reader);

    const std::shared_ptr<IBookReader>& Reader() const { return FReader; }
    INoteEditorHost& EditorFrame() const { return FEditorFrame; }
    IDesktopSettings& Desktop() const { return FDesktop; }

  private:
    std::shared_ptr<IBookReader> FReader;
    INoteEditorHost& FEditorFrame;
    IDesktopSettings& FDesktop;
};

// One kind of note manager: whether it takes a book, and how one is made.
struct TNoteManagerClass {
    std::string Name;
    std::function<bool(IBookReader& reader)> Supports;
    std::function<std::unique_ptr<TNoteManager>(std::shared_ptr<IBookReader> reader,
                                                INoteEditorHost& editorFrame,
                                                IDesktopSettings& desktop)>
        Create;
};

// The kinds in registration order.
class TNoteManagerRegistry {
  public:
    // Appends a kind; a kind without both functions raises EInternalException.
    void Register(TNoteManagerClass noteClass);
    // The first kind that supports the reader, or null.
    const TNoteManagerClass* Find(IBookReader& reader) const;
    bool CanCreate(IBookReader& reader) const { return Find(reader) != nullptr; }
    // A manager of the first kind that supports the reader, or null.
    std::unique_ptr<TNoteManager> Create(const std::shared_ptr<IBookReader>& reader,
                                         INoteEditorHost& editorFrame,
                                         IDesktopSettings& desktop) const;
    int32_t Count() const { return static_cast<int32_t>(FClasses.size()); }

  private:
    std::vector<TNoteManagerClass> FClasses;
};

// The program's registry.
TNoteManagerRegistry& NoteManagerRegistry();

void RegisterNoteManagerClass(TNoteManagerClass noteClass);
const TNoteManagerClass* FindNoteManagerClass(IBookReader& reader);
bool CanCreateNoteManager(IBookReader& reader);
std::unique_ptr<TNoteManager> CreateNoteManager(const std::shared_ptr<IBookReader>& reader,
                                                INoteEditorHost& editorFrame,
                                                IDesktopSettings& desktop);

}  // namespace orinthe
