// Book audio: plays a named passage of a book's recording (Core/AudioTypes.h) on the program's
// one QMediaPlayer, which the reading layer's TBookAudio makes on first use and frees. Playing
// never blocks: the player seeks to the passage once the recording is loaded and stops when its
// position passes the end of the passage and 200 ms, or after four times the passage's length,
// whichever comes first. A new passage stops the one playing. A missing or foreign index, an
// unknown name and a passage that cannot play (a length of 0 or less, a start before 0) play
// nothing and are logged; a step that fails stops playback and shows one box, from a posted call,
// naming the step and the player's error.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QObject>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Library/LibraryBooks.h"
#include "engine/Links/JumpManagers.h"
#include "reading/Audio/Core/AudioTypes.h"

class QAudioOutput;
class QMediaPlayer;
class QTimer;

namespace orinthe {

class TAudioPlayer : public QObject {
    Q_OBJECT
  public:
    explicit TAudioPlayer(QObject* parent = nullptr);
    ~TAudioPlayer() override;

    // Starts the window of the recording; the one playing stops first.
    void Play(const std::string& audioFile, const TAudioWindow& window);
    void Stop();
    bool IsPlaying() const { return FActive; }

    // Told where a passage began and ended (milliseconds of the recording), for the log and the
    // tests.
    std::function<void(int64_t position)> OnStarted;
    std::function<void(int64_t position)> OnStopped;
    // Told of a failure in place of the box (tests).
    std::function<void(const std::string& text)> OnFailure;

  private:
    void MediaStatusChanged();
    void PositionChanged(qint64 position);
    void Failed(const std::string& step, const std::string& error);
    void StartPassage();

    QMediaPlayer* FPlayer = nullptr;
    QAudioOutput* FOutput = nullptr;
    QTimer* FTimeout = nullptr;
    TAudioWindow FWindow;
    std::string FFile;
    bool FActive = false;
    bool FSeeking = false;
    bool FStarted = false;
};

// The passages played through one player, made when the first one plays.
class TBookAudio {
  public:
    // Plays the passage Name of AudioFile (its index is the file with ".aidx"); see above.
    void Play(const std::string& audioFile, const std::string& name);
    // A link's "wave" passage of the book's ".mp3"; nothing without a book.
    void PlayLink(const TLibraryBookPtr& book, const TParamLines& params);
    // The player, made on first use.
    TAudioPlayer& Player();
    // Frees the player (shutdown).
    void Free() { FPlayer.reset(); }

  private:
    std::unique_ptr<TAudioPlayer> FPlayer;
};

}  // namespace orinthe
