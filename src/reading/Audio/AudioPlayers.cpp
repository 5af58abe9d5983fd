/*
 * Plays one named passage of a book's recording at a time. TBookAudio finds the passage's time
 * window in an index file beside the recording and passes it to a TAudioPlayer made on first use.
 * The player loads the file, seeks and plays once the media is ready, and stops at the window's
 * end, the end of the media, a timeout or an error. FActive, FStarted and FSeeking record how far
 * a passage has got, and the signal handlers ignore what does not fit that stage.
 */
#include "reading/Audio/AudioPlayers.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>

#include "engine/UserPrompts.h"
#include "foundation/Logs/AppLogs.h"
#include "platform/Files.h"
#include "shell/MainWindow/GuardedPosts.h"
#include "ui/PostedCalls.h"

namespace orinthe {

TAudioPlayer::TAudioPlayer(QObject* parent) : QObject(parent) {
    FPlayer = new QMediaPlayer(this);
    FOutput = new QAudioOutput(this);
    FPlayer->setAudioOutput(FOutput);
    FTimeout = new QTimer(this);
    FTimeout->setSingleShot(true);
    connect(FTimeout, &QTimer::timeout, this, [this] {
        AddAppLog("Book audio: the passage of " + FFile + " took too long");
        Stop();
    });
    connect(FPlayer, &QMediaPlayer::mediaStatusChanged, this, [this] { MediaStatusChanged(); });
    connect(FPlayer, &QMediaPlayer::positionChanged, this,
            [this](qint64 position) { PositionChanged(position); });
    connect(FPlayer, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) {
                if (FActive) Failed(FStarted ? "playing" : "loading " + FFile, text.toStdString());
            });
}

TAudioPlayer::~TAudioPlayer() {
    // Cleared first, so that signals raised by stopping find no active passage and no callback is
    // run.
    FActive = false;
    FPlayer->stop();
}

void TAudioPlayer::Play(const std::string& audioFile, const TAudioWindow& window) {
    Stop();
    FWindow = window;
    FFile = audioFile;
    FActive = true;
    FStarted = false;
    FSeeking = false;
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(audioFile));
    const auto status = FPlayer->mediaStatus();
    // A recording that is already loaded need not change its status again, so waiting for
    // MediaStatusChanged could last forever; the passage is started at once.
    if (FPlayer->source() == url &&
        (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
         status == QMediaPlayer::EndOfMedia)) {
        StartPassage();
        return;
    }
    FPlayer->setSource(url);
    if (FPlayer->error() != QMediaPlayer::NoError)
        Failed("loading " + audioFile, FPlayer->errorString().toStdString());
}

void TAudioPlayer::StartPassage() {
    // Both LoadedMedia and BufferedMedia lead here; without the FStarted test the second would
    // seek back to the start.
    if (!FActive || FStarted) return;
    FStarted = true;
    FSeeking = true;
    FPlayer->setPosition(FWindow.StartMs);
    FPlayer->play();
    // QTimer takes an int, so longer timeouts are cut to 2147483647 ms. Loading time does not
    // count, as the timer starts only here.
    FTimeout->start(static_cast<int>(std::min<int64_t>(FWindow.TimeoutMs, INT32_MAX)));
}

void TAudioPlayer::MediaStatusChanged() {
    if (!FActive) return;
    switch (FPlayer->mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
            StartPassage();
            break;
        case QMediaPlayer::EndOfMedia:
            if (FStarted) Stop();
            break;
        case QMediaPlayer::InvalidMedia:
            Failed("loading " + FFile, FPlayer->errorString().toStdString());
            break;
        default:
            break;
    }
}

void TAudioPlayer::PositionChanged(qint64 position) {
    if (!FActive || !FStarted) return;
    // With a window from 60000 to 65000 ms, a position of 0 right after the seek is ignored, and
    // the first one from 59500 to 65000 counts as landed and is reported through OnStarted.
    if (FSeeking) {
        // Positions before the seek has landed belong to the start of the recording.
        if (position < FWindow.StartMs - 500 || position > FWindow.StopMs) return;
        FSeeking = false;
        AddAppLog("Book audio: " + FFile + " from " + std::to_string(position) + " ms");
        if (OnStarted) OnStarted(position);
    }
    if (position >= FWindow.StopMs) Stop();
}

void TAudioPlayer::Stop() {
    FTimeout->stop();
    if (!FActive) return;
    // Cleared before pause, so signals it raises do not come back in here. A second call returns
    // early, and OnStopped runs only for a passage that had started.
    FActive = false;
    const int64_t position = FPlayer->position();
    FPlayer->pause();
    if (FStarted) {
        AddAppLog("Book audio: " + FFile + " stopped at " + std::to_string(position) + " ms");
        if (OnStopped) OnStopped(position);
    }
}

void TAudioPlayer::Failed(const std::string& step, const std::string& error) {
    // Stopping first means OnStopped, if the passage had started, runs before OnFailure.
    Stop();
    const std::string text = AudioFailureText(step, error);
    AddAppLog("Book audio: " + step + ": " + error);
    if (OnFailure) {
        OnFailure(text);
        return;
    }
    PostGuarded(this, "book audio failure",
                [text] { UserPrompter().ShowMessage(TPromptKind::pkInformation, text); });
}

void TBookAudio::Play(const std::string& audioFile, const std::string& name) {
    const std::string indexFile = ChangeExtension(audioFile, kAudioIndexExtension);
    if (!platform::FileExists(indexFile)) {
        AddAppLog("Book audio: no index " + indexFile);
        return;
    }
    TAudioIndex index(indexFile);
    index.Load();
    const int32_t at = index.IndexOf(name);
    // An unknown name has a negative index and must not reach GetRange; like a range without a
    // window, it is logged and nothing plays.
    const auto window = at < 0 ? std::nullopt : PassageWindow(index.GetRange(at));
    if (!window) {
        AddAppLog("Book audio: no passage \"" + name + "\" to play in " + indexFile);
        return;
    }
    Player().Play(audioFile, *window);
}

TAudioPlayer& TBookAudio::Player() {
    if (!FPlayer) FPlayer = std::make_unique<TAudioPlayer>();
    return *FPlayer;
}

// The recording is looked for beside the book's file, under the same name with the audio
// extension.
void TBookAudio::PlayLink(const TLibraryBookPtr& book, const TParamLines& params) {
    if (!book) return;
    Play(ChangeExtension(book->FileName, kAudioFileExtension), GetParamValue(params, kWaveParam));
}

}  // namespace orinthe
