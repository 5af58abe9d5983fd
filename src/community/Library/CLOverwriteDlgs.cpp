/*
 * Asks whether a clashing original is replaced or kept, or the operation cancelled. Replace and
 * Keep both accept the dialog and differ only in FChoice, while Cancel rejects it and leaves
 * FChoice as it was. A caller therefore checks the result first and reads the choice only after
 * acceptance.
 */
#include "community/Library/CLOverwriteDlgs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "shell/Dialogs/Core/HelpPages.h"

namespace orinthe {

TCLOverwriteDlg::TCLOverwriteDlg(QWidget* parent) : QDialog(parent) {
    setProperty(kHelpContextProperty, kCommunityLibraryHelpContext);
    setWindowTitle(CLOverwriteCaption);
    setObjectName("CLOverwriteDlg");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(CLOverwriteTitle, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    auto* text = new QLabel(CLOverwriteText, this);
    text->setWordWrap(true);
    texts->addWidget(text);
    top->addLayout(texts, 1);
    layout->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FReplace = new QPushButton("Replace original", this);
    FKeep = new QPushButton("Keep original", this);
    FCancel = new QPushButton("Cancel", this);
    for (QPushButton* button : {FReplace, FKeep, FCancel}) buttons->addWidget(button);
    layout->addLayout(buttons);
    // Enter keeps the original. Push buttons in a dialog are auto-default, so the focused one
    // takes Enter; the focus set next must stay on the same button.
    FKeep->setDefault(true);
    FKeep->setFocus();
    connect(FReplace, &QPushButton::clicked, this, [this] {
        // Set before accept(), which emits its signals at once, so their handlers already see the
        // choice.
        FChoice = TClashChoice::Replace;
        accept();
    });
    connect(FKeep, &QPushButton::clicked, this, [this] {
        FChoice = TClashChoice::Keep;
        accept();
    });
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The size hint wins where larger: a hint of 300 by 140 gives 326 by 140.
    resize(std::max(sizeHint().width(), 326), std::max(sizeHint().height(), 127));
}

}  // namespace orinthe
