/*
 * Finds the registered busy box at each call and drives the small form it shows. Showing builds a
 * new form, places it and paints it; hiding deletes it, and the guarded pointer to it then reads
 * null, which the other methods test. Tokens act on the box directly when made on the GUI thread,
 * else through posted calls, so the count needs no lock. The token list of TBusyTokens can be
 * reached from several threads and has its own mutex.
 */
#include "shell/Dialogs/ProgressDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/Containers/Registrations.h"
#include "ui/PostedCalls.h"

namespace orinthe {

namespace {

constexpr int kClientWidth = 255;
constexpr int kClientHeight = 62;

TBusyBox* Registered() {
    return TRegistered<TBusyBox>::Current();
}

// Without an application object the answer is true, so a token made then acts directly and never
// posts to a null receiver.
bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void StartToken(const std::string& message, int position) {
    if (TBusyBox* box = Registered()) box->StartToken(message, position);
}

void EndToken() {
    if (TBusyBox* box = Registered()) box->EndToken();
}

}  // namespace

// The form: a raised panel over the whole client area, the caption line and the framed message.
// It is not kept above every window: a box raised while it shows (an error of the work, a
// question) must stand above it and take the clicks.
class TBusyBox::TProgressDlg : public QFrame {
  public:
    explicit TProgressDlg(QWidget* owner) : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint) {
        setObjectName("ProgressDlg");
        // The window whose work is shown stays the active one when the box appears.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        setFixedSize(kClientWidth, kClientHeight);
        auto* bevel = new QFrame(this);
        bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
        // The 2-pixel outer frame leaves 255 - 4 = 251 by 62 - 4 = 58, so a change of the client
        // size or line width must be carried into these numbers.
        bevel->setGeometry(2, 2, 251, 58);
        auto* caption = new QLabel(QString::fromUtf8(kBusyCaption), this);
        caption->setObjectName("Label1");
        caption->setAlignment(Qt::AlignCenter);
        caption->setGeometry(6, 8, 243, 18);
        auto* line = new QFrame(this);
        line->setFrameStyle(QFrame::Box | QFrame::Sunken);
        line->setGeometry(6, 31, 243, 20);
        Message = new QLabel(this);
        Message->setObjectName("MsgLabel");
        Message->setAlignment(Qt::AlignCenter);
        Message->setGeometry(8, 32, 239, 18);
    }
    QLabel* Message = nullptr;
};

TBusyBox::TBusyBox() = default;

// When the owner window went first it deleted the form as its child; the pointer is then null and
// Hide returns at once.
TBusyBox::~TBusyBox() {
    Hide();
}

// Centred on a window at 100,100 of 800 by 600: the centre is 499,399, less half the box (127,31)
// gives 372,368. Without a visible anchor the screen's free area is used; without a screen either,
// the box is not moved.
void TBusyBox::Place(QWidget& box, int position) const {
    QScreen* screen =
        FAnchor && FAnchor->screen() ? FAnchor->screen() : QGuiApplication::primaryScreen();
    if (position == bpCentred) {
        const QRect around = FAnchor && FAnchor->isVisible() ? FAnchor->frameGeometry()
                             : screen                        ? screen->availableGeometry()
                                                             : QRect();
        if (around.isValid()) box.move(around.center() - QPoint(box.width() / 2, box.height() / 2));
    } else if (position == bpBottomRight && screen) {
        // Adds the width instead of using QRect::right(), which is one pixel less. A free area of
        // 1920 by 1040 at 0,0 puts the box at 1665,978.
        const QRect area = screen->availableGeometry();
        box.move(area.x() + area.width() - box.width(), area.y() + area.height() - box.height());
    }
}

