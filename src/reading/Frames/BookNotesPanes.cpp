#include "reading/Frames/BookNotesPanes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "reading/BookReading/Core/NoteManagers.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/ReadingLayers.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "ui/MessageBoxes.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

// The pane's first height; the user drags it from there.
constexpr int kNotesPaneHeight = 103;

// A box of the editor is open: a save's question, or what it has to tell.
bool HasOpenQuestion(const QWidget* editor) {
    if (!editor) return false;
    for (const QMessageBox* box : editor->findChildren<QMessageBox*>())
        if (box->isVisible()) return true;
    return false;
}

// Runs Silent when a save has not answered within kNotesSaveWaitMs while no box of the editor
// is open: a page that never hands its notes over. A question waits for the user however long.
void WhenSilent(QPointer<TEditorFrame> editor, std::function<bool()> answered,
                std::function<void()> silent) {
    QTimer::singleShot(kNotesSaveWaitMs, qApp, [editor, answered, silent] {
        if (answered()) return;
        if (HasOpenQuestion(editor))
            WhenSilent(editor, answered, silent);
        else
            silent();
    });
}

// The editor leaves the pane's layout, hidden, to go with the manager that writes its notes.
void DetachEditor(TEditorFrame& editor) {
    editor.hide();
    editor.setParent(nullptr);
}

}  // namespace

// A note manager on its way out, with the editor when the window is gone: kept until its notes
// are written.
struct TBookNotesPane::TRetirement {
    std::unique_ptr<TNoteManager> Manager;
    QPointer<TEditorFrame> Editor;
    bool OwnsEditor = false;
    // The pane whose editor still shows the notes; null once the editor goes with the manager.
    QPointer<TBookNotesPane> Pane;
    uint64_t Attempt = 0;
    bool Saving = false;
    bool Failed = false;
    bool Done = false;
    // Closes waiting for this save's answer.
    std::vector<std::function<void(bool saved)>> Waiters;
    std::unique_ptr<TQuitHold> Hold;
};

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

void TBookNotesPane::Save(std::function<void(bool saved)> done) {
    if (!FManager) {
        if (done) done(true);
        return;
    }
    auto hold = std::make_shared<TQuitHold>();
    FManager->CanClose([hold, done = std::move(done)](bool saved) {
        if (done) done(saved);
    });
}

void TBookNotesPane::Close() {
    FState.SetOpen(false);
    hide();
    // Closing the pane never asks: the notes are saved.
    Save();
}

bool TBookNotesPane::CanClose(std::function<void(bool close)> decided) {
    if (FCloseWaiting) return false;
    const bool holder = FManager || FLeaving;
    if (!holder || !FEditor || !FEditor->GetModified()) return true;
    FCloseWaiting = true;
    // The reason a write fails goes into the one question below, not a box of its own.
    auto reason = std::make_shared<std::string>();
    QPointer<TEditorFrame> editor = FEditor;
    auto tell = editor->TellUser;
    editor->TellUser = [reason](const std::string& message) { *reason = message; };
    QPointer<TBookNotesPane> self(this);
    auto answer = [self, editor, tell, reason, decided = std::move(decided)](bool saved) {
        if (editor) editor->TellUser = tell;
        if (!self) return;
        if (!saved) {
            self->AskCloseWithout(*reason, decided);
            return;
        }
        self->FCloseWaiting = false;
        decided(true);
    };
    if (FManager) {
        auto hold = std::make_shared<TQuitHold>();
        auto answered = std::make_shared<bool>(false);
        auto once = [answered, answer = std::move(answer)](bool saved) {
            if (*answered) return;
            *answered = true;
            answer(saved);
        };
        // A page that never answers does not trap the window: it is asked about as unwritten.
        WhenSilent(editor, [answered] { return *answered; }, [once] { once(false); });
        FManager->CanClose([hold, once](bool saved) { once(saved); });
    } else {
        FLeaving->Waiters.push_back(std::move(answer));
        if (!FLeaving->Saving) SaveRetiring(FLeaving);
    }
    return false;
}

