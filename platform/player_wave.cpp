#include "platform/player_wave.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryFile>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtMultimedia/QSoundEffect>
#include <atomic>
#include <optional>
#include <string_view>

#include "os/file_read.h"
#include "os/message_loop.h"
#include "os/wave_format.h"

namespace platform {
namespace {

// Qt 6.4's PulseAudio output closes a stream as soon as it has handed over
// the last bytes, and the 0.1 s or so the server still holds is never heard:
// a single play ends in this much silence, which takes the loss instead.
constexpr int kTailSilenceMs = 250;
// Samples are made playable in pieces of this many frames, so that a
// converted sound needs no second copy of itself in memory.
constexpr std::size_t kFramesAPiece = std::size_t{1} << 16;

// The image of a sound: the bytes read, or the caller's memory.
struct Image {
  std::string bytes;
  std::span<const std::byte> memory;

  std::string_view View() const {
    if (memory.empty()) return bytes;
    return {reinterpret_cast<const char*>(memory.data()), memory.size()};
  }
};

std::optional<Image> ReadResource(const std::string& name) {
  QString path = QString::fromUtf8(name);
  // A bare name is one of the program's own sounds.
  if (!path.startsWith(QStringLiteral(":/"))) path.prepend(QStringLiteral(":/sounds/"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(os::kMaxWaveBytes)) {
    return std::nullopt;
  }
  return Image{file.readAll().toStdString(), {}};
}

std::optional<Image> ReadImage(const TPlayerWave& player) {
  switch (player.WhereWave) {
    case wwInFile: {
      os::SmallFile file = os::ReadSmallFile(player.WaveName, os::kMaxWaveBytes);
      if (file.state != os::SmallFileState::Read) return std::nullopt;
      return Image{std::move(file.bytes), {}};
    }
    case wwInResource:
      return ReadResource(player.WaveName);
    case wwInRAM:
      return Image{{}, player.WaveData};
  }
  return std::nullopt;
}

// The sound as Qt 6.4 plays it (os::PlayableWaveHeader), in a file of its own:
// QSoundEffect reads only from a URL. The file is private to the user
// (QTemporaryFile's 0600), and each has a name never used before in this
// process, as Qt keeps a sound it has read under its URL.
std::unique_ptr<QTemporaryFile> WritePlayableCopy(std::string_view image,
                                                  const os::WaveFormat& format,
                                                  std::uint64_t silentFrames) {
  static std::atomic<unsigned> serial{0};
  auto file = std::make_unique<QTemporaryFile>(
      QDir::tempPath() +
      QStringLiteral("/inboxer-sound-%1-XXXXXX.wav").arg(serial.fetch_add(1) + 1));
  if (!file->open()) return nullptr;
  auto put = [&file](std::string_view bytes) {
    return file->write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
  };
  bool written = put(os::PlayableWaveHeader(format, silentFrames));
  const std::size_t pieceBytes = kFramesAPiece * format.FrameBytes();
  std::string converted;
  for (std::size_t at = 0; written && at < format.dataSize; at += pieceBytes) {
    std::string_view samples =
        image.substr(format.dataOffset + at, std::min(pieceBytes, format.dataSize - at));
    if (os::PlayableBitsPerSample(format) == format.bitsPerSample &&
        format.encoding == os::WaveEncoding::kPcm) {
      written = put(samples);
    } else {
      converted.clear();
      os::AppendPlayableSamples(format, samples, converted);
      written = put(converted);
    }
  }
  std::string silence;
  os::AppendPlayableSilence(format, silentFrames, silence);
  written = written && put(silence);
  if (!written || !file->flush()) return nullptr;
  file->close();
  return file;
}

}  // namespace

// The effect is made once and kept: Qt 6.4 releases the sound of a
// QSoundEffect destroyed before its sound has loaded only when the process
// ends, whereas a new source releases the old sound at once.
struct TPlayerWave::Sound {
  QSoundEffect effect;
  // The copy Qt reads, removed once Qt has read it (or failed to).
  std::unique_ptr<QTemporaryFile> file;
  // Ends a single play: without a sound server Qt plays for ever.
  QTimer deadline;
};

TPlayerWave::TPlayerWave() = default;

TPlayerWave::~TPlayerWave() { Stop(); }

bool TPlayerWave::Play() {
  Stop();
  std::optional<Image> image = ReadImage(*this);
  if (!image) return false;
  const os::WaveCheck check = os::CheckWave(image->View());
  if (check.error != os::WaveError::kNone) return false;
  const bool loop = Loop && Async;
  const int tailMs = loop ? 0 : kTailSilenceMs;
  std::unique_ptr<QTemporaryFile> file = WritePlayableCopy(
      image->View(), check.format, std::uint64_t{check.format.sampleRate} * tailMs / 1000);
  if (!file) return false;
  image.reset();  // Qt is about to hold the sound

  if (!m_sound) {
    m_sound = std::make_unique<Sound>();
    Sound* sound = m_sound.get();
    sound->deadline.setSingleShot(true);
    sound->deadline.callOnTimeout(&sound->deadline, [sound] { sound->effect.stop(); });
    QObject::connect(&sound->effect, &QSoundEffect::statusChanged, &sound->effect, [sound] {
      QSoundEffect::Status status = sound->effect.status();
      if (status == QSoundEffect::Ready || status == QSoundEffect::Error) sound->file.reset();
    });
  }
  Sound& sound = *m_sound;
  sound.file = std::move(file);
  sound.effect.setLoopCount(loop ? QSoundEffect::Infinite : 1);
  sound.effect.setSource(QUrl::fromLocalFile(sound.file->fileName()));
  sound.effect.play();
  if (!sound.effect.isPlaying()) {  // Qt refused the source at once
    Stop();
    return false;
  }
  if (!loop) {
    sound.deadline.start(static_cast<int>(check.format.Duration().count()) + tailMs + kEndMarginMs);
  }
  if (Async) return true;

  const unsigned generation = m_generation;
  os::WaitUntil([&] { return generation != m_generation || !sound.effect.isPlaying(); });
  if (generation != m_generation) return true;  // cut short by a Stop or a Play
  sound.deadline.stop();
  return sound.effect.status() != QSoundEffect::Error;
}

void TPlayerWave::Stop() {
  ++m_generation;
  if (!m_sound) return;
  m_sound->deadline.stop();
  m_sound->effect.stop();
  m_sound->file.reset();
}

bool TPlayerWave::Playing() const { return m_sound && m_sound->effect.isPlaying(); }

}  // namespace platform
