/*
 * Supplies a base note manager that does nothing and answers at once, and the registry that picks
 * a derived kind for a book. The free functions forward to one shared registry, where Find asks
 * the kinds in turn and Create lets the first that accepts build the manager. Kinds therefore have
 * to be registered before a book is looked up.
 */
#include "reading/BookReading/Core/NoteManagers.h"

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

// The frame and the desktop are kept as references and must outlive the manager; the reader is
// held through a shared pointer.
TNoteManager::TNoteManager(std::shared_ptr<IBookReader> reader, INoteEditorHost& editorFrame,
                           IDesktopSettings& desktop)
    : FReader(std::move(reader)), FEditorFrame(editorFrame), FDesktop(desktop) {}

void TNoteManager::ShowNotes(int32_t) {}

void TNoteManager::CanClose(std::function<void(bool)> done) {
    if (done) done(true);
}

void TNoteManager::WaitUntilReady(std::function<void()> continuation) {
    if (continuation) continuation();
}

void TNoteManager::HasNote(uint32_t, std::function<void(bool)> answer) {
    if (answer) answer(false);
}

void TNoteManager::CreateEditor() {}

void TNoteManager::SetReader(std::shared_ptr<IBookReader> reader) {
    FReader = std::move(reader);
}

void TNoteManagerRegistry::Register(TNoteManagerClass noteClass) {
    // Find and Create call these functions without testing them, and calling an empty
    // std::function throws.
    if (!noteClass.Supports || !noteClass.Create)
        throw EInternalException("NoteManagers: note manager class \"" + noteClass.Name +
                                 "\" is incomplete");
    FClasses.push_back(std::move(noteClass));
}

const TNoteManagerClass* TNoteManagerRegistry::Find(IBookReader& reader) const {
    // The first match wins, so a broad kind registered early hides later ones. The returned
    // pointer leads into the vector, and a later Register may invalidate it.
    for (const TNoteManagerClass& c : FClasses)
        if (c.Supports(reader)) return &c;
    return nullptr;
}

std::unique_ptr<TNoteManager> TNoteManagerRegistry::Create(
    const std::shared_ptr<IBookReader>& reader, INoteEditorHost& editorFrame,
    IDesktopSettings& desktop) const {
    if (!reader) return nullptr;
    const TNoteManagerClass* c = Find(*reader);
    return c ? c->Create(reader, editorFrame, desktop) : nullptr;
}

TNoteManagerRegistry& NoteManagerRegistry() {
    // Built on the first call, so registration works even from static initialisers that run before
    // this source file's own.
    static TNoteManagerRegistry registry;
    return registry;
}

void RegisterNoteManagerClass(TNoteManagerClass noteClass) {
    NoteManagerRegistry().Register(std::move(noteClass));
}

const TNoteManagerClass* FindNoteManagerClass(IBookReader& reader) {
    return NoteManagerRegistry().Find(reader);
}

bool CanCreateNoteManager(IBookReader& reader) {
    return NoteManagerRegistry().CanCreate(reader);
}

std::unique_ptr<TNoteManager> CreateNoteManager(const std::shared_ptr<IBookReader>& reader,
                                                INoteEditorHost& editorFrame,
                                                IDesktopSettings& desktop) {
    return NoteManagerRegistry().Create(reader, editorFrame, desktop);
}

}  // namespace orinthe
