/*
 * Runs the spelling check as a chain of steps over the live document: read the editor's text, find
 * the first misspelling at or after FFrom, then wait for a button. Ignore, Ignore All, Change and
 * Add move FFrom past the word shown and start the next read, so that position carries the check
 * forward. The page answers through callbacks, which hold a guarded pointer because the dialog may
 * be gone by then. Opening loads the dictionary first and makes no dialog when that fails.
 */
#include "reading/Editing/SpellCheckDialogs.h"

#include <QDialog>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonValue>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <memory>
#include <optional>

#include "foundation/Logs/AppLogs.h"
#include "reading/Editing/Core/SpellChecks.h"
#include "reading/Editing/EditorFrames.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"
#include "ui/BrowserView.h"

namespace orinthe {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Owns the checker and is a child of the frame. Between a read and its answer the word buttons are
// off, so a second click can't act on a word already dealt with.
class TSpellCheckDialog : public QDialog {
  public:
    TSpellCheckDialog(TEditorFrame& frame, std::unique_ptr<TSpellChecker> checker)
        : QDialog(&frame), FFrame(&frame), FChecker(std::move(checker)) {
        setObjectName(QStringLiteral("SpellCheckDialog"));
        setProperty(kHelpContextProperty, kSpellingHelpContext);
        setWindowTitle(tr("Spelling"));
        setAttribute(Qt::WA_DeleteOnClose);
        // Escape only hides a dialog: the check ends with it either way.
        connect(this, &QDialog::finished, this, &QObject::deleteLater);
        setModal(false);
        auto* grid = new QGridLayout(this);
        grid->addWidget(new QLabel(tr("Not in dictionary:"), this), 0, 0);
        FWord = new QLabel(this);
        FWord->setObjectName(QStringLiteral("SpellWord"));
        grid->addWidget(FWord, 0, 1);
        grid->addWidget(new QLabel(tr("Change to:"), this), 1, 0);
        FChangeTo = new QLineEdit(this);
        FChangeTo->setObjectName(QStringLiteral("SpellChangeTo"));
        grid->addWidget(FChangeTo, 1, 1);
        FSuggestions = new QListWidget(this);
        grid->addWidget(FSuggestions, 2, 0, 1, 2);
        // Picking a suggestion only copies it into the edit line. Change takes its text from
        // there, so a typed correction and a picked one go the same way.
        connect(FSuggestions, &QListWidget::currentTextChanged, FChangeTo, &QLineEdit::setText);
        auto* buttons = new QVBoxLayout;
        grid->addLayout(buttons, 0, 2, 3, 1);
        // The inner lambda copies handler and caption, since this helper's parameters are gone by
        // the time a button is clicked. The caption is kept as a bare pointer, so it must be a
        // string literal.
        const auto button = [&](const char* caption, const char* name, auto handler) {
            auto* b = new QPushButton(tr(caption), this);
            b->setObjectName(QString::fromLatin1(name));
            buttons->addWidget(b);
            connect(b, &QPushButton::clicked, this,
                    [this, handler, caption] { RunGuarded(caption, [&] { (this->*handler)(); }); });
            return b;
        };
        FIgnoreButton = button("&Ignore", "SpellIgnore", &TSpellCheckDialog::IgnoreOnce);
        FIgnoreAllButton = button("I&gnore All", "SpellIgnoreAll", &TSpellCheckDialog::IgnoreAll);
        FChangeButton = button("&Change", "SpellChange", &TSpellCheckDialog::Change);
        FAddButton = button("&Add", "SpellAdd", &TSpellCheckDialog::AddWord);
        buttons->addStretch();
        button("Close", "SpellClose", &TSpellCheckDialog::CloseDialog);
        Next();
    }

