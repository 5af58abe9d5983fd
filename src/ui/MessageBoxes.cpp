/*
 * Decodes outside UTF-8 text, takes the direction controls out and builds message boxes around the
 * result. NewMessageBox passes its text through PlainBoxText and sets the title as given. It
 * returns the box unopened, so showing it is up to the caller.
 */
#include "ui/MessageBoxes.h"

#include "foundation/Logs/AppLogs.h"

namespace orinthe {

namespace {

bool IsReorderingControl(char32_t c) {
    // Both ranges lie below the surrogates (0xD800 and up), so testing one QChar at a time is
    // enough.
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

QString PlainBoxText(const std::string& text) {
    const QString in = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString out;
    out.reserve(in.size());
    bool dropped = false;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            // A pair counts as one break: "a\r\nb" gives two lines, "a\r\rb" three.
            if (i + 1 < in.size() && in[i + 1] == QLatin1Char('\n')) ++i;
        } else if (IsReorderingControl(c.unicode())) {
            dropped = true;
        } else {
            out += c;
        }
    }
    if (dropped) AddAppLog("Message box: text-direction controls left out of \"" + text + "\"");
    return out;
}

QString PlainCellText(const std::string& text) {
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    out.removeIf([](QChar c) { return IsReorderingControl(c.unicode()); });
    return out;
}

QMessageBox* NewMessageBox(QMessageBox::Icon icon, const QString& title, const std::string& text,
                           QMessageBox::StandardButtons buttons, QWidget* parent) {
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(icon);
    box->setWindowTitle(title);
    // The default, AutoText, would show text that looks like markup as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(PlainBoxText(text));
    box->setStandardButtons(buttons);
    return box;
}

}  // namespace orinthe
