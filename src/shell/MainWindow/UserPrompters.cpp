#include "shell/MainWindow/UserPrompters.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include "foundation/Logs/AppLogs.h"

namespace orinthe {

namespace {

QMessageBox::Icon IconOf(TPromptKind kind) {
    switch (kind) {
        case TPromptKind::pkWarning:
            return QMessageBox::Warning;
        case TPromptKind::pkError:
            return QMessageBox::Critical;
        case TPromptKind::pkConfirmation:
            return QMessageBox::Question;
        default:
            return QMessageBox::Information;
    }
}

QMessageBox::StandardButtons ButtonsOf(TPromptButtons buttons) {
    switch (buttons) {
        case TPromptButtons::pbOKCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case TPromptButtons::pbYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case TPromptButtons::pbYesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        default:
            return QMessageBox::Ok;
    }
}

QString BoxText(const std::string& text) {
    QString result = QString::fromStdString(text);
    result.replace("\r\n", "\n");
    result.replace('\r', '\n');
    return result;
}

}  // namespace

void TMessageBoxPrompter::ShowMessage(TPromptKind kind, const std::string& text) {
    AddAppLog("Message: " + text);
    QMessageBox box(IconOf(kind), "Orinthe", BoxText(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

TPromptAnswer TMessageBoxPrompter::Ask(TPromptKind kind, const std::string& text,
                                       TPromptButtons buttons, TPromptAnswer defaultAnswer) {
    AddAppLog("Question: " + text);
    QMessageBox box(IconOf(kind), "Orinthe", BoxText(text), ButtonsOf(buttons),
                    QApplication::activeWindow());
    switch (box.exec()) {
        case QMessageBox::Ok:
            return TPromptAnswer::paOK;
        case QMessageBox::Yes:
            return TPromptAnswer::paYes;
        case QMessageBox::No:
            return TPromptAnswer::paNo;
        case QMessageBox::Cancel:
            return TPromptAnswer::paCancel;
        default:
            return defaultAnswer;
    }
}

}  // namespace orinthe