  private:
    // Reads the document again and shows its first misspelt word from FFrom on.
    void Next() {
        if (!FFrame) return;
        // Nothing more is asked of the word shown until the document has been read again.
        SetButtonsEnabled(false);
        QPointer<TSpellCheckDialog> self(this);
        FFrame->Editor().CallBridge("editorText", {}, [self](const QJsonValue& v) {
            if (self) self->Show(v.toString().toStdString());
        });
    }
    // Looks for the next word in the text just read. With FFrom at 13, a misspelling at offset 10
    // is passed over and one at 13 is taken. When none is left, the word buttons stay off and only
    // Close remains of use.
    void Show(const std::string& text) {
        FCurrent.reset();
        for (TTextWord& w : FChecker->Misspellings(text))
            if (w.Offset >= FFrom) {
                FCurrent = std::move(w);
                break;
            }
        const bool found = FCurrent.has_value();
        SetButtonsEnabled(found);
        FSuggestions->clear();
        if (!found) {
            FWord->setText(tr("The spelling check is complete."));
            FChangeTo->clear();
            return;
        }
        FWord->setText(Q(FCurrent->Word));
        // The word named is the one selected in the text.
        FFrame->Editor().CallBridge("editorSelectWord",
                                    QJsonArray{Q(FCurrent->Word), FCurrent->Occurrence});
        for (const std::string& s : FChecker->Suggest(FCurrent->Word)) FSuggestions->addItem(Q(s));
        // Without suggestions the misspelt word itself is put up for editing.
        FChangeTo->setText(FSuggestions->count() > 0 ? FSuggestions->item(0)->text()
                                                     : Q(FCurrent->Word));
        if (FSuggestions->count() > 0) FSuggestions->setCurrentRow(0);
    }
    // Covers the edit line as well as the four word buttons. Close is left out, so the check can
    // be ended while the page has yet to answer.
    void SetButtonsEnabled(bool enabled) {
        for (QWidget* b : {static_cast<QWidget*>(FIgnoreButton), static_cast<QWidget*>(FIgnoreAllButton),
                           static_cast<QWidget*>(FChangeButton), static_cast<QWidget*>(FAddButton),
                           static_cast<QWidget*>(FChangeTo)})
            b->setEnabled(enabled);
    }
    void IgnoreOnce() {
        if (!FCurrent) return;
        // Offset and size both count bytes of the UTF-8 text: a word of 4 bytes at offset 20 puts
        // the next search at 24.
        FFrom = FCurrent->Offset + FCurrent->Word.size();
        Next();
    }
    void IgnoreAll() {
        if (!FCurrent) return;
        // Settles the word for its later occurrences; IgnoreOnce then steps past this one.
        FChecker->Ignore(FCurrent->Word);
        IgnoreOnce();
    }
    void AddWord() {
        if (!FCurrent) return;
        try {
            FChecker->AddUserWord(FCurrent->Word);
        } catch (const std::exception& e) {
            // A failure to keep the word is only logged, and the check still moves on past it.
            AddAppLog(std::string("The word could not be kept among the user's words: ") +
                      e.what());
        }
        IgnoreOnce();
    }
    void Change() {
        if (!FCurrent || !FFrame) return;
        const std::string replacement = FChangeTo->text().toStdString();
        // The answer comes later, so the callback works with its own copy of the word and not with
        // FCurrent.
        const TTextWord word = *FCurrent;
        QPointer<TSpellCheckDialog> self(this);
        SetButtonsEnabled(false);
        // Comes before the replacement because the frame takes its search-hit markup out at a
        // change, and that should be done before the page looks for the word.
        FFrame->SetModified(true);
        FFrame->Editor().CallBridge(
            "editorReplaceWord", QJsonArray{Q(word.Word), word.Occurrence, Q(replacement)},
            [self, word, replacement](const QJsonValue& v) {
                if (!self) return;
                // Steps over the text that now stands there, so the replacement isn't checked
                // itself. With "alot" at offset 20 changed to "a lot", the search goes on at 25;
                // if the page replaced nothing, it goes on at 24.
                self->FFrom = word.Offset + (v.toBool() ? replacement.size() : word.Word.size());
                self->Next();
            });
    }
    void CloseDialog() { close(); }

    // Turns null when the frame is destroyed; Next and Change test it before they reach for the
    // page.
    QPointer<TEditorFrame> FFrame;
    std::unique_ptr<TSpellChecker> FChecker;
    // The word on show, empty before the first answer and after the last word. The button handlers
    // do nothing without it.
    std::optional<TTextWord> FCurrent;
    // Byte offset at which the search goes on. It only moves past handled words and never wraps
    // round, so text before it isn't visited again.
    std::size_t FFrom = 0;
    QLabel* FWord = nullptr;
    QLineEdit* FChangeTo = nullptr;
    QListWidget* FSuggestions = nullptr;
    QPushButton* FIgnoreButton = nullptr;
    QPushButton* FIgnoreAllButton = nullptr;
    QPushButton* FChangeButton = nullptr;
    QPushButton* FAddButton = nullptr;
};

}  // namespace

QDialog* OpenSpellCheckDialog(TEditorFrame& frame) {
    std::unique_ptr<TSpellChecker> checker;
    // Loading the dictionary reports failure by exception. It is caught here, so the caller gets
    // null after the message instead of an exception.
    try {
        TSpellModule module;
        checker = std::make_unique<TSpellChecker>(module.Speller());
    } catch (const std::exception& e) {
        if (frame.TellUser) frame.TellUser(e.what());
        return nullptr;
    }
    auto* dialog = new TSpellCheckDialog(frame, std::move(checker));
    dialog->show();
    return dialog;
}

}  // namespace orinthe
