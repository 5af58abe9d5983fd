/*
 * Builds the four connection notices from a few shared helpers: wrapped plain-text labels, link
 * labels and, for three of the dialogs, a layout with an information icon. Each constructor lays
 * out its widgets and ties its buttons to accept or reject. The dialogs mostly just record what
 * the user chose, in a flag set before accept or in the radio buttons, for the caller to read
 * after closing. The error box's link differs: it calls the function it was given and leaves the
 * box open.
 */
#include "maintenance/Connections/ConnectionDialogs.h"

#include "foundation/GlobalUtils.h"
#include "shell/Dialogs/Core/HelpPages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orinthe {
namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* InformationIcon(QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // A label centres its pixmap vertically by default, which would let the icon drift down beside
    // a tall message.
    icon->setAlignment(Qt::AlignTop);
    return icon;
}

QLabel* Wrapped(const QString& text, QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Without this, QLabel guesses the format, and a message containing markup would be rendered
    // instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    return label;
}

// A blue, underlined label with a hand cursor that calls Clicked when activated.
QLabel* Link(const QString& text, QWidget* parent, const char* name,
             const std::function<void()>& clicked) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    // The caption becomes part of rich text, so it is escaped: "A & B" goes in as "A &amp; B" and
    // is displayed as typed. The "#" target only makes it an anchor, so that linkActivated is
    // emitted.
    label->setText("<a href=\"#\" style=\"color:blue\">" + text.toHtmlEscaped() + "</a>");
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The callback is captured by copy because the reference ends with this call, while clicks
    // come later. Using the parent as context drops the connection when the dialog is destroyed.
    QObject::connect(label, &QLabel::linkActivated, parent,
                     [clicked](const QString&) { clicked(); });
    return label;
}

// The icon at the left of the content, the buttons at the bottom right.
QVBoxLayout* IconLayout(QDialog& dialog, QHBoxLayout*& buttons) {
    auto* outer = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(InformationIcon(&dialog));
    auto* content = new QVBoxLayout;
    row->addLayout(content, 1);
    outer->addLayout(row, 1);
    buttons = new QHBoxLayout;
    // The stretch goes in first, so buttons the caller adds afterwards are pushed to the right, in
    // the order they are added.
    buttons->addStretch();
    outer->addLayout(buttons);
    return content;
}

}  // namespace

TServersOfflineDlg::TServersOfflineDlg(const std::string& message, QWidget* parent)
    : QDialog(parent) {
    setProperty(kHelpContextProperty, kConnectionHelpContext);
    setWindowTitle(ServersOfflineCaption);
    QHBoxLayout* buttons = nullptr;
    QVBoxLayout* content = IconLayout(*this, buttons);
    FMessage = Wrapped(Text(message), this, "MessageLabel");
    content->addWidget(FMessage);
    content->addWidget(Wrapped(ServersOfflineHint, this));
    FOptions = Link(ServersOfflineOptionsText, this, "OptionsLabel", [this] {
        // Both the link and OK end in Accepted, so this flag is what tells them apart. It is set
        // before accept(), which emits finished() at once to handlers that may read it.
        FOptionsClicked = true;
        accept();
    });
    content->addWidget(FOptions);
    FOK = new QPushButton("OK", this);
    FOK->setDefault(true);
    connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(FOK);
}

