#include "reading/Frames/BookNotesPanes.h"

#include <QApplication>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/Containers/GlobalTypes.h"
#include "reading/BookReading/Core/NoteManagers.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/ReadingLayers.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The pane's first height; the user drags it from there.
constexpr int kNotesPaneHeight = 103;

// A note manager on its way out, with the editor when the window is gone: kept until its notes
// are written.
struct TNotesRetirement {
    std::unique_ptr<TNoteManager> Manager;
    QPointer<TEditorFrame> Editor;
    bool OwnsEditor = false;
    bool Done = false;
    std::shared_ptr<TQuitHold> Hold = std::make_shared<TQuitHold>();
};

}  // namespace

TBookNotesPane::TBookNotesPane(INotesPaneHost& host, QWidget* parent)
    : QWidget(parent), FHost(host) {
    setObjectName(QStringLiteral("NotesContainer"));
    hide();
}

TBookNotesPane::~TBookNotesPane() {
    Retire();
}

// ---- open

void TBookNotesPane::Open() {
    const std::shared_ptr<IBookReader> reader = FHost.NotesReader();
    if (!FManager && reader && !CanCreateNoteManager(*reader))
        throw EInternalException(
            "Personal notes are not currently supported with this type of book");
    FState.SetOpen(true);
    if (!isVisible())
        if (auto* split = qobject_cast<QSplitter*>(parentWidget())) {
            const int total = split->height();
            split->setSizes({std::max(total - kNotesPaneHeight, 1), kNotesPaneHeight});
        }
    show();
    if (!FManager && FState.MayCreateManager()) CreateManager();
    ShowOpenPosition();
}

void TBookNotesPane::ShowOpenPosition() {
    const int32_t position = FHost.NotesOpenPosition();
    if (FManager && position >= 0) FManager->ShowNotes(position);
}

void TBookNotesPane::CreateManager() {
    const std::shared_ptr<IBookReader> reader = FHost.NotesReader();
    if (!reader) return;
    if (!FEditor) {
        FEditor = new TEditorFrame(this);
        FEditor->setObjectName(QStringLiteral("NotesEditor"));
        auto* box = qobject_cast<QVBoxLayout*>(layout());
        if (!box) {
            box = new QVBoxLayout(this);
            box->setContentsMargins(0, 0, 0, 0);
        }
        box->addWidget(FEditor);
        FEditor->SetToolbar("NotesToolbar");
        // The study tools make it a note page (the note module and the notes' own links).
        if (IStudyForReading* study = ConnectedStudy()) study->PrepareNoteEditor(*FEditor);
        FEditor->OnLinkClick = [this](const std::string& url) { FHost.FollowNoteLink(url); };
        FEditor->show();
    }
    FManager = CreateNoteManager(reader, *FEditor, CurrentDesktopSettings());
}

void TBookNotesPane::ShowNotes(int32_t position) {
    if (FManager && FState.IsOpen()) FManager->ShowNotes(position);
}

// ---- save and close

void TBookNotesPane::Save(std::function<void(bool canClose)> done) {
    if (!FManager) {
        if (done) done(true);
        return;
    }
    auto hold = std::make_shared<TQuitHold>();
    FManager->CanClose([hold, done = std::move(done)](bool canClose) {
        if (done) done(canClose);
    });
}

void TBookNotesPane::Close() {
    FState.SetOpen(false);
    hide();
    // Closing the pane never asks: the notes are saved.
    Save();
}

bool TBookNotesPane::CanClose() {
    Save();
    return true;
}

// ---- the manager's way out

void TBookNotesPane::BookChanged(const std::shared_ptr<IBookReader>& reader, bool bible) {
    if (!FManager) return;
    if (bible)
        FManager->SetReader(reader);
    else
        RetireManager(false);
}

void TBookNotesPane::Retire() {
    if (FManager) RetireManager(true);
}

void TBookNotesPane::RetireManager(bool withEditor) {
    if (!FManager) return;
    auto r = std::make_shared<TNotesRetirement>();
    r->Manager = std::move(FManager);
    if (withEditor && FEditor) {
        FEditor->hide();
        FEditor->setParent(nullptr);
        r->Editor = FEditor;
        r->OwnsEditor = true;
        FEditor = nullptr;
    }
    FState.RetireStarted();
    QPointer<TBookNotesPane> self(this);
    const auto finish = [r, self] {
        if (r->Done) return;
        r->Done = true;
        // Not inside the page's answer: the manager and the editor go from the event loop.
        QTimer::singleShot(0, qApp, [r, self] {
            r->Manager.reset();
            if (r->OwnsEditor && r->Editor) r->Editor->deleteLater();
            r->Hold.reset();
            if (self) self->ManagerRetired();
        });
    };
    // The save timer: a page that never hands its notes over lets its manager go all the same.
    QTimer::singleShot(kNotesSaveWaitMs, qApp, finish);
    r->Manager->CanClose([finish](bool) { finish(); });
}

void TBookNotesPane::ManagerRetired() {
    FState.RetireEnded();
    if (FState.WantsManager() && !FManager) {
        CreateManager();
        ShowOpenPosition();
    }
}

}  // namespace orinthe
