#include "maintenance/Library/BookUpdateTypeDlgs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "shell/Dialogs/Core/HelpPages.h"

namespace orinthe {

TBookUpdateTypeDlg::TBookUpdateTypeDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    setProperty(kHelpContextProperty, kInstallHelpContext);
    setWindowTitle(QString::fromUtf8(kBookUpdateTypeCaption));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    auto* text = new QLabel(QString::fromUtf8(kBookUpdateTypeText), this);
    text->setObjectName("Text");
    text->setWordWrap(true);
    layout->addWidget(text, 0, 1);
    auto* buttons = new QHBoxLayout;
    const auto add = [this, buttons](const char* caption, const char* name,
                                     TBookUpdateMethod method) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, [this, method] {
            FMethod = method;
            if (method == TBookUpdateMethod::umCancel)
                reject();
            else
                accept();
        });
        buttons->addWidget(button);
        return button;
    };
    buttons->addStretch();
    FFromCD = add("Update From CD", "FromCDButton", TBookUpdateMethod::umFromCD);
    FFromInternet =
        add("Update From Internet", "FromInternetButton", TBookUpdateMethod::umFromInternet);
    FCancel = add("Cancel", "CancelButton", TBookUpdateMethod::umCancel);
    FFromCD->setDefault(true);
    layout->addLayout(buttons, 1, 0, 1, 2);
    setMinimumWidth(355);
    setFixedSize(sizeHint().expandedTo(QSize(355, 89)));
}

TBookUpdateMethod ShowBookUpdateTypeDialog(QWidget* parent) {
    TBookUpdateTypeDlg dialog(parent);
    return dialog.exec() == QDialog::Accepted ? dialog.Method() : TBookUpdateMethod::umCancel;
}

}  // namespace orinthe
