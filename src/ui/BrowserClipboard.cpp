/*
 * Offers one piece of content in two formats with a single clipboard write; the clipboard takes
 * ownership of the QMimeData.
 */
#include "ui/BrowserClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QString>

namespace orinthe {

void PutHtmlOnClipboard(const std::string& html, const std::string& text) {
    auto* data = new QMimeData;
    data->setHtml(QString::fromStdString(html));
    data->setText(QString::fromStdString(text));
    QApplication::clipboard()->setMimeData(data);
}

}  // namespace orinthe
