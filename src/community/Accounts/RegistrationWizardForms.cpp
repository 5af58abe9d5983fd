/*
 * Builds the registration wizard's six pages and keeps them in step with TRegistrationWizardSteps,
 * which holds the input and decides what each page shows. Edits travel from widget signals into
 * the steps; Refresh() travels the other way, copying the steps' state into titles, labels,
 * colours and buttons. The host carries the steps' requests back to the dialog, so that a change
 * reported by the steps leads to Refresh() and the end of the registration to done().
 * RunRegistrationWizard() opens the dialog and turns its finished signal into one call of the
 * caller's callback.
 */
#include "community/Accounts/RegistrationWizardForms.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "community/Accounts/AgreementDlgs.h"
#include "foundation/Links/ExternalPages.h"
#include "shell/Dialogs/Core/HelpPages.h"
#include "shell/MainWindow/Core/CommandGuards.h"

namespace orinthe {

namespace {

QLabel* Wrapped(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

QLabel* Link(const char* text, const char* page, QWidget* parent) {
    // The text is escaped before it goes into the anchor, so a "&" or "<" in it shows as typed.
    // The "#" target leads nowhere: it is there to make the label emit linkActivated.
    auto* label =
        new QLabel(QString("<a href=\"#\">%1</a>").arg(QString(text).toHtmlEscaped()), parent);
    label->setCursor(Qt::PointingHandCursor);
    // The lambda keeps the bare pointer, not a copy of the text, so page must outlive the label,
    // as a string constant does.
    QObject::connect(label, &QLabel::linkActivated, label,
                     [page] { RunGuarded("OpenProductPage", [page] { OpenProductPage(page); }); });
    return label;
}

QLabel* ErrorLabel(const char* text, QWidget* parent) {
    QLabel* label = Wrapped(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    // An explicit hide() keeps the label hidden when its page is shown later. It takes a
    // setVisible(true) to bring it up.
    label->hide();
    return label;
}

QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Changes a copy of the label's font and sets it back, so family and size stay as they were.
void Bold(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

// TRegistrationWizardHost ----------------------------------------------------------------------

void TRegistrationWizardHost::Attach(TRegistrationWizard* wizard) {
    // The host is built before the dialog it serves and gets the pointer afterwards. Until then
    // EndWizard() and Changed() do nothing.
    FWizard = wizard;
    FWork.Attach(wizard);
}

bool TRegistrationWizardHost::ShowUsageAgreement() {
    // The qualified name picks the free function. Unqualified, the lookup would stop at this
    // member, which takes no argument.
    return orinthe::ShowUsageAgreement(FWizard);
}

void TRegistrationWizardHost::EndWizard(bool ok) {
    // Calls done() directly because the wizard's accept() does nothing and its reject() can refuse
    // to close.
    if (FWizard) FWizard->done(ok ? QDialog::Accepted : QDialog::Rejected);
}

void TRegistrationWizardHost::Changed() {
    if (FWizard) FWizard->Refresh();
}

// TRegistrationWizard --------------------------------------------------------------------------

TRegistrationWizard::TRegistrationWizard(TQuestions questions, QWidget* parent)
    : TRegistrationWizardParts(std::move(questions)),
      TBaseWizard(TRegistrationWizardParts::Steps, parent) {
    setProperty(kHelpContextProperty, kAccountHelpContext);
    // Host and Steps live in the first base class, so they exist before TBaseWizard receives the
    // steps and are destroyed after it. Keep that base order. The host gets its dialog here,
    // before any signal below is connected.
    Host.Attach(this);
    setObjectName("RegistrationWizard");
    setWindowTitle("Community Registration");
    resize(520, 420);
    // The lighter update, for input that changes no label: it touches the buttons only, where
    // Refresh() redraws everything.
    auto buttons = [this] { UpdateButtons(); };

    auto* intro = new QWidget(this);
    auto* introLayout = new QVBoxLayout(intro);
    introLayout->addWidget(Wrapped("Do you already have a community screen name?", intro));
    FNewName = new QRadioButton("&No, I do not yet have a screen name.", intro);
    FNewName->setObjectName("NewName");
    // The signal is connected further down, so this call writes nothing into the input; NewName
    // starts with the value the steps gave it.
    FNewName->setChecked(true);
    introLayout->addWidget(FNewName);
    introLayout->addWidget(
        Wrapped("Use this option to apply for a new screen name. The process is fast and easy! "
                "Your new screen name will be activated after you receive your confirmation "
                "email message, and follow the instructions therein.",
                intro));
    FExistingName =
        new QRadioButton("&Yes, I already have a screen name from another computer.", intro);
    FExistingName->setObjectName("ExistingName");
    introLayout->addWidget(FExistingName);
    introLayout->addWidget(Wrapped(
        "This option will verify your screen name, and activate it on this computer.", intro));
    introLayout->addStretch();
    // One connection serves both radio buttons: they share a parent and exclude each other, so
    // choosing "Yes" switches this one off and the handler stores NewName as false.
    connect(FNewName, &QRadioButton::toggled, this, [this, buttons](bool on) {
        Steps().Input().NewName = on;
        buttons();
    });
    AddPage(intro);

    auto* info = new QWidget(this);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(
        Wrapped("Please supply the following information. All fields are required.", info));
    auto* infoForm = new QFormLayout;
    FFirstName = Edit("FirstName", info);
    FLastName = Edit("LastName", info);
    FEmail = Edit("Email", info);
    infoForm->addRow("&First name:", FFirstName);
    infoForm->addRow("&Last name:", FLastName);
    infoForm->addRow("&Email address:", FEmail);
    infoForm->addRow("", new QLabel("(for example: name@example.com)", info));
    infoLayout->addLayout(infoForm);
    infoLayout->addWidget(Wrapped(
        "To protect your screen name, please select a question and type in the correct answer. "
        "(Hint: you should select a question that has an easy-to-remember answer.)",
        info));
    infoLayout->addWidget(
        Link("Tell me more about the secret question and answer.", SecretQuestionsPage, info));
    auto* questionForm = new QFormLayout;
    FQuestionCombo = new QComboBox(info);
    FQuestionCombo->setObjectName("QuestionCombo");
    // Items are added in the order of Questions(), so the combo's index is also the question's
    // index: picking the third item stores QuestionIndex 2. Adding the first item selects index 0
    // before the signal below is connected, so the handler does not see that selection.
    for (const TQuestion& question : Steps().Questions())
        FQuestionCombo->addItem(QString::fromStdString(question.Text));
    FAnswer = Edit("Answer", info);
    questionForm->addRow("&Question:", FQuestionCombo);
    questionForm->addRow("&Answer:", FAnswer);
    infoLayout->addLayout(questionForm);
    FNoQuestions = ErrorLabel(NoQuestionsText, info);
    FNoQuestions->setObjectName("NoQuestionsLabel");
    // Set once, as the questions come in with the constructor; Refresh() does not touch this
    // label.
    FNoQuestions->setVisible(Steps().NoQuestions());
    infoLayout->addWidget(FNoQuestions);
    infoLayout->addStretch();
    for (QLineEdit* edit : {FFirstName, FLastName, FEmail, FAnswer})
        connect(edit, &QLineEdit::textChanged, this, [this, buttons] {
            // The input is stored before the buttons are updated, so that they are judged by the
            // new text and not by the previous one.
            ReadInfoPage();
            buttons();
        });
    connect(FQuestionCombo, &QComboBox::currentIndexChanged, this, [this, buttons](int index) {
        Steps().Input().QuestionIndex = index;
        buttons();
    });
    AddPage(info);

    auto* name = new QWidget(this);
    auto* nameLayout = new QVBoxLayout(name);
    nameLayout->addWidget(
        Wrapped("Your screen name can be almost any combination of letters, numbers, and "
                "punctuation, up to 30 characters long. You may choose to use your real name, or "
                "perhaps make up a \"handle.\" ",
                name));
    nameLayout->addWidget(
        Link("Tell me more about screen name guidelines.", ScreenNameRulesPage, name));
    nameLayout->addWidget(
        Wrapped("Enter your desired screen name in the box below, and click the \"Check It\" "
                "button, to see if the name is available.",
                name));
    auto* group = new QGroupBox(" Your desired screen name ", name);
    auto* groupForm = new QFormLayout(group);
    auto* nameRow = new QHBoxLayout;
    FScreenName = Edit("ScreenName", group);
    FScreenName->setMaxLength(MaxScreenNameLength);
    FCheck = new QPushButton("Check It", group);
    FCheck->setObjectName("CheckButton");
    FCheck->setEnabled(false);
    nameRow->addWidget(FScreenName, 1);
    nameRow->addWidget(FCheck);
    auto* nameLabel = new QLabel("&Name:", group);
    // The row's field is a layout, for which the form sets no buddy of its own. Without this line
    // Alt+N would not reach the edit.
    nameLabel->setBuddy(FScreenName);
    groupForm->addRow(nameLabel, nameRow);
    FResult = Edit("ResultLine", group);
    FResult->setReadOnly(true);
    // The line only displays the outcome of a check, so neither Tab nor a click should stop at it.
    FResult->setFocusPolicy(Qt::NoFocus);
    groupForm->addRow("Results:", FResult);
    FHint = new QLabel(group);
    FHint->setObjectName("HintLabel");
    groupForm->addRow("", FHint);
    nameLayout->addWidget(group);
    nameLayout->addStretch();
    connect(FScreenName, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The steps must have the new name before Refresh() asks them for the result, the hint and
        // whether the name can be checked.
        Steps().SetScreenName(text.toStdString());
        Refresh();
    });
    connect(FCheck, &QPushButton::clicked, this, [this] {
        RunGuarded("CheckButtonClick", [this] { Steps().CheckName(); });
        // Shows the state right after the click. When the steps report a later change through the
        // host's Changed(), the page is refreshed again.
        Refresh();
    });
    AddPage(name);

    auto* summary = new QWidget(this);
    auto* summaryLayout = new QVBoxLayout(summary);
    summaryLayout->addWidget(
        Wrapped("Below is a summary of the information you've provided. To complete the "
                "registration process, click the Finish button.",
                summary));
    summaryLayout->addWidget(
        Wrapped("Once you've complete the registration, your screen name will be reserved, but not "
                "activated. You will receive a confirmation email (to the address you provided) "
                "containing instructions on how to activate your new screen name.",
                summary));
    auto* summaryForm = new QFormLayout;
    // Captions, object names and the values array in Refresh() share one order: index 3 is the
    // e-mail address in all three. A new row needs an entry in each, a larger FConfirm and a
    // higher bound in both loops.
    const char* captions[] = {"Screen name:",   "First name:",      "Last name:",
                              "Email address:", "Secret Question:", "Secret Answer:"};
    const char* names[] = {"ConfirmScreenName", "ConfirmFirstName", "ConfirmLastName",
                           "ConfirmEmail",      "ConfirmQuestion",  "ConfirmAnswer"};
    for (int i = 0; i < 6; ++i) {
        FConfirm[i] = new QLabel(summary);
        FConfirm[i]->setObjectName(names[i]);
        Bold(FConfirm[i]);
        summaryForm->addRow(captions[i], FConfirm[i]);
    }
    summaryLayout->addLayout(summaryForm);
    summaryLayout->addWidget(
        Wrapped("If the information listed here is not correct, click the Back button to edit "
                "the information before proceeding.",
                summary));
    summaryLayout->addStretch();
    AddPage(summary);

    auto* existing = new QWidget(this);
    auto* existingLayout = new QVBoxLayout(existing);
    existingLayout->addWidget(Wrapped(
        "If you already have activated a screen name on another computer (or you are "
        "re-installing the software on this computer), you can active your existing screen name "
        "by entering the name below, and clicking the Next button.",
        existing));
    auto* existingForm = new QFormLayout;
    FExistingScreenName = Edit("ExistingScreenName", existing);
    existingForm->addRow("Your existing &screen name:", FExistingScreenName);
    existingLayout->addLayout(existingForm);
    FExistingError = ErrorLabel(ExistingNameErrorText, existing);
    FExistingError->setObjectName("ExistingErrorLabel");
    existingLayout->addWidget(FExistingError);
    existingLayout->addStretch();
    connect(FExistingScreenName, &QLineEdit::textChanged, this, [this](const QString& text) {
        Steps().SetExistingScreenName(text.toStdString());
        Refresh();
    });
    AddPage(existing);

    auto* question = new QWidget(this);
    auto* questionLayout = new QVBoxLayout(question);
    questionLayout->addWidget(
        Wrapped("To activate your screen name on this computer, type in the correct answer to "
                "the question below, and click Finish.",
                question));
    FSecretQuestion = new QLabel(question);
    FSecretQuestion->setObjectName("SecretQuestionLabel");
    Bold(FSecretQuestion);
    questionLayout->addWidget(FSecretQuestion);
    auto* answerForm = new QFormLayout;
    FSecretAnswer = Edit("SecretAnswer", question);
    answerForm->addRow("Your &answer:", FSecretAnswer);
    questionLayout->addLayout(answerForm);
    FAnswerError = ErrorLabel(WrongAnswerText, question);
    FAnswerError->setObjectName("AnswerErrorLabel");
    questionLayout->addWidget(FAnswerError);
    questionLayout->addStretch();
    connect(FSecretAnswer, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Stored first, so that Refresh() asks about the error label with the changed answer
        // already in the steps.
        Steps().SetSecretAnswer(text.toStdString());
        Refresh();
    });
    AddPage(question);

    // Connected last because Refresh() writes to widgets of several pages, whose pointers are null
    // until all the pages are built.
    connect(Pages(), &QStackedWidget::currentChanged, this, [this] { Refresh(); });
}

// Copies all four edits whichever one changed, so a single handler serves them. The question's
// index is stored by the combo's own handler.
void TRegistrationWizard::ReadInfoPage() {
    TRegistrationInput& input = Steps().Input();
    input.FirstName = Text(FFirstName);
    input.LastName = Text(FLastName);
    input.Email = Text(FEmail);
    input.Answer = Text(FAnswer);
}

// Pulls everything from the steps and writes nothing into them, so it can be called at any time
// after construction and as often as needed. None of the widgets it sets leads back here: the
// e-mail edit is blocked while it is written, and the others have no handler connected.
void TRegistrationWizard::Refresh() {
    TRegistrationWizardSteps& steps = Steps();
    const int32_t page = steps.Current();
    TitleLabel()->setText(QString::fromUtf8(TRegistrationWizardSteps::PageTitle(page)));
    InfoLabel()->setText(QString::fromUtf8(TRegistrationWizardSteps::PageInfo(page)));
    // The address as the steps trimmed it.
    const QString email = QString::fromStdString(steps.Input().Email);
    // Writes only on a difference, since setText() moves the cursor to the end. A trailing space
    // in the field that the stored address lacks is such a difference.
    if (FEmail->text() != email) {
        // Without the blocker setText() would emit textChanged and run ReadInfoPage() and the
        // button update in the middle of this refresh.
        const QSignalBlocker block(FEmail);
        FEmail->setText(email);
    }
    FCheck->setEnabled(steps.CanCheckName());
    FResult->setText(QString::fromUtf8(steps.ResultText()));
    QPalette palette = FResult->palette();
    // Before any check the line takes the button colour and blends in with the form; a check's
    // state gives it a tint of its own.
    if (steps.NameCheck() == TNameCheck::ncNone) {
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    } else {
        const TRgb tint = NameCheckTint(steps.NameCheck());
        palette.setColor(QPalette::Base, QColor(tint.R, tint.G, tint.B));
    }
    FResult->setPalette(palette);
    FHint->setText(QString::fromUtf8(steps.HintText()));
    FExistingError->setVisible(steps.ExistingErrorVisible());
    FAnswerError->setVisible(steps.AnswerErrorVisible());
    FSecretQuestion->setText(QString::fromStdString(steps.SecretQuestionText()));
    const TRegistrationSummary summary = steps.Summary();
    // The pointers refer to members of the local summary, which therefore has to live until the
    // loop below is done. The order is that of the captions in the constructor.
    const std::string* values[] = {&summary.ScreenName, &summary.FirstName, &summary.LastName,
                                   &summary.Email,      &summary.Question,  &summary.Answer};
    for (int i = 0; i < 6; ++i) FConfirm[i]->setText(QString::fromStdString(*values[i]));
    // While work runs the buttons are left as they are, so a refresh in the meantime, for example
    // through Changed(), does not alter them.
    if (!Host.Working()) UpdateButtons();
}

void TRegistrationWizard::showEvent(QShowEvent* event) {
    TBaseWizard::showEvent(event);
    // The constructor does not call Refresh(), so this gives the first page its title and all
    // widgets their starting state.
    Refresh();
}

// QDialog's own accept() would close the dialog at once. The end with OK comes from the host's
// EndWizard(), through done().
void TRegistrationWizard::accept() {
    // Finish's work ends the wizard itself.
}

void TRegistrationWizard::reject() {
    // A look-up stops and the wizard ends; a creation may have reached the server: it runs on.
    if (Host.LookingUp()) Host.StopLookUp();
    // Tested after the look-up was told to stop, so the look-up itself does not hold the dialog
    // open. QDialog sends Escape and the window's close button through reject() too, so they are
    // refused here just like Cancel.
    if (Host.Working() || Steps().Finishing()) return;
    TBaseWizard::reject();
}

TRegistrationWizard* RunRegistrationWizard(TQuestions questions, QWidget* parent,
                                           TRegistrationDone done) {
    auto* wizard = new TRegistrationWizard(std::move(questions), parent);
    // The dialog deletes itself once closed, so the returned pointer is good only until then and
    // the caller must not delete it.
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    // finished is emitted before the deferred deletion takes place, so the wizard and its steps
    // can still be read here.
    QObject::connect(wizard, &QDialog::finished, wizard, [wizard, done](int result) {
        TRegistrationWizardSteps& steps = wizard->Steps();
        // Both conditions are needed to report the steps' outcome. A dialog closed with Cancel
        // gives roFailed whatever Outcome() holds, and so does one accepted before the steps
        // ended.
        const bool ended = result == QDialog::Accepted && steps.Ended();
        const uint8_t outcome = ended ? steps.Outcome() : uint8_t(roFailed);
        if (done)
            RunGuarded("RegistrationDone", [&] {
                // Number and name are passed on whatever the outcome, so the callback should look
                // at the outcome before it uses them.
                done(outcome, steps.Info().ID, steps.Info().ScreenName, steps.Input().NewName);
            });
    });
    wizard->open();
    return wizard;
}

}  // namespace orinthe
