// What the sound player plays, heard: a private PulseAudio server with a null
// sink (../shared/peers/pulse-null.sh) takes the sound, and a recording of the
// sink's monitor shows whether anything played and for how long.
#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/player_wave.h"
#include "tests/support/peer_script.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "tests/support/wave_image.h"

namespace platform {
namespace {

using testsupport::Tone;
using testsupport::ToneEncoding;
using testsupport::ToneWave;

constexpr char kScript[] = "pulse-null.sh";
// What the script runs: the server, its recorder (pulseaudio-utils) and sox.
constexpr const char* kPrograms[] = {"pulseaudio", "parec", "sox"};

class PlayerWavePeers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* program : kPrograms) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
        s_skip = std::string(program) +
                 " is not installed (pulseaudio, pulseaudio-utils, sox; "
                 "../shared/peers/pulse-null.sh start installs them as root)";
        return;
      }
    }
    s_dir = std::make_unique<testsupport::TempDir>();
    // The player's sound server is chosen once a process, on its first sound.
    std::map<std::string, std::string> pulse = testsupport::RunPeer(
        kScript, {QStringLiteral("start"), QStringLiteral("inboxer_null"), DirArg()});
    for (const char* key : {"PULSE_SERVER", "PULSE_COOKIE", "PULSE_SINK"}) {
      if (pulse[key].empty()) return;
      qputenv(key, QByteArray::fromStdString(pulse[key]));
    }
    s_started = true;
  }

  static void TearDownTestSuite() {
    if (!s_dir) return;
    testsupport::RunPeer(kScript, {QStringLiteral("stop"), DirArg()});
    s_dir.reset();
  }

  void SetUp() override {
    if (!s_skip.empty()) GTEST_SKIP() << s_skip;
    ASSERT_TRUE(s_started) << kScript << " did not start PulseAudio";
  }

  void TearDown() override { player.Stop(); }

  static QString DirArg() { return QString::fromStdString(s_dir->Path().string()); }

  // Records the sink's monitor for seconds, running during() as the
  // recording starts, and returns the seconds of it that were not silent: the
  // 50 ms windows louder than 1% of full scale (the script's level).
  double AudibleSeconds(double seconds, const std::function<void()>& during) {
    const std::string wav = dir.File("recording" + std::to_string(++m_recordings) + ".wav");
    QProcess recorder;
    recorder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder.start(QStringLiteral("bash"),
                   {QString::fromStdString((testsupport::PeersDir() / kScript).string()),
                    QStringLiteral("record"), QString::number(seconds), QString::fromStdString(wav),
                    DirArg()});
    during();
    const int limitMs = static_cast<int>(seconds * 1000) + 30000;
    EXPECT_TRUE(
        testsupport::WaitFor([&] { return recorder.state() == QProcess::NotRunning; }, limitMs));
    EXPECT_EQ(recorder.exitCode(), 0) << "recording " << wav;
    std::map<std::string, std::string> level =
        testsupport::RunPeer(kScript, {QStringLiteral("level"), QString::fromStdString(wav)});
    EXPECT_FALSE(level["audible_seconds"].empty()) << "no level of " << wav;
    return level["audible_seconds"].empty() ? -1 : std::stod(level["audible_seconds"]);
  }

  static inline std::string s_skip;
  static inline bool s_started = false;
  static inline std::unique_ptr<testsupport::TempDir> s_dir;

  testsupport::TempDir dir;
  TPlayerWave player;

 private:
  int m_recordings = 0;
};

TEST_F(PlayerWavePeers, AFileIsHeardWholeInTheBackgroundAndToItsEnd) {
  // Half a second of silence first lets the recording start before the tone;
  // the tone is short, so that a lost end would show.
  const std::string file = dir.File("tone.wav");
  testsupport::WriteFile(file, ToneWave(Tone{.seconds = 0.2, .hz = 660, .silenceBefore = 0.5}));
  player.WaveName = file;

  for (bool async : {true, false}) {
    SCOPED_TRACE(async ? "async" : "to its end");
    player.Async = async;
    bool played = false;
    EXPECT_GE(AudibleSeconds(1.2, [&] { played = player.Play(); }), 0.2);
    EXPECT_TRUE(played);
  }
  EXPECT_FALSE(player.Playing());
}

TEST_F(PlayerWavePeers, FormatsQtDoesNotReadItselfPlayToo) {
  const struct {
    const char* name;
    Tone tone;
  } cases[] = {
      {"float32 stereo", Tone{.seconds = 0.6, .channels = 2, .encoding = ToneEncoding::kFloat32}},
      {"pcm24 stereo", Tone{.seconds = 0.6, .channels = 2, .encoding = ToneEncoding::kPcm24}},
      {"pcm8 mono at 8 kHz", Tone{.seconds = 0.6, .rate = 8000, .encoding = ToneEncoding::kPcm8}},
  };
  player.WhereWave = wwInRAM;
  player.Async = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string image = ToneWave(c.tone);
    player.WaveData = testsupport::AsBytes(image);
    EXPECT_GT(AudibleSeconds(1.0, [&] { EXPECT_TRUE(player.Play()); }), 0);
  }
}

TEST_F(PlayerWavePeers, ALoopPlaysUntilStopSilencesIt) {
  const std::string file = dir.File("short.wav");
  testsupport::WriteFile(file, ToneWave(Tone{.seconds = 0.1}));
  player.WaveName = file;
  player.Async = true;
  player.Loop = true;
  // Far more than the sound's own 0.1 s: it repeated.
  EXPECT_GE(AudibleSeconds(1.2, [&] { EXPECT_TRUE(player.Play()); }), 0.6);
  EXPECT_TRUE(player.Playing());
  player.Stop();
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(AudibleSeconds(0.6, [] {}), 0);
}

TEST_F(PlayerWavePeers, AMissingFilePlaysNothing) {
  player.WaveName = dir.File("missing.wav");
  player.Async = true;
  player.Loop = true;
  EXPECT_EQ(AudibleSeconds(0.5, [&] { EXPECT_FALSE(player.Play()); }), 0);
  EXPECT_FALSE(player.Playing());
}

TEST_F(PlayerWavePeers, SoundsInMemoryAndInResourcesPlay) {
  const std::string image = ToneWave(Tone{.seconds = 0.8, .hz = 440});
  player.WhereWave = wwInRAM;
  player.WaveData = testsupport::AsBytes(image);
  player.Async = true;
  EXPECT_GT(AudibleSeconds(1.2, [&] { EXPECT_TRUE(player.Play()); }), 0);

  // 20 ms of square wave, looped.
  player.WhereWave = wwInResource;
  player.WaveName = "square_400hz_20ms_u8.wav";
  player.Loop = true;
  EXPECT_GE(AudibleSeconds(1.0, [&] { EXPECT_TRUE(player.Play()); }), 0.5);
  player.Stop();
}

}  // namespace
}  // namespace platform
