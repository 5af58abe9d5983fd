/*
 * Keeps one browser view off the screen, loads a document into it and prints from it; Print
 * belongs after the callback of LoadHTML, since loading is asynchronous.
 */
#include "reading/Pages/IEParsers.h"

#include <QUrl>

#include "reading/Pages/Core/DocUtils.h"
#include "ui/BrowserView.h"

namespace orinthe {

TIEParser::TIEParser() : FView(std::make_unique<TBrowserView>()) {
    FView->resize(800, 600);
    FView->setAttribute(Qt::WA_DontShowOnScreen);
}

// Defined here, where TBrowserView is a complete type, as unique_ptr needs to delete it.
TIEParser::~TIEParser() = default;

std::string TIEParser::HTMLToText(const std::string& Html) const {
    return orinthe::HTMLToText(Html);
}

void TIEParser::LoadHTML(const std::string& Html, std::function<void(bool ok)> Done) {
    FView->LoadHtml(Html, QUrl(QStringLiteral("about:blank")), TPageTrust::ptContent);
    FView->WhenReady([Done = std::move(Done)](bool ok) {
        if (Done) Done(ok);
    });
}

void TIEParser::Print(QPrinter* Printer, std::function<void(bool ok)> Done) {
    FView->PrintTo(Printer, std::move(Done));
}

}  // namespace orinthe
