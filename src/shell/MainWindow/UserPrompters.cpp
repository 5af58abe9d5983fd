#include "shell/MainWindow/UserPrompters.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <future>
#include <memory>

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

// The button of the box. Off the GUI thread the box opens there (without a loop of its own) and
// this thread waits; a box that never closes (the program ends) answers Cancel.
int RunBox(QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        QMessageBox box(icon, "Orinthe", text, buttons, QApplication::activeWindow());
        return box.exec();
    }
    auto answer = std::make_shared<std::promise<int>>();
    std::future<int> future = answer->get_future();
    QMetaObject::invokeMethod(
        app,
        [icon, text, buttons, answer] {
            auto* box =
                new QMessageBox(icon, "Orinthe", text, buttons, QApplication::activeWindow());
            box->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(box, &QMessageBox::finished, box,
                             [answer](int result) { answer->set_value(result); });
            box->open();
        },
        Qt::QueuedConnection);
    try {
        return future.get();
    } catch (const std::future_error&) {
        return QMessageBox::Cancel;
    }
}

}  // namespace

void TMessageBoxPrompter::ShowMessage(TPromptKind kind, const std::string& text) {
    AddAppLog("Message: " + text);
    RunBox(IconOf(kind), BoxText(text), QMessageBox::Ok);
}

TPromptAnswer TMessageBoxPrompter::Ask(TPromptKind kind, const std::string& text,
                                       TPromptButtons buttons, TPromptAnswer defaultAnswer) {
    AddAppLog("Question: " + text);
    switch (RunBox(IconOf(kind), BoxText(text), ButtonsOf(buttons))) {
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