void TBookNotesPane::AskCloseWithout(const std::string& reason,
                                     std::function<void(bool close)> decided) {
    const std::string text = (reason.empty() ? std::string(kNotesNotWrittenText) : reason) +
                             "\n\n" + kCloseWithoutNotesQuestion;
    QMessageBox* box = NewMessageBox(QMessageBox::Warning, QApplication::applicationName(), text,
                                     QMessageBox::Yes | QMessageBox::No, this);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    // The program does not quit under the open question.
    auto hold = std::make_shared<TQuestionHold>();
    QPointer<TBookNotesPane> self(this);
    connect(box, &QMessageBox::finished, this,
            [self, box, hold, decided = std::move(decided)](int) {
                const bool close = box->clickedButton() == box->button(QMessageBox::Yes);
                RunGuarded("CloseWithoutNotes", [&] {
                    if (!self) return;
                    self->FCloseWaiting = false;
                    if (close) self->DropUnwrittenNotes();
                    decided(close);
                });
            });
    box->open();
}

void TBookNotesPane::DropUnwrittenNotes() {
    if (FEditor) FEditor->SetModified(false);
    if (FLeaving) FinishRetirement(FLeaving);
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
    if (FManager) {
        RetireManager(true);
    } else if (FLeaving && FEditor) {
        // The manager that still holds the editor's notes takes the editor along.
        DetachEditor(*FEditor);
        FLeaving->OwnsEditor = true;
        FEditor = nullptr;
        // One more try; whatever it answers, it goes.
        if (FLeaving->Failed && !FLeaving->Saving) SaveRetiring(FLeaving);
    }
    if (FLeaving) {
        FLeaving->Pane = nullptr;
        FLeaving.reset();
    }
}

void TBookNotesPane::RetireManager(bool withEditor) {
    if (!FManager) return;
    auto r = std::make_shared<TRetirement>();
    r->Manager = std::move(FManager);
    r->Editor = FEditor;
    if (withEditor && FEditor) {
        DetachEditor(*FEditor);
        r->OwnsEditor = true;
        FEditor = nullptr;
    } else {
        r->Pane = this;
        FLeaving = r;
    }
    FState.RetireStarted();
    SaveRetiring(r);
}

void TBookNotesPane::SaveRetiring(const TRetirementPtr& r) {
    const uint64_t attempt = ++r->Attempt;
    r->Saving = true;
    r->Hold = std::make_unique<TQuitHold>();
    // The save timer: a page that never hands its notes over lets its manager go all the same.
    WhenSilent(
        r->Editor, [r, attempt] { return r->Done || !r->Saving || attempt != r->Attempt; },
        [r, attempt] { RetireTimedOut(r, attempt); });
    r->Manager->CanClose([r, attempt](bool saved) {
        if (attempt == r->Attempt) RetireAnswered(r, saved);
    });
}

void TBookNotesPane::RetireAnswered(const TRetirementPtr& r, bool saved) {
    if (r->Done || !r->Saving) return;
    r->Saving = false;
    r->Failed = !saved;
    r->Hold.reset();
    const bool keep = !saved && !r->OwnsEditor && r->Pane && r->Editor;
    if (keep) {
        // The notes stay in the pane, and its save command writes them.
        std::weak_ptr<TRetirement> weak = r;
        r->Editor->SetFileSaveHandler([weak] {
            if (const TRetirementPtr kept = weak.lock(); kept && !kept->Done && !kept->Saving)
                SaveRetiring(kept);
        });
    } else {
        if (!saved) AddAppLog("The notes of a closed book window could not be written.");
        FinishRetirement(r);
    }
    const auto waiters = std::move(r->Waiters);
    r->Waiters.clear();
    for (const auto& waiter : waiters) waiter(saved);
}

void TBookNotesPane::RetireTimedOut(const TRetirementPtr& r, uint64_t attempt) {
    if (r->Done || !r->Saving || attempt != r->Attempt) return;
    AddAppLog("A notes page did not hand its notes over in time; they were not written.");
    r->Saving = false;
    FinishRetirement(r);
    const auto waiters = std::move(r->Waiters);
    r->Waiters.clear();
    for (const auto& waiter : waiters) waiter(false);
}

void TBookNotesPane::FinishRetirement(const TRetirementPtr& r) {
    if (r->Done) return;
    r->Done = true;
    // Not inside the page's answer: the manager and the editor go from the event loop.
    QTimer::singleShot(0, qApp, [r] {
        r->Manager.reset();
        if (r->OwnsEditor && r->Editor) r->Editor->deleteLater();
        r->Hold.reset();
        if (TBookNotesPane* pane = r->Pane) pane->ManagerRetired(r);
    });
}

void TBookNotesPane::ManagerRetired(const TRetirementPtr& r) {
    if (FLeaving == r) FLeaving.reset();
    FState.RetireEnded();
    if (FState.WantsManager() && !FManager) {
        CreateManager();
        ShowOpenPosition();
    }
}

}  // namespace orinthe
