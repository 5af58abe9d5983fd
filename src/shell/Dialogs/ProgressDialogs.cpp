#include "shell/Dialogs/ProgressDialogs.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <memory>
#include <mutex>
#include <vector>

namespace orinthe {

namespace {

constexpr int kClientWidth = 255;
constexpr int kClientHeight = 62;

// The form: a raised panel over the whole client area, the caption line and the framed message.
class TProgressDlg : public QFrame {
  public:
    TProgressDlg()
        : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName("ProgressDlg");
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        setLineWidth(2);
        setFixedSize(kClientWidth, kClientHeight);
        auto* bevel = new QFrame(this);
        bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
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

std::unique_ptr<TProgressDlg> gDialog;
QPointer<QWidget> gAnchor;

QScreen* AnchorScreen() {
    if (gAnchor && gAnchor->screen()) return gAnchor->screen();
    return QGuiApplication::primaryScreen();
}

void Place(QWidget& box, int position) {
    QScreen* screen = AnchorScreen();
    if (position == bpCentred) {
        const QRect around = gAnchor && gAnchor->isVisible() ? gAnchor->frameGeometry()
                             : screen                        ? screen->availableGeometry()
                                                             : QRect();
        if (around.isValid()) box.move(around.center() - QPoint(box.width() / 2, box.height() / 2));
    } else if (position == bpBottomRight && screen) {
        const QRect area = screen->availableGeometry();
        box.move(area.x() + area.width() - box.width(), area.y() + area.height() - box.height());
    }
}

}  // namespace

void SetBusyDialogAnchor(QWidget* mainWindow) {
    gAnchor = mainWindow;
}

void ShowBusyDialog(const std::string& message, int position) {
    if (gDialog) return;
    static const bool cleanUp = [] {
        qAddPostRoutine(HideBusyDialog);
        return true;
    }();
    (void)cleanUp;
    try {
        gDialog = std::make_unique<TProgressDlg>();
        Place(*gDialog, position);
        gDialog->Message->setText(QString::fromStdString(message));
        gDialog->show();
        gDialog->raise();
        gDialog->repaint();
    } catch (...) {
        gDialog.reset();
        throw;
    }
}

void HideBusyDialog() {
    if (!gDialog) return;
    gDialog->hide();
    gDialog.reset();
}

QWidget* BusyDialog() {
    return gDialog.get();
}

namespace {

int gTokens = 0;
// The tokens showed the box: a box shown by a direct call stays its caller's to hide.
bool gTokensShowed = false;

bool OnGuiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void StartToken(const std::string& message, int position) {
    if (gTokens == 0) {
        gTokensShowed = BusyDialog() == nullptr;
        ShowBusyDialog(message, position);
    }
    ++gTokens;
}

void EndToken() {
    if (gTokens > 0 && --gTokens == 0 && gTokensShowed) HideBusyDialog();
}

}  // namespace

TBusyToken::TBusyToken(const std::string& message, int position) : FPosted(!OnGuiThread()) {
    if (!FPosted) {
        StartToken(message, position);
        return;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [message, position] { StartToken(message, position); },
        Qt::QueuedConnection);
}

TBusyToken::~TBusyToken() {
    if (!FPosted) {
        EndToken();
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { EndToken(); }, Qt::QueuedConnection);
}

int BusyTokenCount() {
    return gTokens;
}

struct TBusyTokens::TState {
    std::mutex Lock;
    std::vector<std::unique_ptr<TBusyToken>> Tokens;
};

TBusyTokens::TBusyTokens() : FState(std::make_unique<TState>()) {}

TBusyTokens::~TBusyTokens() = default;

void TBusyTokens::Push(const std::string& message, int position) {
    std::lock_guard lock(FState->Lock);
    FState->Tokens.push_back(std::make_unique<TBusyToken>(message, position));
}

void TBusyTokens::Pop() {
    std::unique_ptr<TBusyToken> last;
    std::lock_guard lock(FState->Lock);
    if (FState->Tokens.empty()) return;
    last = std::move(FState->Tokens.back());
    FState->Tokens.pop_back();
}

}  // namespace orinthe
