// The bridge between a browser page and C++: the script injected into every page (in an isolated
// world for content pages, in the page's own world for the program's pages; its source is
// BrowserBridge.js, compiled in as a resource) and the object it reaches through QWebChannel. The
// script pushes what the page does (records of BrowserPageState.h, as JSON); the object turns each
// call into a signal for the view. The calls below are the whole set a page can make. GUI thread
// only.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <string>

namespace orinthe {

// The name under which the bridge object is registered in the page's web channel.
inline constexpr const char* kBridgeObjectName = "orintheHost";

class TBrowserBridge : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Called by the page. Every record carries the "load" number of the script that sent it.
  public slots:
    void pageReady(const QJsonObject& record) { emit Reported(Kind::PageReady, record); }
    void scrolled(const QJsonObject& record) { emit Reported(Kind::Scrolled, record); }
    void selectionChanged(const QJsonObject& record) {
        emit Reported(Kind::SelectionChanged, record);
    }
    void formsChanged(const QJsonObject& record) { emit Reported(Kind::FormsChanged, record); }
    void commandsChanged(const QJsonObject& record) {
        emit Reported(Kind::CommandsChanged, record);
    }
    void contentEdited(const QJsonObject& record) { emit Reported(Kind::ContentEdited, record); }
    void linkHover(const QJsonObject& record) { emit Reported(Kind::LinkHover, record); }
    void linkClicked(const QJsonObject& record) { emit Reported(Kind::LinkClicked, record); }
    void formSubmitted(const QJsonObject& record) { emit Reported(Kind::FormSubmitted, record); }
    void pageClicked(const QJsonObject& record) { emit Reported(Kind::PageClicked, record); }
    void userInput(const QJsonObject& record) { emit Reported(Kind::UserInput, record); }
    void contextMenu(const QJsonObject& record) { emit Reported(Kind::ContextMenu, record); }
    void inputTaken(const QJsonObject& record) { emit Reported(Kind::InputTaken, record); }
    // A record of a module of the view's ("name" and "record").
    void moduleEvent(const QJsonObject& record) { emit Reported(Kind::ModuleEvent, record); }

  public:
    enum class Kind {
        PageReady,
        Scrolled,
        SelectionChanged,
        FormsChanged,
        CommandsChanged,
        ContentEdited,
        LinkHover,
        LinkClicked,
        FormSubmitted,
        PageClicked,
        UserInput,
        ContextMenu,
        InputTaken,
        ModuleEvent,
    };
    Q_ENUM(Kind)

  signals:
    void Reported(orinthe::TBrowserBridge::Kind kind, const QJsonObject& record);
};

// The bridge script: qwebchannel.js followed by the page side of the bridge (BrowserBridge.js),
// with config (anchor name, load number, whether the page is the program's, input options) built
// in.
QString BridgeScriptSource(const QJsonObject& config);
// The script that puts the content policy into every document of a content page, and the
// sandbox (empty for none) on every frame of those documents (BrowserPolicy.js). framelessMark
// (empty for none) is the token of the view's frameless mark (TBrowserView::kFramelessMarkName):
// a top document that carries it is watched for frames only from the end of its parse.
QString PolicyScriptSource(const std::string& policy, const std::string& frameSandbox,
                           const std::string& framelessMark = {});
// The script that holds a content page's animations, transitions, marquees and SVG animations
// still, in every document it shows (BrowserMotion.js).
QString MotionScriptSource();

}  // namespace orinthe
