// The busy box: a borderless "One moment please..." box with a one-line message, shown around a
// long operation and hidden when it ends. At most one exists; a second ShowBusyDialog inside the
// bracket changes nothing. Callers hold a TBusyToken, counted, rather than pairing the calls. The
// box paints itself before ShowBusyDialog returns, so its text is on the screen before the caller's
// work starts (the caller does not go back to the event loop in between). Nothing here processes
// events. The box and its count belong to a TBusyBox that the main window owns (TRegistered); while
// none is registered the calls below show nothing. The box stands above its main window, never
// above every window: a box opened while it shows stands above it and takes the input.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

namespace orinthe {

inline constexpr const char* kBusyCaption = "One moment please...";

enum TBusyPosition : int {
    bpCentred = 0,      // centred on the main window
    bpBottomRight = 1,  // at the bottom right of the main window's screen's work area
};

// The box, the window it is placed by and the tokens alive; see the functions below.
class TBusyBox {
  public:
    TBusyBox();
    ~TBusyBox();
    TBusyBox(const TBusyBox&) = delete;
    TBusyBox& operator=(const TBusyBox&) = delete;

    void SetAnchor(QWidget* mainWindow) { FAnchor = mainWindow; }
    void Show(const std::string& message, int position);
    void Hide();
    void SetMessage(const std::string& message);
    QWidget* Dialog() const;
    void StartToken(const std::string& message, int position);
    void EndToken();
    int TokenCount() const { return FTokens; }

  private:
    class TProgressDlg;
    void Place(QWidget& box, int position) const;

    // Owned here, or by the window it stands over when that window goes first.
    QPointer<TProgressDlg> FDialog;
    QPointer<QWidget> FAnchor;
    int FTokens = 0;
    // The tokens showed the box: a box shown by a direct call stays its caller's to hide.
    bool FTokensShowed = false;
};

// The window the box is placed by (the main window); without one, the primary screen.
void SetBusyDialogAnchor(QWidget* mainWindow);

// Shows the box unless one is shown. Other positions leave the box where it was designed to be.
// A failure while it is set up frees it again and passes on.
void ShowBusyDialog(const std::string& message, int position = bpCentred);
// Hides and frees the box when one is shown.
void HideBusyDialog();
// A new message in the box shown (a count as the work goes on); none shown: nothing.
void SetBusyDialogMessage(const std::string& message);
// The box shown, or null.
QWidget* BusyDialog();

// Keeps the box shown for its lifetime (also when the work raises), counted with every other
// token: the first token shows the box with its text, later ones change nothing, and the box
// hides when the last one ends. A token may live on any thread: off the GUI thread its start and
// end are posted there, in order, so that the counts of workers and windows interleave safely.
class TBusyToken {
  public:
    explicit TBusyToken(const std::string& message, int position = bpCentred);
    ~TBusyToken();
    TBusyToken(const TBusyToken&) = delete;
    TBusyToken& operator=(const TBusyToken&) = delete;

  private:
    // The start went through the event queue: so does the end, after it.
    bool FPosted;
};

// The tokens of a host whose callers bracket work with show and hide calls: Push starts a token,
// Pop ends the last one started (nothing when none is left). Any thread.
class TBusyTokens {
  public:
    TBusyTokens();
    ~TBusyTokens();
    void Push(const std::string& message, int position = bpCentred);
    void Pop();

  private:
    struct TState;
    std::unique_ptr<TState> FState;
};

// The tokens alive (GUI thread; the posted ones once their start has run).
int BusyTokenCount();

}  // namespace orinthe
