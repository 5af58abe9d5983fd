/*
 * Plays named passages of a recording through TBookAudio and checks where they start and stop and
 * what is reported on failure. The helpers build a WAV tone and a binary index by hand; lame turns
 * the tone into an MP3, and the index lies beside it under the same base name. Tests that need a
 * real recording skip when it cannot be made, while the unreadable one is just filler bytes and
 * needs no encoder.
 */
#include "reading/Audio/AudioPlayers.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

#include "reading/ReadingTestSupport.h"
#include "support/TempDir.h"

namespace orinthe {
namespace {

// Least significant byte first. The cast to unsigned keeps the shifts well defined for negative
// values: -20 becomes EC FF FF FF.
std::string Int32(int32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    return out;
}

// One index entry: a length byte, the name, the start in seconds and the length in milliseconds.
// The name's size has to fit in that one byte.
std::string Record(const std::string& name, int32_t start, int32_t length) {
    return std::string(1, static_cast<char>(name.size())) + name + Int32(start) + Int32(length);
}

// A mono 16-bit WAV of a quiet tone, seconds long.
std::string ToneWav(int seconds) {
    const int rate = 8000;
    std::string samples;
    for (int i = 0; i < rate * seconds; ++i) {
        const auto v = static_cast<int16_t>(2000 * std::sin(i * 2 * 3.14159265 * 440 / rate));
        samples += static_cast<char>(v & 0xFF);
        samples += static_cast<char>((v >> 8) & 0xFF);
    }
    const auto u16 = [](int v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    };
    // 36 is the header after the RIFF size field: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data chunk's head. Twenty seconds hold 320000 sample bytes, so the field reads 320036.
    return "RIFF" + Int32(static_cast<int32_t>(36 + samples.size())) + "WAVEfmt " + Int32(16) +
           u16(1) + u16(1) + Int32(rate) + Int32(rate * 2) + u16(2) + u16(16) + "data" +
           Int32(static_cast<int32_t>(samples.size())) + samples;
}

class AudioPlayerTest : public ::testing::Test {
  protected:
    // The 20-second recording of a book and its index; false when lame is not installed.
    bool MakeRecording(const std::string& index) {
        const QString lame = QStandardPaths::findExecutable("lame");
        if (lame.isEmpty()) return false;
        const std::string wav = Dir.Write("tone.wav", ToneWav(20));
        Mp3 = Dir.Folder() + "book.mp3";
        QProcess p;
        p.start(lame,
                {"--quiet", "-b", "32", QString::fromStdString(wav), QString::fromStdString(Mp3)});
        // An encoder that fails or needs more than a minute also gives false, so the calling test
        // is skipped, not failed.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return false;
        Dir.Write("book.aidx", "ORAUDIO" + Int32(4) + index);
        return true;
    }

    test::TTempDir Dir;
    std::string Mp3;
    TBookAudio Audio;
};

TEST_F(AudioPlayerTest, APassagePlaysFromItsStartToItsLengthAnd200MsMore) {
    if (!MakeRecording(Record("Hear", 12, 3500) + Record("Long", 1, 15000)))
        GTEST_SKIP() << "lame is not installed";
    TAudioPlayer& player = Audio.Player();
    std::vector<int64_t> started, stopped;
    std::string failure;
    player.OnStarted = [&](int64_t p) { started.push_back(p); };
    player.OnStopped = [&](int64_t p) { stopped.push_back(p); };
    player.OnFailure = [&](const std::string& text) { failure = text; };

    // A new passage stops the one playing.
    Audio.Play(Mp3, "long");
    ASSERT_TRUE(test::WaitFor([&] { return !started.empty() || !failure.empty(); }));
    if (!failure.empty()) GTEST_SKIP() << "the media back-end cannot play here: " << failure;
    // The index says "Hear" and "Long"; names are found whatever their case.
    Audio.Play(Mp3, "HEAR");
    // Checked without waiting: the first passage must report its stop before Play returns.
    ASSERT_EQ(stopped.size(), 1u);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(test::WaitFor([&] { return stopped.size() == 2 || !failure.empty(); }));
    ASSERT_EQ(failure, "");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NEAR(static_cast<double>(started[1]), 12000.0, 100.0);
    // Start 12 s plus 3500 ms plus the extra 200 ms gives 15700.
    EXPECT_NEAR(static_cast<double>(stopped[1]), 15700.0, 100.0);
    EXPECT_FALSE(player.IsPlaying());
    // The passage lasts 3.7 seconds, so a shorter time would mean it was not played at normal
    // speed.
    EXPECT_GT(clock.elapsed(), 3000);
}

TEST_F(AudioPlayerTest, ADamagedIndexOrAnUnknownNamePlaysNothing) {
    // A zero length, a negative length and a negative start; "Missing" has no entry at all.
    if (!MakeRecording(Record("Zero", 1, 0) + Record("Neg", 1, -20) + Record("Early", -3, 500)))
        GTEST_SKIP() << "lame is not installed";
    for (const char* name : {"Zero", "Neg", "Early", "Missing"}) {
        Audio.Play(Mp3, name);
        EXPECT_FALSE(Audio.Player().IsPlaying()) << name;
    }
    // Neither this recording nor an index for it exists.
    Audio.Play(Dir.Folder() + "none.mp3", "Zero");
    EXPECT_FALSE(Audio.Player().IsPlaying());
}

TEST_F(AudioPlayerTest, ARecordingThatCannotBeReadReportsOneFailure) {
    // The index is valid, so the failure comes from loading the recording and not from looking up
    // the name.
    Dir.Write("bad.aidx", "ORAUDIO" + Int32(4) + Record("Hear", 1, 1000));
    Dir.Write("bad.mp3", std::string(4096, 'x'));
    std::vector<std::string> failures;
    Audio.Player().OnFailure = [&](const std::string& text) { failures.push_back(text); };
    Audio.Play(Dir.Folder() + "bad.mp3", "Hear");
    ASSERT_TRUE(test::WaitFor([&] { return !failures.empty(); }));
    // Events run for another half second, so that a second report of the same failure would be
    // counted.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Internal failure point: loading " + Dir.Folder() + "bad.mp3"),
              std::string::npos);
    EXPECT_FALSE(Audio.Player().IsPlaying());
}

}  // namespace
}  // namespace orinthe