void TBusyBox::Show(const std::string& message, int position) {
    if (FDialog) return;
    // A function-local static, so the routine is registered once however often boxes are shown. Qt
    // runs it while the application object is destroyed, which frees a form still shown before
    // that.
    static const bool cleanUp = [] {
        qAddPostRoutine(HideBusyDialog);
        return true;
    }();
    (void)cleanUp;
    try {
        // Above the window whose work it shows (the active one of ours, else the main window),
        // as the boxes opened over that window are; it goes with that window. A message box
        // waiting for its answer is never covered: the window below it owns the busy box, and
        // the message box is raised again over it.
        QWidget* owner = QApplication::activeWindow();
        QPointer<QWidget> answering = qobject_cast<QMessageBox*>(owner);
        // Message boxes can be stacked, so the walk goes on up to the first window that is not
        // one. A message box without a parent ends it with null, and the anchor is tried next.
        while (qobject_cast<QMessageBox*>(owner))
            owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
        if (!owner || !owner->isVisible()) owner = FAnchor;
        FDialog = new TProgressDlg(owner && owner->isVisible() ? owner : nullptr);
        Place(*FDialog, position);
        FDialog->Message->setText(QString::fromStdString(message));
        FDialog->show();
        FDialog->raise();
        if (answering) answering->raise();
        FDialog->repaint();
    } catch (...) {
        // FDialog is set before the form is placed and filled, so a failure in those steps finds
        // it here. Deleting it clears the pointer, and the next Show starts afresh.
        delete FDialog.data();
        throw;
    }
}

void TBusyBox::Hide() {
    if (!FDialog) return;
    FDialog->hide();
    delete FDialog.data();
}

void TBusyBox::SetMessage(const std::string& message) {
    if (!FDialog) return;
    FDialog->Message->setText(QString::fromStdString(message));
}

QWidget* TBusyBox::Dialog() const {
    return FDialog.data();
}

// Whether a box was there already is noted before Show, which would hide the difference. With a
// box shown directly, two tokens count 1, 2, 1, 0 and it stays. The count rises only after Show,
// so a failure there leaves it unchanged.
void TBusyBox::StartToken(const std::string& message, int position) {
    if (FTokens == 0) {
        FTokensShowed = !FDialog;
        Show(message, position);
    }
    ++FTokens;
}

void TBusyBox::EndToken() {
    if (FTokens > 0 && --FTokens == 0 && FTokensShowed) Hide();
}

void SetBusyDialogAnchor(QWidget* mainWindow) {
    if (TBusyBox* box = Registered()) box->SetAnchor(mainWindow);
}

void ShowBusyDialog(const std::string& message, int position) {
    if (TBusyBox* box = Registered()) box->Show(message, position);
}

void HideBusyDialog() {
    if (TBusyBox* box = Registered()) box->Hide();
}

void SetBusyDialogMessage(const std::string& message) {
    if (TBusyBox* box = Registered()) box->SetMessage(message);
}

QWidget* BusyDialog() {
    TBusyBox* box = Registered();
    return box ? box->Dialog() : nullptr;
}

// The thread is tested once and remembered, so the end takes the same way as the start. The posted
// call captures copies of its arguments, since it runs after the constructor has returned.
TBusyToken::TBusyToken(const std::string& message, int position) : FPosted(!OnGuiThread()) {
    if (!FPosted) {
        StartToken(message, position);
        return;
    }
    PostCall(QCoreApplication::instance(), "BusyToken",
             [message, position] { StartToken(message, position); });
}

TBusyToken::~TBusyToken() {
    if (!FPosted) {
        EndToken();
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        PostCall(app, "EndBusyToken", [] { EndToken(); });
}

int BusyTokenCount() {
    TBusyBox* box = Registered();
    return box ? box->TokenCount() : 0;
}

struct TBusyTokens::TState {
    std::mutex Lock;
    std::vector<std::unique_ptr<TBusyToken>> Tokens;
};

TBusyTokens::TBusyTokens() : FState(std::make_unique<TState>()) {}

// Defined here because TState must be complete to be deleted; tokens not yet popped end with it.
TBusyTokens::~TBusyTokens() = default;

void TBusyTokens::Push(const std::string& message, int position) {
    std::lock_guard lock(FState->Lock);
    FState->Tokens.push_back(std::make_unique<TBusyToken>(message, position));
}

void TBusyTokens::Pop() {
    // Declared before the lock and so destroyed after it: the token ends once the mutex is free
    // again, and the list is never locked while the box is being hidden.
    std::unique_ptr<TBusyToken> last;
    std::lock_guard lock(FState->Lock);
    if (FState->Tokens.empty()) return;
    last = std::move(FState->Tokens.back());
    FState->Tokens.pop_back();
}

}  // namespace orinthe
