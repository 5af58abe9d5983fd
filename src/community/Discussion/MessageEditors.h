// "Message Editor": a free-standing window, above the main window, for writing a new message or
// a reply to a discussion group. It holds the HTML editor frame with "MessageToolbar"; "postbtn"
// checks the message and sends it as a task on the community task runner (the GUI thread never
// waits). A post that fails for any reason is reported and the editor stays open with its text;
// a post that went through closes the editor and shows the reminder of when the message will be
// visible. Closing with unsent changes asks first ("Discard Message Text"). The window keeps its
// bounds as the desktop's "MessageEditorPos" and frees itself when it closes.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "community/Discussion/Core/MessagePosts.h"
#include "shell/Desktops/DesktopLayouts.h"

class QCloseEvent;
class QShowEvent;
class QLineEdit;

namespace orinthe {

class TCommunityTaskRunner;
class TEditorFrame;
struct TComposeRequest;

inline constexpr const char* MessageEditorCaption = "Message Editor";
inline constexpr const char* MessageToolbarName = "MessageToolbar";
inline constexpr const char* PostCommand = "postbtn";

class TMessageEditor : public QWidget, public ICloseQuery {
    Q_OBJECT
  public:
    // A top-level window over the parent (which may be null).
    explicit TMessageEditor(QWidget* parent = nullptr);
    ~TMessageEditor() override;

    // Fills the fields and loads the empty message, or for a reply "Re: " before the subject and
    // the quotation of the request's text; then shows the window. Raises EFileError when
    // "msgwritetemplate.html" is missing.
    void Compose(const TComposeRequest& request);

    TEditorFrame& Editor() const { return *FEditor; }
    QLineEdit* GroupName() const { return FGroupName; }
    QLineEdit* UserName() const { return FUserName; }
    QLineEdit* Subject() const { return FSubject; }
    bool IsReply() const { return FIsReply; }
    bool Posted() const { return FPosted; }
    bool Posting() const;

    // "postbtn": checks the message, then sends it off the GUI thread; only while the user who
    // wrote it is still the one logged in.
    void PostClick();
    // At exit: unsent text asks as the close box does, and the program stays meanwhile.
    bool CloseQuery() override;

    // How a post is sent (PostMessage unless set; tests may replace it). Runs on the worker.
    std::function<TPostResult(const TMessagePost&)> Send;

  protected:
    void closeEvent(QCloseEvent* event) override;
    // Keeps the editor above the main window (transient for it), not above other programs.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void StartPost(const std::string& bodyHTML);
    void PostDone(const TPostResult& result, const std::string& error);
    void ShowPostedReminder();
    void StoreBounds();

    TEditorFrame* FEditor;
    QLineEdit* FGroupName;
    QLineEdit* FUserName;
    QLineEdit* FSubject;
    std::unique_ptr<TCommunityTaskRunner> FRunner;
    TMessagePost FPost;
    bool FModerated = false;
    bool FIsReply = false;
    bool FPosted = false;
    // The discard question was answered "Discard Text" (or nothing needed asking).
    bool FMayClose = false;
    bool FAsking = false;
};

// "You are no longer logged in as <screen name>."
std::string NoLongerLoggedInMessage(const std::string& screenName);

// Opens an editor over the parent for the request (the window frees itself).
TMessageEditor* OpenMessageEditor(QWidget* parent, const TComposeRequest& request);

}  // namespace orinthe
