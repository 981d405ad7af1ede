// The player without a sound server (the test's PULSE_SERVER names none):
// what it refuses, that its waits end, and the copy it hands Qt. What is
// heard is for tests/platform/peers.
#include "platform/player_wave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "os/wave_format.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_for.h"
#include "tests/support/wave_image.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testsupport::Tone;
using testsupport::ToneEncoding;
using testsupport::ToneWave;

constexpr char kResourceSound[] = "square_400hz_20ms_u8.wav";

// The player's copies go to a temporary directory of the test's own.
class PlayerWave : public ::testing::Test {
 protected:
  PlayerWave() { qputenv("TMPDIR", tmp.Path().c_str()); }
  ~PlayerWave() override {
    if (m_hadTmp) {
      qputenv("TMPDIR", m_oldTmp);
    } else {
      qunsetenv("TMPDIR");
    }
  }

  std::vector<fs::path> Copies() const {
    return {fs::directory_iterator(tmp.Path()), fs::directory_iterator()};
  }

  testsupport::TempDir dir;
  testsupport::TempDir tmp;
  TPlayerWave player;

 private:
  bool m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
  QByteArray m_oldTmp = qgetenv("TMPDIR");
};

TEST_F(PlayerWave, RefusesWhatItCannotPlayAndStopsWhatPlayed) {
  const std::string valid = ToneWave(Tone{});
  std::string cut = valid.substr(0, valid.size() / 2);
  std::string float16 = valid;
  float16.replace(20, 2, std::string("\x03\0", 2));  // the format tag
  const std::string fifo = dir.File("fifo.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir.File("huge.wav");
  testsupport::WriteFile(huge, valid);
  ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(os::kMaxWaveBytes) + 1), 0);
  testsupport::WriteFile(dir.File("empty.wav"), "");
  testsupport::WriteFile(dir.File("text.wav"), "not a sound\n");
  testsupport::WriteFile(dir.File("cut.wav"), cut);
  testsupport::WriteFile(dir.File("float16.wav"), float16);

  struct Case {
    std::string name;
    TWhereWave where;
    std::string waveName;
    std::string image;  // for wwInRAM
  } cases[] = {
      {"missing file", wwInFile, dir.File("missing.wav"), ""},
      {"no name", wwInFile, "", ""},
      {"empty file", wwInFile, dir.File("empty.wav"), ""},
      {"directory", wwInFile, dir.Path().string(), ""},
      {"FIFO", wwInFile, fifo, ""},
      {"file over the cap", wwInFile, huge, ""},
      {"text file", wwInFile, dir.File("text.wav"), ""},
      {"WAV cut short", wwInFile, dir.File("cut.wav"), ""},
      {"16-bit float", wwInFile, dir.File("float16.wav"), ""},
      {"no image in memory", wwInRAM, "", ""},
      {"image in memory cut short", wwInRAM, "", cut},
      {"missing resource", wwInResource, "missing.wav", ""},
      {"missing resource path", wwInResource, ":/sounds/missing.wav", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A looping sound plays first: a refused Play leaves nothing playing.
    player.WhereWave = wwInRAM;
    player.WaveData = testsupport::AsBytes(valid);
    player.Async = true;
    player.Loop = true;
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(player.Playing());

    player.WhereWave = c.where;
    player.WaveName = c.waveName;
    player.WaveData = testsupport::AsBytes(c.image);
    EXPECT_FALSE(player.Play());
    EXPECT_FALSE(player.Playing());
  }
  player.Stop();
  EXPECT_TRUE(testsupport::WaitFor([&] { return Copies().empty(); }));
}

TEST_F(PlayerWave, PlaysFilesResourcesAndMemoryAndStopsThem) {
  const std::string image = ToneWave(Tone{});
  const std::string file = dir.File("tone.wav");
  testsupport::WriteFile(file, image);
  struct Case {
    TWhereWave where;
    std::string waveName;
  } cases[] = {
      {wwInFile, file},
      {wwInResource, kResourceSound},
      {wwInResource, std::string(":/sounds/") + kResourceSound},
      {wwInRAM, ""},
  };
  player.WaveData = testsupport::AsBytes(image);
  player.Async = true;
  player.Loop = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.waveName);
    player.WhereWave = c.where;
    player.WaveName = c.waveName;
    EXPECT_TRUE(player.Play());
    EXPECT_TRUE(player.Playing());
    player.Stop();
    EXPECT_FALSE(player.Playing());
  }
}

TEST_F(PlayerWave, HandsQtAPrivatePlainCopyAndRemovesItOnceRead) {
  // Qt 6.4 refuses float samples; the copy holds them as 32-bit integers. A
  // single play ends in a quarter second of silence, which Qt's output may
  // cut short instead of the sound; a loop does not.
  const std::string image = ToneWave(Tone{.channels = 2, .encoding = ToneEncoding::kFloat32});
  player.WhereWave = wwInRAM;
  player.WaveData = testsupport::AsBytes(image);
  player.Async = true;
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "once");
    player.Loop = loop;
    ASSERT_TRUE(player.Play());
    // Qt reads the copy on its loading thread; it goes in an event handled later.
    std::vector<fs::path> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(fs::status(copies[0]).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    const std::string bytes = testsupport::ReadFile(copies[0].string());
    os::WaveCheck copy = os::CheckWave(bytes);
    ASSERT_EQ(copy.error, os::WaveError::kNone);
    EXPECT_EQ(copy.format.encoding, os::WaveEncoding::kPcm);
    EXPECT_EQ(copy.format.bitsPerSample, 32u);
    EXPECT_EQ(copy.format.channels, 2u);
    EXPECT_EQ(copy.format.sampleRate, 44100u);
    EXPECT_EQ(copy.format.Frames(), loop ? 22050u : 22050u + 11025u);
    EXPECT_EQ(bytes.substr(44 + 22050 * 8), std::string(copy.format.dataSize - 22050 * 8, '\0'));
    EXPECT_TRUE(testsupport::WaitFor([&] { return Copies().empty(); }));
    EXPECT_TRUE(player.Playing());
    player.Stop();
  }
}

TEST_F(PlayerWave, ASinglePlayEndsAfterItsLengthWithoutASoundServer) {
  const std::string image = ToneWave(Tone{.seconds = 0.2});
  player.WhereWave = wwInRAM;
  player.WaveData = testsupport::AsBytes(image);
  // Looping is for the background only: this plays once and returns.
  player.Loop = true;
  EXPECT_TRUE(player.Play());
  EXPECT_FALSE(player.Playing());

  player.Async = true;
  player.Loop = false;
  EXPECT_TRUE(player.Play());
  EXPECT_TRUE(player.Playing());
  EXPECT_TRUE(testsupport::WaitFor([&] { return !player.Playing(); },
                                   200 + TPlayerWave::kEndMarginMs + 5000));
}

TEST_F(PlayerWave, AStopFromAnEventEndsAWaitingPlay) {
  // A minute of sound: the wait must end long before it would.
  constexpr int kSoundMs = 60000;
  const std::string image =
      ToneWave(Tone{.seconds = kSoundMs / 1000.0, .rate = 8000, .encoding = ToneEncoding::kPcm8});
  player.WhereWave = wwInRAM;
  player.WaveData = testsupport::AsBytes(image);
  QObject context;
  QTimer::singleShot(100, &context, [this] { player.Stop(); });
  QElapsedTimer waited;
  waited.start();
  EXPECT_TRUE(player.Play());
  EXPECT_LT(waited.elapsed(), kSoundMs);
  EXPECT_FALSE(player.Playing());
}

}  // namespace
}  // namespace platform