// An empty helpPage selects DefaultErrorHelpPage. The choice is stored in FHelpPage, which the
// link reads when clicked, long after the parameter is gone.
TInternetErrorDlg::TInternetErrorDlg(const std::string& message, std::string helpPage,
                                     std::function<void(const std::string& page)> openPage,
                                     QWidget* parent)
    : QDialog(parent), FHelpPage(helpPage.empty() ? DefaultErrorHelpPage : std::move(helpPage)) {
    setProperty(kHelpContextProperty, kConnectionHelpContext);
    setWindowTitle(InternetErrorCaption);
    QHBoxLayout* buttons = nullptr;
    QVBoxLayout* content = IconLayout(*this, buttons);
    FMemo = new QPlainTextEdit(Text(message), this);
    FMemo->setObjectName("ErrorMemo");
    // A read-only editor rather than a label lets a long error text scroll and be selected for
    // copying.
    FMemo->setReadOnly(true);
    FMemo->setFrameShape(QFrame::NoFrame);
    FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    content->addWidget(FMemo, 1);
    FLink = Link(InternetErrorLinkText, this, "WebLink", [this, openPage = std::move(openPage)] {
        // openPage may be empty; the link then does nothing.
        if (openPage) openPage(FHelpPage);
    });
    content->addWidget(FLink);
    FOK = new QPushButton("OK", this);
    connect(FOK, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(FOK);
    resize(420, 220);
}

TInternetDeniedDlg::TInternetDeniedDlg(const std::string& featureText, QWidget* parent)
    : QDialog(parent) {
    setProperty(kHelpContextProperty, kConnectionHelpContext);
    setWindowTitle(InternetDeniedCaption);
    QHBoxLayout* buttons = nullptr;
    QVBoxLayout* content = IconLayout(*this, buttons);
    FFeature = Wrapped(Text(featureText), this, "FeatureLabel");
    content->addWidget(FFeature);
    content->addWidget(Wrapped(InternetDeniedText, this));
    FClose = new QPushButton("Close", this);
    connect(FClose, &QPushButton::clicked, this, &QDialog::reject);
    FConfigureButton = new QPushButton("Configure...", this);
    FConfigureButton->setDefault(true);
    // FConfigure turns true only here, before accept() notifies listeners. Close and Escape both
    // reject and leave it false.
    connect(FConfigureButton, &QPushButton::clicked, this, [this] {
        FConfigure = true;
        accept();
    });
    buttons->addWidget(FClose);
    buttons->addWidget(FConfigureButton);
}

TConnectionDlg::TConnectionDlg(const std::string& reason, int32_t intervalDays, QWidget* parent)
    : QDialog(parent) {
    setProperty(kHelpContextProperty, kConnectionHelpContext);
    setWindowTitle(ConnectionRequiredCaption);
    auto* layout = new QVBoxLayout(this);
    FInfo = Wrapped(Text(reason), this, "InfoLabel");
    layout->addWidget(FInfo);
    layout->addWidget(Wrapped(ConnectionRequiredText, this));
    // Adds a bold radio button with an indented hint below it. Both radio buttons have the dialog
    // as parent, so Qt's auto-exclusion makes checking one uncheck the other without a button
    // group.
    auto addChoice = [&](const QString& caption, const QString& hint, const char* name,
                         const char* hintName) {
        auto* radio = new QRadioButton(caption, this);
        radio->setObjectName(name);
        QFont bold = radio->font();
        bold.setBold(true);
        radio->setFont(bold);
        layout->addWidget(radio);
        QLabel* label = Wrapped(hint, this, hintName);
        label->setContentsMargins(20, 0, 0, 0);
        layout->addWidget(label);
        return radio;
    };
    FTryNextRun = addChoice(TryNextRunText, Text(FormatText(TryNextRunHint, ProductName)),
                            "TryNextRun", "ProductLabel");
    const std::string interval = IntervalDaysText(intervalDays);
    FTryNextInterval = addChoice(Text(FormatText(TryNextIntervalText, interval)),
                                 Text(FormatText(TryNextIntervalHint, interval)), "TryNextInterval",
                                 "IntervalLabel");
    // One choice is checked from the start, so pressing Continue straight away means trying again
    // at the next run.
    FTryNextRun->setChecked(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FContinue = new QPushButton("Continue", this);
    FContinue->setDefault(true);
    connect(FContinue, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(FContinue);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

// The interval counts only when confirmed with Continue. If the user checks it and then presses
// Escape, result() is Rejected and the answer is still TryNextRun.
TConnectionChoice TConnectionDlg::Choice() const {
    return result() == QDialog::Accepted && FTryNextInterval->isChecked()
               ? TConnectionChoice::TryNextInterval
               : TConnectionChoice::TryNextRun;
}

}  // namespace orinthe
