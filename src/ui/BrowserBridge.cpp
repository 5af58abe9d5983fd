/*
 * Builds the source text of scripts for a browser page from JavaScript files in the program's
 * resources. Each file is read at first use and kept in a static; a failed read throws, and the
 * next call tries again. The bridge and policy scripts are wrapped in a function called at once,
 * whose arguments are the C++ values written as JSON.
 */
#include "ui/BrowserBridge.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "foundation/Containers/GlobalTypes.h"

namespace orinthe {

namespace {

// A script compiled into the program as a resource.
QString ScriptResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EInternalException("BrowserBridge: the script " + path.toStdString() + " is missing");
    return QString::fromUtf8(file.readAll());
}

QString Json(const QJsonValue& value) {
    // A one-element array keeps a bare value (a string) printable.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the array's brackets: the string ab is printed as ["ab"], six characters, and the
    // middle four are "ab" with its quotes.
    return QString::fromUtf8(text.mid(1, text.size() - 2));
}

}  // namespace

QString BridgeScriptSource(const QJsonObject& config) {
    static const QString channel = ScriptResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    static const QString page = ScriptResource(QStringLiteral(":/orinthe/ui/BrowserBridge.js"));
    // arg() applies to the closing literal only, so a "%1" inside the scripts stays untouched.
    return channel + QStringLiteral("\n(function (ORINTHE_CONFIG, ORINTHE_HOST) {\n") + page +
           QStringLiteral("\n})(%1, %2);\n").arg(Json(config), Json(QString(kBridgeObjectName)));
}

QString PolicyScriptSource(const std::string& policy, const std::string& frameSandbox,
                           const std::string& framelessMark) {
    static const QString script = ScriptResource(QStringLiteral(":/orinthe/ui/BrowserPolicy.js"));
    return QStringLiteral(
               "(function (ORINTHE_POLICY, ORINTHE_FRAME_SANDBOX, ORINTHE_FRAMELESS) {\n") +
           script +
           QStringLiteral("\n})(%1, %2, %3);\n")
               .arg(Json(QString::fromStdString(policy)),
                    Json(QString::fromStdString(frameSandbox)),
                    Json(QString::fromStdString(framelessMark)));
}

QString MotionScriptSource() {
    static const QString script = ScriptResource(QStringLiteral(":/orinthe/ui/BrowserMotion.js"));
    return script;
}

}  // namespace orinthe
