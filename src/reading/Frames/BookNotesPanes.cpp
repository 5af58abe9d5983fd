#include "reading/Frames/BookNotesPanes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/Containers/GlobalTypes.h"
#include "foundation/Logs/AppLogs.h"
#include "reading/BookReading/Core/NoteManagers.h"
#include "reading/Editing/EditorFrames.h"
#include "reading/ReadingLayers.h"
#include "shell/Desktops/Core/DesktopHooks.h"
#include "shell/Dialogs/ProgressDialogs.h"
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

bool IsWriting(const TEditorFrame* editor) {
    return editor && editor->SaveStage() == TEditorFrame::TSaveStage::ssWriting;
}

// Runs Silent when a save has not answered within kNotesSaveWaitMs while no box of the editor
// is open and nothing is being written: a page that never hands its notes over. A question
// waits for the user, and a write for its end, however long.
void WhenSilent(QPointer<TEditorFrame> editor, std::function<bool()> answered,
                std::function<void()> silent) {
    QTimer::singleShot(kNotesSaveWaitMs, qApp, [editor, answered, silent] {
        if (answered()) return;
        if (HasOpenQuestion(editor) || IsWriting(editor))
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
        if (IStudyForReading* study = FHost.NotesStudy()) study->PrepareNoteEditor(*FEditor);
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

// A close waiting for the notes its save hands over and writes.
struct TBookNotesPane::TCloseWait {
    QElapsedTimer Started;
    QPointer<QTimer> Ticker;
    std::unique_ptr<TBusyToken> Busy;
    // The question about a page that is late, while it is open.
    QPointer<QMessageBox> Question;
    bool Done = false;

    void End() {
        Done = true;
        Busy.reset();
        if (Ticker) Ticker->deleteLater();
        // A question no longer needed goes without an answer.
        if (QPointer<QMessageBox> box = std::exchange(Question, nullptr)) box->done(0);
    }
};

bool TBookNotesPane::CanClose(std::function<void(bool close)> decided) {
    if (FCloseWaiting) return false;
    const bool holder = FManager || FLeaving;
    if (!holder || !FEditor) return true;
    // Keys the page has not answered for yet may have changed the notes: the save waits for
    // them, under the busy box.
    if (!FEditor->GetModified() && !FEditor->InputPending()) return true;
    FCloseWaiting = true;
    // The reason a write fails goes into the one question below, not a box of its own.
    auto reason = std::make_shared<std::string>();
    QPointer<TEditorFrame> editor = FEditor;
    auto tell = editor->TellUser;
    editor->TellUser = [reason](const std::string& message) { *reason = message; };
    auto untell = [editor, tell] {
        if (editor) editor->TellUser = tell;
    };
    QPointer<TBookNotesPane> self(this);
    auto answer = [self, untell, reason, decided](bool saved) {
        untell();
        if (!self) return;
        if (!saved) {
            self->AskCloseWithout(*reason, decided);
            return;
        }
        self->FCloseWaiting = false;
        decided(true);
    };
    if (!FManager) {
        FLeaving->Waiters.push_back(std::move(answer));
        if (!FLeaving->Saving) SaveRetiring(FLeaving);
        return false;
    }
    auto hold = std::make_shared<TQuitHold>();
    auto wait = std::make_shared<TCloseWait>();
    wait->Started.start();
    // The busy box tells how far the save is; a page that does not hand the notes over in time
    // is asked about, and its late answer still closes the window once the notes are written.
    auto* ticker = new QTimer(this);
    wait->Ticker = ticker;
    connect(ticker, &QTimer::timeout, this, [this, wait, editor, untell, decided] {
        if (wait->Done) return;
        const bool writing = IsWriting(editor);
        if (writing && wait->Question) {
            // The notes arrived after all: the write answers.
            QPointer<QMessageBox> box = std::exchange(wait->Question, nullptr);
            if (box) box->done(0);
        }
        if (wait->Question || HasOpenQuestion(editor)) {
            wait->Busy.reset();
            return;
        }
        const int64_t waited = wait->Started.elapsed();
        if (!writing && waited >= kNotesSaveWaitMs) {
            wait->Busy.reset();
            AskLateNotes(wait, untell, decided);
            return;
        }
        if (waited < kNotesBusyAfterMs) return;
        const std::string text = NotesSaveWaitText(writing, static_cast<int32_t>(waited / 1000));
        if (!wait->Busy)
            wait->Busy = std::make_unique<TBusyToken>(text);
        else
            SetBusyDialogMessage(text);
    });
    ticker->start(250);
    FManager->CanClose([hold, wait, answer = std::move(answer)](bool saved) {
        if (wait->Done) return;
        wait->End();
        answer(saved);
    });
    return false;
}

void TBookNotesPane::AskLateNotes(const std::shared_ptr<TCloseWait>& wait,
                                  std::function<void()> untell,
                                  std::function<void(bool close)> decided) {
    const std::string text = NotesPageSilentText() + "\n\n" + kCloseWithoutNotesQuestion;
    QMessageBox* box = NewMessageBox(QMessageBox::Warning, QApplication::applicationName(), text,
                                     QMessageBox::Yes | QMessageBox::No, this);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    wait->Question = box;
    auto hold = std::make_shared<TQuestionHold>();
    QPointer<TBookNotesPane> self(this);
    connect(box, &QMessageBox::finished, this, [self, box, wait, hold, untell, decided](int) {
        // Closed by the save's own answer, or answered after it: the save decided.
        if (wait->Done || wait->Question != box) return;
        const bool close = box->clickedButton() == box->button(QMessageBox::Yes);
        wait->Question = nullptr;
        wait->End();
        RunGuarded("CloseWithoutLateNotes", [&] {
            untell();
            if (!self) return;
            self->FCloseWaiting = false;
            if (close) {
                // What the page hands over from now on is not written.
                if (self->FEditor) self->FEditor->AbandonSaves();
                self->DropUnwrittenNotes();
            }
            decided(close);
        });
    });
    box->open();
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
    PostCall(qApp, "RetireNotesManager", [r] {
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
